#include "scene/theme/theme_owner.h"

#include "core/object/callable_method_pointer.h"
#include "scene/main/window.h"
#include "scene/theme/theme_db.h"

// Controls join the themable kinds once they exist; windows only for now.
bool ThemeOwner::_is_themable(const Node *p_node) {
	return Object::cast_to<Window>(p_node) != nullptr;
}

Ref<Theme> ThemeOwner::_theme_of_owner(const Node *p_node) {
	if (const Window *w = Object::cast_to<Window>(p_node)) {
		return w->get_theme();
	}
	return Ref<Theme>();
}

Node *ThemeOwner::_next_owner_in_chain(const Node *p_node) {
	const Node *parent = p_node->get_parent();
	if (const Window *w = Object::cast_to<Window>(parent)) {
		return w->get_theme_owner_node();
	}
	return nullptr;
}

void ThemeOwner::_notify_theme_changed(Node *p_node) {
	if (Object::cast_to<Window>(p_node)) {
		p_node->notification(Window::NOTIFICATION_THEME_CHANGED);
	}
}

void ThemeOwner::set_owner_node(Node *p_node) {
	ERR_FAIL_COND(p_node && !_is_themable(p_node));
	owner_node = p_node;
}

ThemeContext *ThemeOwner::_get_effective_context() const {
	if (owner_context) {
		return owner_context;
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_global_theme_context() : nullptr;
}

void ThemeOwner::set_owner_context(ThemeContext *p_context, bool p_announce) {
	const Callable changed = callable_mp(this, &ThemeOwner::_owner_context_changed);
	ThemeDB *db = ThemeDB::get_singleton();
	ThemeContext *global = db ? db->get_global_theme_context() : nullptr;
	if (owner_context && owner_context->is_connected("changed", changed)) {
		owner_context->disconnect("changed", changed);
	} else if (global && global->is_connected("changed", changed)) {
		global->disconnect("changed", changed);
	}
	owner_context = p_context;
	if (ThemeContext *effective = _get_effective_context()) {
		effective->connect("changed", changed);
	}
	if (p_announce) {
		_owner_context_changed();
	}
}

void ThemeOwner::_owner_context_changed() {
	if (host && host->is_inside_tree()) {
		_notify_theme_changed(host);
	}
}

void ThemeOwner::spread_theme_change(Node *p_target, Node *p_owner, bool p_notify, bool p_assign) {
	Window *w = Object::cast_to<Window>(p_target);
	if (!w) {
		return;
	}
	bool assign = p_assign;
	if (p_target != p_owner && _theme_of_owner(p_target).is_valid()) {
		// A node with a theme of its own stays its own owner, and so does
		// its subtree; it is still notified.
		assign = false;
	}
	if (assign) {
		w->set_theme_owner_node(p_owner);
	}
	if (p_notify) {
		_notify_theme_changed(p_target);
	}
	for (int i = 0; i < p_target->get_child_count(true); i++) {
		spread_theme_change(p_target->get_child(i, true), p_owner, p_notify, assign);
	}
}

void ThemeOwner::adopt_parent_theme_owner(Node *p_node) {
	const Window *parent = Object::cast_to<Window>(p_node->get_parent());
	if (parent && parent->has_theme_owner_node()) {
		spread_theme_change(p_node, parent->get_theme_owner_node(), false, true);
	}
}

void ThemeOwner::drop_parent_theme_owner(Node *p_node) {
	const Window *parent = Object::cast_to<Window>(p_node->get_parent());
	if (parent && parent->has_theme_owner_node()) {
		spread_theme_change(p_node, nullptr, false, true);
	}
}

void ThemeOwner::get_theme_type_dependencies(const Node *p_node, const StringName &p_theme_type, Vector<StringName> &r_result) const {
	const Window *for_w = Object::cast_to<Window>(p_node);
	ERR_FAIL_COND_MSG(!for_w, "Only Control and Window nodes and derivatives can be polled for theming.");
	const StringName type_name = p_node->get_class_name();
	const StringName variation = for_w->get_theme_type_variation();
	if (!p_theme_type.is_empty() && p_theme_type != type_name && p_theme_type != variation) {
		ThemeDB::collect_class_chain(p_theme_type, r_result);
		return;
	}
	// A variation resolves within the one theme that defines it.
	const Ref<Theme> theme = _find_theme([&](const Ref<Theme> &p_theme) { return !p_theme->get_type_variation_base(variation).is_empty(); });
	if (theme.is_valid()) {
		theme->collect_type_dependencies(type_name, variation, r_result);
	} else {
		ThemeDB::collect_class_chain(type_name, r_result);
	}
}

// The first theme of the owner chain, then of the effective context's list,
// that passes p_accept (owners before the context); null when none does.
template <typename Accept>
Ref<Theme> ThemeOwner::_find_theme(Accept p_accept) const {
	for (Node *owner = owner_node; owner; owner = _next_owner_in_chain(owner)) {
		const Ref<Theme> theme = _theme_of_owner(owner);
		if (theme.is_valid() && p_accept(theme)) {
			return theme;
		}
	}
	if (const ThemeContext *context = _get_effective_context()) {
		const Vector<Ref<Theme>> themes = context->get_theme_list();
		for (int64_t i = 0; i < themes.size(); i++) {
			const Ref<Theme> &theme = themes[i];
			if (theme.is_valid() && p_accept(theme)) {
				return theme;
			}
		}
	}
	return Ref<Theme>();
}

// The theme that defines the item for one of the types (within one theme
// all types before the next theme), and that type.
Ref<Theme> ThemeOwner::_find_item_theme(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types, StringName &r_type) const {
	return _find_theme([&](const Ref<Theme> &p_theme) {
		for (int64_t i = 0; i < p_theme_types.size(); i++) {
			if (p_theme->has_theme_item(p_data_type, p_name, p_theme_types[i])) {
				r_type = p_theme_types[i];
				return true;
			}
		}
		return false;
	});
}

Variant ThemeOwner::get_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) const {
	ERR_FAIL_COND_V_MSG(p_theme_types.is_empty(), Variant(), "At least one theme type must be specified.");
	StringName type;
	const Ref<Theme> theme = _find_item_theme(p_data_type, p_name, p_theme_types, type);
	if (theme.is_valid()) {
		return theme->get_theme_item(p_data_type, p_name, type);
	}
	// Nothing defines it: the fallback of the final theme. Without any
	// theme (no context, no default theme) an empty theme gives the
	// database's fallbacks just the same.
	const ThemeContext *context = _get_effective_context();
	Ref<Theme> final_theme = context ? context->get_final_theme() : Ref<Theme>();
	if (final_theme.is_null()) {
		final_theme.instantiate();
	}
	return final_theme->get_theme_item(p_data_type, p_name, StringName());
}

bool ThemeOwner::has_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) const {
	ERR_FAIL_COND_V_MSG(p_theme_types.is_empty(), false, "At least one theme type must be specified.");
	StringName type;
	return _find_item_theme(p_data_type, p_name, p_theme_types, type).is_valid();
}

float ThemeOwner::get_theme_default_base_scale() const {
	const Ref<Theme> theme = _find_theme([](const Ref<Theme> &p_theme) { return p_theme->has_default_base_scale(); });
	if (theme.is_valid()) {
		return theme->get_default_base_scale();
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_fallback_base_scale() : 1.0f;
}

int ThemeOwner::get_theme_default_font_size() const {
	const Ref<Theme> theme = _find_theme([](const Ref<Theme> &p_theme) { return p_theme->has_default_font_size(); });
	if (theme.is_valid()) {
		return theme->get_default_font_size();
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_fallback_font_size() : 16;
}
