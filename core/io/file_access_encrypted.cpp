#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/variant/variant_glue.h"

#include <cstring>

namespace {

constexpr uint32_t ENCRYPTED_HEADER_MAGIC = 0x43455856; // "VXEC"

// Drawn IVs come from one generator for the process; its creation and every
// draw are serialised.
Mutex random_mutex;
CryptoCore::RandomGenerator *random_generator = nullptr;

uint64_t padded_to_block(uint64_t p_length) {
	return p_length % 16 ? p_length + 16 - p_length % 16 : p_length;
}

} // namespace

Error FileAccessEncrypted::_draw_random(uint8_t *r_bytes, size_t p_count) {
	MutexLock lock(random_mutex);
	if (!random_generator) {
		random_generator = memnew(CryptoCore::RandomGenerator);
		if (random_generator->init() != OK) {
			memdelete(random_generator);
			random_generator = nullptr;
			ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
		}
	}
	const Error err = random_generator->get_random_bytes(r_bytes, p_count);
	ERR_FAIL_COND_V(err != OK, err);
	return OK;
}

void FileAccessEncrypted::deinitialize() {
	MutexLock lock(random_mutex);
	if (random_generator) {
		memdelete(random_generator);
		random_generator = nullptr;
	}
}

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);

	pos = 0;
	at_eof = false;
	with_magic = p_with_magic;
	close_error = OK;

	if (p_mode == MODE_WRITE_AES256) {
		if (!p_iv.is_empty()) {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
		}
		data.clear();
		writing = true;
		key = p_key;
		if (p_iv.is_empty()) {
			iv.resize(16);
			const Error err = _draw_random(iv.ptrw(), 16);
			if (err != OK) {
				return err;
			}
		} else {
			iv = p_iv;
		}
		file = p_base;
		return OK;
	}
	ERR_FAIL_COND_V(p_mode != MODE_READ, ERR_INVALID_PARAMETER);

	writing = false;
	key = p_key;
	if (p_with_magic) {
		const uint32_t magic = p_base->get_32();
		ERR_FAIL_COND_V(magic != ENCRYPTED_HEADER_MAGIC, ERR_FILE_UNRECOGNIZED);
	}

	uint8_t md5d[16];
	p_base->get_buffer(md5d, 16);
	length = p_base->get_64();
	iv.resize(16);
	p_base->get_buffer(iv.ptrw(), 16);
	base = p_base->get_position();
	const uint64_t base_length = p_base->get_length();
	// Checked without forming base + length, which a forged length overflows.
	ERR_FAIL_COND_V(p_base->eof_reached() || base > base_length || length > base_length - base, ERR_FILE_CORRUPT);

	const uint64_t ds = padded_to_block(length);
	ERR_FAIL_COND_V(data.resize(int64_t(ds)) != OK, ERR_OUT_OF_MEMORY);
	const uint64_t blen = p_base->get_buffer(data.ptrw(), ds);
	if (blen != ds) {
		data.clear();
		ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);
	}

	{
		CryptoCore::AESContext ctx;
		ctx.set_encode_key(key.ptr(), 256);
		Vector<uint8_t> chain = iv;
		ctx.decrypt_cfb(size_t(ds), chain.ptrw(), data.ptr(), data.ptrw());
	}
	data.resize(int64_t(length));

	uint8_t hash[16];
	if (CryptoCore::md5(data.ptr(), size_t(data.size()), hash) != OK) {
		data.clear();
		ERR_FAIL_V_MSG(ERR_BUG, "Condition \"CryptoCore::md5(data.ptr(), data.size(), hash) != OK\" is true.");
	}
	if (String::md5(hash) != String::md5(md5d)) {
		data.clear();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	}

	file = p_base;
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int i = 0; i < 32; i++) {
		key_md5.write[i] = uint8_t(cs[i]);
	}
	return open_and_parse(p_base, key_md5, p_mode);
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}
	if (writing) {
		const uint64_t len = uint64_t(data.size());
		uint8_t hash[16];
		if (CryptoCore::md5(data.ptr(), size_t(len), hash) != OK) {
			ERR_PRINT("Condition \"CryptoCore::md5(data.ptr(), data.size(), hash) != OK\" is true.");
			close_error = ERR_FILE_CANT_WRITE;
			return;
		}
		const uint64_t padded = padded_to_block(len);
		Vector<uint8_t> block = data;
		if (block.resize(int64_t(padded)) != OK) {
			ERR_PRINT("Encrypted file can't be written: out of memory.");
			close_error = ERR_FILE_CANT_WRITE;
			return;
		}
		if (padded > len) {
			memset(block.ptrw() + len, 0, size_t(padded - len));
		}

		CryptoCore::AESContext ctx;
		ctx.set_encode_key(key.ptr(), 256);
		bool ok = true;
		if (with_magic) {
			ok = file->store_32(ENCRYPTED_HEADER_MAGIC) && ok;
		}
		ok = file->store_buffer(hash, 16) && ok;
		ok = file->store_64(len) && ok;
		ok = file->store_buffer(iv.ptr(), 16) && ok;
		Vector<uint8_t> chain = iv;
		ctx.encrypt_cfb(size_t(padded), chain.ptrw(), block.ptr(), block.ptrw());
		if (padded) {
			ok = file->store_buffer(block.ptr(), padded) && ok;
		}
		data.clear();
		if (!ok) {
			ERR_PRINT(vformat("Encrypted file '%s' could not be written completely.", file->get_path()));
			close_error = ERR_FILE_CANT_WRITE;
		}
	}
	file.unref();
}

void FileAccessEncrypted::close() {
	_close();
}

String FileAccessEncrypted::get_path() const {
	return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
	return file.is_valid() ? file->get_path_absolute() : String();
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	pos = MIN(p_position, uint64_t(data.size()));
	at_eof = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(uint64_t(int64_t(get_length()) + p_position));
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, 0, "File has not been opened in read mode.");
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, 0);
	const uint64_t left = uint64_t(data.size()) - pos;
	const uint64_t to_copy = MIN(p_length, left);
	if (to_copy) {
		memcpy(p_dst, data.ptr() + pos, size_t(to_copy));
	}
	pos += to_copy;
	if (to_copy < p_length) {
		at_eof = true;
	}
	return to_copy;
}

Error FileAccessEncrypted::get_error() const {
	if (close_error != OK) {
		return close_error;
	}
	return at_eof ? ERR_FILE_EOF : OK;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	ERR_FAIL_COND_V(p_length > uint64_t(INT64_MAX) - pos, false);
	if (pos + p_length >= uint64_t(data.size())) {
		ERR_FAIL_COND_V(data.resize(int64_t(pos + p_length)) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, size_t(p_length));
	pos += p_length;
	return true;
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

BitField<FileAccess::UnixPermissionFlags> FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? file->_get_unix_permissions(p_file) : BitField<UnixPermissionFlags>();
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) {
	return file.is_valid() ? file->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	return file.is_valid() ? file->_get_hidden_attribute(p_file) : false;
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? file->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	return file.is_valid() ? file->_get_read_only_attribute(p_file) : false;
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? file->_set_read_only_attribute(p_file, p_ro) : FAILED;
}

uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
	return file.is_valid() ? FileAccess::get_size(p_file) : -1;
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}
