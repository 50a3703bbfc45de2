// The binary resource saver: collection of the file's resources, the header,
// the tables, one block per built-in resource, and the value writer.
#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/variant/variant_op.h"

using namespace resource_format_binary;
using namespace resource_format_binary_internal;

namespace {
const LazyStringName skip_save_meta("_skip_save_");
const LazyStringName missing_resources_meta("_missing_resources");
const LazyStringName script_property("script");

bool skips_save(const Resource *p_res) {
	return bool(p_res->get_meta(skip_save_meta.get(), false));
}

// The class a resource is written under.
String resource_get_class(const Ref<Resource> &p_resource) {
	return p_resource->get_save_class();
}

bool file_failed(const Ref<FileAccess> &p_f) {
	const Error err = p_f->get_error();
	return err != OK && err != ERR_FILE_EOF;
}
} // namespace

bool ResourceFormatSaverBinaryInstance::NonPersistentKey::operator<(const NonPersistentKey &p_key) const {
	if (base != p_key.base) {
		return base.ptr() < p_key.base.ptr();
	}
	return String(property) < String(p_key.property);
}

// ---------------------------------------------------------------------------
// Values

void ResourceFormatSaverBinaryInstance::save_unicode_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len) {
	const CharString utf8 = p_string.utf8();
	const uint32_t len = uint32_t(utf8.length()) + 1;
	p_f->store_32(p_bit_on_len ? (len | 0x80000000) : len);
	p_f->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), len);
}

void ResourceFormatSaverBinaryInstance::_pad_buffer(Ref<FileAccess> p_f, int p_bytes) {
	const int extra = 4 - (p_bytes % 4);
	if (extra < 4) {
		for (int i = 0; i < extra; i++) {
			p_f->store_8(0);
		}
	}
}

namespace {
void store_name(const Ref<FileAccess> &p_f, const StringName &p_name, HashMap<StringName, int> &p_string_map) {
	if (const int *index = p_string_map.getptr(p_name)) {
		p_f->store_32(uint32_t(*index));
	} else {
		ResourceFormatSaverBinaryInstance::save_unicode_string(p_f, p_name, true);
	}
}

template <typename T>
void store_real_value(const Ref<FileAccess> &p_f, uint32_t p_tag, const Variant &p_value) {
	static_assert(sizeof(T) == real_components<T> * sizeof(real_t));
	const T v = p_value;
	const real_t *c = reinterpret_cast<const real_t *>(&v);
	p_f->store_32(p_tag);
	for (uint32_t i = 0; i < real_components<T>; i++) {
		p_f->store_real(c[i]);
	}
}

template <typename T>
void store_int_value(const Ref<FileAccess> &p_f, uint32_t p_tag, const Variant &p_value) {
	static_assert(sizeof(T) == int_components<T> * sizeof(int32_t));
	const T v = p_value;
	const int32_t *c = reinterpret_cast<const int32_t *>(&v);
	p_f->store_32(p_tag);
	for (uint32_t i = 0; i < int_components<T>; i++) {
		p_f->store_32(uint32_t(c[i]));
	}
}

template <typename T>
void store_packed_reals(const Ref<FileAccess> &p_f, uint32_t p_tag, const Variant &p_value) {
	static_assert(sizeof(T) == real_components<T> * sizeof(real_t));
	const Vector<T> arr = p_value;
	p_f->store_32(p_tag);
	p_f->store_32(uint32_t(arr.size()));
	const real_t *c = reinterpret_cast<const real_t *>(arr.ptr());
	const uint64_t count = uint64_t(arr.size()) * real_components<T>;
	for (uint64_t i = 0; i < count; i++) {
		p_f->store_real(c[i]);
	}
}
} // namespace

void ResourceFormatSaverBinaryInstance::write_variant(Ref<FileAccess> f, const Variant &p_property, HashMap<Ref<Resource>, int, Resource::RefHasher> &resource_map, HashMap<Ref<Resource>, int, Resource::RefHasher> &external_resources, HashMap<StringName, int> &string_map, const PropertyInfo &p_hint) {
	switch (p_property.get_type()) {
		case Variant::NIL:
			f->store_32(VARIANT_NIL);
			break;
		case Variant::BOOL:
			f->store_32(VARIANT_BOOL);
			f->store_32(bool(p_property) ? 1 : 0);
			break;
		case Variant::INT: {
			const int64_t val = p_property;
			if (val >= INT32_MIN && val <= INT32_MAX) {
				f->store_32(VARIANT_INT);
				f->store_32(uint32_t(int32_t(val)));
			} else {
				f->store_32(VARIANT_INT64);
				f->store_64(uint64_t(val));
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_property;
			const float fd = float(d);
			if (double(fd) == d) {
				f->store_32(VARIANT_FLOAT);
				f->store_real(fd);
			} else {
				f->store_32(VARIANT_DOUBLE);
				f->store_double(d);
			}
		} break;
		case Variant::STRING:
			f->store_32(VARIANT_STRING);
			save_unicode_string(f, p_property);
			break;
		case Variant::VECTOR2:
			store_real_value<Vector2>(f, VARIANT_VECTOR2, p_property);
			break;
		case Variant::VECTOR2I:
			store_int_value<Vector2i>(f, VARIANT_VECTOR2I, p_property);
			break;
		case Variant::RECT2:
			store_real_value<Rect2>(f, VARIANT_RECT2, p_property);
			break;
		case Variant::RECT2I:
			store_int_value<Rect2i>(f, VARIANT_RECT2I, p_property);
			break;
		case Variant::VECTOR3:
			store_real_value<Vector3>(f, VARIANT_VECTOR3, p_property);
			break;
		case Variant::VECTOR3I:
			store_int_value<Vector3i>(f, VARIANT_VECTOR3I, p_property);
			break;
		case Variant::VECTOR4:
			store_real_value<Vector4>(f, VARIANT_VECTOR4, p_property);
			break;
		case Variant::VECTOR4I:
			store_int_value<Vector4i>(f, VARIANT_VECTOR4I, p_property);
			break;
		case Variant::PLANE:
			store_real_value<Plane>(f, VARIANT_PLANE, p_property);
			break;
		case Variant::QUATERNION:
			store_real_value<Quaternion>(f, VARIANT_QUATERNION, p_property);
			break;
		case Variant::AABB:
			store_real_value<AABB>(f, VARIANT_AABB, p_property);
			break;
		case Variant::TRANSFORM2D:
			store_real_value<Transform2D>(f, VARIANT_TRANSFORM2D, p_property);
			break;
		case Variant::BASIS:
			store_real_value<Basis>(f, VARIANT_BASIS, p_property);
			break;
		case Variant::TRANSFORM3D:
			store_real_value<Transform3D>(f, VARIANT_TRANSFORM3D, p_property);
			break;
		case Variant::PROJECTION:
			store_real_value<Projection>(f, VARIANT_PROJECTION, p_property);
			break;
		case Variant::COLOR: {
			f->store_32(VARIANT_COLOR);
			const Color v = p_property;
			f->store_float(v.r);
			f->store_float(v.g);
			f->store_float(v.b);
			f->store_float(v.a);
		} break;
		case Variant::STRING_NAME:
			f->store_32(VARIANT_STRING_NAME);
			save_unicode_string(f, String(StringName(p_property)));
			break;
		case Variant::NODE_PATH: {
			f->store_32(VARIANT_NODE_PATH);
			const NodePath np = p_property;
			f->store_16(uint16_t(np.get_name_count()));
			uint16_t subnames = uint16_t(np.get_subname_count());
			if (np.is_absolute()) {
				subnames |= 0x8000;
			}
			f->store_16(subnames);
			for (int i = 0; i < np.get_name_count(); i++) {
				store_name(f, np.get_name(i), string_map);
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				store_name(f, np.get_subname(i), string_map);
			}
		} break;
		case Variant::RID: {
			f->store_32(VARIANT_RID);
			WARN_PRINT("Can't save RIDs.");
			const RID rid = p_property;
			f->store_32(uint32_t(rid.get_id()));
		} break;
		case Variant::OBJECT: {
			f->store_32(VARIANT_OBJECT);
			const Ref<Resource> res(Object::cast_to<Resource>(p_property.get_validated_object()));
			if (res.is_null() || skips_save(res.ptr())) {
				f->store_32(OBJECT_EMPTY);
				return;
			}
			if (!res->is_built_in()) {
				if (const int *index = external_resources.getptr(res)) {
					f->store_32(OBJECT_EXTERNAL_RESOURCE_INDEX);
					f->store_32(uint32_t(*index));
				} else if (const int *bundled = resource_map.getptr(res)) {
					// Bundled into this file: its block, under its own path.
					f->store_32(OBJECT_INTERNAL_RESOURCE);
					f->store_32(uint32_t(*bundled));
				} else {
					f->store_32(OBJECT_EMPTY);
					ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
				}
			} else {
				if (const int *index = resource_map.getptr(res)) {
					f->store_32(OBJECT_INTERNAL_RESOURCE);
					f->store_32(uint32_t(*index));
				} else {
					f->store_32(OBJECT_EMPTY);
					ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
				}
			}
		} break;
		case Variant::CALLABLE:
			f->store_32(VARIANT_CALLABLE);
			WARN_PRINT("Can't save Callables.");
			break;
		case Variant::SIGNAL:
			f->store_32(VARIANT_SIGNAL);
			WARN_PRINT("Can't save Signals.");
			break;
		case Variant::DICTIONARY: {
			f->store_32(VARIANT_DICTIONARY);
			const Dictionary d = p_property;
			f->store_32(uint32_t(d.size()));
			const LocalVector<Variant> keys = d.collect_keys();
			for (uint32_t i = 0; i < keys.size(); i++) {
				write_variant(f, keys[i], resource_map, external_resources, string_map);
				write_variant(f, d[keys[i]], resource_map, external_resources, string_map);
			}
		} break;
		case Variant::ARRAY: {
			f->store_32(VARIANT_ARRAY);
			const Array a = p_property;
			f->store_32(uint32_t(a.size()));
			for (int i = 0; i < a.size(); i++) {
				write_variant(f, a[i], resource_map, external_resources, string_map);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			f->store_32(VARIANT_PACKED_BYTE_ARRAY);
			const Vector<uint8_t> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			if (!arr.is_empty()) {
				f->store_buffer(arr.ptr(), uint64_t(arr.size()));
				_pad_buffer(f, arr.size());
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			f->store_32(VARIANT_PACKED_INT32_ARRAY);
			const Vector<int32_t> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (int i = 0; i < arr.size(); i++) {
				f->store_32(uint32_t(arr[i]));
			}
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			f->store_32(VARIANT_PACKED_INT64_ARRAY);
			const Vector<int64_t> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (int i = 0; i < arr.size(); i++) {
				f->store_64(uint64_t(arr[i]));
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			f->store_32(VARIANT_PACKED_FLOAT32_ARRAY);
			const Vector<float> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (int i = 0; i < arr.size(); i++) {
				f->store_float(arr[i]);
			}
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			f->store_32(VARIANT_PACKED_FLOAT64_ARRAY);
			const Vector<double> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (int i = 0; i < arr.size(); i++) {
				f->store_double(arr[i]);
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			f->store_32(VARIANT_PACKED_STRING_ARRAY);
			const Vector<String> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (int i = 0; i < arr.size(); i++) {
				save_unicode_string(f, arr[i]);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY:
			store_packed_reals<Vector2>(f, VARIANT_PACKED_VECTOR2_ARRAY, p_property);
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			store_packed_reals<Vector3>(f, VARIANT_PACKED_VECTOR3_ARRAY, p_property);
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			store_packed_reals<Vector4>(f, VARIANT_PACKED_VECTOR4_ARRAY, p_property);
			break;
		case Variant::PACKED_COLOR_ARRAY: {
			f->store_32(VARIANT_PACKED_COLOR_ARRAY);
			const Vector<Color> arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (int i = 0; i < arr.size(); i++) {
				f->store_float(arr[i].r);
				f->store_float(arr[i].g);
				f->store_float(arr[i].b);
				f->store_float(arr[i].a);
			}
		} break;
		default:
			ERR_FAIL_MSG("Invalid variant.");
	}
}

// ---------------------------------------------------------------------------
// Collection

int ResourceFormatSaverBinaryInstance::get_string_index(const String &p_string) {
	const StringName s = p_string;
	if (const int *index = string_map.getptr(s)) {
		return *index;
	}
	const int index = strings.size();
	string_map[s] = index;
	strings.push_back(s);
	return index;
}

void ResourceFormatSaverBinaryInstance::_find_resources(const Variant &p_variant, bool p_main) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res(Object::cast_to<Resource>(p_variant.get_validated_object()));
			if (res.is_null() || external_resources.has(res) || skips_save(res.ptr())) {
				return;
			}
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == path) {
					ERR_PRINT("Circular reference to resource being saved found: '" + path + "' will be null next time it's loaded.");
					return;
				}
				const int index = external_resources.size();
				external_resources[res] = index;
				return;
			}
			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			for (const List<PropertyInfo>::Element *E = property_list.front(); E; E = E->next()) {
				const PropertyInfo &pi = E->get();
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(pi.name);
				if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					NonPersistentKey key;
					key.base = res;
					key.property = pi.name;
					non_persistent_map[key] = value;
					const Ref<Resource> sres(Object::cast_to<Resource>(value.get_validated_object()));
					if (sres.is_valid()) {
						resource_set.insert(sres);
						saved_resources.push_back(sres);
					} else {
						_find_resources(value);
					}
				} else {
					_find_resources(value);
				}
			}
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array varray = p_variant;
			_find_resources(varray.get_typed_script());
			for (int i = 0; i < varray.size(); i++) {
				_find_resources(varray[i]);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script());
			_find_resources(d.get_typed_value_script());
			const LocalVector<Variant> keys = d.collect_keys();
			for (uint32_t i = 0; i < keys.size(); i++) {
				_find_resources(keys[i]);
				_find_resources(d[keys[i]]);
			}
		} break;
		case Variant::NODE_PATH: {
			const NodePath np = p_variant;
			for (int i = 0; i < np.get_name_count(); i++) {
				get_string_index(np.get_name(i));
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				get_string_index(np.get_subname(i));
			}
		} break;
		default:
			break;
	}
}

// ---------------------------------------------------------------------------
// Saving

void ResourceFormatSaverBinaryInstance::_write_header(Ref<FileAccess> p_f, const Ref<Resource> &p_resource, const String &p_script_class, uint32_t p_flags) {
	save_unicode_string(p_f, resource_get_class(p_resource));
	p_f->store_64(0); // import metadata, never written
	p_f->store_32(p_flags);
	p_f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(path, true)));
	if (!p_script_class.is_empty()) {
		save_unicode_string(p_f, p_script_class);
	}
	for (uint32_t i = 0; i < RESERVED_FIELDS; i++) {
		p_f->store_32(0);
	}
}

namespace resource_format_binary_internal {

// The target is replaced in one step where the host allows it; otherwise it
// is removed first. The temporary file is kept when neither works, so the
// written data is not lost.
Error replace_file(const String &p_temp, const String &p_target) {
	Ref<DirAccess> da = DirAccess::create_for_path(p_target);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	if (da->rename(p_temp, p_target) == OK) {
		return OK;
	}
	da->remove(p_target);
	ERR_FAIL_COND_V_MSG(da->rename(p_temp, p_target) != OK, ERR_CANT_CREATE, "Cannot replace '" + p_target + "' with '" + p_temp + "'.");
	return OK;
}

void remove_file(const String &p_path) {
	Ref<DirAccess> da = DirAccess::create_for_path(p_path);
	if (da.is_valid()) {
		da->remove(p_path);
	}
}

Ref<FileAccess> open_for_writing(const String &p_path, bool p_compressed, Error &r_err) {
	if (p_compressed) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->configure("RSCC", Compression::MODE_ZSTD, COMPRESSION_BLOCK_SIZE);
		r_err = fac->open_internal(p_path, FileAccess::WRITE);
		return r_err == OK ? Ref<FileAccess>(fac) : Ref<FileAccess>();
	}
	return FileAccess::open(p_path, FileAccess::WRITE, &r_err);
}

bool finish_writing(const Ref<FileAccess> &p_f) {
	if (file_failed(p_f)) {
		p_f->close();
		return false;
	}
	p_f->close();
	return !file_failed(p_f);
}
} // namespace resource_format_binary_internal

Error ResourceFormatSaverBinaryInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	Resource::set_scene_unique_id_seed(p_path.hash());

	const bool compress = p_flags & ResourceSaver::FLAG_COMPRESS;
	const String temp_path = p_path + ".tmp";
	Error err = OK;
	Ref<FileAccess> f = open_for_writing(temp_path, compress, err);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot create file '" + p_path + "'.");

	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	omit_editor_properties = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	replace_subresource_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
	local_path = p_path.get_base_dir();
	path = resource_loader_internal::localize_path(p_path);

	_find_resources(Variant(p_resource.ptr()), true);

	if (!compress) {
		f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	}
	f->store_32(big_endian ? 1 : 0);
	f->store_32(0); // reals are 32-bit
	f->set_big_endian(big_endian);
	f->store_32(ENGINE_MAJOR);
	f->store_32(ENGINE_MINOR);
	f->store_32(FORMAT_VERSION);
	if (file_failed(f)) {
		f->close();
		remove_file(temp_path);
		return ERR_CANT_CREATE;
	}

	uint32_t format_flags = HEADER_FLAG_NAMED_IDS | HEADER_FLAG_HAS_UIDS;
	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		const Script *s = Object::cast_to<Script>(p_resource->get_script().get_validated_object());
		if (s && !s->get_global_name().is_empty()) {
			script_class = s->get_global_name();
			format_flags |= HEADER_FLAG_SCRIPT_CLASS;
		}
	}
	_write_header(f, p_resource, script_class, format_flags);

	// Property pass: names enter the table after the node-path parts.
	List<ResourceData> resources;
	for (const List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		const Ref<Resource> &res = E->get();
		ResourceData &rd = resources.push_back(ResourceData())->get();
		const Dictionary missing = res->get_meta(missing_resources_meta.get(), Dictionary());
		rd.type = resource_get_class(res);

		List<PropertyInfo> property_list;
		res->get_property_list(&property_list);
		for (const List<PropertyInfo>::Element *P = property_list.front(); P; P = P->next()) {
			const PropertyInfo &pi = P->get();
			if (omit_editor_properties && pi.name.begins_with("__editor")) {
				continue;
			}
			if (pi.name == "metadata/_missing_resources") {
				continue;
			}
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing.has(pi.name)) {
				continue;
			}
			Property p;
			p.name_idx = get_string_index(pi.name);
			if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				NonPersistentKey key;
				key.base = res;
				key.property = pi.name;
				if (const RBMap<NonPersistentKey, Variant>::Element *stored = non_persistent_map.find(key)) {
					p.value = stored->value();
				}
			} else {
				p.value = res->get(pi.name);
			}
			if (pi.type == Variant::OBJECT && missing.has(pi.name) && Object::cast_to<Resource>(p.value.get_validated_object()) == nullptr) {
				p.value = missing[pi.name];
			}
			if (StringName(pi.name) != script_property.get()) {
				bool valid = false;
				const Variant default_value = ClassDB::class_get_default_property_value(res->get_class_name(), pi.name, &valid);
				if (valid && default_value.get_type() != Variant::NIL) {
					bool eval_valid = false;
					Variant equal;
					Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, equal, eval_valid);
					if (eval_valid && bool(equal)) {
						continue;
					}
				}
			}
			p.pi = pi;
			rd.properties.push_back(p);
		}
	}

	f->store_32(uint32_t(strings.size()));
	for (int i = 0; i < strings.size(); i++) {
		save_unicode_string(f, strings[i]);
	}

	// External table, by index.
	Vector<Ref<Resource>> save_order;
	save_order.resize(external_resources.size());
	for (const KeyValuePair<Ref<Resource>, int> &E : external_resources) {
		save_order.write[E.value] = E.key;
	}
	f->store_32(uint32_t(save_order.size()));
	for (int i = 0; i < save_order.size(); i++) {
		const Ref<Resource> &res = save_order[i];
		save_unicode_string(f, res->get_save_class());
		const String res_path = res->get_path();
		save_unicode_string(f, relative_paths ? local_path.path_to_file(res_path) : res_path);
		f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(res_path, false)));
	}

	// Internal table: built-in resources keep unique ids in file order.
	HashSet<String> used_unique_ids;
	for (const List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		const Ref<Resource> &r = E->get();
		if (!r->is_built_in() || r->get_scene_unique_id().is_empty()) {
			continue;
		}
		if (used_unique_ids.has(r->get_scene_unique_id())) {
			r->set_scene_unique_id("");
		} else {
			used_unique_ids.insert(r->get_scene_unique_id());
		}
	}

	f->store_32(uint32_t(saved_resources.size()));
	Vector<uint64_t> entry_positions;
	for (const List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		const Ref<Resource> &r = E->get();
		if (r->is_built_in()) {
			if (r->get_scene_unique_id().is_empty()) {
				String new_id;
				do {
					new_id = resource_get_class(r) + "_" + Resource::generate_scene_unique_id();
				} while (used_unique_ids.has(new_id));
				r->set_scene_unique_id(new_id);
				used_unique_ids.insert(new_id);
			}
			save_unicode_string(f, "local://" + r->get_scene_unique_id());
			if (replace_subresource_paths) {
				r->set_path(path + "::" + r->get_scene_unique_id(), true);
			}
		} else {
			save_unicode_string(f, r->get_path());
		}
		entry_positions.push_back(f->get_position());
		f->store_64(0);
	}

	HashMap<Ref<Resource>, int, Resource::RefHasher> resource_map;
	int index = 0;
	for (const List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		resource_map[E->get()] = index++;
	}

	Vector<uint64_t> block_positions;
	for (const List<ResourceData>::Element *E = resources.front(); E; E = E->next()) {
		const ResourceData &rd = E->get();
		block_positions.push_back(f->get_position());
		save_unicode_string(f, rd.type);
		f->store_32(uint32_t(rd.properties.size()));
		for (const List<Property>::Element *P = rd.properties.front(); P; P = P->next()) {
			f->store_32(uint32_t(P->get().name_idx));
			write_variant(f, P->get().value, resource_map, external_resources, string_map, P->get().pi);
		}
	}

	for (int i = 0; i < entry_positions.size(); i++) {
		f->seek(entry_positions[i]);
		f->store_64(block_positions[i]);
	}
	f->seek_end();
	f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);

	// The target is replaced only by a file that was written completely.
	if (!finish_writing(f)) {
		remove_file(temp_path);
		return ERR_CANT_CREATE;
	}
	return replace_file(temp_path, p_path);
}

// ---------------------------------------------------------------------------
// ResourceFormatSaverBinary

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const String local = resource_loader_internal::localize_path(p_path);
	ResourceFormatSaverBinaryInstance saver;
	return saver.save(local, p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	const String local = resource_loader_internal::localize_path(p_path);
	ResourceFormatSaverBinaryInstance saver;
	return saver.set_uid(local, p_uid);
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const String base = p_resource->get_default_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}
