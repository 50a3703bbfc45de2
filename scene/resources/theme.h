// Theme: the resource that holds the look of the GUI. For each theme type
// and item name it stores one value of a data type: color, constant, font
// size, icon (a Texture2D) or style box. Tables are insertion-ordered: a new
// type or item is appended, replacing keeps its place, erasing keeps the
// order of the others; every list follows that order. A resource item may
// hold null: it counts for entries and lists, not for has and get.
//
// Reads never fail: a missing icon or style box yields the theme database's
// fallback, a missing font size the theme's default font size when set
// (> 0), else the database's fallback, a missing color opaque black and a
// missing constant 0. Every write emits "changed" unless changes are
// frozen; stored icons and style boxes forward their own change to the
// theme (one counted connection per resource).
//
// Fonts join as a data type once font resources exist; until then the font
// data type answers as empty.
#pragma once

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/templates/hash_map.h"
#include "core/variant/type_info.h"

class StyleBox;
class Texture2D;

class Theme : public Resource {
	VXCLASS(Theme, Resource);

public:
	enum DataType {
		DATA_TYPE_COLOR,
		DATA_TYPE_CONSTANT,
		DATA_TYPE_FONT,
		DATA_TYPE_FONT_SIZE,
		DATA_TYPE_ICON,
		DATA_TYPE_STYLEBOX,
		DATA_TYPE_MAX,
	};

private:
	using ItemTable = HashMap<StringName, Variant>;
	bool changes_frozen = false;
	float default_base_scale = 0.0f;
	int default_font_size = -1;
	HashMap<StringName, ItemTable> tables[DATA_TYPE_MAX];
	// Variation type -> its base; base -> its direct variations in marking
	// order. Every variation is listed exactly once under its base.
	HashMap<StringName, StringName> variation_map;
	HashMap<StringName, Vector<StringName>> variations_by_base;

	void _unlist_variation(const StringName &p_theme_type, const StringName &p_base_type);

	static bool _is_resource_type(DataType p_type) { return p_type == DATA_TYPE_ICON || p_type == DATA_TYPE_STYLEBOX; }
	void _link(const Variant &p_value);
	void _unlink(const Variant &p_value);
	void _on_item_changed(bool p_notify_list_changed) { _emit_theme_changed(p_notify_list_changed); }
	const Variant *_find(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const;

protected:
	static void _bind_methods();
	// Every item and variation as a property "<type>/<kind>/<item>" or
	// "<type>/base_type": what the resource formats store.
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	// Script forms of the list queries.
	Vector<String> _get_type_variation_list_bind(const StringName &p_base_type) const;
	Vector<String> _get_type_list_bind() const;

public:
	String get_default_extension() const override { return "theme"; }
	void reset_state() override { clear(); }

	static bool is_valid_type_name(const String &p_name);
	static bool is_valid_item_name(const String &p_name);

	void _emit_theme_changed(bool p_notify_list_changed = false);
	void freeze_changes() { changes_frozen = true; }
	void unfreeze_and_emit_changes();

	void set_default_base_scale(float p_base_scale);
	float get_default_base_scale() const { return default_base_scale; }
	bool has_default_base_scale() const { return default_base_scale > 0.0f; }
	void set_default_font_size(int p_font_size);
	int get_default_font_size() const { return default_font_size; }
	bool has_default_font_size() const { return default_font_size > 0; }

	// Generic forms; a data type outside the enumeration does nothing and
	// reads as nil, false or empty.
	void set_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type, const Variant &p_value);
	Variant get_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const;
	bool has_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const;
	bool has_theme_item_entry(DataType p_type, const StringName &p_name, const StringName &p_theme_type) const;
	void rename_theme_item(DataType p_type, const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_theme_item(DataType p_type, const StringName &p_name, const StringName &p_theme_type);
	void get_theme_item_list(DataType p_type, const StringName &p_theme_type, List<StringName> *p_list) const;
	void get_theme_item_type_list(DataType p_type, List<StringName> *p_list) const;
	void add_theme_item_type(DataType p_type, const StringName &p_theme_type);
	void remove_theme_item_type(DataType p_type, const StringName &p_theme_type);
	void get_type_list(List<StringName> *p_list) const;
	void clear();

	// Type variations: a variation's items are looked up first, then its
	// base's, down the chain. Chains may loop; listing stops at repeats.
	void set_type_variation(const StringName &p_theme_type, const StringName &p_base_type);
	bool is_type_variation(const StringName &p_theme_type, const StringName &p_base_type) const;
	void clear_type_variation(const StringName &p_theme_type);
	StringName get_type_variation_base(const StringName &p_theme_type) const;
	// Depth-first: each variation right after its base, each name once
	// (names already in the list, the caller's included, are skipped).
	void get_type_variation_list(const StringName &p_base_type, List<StringName> *p_list) const;
	// The theme types a lookup walks, most specific first: the variation's
	// chain up to p_base_type, then the class chain of p_base_type.
	void collect_type_dependencies(const StringName &p_base_type, const StringName &p_type_variation, Vector<StringName> &r_result) const;
	// Folds p_other's items, variations and defaults into this theme with
	// one change notification.
	void merge_with(const Ref<Theme> &p_other);

	// Whole types: items of every data type and the variation records.
	// Removing a type unmarks every variation below it; renaming moves them
	// under the new name.
	void add_type(const StringName &p_theme_type);
	void remove_type(const StringName &p_theme_type);
	void rename_type(const StringName &p_old_theme_type, const StringName &p_theme_type);

	// Typed reads with their fallbacks.
	virtual Ref<Texture2D> get_icon(const StringName &p_name, const StringName &p_theme_type) const;
	virtual Ref<StyleBox> get_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	virtual int get_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	virtual Color get_color(const StringName &p_name, const StringName &p_theme_type) const;
	virtual int get_constant(const StringName &p_name, const StringName &p_theme_type) const;

	void set_icon(const StringName &p_name, const StringName &p_theme_type, const Ref<Texture2D> &p_icon);
	void set_stylebox(const StringName &p_name, const StringName &p_theme_type, const Ref<StyleBox> &p_style);
	void set_font_size(const StringName &p_name, const StringName &p_theme_type, int p_font_size) { set_theme_item(DATA_TYPE_FONT_SIZE, p_name, p_theme_type, p_font_size); }
	void set_color(const StringName &p_name, const StringName &p_theme_type, const Color &p_color) { set_theme_item(DATA_TYPE_COLOR, p_name, p_theme_type, p_color); }
	void set_constant(const StringName &p_name, const StringName &p_theme_type, int p_constant) { set_theme_item(DATA_TYPE_CONSTANT, p_name, p_theme_type, p_constant); }
	bool has_icon(const StringName &p_name, const StringName &p_theme_type) const { return has_theme_item(DATA_TYPE_ICON, p_name, p_theme_type); }
	bool has_stylebox(const StringName &p_name, const StringName &p_theme_type) const { return has_theme_item(DATA_TYPE_STYLEBOX, p_name, p_theme_type); }
	bool has_font_size(const StringName &p_name, const StringName &p_theme_type) const { return has_theme_item(DATA_TYPE_FONT_SIZE, p_name, p_theme_type); }
	bool has_color(const StringName &p_name, const StringName &p_theme_type) const { return has_theme_item(DATA_TYPE_COLOR, p_name, p_theme_type); }
	bool has_constant(const StringName &p_name, const StringName &p_theme_type) const { return has_theme_item(DATA_TYPE_CONSTANT, p_name, p_theme_type); }
};

VARIANT_ENUM_CAST(Theme::DataType)
