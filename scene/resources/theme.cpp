#include "scene/resources/theme.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/theme/theme_db.h"

namespace {
const LazyStringName changed_name("changed");
#define SNAME_CHANGED StringName(changed_name)

bool valid_name_chars(const String &p_name) {
	for (int i = 0; i < p_name.length(); i++) {
		const char32_t c = p_name[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
			return false;
		}
	}
	return true;
}

bool valid_data_type(Theme::DataType p_type) {
	return int(p_type) >= 0 && int(p_type) < Theme::DATA_TYPE_MAX && p_type != Theme::DATA_TYPE_FONT;
}
} // namespace

bool Theme::is_valid_type_name(const String &p_name) {
	return valid_name_chars(p_name);
}

bool Theme::is_valid_item_name(const String &p_name) {
	return !p_name.is_empty() && valid_name_chars(p_name);
}

void Theme::_emit_theme_changed(bool p_notify_list_changed) {
	if (changes_frozen) {
		return;
	}
	if (p_notify_list_changed) {
		notify_property_list_changed();
	}
	emit_changed();
}

void Theme::unfreeze_and_emit_changes() {
	changes_frozen = false;
	_emit_theme_changed(true);
}

void Theme::_link(const Variant &p_value) {
	Ref<Resource> res = p_value;
	if (res.is_valid()) {
		res->connect(SNAME_CHANGED, callable_mp(this, &Theme::_on_item_changed).bind(false), CONNECT_REFERENCE_COUNTED);
	}
}

void Theme::_unlink(const Variant &p_value) {
	Ref<Resource> res = p_value;
	if (res.is_valid()) {
		res->disconnect(SNAME_CHANGED, callable_mp(this, &Theme::_on_item_changed).bind(false));
	}
}

void Theme::set_default_base_scale(float p_base_scale) {
	if (default_base_scale == p_base_scale) {
		return;
	}
	default_base_scale = p_base_scale;
	_emit_theme_changed();
}

void Theme::set_default_font_size(int p_font_size) {
	if (default_font_size == p_font_size) {
		return;
	}
	default_font_size = p_font_size;
	_emit_theme_changed();
}

const Variant *Theme::_find(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const {
	if (!valid_data_type(p_type)) {
		return nullptr;
	}
	const ItemTable *items = tables[p_type].getptr(p_theme_type);
	return items ? items->getptr(p_name) : nullptr;
}

void Theme::set_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type, const Variant &p_value) {
	if (!valid_data_type(p_type)) {
		return;
	}
	ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", String(p_name)));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", String(p_theme_type)));
	ItemTable &items = tables[p_type][p_theme_type];
	const bool existing = items.has(p_name);
	if (_is_resource_type(p_type)) {
		if (existing) {
			_unlink(items[p_name]);
		}
		_link(p_value);
	}
	items[p_name] = p_value;
	_emit_theme_changed(!existing);
}

Variant Theme::get_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_type) {
		case DATA_TYPE_COLOR:
			return get_color(p_name, p_theme_type);
		case DATA_TYPE_CONSTANT:
			return get_constant(p_name, p_theme_type);
		case DATA_TYPE_FONT_SIZE:
			return get_font_size(p_name, p_theme_type);
		case DATA_TYPE_ICON:
			return Variant(get_icon(p_name, p_theme_type).ptr());
		case DATA_TYPE_STYLEBOX:
			return Variant(get_stylebox(p_name, p_theme_type).ptr());
		default:
			return Variant();
	}
}

bool Theme::has_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const {
	const Variant *value = _find(p_type, p_name, p_theme_type);
	if (!value) {
		return false;
	}
	return !_is_resource_type(p_type) || (value->get_type() == Variant::OBJECT && value->operator Object *() != nullptr);
}

bool Theme::has_theme_item_entry(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const {
	return _find(p_type, p_name, p_theme_type) != nullptr;
}

void Theme::rename_theme_item(DataType p_type, const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type) {
	if (!valid_data_type(p_type)) {
		return;
	}
	ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", String(p_name)));
	ItemTable *items = tables[p_type].getptr(p_theme_type);
	ERR_FAIL_COND_MSG(!items, vformat("Cannot rename the item '%s' because the theme type '%s' does not exist.", String(p_old_name), String(p_theme_type)));
	ERR_FAIL_COND_MSG(items->has(p_name), vformat("Cannot rename the item '%s' in the theme type '%s' because an item named '%s' already exists.", String(p_old_name), String(p_theme_type), String(p_name)));
	ERR_FAIL_COND_MSG(!items->has(p_old_name), vformat("Cannot rename the item '%s' in the theme type '%s' because it does not exist.", String(p_old_name), String(p_theme_type)));
	const Variant value = (*items)[p_old_name];
	items->erase(p_old_name);
	(*items)[p_name] = value;
	_emit_theme_changed(true);
}

void Theme::clear_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type) {
	if (!valid_data_type(p_type)) {
		return;
	}
	ItemTable *items = tables[p_type].getptr(p_theme_type);
	ERR_FAIL_COND_MSG(!items || !items->has(p_name), vformat("Cannot clear the item '%s' in the theme type '%s' because it does not exist.", String(p_name), String(p_theme_type)));
	if (_is_resource_type(p_type)) {
		_unlink((*items)[p_name]);
	}
	items->erase(p_name);
	_emit_theme_changed(true);
}

void Theme::get_theme_item_list(DataType p_type, const StringName &p_theme_type, List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	if (!valid_data_type(p_type)) {
		return;
	}
	if (const ItemTable *items = tables[p_type].getptr(p_theme_type)) {
		for (const KeyValuePair<StringName, Variant> &kv : *items) {
			p_list->push_back(kv.key);
		}
	}
}

void Theme::get_theme_item_type_list(DataType p_type, List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	if (!valid_data_type(p_type)) {
		return;
	}
	for (const KeyValuePair<StringName, ItemTable> &kv : tables[p_type]) {
		p_list->push_back(kv.key);
	}
}

void Theme::add_theme_item_type(DataType p_type, const StringName &p_theme_type) {
	if (!valid_data_type(p_type)) {
		return;
	}
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", String(p_theme_type)));
	if (tables[p_type].has(p_theme_type)) {
		return;
	}
	tables[p_type][p_theme_type] = ItemTable();
	_emit_theme_changed(true);
}

void Theme::remove_theme_item_type(DataType p_type, const StringName &p_theme_type) {
	if (!valid_data_type(p_type)) {
		return;
	}
	ItemTable *items = tables[p_type].getptr(p_theme_type);
	if (!items) {
		return;
	}
	if (_is_resource_type(p_type)) {
		for (const KeyValuePair<StringName, Variant> &kv : *items) {
			_unlink(kv.value);
		}
	}
	tables[p_type].erase(p_theme_type);
	_emit_theme_changed(true);
}

void Theme::get_type_list(List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	HashMap<StringName, bool> seen;
	for (const HashMap<StringName, ItemTable> &table : tables) {
		for (const KeyValuePair<StringName, ItemTable> &kv : table) {
			if (!seen.has(kv.key)) {
				seen[kv.key] = true;
				p_list->push_back(kv.key);
			}
		}
	}
}

void Theme::clear() {
	for (int t = 0; t < DATA_TYPE_MAX; t++) {
		if (_is_resource_type(DataType(t))) {
			for (const KeyValuePair<StringName, ItemTable> &type : tables[t]) {
				for (const KeyValuePair<StringName, Variant> &kv : type.value) {
					_unlink(kv.value);
				}
			}
		}
		tables[t].clear();
	}
	variation_map.clear();
	variations_by_base.clear();
	_emit_theme_changed(true);
}

Ref<Texture2D> Theme::get_icon(const StringName &p_name, const StringName &p_theme_type) const {
	if (has_theme_item(DATA_TYPE_ICON, p_name, p_theme_type)) {
		return Ref<Texture2D>(*_find(DATA_TYPE_ICON, p_name, p_theme_type));
	}
	return ThemeDB::get_singleton() ? ThemeDB::get_singleton()->get_fallback_icon() : Ref<Texture2D>();
}

Ref<StyleBox> Theme::get_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	if (has_theme_item(DATA_TYPE_STYLEBOX, p_name, p_theme_type)) {
		return Ref<StyleBox>(*_find(DATA_TYPE_STYLEBOX, p_name, p_theme_type));
	}
	return ThemeDB::get_singleton() ? ThemeDB::get_singleton()->get_fallback_stylebox() : Ref<StyleBox>();
}

int Theme::get_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	const Variant *value = _find(DATA_TYPE_FONT_SIZE, p_name, p_theme_type);
	if (value && int(*value) > 0) {
		return int(*value);
	}
	if (has_default_font_size()) {
		return default_font_size;
	}
	return ThemeDB::get_singleton() ? ThemeDB::get_singleton()->get_fallback_font_size() : 16;
}

Color Theme::get_color(const StringName &p_name, const StringName &p_theme_type) const {
	const Variant *value = _find(DATA_TYPE_COLOR, p_name, p_theme_type);
	return value ? Color(*value) : Color(0, 0, 0, 1);
}

int Theme::get_constant(const StringName &p_name, const StringName &p_theme_type) const {
	const Variant *value = _find(DATA_TYPE_CONSTANT, p_name, p_theme_type);
	return value ? int(*value) : 0;
}

void Theme::set_icon(const StringName &p_name, const StringName &p_theme_type, const Ref<Texture2D> &p_icon) {
	set_theme_item(DATA_TYPE_ICON, p_name, p_theme_type, Variant(p_icon.ptr()));
}

void Theme::set_stylebox(const StringName &p_name, const StringName &p_theme_type, const Ref<StyleBox> &p_style) {
	set_theme_item(DATA_TYPE_STYLEBOX, p_name, p_theme_type, Variant(p_style.ptr()));
}

void Theme::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_icon", "name", "theme_type", "texture"), &Theme::set_icon);
	ClassDB::bind_method(D_METHOD("get_icon", "name", "theme_type"), &Theme::get_icon);
	ClassDB::bind_method(D_METHOD("has_icon", "name", "theme_type"), &Theme::has_icon);
	ClassDB::bind_method(D_METHOD("set_stylebox", "name", "theme_type", "texture"), &Theme::set_stylebox);
	ClassDB::bind_method(D_METHOD("get_stylebox", "name", "theme_type"), &Theme::get_stylebox);
	ClassDB::bind_method(D_METHOD("has_stylebox", "name", "theme_type"), &Theme::has_stylebox);
	ClassDB::bind_method(D_METHOD("set_font_size", "name", "theme_type", "font_size"), &Theme::set_font_size);
	ClassDB::bind_method(D_METHOD("get_font_size", "name", "theme_type"), &Theme::get_font_size);
	ClassDB::bind_method(D_METHOD("has_font_size", "name", "theme_type"), &Theme::has_font_size);
	ClassDB::bind_method(D_METHOD("set_color", "name", "theme_type", "color"), &Theme::set_color);
	ClassDB::bind_method(D_METHOD("get_color", "name", "theme_type"), &Theme::get_color);
	ClassDB::bind_method(D_METHOD("has_color", "name", "theme_type"), &Theme::has_color);
	ClassDB::bind_method(D_METHOD("set_constant", "name", "theme_type", "constant"), &Theme::set_constant);
	ClassDB::bind_method(D_METHOD("get_constant", "name", "theme_type"), &Theme::get_constant);
	ClassDB::bind_method(D_METHOD("has_constant", "name", "theme_type"), &Theme::has_constant);
	ClassDB::bind_method(D_METHOD("set_default_base_scale", "base_scale"), &Theme::set_default_base_scale);
	ClassDB::bind_method(D_METHOD("get_default_base_scale"), &Theme::get_default_base_scale);
	ClassDB::bind_method(D_METHOD("has_default_base_scale"), &Theme::has_default_base_scale);
	ClassDB::bind_method(D_METHOD("set_default_font_size", "font_size"), &Theme::set_default_font_size);
	ClassDB::bind_method(D_METHOD("get_default_font_size"), &Theme::get_default_font_size);
	ClassDB::bind_method(D_METHOD("has_default_font_size"), &Theme::has_default_font_size);
	ClassDB::bind_method(D_METHOD("set_theme_item", "data_type", "name", "theme_type", "value"), &Theme::set_theme_item);
	ClassDB::bind_method(D_METHOD("get_theme_item", "data_type", "name", "theme_type"), &Theme::get_theme_item);
	ClassDB::bind_method(D_METHOD("has_theme_item", "data_type", "name", "theme_type"), &Theme::has_theme_item);
	ClassDB::bind_method(D_METHOD("rename_theme_item", "data_type", "old_name", "name", "theme_type"), &Theme::rename_theme_item);
	ClassDB::bind_method(D_METHOD("clear_theme_item", "data_type", "name", "theme_type"), &Theme::clear_theme_item);
	ClassDB::bind_method(D_METHOD("clear"), &Theme::clear);
	ClassDB::bind_method(D_METHOD("set_type_variation", "theme_type", "base_type"), &Theme::set_type_variation);
	ClassDB::bind_method(D_METHOD("is_type_variation", "theme_type", "base_type"), &Theme::is_type_variation);
	ClassDB::bind_method(D_METHOD("clear_type_variation", "theme_type"), &Theme::clear_type_variation);
	ClassDB::bind_method(D_METHOD("get_type_variation_base", "theme_type"), &Theme::get_type_variation_base);
	ClassDB::bind_method(D_METHOD("merge_with", "other"), &Theme::merge_with);
	ClassDB::bind_method(D_METHOD("add_type", "theme_type"), &Theme::add_type);
	ClassDB::bind_method(D_METHOD("get_type_variation_list", "base_type"), &Theme::_get_type_variation_list_bind);
	ClassDB::bind_method(D_METHOD("get_type_list"), &Theme::_get_type_list_bind);
	ClassDB::bind_method(D_METHOD("remove_type", "theme_type"), &Theme::remove_type);
	ClassDB::bind_method(D_METHOD("rename_type", "old_theme_type", "theme_type"), &Theme::rename_type);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "default_base_scale", PROPERTY_HINT_RANGE, "0.0,2.0,0.01,or_greater"), "set_default_base_scale", "get_default_base_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_font_size", PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px"), "set_default_font_size", "get_default_font_size");

	static const char *const types[] = { "DATA_TYPE_COLOR", "DATA_TYPE_CONSTANT", "DATA_TYPE_FONT", "DATA_TYPE_FONT_SIZE", "DATA_TYPE_ICON", "DATA_TYPE_STYLEBOX", "DATA_TYPE_MAX" };
	for (int i = 0; i <= DATA_TYPE_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "DataType", types[i], i);
	}
}
