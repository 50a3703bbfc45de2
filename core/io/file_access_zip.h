// Zip archives ("zip", "pcz") mounted as data packs, read through minizip.
//
// ZipArchive is the pack source: mounting reads an archive's directory and
// registers every entry under "res://"; each opened entry (FileAccessZip)
// opens the archive again for itself, so entries read independently and on
// different threads. Archives are read through FileAccess, so an archive
// inside a mounted pack works too. Positions and lengths are 64-bit
// throughout; a seek backwards in an entry restarts its decompression.
#pragma once

#include "core/io/file_access_pack.h"

struct ZipEntryRef {
	int package_index = -1;
	// Offset of the entry's directory record and its entry number.
	uint64_t pos_in_zip_directory = 0;
	uint64_t num_of_file = 0;
};

class ZipArchive : public PackSource {
	static ZipArchive *instance;

	Vector<String> package_paths;
	HashMap<String, ZipEntryRef> entries;

	// "res://" and the simplified path without its scheme, as entries are keyed.
	static String _entry_key(const String &p_path);

public:
	// Created on the first call; the registry deletes it with its sources.
	static ZipArchive *get_singleton();

	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file) override;

	bool file_exists(const String &p_name) const;
	// The archive opened again, with the entry open for reading; null after
	// a report. The caller closes it with close_handle.
	void *get_file_handle(const String &p_file) const;
	void close_handle(void *p_file) const;

	~ZipArchive() override;
};

class FileAccessZip : public FileAccess {
	VXCLASS(FileAccessZip, FileAccess);

	void *zfile = nullptr;
	uint64_t uncompressed_size = 0;
	mutable bool at_eof = false;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	FILE_ACCESS_FIXED_METADATA
	Error open_internal(const String &p_path, int p_mode_flags) override;

	bool is_open() const override { return zfile != nullptr; }
	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override;
	bool file_exists(const String &p_name) override { return false; }

	FileAccessZip(const String &p_path, const PackedFileEntry &p_file);
	~FileAccessZip() override { close(); }
};
