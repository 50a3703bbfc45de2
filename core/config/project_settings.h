// ProjectSettings: the process-wide store of named settings ("section/key"
// names holding Variant values), one instance reached through get_singleton.
//
// Contents:
//   - the store: records by interned name, feature-tag overrides
//     ("name.tag" answers for "name" while the tag is active), the listing
//     order (0..65535 built-in positions, 65536 and up insertion positions),
//     the defining helper _GLOBAL_DEF, change tracking with one batched
//     "settings_changed" per batch, and a version counter for cached reads
//     (GLOBAL_GET_CACHED);
//   - the property list the object model shows and the property descriptions;
//   - resource paths (res:// <-> disk), autoloads, global groups, the global
//     class cache, the scene groups cache and data pack mounting;
//   - the settings files: binary "ECFG" (project.binary) and text
//     (project.orvex, override.cfg), and the start-up search (setup).
//
// Threads: the recursive mutex guards every write (_set), every read
// (_get, has_setting, the override-aware reads) and the property list. The
// version counter is written under it and read without it by cached readers.
// Definitions, flag setters, paths, autoloads and files are for the thread
// that defines and loads settings (start-up, then the main thread).
//
// Sources: project_settings.cpp (store, property list, script interface),
// project_settings_paths.cpp (paths, autoloads, groups, caches, packs),
// project_settings_files.cpp (file formats), project_settings_setup.cpp (the
// start-up search), project_settings_builtin.cpp (built-in settings).
#pragma once

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"

class ProjectSettings : public Object {
	VXCLASS(ProjectSettings, Object);

public:
	static constexpr int CONFIG_VERSION = 5;
	// Orders below this are built-in positions.
	static constexpr int32_t NO_BUILTIN_ORDER_BASE = 1 << 16;
	static constexpr const char *PROJECT_DATA_FOLDER_SUFFIX = "orvex";
	static constexpr const char *EDITOR_SETTING_OVERRIDE_PREFIX = "editor_overrides/";

	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_global = false;
	};

	// One listed setting, ordered by order, then name.
	struct SettingSortEntry {
		String name;
		Variant::Type type = Variant::VARIANT_MAX;
		int32_t order = 0;
		uint32_t flags = 0;

		bool operator<(const SettingSortEntry &p_other) const {
			return order == p_other.order ? name < p_other.name : order < p_other.order;
		}
	};

protected:
	// Orders records by the interned name's identity: stable within a run,
	// meaningless across runs.
	struct NameIdentityComparator {
		static _FORCE_INLINE_ bool compare(const StringName &p_a, const StringName &p_b) { return p_a.data_unique_pointer() < p_b.data_unique_pointer(); }
	};

	// One override of a base name: active while the feature tag is.
	struct OverrideEntry {
		StringName feature;
		StringName setting;
	};

	struct SettingEntry {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value;
		bool restart_if_changed = false;
		bool ignore_value_in_docs = false;
	};

private:
	static ProjectSettings *singleton;

	mutable Mutex mutex;
	bool change_pending = false;
	// Read without the mutex by cached readers.
	std::atomic<uint32_t> version { 1 };
	HashSet<StringName> changed_settings;
	int32_t next_order = NO_BUILTIN_ORDER_BASE;
	int32_t next_builtin_order = 0;
	uint64_t last_project_orvex_mtime = 0;
	typedef RBMap<StringName, SettingEntry, NameIdentityComparator> SettingMap;
	SettingMap props;
	String resource_path;
	HashMap<StringName, PropertyInfo> custom_property_info;
	bool pack_mounted = false;
	bool settings_loaded = false;
	List<String> input_presets;
	HashSet<String> custom_features;
	HashMap<StringName, LocalVector<OverrideEntry>> setting_overrides;
	LocalVector<String> hidden_prefixes;
	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;
	Array global_class_list;
	bool global_class_list_loaded = false;
	String data_folder_name;

	const SettingEntry *_entry_or_report(const String &p_name, const char *p_function, const char *p_condition) const;
	void _note_change(const StringName &p_name);
	void _emit_changed();
	void _add_builtin_input_map();
	void _define_builtin_settings();

	// Files.
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	Error _save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	Variant _value_to_save(const String &p_name, const HashMap<String, Variant> &p_custom) const;

	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override);

	// Script-facing forms.
	Error _save_custom_bind(const String &p_file);
	bool _load_resource_pack_bind(const String &p_pack, bool p_replace_files, int64_t p_offset);
	void _add_property_info_bind(const Dictionary &p_info);
	Variant _get_setting_with_override_and_custom_features_bind(const StringName &p_name, const Vector<String> &p_features) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

public:
	static ProjectSettings *get_singleton() { return singleton; }

	// --- Store ---
	void set_setting(const String &p_setting, const Variant &p_value);
	bool has_setting(const String &p_var) const;
	// No override applied; p_default for an unknown name (no report).
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	// Feature-tag overrides applied; warns and gives nil for an unknown name.
	Variant get_setting_with_override(const StringName &p_name) const;
	// The same against a given list of feature tags (tags lower-cased).
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;
	// Erases the record and steps the version (so cached reads refetch); no
	// change record; overrides and descriptions stay.
	void clear(const String &p_name);
	uint32_t get_version() const { return version.load(std::memory_order_acquire); }
	bool has_custom_feature(const String &p_feature) const;

	// Record flags. An unknown name is reported and changes nothing.
	void set_order(const String &p_name, int32_t p_order);
	int32_t get_order(const String &p_name) const;
	void set_builtin_order(const String &p_name);
	// False (reported) for an unknown name.
	bool is_builtin_setting(const String &p_name) const;
	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	bool get_ignore_value_in_docs(const String &p_name) const;

	// Change tracking.
	PackedStringArray get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;

	void set_editor_override(const String &p_name, const Variant &p_value);
	bool has_editor_override(const String &p_name) const;
	Variant get_editor_override(const String &p_name) const;

	// Applied by the text loader with the file's configuration version.
	void _upgrade_settings(int p_from_version);

	// --- Property list ---
	void set_custom_property_info(const PropertyInfo &p_info);
	const HashMap<StringName, PropertyInfo> &get_custom_property_info() const { return custom_property_info; }
	void add_hidden_prefix(const String &p_prefix);

	// --- Paths ---
	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;
	String get_resource_path() const { return resource_path; }
	String get_data_folder_name() const { return data_folder_name; }
	String get_data_folder_path() const;
	String get_imported_folder_path() const;
	String get_global_class_cache_path() const;
	String get_scene_groups_cache_path() const;
	bool is_pack_mounted() const { return pack_mounted; }
	bool is_settings_loaded() const { return settings_loaded; }

	// --- Autoloads and global groups ---
	void add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert = false);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const { return autoloads.has(p_autoload); }
	// An empty record (reported) for an unknown name.
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoloads() const { return autoloads; }
	// Turns "uid://" autoload paths into the paths they stand for.
	void resolve_autoload_paths();

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const { return global_groups.has(p_name); }
	const HashMap<StringName, String> &get_global_groups() const { return global_groups; }

	// --- Caches inside the project data folder ---
	// An Array typed to Dictionary; read from the cache file once.
	Array get_global_class_list();
	void save_global_class_list(const Array &p_classes);
	void reload_global_classes();

	void set_scene_groups(const StringName &p_path, const HashSet<StringName> &p_cache);
	void remove_scene_groups(const StringName &p_path);
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups_cache() const { return scene_groups_cache; }
	void save_scene_groups_cache();
	void read_scene_groups_cache();

	// --- Data packs ---
	// False when the registry is disabled, for "res://" itself, or when the
	// registry cannot mount the pack.
	bool mount_resource_pack(const String &p_pack, bool p_replace_files, int64_t p_offset, bool p_main_pack);

	// --- Files ---
	Error load_settings_file(const String &p_path);
	Error save();
	// p_custom values are written in place of (or besides) the store's;
	// the format follows the name (".orvex" or "override.cfg": text;
	// ".binary": binary).
	Error save_custom(const String &p_path, const HashMap<String, Variant> &p_custom = HashMap<String, Variant>(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);

	// --- Start-up ---
	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);

	List<String> get_input_presets() const { return input_presets; }

	// The singleton store with the built-in settings; a second one is fatal.
	ProjectSettings();
	// A store read from one settings file; never the singleton, no built-in
	// settings.
	explicit ProjectSettings(const String &p_path);
	~ProjectSettings();
};

// Defines a setting with its default: keeps a value already present, records
// the default as the initial value and gives the setting a built-in position.
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
#define GLOBAL_DEF_RST(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true)
#define GLOBAL_DEF_NOVAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, true)
#define GLOBAL_DEF_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, true)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, false, true)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, false, true)

#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)

// A setting read on a hot path: the value is kept per call site and fetched
// again only when the store's version changed since the last read.
#define GLOBAL_GET_CACHED(m_type, m_setting_name) ([]() -> m_type {                                 \
	static_assert(std::is_trivially_destructible<m_type>::value, "GLOBAL_GET_CACHED must use a trivial type that allows static lifetime."); \
	static m_type local_var;                                                                       \
	static std::atomic<uint32_t> local_version { 0 };                                              \
	static SpinLock local_lock;                                                                    \
	const uint32_t new_version = ProjectSettings::get_singleton()->get_version();                  \
	if (local_version.load(std::memory_order_acquire) != new_version) {                            \
		local_lock.lock();                                                                         \
		local_version.store(new_version, std::memory_order_release);                               \
		local_var = ProjectSettings::get_singleton()->get_setting_with_override(m_setting_name);    \
		m_type ret = local_var;                                                                    \
		local_lock.unlock();                                                                       \
		return ret;                                                                                \
	}                                                                                              \
	local_lock.lock();                                                                             \
	m_type ret = local_var;                                                                        \
	local_lock.unlock();                                                                           \
	return ret;                                                                                    \
})()
