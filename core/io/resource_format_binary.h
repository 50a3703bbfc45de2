// The binary resource format: "RSRC" files (or "RSCC", the same stream inside
// a block-compressed container) holding one main resource, its built-in
// sub-resources, references to external resource files and every stored
// property value.
//
// Layout: magic; big-endian word and reals word (both little-endian); engine
// major and minor and format version; main type; import-metadata offset;
// flags; UID; optional script class; eleven reserved words; string table;
// external table (type, path, UID); internal table (path, block position);
// one block per internal resource (type, property count, name references and
// encoded values); the trailing "RSRC". Block positions count from the magic
// in a plain file and from the big-endian word in the compressed stream.
//
// ResourceLoaderBinary reads one file for one call: open reads the header and
// tables, load starts the external loads, creates the built-in resources in
// table order and returns the last one. Every count, length, index and
// nesting level read is checked against the bytes left and the tables before
// it is used; external paths must stay inside "res://". Damaged input gives
// ERR_FILE_CORRUPT with a report.
//
// ResourceFormatSaverBinaryInstance writes one file for one call, into a
// temporary file beside the target that replaces it only after the whole
// file was written; the rewrites (set_uid, rename_dependencies) do the same.
//
// Threads: one instance per call and thread; the format loader and saver
// objects hold no state and may be shared.
#pragma once

#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector4i.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"

namespace resource_format_binary {
constexpr uint32_t FORMAT_VERSION = 6;
constexpr uint32_t ENGINE_MAJOR = 4;
constexpr uint32_t ENGINE_MINOR = 6;
constexpr const char *ENGINE_VERSION_TEXT = "4.6";
constexpr uint32_t RESERVED_FIELDS = 11;
constexpr uint32_t COMPRESSION_BLOCK_SIZE = 4096;

enum HeaderFlags : uint32_t {
	HEADER_FLAG_NAMED_IDS = 1,
	HEADER_FLAG_HAS_UIDS = 2,
	HEADER_FLAG_DOUBLE_REALS = 4,
	HEADER_FLAG_SCRIPT_CLASS = 8,
};

// Value tags; the numbers missing here are not used by the format.
enum VariantTag : uint32_t {
	VARIANT_NIL = 1,
	VARIANT_BOOL = 2,
	VARIANT_INT = 3,
	VARIANT_FLOAT = 4,
	VARIANT_STRING = 5,
	VARIANT_VECTOR2 = 10,
	VARIANT_RECT2 = 11,
	VARIANT_VECTOR3 = 12,
	VARIANT_PLANE = 13,
	VARIANT_QUATERNION = 14,
	VARIANT_AABB = 15,
	VARIANT_BASIS = 16,
	VARIANT_TRANSFORM3D = 17,
	VARIANT_TRANSFORM2D = 18,
	VARIANT_COLOR = 20,
	VARIANT_NODE_PATH = 22,
	VARIANT_RID = 23,
	VARIANT_OBJECT = 24,
	VARIANT_DICTIONARY = 26,
	VARIANT_ARRAY = 30,
	VARIANT_PACKED_BYTE_ARRAY = 31,
	VARIANT_PACKED_INT32_ARRAY = 32,
	VARIANT_PACKED_FLOAT32_ARRAY = 33,
	VARIANT_PACKED_STRING_ARRAY = 34,
	VARIANT_PACKED_VECTOR3_ARRAY = 35,
	VARIANT_PACKED_COLOR_ARRAY = 36,
	VARIANT_PACKED_VECTOR2_ARRAY = 37,
	VARIANT_INT64 = 40,
	VARIANT_DOUBLE = 41,
	VARIANT_CALLABLE = 42,
	VARIANT_SIGNAL = 43,
	VARIANT_STRING_NAME = 44,
	VARIANT_VECTOR2I = 45,
	VARIANT_RECT2I = 46,
	VARIANT_VECTOR3I = 47,
	VARIANT_PACKED_INT64_ARRAY = 48,
	VARIANT_PACKED_FLOAT64_ARRAY = 49,
	VARIANT_VECTOR4 = 50,
	VARIANT_VECTOR4I = 51,
	VARIANT_PROJECTION = 52,
	VARIANT_PACKED_VECTOR4_ARRAY = 53,
};

// The value types stored as their components in memory order: reals (a
// float, or a double with HEADER_FLAG_DOUBLE_REALS) or 32-bit integers.
template <typename T>
constexpr uint32_t real_components = 0;
template <>
inline constexpr uint32_t real_components<Vector2> = 2;
template <>
inline constexpr uint32_t real_components<Rect2> = 4;
template <>
inline constexpr uint32_t real_components<Vector3> = 3;
template <>
inline constexpr uint32_t real_components<Plane> = 4;
template <>
inline constexpr uint32_t real_components<Quaternion> = 4;
template <>
inline constexpr uint32_t real_components<AABB> = 6;
template <>
inline constexpr uint32_t real_components<Basis> = 9;
template <>
inline constexpr uint32_t real_components<Transform3D> = 12;
template <>
inline constexpr uint32_t real_components<Transform2D> = 6;
template <>
inline constexpr uint32_t real_components<Vector4> = 4;
template <>
inline constexpr uint32_t real_components<Projection> = 16;

template <typename T>
constexpr uint32_t int_components = 0;
template <>
inline constexpr uint32_t int_components<Vector2i> = 2;
template <>
inline constexpr uint32_t int_components<Rect2i> = 4;
template <>
inline constexpr uint32_t int_components<Vector3i> = 3;
template <>
inline constexpr uint32_t int_components<Vector4i> = 4;

// Sub-codes of an object value.
enum ObjectSubCode : uint32_t {
	OBJECT_EMPTY = 0,
	OBJECT_EXTERNAL_RESOURCE = 1,
	OBJECT_INTERNAL_RESOURCE = 2,
	OBJECT_EXTERNAL_RESOURCE_INDEX = 3,
};
} // namespace resource_format_binary

class ResourceLoaderBinary {
	bool translation_remapped = false;
	Ref<FileAccess> f;

	String type;
	String script_class;
	uint32_t ver_format = 0;
	uint64_t importmd_ofs = 0;
	ResourceUID::ID uid = ResourceUID::INVALID_ID;
	bool using_named_ids = false;
	bool using_uids = false;

	mutable LocalVector<uint8_t> str_buf;
	List<Ref<Resource>> resource_cache;
	Vector<StringName> string_map;

	struct ExtResource {
		String path;
		String type;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
		Ref<ResourceLoader::LoadToken> load_token;
	};
	Vector<ExtResource> external_resources;

	struct IntResource {
		String path;
		uint64_t offset = 0;
	};
	Vector<IntResource> internal_resources;
	HashMap<String, Ref<Resource>> internal_index_cache;

	Ref<Resource> resource;
	Error error = OK;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;
	bool use_sub_threads = false;
	float *progress = nullptr;

	friend class ResourceFormatLoaderBinary;

	uint64_t _bytes_left() const;
	// False (with a corrupt-file report) when p_count items of at least
	// p_item_size bytes cannot fit in what is left of the stream.
	bool _fits(uint64_t p_count, uint64_t p_item_size) const;
	// Reads a table's entry count; false (the stream released) when the
	// entries cannot fit.
	bool _read_table_count(uint64_t p_entry_size, uint32_t &r_count);
	// The external path of an entry or an inline reference, made absolute,
	// remapped and checked to stay inside "res://"; empty when refused.
	String _resolve_external_path(const String &p_path) const;
	// Reads the magic and, for "RSCC", switches to the container.
	Error _open_stream(Ref<FileAccess> p_f, bool p_report);
	// The magic and versions, without reports; false when not supported.
	bool _open_quietly(Ref<FileAccess> p_f);
	Error _parse_variant(Variant &r_v, int p_depth);
	Error _parse_object(Variant &r_v);
	template <typename T, typename ReadOne>
	Error _read_packed(Variant &r_v, uint64_t p_item_size, ReadOne p_read_one);
	template <typename T>
	Error _read_packed_reals(Variant &r_v);

public:
	String local_path;
	String res_path;
	HashMap<String, String> remaps;

	void set_local_path(const String &p_local_path) { local_path = p_local_path; }
	void set_translation_remapped(bool p_remapped) { translation_remapped = p_remapped; }
	void set_cache_mode(ResourceFormatLoader::CacheMode p_mode) { cache_mode = p_mode; }
	void set_cache_mode_for_external(ResourceFormatLoader::CacheMode p_mode) { cache_mode_for_external = p_mode; }
	void set_use_sub_threads(bool p_use) { use_sub_threads = p_use; }
	void set_progress(float *p_progress) { progress = p_progress; }
	Ref<Resource> get_resource() const { return resource; }
	Error get_error() const { return error; }
	ResourceUID::ID get_uid() const { return uid; }
	const String &get_type() const { return type; }

	// Reads the header and (unless p_no_resources) the string, external and
	// internal tables; the result is in get_error().
	void open(Ref<FileAccess> p_f, bool p_no_resources = false, bool p_keep_uuid_paths = false);
	// After a successful open: creates everything, sets the main resource.
	Error load();
	Error run_load() { return error != OK ? error : load(); }

	Error parse_variant(Variant &r_v) { return _parse_variant(r_v, 0); }
	String get_unicode_string();
	StringName get_string();
	// False when the stream ran out before p_count reals were read.
	bool read_reals(real_t *r_dst, uint64_t p_count);
	void advance_padding(uint32_t p_len);

	String recognize(Ref<FileAccess> p_f);
	String recognize_script_class(Ref<FileAccess> p_f);
	void get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	void get_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes);
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	ResourceUID::ID get_resource_uid(const String &p_path) const override;
	bool has_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

class ResourceFormatSaverBinaryInstance {
	String local_path;
	String path;

	bool relative_paths = false;
	bool bundle_resources = false;
	bool omit_editor_properties = false;
	bool big_endian = false;
	bool replace_subresource_paths = false;

	HashSet<Ref<Resource>, Resource::RefHasher> resource_set;

	struct NonPersistentKey {
		Ref<Resource> base;
		StringName property;
		bool operator<(const NonPersistentKey &p_key) const;
	};
	RBMap<NonPersistentKey, Variant> non_persistent_map;
	HashMap<StringName, int> string_map;
	Vector<StringName> strings;
	HashMap<Ref<Resource>, int, Resource::RefHasher> external_resources;
	List<Ref<Resource>> saved_resources;

	struct Property {
		int name_idx = 0;
		Variant value;
		PropertyInfo pi;
	};
	struct ResourceData {
		String type;
		List<Property> properties;
	};

	void _find_resources(const Variant &p_variant, bool p_main = false);
	static void _pad_buffer(Ref<FileAccess> f, int p_bytes);
	void _write_header(Ref<FileAccess> p_f, const Ref<Resource> &p_resource, const String &p_script_class, uint32_t p_flags);

public:
	// Writes the whole file to a temporary file beside p_path and puts it in
	// place only when every byte was written; the target is untouched on any
	// failure.
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	Error set_uid(const String &p_path, ResourceUID::ID p_uid);
	static void write_variant(Ref<FileAccess> f, const Variant &p_property, HashMap<Ref<Resource>, int, Resource::RefHasher> &resource_map, HashMap<Ref<Resource>, int, Resource::RefHasher> &external_resources, HashMap<StringName, int> &string_map, const PropertyInfo &p_hint = PropertyInfo());
	static void save_unicode_string(Ref<FileAccess> f, const String &p_string, bool p_bit_on_len = false);
	int get_string_index(const String &p_string);
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	static inline ResourceFormatSaverBinary *singleton = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, ResourceUID::ID p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
};
