// FileAccess core: factories, opening through the data packs, path mapping,
// and the static whole-file, digest, temporary-file and metadata operations.
// The value reads and writes are in file_access_values.cpp, the script
// bindings in file_access_bind.cpp.
#include "core/io/file_access.h"

#include "core/config/project_settings.h"

#include "core/crypto/crypto_core.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/io_paths_internal.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/variant_glue.h"

#if __has_include("core/io/file_access_compressed.h")
#include "core/io/file_access_compressed.h"
#define ORVEX_HAS_FILE_ACCESS_COMPRESSED 1
#endif
#if __has_include("core/io/file_access_encrypted.h")
#include "core/io/file_access_encrypted.h"
#define ORVEX_HAS_FILE_ACCESS_ENCRYPTED 1
#endif

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {};
thread_local Error FileAccess::last_open_error = OK;

namespace io_internal {

bool get_project_resource_dir(String &r_dir) {
	// Without a settings store or a project folder (a game run from its data
	// pack) "res://" paths are left unmapped.
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	r_dir = settings ? settings->get_resource_path() : String();
	return !r_dir.is_empty();
}

bool is_pack_lookup_path(const String &p_path) {
	// Packs only ever hold resource paths: "user://" files, other schemes
	// and absolute host paths go to the host, whatever a pack lists.
	if (p_path.begins_with("res://")) {
		return true;
	}
	return p_path.is_relative_path();
}

String map_root_prefix(const String &p_path, const char *p_prefix, const String &p_dir) {
	// Only the leading scheme is replaced; a "res:/" later in the path is
	// part of a file name.
	const String prefix = p_prefix;
	const String rest = p_path.substr(prefix.length());
	if (p_dir.is_empty()) {
		return rest;
	}
	if (p_dir.ends_with("/")) {
		return p_dir + rest;
	}
	return p_dir + "/" + rest;
}

} // namespace io_internal

// --- Factories and opening ----------------------------------------------------

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);

	Ref<FileAccess> ret = create_func[p_access]();
	if (ret.is_valid()) {
		ret->set_access_type(p_access);
	}
	return ret;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	AccessType access = ACCESS_FILESYSTEM;
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		access = ACCESS_RESOURCES;
	} else if (p_path.begins_with("user://")) {
		access = ACCESS_USERDATA;
	} else if (p_path.begins_with("pipe://")) {
		access = ACCESS_PIPE;
	}
	return create(access);
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
	if (int(p_access) < 0 || p_access >= ACCESS_MAX) {
		return nullptr;
	}
	return create_func[p_access];
}

void FileAccess::set_access_type(AccessType p_access) {
	_access_type = p_access;
}

Error FileAccess::reopen(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	if (!(p_mode_flags & WRITE) && !(p_mode_flags & BYPASS_PACKS) && io_internal::is_pack_lookup_path(p_path)) {
		PackedData *packs = PackedData::get_singleton();
		if (packs && !packs->is_disabled()) {
			// A packed path is answered by its pack, or fails: falling
			// through to a host file of the same name would read something
			// else than the pack holds.
			bool held = false;
			Ref<FileAccess> packed = packs->open_packed_file(p_path, &held);
			if (held) {
				if (r_error) {
					*r_error = packed.is_valid() ? OK : ERR_FILE_CANT_OPEN;
				}
				return packed;
			}
		}
	}

	Ref<FileAccess> ret = create_for_path(p_path);
	if (ret.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_CREATE;
		}
		return nullptr;
	}
	const Error err = ret->open_internal(p_path, p_mode_flags & ~BYPASS_PACKS);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return ret;
}

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> fa = open(p_path, p_mode_flags, &err);
	last_open_error = err;
	if (err != OK) {
		return nullptr;
	}
	return fa;
}

bool FileAccess::exists(const String &p_name) {
	if (io_internal::is_pack_lookup_path(p_name)) {
		PackedData *packs = PackedData::get_singleton();
		if (packs && !packs->is_disabled() && packs->contains_path(p_name)) {
			return true;
		}
	}
	Ref<FileAccess> f = create_for_path(p_name);
	if (f.is_null()) {
		return false;
	}
	return f->file_exists(p_name);
}

String FileAccess::fix_path(const String &p_path) const {
	String r_path = p_path.replace_char('\\', '/');

	switch (_access_type) {
		case ACCESS_RESOURCES: {
			String res_dir;
			if (!io_internal::get_project_resource_dir(res_dir)) {
				return r_path;
			}
			if (r_path.begins_with("uid://")) {
				// An id that is not registered names no file.
				const ResourceUID *uids = ResourceUID::get_singleton();
				const ResourceUID::ID uid = ResourceUID::text_to_id(r_path);
				r_path = (uids && uids->has_id(uid)) ? uids->get_id_path(uid) : String();
			}
			if (r_path.begins_with("res://")) {
				return io_internal::map_root_prefix(r_path, "res://", res_dir);
			}
			return r_path;
		}
		case ACCESS_USERDATA: {
			if (r_path.begins_with("user://")) {
				const String data_dir = OS::get_singleton()->get_user_data_dir();
				return io_internal::map_root_prefix(r_path, "user://", data_dir);
			}
			return r_path;
		}
		default:
			return r_path;
	}
}

// --- Compressed and encrypted files -------------------------------------------

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
#ifdef ORVEX_HAS_FILE_ACCESS_COMPRESSED
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("VCPF", (Compression::Mode)p_compress_mode, 4096);
	const Error err = fac->open_internal(p_path, p_mode_flags);
	last_open_error = err;
	if (err != OK) {
		return nullptr;
	}
	return fac;
#else
	// The block-compressed file class is not part of the engine yet.
	(void)p_path;
	(void)p_mode_flags;
	(void)p_compress_mode;
	last_open_error = ERR_UNAVAILABLE;
	return nullptr;
#endif
}

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	Error err = OK;
	Ref<FileAccess> f = open(p_path, p_mode_flags, &err);
	last_open_error = err;
	if (err != OK) {
		return nullptr;
	}
#ifdef ORVEX_HAS_FILE_ACCESS_ENCRYPTED
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse(f, p_key, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ, true, p_iv);
	last_open_error = err;
	if (err != OK) {
		return nullptr;
	}
	return fae;
#else
	// The encrypted file class is not part of the engine yet.
	(void)p_key;
	(void)p_iv;
	last_open_error = ERR_UNAVAILABLE;
	return nullptr;
#endif
}

Ref<FileAccess> FileAccess::open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	Error err = OK;
	Ref<FileAccess> f = open(p_path, p_mode_flags, &err);
	last_open_error = err;
	if (err != OK) {
		return nullptr;
	}
#ifdef ORVEX_HAS_FILE_ACCESS_ENCRYPTED
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse_password(f, p_pass, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ);
	last_open_error = err;
	if (err != OK) {
		return nullptr;
	}
	return fae;
#else
	(void)p_pass;
	last_open_error = ERR_UNAVAILABLE;
	return nullptr;
#endif
}

// --- Whole files and digests --------------------------------------------------

PackedByteArray FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = open(p_path, READ, r_error);
	if (f.is_null()) {
		if (!r_error) {
			ERR_FAIL_V_MSG(PackedByteArray(), "Can't open file from path '" + p_path + "'.");
		}
		return PackedByteArray();
	}
	PackedByteArray data;
	const uint64_t len = f->get_length();
	if (data.resize(int64_t(len)) != OK) {
		if (r_error) {
			*r_error = ERR_OUT_OF_MEMORY;
		}
		ERR_FAIL_V_MSG(PackedByteArray(), "Can't resize data to " + itos(int64_t(len)) + " elements.");
	}
	const uint64_t got = f->get_buffer(data.ptrw(), len);
	// A file that shrank under us gives what was read, not zero padding.
	if (got < len) {
		data.resize(int64_t(got));
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	const PackedByteArray array = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		if (!r_error) {
			ERR_FAIL_V_MSG(String(), "Can't get file as string from path '" + p_path + "'.");
		}
		return String();
	}
	String ret;
	ret.append_utf8((const char *)array.ptr(), int(array.size()));
	return ret;
}

namespace {

constexpr uint64_t DIGEST_CHUNK = 32768;

template <typename Ctx>
void digest_file(Ctx &p_ctx, const Ref<FileAccess> &p_f) {
	uint8_t step[DIGEST_CHUNK];
	while (true) {
		const uint64_t br = p_f->get_buffer(step, DIGEST_CHUNK);
		if (br > 0) {
			p_ctx.update(step, size_t(br));
		}
		if (br < DIGEST_CHUNK) {
			break;
		}
	}
}

} // namespace

String FileAccess::get_md5(const String &p_file) {
	Ref<FileAccess> f = open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	CryptoCore::MD5Context ctx;
	ctx.start();
	digest_file(ctx, f);
	uint8_t hash[16];
	ctx.finish(hash);
	return String::md5(hash);
}

String FileAccess::get_multiple_md5(const Vector<String> &p_file) {
	CryptoCore::MD5Context ctx;
	ctx.start();
	for (int i = 0; i < p_file.size(); i++) {
		Ref<FileAccess> f = open(p_file[i], READ);
		ERR_CONTINUE(f.is_null());
		digest_file(ctx, f);
	}
	uint8_t hash[16];
	ctx.finish(hash);
	return String::md5(hash);
}

String FileAccess::get_sha256(const String &p_file) {
	Ref<FileAccess> f = open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	CryptoCore::SHA256Context ctx;
	ctx.start();
	digest_file(ctx, f);
	uint8_t hash[32];
	ctx.finish(hash);
	return String::hex_encode_buffer(hash, 32);
}

// --- Temporary files ------------------------------------------------------------

namespace {

String temp_stamp() {
	const String stamp = Time::get_singleton()->get_datetime_string_from_system().replace("-", "").replace("T", "").replace(":", "");
	return stamp + itos(int64_t(Time::get_singleton()->get_ticks_usec()));
}

// Something (a file, a folder, a link, even a dangling one) has this name.
bool name_taken(const String &p_path) {
	if (DirAccess::exists(p_path) || FileAccess::exists(p_path)) {
		return true;
	}
	Ref<DirAccess> da = DirAccess::create_for_path(p_path);
	return da.is_valid() && da->is_link(p_path);
}

} // namespace

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary file";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: \"%s\" is not a valid prefix.", ERROR_COMMON_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: \"%s\" is not a valid extension.", ERROR_COMMON_PREFIX, p_extension));
	}

	const String extension = p_extension.trim_prefix(".");
	const String stamp = temp_stamp();
	String path;
	for (uint32_t attempt = 0;; attempt++) {
		String name = p_prefix.is_empty() ? String() : p_prefix + "-";
		name += stamp;
		if (attempt > 0) {
			name += itos(attempt);
		}
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = OS::get_singleton()->get_temp_dir().path_join(name);
		if (!name_taken(path)) {
			break;
		}
	}

	Error err = OK;
	{
		Ref<FileAccess> f = open(path, WRITE, &err);
		if (err != OK) {
			if (r_error) {
				*r_error = err;
			}
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: could not create \"%s\".", ERROR_COMMON_PREFIX, path));
		}
		f->flush();
	}

	Ref<FileAccess> ret = open(path, p_mode_flags, &err);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: could not open \"%s\".", ERROR_COMMON_PREFIX, path));
	}
	ret->_is_temp = true;
	ret->_temp_keep = p_keep;
	ret->_temp_path = ret->get_path_absolute();
	if (r_error) {
		*r_error = OK;
	}
	return ret;
}

Ref<FileAccess> FileAccess::_create_temp(ModeFlags p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &last_open_error);
}

FileAccess::~FileAccess() {
	if (_is_temp && !_temp_keep && !_temp_path.is_empty() && FileAccess::exists(_temp_path)) {
		DirAccess::remove_absolute(_temp_path);
	}
}

// --- Metadata ---------------------------------------------------------------------

namespace {

// The path names a packed file or a packed directory.
bool is_packed(const String &p_file) {
	PackedData *packs = PackedData::get_singleton();
	if (!packs || packs->is_disabled() || !io_internal::is_pack_lookup_path(p_file)) {
		return false;
	}
	if (packs->contains_path(p_file)) {
		return true;
	}
	Ref<DirAccessPack> da;
	da.instantiate();
	return da->change_dir(p_file) == OK;
}

Ref<FileAccess> create_for_metadata(const String &p_file) {
	Ref<FileAccess> fa = FileAccess::create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), nullptr, "Cannot create FileAccess for path '" + p_file + "'.");
	return fa;
}

// Packed paths answer p_packed; other paths ask a host handle through
// p_query, or give p_fail when none can be made.
template <typename R, typename Q>
R metadata(const String &p_file, R p_packed, R p_fail, Q p_query) {
	if (is_packed(p_file)) {
		return p_packed;
	}
	Ref<FileAccess> fa = create_for_metadata(p_file);
	return fa.is_valid() ? p_query(fa.ptr()) : p_fail;
}

} // namespace

uint64_t FileAccess::get_modified_time(const String &p_file) {
	return metadata<uint64_t>(p_file, 0, 0, [&](FileAccess *p_fa) { return p_fa->_get_modified_time(p_file); });
}

uint64_t FileAccess::get_access_time(const String &p_file) {
	return metadata<uint64_t>(p_file, 0, 0, [&](FileAccess *p_fa) { return p_fa->_get_access_time(p_file); });
}

int64_t FileAccess::get_size(const String &p_file) {
	if (is_packed(p_file)) {
		const PackedFileEntry *e = PackedData::get_singleton()->get_entry(p_file);
		if (!e || e->offset == 0) {
			return -1;
		}
		return int64_t(e->size);
	}
	Ref<FileAccess> fa = create_for_metadata(p_file);
	return fa.is_valid() ? fa->_get_size(p_file) : -1;
}

BitField<FileAccess::UnixPermissionFlags> FileAccess::get_unix_permissions(const String &p_file) {
	return metadata<BitField<UnixPermissionFlags>>(p_file, 0, 0, [&](FileAccess *p_fa) { return p_fa->_get_unix_permissions(p_file); });
}

Error FileAccess::set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return metadata<Error>(p_file, ERR_UNAVAILABLE, ERR_CANT_CREATE, [&](FileAccess *p_fa) { return p_fa->_set_unix_permissions(p_file, p_permissions); });
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	return metadata<bool>(p_file, false, false, [&](FileAccess *p_fa) { return p_fa->_get_hidden_attribute(p_file); });
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	return metadata<Error>(p_file, ERR_UNAVAILABLE, ERR_CANT_CREATE, [&](FileAccess *p_fa) { return p_fa->_set_hidden_attribute(p_file, p_hidden); });
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	return metadata<bool>(p_file, false, false, [&](FileAccess *p_fa) { return p_fa->_get_read_only_attribute(p_file); });
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	return metadata<Error>(p_file, ERR_UNAVAILABLE, ERR_CANT_CREATE, [&](FileAccess *p_fa) { return p_fa->_set_read_only_attribute(p_file, p_ro); });
}

PackedByteArray FileAccess::get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	return metadata<PackedByteArray>(p_file, PackedByteArray(), PackedByteArray(), [&](FileAccess *p_fa) { return p_fa->_get_extended_attribute(p_file, p_attribute_name); });
}

String FileAccess::get_extended_attribute_string(const String &p_file, const String &p_attribute_name) {
	const PackedByteArray data = get_extended_attribute(p_file, p_attribute_name);
	String ret;
	if (!data.is_empty()) {
		ret.append_utf8((const char *)data.ptr(), int(data.size()));
	}
	return ret;
}

Error FileAccess::set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	return metadata<Error>(p_file, ERR_UNAVAILABLE, ERR_CANT_CREATE, [&](FileAccess *p_fa) { return p_fa->_set_extended_attribute(p_file, p_attribute_name, p_data); });
}

Error FileAccess::set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data) {
	const CharString cs = p_data.utf8();
	PackedByteArray data;
	data.resize(cs.length());
	if (cs.length() > 0) {
		memcpy(data.ptrw(), cs.get_data(), size_t(cs.length()));
	}
	return set_extended_attribute(p_file, p_attribute_name, data);
}

Error FileAccess::remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	return metadata<Error>(p_file, ERR_UNAVAILABLE, ERR_CANT_CREATE, [&](FileAccess *p_fa) { return p_fa->_remove_extended_attribute(p_file, p_attribute_name); });
}

PackedStringArray FileAccess::get_extended_attributes_list(const String &p_file) {
	return metadata<PackedStringArray>(p_file, PackedStringArray(), PackedStringArray(), [&](FileAccess *p_fa) { return p_fa->_get_extended_attributes_list(p_file); });
}

PackedByteArray FileAccess::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	return PackedByteArray();
}

Error FileAccess::_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	return ERR_UNAVAILABLE;
}

Error FileAccess::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	return ERR_UNAVAILABLE;
}

PackedStringArray FileAccess::_get_extended_attributes_list(const String &p_file) {
	return PackedStringArray();
}
