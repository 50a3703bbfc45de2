// FileAccessCompressed: a file stored as independently compressed blocks
// inside another file, for "VCPF" files (open_compressed) and "RSCC" binary
// resources.
//
// Layout (u32 little-endian): magic, mode, block size, total size, then
// N = total / block size + 1 compressed block sizes, the blocks in order, and
// the magic again. Every block holds block-size bytes except the last, which
// holds total mod block size (possibly none).
//
// Reading checks the whole block table against the file's length when it
// opens, then keeps one compressed and one decompressed block in memory and
// decompresses a block only when a read or seek reaches it; every block must
// decompress to exactly its size. Writing collects the contents in memory
// (growing by powers of two) and compresses once, at close; the contents stay
// below 4 GiB (the size field is 32 bits), and a close that cannot compress or
// write reports it and leaves get_error() at ERR_FILE_CANT_WRITE.
//
// One thread at a time per handle.
#pragma once

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	VXCLASS(FileAccessCompressed, FileAccess);

	struct ReadBlock {
		int64_t csize = 0;
		uint64_t offset = 0;
	};

	Compression::Mode mode = Compression::MODE_ZSTD;
	bool writing = false;
	uint64_t write_pos = 0;
	uint64_t write_buffer_size = 0;
	uint64_t write_max = 0;
	uint32_t block_size = 0;
	mutable bool read_eof = false;
	mutable bool at_end = false;

	mutable Vector<uint8_t> comp_buffer;
	mutable int64_t read_block = 0;
	int64_t read_block_count = 0;
	mutable int64_t read_block_size = 0;
	mutable uint64_t read_pos = 0;
	// The block at read_block failed to load: its buffer holds nothing valid.
	mutable bool block_failed = false;
	Vector<ReadBlock> read_blocks;
	uint64_t read_total = 0;

	String magic = "VCMP";
	mutable Vector<uint8_t> buffer;
	Ref<FileAccess> f;
	// Set by a close that could not write the file; cleared by the next open.
	Error close_error = OK;

	// Bytes of contents in block p_block.
	int64_t _block_content_size(int64_t p_block) const;
	// Reads and decompresses block p_block (the file is positioned at it).
	Error _load_block(int64_t p_block) const;
	void _close();

public:
	// Must precede an open for writing. The magic is cut or space-padded to
	// four ASCII characters.
	void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block_size = 4096);

	// Takes over a file positioned right after the magic.
	Error open_after_magic(Ref<FileAccess> p_base);

	Error open_internal(const String &p_path, int p_mode_flags) override;
	bool is_open() const override;
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;
	// Bytes read; 0 after a report on misuse or a corrupt block.
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_name) override;

	BitField<FileAccess::UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

	FileAccessCompressed() {}
	~FileAccessCompressed() override;
};
