// Shared by the stand-in's sources: the handle table and the conversions
// between its Win32 shapes and the host's.
#pragma once

#include "platform/windows/w32/w32.h"

#include <dirent.h>
#include <string>
#include <vector>
#include <sys/types.h>

namespace w32 {

enum class Kind {
	FD, // A host descriptor: file, directory, pipe or standard stream.
	FIND, // An open directory listing.
	STREAM, // An alternate data stream held in memory until closed.
	PROCESS, // A child (or other) process.
	POWER, // A power request.
};

struct Object {
	Kind kind = Kind::FD;
	int fd = -1;
	bool owns_fd = true;
	// FIND
	DIR *dir = nullptr;
	std::string dir_path;
	// STREAM
	std::string file; // Host path of the file holding the stream.
	std::string attribute; // "user." name.
	std::string data;
	size_t pos = 0;
	bool write = false;
	// PROCESS
	pid_t pid = 0;
	bool exited = false;
	DWORD exit_code = 0;
	// POWER
	bool display_required = false;
};

// Clears what a power request set (CloseHandle of a POWER handle).
void release_power_request(Object *p_request);

// New handle owning p_object (allocated with new).
HANDLE add(Object *p_object);
// The object behind a handle (standard handles included), or null.
Object *get(HANDLE p_handle);
// Removes the handle; the caller deletes the object it answers.
Object *take(HANDLE p_handle);

std::string to_utf8(LPCWSTR p_text);
std::u16string to_utf16(const std::string &p_text);
// A Win32 path as a host path: "\\?\" gone, "\" as "/".
std::string host_path(LPCWSTR p_path);
// A host path in Win32 form ("/" as "\").
std::u16string native_path(const std::string &p_host);
// Copies p_text with its terminator into r_buffer of p_size characters.
// Answers the length without terminator, or the size needed with it when
// the buffer is too small.
DWORD copy_out(const std::u16string &p_text, LPWSTR r_buffer, DWORD p_size);

// GetLastError's code for a host errno; p_creating turns EEXIST into
// ERROR_FILE_EXISTS (files) instead of ERROR_ALREADY_EXISTS.
DWORD error_from_errno(int p_errno, bool p_creating = false);
// Sets the last error from errno and answers FALSE.
BOOL fail_errno(bool p_creating = false);
BOOL fail(DWORD p_code);

FILETIME to_filetime(int64_t p_sec, int64_t p_nsec);

// One argument quoted so that split_command_line gives it back unchanged.
std::u16string quote_argument(const std::u16string &p_arg);
// The splitting rules of CommandLineToArgvW.
std::vector<std::u16string> split_command_line(LPCWSTR p_line);

// The X display connection of the windows (null before the first window
// class) and the X window behind a window handle (0 when it is not one).
void *x_display();
unsigned long x_window(HWND p_hwnd);
// The window whose device context p_dc is (GetDC of a window), or null.
HWND window_of_dc(HDC p_dc);
// Called before a window's X window goes and before the display connection
// closes: the GL side drops its surfaces and display (w32_gl.cpp).
void gl_window_destroyed(HWND p_hwnd);
void gl_display_closing();
// X drag and drop (w32_ole.cpp): a client message or selection reply for a
// window; true when it was one of the protocol's. Each step reaches the
// window's drop target when the pump dispatches DND_MESSAGE, outside the
// window lock.
constexpr UINT DND_MESSAGE = 0x7FF0;
bool xdnd_event(HWND p_hwnd, void *p_xevent);
void xdnd_dispatch(HWND p_hwnd);
void xdnd_window_destroyed(HWND p_hwnd);

// Built-in modules (opengl32.dll): their handle for a library path, or null;
// their entry points.
HMODULE builtin_module(LPCWSTR p_path);
bool is_builtin_module(HMODULE p_module);
FARPROC builtin_proc(HMODULE p_module, const char *p_name);

} // namespace w32
