#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

namespace {

// The engine version recorded in every pack.
constexpr uint32_t PACK_ENGINE_MAJOR = 4;
constexpr uint32_t PACK_ENGINE_MINOR = 6;
constexpr uint32_t PACK_ENGINE_PATCH = 1;
constexpr int PACK_RESERVED_WORDS = 16;

const char *const NOT_OPEN = "File must be opened before use.";

} // namespace

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pck_start", "pck_path", "alignment", "key", "encrypt_directory"), &PCKPacker::pck_start, 32, String(ZERO_KEY), false);
	ClassDB::bind_method(D_METHOD("add_file", "target_path", "source_path", "encrypt"), &PCKPacker::add_file, false);
	ClassDB::bind_method(D_METHOD("add_file_removal", "target_path"), &PCKPacker::add_file_removal);
	ClassDB::bind_method(D_METHOD("flush", "verbose"), &PCKPacker::flush, false);
}

String PCKPacker::_entry_path(const String &p_target_path) {
	return p_target_path.simplify_path().trim_prefix("res://");
}

bool PCKPacker::_pad(uint64_t p_alignment) {
	const uint64_t rem = file->get_position() % p_alignment;
	bool ok = true;
	for (uint64_t i = rem ? p_alignment - rem : 0; i > 0; i--) {
		ok = file->store_8(0) && ok;
	}
	return ok;
}

Error PCKPacker::_store_encrypted(const Vector<uint8_t> &p_data) {
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
	const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	fae->store_buffer(p_data.ptr(), uint64_t(p_data.size()));
	// Closing writes the block: digest, length, IV, ciphertext.
	fae->close();
	ERR_FAIL_COND_V(fae->get_error() == ERR_FILE_CANT_WRITE, ERR_FILE_CANT_WRITE);
	return OK;
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG(p_key.length() != 64 || !p_key.is_valid_hex_number(false), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	key = p_key.to_lower().hex_decode();
	ERR_FAIL_COND_V(key.size() != 32, ERR_CANT_CREATE);
	encrypt_directory = p_encrypt_directory;

	// A pack still open is abandoned without its directory.
	file.unref();
	file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", p_pck_path));

	alignment = p_alignment;
	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION_V3);
	file->store_32(PACK_ENGINE_MAJOR);
	file->store_32(PACK_ENGINE_MINOR);
	file->store_32(PACK_ENGINE_PATCH);
	file->store_32(PACK_RELATIVE_FILE_BASE | (encrypt_directory ? uint32_t(PACK_DIRECTORY_ENCRYPTED) : 0u));

	file_base_position = file->get_position();
	file->store_64(0);
	directory_offset_position = file->get_position();
	file->store_64(0);
	for (int i = 0; i < PACK_RESERVED_WORDS; i++) {
		file->store_32(0);
	}

	_pad(uint64_t(alignment));
	file_base = file->get_position();
	file->seek(file_base_position);
	file->store_64(file_base);
	file->seek(file_base);

	files.clear();
	return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, NOT_OPEN);

	Ref<FileAccess> source = FileAccess::open(p_source_path, FileAccess::READ);
	if (source.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	// Size, bytes and digest all come from this one read, so the entry
	// always describes exactly the bytes written.
	const uint64_t length = source->get_length();
	Vector<uint8_t> data;
	ERR_FAIL_COND_V(data.resize(int64_t(length)) != OK, ERR_OUT_OF_MEMORY);
	const uint64_t got = length ? source->get_buffer(data.ptrw(), length) : 0;
	ERR_FAIL_COND_V_MSG(got != length, ERR_FILE_CANT_READ, vformat("Can't read the whole of '%s'.", p_source_path));
	source.unref();

	PackEntry pf;
	pf.path = _entry_path(p_target_path);
	pf.source_path = p_source_path;
	pf.offset = file->get_position();
	pf.size = length;
	pf.encrypted = p_encrypt;
	CryptoCore::md5(data.ptr(), size_t(length), pf.md5);

	if (p_encrypt) {
		const Error err = _store_encrypted(data);
		if (err != OK) {
			return err;
		}
	} else {
		ERR_FAIL_COND_V(!file->store_buffer(data.ptr(), length), ERR_FILE_CANT_WRITE);
	}
	ERR_FAIL_COND_V(!_pad(uint64_t(alignment)), ERR_FILE_CANT_WRITE);

	files.push_back(pf);
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, NOT_OPEN);

	PackEntry pf;
	pf.path = _entry_path(p_target_path);
	pf.offset = file->get_position();
	pf.removal = true;
	files.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, NOT_OPEN);

	_pad(uint64_t(alignment));
	const uint64_t directory_offset = file->get_position();
	file->seek(directory_offset_position);
	file->store_64(directory_offset);
	file->seek(directory_offset);

	file->store_32(uint32_t(files.size()));

	// The records, collected whole so that an encrypted directory is one
	// block.
	Vector<uint8_t> records;
	auto append = [&records](const uint8_t *p_bytes, uint32_t p_count) {
		for (uint32_t j = 0; j < p_count; j++) {
			records.push_back(p_bytes[j]);
		}
	};
	for (int i = 0; i < files.size(); i++) {
		const PackEntry &pf = files[i];
		const CharString utf8 = pf.path.utf8();
		const uint32_t len = uint32_t(utf8.length());
		const uint32_t stored_len = (len + 3) & ~3u;
		const uint32_t flags = (pf.encrypted ? uint32_t(PACK_ENTRY_ENCRYPTED) : 0u) | (pf.removal ? uint32_t(PACK_ENTRY_REMOVAL) : 0u);
		uint8_t word[8];
		append(word, encode_uint32(stored_len, word));
		append(reinterpret_cast<const uint8_t *>(utf8.get_data()), len);
		for (uint32_t j = len; j < stored_len; j++) {
			records.push_back(0);
		}
		append(word, encode_uint64(pf.offset - file_base, word));
		append(word, encode_uint64(pf.size, word));
		append(pf.md5, 16);
		append(word, encode_uint32(flags, word));

		if (p_verbose) {
			const int percent = int(float(i) / float(files.size()) * 100.0f);
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", i, files.size(), percent, pf.source_path, pf.path));
		}
	}

	Error err = OK;
	if (encrypt_directory) {
		err = _store_encrypted(records);
	} else if (!file->store_buffer(records.ptr(), uint64_t(records.size()))) {
		err = ERR_FILE_CANT_WRITE;
	}
	// Closed either way: a retry or the destructor would otherwise append a
	// second directory after the count already written.
	file->close();
	file.unref();
	return err;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush(false);
	}
}
