// Import files and importers.
//
// Beside an imported source (res://icon.png) lies "res://icon.png.import", a
// text in the settings-file syntax whose [remap] part names the imported
// file ("path", or "path.<feature>" per platform feature), its type, its
// importer and its uid. ResourceFormatImporter is the format loader that
// recognizes any path with such a file and loads the imported file in the
// source's place; it also keeps the table of importers (ResourceImporter),
// which the run-time never fills. ResourceFormatImporterSaver writes new
// uids into import files.
//
// Paths named by an import file must lie inside res://; an import file
// whose [remap] part has no type or no path is refused as corrupt.
//
// Threads: every operation opens, reads and closes its import file within
// the call and keeps its state on the stack; the importer table is changed
// only at start-up. No lock.
#pragma once

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_set.h"

class ResourceImporter : public RefCounted {
	VXCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

	VXVIRTUAL_CONST(PackedStringArray, _get_build_dependencies, String)

public:
	enum ImportOrder {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String get_importer_id() const = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual String get_output_extension() const = 0;
	virtual String get_resource_type() const = 0;
	virtual float get_priority() const { return 1.0f; }
	virtual int get_import_order() const { return IMPORT_ORDER_DEFAULT; }
	virtual bool supports_threaded_import() const { return false; }
	virtual bool check_import_settings(const String &p_path, const Dictionary &p_meta) const { return true; }
	virtual String get_settings_text() const { return String(); }
	virtual void get_build_dependencies(const String &p_path, HashSet<String> *r_build_dependencies);
};

class ResourceFormatImporter : public ResourceFormatLoader {
	VXCLASS(ResourceFormatImporter, ResourceFormatLoader);

public:
	struct PathAndType {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
	};

private:
	static ResourceFormatImporter *singleton;
	Vector<Ref<ResourceImporter>> importers;

	// Reads the [remap] part of p_path + ".import". r_valid (when given) is
	// false when the file cannot be opened or says "valid=false".
	Error _get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool p_load, bool *r_valid = nullptr) const;
	Ref<ResourceImporter> _importer_of_source(const String &p_path) const;

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	Ref<Resource> load_imported(const String &p_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode, bool p_skip_missing);
	bool exists(const String &p_path) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	ResourceUID::ID get_resource_uid(const String &p_path) const override;
	bool has_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	bool is_import_current(const String &p_path) const override;
	bool is_import_source(const String &p_path) const override;
	int get_import_order(const String &p_path) const override;
	String get_import_group_path(const String &p_path) const override;

	String get_internal_resource_path(const String &p_path) const;
	void get_internal_resource_path_list(const String &p_path, List<String> *r_paths) const;
	Variant get_import_metadata(const String &p_path) const;
	Error get_import_info(const String &p_path, StringName &r_type, ResourceUID::ID &r_uid, String &r_group_file) const;
	Error get_import_scheduling_info(const String &p_path, int &r_order, bool &r_can_threads, String &r_importer_name) const;
	bool check_import_settings(const String &p_path) const;

	// --- importer table ---
	void add_importer(const Ref<ResourceImporter> &p_importer, bool p_first_priority = false);
	int get_importer_count() const { return int(importers.size()); }
	Ref<ResourceImporter> find_importer_by_name(const String &p_name) const;
	Ref<ResourceImporter> find_importer_for_file(const String &p_file) const;
	void collect_importers_for_file(const String &p_file, List<Ref<ResourceImporter>> *r_importers) const;
	String compute_import_settings_hash() const;
	void get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) const;
	String make_import_base_path(const String &p_path) const;

	ResourceFormatImporter();
	~ResourceFormatImporter() override;
};

class ResourceFormatImporterSaver : public ResourceFormatSaver {
	VXCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	// Writes the uid into the [remap] part of p_path + ".import"; the error
	// of reading or of writing it back otherwise.
	Error set_uid(const String &p_path, ResourceUID::ID p_uid) override;
};

VARIANT_ENUM_CAST(ResourceImporter::ImportOrder);
