// FileAccessMemory: a FileAccess over a byte buffer in memory. The length
// never changes: writes past the end store what fits and fail. A buffer is
// attached directly (open_buffer; the caller keeps the bytes alive) or by
// name from the class-wide table of registered buffers (open_internal).
//
// The table is filled before files are opened from it and takes no lock;
// one handle is used by one thread at a time.
#pragma once

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"

class FileAccessMemory : public FileAccess {
	VXCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;
	// A read was cut short by the end of the buffer.
	mutable bool eof = false;

	static HashMap<String, Vector<uint8_t>> *files;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	// Stores a shared copy of p_data under p_name, replacing an earlier one.
	static void register_buffer(const String &p_name, const Vector<uint8_t> &p_data);
	static void clear_registered();
	static Ref<FileAccess> create();

	// Attaches p_data without copying it; the caller keeps it alive.
	virtual Error open_buffer(uint8_t *p_data, uint64_t p_length);

	FILE_ACCESS_FIXED_METADATA
	Error open_internal(const String &p_path, int p_mode_flags) override;

	bool is_open() const override { return data != nullptr; }
	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	// True once a read was cut short by the end, as for every file.
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override {}
	bool file_exists(const String &p_name) override;
};
