// Theme type variations, the dependency list lookups walk, and merging.
#include "scene/resources/theme.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "scene/theme/theme_db.h"

void Theme::_unlist_variation(const StringName &p_theme_type, const StringName &p_base_type) {
	Vector<StringName> *list = variations_by_base.getptr(p_base_type);
	if (!list) {
		return;
	}
	const int64_t index = list->find(p_theme_type);
	if (index >= 0) {
		list->remove_at(index);
	}
}

void Theme::set_type_variation(const StringName &p_theme_type, const StringName &p_base_type) {
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", String(p_theme_type)));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_base_type), vformat("Invalid type name: '%s'", String(p_base_type)));
	ERR_FAIL_COND_MSG(p_theme_type == StringName(), vformat("An empty theme type cannot be marked as a variation of another type (\"%s\").", String(p_base_type)));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(p_theme_type), vformat("A type associated with a built-in class cannot be marked as a variation of another type (variation: \"%s\", base: \"%s\").", String(p_theme_type), String(p_base_type)));
	ERR_FAIL_COND_MSG(p_base_type == StringName(), "An empty theme type cannot be the base type of a variation. Use clear_type_variation() instead if you want to unmark '" + String(p_theme_type) + "' as a variation.");

	if (const StringName *old_base = variation_map.getptr(p_theme_type)) {
		_unlist_variation(p_theme_type, *old_base);
	}
	variation_map[p_theme_type] = p_base_type;
	variations_by_base[p_base_type].push_back(p_theme_type);
	_emit_theme_changed(true);
}

bool Theme::is_type_variation(const StringName &p_theme_type, const StringName &p_base_type) const {
	const StringName *base = variation_map.getptr(p_theme_type);
	return base && *base == p_base_type;
}

void Theme::clear_type_variation(const StringName &p_theme_type) {
	const StringName *base = variation_map.getptr(p_theme_type);
	ERR_FAIL_COND_MSG(!base, "Cannot clear the type variation '" + String(p_theme_type) + "' because it does not exist.");
	_unlist_variation(p_theme_type, *base);
	variation_map.erase(p_theme_type);
	_emit_theme_changed(true);
}

StringName Theme::get_type_variation_base(const StringName &p_theme_type) const {
	const StringName *base = variation_map.getptr(p_theme_type);
	return base ? *base : StringName();
}

void Theme::get_type_variation_list(const StringName &p_base_type, List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	const Vector<StringName> *variations = variations_by_base.getptr(p_base_type);
	if (!variations) {
		return;
	}
	for (int64_t i = 0; i < variations->size(); i++) {
		const StringName variation = (*variations)[i];
		if (p_list->find(variation)) {
			continue;
		}
		p_list->push_back(variation);
		get_type_variation_list(variation, p_list);
	}
}

namespace {
Vector<String> to_strings(const List<StringName> &p_list) {
	Vector<String> out;
	for (const List<StringName>::Element *e = p_list.front(); e; e = e->next()) {
		out.push_back(e->get());
	}
	return out;
}
} // namespace

Vector<String> Theme::_get_type_variation_list_bind(const StringName &p_base_type) const {
	List<StringName> list;
	get_type_variation_list(p_base_type, &list);
	return to_strings(list);
}

Vector<String> Theme::_get_type_list_bind() const {
	List<StringName> list;
	get_type_list(&list);
	return to_strings(list);
}

void Theme::collect_type_dependencies(const StringName &p_base_type, const StringName &p_type_variation, Vector<StringName> &r_result) const {
	// A chain that loops back ends at the first name it repeats.
	const int64_t start = r_result.size();
	StringName variation = p_type_variation;
	while (!variation.is_empty() && r_result.find(variation, start) < 0) {
		r_result.push_back(variation);
		variation = get_type_variation_base(variation);
		if (variation == p_base_type) {
			break;
		}
	}
	ThemeDB::collect_class_chain(p_base_type, r_result);
}

void Theme::merge_with(const Ref<Theme> &p_other) {
	if (p_other.is_null()) {
		return;
	}
	freeze_changes();
	for (int t = 0; t < DATA_TYPE_MAX; t++) {
		for (const KeyValuePair<StringName, ItemTable> &type : p_other->tables[t]) {
			for (const KeyValuePair<StringName, Variant> &item : type.value) {
				set_theme_item(DataType(t), item.key, type.key, item.value);
			}
		}
	}
	for (const KeyValuePair<StringName, StringName> &kv : p_other->variation_map) {
		set_type_variation(kv.key, kv.value);
	}
	if (p_other->default_font_size > 0 && p_other->default_font_size != default_font_size) {
		default_font_size = p_other->default_font_size;
	}
	if (p_other->default_base_scale > 0.0f && p_other->default_base_scale != default_base_scale) {
		default_base_scale = p_other->default_base_scale;
	}
	unfreeze_and_emit_changes();
}

void Theme::add_type(const StringName &p_theme_type) {
	for (int t = 0; t < DATA_TYPE_MAX; t++) {
		add_theme_item_type(DataType(t), p_theme_type);
	}
	_emit_theme_changed(true);
}

void Theme::remove_type(const StringName &p_theme_type) {
	for (int t = 0; t < DATA_TYPE_MAX; t++) {
		remove_theme_item_type(DataType(t), p_theme_type);
	}
	if (!get_type_variation_base(p_theme_type).is_empty()) {
		clear_type_variation(p_theme_type);
	}
	List<StringName> below;
	get_type_variation_list(p_theme_type, &below);
	for (const List<StringName>::Element *e = below.front(); e; e = e->next()) {
		clear_type_variation(e->get());
	}
	_emit_theme_changed(true);
}

void Theme::rename_type(const StringName &p_old_theme_type, const StringName &p_theme_type) {
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", String(p_theme_type)));
	// Each data type moves its table unless the old type has none or the
	// new name has one already.
	for (HashMap<StringName, ItemTable> &table : tables) {
		const ItemTable *items = table.getptr(p_old_theme_type);
		if (!items || table.has(p_theme_type)) {
			continue;
		}
		const ItemTable moved = *items;
		table.erase(p_old_theme_type);
		table[p_theme_type] = moved;
	}
	const StringName base = get_type_variation_base(p_old_theme_type);
	if (!base.is_empty()) {
		clear_type_variation(p_old_theme_type);
		if (!p_theme_type.is_empty() && !ClassDB::class_exists(p_theme_type)) {
			set_type_variation(p_theme_type, base);
		}
	}
	List<StringName> below;
	get_type_variation_list(p_old_theme_type, &below);
	for (const List<StringName>::Element *e = below.front(); e; e = e->next()) {
		clear_type_variation(e->get());
		if (!p_theme_type.is_empty()) {
			set_type_variation(e->get(), p_theme_type);
		}
	}
	_emit_theme_changed(true);
}
