#include "drivers/windows/windows_paths.h"

#include "core/templates/vector.h"
#include "platform/windows/w32/w32.h"

String windows_current_directory_native() {
	const DWORD len = GetCurrentDirectoryW(0, nullptr);
	Vector<WCHAR> buf;
	buf.resize(len + 1);
	GetCurrentDirectoryW(len + 1, buf.ptrw());
	String dir;
	dir.append_utf16(buf.ptr());
	return dir;
}

String windows_current_directory() {
	return windows_engine_path(windows_current_directory_native());
}

String windows_engine_path(const String &p_native) {
	return p_native.trim_prefix("\\\\?\\").replace_char('\\', '/');
}

String windows_native_path(const String &p_path, const String &p_base) {
	String path = p_path;
	if (path.is_relative_path()) {
		path = p_base.path_join(path);
	}
	path = path.simplify_path().replace_char('/', '\\');
	if (!path.is_network_share_path() && !path.begins_with("\\\\?\\")) {
		path = "\\\\?\\" + path;
	}
	return path;
}
