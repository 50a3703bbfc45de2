#include "core/io/file_access_memory.h"

#include "core/error_reporting/error_macros.h"

HashMap<String, Vector<uint8_t>> *FileAccessMemory::files = nullptr;

void FileAccessMemory::register_buffer(const String &p_name, const Vector<uint8_t> &p_data) {
	if (!files) {
		files = memnew((HashMap<String, Vector<uint8_t>>));
	}
	// Names are kept as given: the project settings that would make them
	// absolute are not part of the engine yet.
	(*files)[p_name] = p_data;
}

void FileAccessMemory::clear_registered() {
	if (files) {
		memdelete(files);
		files = nullptr;
	}
}

Ref<FileAccess> FileAccessMemory::create() {
	return memnew(FileAccessMemory);
}

// An empty buffer has no bytes to point at; it still opens, so reads reach
// the end at once instead of failing on a closed file forever.
static uint8_t empty_contents[1];

Error FileAccessMemory::open_buffer(uint8_t *p_data, uint64_t p_length) {
	ERR_FAIL_COND_V(p_data == nullptr && p_length != 0, ERR_INVALID_PARAMETER);
	data = p_data ? p_data : empty_contents;
	length = p_length;
	pos = 0;
	eof = false;
	return OK;
}

Error FileAccessMemory::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);
	const String name = fix_path(p_path);
	Vector<uint8_t> *E = files->getptr(name);
	ERR_FAIL_COND_V_MSG(!E, ERR_FILE_NOT_FOUND, "Can't find file '" + p_path + "'.");
	return open_buffer(E->ptrw(), uint64_t(E->size()));
}

bool FileAccessMemory::file_exists(const String &p_name) {
	return files && files->has(fix_path(p_name));
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND(p_position > length);
	pos = p_position;
	eof = false;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND((int64_t)length + p_position < 0);
	seek(uint64_t(int64_t(length) + p_position));
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return pos;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

uint64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, 0);
	ERR_FAIL_NULL_V(data, 0);

	const uint64_t left = length - pos;
	const uint64_t read = MIN(p_length, left);
	if (read < p_length) {
		WARN_PRINT("Reading less data than requested");
		eof = true;
	}
	memcpy(p_dst, &data[pos], size_t(read));
	pos += read;
	return read;
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	ERR_FAIL_NULL_V(data, false);

	const uint64_t left = length - pos;
	const uint64_t write = MIN(p_length, left);
	memcpy(&data[pos], p_src, size_t(write));
	pos += write;
	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}
