#include "scene/theme/theme_db.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

ThemeDB *ThemeDB::singleton = nullptr;

// --- Theme contexts -----------------------------------------------------------

void ThemeContext::_emit_changed() {
	emit_signal("changed");
}

void ThemeContext::set_theme_list(const Vector<Ref<Theme>> &p_themes) {
	for (int i = 0; i < themes.size(); i++) {
		themes[i]->disconnect("changed", callable_mp(this, &ThemeContext::_emit_changed));
	}
	themes.clear();
	for (int i = 0; i < p_themes.size(); i++) {
		if (p_themes[i].is_null()) {
			continue;
		}
		themes.push_back(p_themes[i]);
		p_themes[i]->connect("changed", callable_mp(this, &ThemeContext::_emit_changed));
	}
	emit_signal("changed");
}

Ref<Theme> ThemeContext::get_final_theme() const {
	if (!themes.is_empty()) {
		return themes[themes.size() - 1];
	}
	return ThemeDB::get_singleton() ? ThemeDB::get_singleton()->get_default_theme() : Ref<Theme>();
}

ThemeContext::~ThemeContext() {
	for (int i = 0; i < themes.size(); i++) {
		themes[i]->disconnect("changed", callable_mp(this, &ThemeContext::_emit_changed));
	}
}

void ThemeContext::_bind_methods() {
	ClassDB::add_signal(get_class_static(), MethodInfo("changed"));
}

// --- Database -------------------------------------------------------------------

ThemeDB::ThemeDB() {
	singleton = this;
	// Classes bind their items while they register, right after this.
	if (CallQueue *queue = MessageQueue::get_singleton()) {
		queue->push_callable(callable_mp(this, &ThemeDB::_sort_theme_items));
	}
}

void ThemeDB::_bind_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, bool p_external, ThemeItemBinding::Setter p_setter) {
	ERR_FAIL_NULL(p_setter);
	HashMap<StringName, ThemeItemBinding> &binds = theme_item_binds[p_class_name];
	ERR_FAIL_COND_MSG(binds.has(p_prop_name), vformat("Failed to bind theme item '%s' in class '%s': already bound", String(p_prop_name), String(p_class_name)));
	ThemeItemBinding binding;
	binding.data_type = p_data_type;
	binding.class_name = p_class_name;
	binding.item_name = p_item_name;
	binding.type_name = p_type_name;
	binding.external = p_external;
	binding.setter = p_setter;
	binds[p_prop_name] = binding;
	theme_item_bind_lists[p_class_name].push_back(binding);
}

void ThemeDB::bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, ThemeItemBinding::Setter p_setter) {
	_bind_item(p_data_type, p_class_name, p_prop_name, p_item_name, StringName(), false, p_setter);
}

void ThemeDB::bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, ThemeItemBinding::Setter p_setter) {
	_bind_item(p_data_type, p_class_name, p_prop_name, p_item_name, p_type_name, true, p_setter);
}

void ThemeDB::update_class_instance_items(Node *p_instance) {
	ERR_FAIL_NULL(p_instance);
	for (StringName cls = p_instance->get_class_name(); !cls.is_empty(); cls = ClassDB::get_parent_class(cls)) {
		if (const HashMap<StringName, ThemeItemBinding> *binds = theme_item_binds.getptr(cls)) {
			for (const KeyValuePair<StringName, ThemeItemBinding> &kv : *binds) {
				kv.value.setter(p_instance, kv.value.item_name, kv.value.type_name);
			}
		}
	}
}

void ThemeDB::list_class_items(const StringName &p_class_name, List<ThemeItemBinding> *p_list, bool p_include_inherited, Theme::DataType p_filter_data_type) {
	ERR_FAIL_NULL(p_list);
	Vector<StringName> chain;
	for (StringName cls = p_class_name; !cls.is_empty(); cls = ClassDB::get_parent_class(cls)) {
		chain.push_back(cls);
	}
	HashMap<StringName, bool> seen;
	for (int64_t c = chain.size() - 1; c >= 0; c--) {
		const Vector<ThemeItemBinding> *bindings = theme_item_bind_lists.getptr(chain[c]);
		if (!bindings) {
			continue;
		}
		for (int64_t i = 0; i < bindings->size(); i++) {
			const ThemeItemBinding &binding = (*bindings)[i];
			if (p_filter_data_type != Theme::DATA_TYPE_MAX && binding.data_type != p_filter_data_type) {
				continue;
			}
			if (seen.has(binding.item_name)) {
				continue;
			}
			if (binding.external || binding.class_name != p_class_name) {
				seen[binding.item_name] = true;
				if (!p_include_inherited) {
					continue;
				}
			}
			p_list->push_back(binding);
		}
	}
}

void ThemeDB::_sort_theme_items() {
	// A stable insertion sort: bindings of one data type keep their order.
	for (KeyValuePair<StringName, Vector<ThemeItemBinding>> &kv : theme_item_bind_lists) {
		Vector<ThemeItemBinding> &list = kv.value;
		for (int64_t i = 1; i < list.size(); i++) {
			const ThemeItemBinding binding = list[i];
			int64_t j = i;
			while (j > 0 && list[j - 1].data_type > binding.data_type) {
				list.write[j] = list[j - 1];
				j--;
			}
			if (j != i) {
				list.write[j] = binding;
			}
		}
	}
}

ThemeDB::~ThemeDB() {
	_clear_theme_contexts();
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ThemeDB::_emit_fallback_changed() {
	emit_signal("fallback_changed");
}

void ThemeDB::set_fallback_base_scale(float p_base_scale) {
	if (fallback_base_scale == p_base_scale) {
		return;
	}
	fallback_base_scale = p_base_scale;
	_emit_fallback_changed();
}

void ThemeDB::collect_class_chain(const StringName &p_type, Vector<StringName> &r_result) {
	if (p_type.is_empty()) {
		return;
	}
	if (!ClassDB::class_exists(p_type)) {
		r_result.push_back(p_type);
		return;
	}
	for (StringName cls = p_type; !cls.is_empty(); cls = ClassDB::get_parent_class(cls)) {
		r_result.push_back(cls);
	}
}

void ThemeDB::set_fallback_font_size(int p_font_size) {
	if (fallback_font_size == p_font_size) {
		return;
	}
	fallback_font_size = p_font_size;
	_emit_fallback_changed();
}

void ThemeDB::set_fallback_icon(const Ref<Texture2D> &p_icon) {
	if (fallback_icon == p_icon) {
		return;
	}
	fallback_icon = p_icon;
	_emit_fallback_changed();
}

Ref<Texture2D> ThemeDB::get_fallback_icon() const {
	return fallback_icon;
}

void ThemeDB::set_fallback_stylebox(const Ref<StyleBox> &p_stylebox) {
	if (fallback_stylebox == p_stylebox) {
		return;
	}
	fallback_stylebox = p_stylebox;
	_emit_fallback_changed();
}

Ref<StyleBox> ThemeDB::get_fallback_stylebox() const {
	return fallback_stylebox;
}

void ThemeDB::initialize_theme_without_project() {
	if (default_theme.is_null()) {
		default_theme.instantiate();
	}
	_build_global_theme_context();
}

void ThemeDB::finalize_theme() {
	_clear_theme_contexts();
	default_theme.unref();
	project_theme.unref();
	fallback_icon.unref();
	fallback_stylebox.unref();
}

void ThemeDB::_build_global_theme_context() {
	if (global_theme_context) {
		memdelete(global_theme_context);
	}
	global_theme_context = memnew(ThemeContext);
	Vector<Ref<Theme>> list;
	list.push_back(project_theme);
	list.push_back(default_theme);
	global_theme_context->set_theme_list(list);
}

void ThemeDB::_clear_theme_contexts() {
	if (global_theme_context) {
		memdelete(global_theme_context);
		global_theme_context = nullptr;
	}
	for (const KeyValuePair<Node *, ThemeContext *> &kv : theme_contexts) {
		memdelete(kv.value);
	}
	theme_contexts.clear();
}

ThemeContext *ThemeDB::create_theme_context(Node *p_node, const Vector<Ref<Theme>> &p_themes) {
	ERR_FAIL_NULL_V(p_node, nullptr);
	ERR_FAIL_COND_V(!p_node->is_inside_tree(), nullptr);
	ERR_FAIL_COND_V(theme_contexts.has(p_node), nullptr);
	ERR_FAIL_COND_V(p_themes.is_empty(), nullptr);
	ThemeContext *context = memnew(ThemeContext);
	context->node = p_node;
	context->parent = get_nearest_theme_context(p_node);
	context->set_theme_list(p_themes);
	theme_contexts[p_node] = context;
	p_node->connect("tree_exited", callable_mp(this, &ThemeDB::destroy_theme_context).bind(p_node));
	return context;
}

void ThemeDB::destroy_theme_context(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND(!theme_contexts.has(p_node));
	p_node->disconnect("tree_exited", callable_mp(this, &ThemeDB::destroy_theme_context).bind(p_node));
	ThemeContext *context = theme_contexts[p_node];
	theme_contexts.erase(p_node);
	// Contexts that named this one as their parent now reach past it.
	for (const KeyValuePair<Node *, ThemeContext *> &kv : theme_contexts) {
		if (kv.value->parent == context) {
			kv.value->parent = context->parent;
		}
	}
	memdelete(context);
}

ThemeContext *ThemeDB::find_theme_context(Node *p_node) const {
	ThemeContext *const *context = theme_contexts.getptr(p_node);
	return context ? *context : nullptr;
}

ThemeContext *ThemeDB::get_nearest_theme_context(Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, nullptr);
	for (Node *n = p_node->get_parent(); n; n = n->get_parent()) {
		if (ThemeContext *context = find_theme_context(n)) {
			return context;
		}
	}
	return nullptr;
}

void ThemeDB::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_default_theme"), &ThemeDB::get_default_theme);
	ClassDB::bind_method(D_METHOD("get_project_theme"), &ThemeDB::get_project_theme);
	ClassDB::bind_method(D_METHOD("set_fallback_base_scale", "base_scale"), &ThemeDB::set_fallback_base_scale);
	ClassDB::bind_method(D_METHOD("get_fallback_base_scale"), &ThemeDB::get_fallback_base_scale);
	ClassDB::bind_method(D_METHOD("set_fallback_font_size", "font_size"), &ThemeDB::set_fallback_font_size);
	ClassDB::bind_method(D_METHOD("get_fallback_font_size"), &ThemeDB::get_fallback_font_size);
	ClassDB::bind_method(D_METHOD("set_fallback_icon", "icon"), &ThemeDB::set_fallback_icon);
	ClassDB::bind_method(D_METHOD("get_fallback_icon"), &ThemeDB::get_fallback_icon);
	ClassDB::bind_method(D_METHOD("set_fallback_stylebox", "stylebox"), &ThemeDB::set_fallback_stylebox);
	ClassDB::bind_method(D_METHOD("get_fallback_stylebox"), &ThemeDB::get_fallback_stylebox);

	ClassDB::add_property_group(cls, "Fallback values", "fallback_");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "fallback_base_scale", PROPERTY_HINT_RANGE, "0.0,2.0,0.01,or_greater"), "set_fallback_base_scale", "get_fallback_base_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "fallback_font_size", PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px"), "set_fallback_font_size", "get_fallback_font_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "fallback_icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_NONE), "set_fallback_icon", "get_fallback_icon");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "fallback_stylebox", PROPERTY_HINT_RESOURCE_TYPE, "StyleBox", PROPERTY_USAGE_NONE), "set_fallback_stylebox", "get_fallback_stylebox");

	ClassDB::add_signal(cls, MethodInfo("fallback_changed"));
}
