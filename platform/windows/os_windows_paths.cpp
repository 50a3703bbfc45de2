// OS_Windows: where the engine keeps its files, and command-line quoting.
#include "platform/windows/os_windows.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/dir_access.h"
#include "drivers/windows/windows_paths.h"

String OS_Windows::get_config_dir() const {
	if (has_environment("APPDATA")) {
		return get_environment("APPDATA").replace_char('\\', '/');
	}
	return ".";
}

String OS_Windows::get_cache_dir() const {
	static String cache;
	if (cache.is_empty()) {
		if (has_environment("LOCALAPPDATA")) {
			cache = get_environment("LOCALAPPDATA").replace_char('\\', '/');
		}
		if (cache.is_empty()) {
			cache = get_temp_dir();
		}
	}
	return cache;
}

String OS_Windows::get_temp_dir() const {
	static String temp;
	if (temp.is_empty()) {
		WCHAR buf[262];
		const DWORD len = GetTempPathW(262, buf);
		if (len > 0 && len < 262) {
			temp.append_utf16(buf, int(len));
			const DWORD long_len = GetLongPathNameW(buf, buf, 262);
			if (long_len > 0 && long_len < 262) {
				temp = String();
				temp.append_utf16(buf, int(long_len));
			}
		}
		if (temp.is_empty()) {
			temp = get_config_dir();
		}
	}
	String ret = temp.replace_char('\\', '/');
	if (ret.ends_with("/") && ret.length() > 1) {
		ret = ret.substr(0, ret.length() - 1);
	}
	return ret;
}

String OS_Windows::get_user_data_dir(const String &p_user_dir) const {
	return get_data_dir().path_join(p_user_dir).replace_char('\\', '/');
}

String OS_Windows::get_engine_dir_name() const {
	return "Orvex";
}

String to_native_long_path(const String &p_path) {
	String path = p_path;
	if (path.is_relative_path()) {
		path = windows_current_directory().path_join(path);
	}
	path = path.simplify_path().replace_char('/', '\\');
	if (path.length() >= 259 && !path.is_network_share_path() && !path.begins_with("\\\\?\\")) {
		path = "\\\\?\\" + path;
	}
	return path;
}

String quote_argument_if_needed(const String &p_arg) {
	static const char *const SPECIAL = " !&'()+,;=[]^`{}~\t\"";
	bool needed = p_arg.is_empty();
	for (int i = 0; i < p_arg.length() && !needed; i++) {
		const char32_t c = p_arg[i];
		needed = c < 128 && c != 0 && strchr(SPECIAL, int(c));
	}
	if (!needed) {
		return p_arg;
	}
	// Quotes, and the backslashes right before a quote or the closing
	// quote, are escaped so the split gives the argument back as it was.
	String out = "\"";
	int slashes = 0;
	for (int i = 0; i < p_arg.length(); i++) {
		const char32_t c = p_arg[i];
		if (c == '\\') {
			slashes++;
			continue;
		}
		for (int k = 0; k < (c == '"' ? slashes * 2 + 1 : slashes); k++) {
			out += "\\";
		}
		slashes = 0;
		out += c;
	}
	for (int k = 0; k < slashes * 2; k++) {
		out += "\\";
	}
	return out + "\"";
}

namespace {

// A shell result of 32 or below as the engine's error.
Error shell_error(intptr_t p_result) {
	if (p_result > 32) {
		return OK;
	}
	switch (p_result) {
		case 0:
		case 8:
			return ERR_OUT_OF_MEMORY;
		case 2:
		case 32:
			return ERR_FILE_NOT_FOUND;
		case 3:
			return ERR_FILE_BAD_PATH;
		case 5:
			return ERR_UNAUTHORIZED;
		case 11:
			return ERR_FILE_CORRUPT;
		default:
			return FAILED;
	}
}

} // namespace

Error OS_Windows::shell_open(const String &p_uri) {
	return shell_error((intptr_t)ShellExecuteW(nullptr, nullptr, p_uri.utf16().get_data(), nullptr, nullptr, SW_SHOWNORMAL));
}

Error OS_Windows::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	const bool is_dir = DirAccess::dir_exists_absolute(p_path);
	if (!((p_path.begins_with("\"") && p_path.ends_with("\"")) || (p_path.begins_with("'") && p_path.ends_with("'")))) {
		p_path = "\"" + p_path + "\"";
	}
	p_path = to_native_long_path(p_path);
	const String parameters = (p_open_folder && is_dir) ? p_path : "/select," + p_path;
	return shell_error((intptr_t)ShellExecuteW(nullptr, nullptr, u"explorer.exe", parameters.utf16().get_data(), nullptr, SW_SHOWNORMAL));
}

String OS_Windows::get_system_dir(int p_dir, bool p_shared_storage) const {
	(void)p_shared_storage;
	static const KNOWNFOLDERID *const FOLDERS[] = {
		&FOLDERID_Desktop, // SYSTEM_DIR_DESKTOP
		&FOLDERID_Pictures, // SYSTEM_DIR_DCIM
		&FOLDERID_Documents, // SYSTEM_DIR_DOCUMENTS
		&FOLDERID_Downloads, // SYSTEM_DIR_DOWNLOADS
		&FOLDERID_Videos, // SYSTEM_DIR_MOVIES
		&FOLDERID_Music, // SYSTEM_DIR_MUSIC
		&FOLDERID_Pictures, // SYSTEM_DIR_PICTURES
		&FOLDERID_Music, // SYSTEM_DIR_RINGTONES
	};
	ERR_FAIL_INDEX_V(p_dir, 8, String());
	LPWSTR path = nullptr;
	const HRESULT res = SHGetKnownFolderPath(*FOLDERS[p_dir], KF_FLAG_DEFAULT, nullptr, &path);
	ERR_FAIL_COND_V(res != S_OK, String());
	String dir;
	dir.append_utf16(path);
	CoTaskMemFree(path);
	return dir.replace_char('\\', '/');
}

Error OS_Windows::move_to_trash(const String &p_path) {
	// The list form: the path, its zero, and the list's closing zero.
	Vector<WCHAR> from;
	const Char16String path = p_path.utf16();
	from.resize(path.length() + 2);
	memcpy(from.ptrw(), path.get_data(), size_t(path.length()) * sizeof(WCHAR));
	from.write[path.length()] = 0;
	from.write[path.length() + 1] = 0;
	SHFILEOPSTRUCTW op = {};
	op.wFunc = FO_DELETE;
	op.pFrom = from.ptr();
	op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
	const int result = SHFileOperationW(&op);
	if (result) {
		ERR_PRINT("SHFileOperation error: " + itos(result));
		return FAILED;
	}
	return OK;
}
