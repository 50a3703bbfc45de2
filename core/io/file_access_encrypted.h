// FileAccessEncrypted: a file whose contents are stored encrypted with
// AES-256 in CFB-128 mode inside another, already opened file, for encrypted
// pack entries, encrypted configuration files and open_encrypted.
//
// Layout (from the wrapped file's position at open): the magic "VXEC" as a
// u32 (when the opener asks for it), the MD5 of the plain contents (16 bytes),
// the plain length (u64), the IV (16 bytes), then the plain contents
// zero-padded to a multiple of 16 and encrypted. Nothing after the ciphertext
// is read, so many such files may lie back to back.
//
// The whole plain contents live in memory: reading decrypts and checks
// everything at open; writing collects everything and encrypts it at close
// (or destruction). A close that cannot write reports it and leaves
// get_error() at ERR_FILE_CANT_WRITE.
//
// Threads: one thread at a time per handle. The class-wide random generator
// that draws IVs is created on first need and used under its own lock, so
// handles on different threads may open for writing at once.
#pragma once

#include "core/io/file_access.h"

class FileAccessEncrypted : public FileAccess {
	VXCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		MODE_READ,
		MODE_WRITE_AES256,
		MODE_MAX
	};

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file;
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool at_eof = false;
	bool with_magic = true;
	// Set by a close that could not write the file; cleared by the next open.
	Error close_error = OK;

	// Draws p_count bytes from the class-wide generator, creating it first.
	static Error _draw_random(uint8_t *r_bytes, size_t p_count);
	void _close();

public:
	// p_key is 32 bytes; p_iv is empty (drawn at random) or 16 bytes and is
	// used only when writing. Fails without keeping p_base.
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the 32 ASCII bytes of the lower-case hexadecimal MD5 of the
	// password; the file carries the magic.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	Error open_internal(const String &p_path, int p_mode_flags) override { return OK; }
	bool is_open() const override { return file.is_valid(); }
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return uint64_t(data.size()); }
	bool eof_reached() const override { return at_eof; }

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;
	// Bytes read; 0 after a report on misuse.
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

	// Shutdown: deletes the class-wide random generator.
	static void deinitialize();

	FileAccessEncrypted() {}
	~FileAccessEncrypted() override;
};
