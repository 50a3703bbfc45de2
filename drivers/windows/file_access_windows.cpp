#include "drivers/windows/file_access_windows.h"

#include "drivers/windows/windows_paths.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"
#include "platform/windows/w32/w32.h"

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>

HashSet<String> FileAccessWindows::reserved_names;

namespace {

// How many temporary names a safe save or a case-only rename tries before it
// gives up (each try means the name was taken).
constexpr int TEMP_NAME_ATTEMPTS = 1000;
constexpr uint64_t FILETIME_UNIX_EPOCH = 116444736000000000ULL;

// Unix seconds of a FILETIME; 0 (false) before 1970.
bool filetime_to_unix(const FILETIME &p_time, uint64_t &r_seconds) {
	const uint64_t t = (uint64_t(p_time.dwHighDateTime) << 32) | p_time.dwLowDateTime;
	if (t < FILETIME_UNIX_EPOCH) {
		r_seconds = 0;
		return false;
	}
	r_seconds = t / 10000000ULL - 11644473600ULL;
	return true;
}

// The resolved path without a trailing backslash, unless it is just "\".
String trimmed_for_handle(const String &p_native) {
	if (p_native.ends_with("\\") && p_native != "\\") {
		return p_native.substr(0, p_native.length() - 1);
	}
	return p_native;
}

// An attribute name that stays one stream name: no separators, no colon.
bool is_valid_stream_name(const String &p_name) {
	return !p_name.is_empty() && p_name.find_char(':') == -1 && p_name.find_char('/') == -1 && p_name.find_char('\\') == -1;
}

} // namespace

bool FileAccessWindows::is_reserved_path(const String &p_path) {
	String file = p_path;
	const int slash = MAX(file.rfind_char('/'), file.rfind_char('\\'));
	if (slash >= 0) {
		file = file.substr(slash + 1);
	}
	file = file.to_lower();
	const int dot = file.find_char('.');
	if (dot >= 0) {
		file = file.substr(0, dot);
	}
	return reserved_names.has(file);
}

String FileAccessWindows::resolve_path(const String &p_path) const {
	const String path = fix_path(p_path);
	return windows_native_path(path, path.is_relative_path() ? windows_current_directory() : String());
}

String FileAccessWindows::get_path_absolute() const {
	return windows_engine_path(native_path);
}

Error FileAccessWindows::open_internal(const String &p_path, int p_mode_flags) {
	if (is_reserved_path(p_path)) {
		if (p_mode_flags != READ) {
			WARN_PRINT("The path :" + p_path + " is a reserved Windows system pipe, so it can't be used for creating files.");
		}
		return ERR_INVALID_PARAMETER;
	}

	_close();

	given_path = p_path;
	native_path = resolve_path(p_path);

	const char16_t *mode;
	switch (p_mode_flags) {
		case READ:
			mode = u"rb";
			break;
		case WRITE:
			mode = u"wb";
			break;
		case READ_WRITE:
			mode = u"rb+";
			break;
		case WRITE_READ:
			mode = u"wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}

	if (native_path.ends_with(":\\") || native_path.ends_with(":")) {
		return ERR_FILE_CANT_OPEN;
	}
	const DWORD attributes = GetFileAttributesW(native_path.utf16().get_data());
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		return ERR_FILE_CANT_OPEN;
	}

	const bool backup = is_backup_save_enabled();
	if (backup && p_mode_flags == WRITE) {
		// Write beside the target; close swaps the result in.
		uint64_t number = OS::get_singleton()->get_ticks_usec();
		bool created = false;
		for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; attempt++, number++) {
			const String candidate = native_path + String::num_uint64(number) + ".tmp";
			HANDLE handle = CreateFileW(candidate.utf16().get_data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (handle != INVALID_HANDLE_VALUE) {
				CloseHandle(handle);
				target_path = native_path;
				native_path = candidate;
				created = true;
				break;
			}
			const DWORD error = GetLastError();
			if (error != ERROR_FILE_EXISTS && error != ERROR_SHARING_VIOLATION) {
				break;
			}
		}
		if (!created) {
			last_error = ERR_FILE_CANT_WRITE;
			return FAILED;
		}
	}

	const int share = !backup ? _SH_DENYNO : (p_mode_flags == READ ? _SH_DENYWR : _SH_DENYRW);
	errno = 0;
	f = _wfsopen(native_path.utf16().get_data(), mode, share);
	if (!f) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		if (!target_path.is_empty()) {
			// The temporary file of a save that never started goes again.
			DeleteFileW(native_path.utf16().get_data());
			target_path = String();
		}
		return last_error;
	}
	last_error = OK;
	mode_flags = p_mode_flags;
	last_op = 0;
	return OK;
}

void FileAccessWindows::_close() {
	if (!f) {
		return;
	}
	// A write that failed earlier (the stream's error indicator) counts as
	// much as one failing at the final flush.
	bool written = fflush(f) == 0 && !ferror(f);
	written = fclose(f) == 0 && written;
	f = nullptr;
	if (target_path.is_empty()) {
		return;
	}
	if (!written) {
		// The new content may be incomplete: the old file stays.
		last_error = ERR_FILE_CANT_WRITE;
		ERR_PRINT("Safe save of '" + get_path_absolute() + "' failed while writing: the previous file is kept.");
		DeleteFileW(native_path.utf16().get_data());
		target_path = String();
		return;
	}
	const Char16String target = target_path.utf16();
	const Char16String source = native_path.utf16();
	bool rename_error = true;
	for (int attempt = 0; attempt < 1000 && rename_error; attempt++) {
		if (ReplaceFileW(target.get_data(), source.get_data(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr) || MoveFileW(source.get_data(), target.get_data())) {
			rename_error = false;
		} else {
			OS::get_singleton()->delay_usec(1000);
		}
	}
	target_path = String();
	ERR_FAIL_COND_MSG(rename_error, "Safe save failed. This may be a permissions problem, but also may happen because you are running a paranoid antivirus. If this is the case, please switch to Windows Defender or disable the 'safe save' option in editor settings. This makes it work, but increases the risk of file corruption in a crash.");
}

void FileAccessWindows::check_errors(bool p_write) const {
	ERR_FAIL_NULL(f);
	last_error = OK;
	if (ferror(f)) {
		if (p_write) {
			last_error = ERR_FILE_CANT_WRITE;
			return;
		}
		last_error = ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

void FileAccessWindows::seek(uint64_t p_position) {
	ERR_FAIL_NULL(f);
	if (fseeko(f, off_t(p_position), SEEK_SET) != 0) {
		check_errors();
	}
	last_op = 0;
}

void FileAccessWindows::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(f);
	if (fseeko(f, off_t(p_position), SEEK_END) != 0) {
		check_errors();
	}
	last_op = 0;
}

uint64_t FileAccessWindows::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const int64_t pos = ftello(f);
	if (pos < 0) {
		check_errors();
	}
	return uint64_t(pos);
}

uint64_t FileAccessWindows::get_length() const {
	ERR_FAIL_NULL_V(f, 0);
	// The file's size and the stream position (which covers bytes still in
	// the write buffer), without a seek: seeking would clear the end-of-file
	// indicator a reader is about to test.
	struct stat st;
	const int64_t pos = ftello(f);
	if (fstat(fileno(f), &st) != 0) {
		return pos < 0 ? 0 : uint64_t(pos);
	}
	return MAX(uint64_t(st.st_size), pos < 0 ? 0 : uint64_t(pos));
}

bool FileAccessWindows::eof_reached() const {
	return f && feof(f);
}

uint64_t FileAccessWindows::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V(f, 0);
	ERR_FAIL_COND_V(!p_dst && p_length > 0, 0);
	if (p_length == 0) {
		return 0;
	}
	if (mode_flags == READ_WRITE || mode_flags == WRITE_READ) {
		if (last_op == 2) {
			fflush(f);
		}
		last_op = 1;
	}
	const uint64_t read = fread(p_dst, 1, size_t(p_length), f);
	check_errors();
	return read;
}

bool FileAccessWindows::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V(f, false);
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	if (p_length == 0) {
		return true;
	}
	if (mode_flags == READ_WRITE || mode_flags == WRITE_READ) {
		if (last_op == 1 && last_error != ERR_FILE_EOF) {
			fseeko(f, 0, SEEK_CUR);
		}
		last_op = 2;
	}
	const bool ok = fwrite(p_src, 1, size_t(p_length), f) == p_length;
	check_errors(true);
	return ok;
}

void FileAccessWindows::flush() {
	ERR_FAIL_NULL(f);
	fflush(f);
	if (last_op == 2) {
		last_op = 0;
	}
}

Error FileAccessWindows::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	fflush(f);
	switch (_chsize_s(fileno(f), p_length)) {
		case 0:
			return OK;
		case EBADF:
		case EACCES:
			return ERR_FILE_CANT_OPEN;
		case EINVAL:
			return ERR_INVALID_PARAMETER;
		case ENOSPC:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

bool FileAccessWindows::file_exists(const String &p_name) {
	if (is_reserved_path(p_name)) {
		return false;
	}
	const DWORD attributes = GetFileAttributesW(resolve_path(p_name).utf16().get_data());
	return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Last-write or last-access time of a path (directories too); false when
// the handle or the query fails.
bool read_file_time(const String &p_native, bool p_access, uint64_t &r_seconds) {
	r_seconds = 0;
	HANDLE handle = CreateFileW(trimmed_for_handle(p_native).utf16().get_data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return false;
	}
	FILETIME created, accessed, written;
	const BOOL ok = GetFileTime(handle, &created, &accessed, &written);
	CloseHandle(handle);
	if (!ok) {
		return false;
	}
	if (!p_access) {
		return filetime_to_unix(written, r_seconds);
	}
	const bool no_access = accessed.dwHighDateTime == 0 && accessed.dwLowDateTime == 0;
	return filetime_to_unix(no_access ? created : accessed, r_seconds);
}

} // namespace

uint64_t FileAccessWindows::_get_modified_time(const String &p_file) {
	if (is_reserved_path(p_file)) {
		return 0;
	}
	uint64_t seconds;
	read_file_time(resolve_path(p_file), false, seconds);
	return seconds;
}

uint64_t FileAccessWindows::_get_access_time(const String &p_file) {
	if (is_reserved_path(p_file)) {
		return 0;
	}
	uint64_t seconds;
	if (!read_file_time(resolve_path(p_file), true, seconds)) {
		ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
	}
	return seconds;
}

int64_t FileAccessWindows::_get_size(const String &p_file) {
	if (is_reserved_path(p_file)) {
		return 0;
	}
	const Char16String path = trimmed_for_handle(resolve_path(p_file)).utf16();
	const DWORD attributes = GetFileAttributesW(path.get_data());
	HANDLE handle = CreateFileW(path.get_data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	int64_t size = -1;
	if (handle != INVALID_HANDLE_VALUE) {
		LARGE_INTEGER value;
		if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileSizeEx(handle, &value)) {
			size = value.QuadPart;
		}
		CloseHandle(handle);
	}
	if (size < 0) {
		ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
	}
	return size;
}

namespace {

bool get_attribute_bit(const String &p_native, const String &p_file, DWORD p_bit) {
	const DWORD attrib = GetFileAttributesW(p_native.utf16().get_data());
	ERR_FAIL_COND_V_MSG(attrib == ((DWORD)-1), false, "Failed to get attributes for: " + p_file);
	return attrib & p_bit;
}

Error set_attribute_bit(const String &p_native, const String &p_file, DWORD p_bit, bool p_set) {
	const Char16String path = p_native.utf16();
	const DWORD attrib = GetFileAttributesW(path.get_data());
	ERR_FAIL_COND_V_MSG(attrib == ((DWORD)-1), FAILED, "Failed to get attributes for: " + p_file);
	const bool ok = SetFileAttributesW(path.get_data(), p_set ? (attrib | p_bit) : (attrib & ~p_bit));
	ERR_FAIL_COND_V_MSG(!ok, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

} // namespace

bool FileAccessWindows::_get_hidden_attribute(const String &p_file) {
	return get_attribute_bit(resolve_path(p_file), p_file, FILE_ATTRIBUTE_HIDDEN);
}

Error FileAccessWindows::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return set_attribute_bit(resolve_path(p_file), p_file, FILE_ATTRIBUTE_HIDDEN, p_hidden);
}

bool FileAccessWindows::_get_read_only_attribute(const String &p_file) {
	return get_attribute_bit(resolve_path(p_file), p_file, FILE_ATTRIBUTE_READONLY);
}

Error FileAccessWindows::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return set_attribute_bit(resolve_path(p_file), p_file, FILE_ATTRIBUTE_READONLY, p_ro);
}

PackedByteArray FileAccessWindows::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), PackedByteArray());
	ERR_FAIL_COND_V_MSG(!is_valid_stream_name(p_attribute_name), PackedByteArray(), "Invalid extended attribute name: " + p_attribute_name);
	PackedByteArray data;
	const String stream = resolve_path(p_file) + ":" + p_attribute_name;
	HANDLE handle = CreateFileW(stream.utf16().get_data(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return data;
	}
	int64_t total = 0;
	while (true) {
		data.resize(total + 4096);
		DWORD read = 0;
		if (!ReadFile(handle, data.ptrw() + total, 4096, &read, nullptr) || read == 0) {
			break;
		}
		total += read;
	}
	data.resize(total);
	CloseHandle(handle);
	return data;
}

Error FileAccessWindows::_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);
	ERR_FAIL_COND_V_MSG(!is_valid_stream_name(p_attribute_name), FAILED, "Invalid extended attribute name: " + p_attribute_name);
	const String stream = resolve_path(p_file) + ":" + p_attribute_name;
	HANDLE handle = CreateFileW(stream.utf16().get_data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return FAILED;
	}
	DWORD written = 0;
	bool ok = true;
	if (p_data.size() > 0) {
		ok = WriteFile(handle, p_data.ptr(), DWORD(p_data.size()), &written, nullptr);
	}
	ok = CloseHandle(handle) && ok;
	ERR_FAIL_COND_V_MSG(!ok || written != p_data.size(), FAILED, "Failed to set extended attributes for: " + p_file);
	return OK;
}

Error FileAccessWindows::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);
	ERR_FAIL_COND_V_MSG(!is_valid_stream_name(p_attribute_name), FAILED, "Invalid extended attribute name: " + p_attribute_name);
	const String stream = resolve_path(p_file) + ":" + p_attribute_name;
	return DeleteFileW(stream.utf16().get_data()) ? OK : FAILED;
}

PackedStringArray FileAccessWindows::_get_extended_attributes_list(const String &p_file) {
	PackedStringArray names;
	HANDLE handle = CreateFileW(resolve_path(p_file).utf16().get_data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return names;
	}
	Vector<uint8_t> buffer;
	buffer.resize(65536);
	memset(buffer.ptrw(), 0, buffer.size());
	const BOOL ok = GetFileInformationByHandleEx(handle, FileStreamInfo, buffer.ptrw(), DWORD(buffer.size()));
	CloseHandle(handle);
	if (!ok) {
		return names;
	}
	size_t offset = 0;
	while (offset + sizeof(FILE_STREAM_INFO) <= size_t(buffer.size())) {
		const FILE_STREAM_INFO *info = (const FILE_STREAM_INFO *)(buffer.ptr() + offset);
		const size_t name_units = info->StreamNameLength / 2;
		const size_t name_start = offset + offsetof(FILE_STREAM_INFO, StreamName);
		if (name_units > 0 && name_start + name_units * 2 <= size_t(buffer.size())) {
			String name;
			name.append_utf16(info->StreamName, int(name_units));
			if (name.ends_with(":$DATA")) {
				name = name.trim_prefix(":").trim_suffix(":$DATA");
			}
			if (!name.is_empty()) {
				names.push_back(name);
			}
		}
		if (info->NextEntryOffset == 0) {
			break;
		}
		offset += info->NextEntryOffset;
	}
	return names;
}

void FileAccessWindows::initialize() {
	static const char *const base[] = { "con", "prn", "aux", "nul" };
	for (const char *name : base) {
		reserved_names.insert(name);
	}
	for (int i = 0; i < 10; i++) {
		reserved_names.insert("com" + itos(i));
		reserved_names.insert("lpt" + itos(i));
	}
	_setmaxstdio(8192);
	if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
		OS::get_singleton()->print("Maximum number of file handles: %d\n", _getmaxstdio());
	}
}

void FileAccessWindows::finalize() {
	reserved_names.clear();
}

FileAccessWindows::~FileAccessWindows() {
	_close();
}
