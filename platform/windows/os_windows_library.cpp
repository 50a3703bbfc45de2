// OS_Windows: native libraries, loaded in place or from a temporary copy
// beside them (so the library file itself stays free to be rebuilt).
#include "platform/windows/os_windows.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"

Error OS_Windows::open_dynamic_library(const String &p_path, void *&r_library_handle, DynamicLibraryOptions *p_options) {
	String path = p_path;
	if (!FileAccess::exists(path)) {
		// Beside the executable.
		path = get_executable_path().get_base_dir().path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	String load_path = path;
	const bool temporary = p_options && p_options->generate_temp_files;
	if (temporary) {
		load_path = path.get_base_dir().path_join("~" + path.get_file());
		if (FileAccess::exists(load_path)) {
			// Left over, for example by a crash.
			DirAccess::remove_absolute(load_path);
		}
		ERR_FAIL_COND_V_MSG(DirAccess::copy_absolute(path, load_path) != OK, ERR_CANT_CREATE, "Error copying library: " + path);
		FileAccess::set_hidden_attribute(load_path, true);
		// Debug-symbol copies are a Windows debugger matter: nothing to do
		// for ELF libraries, whose symbols a debugger reads from the copy.
	}

	const String dll_path = to_native_long_path(load_path);
	const String base_dir = load_path.get_base_dir();
	const String dll_dir = to_native_long_path(ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->globalize_path(base_dir) : base_dir);
	const Char16String dll_dir16 = dll_dir.utf16();
	DLL_DIRECTORY_COOKIE cookie = nullptr;
	DWORD flags = 0;
	if (p_options && p_options->also_set_library_path) {
		cookie = AddDllDirectory(dll_dir16.get_data());
		flags = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
	}
	r_library_handle = (void *)LoadLibraryExW(dll_path.utf16().get_data(), nullptr, flags);
	const DWORD error = r_library_handle ? ERROR_SUCCESS : GetLastError();
	if (cookie) {
		RemoveDllDirectory(cookie);
	}

	if (!r_library_handle) {
		if (temporary) {
			DirAccess::remove_absolute(load_path);
		}
		ERR_FAIL_V_MSG(ERR_CANT_OPEN, "Can't open dynamic library: " + p_path + ". Error: " + format_error_message(error) + ".");
	}
	if (p_options && p_options->resolved_path) {
		*p_options->resolved_path = path;
	}
	if (temporary) {
		temporary_libraries.insert(r_library_handle, load_path);
	}
	return OK;
}

Error OS_Windows::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional) {
	r_symbol_handle = (void *)GetProcAddress((HMODULE)p_library_handle, p_name.utf8().get_data());
	if (!r_symbol_handle) {
		if (!p_optional) {
			ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, "Can't resolve symbol " + p_name + ", error: \"" + format_error_message(GetLastError()) + "\".");
		}
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

Error OS_Windows::close_dynamic_library(void *p_library_handle) {
	if (!FreeLibrary((HMODULE)p_library_handle)) {
		return FAILED;
	}
	_remove_temporary_library(p_library_handle);
	return OK;
}

void OS_Windows::_remove_temporary_library(void *p_library_handle) {
	const String *copy = temporary_libraries.getptr(p_library_handle);
	if (!copy) {
		return;
	}
	DirAccess::remove_absolute(*copy);
	temporary_libraries.erase(p_library_handle);
}
