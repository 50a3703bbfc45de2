// Stands in for platform/windows (the platform's file and directory classes):
// FileAccess and DirAccess over POSIX calls, so tests read and write real
// host files. The test main installs them as the factories of every access
// type ("pipe://" excepted). Linux meanings: a name starting with "." is
// hidden, read-only means no owner write bit, extended attributes live in the
// "user." namespace.
#pragma once

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include <cstdio>
#include <dirent.h>

class FileAccessPosix : public FileAccess {
	VXCLASS(FileAccessPosix, FileAccess);

	FILE *f = nullptr;
	int flags = 0;
	String path;
	String path_src;
	mutable Error last_error = OK;

	void _close();

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	uint32_t _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	PackedByteArray _get_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) override;
	Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	PackedStringArray _get_extended_attributes_list(const String &p_file) override;

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return path_src; }
	String get_path_absolute() const override { return path; }
	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override { _close(); }
	bool file_exists(const String &p_path) override;

	~FileAccessPosix() override { _close(); }
};

class DirAccessPosix : public DirAccess {
	VXCLASS(DirAccessPosix, DirAccess);

	DIR *dir_stream = nullptr;
	bool _cisdir = false;
	bool _cishidden = false;
	String current_dir;

	// p_path as a host path: the root prefixes mapped, relative paths joined
	// to the current directory.
	String _host_path(const String &p_path) const;

public:
	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override { return _cisdir; }
	bool current_is_hidden() const override { return _cishidden; }
	void list_dir_end() override;

	int get_drive_count() override { return 0; }
	String get_drive(int p_drive) override { return String(); }

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(String p_dir) override;

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;
	uint64_t get_space_left() override;

	Error rename(String p_from, String p_to) override;
	Error remove(String p_name) override;

	bool is_link(String p_file) override;
	String read_link(String p_file) override;
	Error create_link(String p_source, String p_target) override;

	String get_filesystem_type() const override { return String(); }

	DirAccessPosix();
	~DirAccessPosix() override { list_dir_end(); }
};

// Installs both classes for every access type they serve.
void install_posix_file_access();
