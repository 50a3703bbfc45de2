#include "core/io/file_access_compressed.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

#include <cstring>

namespace {

constexpr uint64_t MAX_CONTENTS = 0xFFFFFFFFu; // the 32-bit total size field
constexpr uint64_t HEADER_SIZE = 16; // magic, mode, block size, total
constexpr uint64_t WRITE_START_CAPACITY = 256;

} // namespace

void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	magic = p_magic.ascii().get_data();
	magic = magic.rpad(4).substr(0, 4);
	mode = p_mode;
	block_size = p_block_size;
}

int64_t FileAccessCompressed::_block_content_size(int64_t p_block) const {
	if (p_block == read_block_count - 1) {
		return int64_t(read_total % block_size);
	}
	return int64_t(block_size);
}

Error FileAccessCompressed::_load_block(int64_t p_block) const {
	read_block = p_block;
	block_failed = true;
	const ReadBlock &rb = read_blocks[p_block];
	if (f->get_buffer(comp_buffer.ptrw(), uint64_t(rb.csize)) != uint64_t(rb.csize)) {
		return ERR_FILE_CORRUPT;
	}
	// A block must give exactly its share of the contents: a decoder that
	// reports failure (-1, or 0 for FastLZ) or a short block are both corrupt.
	const int64_t expected = _block_content_size(p_block);
	const int64_t max = read_block_count == 1 ? int64_t(read_total) : int64_t(block_size);
	const int64_t ret = Compression::decompress(buffer.ptrw(), max, comp_buffer.ptr(), rb.csize, mode);
	if (ret != expected) {
		return ERR_FILE_CORRUPT;
	}
	read_block_size = expected;
	block_failed = false;
	return OK;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	f = p_base;
	writing = false;
	close_error = OK;

	const uint32_t mode_value = f->get_32();
	block_size = f->get_32();
	read_total = f->get_32();
	const uint64_t file_length = f->get_length();
	uint64_t offset = f->get_position();
	if (f->eof_reached() || offset > file_length) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is truncated.");
	}
	if (block_size == 0) {
		const String path = f->get_path();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", path));
	}
	if (mode_value > uint32_t(Compression::MODE_BROTLI)) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file names an unknown compression mode.");
	}
	mode = Compression::Mode(mode_value);

	// The size table must fit in the file before anything is allocated for it.
	const uint64_t count = read_total / block_size + 1;
	if (count * 4 > file_length - offset) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is corrupt: its block table runs past the end.");
	}
	read_blocks.resize(int64_t(count));
	offset += count * 4;
	int64_t max_csize = 0;
	for (uint64_t i = 0; i < count; i++) {
		ReadBlock rb;
		rb.csize = f->get_32();
		rb.offset = offset;
		if (uint64_t(rb.csize) > file_length - offset) {
			read_blocks.clear();
			f.unref();
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is corrupt: a block runs past the end.");
		}
		offset += uint64_t(rb.csize);
		max_csize = MAX(max_csize, rb.csize);
		read_blocks.write[int64_t(i)] = rb;
	}

	comp_buffer.resize(MAX<int64_t>(max_csize, 1));
	// A block holds at most this much; never an empty buffer, so the decoders
	// always get a real destination.
	const uint64_t largest = count == 1 ? read_total : block_size;
	if (buffer.resize(int64_t(MAX<uint64_t>(largest, 1))) != OK) {
		read_blocks.clear();
		comp_buffer.clear();
		f.unref();
		ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, "Compressed file's block does not fit in memory.");
	}
	read_eof = false;
	at_end = false;
	read_block_count = int64_t(count);
	read_pos = 0;
	if (_load_block(0) != OK) {
		read_blocks.clear();
		comp_buffer.clear();
		buffer.clear();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is corrupt.");
	}
	return OK;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();
	close_error = OK;

	if (p_mode_flags & WRITE) {
		// Refused before the target is opened (and truncated): the contents
		// could never be written at close.
		ERR_FAIL_COND_V_MSG(mode == Compression::MODE_BROTLI || uint32_t(mode) > uint32_t(Compression::MODE_BROTLI), ERR_UNAVAILABLE, "Compressed files can't be written in this compression mode.");
		ERR_FAIL_COND_V_MSG(block_size == 0, ERR_UNCONFIGURED, "Compressed file needs a block size before it is written.");
	}

	Error err = OK;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	if (p_mode_flags & WRITE) {
		buffer.clear();
		writing = true;
		write_pos = 0;
		write_max = 0;
		write_buffer_size = WRITE_START_CAPACITY;
		buffer.resize(int64_t(write_buffer_size));
		return OK;
	}

	char rmagic[5] = {};
	f->get_buffer(reinterpret_cast<uint8_t *>(rmagic), 4);
	if (magic != String(rmagic)) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}
	return open_after_magic(f);
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}
	if (writing) {
		bool ok = true;
		const CharString mg = magic.ascii();
		ok = f->store_buffer(reinterpret_cast<const uint8_t *>(mg.get_data()), 4) && ok;
		ok = f->store_32(uint32_t(mode)) && ok;
		ok = f->store_32(block_size) && ok;
		ok = f->store_32(uint32_t(write_max)) && ok;

		const uint64_t count = write_max / block_size + 1;
		for (uint64_t i = 0; i < count; i++) {
			ok = f->store_32(0) && ok;
		}

		Vector<uint32_t> sizes;
		const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(count == 1 ? write_max : block_size), mode);
		Vector<uint8_t> cblock;
		bool compressed = bound > 0 && cblock.resize(bound) == OK;
		for (uint64_t i = 0; compressed && i < count; i++) {
			const uint64_t bs = i == count - 1 ? write_max % block_size : block_size;
			const int64_t compressed_size = Compression::compress(cblock.ptrw(), buffer.ptr() + i * block_size, int64_t(bs), mode);
			if (compressed_size < 0) {
				compressed = false;
				break;
			}
			ok = f->store_buffer(cblock.ptr(), uint64_t(compressed_size)) && ok;
			sizes.push_back(uint32_t(compressed_size));
		}

		if (compressed) {
			f->seek(HEADER_SIZE);
			for (int64_t i = 0; i < sizes.size(); i++) {
				ok = f->store_32(sizes[i]) && ok;
			}
			f->seek_end();
			ok = f->store_buffer(reinterpret_cast<const uint8_t *>(mg.get_data()), 4) && ok;
		}
		if (!compressed) {
			ERR_PRINT("FileAccessCompressed: Error compressing data.");
			close_error = ERR_FILE_CANT_WRITE;
		} else if (!ok) {
			ERR_PRINT(vformat("FileAccessCompressed: Error writing compressed file '%s'.", f->get_path()));
			close_error = ERR_FILE_CANT_WRITE;
		}
		writing = false;
		write_pos = 0;
		write_max = 0;
		write_buffer_size = 0;
	} else {
		comp_buffer.clear();
		read_blocks.clear();
	}
	buffer.clear();
	f.unref();
}

void FileAccessCompressed::close() {
	_close();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	return f.is_valid() ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
	return f.is_valid() ? f->get_path_absolute() : String();
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_pos = p_position;
		return;
	}
	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		at_end = true;
		return;
	}
	at_end = false;
	read_eof = false;
	const int64_t block = int64_t(p_position / block_size);
	if (block != read_block || block_failed) {
		f->seek(read_blocks[block].offset);
		const Error err = _load_block(block);
		ERR_FAIL_COND_MSG(err != OK, "Compressed file is corrupt.");
	}
	read_pos = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	seek(uint64_t(int64_t(writing ? write_max : read_total) + p_position));
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_pos;
	}
	return uint64_t(read_block) * block_size + read_pos;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return !writing && read_eof;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, 0);
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, 0, "File has not been opened in read mode.");

	if (at_end) {
		read_eof = true;
		return 0;
	}
	if (block_failed) {
		// Never serve what a failed block left in the buffer: load it again.
		f->seek(read_blocks[read_block].offset);
		const Error err = _load_block(read_block);
		ERR_FAIL_COND_V_MSG(err != OK, 0, "Compressed file is corrupt.");
	}
	uint64_t copied = 0;
	for (;;) {
		// Step past exhausted blocks; the last one ends the contents.
		while (read_pos >= uint64_t(read_block_size)) {
			if (read_block + 1 >= read_block_count) {
				at_end = true;
				// One byte short is not yet past the end: the next read is.
				if (p_length - copied >= 2) {
					read_eof = true;
				}
				return copied;
			}
			const Error err = _load_block(read_block + 1);
			ERR_FAIL_COND_V_MSG(err != OK, 0, "Compressed file is corrupt.");
			read_pos = 0;
		}
		if (copied == p_length) {
			return copied;
		}
		const uint64_t n = MIN(p_length - copied, uint64_t(read_block_size) - read_pos);
		memcpy(p_dst + copied, buffer.ptr() + read_pos, size_t(n));
		copied += n;
		read_pos += n;
	}
}

Error FileAccessCompressed::get_error() const {
	if (close_error != OK) {
		return close_error;
	}
	return read_eof ? ERR_FILE_EOF : OK;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	ERR_FAIL_COND_V_MSG(p_length > MAX_CONTENTS || write_pos > MAX_CONTENTS - p_length, false, "Compressed files hold less than 4 GiB.");

	const uint64_t end = write_pos + p_length;
	if (end > write_buffer_size) {
		const uint64_t capacity = next_power_of_2_64(end);
		ERR_FAIL_COND_V(buffer.resize(int64_t(capacity)) != OK, false);
		write_buffer_size = capacity;
	}
	write_max = MAX(write_max, end);
	memcpy(buffer.ptrw() + write_pos, p_src, size_t(p_length));
	write_pos = end;
	return true;
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

BitField<FileAccess::UnixPermissionFlags> FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? f->_get_unix_permissions(p_file) : BitField<UnixPermissionFlags>();
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) {
	return f.is_valid() ? f->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	return f.is_valid() ? f->_get_hidden_attribute(p_file) : false;
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? f->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	return f.is_valid() ? f->_get_read_only_attribute(p_file) : false;
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? f->_set_read_only_attribute(p_file, p_ro) : FAILED;
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
	return f.is_valid() ? FileAccess::get_size(p_file) : -1;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
