// Window theming: the window's own theme and type variation, per-item
// overrides (also stored as "theme_override_*" properties) and the lookups
// that answer from the overrides, then from the themes in reach.
#include "scene/main/window.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/node_guards_internal.h"
#include "scene/main/scene_names_internal.h"

namespace {

// One row per override kind: property prefix and theme data type.
struct OverrideKind {
	const char *prefix;
	Theme::DataType type;
};

const OverrideKind override_kinds[] = {
	{ "theme_override_icons/", Theme::DATA_TYPE_ICON },
	{ "theme_override_styles/", Theme::DATA_TYPE_STYLEBOX },
	{ "theme_override_font_sizes/", Theme::DATA_TYPE_FONT_SIZE },
	{ "theme_override_colors/", Theme::DATA_TYPE_COLOR },
	{ "theme_override_constants/", Theme::DATA_TYPE_CONSTANT },
};

// The override kind a property name belongs to and its item name.
const OverrideKind *override_kind_of(const StringName &p_property, StringName &r_item) {
	const String name = p_property;
	for (const OverrideKind &kind : override_kinds) {
		if (name.begins_with(kind.prefix)) {
			r_item = StringName(name.trim_prefix(kind.prefix));
			return &kind;
		}
	}
	return nullptr;
}

template <typename T>
void set_resource_override(HashMap<StringName, Ref<T>> &r_map, const StringName &p_name, const Ref<T> &p_value, const Callable &p_changed) {
	if (const Ref<T> *old = r_map.getptr(p_name)) {
		if (old->is_valid()) {
			(*old)->disconnect("changed", p_changed);
		}
	}
	r_map[p_name] = p_value;
	if (p_value.is_valid()) {
		p_value->connect("changed", p_changed, Object::CONNECT_REFERENCE_COUNTED);
	}
}

template <typename T>
bool remove_resource_override(HashMap<StringName, Ref<T>> &r_map, const StringName &p_name, const Callable &p_changed) {
	const Ref<T> *old = r_map.getptr(p_name);
	if (!old) {
		return false;
	}
	if (old->is_valid()) {
		(*old)->disconnect("changed", p_changed);
	}
	r_map.erase(p_name);
	return true;
}

} // namespace

void Window::_notify_theme_override_changed() {
	if (!bulk_theme_override && is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

void Window::_theme_changed() {
	if (is_inside_tree()) {
		theme_owner->spread_theme_change(this, this, true, false);
	}
}

void Window::set_theme(const Ref<Theme> &p_theme) {
	NODE_MAIN_GUARD("set_theme", );
	if (theme == p_theme) {
		return;
	}
	const Callable changed = callable_mp(this, &Window::_theme_changed);
	if (theme.is_valid()) {
		theme->disconnect("changed", changed);
	}
	theme = p_theme;
	if (theme.is_valid()) {
		theme_owner->spread_theme_change(this, this, is_inside_tree(), true);
		theme->connect("changed", changed, CONNECT_DEFERRED);
		return;
	}
	// Without a theme of its own the window (and what it owned) takes the
	// owner its parent has, if any.
	const Window *parent = Object::cast_to<Window>(get_parent());
	Node *owner = parent && parent->has_theme_owner_node() ? parent->get_theme_owner_node() : nullptr;
	theme_owner->spread_theme_change(this, owner, is_inside_tree(), true);
}

Ref<Theme> Window::get_theme() const {
	NODE_READ_GUARD("get_theme", Ref<Theme>());
	return theme;
}

void Window::set_theme_type_variation(const StringName &p_theme_type) {
	NODE_MAIN_GUARD("set_theme_type_variation", );
	theme_type_variation = p_theme_type;
	_theme_changed();
}

StringName Window::get_theme_type_variation() const {
	NODE_READ_GUARD("get_theme_type_variation", StringName());
	return theme_type_variation;
}

void Window::set_theme_context(ThemeContext *p_context, bool p_propagate) {
	NODE_MAIN_GUARD("set_theme_context", );
	theme_context = p_context;
	theme_owner->set_owner_context(p_context, p_propagate);
}

void Window::set_theme_owner_node(Node *p_node) {
	NODE_MAIN_GUARD("set_theme_owner_node", );
	theme_owner->set_owner_node(p_node);
}

Node *Window::get_theme_owner_node() const {
	NODE_READ_GUARD("get_theme_owner_node", nullptr);
	return theme_owner->get_owner_node();
}

bool Window::has_theme_owner_node() const {
	NODE_READ_GUARD("has_theme_owner_node", false);
	return theme_owner->has_owner_node();
}

float Window::get_theme_default_base_scale() const {
	NODE_READ_GUARD("get_theme_default_base_scale", 0.0f);
	return theme_owner->get_theme_default_base_scale();
}

int Window::get_theme_default_font_size() const {
	NODE_READ_GUARD("get_theme_default_font_size", 0);
	return theme_owner->get_theme_default_font_size();
}

void Window::begin_bulk_theme_override() {
	NODE_MAIN_GUARD("begin_bulk_theme_override", );
	bulk_theme_override = true;
}

void Window::end_bulk_theme_override() {
	NODE_MAIN_GUARD("end_bulk_theme_override", );
	if (!bulk_theme_override) {
		return;
	}
	bulk_theme_override = false;
	_notify_theme_override_changed();
}

void Window::add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon) {
	NODE_MAIN_GUARD("add_theme_icon_override", );
	ERR_FAIL_COND(p_icon.is_null());
	set_resource_override(icon_overrides, p_name, p_icon, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style) {
	NODE_MAIN_GUARD("add_theme_style_override", );
	ERR_FAIL_COND(p_style.is_null());
	set_resource_override(stylebox_overrides, p_name, p_style, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::add_theme_font_size_override(const StringName &p_name, int p_font_size) {
	NODE_MAIN_GUARD("add_theme_font_size_override", );
	font_size_overrides[p_name] = p_font_size;
	_notify_theme_override_changed();
}

void Window::add_theme_color_override(const StringName &p_name, const Color &p_color) {
	NODE_MAIN_GUARD("add_theme_color_override", );
	color_overrides[p_name] = p_color;
	_notify_theme_override_changed();
}

void Window::add_theme_constant_override(const StringName &p_name, int p_constant) {
	NODE_MAIN_GUARD("add_theme_constant_override", );
	constant_overrides[p_name] = p_constant;
	_notify_theme_override_changed();
}

void Window::remove_theme_icon_override(const StringName &p_name) {
	NODE_MAIN_GUARD("remove_theme_icon_override", );
	if (remove_resource_override(icon_overrides, p_name, callable_mp(this, &Window::_notify_theme_override_changed))) {
		_notify_theme_override_changed();
	}
}

void Window::remove_theme_style_override(const StringName &p_name) {
	NODE_MAIN_GUARD("remove_theme_style_override", );
	if (remove_resource_override(stylebox_overrides, p_name, callable_mp(this, &Window::_notify_theme_override_changed))) {
		_notify_theme_override_changed();
	}
}

void Window::remove_theme_font_size_override(const StringName &p_name) {
	NODE_MAIN_GUARD("remove_theme_font_size_override", );
	font_size_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::remove_theme_color_override(const StringName &p_name) {
	NODE_MAIN_GUARD("remove_theme_color_override", );
	color_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::remove_theme_constant_override(const StringName &p_name) {
	NODE_MAIN_GUARD("remove_theme_constant_override", );
	constant_overrides.erase(p_name);
	_notify_theme_override_changed();
}

bool Window::has_theme_icon_override(const StringName &p_name) const {
	NODE_READ_GUARD("has_theme_icon_override", false);
	return icon_overrides.has(p_name);
}

bool Window::has_theme_stylebox_override(const StringName &p_name) const {
	NODE_READ_GUARD("has_theme_stylebox_override", false);
	return stylebox_overrides.has(p_name);
}

bool Window::has_theme_font_size_override(const StringName &p_name) const {
	NODE_READ_GUARD("has_theme_font_size_override", false);
	return font_size_overrides.has(p_name);
}

bool Window::has_theme_color_override(const StringName &p_name) const {
	NODE_READ_GUARD("has_theme_color_override", false);
	return color_overrides.has(p_name);
}

bool Window::has_theme_constant_override(const StringName &p_name) const {
	NODE_READ_GUARD("has_theme_constant_override", false);
	return constant_overrides.has(p_name);
}

// --- Override properties ------------------------------------------------------

bool Window::_set(const StringName &p_name, const Variant &p_value) {
	StringName item;
	const OverrideKind *kind = override_kind_of(p_name, item);
	if (!kind) {
		return false;
	}
	const bool remove = p_value.get_type() == Variant::NIL;
	switch (kind->type) {
		case Theme::DATA_TYPE_ICON:
			remove ? remove_theme_icon_override(item) : add_theme_icon_override(item, Ref<Texture2D>(p_value));
			break;
		case Theme::DATA_TYPE_STYLEBOX:
			remove ? remove_theme_style_override(item) : add_theme_style_override(item, Ref<StyleBox>(p_value));
			break;
		case Theme::DATA_TYPE_FONT_SIZE:
			remove ? remove_theme_font_size_override(item) : add_theme_font_size_override(item, int(p_value));
			break;
		case Theme::DATA_TYPE_COLOR:
			remove ? remove_theme_color_override(item) : add_theme_color_override(item, Color(p_value));
			break;
		case Theme::DATA_TYPE_CONSTANT:
			remove ? remove_theme_constant_override(item) : add_theme_constant_override(item, int(p_value));
			break;
		default:
			return false;
	}
	return true;
}

bool Window::_get(const StringName &p_name, Variant &r_ret) const {
	StringName item;
	const OverrideKind *kind = override_kind_of(p_name, item);
	if (!kind) {
		return false;
	}
	switch (kind->type) {
		case Theme::DATA_TYPE_ICON:
			if (const Ref<Texture2D> *v = icon_overrides.getptr(item)) {
				r_ret = Variant(v->ptr());
				return true;
			}
			return false;
		case Theme::DATA_TYPE_STYLEBOX:
			if (const Ref<StyleBox> *v = stylebox_overrides.getptr(item)) {
				r_ret = Variant(v->ptr());
				return true;
			}
			return false;
		case Theme::DATA_TYPE_FONT_SIZE:
			if (const int *v = font_size_overrides.getptr(item)) {
				r_ret = *v;
				return true;
			}
			return false;
		case Theme::DATA_TYPE_COLOR:
			if (const Color *v = color_overrides.getptr(item)) {
				r_ret = *v;
				return true;
			}
			return false;
		case Theme::DATA_TYPE_CONSTANT:
			if (const int *v = constant_overrides.getptr(item)) {
				r_ret = *v;
				return true;
			}
			return false;
		default:
			return false;
	}
}

void Window::_get_property_list(List<PropertyInfo> *p_list) const {
	// Only overrides that are set are stored with the window.
	const uint32_t usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CHECKABLE | PROPERTY_USAGE_CHECKED;
	for (const KeyValuePair<StringName, Ref<Texture2D>> &kv : icon_overrides) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, String("theme_override_icons/") + String(kv.key), PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", usage));
	}
	for (const KeyValuePair<StringName, Ref<StyleBox>> &kv : stylebox_overrides) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, String("theme_override_styles/") + String(kv.key), PROPERTY_HINT_RESOURCE_TYPE, "StyleBox", usage));
	}
	for (const KeyValuePair<StringName, int> &kv : font_size_overrides) {
		p_list->push_back(PropertyInfo(Variant::INT, String("theme_override_font_sizes/") + String(kv.key), PROPERTY_HINT_RANGE, "1,256,1,or_greater,suffix:px", usage));
	}
	for (const KeyValuePair<StringName, Color> &kv : color_overrides) {
		p_list->push_back(PropertyInfo(Variant::COLOR, String("theme_override_colors/") + String(kv.key), PROPERTY_HINT_NONE, "", usage));
	}
	for (const KeyValuePair<StringName, int> &kv : constant_overrides) {
		p_list->push_back(PropertyInfo(Variant::INT, String("theme_override_constants/") + String(kv.key), PROPERTY_HINT_RANGE, "-16384,16384", usage));
	}
}

// --- Lookups ------------------------------------------------------------------

bool Window::_is_own_type(const StringName &p_theme_type) const {
	return p_theme_type.is_empty() || p_theme_type == get_class_name() || p_theme_type == theme_type_variation;
}

void Window::_drop_theme_lookup_caches() {
	MutexLock lock(theme_cache_lock);
	for (HashMap<StringName, HashMap<StringName, Variant>> &cache : theme_lookup_cache) {
		cache.clear();
	}
}

Variant Window::_lookup(Theme::DataType p_type, const StringName &p_name, const StringName &p_theme_type) const {
	{
		MutexLock lock(theme_cache_lock);
		if (const HashMap<StringName, Variant> *items = theme_lookup_cache[p_type].getptr(p_theme_type)) {
			if (const Variant *value = items->getptr(p_name)) {
				return *value;
			}
		}
	}
	Vector<StringName> types;
	theme_owner->get_theme_type_dependencies(this, p_theme_type, types);
	const Variant value = theme_owner->get_theme_item_in_types(p_type, p_name, types);
	MutexLock lock(theme_cache_lock);
	theme_lookup_cache[p_type][p_theme_type][p_name] = value;
	return value;
}

bool Window::_has_in_themes(Theme::DataType p_type, const StringName &p_name, const StringName &p_theme_type) const {
	Vector<StringName> types;
	theme_owner->get_theme_type_dependencies(this, p_theme_type, types);
	return theme_owner->has_theme_item_in_types(p_type, p_name, types);
}

Ref<Texture2D> Window::get_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("get_theme_icon", Ref<Texture2D>());
	if (_is_own_type(p_theme_type)) {
		if (const Ref<Texture2D> *v = icon_overrides.getptr(p_name)) {
			return *v;
		}
	}
	return Ref<Texture2D>(_lookup(Theme::DATA_TYPE_ICON, p_name, p_theme_type));
}

Ref<StyleBox> Window::get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("get_theme_stylebox", Ref<StyleBox>());
	if (_is_own_type(p_theme_type)) {
		if (const Ref<StyleBox> *v = stylebox_overrides.getptr(p_name)) {
			return *v;
		}
	}
	return Ref<StyleBox>(_lookup(Theme::DATA_TYPE_STYLEBOX, p_name, p_theme_type));
}

int Window::get_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("get_theme_font_size", 0);
	if (_is_own_type(p_theme_type)) {
		const int *v = font_size_overrides.getptr(p_name);
		if (v && *v > 0) {
			return *v;
		}
	}
	return int(_lookup(Theme::DATA_TYPE_FONT_SIZE, p_name, p_theme_type));
}

Color Window::get_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("get_theme_color", Color(0, 0, 0, 1));
	if (_is_own_type(p_theme_type)) {
		if (const Color *v = color_overrides.getptr(p_name)) {
			return *v;
		}
	}
	return Color(_lookup(Theme::DATA_TYPE_COLOR, p_name, p_theme_type));
}

int Window::get_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("get_theme_constant", 0);
	if (_is_own_type(p_theme_type)) {
		if (const int *v = constant_overrides.getptr(p_name)) {
			return *v;
		}
	}
	return int(_lookup(Theme::DATA_TYPE_CONSTANT, p_name, p_theme_type));
}

bool Window::has_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("has_theme_icon", false);
	return (_is_own_type(p_theme_type) && icon_overrides.has(p_name)) || _has_in_themes(Theme::DATA_TYPE_ICON, p_name, p_theme_type);
}

bool Window::has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("has_theme_stylebox", false);
	return (_is_own_type(p_theme_type) && stylebox_overrides.has(p_name)) || _has_in_themes(Theme::DATA_TYPE_STYLEBOX, p_name, p_theme_type);
}

bool Window::has_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("has_theme_font_size", false);
	return (_is_own_type(p_theme_type) && font_size_overrides.has(p_name)) || _has_in_themes(Theme::DATA_TYPE_FONT_SIZE, p_name, p_theme_type);
}

bool Window::has_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("has_theme_color", false);
	return (_is_own_type(p_theme_type) && color_overrides.has(p_name)) || _has_in_themes(Theme::DATA_TYPE_COLOR, p_name, p_theme_type);
}

bool Window::has_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	NODE_READ_GUARD("has_theme_constant", false);
	return (_is_own_type(p_theme_type) && constant_overrides.has(p_name)) || _has_in_themes(Theme::DATA_TYPE_CONSTANT, p_name, p_theme_type);
}

// --- Theme item record ----------------------------------------------------------

Variant Window::get_theme_item(Theme::DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_data_type) {
		case Theme::DATA_TYPE_COLOR:
			return get_theme_color(p_name, p_theme_type);
		case Theme::DATA_TYPE_CONSTANT:
			return get_theme_constant(p_name, p_theme_type);
		case Theme::DATA_TYPE_FONT_SIZE:
			return get_theme_font_size(p_name, p_theme_type);
		case Theme::DATA_TYPE_ICON:
			return Variant(get_theme_icon(p_name, p_theme_type).ptr());
		case Theme::DATA_TYPE_STYLEBOX:
			return Variant(get_theme_stylebox(p_name, p_theme_type).ptr());
		default:
			return Variant();
	}
}

void Window::_update_theme_item_cache() {
	// The frame and title an embedder draws come from the theme: a wrapping
	// window recomputes its size, any other asks its embedder to redraw it
	// once the current changes are done. Registering with an embedder
	// redraws as well, so only an embedded window needs the deferred call.
	if (wrap_controls) {
		child_controls_changed();
	} else if (embedder && !embedded_update_pending) {
		embedded_update_pending = true;
		callable_mp(this, &Window::_update_embedded_window).call_deferred();
	}
	if (ThemeDB *db = ThemeDB::get_singleton()) {
		db->update_class_instance_items(this);
	}
}

namespace {

// The record's members in binding order, with their data types.
struct ThemeItemRow {
	const char *name;
	Theme::DataType type;
};

const ThemeItemRow window_theme_items[] = {
	{ "embedded_border", Theme::DATA_TYPE_STYLEBOX },
	{ "embedded_unfocused_border", Theme::DATA_TYPE_STYLEBOX },
	{ "title_font_size", Theme::DATA_TYPE_FONT_SIZE },
	{ "title_color", Theme::DATA_TYPE_COLOR },
	{ "title_height", Theme::DATA_TYPE_CONSTANT },
	{ "title_outline_modulate", Theme::DATA_TYPE_COLOR },
	{ "title_outline_size", Theme::DATA_TYPE_CONSTANT },
	{ "close", Theme::DATA_TYPE_ICON },
	{ "close_pressed", Theme::DATA_TYPE_ICON },
	{ "close_h_offset", Theme::DATA_TYPE_CONSTANT },
	{ "close_v_offset", Theme::DATA_TYPE_CONSTANT },
	{ "resize_margin", Theme::DATA_TYPE_CONSTANT },
};

} // namespace

void Window::_theme_item_setter(Node *p_instance, const StringName &p_item, const StringName &p_theme_type) {
	Window *w = static_cast<Window *>(p_instance);
	ThemeItems &items = w->theme_items;
	const String item = p_item;
	if (item == "embedded_border") {
		items.embedded_border = w->get_theme_stylebox(p_item, p_theme_type);
	} else if (item == "embedded_unfocused_border") {
		items.embedded_unfocused_border = w->get_theme_stylebox(p_item, p_theme_type);
	} else if (item == "title_font_size") {
		items.title_font_size = w->get_theme_font_size(p_item, p_theme_type);
	} else if (item == "title_color") {
		items.title_color = w->get_theme_color(p_item, p_theme_type);
	} else if (item == "title_height") {
		items.title_height = w->get_theme_constant(p_item, p_theme_type);
	} else if (item == "title_outline_modulate") {
		items.title_outline_modulate = w->get_theme_color(p_item, p_theme_type);
	} else if (item == "title_outline_size") {
		items.title_outline_size = w->get_theme_constant(p_item, p_theme_type);
	} else if (item == "close") {
		items.close = w->get_theme_icon(p_item, p_theme_type);
	} else if (item == "close_pressed") {
		items.close_pressed = w->get_theme_icon(p_item, p_theme_type);
	} else if (item == "close_h_offset") {
		items.close_h_offset = w->get_theme_constant(p_item, p_theme_type);
	} else if (item == "close_v_offset") {
		items.close_v_offset = w->get_theme_constant(p_item, p_theme_type);
	} else if (item == "resize_margin") {
		items.resize_margin = w->get_theme_constant(p_item, p_theme_type);
	}
}

void Window::bind_theme_items() {
	ThemeDB *db = ThemeDB::get_singleton();
	ERR_FAIL_NULL(db);
	for (const ThemeItemRow &row : window_theme_items) {
		db->bind_class_item(row.type, get_class_static(), row.name, row.name, &Window::_theme_item_setter);
	}
}
