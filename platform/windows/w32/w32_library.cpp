// The stand-in's dynamic libraries over dlopen.
#include "platform/windows/w32/w32_internal.h"

#include <dlfcn.h>

HMODULE LoadLibraryExW(LPCWSTR p_path, HANDLE, DWORD) {
	if (HMODULE builtin = w32::builtin_module(p_path)) {
		return builtin;
	}
	void *handle = dlopen(w32::host_path(p_path).c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		SetLastError(ERROR_MOD_NOT_FOUND);
	}
	return handle;
}

BOOL FreeLibrary(HMODULE p_module) {
	if (w32::is_builtin_module(p_module)) {
		return TRUE;
	}
	if (!p_module || dlclose(p_module) != 0) {
		return w32::fail(ERROR_INVALID_HANDLE);
	}
	return TRUE;
}

FARPROC GetProcAddress(HMODULE p_module, const char *p_name) {
	if (w32::is_builtin_module(p_module)) {
		FARPROC proc = w32::builtin_proc(p_module, p_name);
		if (!proc) {
			SetLastError(ERROR_PROC_NOT_FOUND);
		}
		return proc;
	}
	dlerror();
	void *symbol = p_module && p_name ? dlsym(p_module, p_name) : nullptr;
	if (!symbol) {
		SetLastError(ERROR_PROC_NOT_FOUND);
	}
	return (FARPROC)symbol;
}

DLL_DIRECTORY_COOKIE AddDllDirectory(LPCWSTR p_dir) {
	if (!p_dir) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	return (DLL_DIRECTORY_COOKIE)p_dir;
}

BOOL RemoveDllDirectory(DLL_DIRECTORY_COOKIE p_cookie) {
	return p_cookie ? TRUE : w32::fail(ERROR_INVALID_PARAMETER);
}
