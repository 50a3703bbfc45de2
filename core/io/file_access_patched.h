// FileAccessPatched: a packed file with delta patches applied. It holds the
// handle over the unpatched file; on the first operation that needs the
// content it reads it whole, applies every patch registered for its path in
// mounting order and serves the result from memory. A failed application is
// permanent until close: every later read fails at once.
#pragma once

#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"

class FileAccessPatched : public FileAccess {
	VXCLASS(FileAccessPatched, FileAccess);

	Ref<FileAccess> old_file;
	mutable Vector<uint8_t> patched_data;
	mutable Ref<FileAccessMemory> patched_file;
	mutable Error last_error = OK;

	Error _apply_patches() const;
	bool _try_apply_patches() const;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	// Nothing is read yet. ERR_FILE_CANT_OPEN when p_base is not open.
	Error attach(Ref<FileAccess> p_base);

	FILE_ACCESS_FIXED_METADATA
	Error open_internal(const String &p_path, int p_mode_flags) override { return ERR_UNAVAILABLE; }

	bool is_open() const override;
	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	// Changes the content in memory only.
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override;
	bool file_exists(const String &p_name) override;
};
