// ThemeDB: the engine-wide theme registry; one instance while the engine
// runs (main control creates it before scene registration and deletes it at
// cleanup). It holds the default and project themes, the fallback values a
// Theme returns for items no theme provides, and the theme contexts: the
// global one and those attached to nodes (each context lists the themes that
// govern the nodes below it, the last one final).
//
// Ownership: the database owns every ThemeContext; a node context goes away
// with its node ("tree_exited"). Main thread only.
#pragma once

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "scene/resources/theme.h"

class Node;
class StyleBox;
class Texture2D;

class ThemeContext : public Object {
	VXCLASS(ThemeContext, Object);
	friend class ThemeDB;

	Node *node = nullptr;
	ThemeContext *parent = nullptr;
	Vector<Ref<Theme>> themes;

	void _emit_changed();

protected:
	static void _bind_methods();

public:
	// Null entries are skipped; emits "changed" whether or not the list
	// differs.
	void set_theme_list(const Vector<Ref<Theme>> &p_themes);
	Vector<Ref<Theme>> get_theme_list() const { return themes; }
	// The last theme, or the database's default theme for an empty list.
	Ref<Theme> get_final_theme() const;
	Node *get_node() const { return node; }
	ThemeContext *get_parent() const { return parent; }
	~ThemeContext() override;
};

// One theme value a class caches: the class binds it while it registers,
// and refreshing an instance runs its setter with the binding's item name
// and theme type (empty unless external); the setter looks the item up
// through the instance's own theme lookup and stores it.
struct ThemeItemBinding {
	using Setter = void (*)(Node *p_instance, const StringName &p_item_name, const StringName &p_theme_type);

	Theme::DataType data_type = Theme::DATA_TYPE_MAX;
	StringName class_name;
	StringName item_name;
	// For an item read from another class's theme type: that type.
	StringName type_name;
	bool external = false;
	Setter setter = nullptr;
};

class ThemeDB : public Object {
	VXCLASS(ThemeDB, Object);

	static ThemeDB *singleton;

	Ref<Theme> default_theme;
	Ref<Theme> project_theme;
	float fallback_base_scale = 1.0f;
	int fallback_font_size = 16;
	Ref<Texture2D> fallback_icon;
	Ref<StyleBox> fallback_stylebox;
	ThemeContext *global_theme_context = nullptr;
	HashMap<Node *, ThemeContext *> theme_contexts;
	// Class name -> (property name -> binding), and the same bindings as
	// one list per class (sorted by data type once, after start-up).
	HashMap<StringName, HashMap<StringName, ThemeItemBinding>> theme_item_binds;
	HashMap<StringName, Vector<ThemeItemBinding>> theme_item_bind_lists;

	void _bind_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, bool p_external, ThemeItemBinding::Setter p_setter);
	void _sort_theme_items();

	void _emit_fallback_changed();
	void _build_global_theme_context();
	void _clear_theme_contexts();

protected:
	static void _bind_methods();

public:
	static ThemeDB *get_singleton() { return singleton; }

	Ref<Theme> get_default_theme() const { return default_theme; }
	void set_default_theme(const Ref<Theme> &p_theme) { default_theme = p_theme; }
	Ref<Theme> get_project_theme() const { return project_theme; }
	void set_project_theme(const Ref<Theme> &p_theme) { project_theme = p_theme; }

	// Each setter stores a changed value and emits "fallback_changed".
	void set_fallback_base_scale(float p_base_scale);
	float get_fallback_base_scale() const { return fallback_base_scale; }
	void set_fallback_font_size(int p_font_size);
	int get_fallback_font_size() const { return fallback_font_size; }
	void set_fallback_icon(const Ref<Texture2D> &p_icon);
	Ref<Texture2D> get_fallback_icon() const;
	void set_fallback_stylebox(const Ref<StyleBox> &p_stylebox);
	Ref<StyleBox> get_fallback_stylebox() const;

	// Built-in values only: an empty default theme and the global context.
	void initialize_theme_without_project();
	// Releases the themes, fallbacks and contexts; the object stays.
	void finalize_theme();

	ThemeContext *get_global_theme_context() const { return global_theme_context; }
	// Null (reported) outside the tree, for a node that owns one already and
	// for an empty list.
	ThemeContext *create_theme_context(Node *p_node, const Vector<Ref<Theme>> &p_themes);
	void destroy_theme_context(Node *p_node);
	ThemeContext *find_theme_context(Node *p_node) const;
	// The context of the nearest ancestor (the node itself excluded) that
	// owns one, else null: the global context applies.
	ThemeContext *get_nearest_theme_context(Node *p_node) const;

	// Class theme items. A property name binds once per class (reported
	// otherwise, the first binding kept).
	void bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, ThemeItemBinding::Setter p_setter);
	void bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, ThemeItemBinding::Setter p_setter);
	// Runs the setters of the instance's class, then of each ancestor.
	void update_class_instance_items(Node *p_instance);
	// Root class first; the first binding of an item name wins. Bindings
	// of other classes (or external ones) only with p_include_inherited.
	// DATA_TYPE_MAX lists every data type.
	void list_class_items(const StringName &p_class_name, List<ThemeItemBinding> *p_list, bool p_include_inherited = false, Theme::DataType p_filter_data_type = Theme::DATA_TYPE_MAX);

	// The native type chain of a theme type: a registered class and its
	// ancestors (the class first, the root last), any other name alone,
	// nothing for the empty name.
	static void collect_class_chain(const StringName &p_type, Vector<StringName> &r_result);

	ThemeDB();
	~ThemeDB() override;
};
