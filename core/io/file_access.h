// FileAccess: the engine's one file handle, whatever holds the bytes (the host
// file system, a mounted data pack, memory, a compressed or encrypted file).
//
// Callers get handles from the static `open` (or `create` + `open_internal`)
// and hold them through Ref<FileAccess>; the concrete class closes its file
// when the last reference goes. A read-only open asks the mounted data packs
// first (PackedData, core/io/file_access_pack.h), unless the path names the
// user data folder or an absolute host path; everything else goes to the
// factory registered for the path's access type.
//
// The concrete classes implement the pure byte operations (`get_buffer`,
// `store_buffer`, `seek`, ...); the value operations (integers in either byte
// order, halves, lines, CSV records, pascal strings, encoded values) are
// built on them here, so overriding `get_buffer` changes every read.
// Subclasses that override `get_buffer`/`store_buffer` should add
// `using FileAccess::get_buffer; using FileAccess::store_buffer;` to keep the
// array forms visible on the derived type.
//
// Threads: a handle takes no lock and is used by one thread at a time. The
// factory table is filled at start-up and only read afterwards; the last
// open error of the script-level opens is per thread.
#pragma once

#include <atomic>

#include "core/error_reporting/error_list.h"
#include "core/io/compression.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

class FileAccess : public RefCounted {
	VXCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES, // "res://", "uid://"
		ACCESS_USERDATA, // "user://"
		ACCESS_FILESYSTEM, // every other path
		ACCESS_PIPE, // "pipe://"
		ACCESS_MAX,
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// `open` skips the data packs; removed before open_internal sees the flags.
		BYPASS_PACKS = 16,
	};

	enum UnixPermissionFlags : int32_t {
		UNIX_EXECUTE_OTHER = 0x001,
		UNIX_WRITE_OTHER = 0x002,
		UNIX_READ_OTHER = 0x004,
		UNIX_EXECUTE_GROUP = 0x008,
		UNIX_WRITE_GROUP = 0x010,
		UNIX_READ_GROUP = 0x020,
		UNIX_EXECUTE_OWNER = 0x040,
		UNIX_WRITE_OWNER = 0x080,
		UNIX_READ_OWNER = 0x100,
		UNIX_RESTRICTED_DELETE = 0x200,
		UNIX_SET_GROUP_ID = 0x400,
		UNIX_SET_USER_ID = 0x800,
	};

	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = Compression::MODE_FASTLZ,
		COMPRESSION_DEFLATE = Compression::MODE_DEFLATE,
		COMPRESSION_ZSTD = Compression::MODE_ZSTD,
		COMPRESSION_GZIP = Compression::MODE_GZIP,
		COMPRESSION_BROTLI = Compression::MODE_BROTLI,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

private:
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool _is_temp = false;
	bool _temp_keep = false;
	String _temp_path;

	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_open_error;
	static inline std::atomic<bool> backup_save { false };

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	static PackedByteArray _get_file_as_bytes(const String &p_path) { return get_file_as_bytes(p_path, &last_open_error); }
	static String _get_file_as_string(const String &p_path) { return get_file_as_string(p_path, &last_open_error); }
	static Ref<FileAccess> _create_temp(ModeFlags p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	static Ref<FileAccess> _create_temp_compat(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false) { return _create_temp(ModeFlags(p_mode_flags), p_prefix, p_extension, p_keep); }

	// Script-facing forms without a result (older signatures).
	void _store_8_compat(uint8_t p_dest) { store_8(p_dest); }
	void _store_16_compat(uint16_t p_dest) { store_16(p_dest); }
	void _store_32_compat(uint32_t p_dest) { store_32(p_dest); }
	void _store_64_compat(uint64_t p_dest) { store_64(p_dest); }
	void _store_half_compat(float p_dest) { store_half(p_dest); }
	void _store_float_compat(float p_dest) { store_float(p_dest); }
	void _store_double_compat(double p_dest) { store_double(p_dest); }
	void _store_real_compat(float p_dest) { store_real(p_dest); }
	void _store_buffer_compat(const PackedByteArray &p_buffer) { store_buffer(p_buffer); }
	void _store_line_compat(const String &p_line) { store_line(p_line); }
	void _store_csv_line_compat(const Vector<String> &p_values, const String &p_delim = ",") { store_csv_line(p_values, p_delim); }
	void _store_string_compat(const String &p_string) { store_string(p_string); }
	void _store_var_compat(const Variant &p_var, bool p_full_objects = false) { store_var(p_var, p_full_objects); }
	void _store_pascal_string_compat(const String &p_string) { store_pascal_string(p_string); }
	String _get_as_text_compat(bool p_skip_cr = false) const;
	static Ref<FileAccess> _open_encrypted_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key) { return open_encrypted(p_path, p_mode_flags, p_key); }

protected:
	bool big_endian = false;
	bool reals_are_double = false;

	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// Metadata of the file at a path (already mapped by the caller's class).
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;
	virtual PackedByteArray _get_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data);
	virtual Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual PackedStringArray _get_extended_attributes_list(const String &p_file);

	// The native path for a path of this handle's access type: "\" becomes
	// "/", and a leading "res://" or "user://" is mapped to its folder.
	virtual String fix_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual uint64_t _get_access_time(const String &p_file) = 0;
	virtual int64_t _get_size(const String &p_file) = 0;
	virtual void set_access_type(AccessType p_access);

	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	// True once a read went past the end.
	virtual bool eof_reached() const = 0;

	// Fixed-width reads give 0 (or the bytes read, zero-padded) at the end.
	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual real_t get_real() const;

	// Bytes read, which is less than p_length at the end of the file.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	virtual String get_line() const;
	virtual String get_word() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	virtual String get_as_utf8_string() const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian() const { return big_endian; }
	// Set by readers of formats that record 64-bit reals: get_real reads 8 bytes.
	void set_reals_are_double(bool p_double) { reals_are_double = p_double; }
	bool get_reals_are_double() const { return reals_are_double; }

	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	// Every store gives false when not all bytes were accepted.
	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(real_t p_real);
	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	// A null p_src with a non-zero length is refused with false.
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;

	virtual void close() = 0;
	virtual bool file_exists(const String &p_name) = 0;
	virtual Error reopen(const String &p_path, int p_mode_flags);

	// Array and value forms over the byte operations.
	PackedByteArray get_buffer(int64_t p_length) const;
	bool store_buffer(const PackedByteArray &p_buffer);
	String get_as_text() const;
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	AccessType get_access_type() const { return _access_type; }

	// --- Static entry points --------------------------------------------------

	// Null (after the index report) for an access type outside 0..3, or when
	// no factory is registered.
	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static CreateFunc get_create_func(AccessType p_access);
	// Start-up only: the platform layer fills the table before any open.
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// An opened handle, or null with the error in r_error. READ opens of
	// resource and relative paths are answered by the data packs first.
	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	static bool exists(const String &p_name);
	static Error get_open_error() { return last_open_error; }

	// Save and swap: when on, the host file classes write a file opened for
	// WRITE to a temporary file beside it and swap it in on close, so a failed
	// save keeps the old file. Off at start; changed by scripts through OS.
	static void set_backup_save(bool p_enable) { backup_save = p_enable; }
	static bool is_backup_save_enabled() { return backup_save; }

	// These write the calling thread's open error; null on failure.
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);

	// Whole files. With r_error given, failures are silent and stored there.
	static PackedByteArray get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);

	// Lower-case hexadecimal digests; empty when the file cannot be opened.
	static String get_md5(const String &p_file);
	static String get_sha256(const String &p_file);
	static String get_multiple_md5(const Vector<String> &p_file);

	// A new file in the OS temporary folder, removed when the handle goes
	// unless p_keep. Refuses a name that already exists (file, link or folder).
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false, Error *r_error = nullptr);

	// Metadata: packed paths answer fixed values (see file_access.cpp).
	static uint64_t get_modified_time(const String &p_file);
	static uint64_t get_access_time(const String &p_file);
	static int64_t get_size(const String &p_file);
	static BitField<UnixPermissionFlags> get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);
	static PackedByteArray get_extended_attribute(const String &p_file, const String &p_attribute_name);
	static String get_extended_attribute_string(const String &p_file, const String &p_attribute_name);
	static Error set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data);
	static Error set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data);
	static Error remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	static PackedStringArray get_extended_attributes_list(const String &p_file);

	FileAccess() {}
	// Removes the temporary file of create_temp (after the concrete class
	// closed it) unless it was kept.
	virtual ~FileAccess();
};

// The metadata answers of files that live in a pack or in memory: no times,
// no size, no permissions or attributes, and nothing can be changed.
#define FILE_ACCESS_FIXED_METADATA                                                                                                         \
	BitField<FileAccess::UnixPermissionFlags> _get_unix_permissions(const String &p_file) override { return 0; }                           \
	Error _set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) override { return FAILED; } \
	bool _get_hidden_attribute(const String &p_file) override { return false; }                                                            \
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }                                  \
	bool _get_read_only_attribute(const String &p_file) override { return false; }                                                         \
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }                                   \
	uint64_t _get_modified_time(const String &p_file) override { return 0; }                                                               \
	uint64_t _get_access_time(const String &p_file) override { return 0; }                                                                 \
	int64_t _get_size(const String &p_file) override { return -1; }

VARIANT_ENUM_CAST(FileAccess::CompressionMode);
VARIANT_ENUM_CAST(FileAccess::ModeFlags);
VARIANT_ENUM_CAST(FileAccess::UnixPermissionFlags);
