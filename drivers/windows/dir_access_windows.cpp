#include "drivers/windows/dir_access_windows.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"
#include "drivers/windows/file_access_windows.h"
#include "drivers/windows/windows_paths.h"
#include "platform/windows/w32/w32.h"

struct DirAccessWindows::FindState {
	HANDLE find_handle = INVALID_HANDLE_VALUE;
	WIN32_FIND_DATAW find_data;
};

namespace {

constexpr int TEMP_NAME_ATTEMPTS = 1000;

// Holds the engine-wide lock for a scope.
struct GlobalLock {
	GlobalLock() { _global_lock(); }
	~GlobalLock() { _global_unlock(); }
};

} // namespace

DirAccessWindows::DirAccessWindows() {
	find_state = memnew(FindState);
	current_dir = windows_current_directory_native();
	const DWORD mask = GetLogicalDrives();
	for (int i = 0; i < 26; i++) {
		if (mask & (1u << i)) {
			drives[drive_count++] = char32_t('A' + i);
		}
	}
	change_dir(".");
}

DirAccessWindows::~DirAccessWindows() {
	list_dir_end();
	memdelete(find_state);
}

String DirAccessWindows::_current_dir_engine() const {
	return windows_engine_path(current_dir);
}

bool DirAccessWindows::_is_inside_root(const String &p_dir) const {
	const String root = get_root_directory().simplify_path();
	if (root.is_empty()) {
		return true;
	}
	const String dir = p_dir.simplify_path();
	return dir == root || dir.begins_with(root.ends_with("/") ? root : root + "/");
}

String DirAccessWindows::resolve_path(const String &p_path) const {
	String path = fix_path(p_path.trim_prefix("\\\\?\\").replace_char('\\', '/'));
	if (path.ends_with(":")) {
		path += "/";
	}
	return windows_native_path(path, _current_dir_engine());
}

Error DirAccessWindows::list_dir_begin() {
	entry_is_dir = false;
	entry_is_hidden = false;
	list_dir_end();
	find_state->find_handle = FindFirstFileExW((current_dir + "\\*").utf16().get_data(), FindExInfoStandard, &find_state->find_data, FindExSearchNameMatch, nullptr, 0);
	return find_state->find_handle == INVALID_HANDLE_VALUE ? ERR_CANT_OPEN : OK;
}

String DirAccessWindows::get_next() {
	if (find_state->find_handle == INVALID_HANDLE_VALUE) {
		return String();
	}
	entry_is_dir = find_state->find_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
	entry_is_hidden = find_state->find_data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
	String name;
	name.append_utf16(find_state->find_data.cFileName);
	if (!FindNextFileW(find_state->find_handle, &find_state->find_data)) {
		FindClose(find_state->find_handle);
		find_state->find_handle = INVALID_HANDLE_VALUE;
	}
	return name;
}

void DirAccessWindows::list_dir_end() {
	if (find_state->find_handle != INVALID_HANDLE_VALUE) {
		FindClose(find_state->find_handle);
		find_state->find_handle = INVALID_HANDLE_VALUE;
	}
}

String DirAccessWindows::get_drive(int p_drive) {
	if (p_drive < 0 || p_drive >= drive_count) {
		return String();
	}
	String drive;
	drive += drives[p_drive];
	return drive + ":";
}

Error DirAccessWindows::change_dir(String p_dir) {
	GlobalLock lock;
	const String target = resolve_path(p_dir);
	const String previous = windows_current_directory_native();
	SetCurrentDirectoryW(current_dir.utf16().get_data());
	bool worked = SetCurrentDirectoryW(target.utf16().get_data());
	const String now = windows_current_directory_native();
	if (worked && !_is_inside_root(windows_engine_path(now))) {
		worked = false;
	}
	if (worked) {
		current_dir = now;
	}
	SetCurrentDirectoryW(previous.utf16().get_data());
	return worked ? OK : ERR_INVALID_PARAMETER;
}

String DirAccessWindows::get_current_dir(bool p_include_drive) const {
	const String cdir = _current_dir_engine();
	const String root = get_root_directory().simplify_path();
	if (!root.is_empty() && _is_inside_root(cdir)) {
		const String rest = cdir.simplify_path().substr(root.length());
		return get_root_prefix() + rest.trim_prefix("/");
	}
	if (!p_include_drive && get_root_prefix().is_empty()) {
		const int colon = cdir.find_char(':');
		if (colon >= 0) {
			return cdir.substr(colon + 1);
		}
	}
	return cdir;
}

Error DirAccessWindows::make_dir(String p_dir) {
	GlobalLock lock;
	if (FileAccessWindows::is_reserved_path(p_dir)) {
		WARN_PRINT("The path :" + p_dir + " is a reserved Windows system pipe, so it can't be used for creating directories.");
		return ERR_INVALID_PARAMETER;
	}
	const String path = resolve_path(p_dir);
	if (CreateDirectoryW(path.utf16().get_data(), nullptr)) {
		return OK;
	}
	const DWORD error = GetLastError();
	if (error == ERROR_ALREADY_EXISTS) {
		return ERR_ALREADY_EXISTS;
	}
	if (error == ERROR_ACCESS_DENIED) {
		// Refused: it exists only when a directory is actually there.
		const DWORD attributes = GetFileAttributesW(path.utf16().get_data());
		return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
	}
	return ERR_CANT_CREATE;
}

bool DirAccessWindows::file_exists(String p_file) {
	GlobalLock lock;
	const DWORD attributes = GetFileAttributesW(resolve_path(p_file).utf16().get_data());
	return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirAccessWindows::dir_exists(String p_dir) {
	GlobalLock lock;
	const DWORD attributes = GetFileAttributesW(resolve_path(p_dir).utf16().get_data());
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t DirAccessWindows::get_space_left() {
	String path = resolve_path(current_dir);
	if (!path.ends_with("\\")) {
		path += "\\";
	}
	ULARGE_INTEGER available;
	if (!GetDiskFreeSpaceExW(path.utf16().get_data(), &available, nullptr, nullptr)) {
		return 0;
	}
	return available.QuadPart;
}

Error DirAccessWindows::rename(String p_from, String p_to) {
	const String from = resolve_path(p_from);
	const String to = resolve_path(p_to);
	const Char16String from16 = from.utf16();
	const Char16String to16 = to.utf16();

	if (from.to_lower() == to.to_lower() && from != to) {
		// Only the letter case changes.
		if (dir_exists(from)) {
			return MoveFileW(from16.get_data(), to16.get_data()) ? OK : FAILED;
		}
		uint64_t number = OS::get_singleton()->get_ticks_usec();
		String temp;
		bool created = false;
		for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; attempt++, number++) {
			temp = from + String::num_uint64(number) + ".tmp";
			HANDLE handle = CreateFileW(temp.utf16().get_data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (handle != INVALID_HANDLE_VALUE) {
				CloseHandle(handle);
				created = true;
				break;
			}
			const DWORD error = GetLastError();
			if (error != ERROR_FILE_EXISTS && error != ERROR_SHARING_VIOLATION) {
				return FAILED;
			}
		}
		if (!created) {
			return FAILED;
		}
		const Char16String temp16 = temp.utf16();
		if (!ReplaceFileW(temp16.get_data(), from16.get_data(), nullptr, 0, nullptr, nullptr)) {
			DeleteFileW(temp16.get_data());
			return FAILED;
		}
		return MoveFileW(temp16.get_data(), to16.get_data()) ? OK : FAILED;
	}

	if (file_exists(to)) {
		// One step: the old target is only gone once the new one is in place.
		return ReplaceFileW(to16.get_data(), from16.get_data(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr) ? OK : FAILED;
	}
	return MoveFileW(from16.get_data(), to16.get_data()) ? OK : FAILED;
}

Error DirAccessWindows::remove(String p_name) {
	const Char16String path = resolve_path(p_name).utf16();
	const DWORD attributes = GetFileAttributesW(path.get_data());
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		return FAILED;
	}
	// A link to a directory is removed as a directory entry of its own kind.
	const bool dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
	const BOOL ok = dir ? RemoveDirectoryW(path.get_data()) : DeleteFileW(path.get_data());
	return ok ? OK : FAILED;
}

bool DirAccessWindows::is_link(String p_file) {
	const DWORD attributes = GetFileAttributesW(resolve_path(p_file).utf16().get_data());
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

String DirAccessWindows::read_link(String p_file) {
	const String path = resolve_path(p_file);
	HANDLE handle = CreateFileW(path.utf16().get_data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return path;
	}
	const DWORD len = GetFinalPathNameByHandleW(handle, nullptr, 0, 0);
	if (len == 0) {
		CloseHandle(handle);
		return path;
	}
	Vector<char16_t> buf;
	buf.resize(len + 1);
	GetFinalPathNameByHandleW(handle, buf.ptrw(), len + 1, 0);
	CloseHandle(handle);
	String target;
	target.append_utf16(buf.ptr());
	return windows_engine_path(target);
}

Error DirAccessWindows::create_link(String p_source, String p_target) {
	const String source = resolve_path(p_source);
	const String link = resolve_path(p_target);
	const DWORD attributes = GetFileAttributesW(source.utf16().get_data());
	DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
	if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
	}
	return CreateSymbolicLinkW(link.utf16().get_data(), source.utf16().get_data(), flags) ? OK : FAILED;
}

String DirAccessWindows::get_filesystem_type() const {
	const String path = current_dir.trim_prefix("\\\\?\\");
	if (path.is_network_share_path()) {
		return "Network Share";
	}
	// No drive letters here: the volume of the directory itself is asked.
	const int unit_end = path.find_char(':');
	const String root = unit_end == -1 ? path + "\\" : path.substr(0, unit_end + 1) + "\\";
	WCHAR fs_name[MAX_PATH + 1];
	DWORD serial = 0, max_component = 0, flags = 0;
	if (!GetVolumeInformationW(root.utf16().get_data(), nullptr, 0, &serial, &max_component, &flags, fs_name, MAX_PATH + 1)) {
		ERR_FAIL_V(String());
	}
	String name;
	name.append_utf16(fs_name);
	return name.to_upper();
}

bool DirAccessWindows::is_case_sensitive(const String &p_path) const {
	HANDLE handle = CreateFileW(resolve_path(p_path).utf16().get_data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return false;
	}
	IO_STATUS_BLOCK status;
	uint32_t flags = 0;
	const NTSTATUS result = NtQueryInformationFile(handle, &status, &flags, sizeof(flags), FileCaseSensitiveInformation);
	CloseHandle(handle);
	return result >= 0 && (flags & FILE_CS_FLAG_CASE_SENSITIVE_DIR);
}

bool DirAccessWindows::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	FILE_ID_INFO ids[2];
	const String paths[2] = { p_path_a, p_path_b };
	for (int i = 0; i < 2; i++) {
		HANDLE handle = CreateFileW(resolve_path(paths[i]).utf16().get_data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
		if (handle == INVALID_HANDLE_VALUE) {
			return DirAccess::is_equivalent(p_path_a, p_path_b);
		}
		const BOOL ok = GetFileInformationByHandleEx(handle, FileIdInfo, &ids[i], sizeof(FILE_ID_INFO));
		CloseHandle(handle);
		if (!ok) {
			return DirAccess::is_equivalent(p_path_a, p_path_b);
		}
	}
	return ids[0].VolumeSerialNumber == ids[1].VolumeSerialNumber && memcmp(ids[0].FileId, ids[1].FileId, sizeof(ids[0].FileId)) == 0;
}

void register_windows_file_access() {
	for (FileAccess::AccessType type : { FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_USERDATA, FileAccess::ACCESS_FILESYSTEM }) {
		FileAccess::make_default<FileAccessWindows>(type);
	}
	for (DirAccess::AccessType type : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_USERDATA, DirAccess::ACCESS_FILESYSTEM }) {
		DirAccess::make_default<DirAccessWindows>(type);
	}
}
