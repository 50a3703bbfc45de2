// FileAccessWindows: the file handle of the local disk (resources outside the
// data pack, user data, settings, logs, absolute paths), over a C run-time
// stream opened with a wide path. Three platform policies on top of the byte
// operations:
// - reserved device names (con, prn, aux, nul, com0-9, lpt0-9, with any
//   extension, in any letter case) are refused;
// - save and swap (FileAccess::is_backup_save_enabled): a WRITE open writes to
//   "<target><number>.tmp" beside the target and close swaps it in, so a
//   failed or interrupted save leaves the old file whole;
// - extended attributes are alternate data streams ("file:name").
// Native paths are absolute, backslashed and carry "\\?\" unless they name a
// network share. A handle is used by one thread at a time; the reserved-name
// set is written only by initialize() and finalize().
#pragma once

#include "core/io/file_access.h"
#include "core/templates/hash_set.h"

#include <cstdio>

class FileAccessWindows : public FileAccess {
	VXCLASS(FileAccessWindows, FileAccess);

	FILE *f = nullptr;
	int mode_flags = 0;
	// 0 none, 1 read, 2 write: the direction switch of update streams.
	mutable int last_op = 0;
	mutable Error last_error = OK;
	String native_path;
	String given_path;
	// The final path of a pending safe save; empty otherwise.
	String target_path;

	static HashSet<String> reserved_names;

	void _close();
	void check_errors(bool p_write = false) const;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	static bool is_reserved_path(const String &p_path);
	// Native form of p_path (see the header comment).
	String resolve_path(const String &p_path) const;

	Error open_internal(const String &p_path, int p_mode_flags) override;
	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return given_path; }
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	// 0 (after the report) on a bad call.
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override { _close(); }

	bool file_exists(const String &p_name) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;
	BitField<FileAccess::UnixPermissionFlags> _get_unix_permissions(const String &p_file) override { return 0; }
	Error _set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	PackedByteArray _get_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) override;
	Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	PackedStringArray _get_extended_attributes_list(const String &p_file) override;

	// Start-up (fills the reserved names, raises the stream limit) and shut-down.
	static void initialize();
	static void finalize();

	~FileAccessWindows() override;
};
