#include "core/io/resource_format_binary.h"

#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"

#include <cstring>
#include <type_traits>

using namespace resource_format_binary;
using namespace resource_format_binary_internal;

namespace {

// The directory of p_local_path joined with a relative stored path, in
// resource-root form.
String resolve_relative(const String &p_local_path, const String &p_path) {
	if (p_path.contains("://") || !p_path.is_relative_path()) {
		return p_path;
	}
	return resource_loader_internal::localize_path(p_local_path.get_base_dir().path_join(p_path));
}

String utf8_up_to_zero(const uint8_t *p_bytes, uint32_t p_len) {
	const void *zero = memchr(p_bytes, 0, p_len);
	const uint32_t len = zero ? uint32_t(static_cast<const uint8_t *>(zero) - p_bytes) : p_len;
	String s;
	if (len > 0) {
		s.append_utf8(reinterpret_cast<const char *>(p_bytes), int(len));
	}
	return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Bounds

uint64_t ResourceLoaderBinary::_bytes_left() const {
	const uint64_t len = f->get_length();
	const uint64_t pos = f->get_position();
	return len > pos ? len - pos : 0;
}

bool ResourceLoaderBinary::_fits(uint64_t p_count, uint64_t p_item_size) const {
	if (p_item_size != 0 && p_count > _bytes_left() / p_item_size) {
		ERR_PRINT("'" + local_path + "': A count or length of " + itos(int64_t(p_count)) + " runs past the end of the file.");
		return false;
	}
	return true;
}

String ResourceLoaderBinary::_resolve_external_path(const String &p_path) const {
	String path = resolve_relative(local_path, p_path);
	if (const String *remapped = remaps.getptr(path)) {
		path = *remapped;
	}
	// Resources refer only to project files: a path that names a host file,
	// user data or something above the project is refused.
	const String simplified = path.simplify_path();
	bool inside = simplified.begins_with("res://") || simplified.begins_with("uid://");
	const Vector<String> parts = simplified.substr(6).split("/");
	for (int i = 0; i < parts.size() && inside; i++) {
		inside = parts[i] != "..";
	}
	if (!inside) {
		ERR_PRINT("'" + local_path + "': External resource path outside the project refused: '" + p_path + "'.");
		return String();
	}
	return simplified;
}

// ---------------------------------------------------------------------------
// Strings

String ResourceLoaderBinary::get_unicode_string() {
	const uint32_t len = f->get_32();
	if (len == 0) {
		return String();
	}
	if (!_fits(len, 1)) {
		error = ERR_FILE_CORRUPT;
		return String();
	}
	if (str_buf.size() < len) {
		str_buf.resize(len);
	}
	if (f->get_buffer(str_buf.ptr(), len) != len) {
		error = ERR_FILE_CORRUPT;
		return String();
	}
	return utf8_up_to_zero(str_buf.ptr(), len);
}

StringName ResourceLoaderBinary::get_string() {
	const uint32_t id = f->get_32();
	if (id & 0x80000000) {
		const uint32_t len = id & 0x7FFFFFFF;
		if (!_fits(len, 1)) {
			error = ERR_FILE_CORRUPT;
			return StringName();
		}
		if (str_buf.size() < len) {
			str_buf.resize(len);
		}
		if (len == 0 || f->get_buffer(str_buf.ptr(), len) != len) {
			error = ERR_FILE_CORRUPT;
			return StringName();
		}
		return StringName(utf8_up_to_zero(str_buf.ptr(), len));
	}
	// A damaged index names no string.
	if (id >= uint32_t(string_map.size())) {
		ERR_PRINT("'" + local_path + "': String table index " + itos(id) + " is out of range.");
		error = ERR_FILE_CORRUPT;
		return StringName();
	}
	return string_map[id];
}

bool ResourceLoaderBinary::read_reals(real_t *r_dst, uint64_t p_count) {
	const uint64_t size = f->get_reals_are_double() ? 8 : 4;
	if (!_fits(p_count, size)) {
		return false;
	}
	if (size == 4 && !f->is_big_endian()) {
		static_assert(sizeof(real_t) == 4);
		return f->get_buffer(reinterpret_cast<uint8_t *>(r_dst), p_count * 4) == p_count * 4;
	}
	for (uint64_t i = 0; i < p_count; i++) {
		r_dst[i] = f->get_real();
	}
	return !f->eof_reached();
}

void ResourceLoaderBinary::advance_padding(uint32_t p_len) {
	const uint32_t extra = 4 - (p_len % 4);
	if (extra < 4) {
		for (uint32_t i = 0; i < extra; i++) {
			f->get_8();
		}
	}
}

// ---------------------------------------------------------------------------
// Values

namespace {

template <typename T>
T read_real_value(FileAccess *p_f) {
	static_assert(sizeof(T) == real_components<T> * sizeof(real_t));
	T v;
	real_t *c = reinterpret_cast<real_t *>(&v);
	for (uint32_t i = 0; i < real_components<T>; i++) {
		c[i] = p_f->get_real();
	}
	return v;
}

template <typename T>
T read_int_value(FileAccess *p_f) {
	static_assert(sizeof(T) == int_components<T> * sizeof(int32_t));
	T v;
	int32_t *c = reinterpret_cast<int32_t *>(&v);
	for (uint32_t i = 0; i < int_components<T>; i++) {
		c[i] = int32_t(p_f->get_32());
	}
	return v;
}

// Colours are 32-bit floats whatever the size of reals.
Color read_color(FileAccess *p_f) {
	Color c;
	c.r = p_f->get_float();
	c.g = p_f->get_float();
	c.b = p_f->get_float();
	c.a = p_f->get_float();
	return c;
}

} // namespace

template <typename T, typename ReadOne>
Error ResourceLoaderBinary::_read_packed(Variant &r_v, uint64_t p_item_size, ReadOne p_read_one) {
	const uint32_t len = f->get_32();
	if (!_fits(len, p_item_size)) {
		return ERR_FILE_CORRUPT;
	}
	Vector<T> array;
	array.resize(len);
	T *w = array.ptrw();
	// Numbers of a little-endian file are the array's own bytes.
	if constexpr (std::is_arithmetic_v<T>) {
		if (!f->is_big_endian() && sizeof(T) == p_item_size) {
			const uint64_t bytes = uint64_t(len) * sizeof(T);
			if (len > 0 && f->get_buffer(reinterpret_cast<uint8_t *>(w), bytes) != bytes) {
				return ERR_FILE_CORRUPT;
			}
			r_v = array;
			return OK;
		}
	}
	for (uint32_t i = 0; i < len && error == OK; i++) {
		w[i] = p_read_one();
	}
	r_v = array;
	return OK;
}

template <typename T>
Error ResourceLoaderBinary::_read_packed_reals(Variant &r_v) {
	static_assert(sizeof(T) == real_components<T> * sizeof(real_t));
	const uint32_t len = f->get_32();
	const uint64_t reals = uint64_t(len) * real_components<T>;
	if (!_fits(reals, f->get_reals_are_double() ? 8 : 4)) {
		return ERR_FILE_CORRUPT;
	}
	Vector<T> array;
	array.resize(len);
	if (!read_reals(reinterpret_cast<real_t *>(array.ptrw()), reals)) {
		return ERR_FILE_CORRUPT;
	}
	r_v = array;
	return OK;
}

Error ResourceLoaderBinary::_parse_object(Variant &r_v) {
	const uint32_t objtype = f->get_32();
	switch (objtype) {
		case OBJECT_EMPTY:
			break;
		case OBJECT_EXTERNAL_RESOURCE: {
			const String exttype = get_unicode_string();
			const String stored = get_unicode_string();
			if (error != OK) {
				return error;
			}
			const String path = _resolve_external_path(stored);
			if (path.is_empty()) {
				return ERR_FILE_CORRUPT;
			}
			const Ref<Resource> res = ResourceLoader::load(path, exttype, cache_mode_for_external);
			if (res.is_null()) {
				WARN_PRINT("Couldn't load resource: " + path + ".");
			}
			r_v = Variant(res.ptr());
		} break;
		case OBJECT_INTERNAL_RESOURCE: {
			const uint32_t index = f->get_32();
			String path;
			if (using_named_ids) {
				ERR_FAIL_UNSIGNED_INDEX_V(index, uint32_t(internal_resources.size()), ERR_PARSE_ERROR);
				path = internal_resources[index].path;
			} else {
				path = local_path + "::" + itos(index);
			}
			const Ref<Resource> *found = internal_index_cache.getptr(path);
			if (found == nullptr) {
				WARN_PRINT("Couldn't load resource (no cache): " + path + ".");
				r_v = Variant();
			} else {
				r_v = Variant(found->ptr());
			}
		} break;
		case OBJECT_EXTERNAL_RESOURCE_INDEX: {
			const uint32_t index = f->get_32();
			if (index >= uint32_t(external_resources.size())) {
				WARN_PRINT("Broken external resource! (index out of size)");
				r_v = Variant();
				break;
			}
			ExtResource &ext = external_resources.write[index];
			if (ext.load_token.is_null()) {
				r_v = Variant();
				break;
			}
			Error err = OK;
			const Ref<Resource> res = ResourceLoader::await_load(ext.load_token, &err);
			if (res.is_null()) {
				if (!ResourceLoader::is_cleaning_up()) {
					error = ERR_FILE_MISSING_DEPENDENCIES;
					ERR_FAIL_V_MSG(error, "Can't load dependency: '" + ext.path + "'.");
				}
				r_v = Variant();
			} else {
				r_v = Variant(res.ptr());
			}
		} break;
		default:
			return ERR_FILE_CORRUPT;
	}
	return OK;
}

Error ResourceLoaderBinary::_parse_variant(Variant &r_v, int p_depth) {
	Error err = OK;
	const uint32_t prop_type = f->get_32();
	if (f->eof_reached()) {
		ERR_PRINT("'" + local_path + "': Premature end of file in a value.");
		return ERR_FILE_CORRUPT;
	}
	switch (prop_type) {
		case VARIANT_NIL:
			r_v = Variant();
			break;
		case VARIANT_BOOL:
			r_v = f->get_32() != 0;
			break;
		case VARIANT_INT:
			r_v = int64_t(int32_t(f->get_32()));
			break;
		case VARIANT_INT64:
			r_v = int64_t(f->get_64());
			break;
		case VARIANT_FLOAT:
			r_v = f->get_real();
			break;
		case VARIANT_DOUBLE:
			r_v = f->get_double();
			break;
		case VARIANT_STRING:
			r_v = get_unicode_string();
			break;
		case VARIANT_VECTOR2:
			r_v = read_real_value<Vector2>(f.ptr());
			break;
		case VARIANT_VECTOR2I:
			r_v = read_int_value<Vector2i>(f.ptr());
			break;
		case VARIANT_RECT2:
			r_v = read_real_value<Rect2>(f.ptr());
			break;
		case VARIANT_RECT2I:
			r_v = read_int_value<Rect2i>(f.ptr());
			break;
		case VARIANT_VECTOR3:
			r_v = read_real_value<Vector3>(f.ptr());
			break;
		case VARIANT_VECTOR3I:
			r_v = read_int_value<Vector3i>(f.ptr());
			break;
		case VARIANT_VECTOR4:
			r_v = read_real_value<Vector4>(f.ptr());
			break;
		case VARIANT_VECTOR4I:
			r_v = read_int_value<Vector4i>(f.ptr());
			break;
		case VARIANT_PLANE:
			r_v = read_real_value<Plane>(f.ptr());
			break;
		case VARIANT_QUATERNION:
			r_v = read_real_value<Quaternion>(f.ptr());
			break;
		case VARIANT_AABB:
			r_v = read_real_value<AABB>(f.ptr());
			break;
		case VARIANT_TRANSFORM2D:
			r_v = read_real_value<Transform2D>(f.ptr());
			break;
		case VARIANT_BASIS:
			r_v = read_real_value<Basis>(f.ptr());
			break;
		case VARIANT_TRANSFORM3D:
			r_v = read_real_value<Transform3D>(f.ptr());
			break;
		case VARIANT_PROJECTION:
			r_v = read_real_value<Projection>(f.ptr());
			break;
		case VARIANT_COLOR:
			r_v = read_color(f.ptr());
			break;
		case VARIANT_STRING_NAME:
			r_v = StringName(get_unicode_string());
			break;
		case VARIANT_NODE_PATH: {
			Vector<StringName> names;
			Vector<StringName> subnames;
			const uint32_t name_count = f->get_16();
			uint32_t subname_count = f->get_16();
			const bool absolute = subname_count & 0x8000;
			subname_count &= 0x7FFF;
			if (ver_format < 3) {
				subname_count++;
			}
			// Every name takes at least its four-byte reference.
			if (!_fits(uint64_t(name_count) + subname_count, 4)) {
				return ERR_FILE_CORRUPT;
			}
			for (uint32_t i = 0; i < name_count && error == OK; i++) {
				names.push_back(get_string());
			}
			for (uint32_t i = 0; i < subname_count && error == OK; i++) {
				subnames.push_back(get_string());
			}
			r_v = NodePath(names, subnames, absolute);
		} break;
		case VARIANT_RID:
			r_v = int64_t(f->get_32());
			break;
		case VARIANT_OBJECT: {
			err = _parse_object(r_v);
		} break;
		case VARIANT_CALLABLE:
			r_v = Callable();
			break;
		case VARIANT_SIGNAL:
			r_v = Signal();
			break;
		case VARIANT_DICTIONARY:
		case VARIANT_ARRAY: {
			if (p_depth >= Variant::MAX_RECURSION_DEPTH) {
				ERR_PRINT("'" + local_path + "': Values nest too deep.");
				return ERR_FILE_CORRUPT;
			}
			const uint32_t len = f->get_32() & 0x7FFFFFFF;
			const bool dictionary = prop_type == VARIANT_DICTIONARY;
			// Every value takes at least its four-byte tag.
			if (!_fits(len, dictionary ? 8 : 4)) {
				return ERR_FILE_CORRUPT;
			}
			if (dictionary) {
				Dictionary d;
				for (uint32_t i = 0; i < len; i++) {
					Variant key;
					Variant value;
					err = _parse_variant(key, p_depth + 1);
					ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
					err = _parse_variant(value, p_depth + 1);
					ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
					d[key] = value;
				}
				r_v = d;
			} else {
				Array a;
				a.resize(int(len));
				for (uint32_t i = 0; i < len; i++) {
					Variant value;
					err = _parse_variant(value, p_depth + 1);
					ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
					a.set(int(i), value);
				}
				r_v = a;
			}
		} break;
		case VARIANT_PACKED_BYTE_ARRAY: {
			const uint32_t len = f->get_32();
			if (!_fits(len, 1)) {
				return ERR_FILE_CORRUPT;
			}
			Vector<uint8_t> array;
			array.resize(len);
			if (f->get_buffer(array.ptrw(), len) != len) {
				return ERR_FILE_CORRUPT;
			}
			advance_padding(len);
			r_v = array;
		} break;
		case VARIANT_PACKED_INT32_ARRAY:
			err = _read_packed<int32_t>(r_v, 4, [this]() { return int32_t(f->get_32()); });
			break;
		case VARIANT_PACKED_INT64_ARRAY:
			err = _read_packed<int64_t>(r_v, 8, [this]() { return int64_t(f->get_64()); });
			break;
		case VARIANT_PACKED_FLOAT32_ARRAY:
			err = _read_packed<float>(r_v, 4, [this]() { return f->get_float(); });
			break;
		case VARIANT_PACKED_FLOAT64_ARRAY:
			err = _read_packed<double>(r_v, 8, [this]() { return f->get_double(); });
			break;
		case VARIANT_PACKED_STRING_ARRAY:
			err = _read_packed<String>(r_v, 4, [this]() { return get_unicode_string(); });
			break;
		case VARIANT_PACKED_COLOR_ARRAY:
			err = _read_packed<Color>(r_v, 16, [this]() { return read_color(f.ptr()); });
			break;
		case VARIANT_PACKED_VECTOR2_ARRAY:
			err = _read_packed_reals<Vector2>(r_v);
			break;
		case VARIANT_PACKED_VECTOR3_ARRAY:
			err = _read_packed_reals<Vector3>(r_v);
			break;
		case VARIANT_PACKED_VECTOR4_ARRAY:
			err = _read_packed_reals<Vector4>(r_v);
			break;
		default:
			return ERR_FILE_CORRUPT;
	}
	if (err != OK) {
		return err;
	}
	if (error != OK) {
		return error;
	}
	// A value cut short by the end of the file is no value.
	if (f->eof_reached()) {
		ERR_PRINT("'" + local_path + "': Premature end of file in a value.");
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

// ---------------------------------------------------------------------------
// Header and tables

Error ResourceLoaderBinary::_open_stream(Ref<FileAccess> p_f, bool p_report) {
	f = p_f;
	uint8_t header[4] = {};
	f->get_buffer(header, 4);
	if (header[0] != 'R' || header[1] != 'S' || !((header[2] == 'C' && header[3] == 'C') || (header[2] == 'R' && header[3] == 'C'))) {
		f.unref();
		error = ERR_FILE_UNRECOGNIZED;
		if (p_report) {
			ERR_PRINT("Unrecognized binary resource file: '" + local_path + "'.");
		}
		return error;
	}
	if (header[2] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		const Error err = fac->open_after_magic(f);
		if (err != OK) {
			f.unref();
			error = err;
			if (p_report) {
				ERR_PRINT("Failed to open binary resource file: '" + local_path + "'.");
			}
			return error;
		}
		f = fac;
	}
	return OK;
}

namespace resource_format_binary_internal {

HeaderStart read_header_start(FileAccess *p_f) {
	HeaderStart h;
	h.big_endian = p_f->get_32() != 0;
	h.reals_word = p_f->get_32() != 0;
	p_f->set_big_endian(h.big_endian);
	h.ver_major = p_f->get_32();
	h.ver_minor = p_f->get_32();
	h.ver_format = p_f->get_32();
	return h;
}

bool is_supported(const HeaderStart &p_h) {
	return p_h.ver_format <= FORMAT_VERSION && p_h.ver_major <= ENGINE_MAJOR;
}

String unsupported_message(const String &p_path, const HeaderStart &p_h) {
	return "File '" + p_path + "' can't be loaded, as it uses a format version (" + itos(p_h.ver_format) + ") or engine version (" + itos(p_h.ver_major) + "." + itos(p_h.ver_minor) + ") which are not supported by your engine version (" + ENGINE_VERSION_TEXT + ").";
}

} // namespace resource_format_binary_internal

bool ResourceLoaderBinary::_read_table_count(uint64_t p_entry_size, uint32_t &r_count) {
	r_count = f->get_32();
	if (error != OK || !_fits(r_count, p_entry_size)) {
		error = ERR_FILE_CORRUPT;
		f.unref();
		return false;
	}
	return true;
}

void ResourceLoaderBinary::open(Ref<FileAccess> p_f, bool p_no_resources, bool p_keep_uuid_paths) {
	error = OK;
	if (_open_stream(p_f, true) != OK) {
		return;
	}
	const HeaderStart h = read_header_start(f.ptr());
	ver_format = h.ver_format;
	if (!is_supported(h)) {
		f.unref();
		error = ERR_FILE_UNRECOGNIZED;
		ERR_FAIL_MSG(unsupported_message(local_path, h));
	}

	type = get_unicode_string();
	importmd_ofs = f->get_64();
	const uint32_t flags = f->get_32();
	using_named_ids = flags & HEADER_FLAG_NAMED_IDS;
	using_uids = flags & HEADER_FLAG_HAS_UIDS;
	f->set_reals_are_double(flags & HEADER_FLAG_DOUBLE_REALS);
	const uint64_t stored_uid = f->get_64();
	uid = using_uids ? ResourceUID::ID(stored_uid) : ResourceUID::INVALID_ID;
	if (flags & HEADER_FLAG_SCRIPT_CLASS) {
		script_class = get_unicode_string();
	}
	for (uint32_t i = 0; i < RESERVED_FIELDS; i++) {
		f->get_32();
	}
	if (p_no_resources || error != OK) {
		return;
	}

	// Every string takes at least its length word.
	uint32_t string_count = 0;
	if (!_read_table_count(4, string_count)) {
		return;
	}
	string_map.resize(string_count);
	for (uint32_t i = 0; i < string_count && error == OK; i++) {
		string_map.write[i] = get_unicode_string();
	}

	// Type and path lengths, and the UID with the flag.
	uint32_t ext_count = 0;
	if (!_read_table_count(using_uids ? 16 : 8, ext_count)) {
		return;
	}
	external_resources.resize(ext_count);
	for (uint32_t i = 0; i < ext_count && error == OK; i++) {
		ExtResource &er = external_resources.write[i];
		er.type = get_unicode_string();
		er.path = get_unicode_string();
		if (using_uids) {
			er.uid = ResourceUID::ID(f->get_64());
			if (!p_keep_uuid_paths && er.uid != ResourceUID::INVALID_ID) {
				ResourceUID *uids = ResourceUID::get_singleton();
				if (uids && uids->has_id(er.uid)) {
					er.path = uids->get_id_path(er.uid);
				} else {
					WARN_PRINT("'" + local_path + "': In external resource #" + itos(i) + ", invalid UID: '" + ResourceUID::id_to_text(er.uid) + "' - using text path instead: '" + er.path + "'.");
				}
			}
		}
	}

	// A path length and a position per entry.
	uint32_t int_count = 0;
	if (!_read_table_count(12, int_count)) {
		return;
	}
	internal_resources.resize(int_count);
	for (uint32_t i = 0; i < int_count && error == OK; i++) {
		IntResource &ir = internal_resources.write[i];
		ir.path = get_unicode_string();
		ir.offset = f->get_64();
	}

	if (error != OK) {
		f.unref();
		return;
	}
	if (f->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		f.unref();
		ERR_FAIL_MSG("Premature end of file (EOF): '" + local_path + "'.");
	}
}

Error ResourceLoaderBinary::load() {
	if (error != OK) {
		return error;
	}
	ERR_FAIL_COND_V(f.is_null(), ERR_UNCONFIGURED);

	for (int i = 0; i < external_resources.size(); i++) {
		ExtResource &ext = external_resources.write[i];
		const String path = _resolve_external_path(ext.path);
		if (path.is_empty()) {
			error = ERR_FILE_CORRUPT;
			return error;
		}
		ext.path = path;
		ext.load_token = ResourceLoader::_load_start(path, ext.type, use_sub_threads ? ResourceLoader::THREADING_SUB_TASKS : ResourceLoader::THREADING_CALLER, cache_mode_for_external);
		if (ext.load_token.is_null()) {
			error = ERR_FILE_MISSING_DEPENDENCIES;
			ERR_FAIL_V_MSG(error, "Can't load dependency: '" + path + "'.");
		}
	}

	const int count = internal_resources.size();
	for (int i = 0; i < count; i++) {
		const bool main = i == count - 1;
		String path;
		String id;
		if (main) {
			if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourceCache::contains(local_path)) {
				path = local_path;
			}
		} else {
			path = internal_resources[i].path;
			if (path.begins_with("local://")) {
				id = path.substr(8);
				path = local_path + "::" + id;
				internal_resources.write[i].path = path;
			}
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
				const Ref<Resource> cached = ResourceCache::lookup(path);
				if (cached.is_valid()) {
					internal_index_cache[path] = cached;
					error = OK;
					continue;
				}
			}
		}

		const uint64_t offset = internal_resources[i].offset;
		if (offset >= f->get_length()) {
			ERR_PRINT("'" + local_path + "': Resource block position " + itos(int64_t(offset)) + " lies past the end of the file.");
			error = ERR_FILE_CORRUPT;
			return error;
		}
		f->seek(offset);
		const String t = get_unicode_string();
		if (error != OK) {
			return error;
		}

		Ref<Resource> res;
		if (main) {
			res = ResourceLoader::get_resource_override(local_path);
		}
		if (res.is_null() && !main && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE) {
			const Ref<Resource> cached = ResourceCache::lookup(path);
			if (cached.is_valid() && cached->get_class() == t) {
				cached->reset_state();
				res = cached;
			}
		}
		const bool fresh = res.is_null();
		if (fresh || main) {
			if (fresh) {
				Object *obj = ClassDB::instantiate(t);
				if (obj == nullptr) {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(error, "'" + local_path + "': Resource of unrecognized type in file: '" + t + "'.");
				}
				Resource *r = Object::cast_to<Resource>(obj);
				if (r == nullptr) {
					const String obj_class = obj->get_class();
					memdelete(obj);
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(error, "'" + local_path + "': Resource type in resource field not a resource, type is: " + obj_class + ".");
				}
				res = Ref<Resource>(r);
			}
			if (!path.is_empty()) {
				if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
					res->set_path_cache(path);
				} else {
					res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
				}
			}
			res->set_scene_unique_id(id);
		}

		if (!main) {
			internal_index_cache[path] = res;
		}

		const uint32_t pc = f->get_32();
		if (f->eof_reached()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, "Premature end of file (EOF): '" + local_path + "'.");
		}
		// A name reference and a value tag per property.
		if (!_fits(pc, 8)) {
			error = ERR_FILE_CORRUPT;
			return error;
		}
		for (uint32_t j = 0; j < pc; j++) {
			const StringName name = get_string();
			if (error != OK) {
				return error;
			}
			if (name == StringName()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V(error);
			}
			Variant value;
			error = _parse_variant(value, 0);
			if (error != OK) {
				ERR_FAIL_V_MSG(error, "'" + local_path + "': Can't read the value of property '" + String(name) + "'.");
			}

			if (value.get_type() == Variant::ARRAY) {
				bool valid = false;
				const Variant current = res->get(name, &valid);
				if (valid && current.get_type() == Variant::ARRAY) {
					const Array set_array = value;
					const Array current_array = current;
					if (!set_array.is_same_typed(current_array)) {
						value = Array(set_array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
					}
				}
			} else if (value.get_type() == Variant::DICTIONARY) {
				bool valid = false;
				const Variant current = res->get(name, &valid);
				if (valid && current.get_type() == Variant::DICTIONARY) {
					const Dictionary set_dict = value;
					const Dictionary current_dict = current;
					if (!set_dict.is_same_typed(current_dict)) {
						value = Dictionary(set_dict, current_dict.get_typed_key_builtin(), current_dict.get_typed_key_class_name(), current_dict.get_typed_key_script(), current_dict.get_typed_value_builtin(), current_dict.get_typed_value_class_name(), current_dict.get_typed_value_script());
					}
				}
			}
			res->set(name, value);
		}

		if (progress) {
			*progress = float(i + 1) / float(count);
		}
		resource_cache.push_back(res);

		if (main) {
			f.unref();
			resource = res;
			resource->set_translation_remapped(translation_remapped);
			error = OK;
			return OK;
		}
	}
	return ERR_FILE_EOF;
}

// ---------------------------------------------------------------------------
// Header queries

bool ResourceLoaderBinary::_open_quietly(Ref<FileAccess> p_f) {
	error = OK;
	if (_open_stream(p_f, false) != OK) {
		return false;
	}
	if (!is_supported(read_header_start(f.ptr()))) {
		f.unref();
		return false;
	}
	return true;
}

String ResourceLoaderBinary::recognize(Ref<FileAccess> p_f) {
	return _open_quietly(p_f) ? get_unicode_string() : String();
}

String ResourceLoaderBinary::recognize_script_class(Ref<FileAccess> p_f) {
	if (!_open_quietly(p_f)) {
		return String();
	}
	get_unicode_string();
	f->get_64();
	const uint32_t flags = f->get_32();
	f->get_64();
	return (flags & HEADER_FLAG_SCRIPT_CLASS) ? get_unicode_string() : String();
}

void ResourceLoaderBinary::get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	open(p_f, false, true);
	if (error != OK) {
		return;
	}
	for (int i = 0; i < external_resources.size(); i++) {
		const ExtResource &ext = external_resources[i];
		String dep;
		String fallback_path;
		if (ext.uid != ResourceUID::INVALID_ID) {
			dep = ResourceUID::id_to_text(ext.uid);
			fallback_path = ext.path;
		} else {
			dep = ext.path;
		}
		if (p_add_types && !ext.type.is_empty()) {
			dep += "::" + ext.type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				dep += "::";
			}
			dep += "::" + fallback_path;
		}
		p_dependencies->push_back(dep);
	}
}

void ResourceLoaderBinary::get_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes) {
	open(p_f, false, true);
	if (error != OK) {
		return;
	}
	for (int i = 0; i < internal_resources.size(); i++) {
		f->seek(internal_resources[i].offset);
		const String t = get_unicode_string();
		if (f->get_error() == OK && error == OK && !t.is_empty() && ClassDB::class_exists(t)) {
			p_classes->insert(t);
		}
	}
}

// ---------------------------------------------------------------------------
// ResourceFormatLoaderBinary

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Cannot open file '" + p_path + "'.");

	ResourceLoaderBinary loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		default:
			loader.cache_mode = CACHE_MODE_REUSE;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.local_path = resource_loader_internal::localize_path(path);
	loader.res_path = loader.local_path;
	loader.open(f);

	err = loader.error;
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return loader.resource;
}

namespace {
void append_sorted_lower(const List<String> &p_found, List<String> *p_extensions) {
	Vector<String> sorted;
	for (const List<String>::Element *E = p_found.front(); E; E = E->next()) {
		sorted.push_back(E->get());
	}
	sorted.sort();
	for (int i = 0; i < sorted.size(); i++) {
		p_extensions->push_back(sorted[i].to_lower());
	}
}
} // namespace

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> extensions;
	ClassDB::get_resource_extensions(&extensions);
	append_sorted_lower(extensions, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (p_type == "VXExtension") {
		return;
	}
	List<String> extensions;
	ClassDB::get_resource_extensions_for_class(StringName(p_type), &extensions);
	append_sorted_lower(extensions, p_extensions);
}

namespace {
// The file at a path opened for a header query, with a reader that names it.
struct HeaderQuery {
	Ref<FileAccess> f;
	ResourceLoaderBinary loader;

	explicit HeaderQuery(const String &p_path) :
			f(FileAccess::open(p_path, FileAccess::READ)) {
		loader.local_path = resource_loader_internal::localize_path(p_path);
		loader.res_path = loader.local_path;
	}
};
} // namespace

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	HeaderQuery q(p_path);
	if (q.f.is_null()) {
		return String();
	}
	const String r = q.loader.recognize(q.f);
	return String(ClassDB::get_compatibility_remapped_class(StringName(r)));
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	HeaderQuery q(p_path);
	return q.f.is_null() ? String() : q.loader.recognize_script_class(q.f);
}

ResourceUID::ID ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	if (!ClassDB::is_resource_extension(StringName(p_path.get_extension().to_lower()))) {
		return ResourceUID::INVALID_ID;
	}
	HeaderQuery q(p_path);
	if (q.f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	q.loader.open(q.f, true);
	return q.loader.error == OK ? q.loader.uid : ResourceUID::INVALID_ID;
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	HeaderQuery q(p_path);
	ERR_FAIL_COND_MSG(q.f.is_null(), "Cannot open file '" + p_path + "'.");
	q.loader.get_dependencies(q.f, p_dependencies, p_add_types);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	HeaderQuery q(p_path);
	ERR_FAIL_COND_MSG(q.f.is_null(), "Cannot open file '" + p_path + "'.");
	q.loader.get_classes_used(q.f, r_classes);
	// The node types and node property classes of packed scenes come with
	// the packed scene class.
}
