// The text scene and resource format (".tscn" scenes, ".tres" other
// resources): a header tag ("[vx_scene" or "[vx_resource"), external
// resource tags, sub-resource sections with their property lines, then the
// main resource's properties or one section per node followed by the
// connection and editable tags. Values use the engine's text value syntax.
//
// ResourceLoaderText reads one file for one call and is dropped afterwards;
// it fills a PackedScene's state through the state's building operations
// and checks the finished tables once (SceneState::validate_tables), so a
// damaged file fails the load instead of reaching instantiation. Parse
// failures are printed as "path:line - Parse Error: text.".
//
// TextResourceWriter writes one file for one call into a temporary file
// beside the target that replaces it only once complete, so a failed save
// keeps the old file. Saves are reproducible: sub-resource ids come from a
// generator seeded from the path, external ids are positions, connections
// are packed in a fixed order. Paths, types and ids inside tags are written
// escaped, which leaves ordinary paths byte-identical.
//
// Threads: one loader or writer per call; the format objects hold no state.
#pragma once

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/variant/variant_parser.h"
#include "scene/resources/packed_scene.h"

class ResourceLoaderText {
	friend class ResourceFormatLoaderText;

	struct ExtResource {
		Ref<ResourceLoader::LoadToken> load_token;
		String path;
		String type;
	};

	String local_path;
	String res_path;
	String error_text;
	Ref<FileAccess> f;
	// Without read-ahead the file position stays just past the last tag
	// read, which the header and dependency rewrites rely on; whole loads
	// read ahead.
	VariantParser::StreamFile stream;
	bool is_scene = false;
	int format_version = 4;
	String res_type;
	bool ignore_resource_parsing = false;
	HashMap<String, ExtResource> ext_resources;
	HashMap<String, Ref<Resource>> int_resources;
	int resources_total = 0;
	int resource_current = 0;
	String script_class;
	VariantParser::Tag next_tag;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;
	bool use_sub_threads = false;
	float *progress = nullptr;
	int lines = 0;
	ResourceUID::ID res_uid = ResourceUID::INVALID_ID;
	VariantParser::ResourceHooks resource_parser;
	Error error = OK;
	Ref<Resource> resource;

	void _printerr();
	void _count_steps();
	void _step_done();
	static Error _parse_sub_resources(void *p_self, VariantParser::Stream *p_stream, VariantParser::ResourceRef &r_res, int &r_line, String &r_err_str);
	static Error _parse_ext_resources(void *p_self, VariantParser::Stream *p_stream, VariantParser::ResourceRef &r_res, int &r_line, String &r_err_str);
	Error _parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	Error _parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	// Reads an assignment or a tag; r_assign empty for a tag.
	Error _read_next(String &r_assign, Variant &r_value);
	// Sets a property, typing an array or dictionary like the current value.
	static void _assign_property(Object *p_object, const StringName &p_name, const Variant &p_value);
	Ref<Resource> _make_resource(const String &p_type);
	Ref<PackedScene> _parse_node_tag(VariantParser::ResourceHooks &p_parser);
	Ref<PackedScene> _scene_done(const Ref<PackedScene> &p_scene);

public:
	// Reads the header and, unless p_skip_first_tag, the first body tag; the
	// outcome is in error.
	void open(Ref<FileAccess> p_f, bool p_skip_first_tag = false);
	Error load();

	// The file's project path; also the path messages and the main resource
	// get.
	void set_local_path(const String &p_path) {
		local_path = p_path;
		res_path = p_path;
	}
	void set_cache_mode(ResourceFormatLoader::CacheMode p_mode) { cache_mode = p_mode; }
	void set_cache_mode_for_external(ResourceFormatLoader::CacheMode p_mode) { cache_mode_for_external = p_mode; }
	Error get_error() const { return error; }
	String get_local_path() const { return local_path; }
	ResourceUID::ID get_uid() const { return res_uid; }
	Ref<Resource> get_resource() const { return resource; }

	explicit ResourceLoaderText(bool p_read_ahead = false);
};

class ResourceFormatLoaderText : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderText, ResourceFormatLoader);

	static Error _rewrite_text_file(const String &p_path, const String &p_suffix, const HashMap<String, String> *p_map, bool p_set_uid, ResourceUID::ID p_uid);

public:
	static ResourceFormatLoaderText *singleton;

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override { return true; }
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	ResourceUID::ID get_resource_uid(const String &p_path) const override;
	bool has_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	// The header's class, every sub-resource class and every node class
	// written before the first tag of another kind.
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
	// Rewrites the file's header with p_uid, keeping the rest byte for byte.
	Error rewrite_header_uid(const String &p_path, ResourceUID::ID p_uid);

	ResourceFormatLoaderText() { singleton = this; }
};

class ResourceFormatSaverText : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverText, ResourceFormatSaver);

public:
	static ResourceFormatSaverText *singleton;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, ResourceUID::ID p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverText() { singleton = this; }
};

// Adds the text scene loader and saver to the resource loader and saver
// tables (the saver at the front), and removes them.
void register_scene_formats();
void unregister_scene_formats();
