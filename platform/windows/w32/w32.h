// A small Win32-shaped system layer over POSIX, so the Windows platform code
// (platform/windows, drivers/windows) runs on this Linux build unchanged in
// shape. It declares only the calls that code makes, with Win32 names, types
// and result conventions (BOOL results, GetLastError codes, handles), and holds
// no engine logic: each call emulates the kernel service it names.
//
// Emulation rules:
// - Wide strings are UTF-16 (WCHAR is char16_t). Paths handed in lose a
//   leading "\\?\" and have "\" turned into "/"; paths handed back use "\".
//   There are no drive letters: "/" is the only root.
// - Handles are slots in one process-wide table (thread-safe); the three
//   standard handles are fixed values over descriptors 0, 1 and 2.
// - Attributes: HIDDEN is a name starting with "." or the mark set by
//   SetFileAttributesW; READONLY is a missing owner write bit; REPARSE_POINT a
//   symbolic link. Alternate data streams ("file:name") live in the file's
//   "user." extended attributes, so the host file system bounds their total
//   size (one block on ext4): a larger stream fails to close with
//   ERROR_DISK_FULL.
// - Sharing modes are accepted and not enforced (the host has no mandatory
//   locks). The console is the terminal; console attributes become ANSI SGR
//   sequences written to the handle's descriptor.
// - Processes: CreateProcessW splits its command line by the Windows rules
//   (the same rules as CommandLineToArgvW) and starts the program with
//   posix_spawn, never through a shell.
#pragma once

#include <cstdint>
#include <cstdio>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef char16_t WCHAR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef void *HANDLE;
typedef HANDLE HMODULE;
typedef HANDLE HINSTANCE;
typedef HANDLE HLOCAL;
typedef long NTSTATUS;
typedef DWORD MMRESULT;

#define TRUE 1
#define FALSE 0
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define MAX_PATH 260

// Error codes.
enum : DWORD {
	ERROR_SUCCESS = 0,
	ERROR_FILE_NOT_FOUND = 2,
	ERROR_PATH_NOT_FOUND = 3,
	ERROR_ACCESS_DENIED = 5,
	ERROR_INVALID_HANDLE = 6,
	ERROR_NOT_ENOUGH_MEMORY = 8,
	ERROR_BAD_FORMAT = 11,
	ERROR_NOT_SAME_DEVICE = 17,
	ERROR_GEN_FAILURE = 31,
	ERROR_SHARING_VIOLATION = 32,
	ERROR_FILE_EXISTS = 80,
	ERROR_INVALID_PARAMETER = 87,
	ERROR_BROKEN_PIPE = 109,
	ERROR_DISK_FULL = 112,
	ERROR_INSUFFICIENT_BUFFER = 122,
	ERROR_DIR_NOT_EMPTY = 145,
	ERROR_ALREADY_EXISTS = 183,
	ERROR_ENVVAR_NOT_FOUND = 203,
	ERROR_CLASS_DOES_NOT_EXIST = 1411,
	ERROR_CANNOT_FIND_WND_CLASS = 1407,
};

// File access, sharing, creation and attributes.
enum : DWORD {
	GENERIC_READ = 0x80000000u,
	GENERIC_WRITE = 0x40000000u,
	FILE_READ_ATTRIBUTES = 0x80,
	FILE_SHARE_READ = 1,
	FILE_SHARE_WRITE = 2,
	FILE_SHARE_DELETE = 4,
	CREATE_NEW = 1,
	CREATE_ALWAYS = 2,
	OPEN_EXISTING = 3,
	OPEN_ALWAYS = 4,
	TRUNCATE_EXISTING = 5,
	FILE_ATTRIBUTE_READONLY = 0x1,
	FILE_ATTRIBUTE_HIDDEN = 0x2,
	FILE_ATTRIBUTE_DIRECTORY = 0x10,
	FILE_ATTRIBUTE_NORMAL = 0x80,
	FILE_ATTRIBUTE_REPARSE_POINT = 0x400,
	FILE_FLAG_BACKUP_SEMANTICS = 0x02000000,
	REPLACEFILE_IGNORE_MERGE_ERRORS = 0x2,
	REPLACEFILE_IGNORE_ACL_ERRORS = 0x4,
	SYMBOLIC_LINK_FLAG_DIRECTORY = 0x1,
	SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE = 0x2,
	FILE_TYPE_UNKNOWN = 0,
	FILE_TYPE_DISK = 1,
	FILE_TYPE_CHAR = 2,
	FILE_TYPE_PIPE = 3,
	FILE_TYPE_REMOTE = 0x8000,
	HANDLE_FLAG_INHERIT = 1,
};

// C run time sharing modes of _wfsopen.
enum : int {
	_SH_DENYRW = 0x10,
	_SH_DENYWR = 0x20,
	_SH_DENYNO = 0x40,
};

union LARGE_INTEGER {
	struct {
		DWORD LowPart;
		LONG HighPart;
	} u;
	LONGLONG QuadPart;
};

union ULARGE_INTEGER {
	struct {
		DWORD LowPart;
		DWORD HighPart;
	} u;
	ULONGLONG QuadPart;
};

struct FILETIME {
	DWORD dwLowDateTime;
	DWORD dwHighDateTime;
};

struct SYSTEMTIME {
	WORD wYear;
	WORD wMonth;
	WORD wDayOfWeek;
	WORD wDay;
	WORD wHour;
	WORD wMinute;
	WORD wSecond;
	WORD wMilliseconds;
};

struct TIME_ZONE_INFORMATION {
	LONG Bias;
	WCHAR StandardName[32];
	SYSTEMTIME StandardDate;
	LONG StandardBias;
	WCHAR DaylightName[32];
	SYSTEMTIME DaylightDate;
	LONG DaylightBias;
};

enum : DWORD {
	TIME_ZONE_ID_INVALID = 0xFFFFFFFFu,
	TIME_ZONE_ID_UNKNOWN = 0,
	TIME_ZONE_ID_STANDARD = 1,
	TIME_ZONE_ID_DAYLIGHT = 2,
};

struct WIN32_FIND_DATAW {
	DWORD dwFileAttributes;
	FILETIME ftCreationTime;
	FILETIME ftLastAccessTime;
	FILETIME ftLastWriteTime;
	DWORD nFileSizeHigh;
	DWORD nFileSizeLow;
	DWORD dwReserved0;
	DWORD dwReserved1;
	WCHAR cFileName[MAX_PATH];
	WCHAR cAlternateFileName[14];
};

enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic };
enum FINDEX_SEARCH_OPS { FindExSearchNameMatch, FindExSearchLimitToDirectories };

enum FILE_INFO_BY_HANDLE_CLASS {
	FileStreamInfo = 7,
	FileIdInfo = 18,
};

struct FILE_ID_INFO {
	ULONGLONG VolumeSerialNumber;
	BYTE FileId[16];
};

// Entries follow one another at NextEntryOffset; the name is
// StreamNameLength bytes of UTF-16 without a terminator.
struct FILE_STREAM_INFO {
	DWORD NextEntryOffset;
	DWORD StreamNameLength;
	LARGE_INTEGER StreamSize;
	LARGE_INTEGER StreamAllocationSize;
	WCHAR StreamName[1];
};

struct SECURITY_ATTRIBUTES {
	DWORD nLength;
	void *lpSecurityDescriptor;
	BOOL bInheritHandle;
};

struct IO_STATUS_BLOCK {
	NTSTATUS Status;
	uintptr_t Information;
};

enum { FileCaseSensitiveInformation = 71 };
enum : DWORD { FILE_CS_FLAG_CASE_SENSITIVE_DIR = 1 };

// --- Errors -------------------------------------------------------------------

DWORD GetLastError();
void SetLastError(DWORD p_code);
enum : DWORD {
	FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100,
	FORMAT_MESSAGE_IGNORE_INSERTS = 0x200,
	FORMAT_MESSAGE_FROM_SYSTEM = 0x1000,
};
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, p_buffer is a LPWSTR* receiving a
// block to free with LocalFree. Answers the character count, 0 when the
// code has no text.
DWORD FormatMessageW(DWORD p_flags, const void *p_source, DWORD p_code, DWORD p_language, LPWSTR p_buffer, DWORD p_size, void *p_arguments);
HLOCAL LocalFree(HLOCAL p_mem);

// --- Files and directories ----------------------------------------------------------

HANDLE CreateFileW(LPCWSTR p_name, DWORD p_access, DWORD p_share, SECURITY_ATTRIBUTES *p_security, DWORD p_disposition, DWORD p_flags, HANDLE p_template);
BOOL CloseHandle(HANDLE p_handle);
BOOL ReadFile(HANDLE p_handle, void *p_buffer, DWORD p_to_read, DWORD *r_read, void *p_overlapped);
BOOL WriteFile(HANDLE p_handle, const void *p_buffer, DWORD p_to_write, DWORD *r_written, void *p_overlapped);
BOOL FlushFileBuffers(HANDLE p_handle);
BOOL GetFileTime(HANDLE p_handle, FILETIME *r_creation, FILETIME *r_access, FILETIME *r_write);
BOOL GetFileSizeEx(HANDLE p_handle, LARGE_INTEGER *r_size);
BOOL GetFileInformationByHandleEx(HANDLE p_handle, FILE_INFO_BY_HANDLE_CLASS p_class, void *r_info, DWORD p_size);
DWORD GetFinalPathNameByHandleW(HANDLE p_handle, LPWSTR r_path, DWORD p_size, DWORD p_flags);
NTSTATUS NtQueryInformationFile(HANDLE p_handle, IO_STATUS_BLOCK *r_status, void *r_info, uint32_t p_length, int p_class);
DWORD GetFileType(HANDLE p_handle);
BOOL SetHandleInformation(HANDLE p_handle, DWORD p_mask, DWORD p_flags);

DWORD GetFileAttributesW(LPCWSTR p_name);
BOOL SetFileAttributesW(LPCWSTR p_name, DWORD p_attributes);
BOOL DeleteFileW(LPCWSTR p_name);
// Fails with ERROR_ALREADY_EXISTS when the destination exists.
BOOL MoveFileW(LPCWSTR p_existing, LPCWSTR p_new);
// The replaced file must exist; the replacement takes its name.
BOOL ReplaceFileW(LPCWSTR p_replaced, LPCWSTR p_replacement, LPCWSTR p_backup, DWORD p_flags, void *p_exclude, void *p_reserved);
BOOL CreateDirectoryW(LPCWSTR p_name, SECURITY_ATTRIBUTES *p_security);
BOOL RemoveDirectoryW(LPCWSTR p_name);
BOOL CreateSymbolicLinkW(LPCWSTR p_link, LPCWSTR p_target, DWORD p_flags);
HANDLE FindFirstFileExW(LPCWSTR p_pattern, FINDEX_INFO_LEVELS p_level, WIN32_FIND_DATAW *r_data, FINDEX_SEARCH_OPS p_search, void *p_filter, DWORD p_flags);
BOOL FindNextFileW(HANDLE p_find, WIN32_FIND_DATAW *r_data);
BOOL FindClose(HANDLE p_find);
DWORD GetLogicalDrives();
BOOL GetDiskFreeSpaceExW(LPCWSTR p_dir, ULARGE_INTEGER *r_free_to_caller, ULARGE_INTEGER *r_total, ULARGE_INTEGER *r_free);
BOOL GetVolumeInformationW(LPCWSTR p_root, LPWSTR r_volume, DWORD p_volume_size, DWORD *r_serial, DWORD *r_max_component, DWORD *r_flags, LPWSTR r_fs_name, DWORD p_fs_name_size);
DWORD GetCurrentDirectoryW(DWORD p_size, LPWSTR r_buffer);
BOOL SetCurrentDirectoryW(LPCWSTR p_dir);
DWORD GetLongPathNameW(LPCWSTR p_short, LPWSTR r_long, DWORD p_size);
DWORD GetTempPathW(DWORD p_size, LPWSTR r_buffer);

// C run time.
FILE *_wfsopen(LPCWSTR p_name, LPCWSTR p_mode, int p_share);
int _wchdir(LPCWSTR p_dir);
int _chsize_s(int p_fd, int64_t p_size);
int _setmaxstdio(int p_max);
int _getmaxstdio();

// --- Time -------------------------------------------------------------------------

BOOL QueryPerformanceCounter(LARGE_INTEGER *r_count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER *r_frequency);
void Sleep(DWORD p_msec);
void GetSystemTime(SYSTEMTIME *r_time);
void GetLocalTime(SYSTEMTIME *r_time);
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION *r_info);
BOOL SystemTimeToFileTime(const SYSTEMTIME *p_time, FILETIME *r_file_time);
struct TIMECAPS {
	UINT wPeriodMin;
	UINT wPeriodMax;
};
enum : MMRESULT { TIMERR_NOERROR = 0, TIMERR_NOCANDO = 97 };
MMRESULT timeGetDevCaps(TIMECAPS *r_caps, UINT p_size);
MMRESULT timeBeginPeriod(UINT p_period);
MMRESULT timeEndPeriod(UINT p_period);

// --- Console and standard handles ---------------------------------------------------

enum : DWORD {
	STD_INPUT_HANDLE = (DWORD)-10,
	STD_OUTPUT_HANDLE = (DWORD)-11,
	STD_ERROR_HANDLE = (DWORD)-12,
	ATTACH_PARENT_PROCESS = (DWORD)-1,
	ENABLE_PROCESSED_OUTPUT = 0x1,
	ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x4,
	CP_UTF8 = 65001,
	FOREGROUND_BLUE = 0x1,
	FOREGROUND_GREEN = 0x2,
	FOREGROUND_RED = 0x4,
	FOREGROUND_INTENSITY = 0x8,
	BACKGROUND_BLUE = 0x10,
	BACKGROUND_GREEN = 0x20,
	BACKGROUND_RED = 0x40,
	BACKGROUND_INTENSITY = 0x80,
};

struct COORD {
	int16_t X;
	int16_t Y;
};
struct SMALL_RECT {
	int16_t Left, Top, Right, Bottom;
};
struct CONSOLE_SCREEN_BUFFER_INFO {
	COORD dwSize;
	COORD dwCursorPosition;
	WORD wAttributes;
	SMALL_RECT srWindow;
	COORD dwMaximumWindowSize;
};

HANDLE GetStdHandle(DWORD p_which);
BOOL SetStdHandle(DWORD p_which, HANDLE p_handle);
// The process always has its terminal already: fails with
// ERROR_ACCESS_DENIED, as for a process attached to a console.
BOOL AttachConsole(DWORD p_process);
BOOL GetConsoleMode(HANDLE p_console, DWORD *r_mode);
BOOL SetConsoleMode(HANDLE p_console, DWORD p_mode);
BOOL SetConsoleCP(UINT p_code_page);
BOOL SetConsoleOutputCP(UINT p_code_page);
BOOL GetConsoleScreenBufferInfo(HANDLE p_console, CONSOLE_SCREEN_BUFFER_INFO *r_info);
BOOL SetConsoleTextAttribute(HANDLE p_console, WORD p_attributes);
enum : DWORD { CTRL_C_EVENT = 0 };
typedef BOOL (*PHANDLER_ROUTINE)(DWORD p_event);
// Ctrl+C (SIGINT) calls the handlers, newest first; when none handles it the
// default action (ending the process) follows.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE p_handler, BOOL p_add);

// --- Process, environment, module ---------------------------------------------------

DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();
// Whether a tracer is attached.
BOOL IsDebuggerPresent();
DWORD GetEnvironmentVariableW(LPCWSTR p_name, LPWSTR r_buffer, DWORD p_size);
BOOL SetEnvironmentVariableW(LPCWSTR p_name, LPCWSTR p_value);
DWORD GetModuleFileNameW(HMODULE p_module, LPWSTR r_buffer, DWORD p_size);
enum : DWORD { BCRYPT_USE_SYSTEM_PREFERRED_RNG = 2 };
NTSTATUS BCryptGenRandom(void *p_algorithm, BYTE *r_buffer, DWORD p_size, DWORD p_flags);
enum : UINT { MB_OK = 0, MB_ICONEXCLAMATION = 0x30, MB_TASKMODAL = 0x2000 };
// No desktop: the title and text go to standard error; answers IDOK (1).
int MessageBoxW(HANDLE p_owner, LPCWSTR p_text, LPCWSTR p_caption, UINT p_type);

// The process's command line, rebuilt from its arguments with the quoting
// rules CommandLineToArgvW undoes.
LPWSTR GetCommandLineW();
// Splits by the Windows rules: blanks separate; "..." groups; 2n backslashes
// before a quote give n and the quote delimits; 2n+1 give n and a literal
// quote; other backslashes are literal. The block is freed with LocalFree.
LPWSTR *CommandLineToArgvW(LPCWSTR p_command_line, int *r_count);

// --- Child processes ----------------------------------------------------------------------

struct STARTUPINFOW {
	DWORD cb;
	DWORD dwFlags;
	HANDLE hStdInput;
	HANDLE hStdOutput;
	HANDLE hStdError;
};

struct PROCESS_INFORMATION {
	HANDLE hProcess;
	HANDLE hThread;
	DWORD dwProcessId;
	DWORD dwThreadId;
};

enum : DWORD {
	STARTF_USESTDHANDLES = 0x100,
	CREATE_NEW_CONSOLE = 0x10,
	NORMAL_PRIORITY_CLASS = 0x20,
	CREATE_NO_WINDOW = 0x08000000,
	INFINITE = 0xFFFFFFFFu,
	WAIT_OBJECT_0 = 0,
	WAIT_TIMEOUT = 258,
	WAIT_FAILED = 0xFFFFFFFFu,
	STILL_ACTIVE = 259,
	PROCESS_TERMINATE = 0x1,
	PROCESS_QUERY_LIMITED_INFORMATION = 0x1000,
	SYNCHRONIZE = 0x00100000,
};

// Both ends inheritable when p_security asks for it (a child gets only the
// handles named in its STARTUPINFOW).
BOOL CreatePipe(HANDLE *r_read, HANDLE *r_write, SECURITY_ATTRIBUTES *p_security, DWORD p_size);
// Starts the program named by the first argument of p_command_line (split
// by the rules of CommandLineToArgvW; searched on PATH when it has no
// slash) with posix_spawn, in p_directory when given. With
// STARTF_USESTDHANDLES the child's standard streams are the given handles,
// the others stay the parent's. hThread is null.
BOOL CreateProcessW(LPCWSTR p_application, LPWSTR p_command_line, SECURITY_ATTRIBUTES *p_process_security, SECURITY_ATTRIBUTES *p_thread_security, BOOL p_inherit, DWORD p_flags, void *p_environment, LPCWSTR p_directory, STARTUPINFOW *p_startup, PROCESS_INFORMATION *r_info);
// Process handles: signalled once the process has ended.
DWORD WaitForSingleObject(HANDLE p_handle, DWORD p_msec);
BOOL GetExitCodeProcess(HANDLE p_process, DWORD *r_code);
BOOL TerminateProcess(HANDLE p_process, UINT p_code);
// A handle to any process by id (not only children: waiting on those polls
// for their existence, and their exit code is unknown).
HANDLE OpenProcess(DWORD p_access, BOOL p_inherit, DWORD p_pid);

// --- Window classes -------------------------------------------------------------------------

typedef uint16_t ATOM;
typedef intptr_t LRESULT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef HANDLE HWND;
typedef LRESULT (*WNDPROC)(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);

enum : UINT {
	CS_OWNDC = 0x20,
	CS_DBLCLKS = 0x8,
};

struct WNDCLASSEXW {
	UINT cbSize;
	UINT style;
	WNDPROC lpfnWndProc;
	int cbClsExtra;
	int cbWndExtra;
	HINSTANCE hInstance;
	HANDLE hIcon;
	HANDLE hCursor;
	HANDLE hbrBackground;
	LPCWSTR lpszMenuName;
	LPCWSTR lpszClassName;
	HANDLE hIconSm;
};

// Window classes live on the X display named by DISPLAY: without one (or
// when it cannot be opened) registration fails with ERROR_NOT_SUPPORTED.
ATOM RegisterClassExW(const WNDCLASSEXW *p_class);
BOOL UnregisterClassW(LPCWSTR p_class_name, HINSTANCE p_instance);
enum : DWORD { ERROR_NOT_SUPPORTED = 50 };

// --- Windows and the message queue -----------------------------------------------------------
// Each window is an X window of the display the classes were registered on.
// Classes with CS_DBLCLKS get double-click messages for a second press of a
// button within 500 ms and 2 pixels of the first.
// The calls Win32 makes synchronous (CreateWindowExW, DestroyWindow,
// SetWindowPos, ShowWindow, SendMessageW) run the window procedure before
// they return; X events become queued WM_* messages when the queue is
// read. Windows have no frame here: the window rectangle is the client one.

typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;

struct POINT {
	LONG x;
	LONG y;
};

struct RECT {
	LONG left;
	LONG top;
	LONG right;
	LONG bottom;
};

struct MSG {
	HWND hwnd;
	UINT message;
	WPARAM wParam;
	LPARAM lParam;
	DWORD time;
	POINT pt;
};

struct CREATESTRUCTW {
	void *lpCreateParams;
	HINSTANCE hInstance;
	HANDLE hMenu;
	HWND hwndParent;
	int cy;
	int cx;
	int y;
	int x;
	LONG style;
	LPCWSTR lpszName;
	LPCWSTR lpszClass;
	DWORD dwExStyle;
};

struct WINDOWPOS {
	HWND hwnd;
	HWND hwndInsertAfter;
	int x;
	int y;
	int cx;
	int cy;
	UINT flags;
};

enum : UINT {
	WM_NULL = 0x0000,
	WM_CREATE = 0x0001,
	WM_DESTROY = 0x0002,
	WM_ACTIVATE = 0x0006,
	WM_SETFOCUS = 0x0007,
	WM_KILLFOCUS = 0x0008,
	WM_PAINT = 0x000F,
	WM_CLOSE = 0x0010,
	WM_ERASEBKGND = 0x0014,
	WM_ACTIVATEAPP = 0x001C,
	WM_GETMINMAXINFO = 0x0024,
	WM_WINDOWPOSCHANGED = 0x0047,
	WM_NCCREATE = 0x0081,
	WM_KEYDOWN = 0x0100,
	WM_KEYUP = 0x0101,
	WM_CHAR = 0x0102,
	WM_SYSKEYDOWN = 0x0104,
	WM_SYSKEYUP = 0x0105,
	WM_SYSCOMMAND = 0x0112,
	WM_TIMER = 0x0113,
	WM_MOUSEMOVE = 0x0200,
	WM_LBUTTONDOWN = 0x0201,
	WM_LBUTTONUP = 0x0202,
	WM_LBUTTONDBLCLK = 0x0203,
	WM_RBUTTONDOWN = 0x0204,
	WM_RBUTTONUP = 0x0205,
	WM_RBUTTONDBLCLK = 0x0206,
	WM_MBUTTONDOWN = 0x0207,
	WM_MBUTTONUP = 0x0208,
	WM_MBUTTONDBLCLK = 0x0209,
	WM_MOUSEWHEEL = 0x020A,
	WM_XBUTTONDOWN = 0x020B,
	WM_XBUTTONUP = 0x020C,
	WM_XBUTTONDBLCLK = 0x020D,
	WM_MOUSEHWHEEL = 0x020E,
	WM_ENTERSIZEMOVE = 0x0231,
	WM_EXITSIZEMOVE = 0x0232,
	WM_MOUSELEAVE = 0x02A3,
	WM_USER = 0x0400,
};

enum : WPARAM {
	WA_INACTIVE = 0,
	WA_ACTIVE = 1,
	WA_CLICKACTIVE = 2,
	SC_KEYMENU = 0xF100,
	SC_SCREENSAVE = 0xF140,
	SC_MONITORPOWER = 0xF170,
	MK_LBUTTON = 0x1,
	MK_RBUTTON = 0x2,
	MK_SHIFT = 0x4,
	MK_CONTROL = 0x8,
	MK_MBUTTON = 0x10,
	MK_XBUTTON1 = 0x20,
	MK_XBUTTON2 = 0x40,
	XBUTTON1 = 0x1,
	XBUTTON2 = 0x2,
	WHEEL_DELTA = 120,
};

enum : DWORD {
	WS_OVERLAPPED = 0x00000000,
	WS_POPUP = 0x80000000,
	WS_CHILD = 0x40000000,
	WS_MINIMIZE = 0x20000000,
	WS_VISIBLE = 0x10000000,
	WS_CLIPSIBLINGS = 0x04000000,
	WS_CLIPCHILDREN = 0x02000000,
	WS_MAXIMIZE = 0x01000000,
	WS_CAPTION = 0x00C00000,
	WS_SYSMENU = 0x00080000,
	WS_THICKFRAME = 0x00040000,
	WS_MINIMIZEBOX = 0x00020000,
	WS_MAXIMIZEBOX = 0x00010000,
	WS_OVERLAPPEDWINDOW = 0x00CF0000,
	WS_EX_TOPMOST = 0x00000008,
	WS_EX_TOOLWINDOW = 0x00000080,
	WS_EX_APPWINDOW = 0x00040000,
	WS_EX_WINDOWEDGE = 0x00000100,
	WS_EX_NOACTIVATE = 0x08000000,
};

enum : UINT {
	SWP_NOSIZE = 0x0001,
	SWP_NOMOVE = 0x0002,
	SWP_NOZORDER = 0x0004,
	SWP_NOACTIVATE = 0x0010,
	SWP_FRAMECHANGED = 0x0020,
	SWP_SHOWWINDOW = 0x0040,
	SWP_HIDEWINDOW = 0x0080,
	PM_NOREMOVE = 0x0000,
	PM_REMOVE = 0x0001,
};

enum : int {
	SW_HIDE = 0,
	SW_SHOWNORMAL = 1,
	SW_SHOWMINIMIZED = 2,
	SW_SHOWMAXIMIZED = 3,
	SW_SHOWNOACTIVATE = 4,
	SW_SHOW = 5,
	SW_MINIMIZE = 6,
	SW_SHOWNA = 8,
	SW_RESTORE = 9,
	GWLP_USERDATA = -21,
	SM_CXSCREEN = 0,
	SM_CYSCREEN = 1,
	SM_CYDOUBLECLK = 37,
	SM_XVIRTUALSCREEN = 76,
	SM_YVIRTUALSCREEN = 77,
	SM_CXVIRTUALSCREEN = 78,
	SM_CYVIRTUALSCREEN = 79,
	SM_CMONITORS = 80,
};

// Virtual-key codes the X keyboard translation and the key table use.
enum : WPARAM {
	VK_BACK = 0x08,
	VK_TAB = 0x09,
	VK_RETURN = 0x0D,
	VK_SHIFT = 0x10,
	VK_CONTROL = 0x11,
	VK_MENU = 0x12,
	VK_PAUSE = 0x13,
	VK_CAPITAL = 0x14,
	VK_ESCAPE = 0x1B,
	VK_SPACE = 0x20,
	VK_PRIOR = 0x21,
	VK_NEXT = 0x22,
	VK_END = 0x23,
	VK_HOME = 0x24,
	VK_LEFT = 0x25,
	VK_UP = 0x26,
	VK_RIGHT = 0x27,
	VK_DOWN = 0x28,
	VK_INSERT = 0x2D,
	VK_DELETE = 0x2E,
	VK_LWIN = 0x5B,
	VK_RWIN = 0x5C,
	VK_NUMPAD0 = 0x60,
	VK_MULTIPLY = 0x6A,
	VK_ADD = 0x6B,
	VK_SUBTRACT = 0x6D,
	VK_DECIMAL = 0x6E,
	VK_DIVIDE = 0x6F,
	VK_F1 = 0x70,
	VK_NUMLOCK = 0x90,
	VK_SCROLL = 0x91,
	VK_LSHIFT = 0xA0,
	VK_RSHIFT = 0xA1,
	VK_LCONTROL = 0xA2,
	VK_RCONTROL = 0xA3,
	VK_LMENU = 0xA4,
	VK_RMENU = 0xA5,
};

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)((WORD)(l) | ((DWORD)(WORD)(h) << 16)))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)((WORD)(l) | ((DWORD)(WORD)(h) << 16)))

// WM_NCCREATE then WM_CREATE reach the class procedure before this returns
// (lParam a CREATESTRUCTW); null when the class is unknown or WM_NCCREATE
// answers 0. Children and menus are not supported: the parent becomes the
// X window's transient owner.
HWND CreateWindowExW(DWORD p_ex_style, LPCWSTR p_class_name, LPCWSTR p_window_name, DWORD p_style, int p_x, int p_y, int p_width, int p_height, HWND p_parent, HANDLE p_menu, HINSTANCE p_instance, void *p_param);
// WM_DESTROY reaches the procedure before the window goes; its queued
// messages and timers are dropped.
BOOL DestroyWindow(HWND p_hwnd);
BOOL IsWindow(HWND p_hwnd);
// WM_CLOSE destroys the window, WM_SETICON sets its icon; everything else
// answers 0.
LRESULT DefWindowProcW(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
LRESULT CallWindowProcW(WNDPROC p_proc, HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
LRESULT SendMessageW(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
// Queues a message (from any thread). FALSE for an unknown window.
BOOL PostMessageW(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
// Answers the first message: posted ones first, then pending X events read
// into the queue, then due timers. Filters by window and message range
// as Win32 does (0, 0 for every message).
BOOL PeekMessageW(MSG *r_msg, HWND p_hwnd, UINT p_filter_min, UINT p_filter_max, UINT p_remove);
// Character messages come with the key messages from the X translation: this
// adds nothing and answers FALSE.
BOOL TranslateMessage(const MSG *p_msg);
LRESULT DispatchMessageW(const MSG *p_msg);
struct MINMAXINFO {
	POINT ptReserved;
	POINT ptMaxSize;
	POINT ptMaxPosition;
	POINT ptMinTrackSize;
	POINT ptMaxTrackSize;
};

// WM_WINDOWPOSCHANGED reaches the procedure before these return; a size
// change first asks WM_GETMINMAXINFO (lParam a MINMAXINFO) for the limits
// it keeps to, which also become the X window's size hints.
BOOL SetWindowPos(HWND p_hwnd, HWND p_insert_after, int p_x, int p_y, int p_cx, int p_cy, UINT p_flags);
BOOL MoveWindow(HWND p_hwnd, int p_x, int p_y, int p_width, int p_height, BOOL p_repaint);
// Maps or unmaps; showing with activation also sends WM_ACTIVATE (WA_ACTIVE).
BOOL ShowWindow(HWND p_hwnd, int p_show);
BOOL IsWindowVisible(HWND p_hwnd);
BOOL IsIconic(HWND p_hwnd);
BOOL IsZoomed(HWND p_hwnd);
BOOL GetClientRect(HWND p_hwnd, RECT *r_rect);
BOOL GetWindowRect(HWND p_hwnd, RECT *r_rect);
BOOL ClientToScreen(HWND p_hwnd, POINT *r_point);
BOOL ScreenToClient(HWND p_hwnd, POINT *r_point);
BOOL SetWindowTextW(HWND p_hwnd, LPCWSTR p_text);
LONG_PTR GetWindowLongPtrW(HWND p_hwnd, int p_index);
LONG_PTR SetWindowLongPtrW(HWND p_hwnd, int p_index, LONG_PTR p_value);
HWND GetParent(HWND p_hwnd);
HWND SetFocus(HWND p_hwnd);
HWND GetFocus();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND p_hwnd);
// A timer queues WM_TIMER (wParam its id) every p_msec once due.
UINT_PTR SetTimer(HWND p_hwnd, UINT_PTR p_id, UINT p_msec, void *p_func);
BOOL KillTimer(HWND p_hwnd, UINT_PTR p_id);
// The owner of every window here is this process; thread ids are not kept (0).
DWORD GetWindowThreadProcessId(HWND p_hwnd, DWORD *r_process_id);
// Nothing to allow between processes here: TRUE.
BOOL AllowSetForegroundWindow(DWORD p_process_id);
// Input methods: this layer has none, so windows have no input context
// (ImmGetContext answers null and the composition calls fail); WM_IME_*
// messages come only from PostMessageW. The caret calls do nothing.
typedef HANDLE HIMC;
enum : UINT {
	WM_IME_STARTCOMPOSITION = 0x010D,
	WM_IME_ENDCOMPOSITION = 0x010E,
	WM_IME_COMPOSITION = 0x010F,
	WM_IME_NOTIFY = 0x0282,
	CFS_POINT = 0x0002,
	CFS_CANDIDATEPOS = 0x0040,
	CFS_EXCLUDE = 0x0080,
};
struct COMPOSITIONFORM {
	DWORD dwStyle;
	POINT ptCurrentPos;
	RECT rcArea;
};
struct CANDIDATEFORM {
	DWORD dwIndex;
	DWORD dwStyle;
	POINT ptCurrentPos;
	RECT rcArea;
};
HIMC ImmGetContext(HWND p_hwnd);
enum : DWORD {
	GCS_COMPSTR = 0x0008,
	GCS_CURSORPOS = 0x0080,
};
// Bytes of the composition string (GCS_COMPSTR) or the cursor in UTF-16
// units (GCS_CURSORPOS); with no input context here, always 0.
LONG ImmGetCompositionStringW(HIMC p_context, DWORD p_index, void *r_buffer, DWORD p_buffer_size);
BOOL ImmReleaseContext(HWND p_hwnd, HIMC p_context);
HIMC ImmAssociateContext(HWND p_hwnd, HIMC p_context);
BOOL ImmSetCompositionWindow(HIMC p_context, const COMPOSITIONFORM *p_form);
BOOL ImmSetCandidateWindow(HIMC p_context, const CANDIDATEFORM *p_form);
BOOL CreateCaret(HWND p_hwnd, HANDLE p_bitmap, int p_width, int p_height);
BOOL DestroyCaret();
BOOL SetCaretPos(int p_x, int p_y);
// Screen reading: the screen device context (GetDC with no window) reads the
// X root window; memory device contexts hold one 32-bit bitmap each, filled
// by BitBlt from the screen and read back with GetDIBits (32-bit BI_RGB
// only, blue-green-red-x, the fourth byte 0 as GDI leaves it).
typedef HANDLE HDC;
typedef HANDLE HBITMAP;
typedef HANDLE HGDIOBJ;
typedef DWORD COLORREF;
#define CLR_INVALID ((COLORREF)0xFFFFFFFF)
enum : DWORD {
	SRCCOPY = 0x00CC0020,
	BI_RGB = 0,
	DIB_RGB_COLORS = 0,
};
struct BITMAPINFOHEADER {
	DWORD biSize;
	LONG biWidth;
	LONG biHeight; // Negative: rows top-down.
	WORD biPlanes;
	WORD biBitCount;
	DWORD biCompression;
	DWORD biSizeImage;
	LONG biXPelsPerMeter;
	LONG biYPelsPerMeter;
	DWORD biClrUsed;
	DWORD biClrImportant;
};
struct BITMAPINFO {
	BITMAPINFOHEADER bmiHeader;
	DWORD bmiColors[1];
};
// Only the screen's (p_hwnd null).
HDC GetDC(HWND p_hwnd);
int ReleaseDC(HWND p_hwnd, HDC p_dc);
HDC CreateCompatibleDC(HDC p_dc);
BOOL DeleteDC(HDC p_dc);
HBITMAP CreateCompatibleBitmap(HDC p_dc, int p_width, int p_height);
HGDIOBJ SelectObject(HDC p_dc, HGDIOBJ p_object);
BOOL DeleteObject(HGDIOBJ p_object);
BOOL BitBlt(HDC p_dest, int p_x, int p_y, int p_width, int p_height, HDC p_source, int p_source_x, int p_source_y, DWORD p_rop);
int GetDIBits(HDC p_dc, HBITMAP p_bitmap, UINT p_start, UINT p_lines, void *r_bits, BITMAPINFO *p_info, UINT p_usage);
// 0x00bbggrr, or CLR_INVALID outside the screen.
COLORREF GetPixel(HDC p_dc, int p_x, int p_y);
// Logical and physical coordinates are the same here.
BOOL LogicalToPhysicalPointForPerMonitorDPI(HWND p_hwnd, POINT *r_point);
// Power requests (closed with CloseHandle, which clears what they set):
// while a display request is set the X screen saver is off (its timeout 0);
// clearing the last one puts back the settings it found. System requests are
// accepted and change nothing here.
struct REASON_CONTEXT {
	DWORD Version;
	DWORD Flags;
	LPWSTR SimpleReasonString;
};
enum POWER_REQUEST_TYPE {
	PowerRequestDisplayRequired = 0,
	PowerRequestSystemRequired = 1,
};
enum : DWORD {
	POWER_REQUEST_CONTEXT_VERSION = 0,
	POWER_REQUEST_CONTEXT_SIMPLE_STRING = 1,
};
HANDLE PowerCreateRequest(REASON_CONTEXT *p_context);
BOOL PowerSetRequest(HANDLE p_request, POWER_REQUEST_TYPE p_type);
BOOL PowerClearRequest(HANDLE p_request, POWER_REQUEST_TYPE p_type);
// Icons: 32-bit icon resources (a BITMAPINFOHEADER declaring twice the
// height, then blue-green-red-alpha rows bottom-up, no mask needed).
// WM_SETICON given to DefWindowProcW sets the X window's _NET_WM_ICON.
typedef HANDLE HICON;
enum : UINT {
	WM_SETICON = 0x0080,
	ICON_SMALL = 0,
	ICON_BIG = 1,
	LR_DEFAULTSIZE = 0x40,
};
HICON CreateIconFromResourceEx(const uint8_t *p_bytes, DWORD p_size, BOOL p_icon, DWORD p_version, int p_width, int p_height, UINT p_flags);
BOOL DestroyIcon(HICON p_icon);
// Keyboard translation through the X server's keyboard map (its first
// group): scan codes are X key codes less 8. One layout, answered as the
// HKL 0x04090409.
typedef HANDLE HKL;
enum : UINT {
	MAPVK_VK_TO_VSC = 0,
	MAPVK_VSC_TO_VK = 1,
	MAPVK_VK_TO_CHAR = 2,
	MAPVK_VSC_TO_VK_EX = 3,
};
enum : WPARAM {
	VK_OEM_1 = 0xBA,
	VK_OEM_PLUS = 0xBB,
	VK_OEM_COMMA = 0xBC,
	VK_OEM_MINUS = 0xBD,
	VK_OEM_PERIOD = 0xBE,
	VK_OEM_2 = 0xBF,
	VK_OEM_3 = 0xC0,
	VK_OEM_4 = 0xDB,
	VK_OEM_5 = 0xDC,
	VK_OEM_6 = 0xDD,
	VK_OEM_7 = 0xDE,
	VK_OEM_102 = 0xE2,
};
HKL GetKeyboardLayout(DWORD p_thread);
UINT MapVirtualKeyExA(UINT p_code, UINT p_map_type, HKL p_layout);
UINT MapVirtualKeyA(UINT p_code, UINT p_map_type);
// The characters of a key with no modifier down (the state is not read).
int ToUnicodeEx(UINT p_vk, UINT p_scan_code, const uint8_t *p_state, LPWSTR r_buffer, int p_size, UINT p_flags, HKL p_layout);
// The X screen's size and one monitor.
int GetSystemMetrics(int p_index);
BOOL MessageBeep(UINT p_type);

// --- Monitors -------------------------------------------------------------------------------
// The X screen's active RandR monitors, in RandR's order (one monitor, the
// whole screen, without RandR). The work area is the whole monitor.

typedef HANDLE HMONITOR;
// 32 bits, as on Windows: failure codes (top bit set) are negative.
typedef int32_t HRESULT;
typedef HANDLE HDC;
typedef BOOL (*MONITORENUMPROC)(HMONITOR p_monitor, HDC p_dc, RECT *p_rect, LPARAM p_data);

struct MONITORINFO {
	DWORD cbSize;
	RECT rcMonitor;
	RECT rcWork;
	DWORD dwFlags;
};

struct MONITORINFOEXW {
	DWORD cbSize;
	RECT rcMonitor;
	RECT rcWork;
	DWORD dwFlags;
	char16_t szDevice[32];
};

// The settings of a display this layer answers: size and refresh rate.
struct DEVMODEW {
	DWORD dmPelsWidth;
	DWORD dmPelsHeight;
	DWORD dmDisplayFrequency;
};

enum : DWORD {
	MONITORINFOF_PRIMARY = 1,
	MONITOR_DEFAULTTONULL = 0,
	MONITOR_DEFAULTTOPRIMARY = 1,
	MONITOR_DEFAULTTONEAREST = 2,
	ENUM_CURRENT_SETTINGS = DWORD(-1),
};

enum MONITOR_DPI_TYPE {
	MDT_EFFECTIVE_DPI = 0,
};

BOOL EnumDisplayMonitors(HDC p_dc, const RECT *p_clip, MONITORENUMPROC p_callback, LPARAM p_data);
// cbSize picks MONITORINFO or MONITORINFOEXW (device "\\.\DISPLAYn", n from 1).
BOOL GetMonitorInfoW(HMONITOR p_monitor, MONITORINFO *r_info);
HMONITOR MonitorFromWindow(HWND p_hwnd, DWORD p_flags);
HMONITOR MonitorFromPoint(POINT p_point, DWORD p_flags);
// From the monitor's physical size; 96 when the X server does not know it.
HRESULT GetDpiForMonitor(HMONITOR p_monitor, MONITOR_DPI_TYPE p_type, UINT *r_dpi_x, UINT *r_dpi_y);
// Only ENUM_CURRENT_SETTINGS: the current mode of the named display.
BOOL EnumDisplaySettingsW(LPCWSTR p_device, DWORD p_mode, DEVMODEW *r_mode);

// --- Pointer --------------------------------------------------------------------------------
// Cursors are X font cursors; the null cursor is an empty one. SetCursor
// applies to every window of ours. ClipCursor keeps the pointer inside the
// rectangle by grabbing it for the window whose client area matches (null
// releases). Capture routes mouse messages to the capturing window.

typedef HANDLE HCURSOR;

// Resource ids of the system cursors (the MAKEINTRESOURCE values).
enum : uintptr_t {
	IDC_ARROW = 32512,
	IDC_IBEAM = 32513,
	IDC_WAIT = 32514,
	IDC_CROSS = 32515,
	IDC_SIZENWSE = 32642,
	IDC_SIZENESW = 32643,
	IDC_SIZEWE = 32644,
	IDC_SIZENS = 32645,
	IDC_SIZEALL = 32646,
	IDC_NO = 32648,
	IDC_HAND = 32649,
	IDC_APPSTARTING = 32650,
	IDC_HELP = 32651,
};

HCURSOR LoadCursorA(HINSTANCE p_instance, const char *p_name);
// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR p_cursor);
BOOL GetCursorPos(POINT *r_point);
BOOL SetCursorPos(int p_x, int p_y);
BOOL ClipCursor(const RECT *p_rect);
// Window styles, kept as set (SetWindowPos with HWND_TOPMOST or
// HWND_NOTOPMOST sets or clears WS_EX_TOPMOST).
enum : int {
	GWL_STYLE = -16,
	GWL_EXSTYLE = -20,
};
LONG GetWindowLongA(HWND p_hwnd, int p_index);
LONG SetWindowLongA(HWND p_hwnd, int p_index, LONG p_value);
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
enum : int {
	SW_MAXIMIZE = 3,
};
enum : DWORD {
	WS_EX_ACCEPTFILES = 0x00000010,
	WS_EX_NOREDIRECTIONBITMAP = 0x00200000,
	FLASHW_ALL = 3,
};
struct FLASHWINFO {
	UINT cbSize;
	HWND hwnd;
	DWORD dwFlags;
	UINT uCount;
	DWORD dwTimeout;
};
// Sets the window's urgency hint.
BOOL FlashWindowEx(const FLASHWINFO *p_info);

HWND SetCapture(HWND p_hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Thread mouse hooks (WH_MOUSE only): run by DispatchMessageW for each mouse
// message before the window procedure, newest first; a non-zero answer
// drops the message. wParam is the message, lParam a MOUSEHOOKSTRUCT.
typedef HANDLE HHOOK;
typedef LRESULT (*HOOKPROC)(int p_code, WPARAM p_wparam, LPARAM p_lparam);

struct MOUSEHOOKSTRUCT {
	POINT pt; // Screen coordinates.
	HWND hwnd;
	UINT wHitTestCode;
	uintptr_t dwExtraInfo;
};

enum : int {
	WH_MOUSE = 7,
	HC_ACTION = 0,
};

enum : UINT {
	WM_NCLBUTTONDOWN = 0x00A1,
	WM_NCRBUTTONDOWN = 0x00A4,
	WM_NCMBUTTONDOWN = 0x00A7,
};

HHOOK SetWindowsHookExA(int p_type, HOOKPROC p_proc, HINSTANCE p_module, DWORD p_thread);
BOOL UnhookWindowsHookEx(HHOOK p_hook);
// Runs the next older hook, or answers 0.
LRESULT CallNextHookEx(HHOOK p_hook, int p_code, WPARAM p_wparam, LPARAM p_lparam);


// --- Code pages -----------------------------------------------------------------------------

enum : UINT {
	CP_ACP = 0,
	CP_OEMCP = 1,
	CP_MACCP = 2,
	CP_THREAD_ACP = 3,
	CP_SYMBOL = 42,
};

// Conversions through iconv. The ANSI, OEM and thread code pages are the
// locale's character set; the others map to iconv's names. Bytes that are
// not valid in the code page become U+FFFD (flags 0). An unknown code page
// fails with ERROR_INVALID_PARAMETER, as does an empty input. With no output
// buffer (size 0) the needed count is answered.
int MultiByteToWideChar(UINT p_code_page, DWORD p_flags, const char *p_bytes, int p_count, LPWSTR r_wide, int p_wide_count);
int WideCharToMultiByte(UINT p_code_page, DWORD p_flags, LPCWSTR p_wide, int p_count, char *r_bytes, int p_byte_count, const char *p_default_char, BOOL *r_used_default);

// --- System information ---------------------------------------------------------------------

struct PERFORMANCE_INFORMATION {
	DWORD cb;
	size_t CommitTotal;
	size_t CommitLimit;
	size_t CommitPeak;
	size_t PhysicalTotal;
	size_t PhysicalAvailable;
	size_t SystemCache;
	size_t KernelTotal;
	size_t KernelPaged;
	size_t KernelNonpaged;
	size_t PageSize;
	DWORD HandleCount;
	DWORD ProcessCount;
	DWORD ThreadCount;
};

// From /proc/meminfo, in pages: PhysicalAvailable is MemAvailable,
// CommitLimit and CommitTotal the kernel's commit figures.
BOOL K32GetPerformanceInfo(PERFORMANCE_INFORMATION *r_info, DWORD p_size);
// The calling thread's stack range.
void GetCurrentThreadStackLimits(uintptr_t *r_low, uintptr_t *r_high);

// --- Dynamic libraries ----------------------------------------------------------------------

enum : DWORD {
	LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x1000,
	ERROR_MOD_NOT_FOUND = 126,
	ERROR_PROC_NOT_FOUND = 127,
};
typedef void *DLL_DIRECTORY_COOKIE;
typedef void (*FARPROC)();

// dlopen with local symbols, resolved at once. Failure: ERROR_MOD_NOT_FOUND.
// Library folders added with AddDllDirectory are not searched (the loader's
// search path is fixed at process start; libraries find their neighbours
// through their own run paths).
HMODULE LoadLibraryExW(LPCWSTR p_path, HANDLE p_file, DWORD p_flags);
BOOL FreeLibrary(HMODULE p_module);
// dlsym; failure: ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE p_module, const char *p_name);
DLL_DIRECTORY_COOKIE AddDllDirectory(LPCWSTR p_dir);
BOOL RemoveDllDirectory(DLL_DIRECTORY_COOKIE p_cookie);

// --- Shell ------------------------------------------------------------------------------------

// Opens p_file with the desktop's handler (xdg-open, started without a
// shell). "explorer.exe" opens the folder in p_parameters ("/select,"
// before a path opens its parent folder). Answers a value above 32 on
// success; 2 when the file or the handler is missing.
HINSTANCE ShellExecuteW(HWND p_hwnd, LPCWSTR p_verb, LPCWSTR p_file, LPCWSTR p_parameters, LPCWSTR p_directory, int p_show);

struct GUID {
	uint32_t Data1;
	uint16_t Data2;
	uint16_t Data3;
	uint8_t Data4[8];
};
typedef GUID KNOWNFOLDERID;
extern const KNOWNFOLDERID FOLDERID_Desktop;
extern const KNOWNFOLDERID FOLDERID_Pictures;
extern const KNOWNFOLDERID FOLDERID_Documents;
extern const KNOWNFOLDERID FOLDERID_Downloads;
extern const KNOWNFOLDERID FOLDERID_Videos;
extern const KNOWNFOLDERID FOLDERID_Music;
// 32 bits, as on Windows: failure codes (top bit set) are negative.
typedef int32_t HRESULT;
enum : DWORD { KF_FLAG_DEFAULT = 0 };
#define S_OK ((HRESULT)0)
#define E_FAIL ((HRESULT)0x80004005L)
// The user's folders as the desktop names them ($XDG_*_DIR in
// ~/.config/user-dirs.dirs, else $HOME/Desktop and the like). The path is
// freed with CoTaskMemFree.
HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID &p_id, DWORD p_flags, HANDLE p_token, LPWSTR *r_path);
void CoTaskMemFree(void *p_mem);

// --- Certificates -----------------------------------------------------------------------------

struct CERT_CONTEXT {
	DWORD dwCertEncodingType;
	BYTE *pbCertEncoded;
	DWORD cbCertEncoded;
	void *pCertInfo;
	HANDLE hCertStore;
};
typedef const CERT_CONTEXT *PCCERT_CONTEXT;
typedef HANDLE HCERTSTORE;
enum : DWORD {
	CERT_DISALLOWED_FILETIME_PROP_ID = 104,
	CRYPT_STRING_BASE64HEADER = 0x0,
	CRYPT_STRING_NOCR = 0x80000000u,
};

// "ROOT": the system's trusted certificates (the ca-certificates bundle);
// other stores are empty. Null when the bundle cannot be read.
HCERTSTORE CertOpenSystemStoreA(HANDLE p_provider, const char *p_store);
// The next certificate after p_previous (null: the first); null at the end.
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE p_store, PCCERT_CONTEXT p_previous);
// No certificate of the bundle carries properties: always FALSE.
BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT p_cert, DWORD p_prop, void *r_data, DWORD *r_size);
BOOL CertCloseStore(HCERTSTORE p_store, DWORD p_flags);
// DER bytes as PEM ("-----BEGIN CERTIFICATE-----", Base64 lines of 64
// characters, the END line; LF line ends with CRYPT_STRING_NOCR). With no
// output buffer the size needed (with the terminating zero) is answered.
BOOL CryptBinaryToStringA(const BYTE *p_binary, DWORD p_size, DWORD p_flags, char *r_string, DWORD *r_length);
LONG CompareFileTime(const FILETIME *p_a, const FILETIME *p_b);
void GetSystemTimeAsFileTime(FILETIME *r_time);

// Debugger output: no debugger here listens on such a channel, so the text
// is dropped.
void OutputDebugStringW(LPCWSTR p_text);

struct HW_PROFILE_INFOA {
	DWORD dwDockInfo;
	char szHwProfileGuid[39];
	char szHwProfileName[80];
};
// The machine's identity (/etc/machine-id) as a braced GUID text.
BOOL GetCurrentHwProfileA(HW_PROFILE_INFOA *r_info);

typedef WORD LANGID;
// The user's interface language from LC_ALL, LC_MESSAGES or LANG; English
// (United States) when none names a known language.
LANGID GetUserDefaultUILanguage();
enum : DWORD {
	LOCALE_SISO639LANGNAME = 0x59,
	LOCALE_SISO3166CTRYNAME = 0x5A,
};
// The ISO language or country code of one of the language identifiers
// above; with no buffer (size 0) the size needed with the terminator is
// answered. 0 (ERROR_INVALID_PARAMETER) for other identifiers, other kinds
// of information, or a language-only identifier asked for its country.
int GetLocaleInfoW(DWORD p_locale, DWORD p_type, LPWSTR r_data, int p_size);

enum : UINT { FO_DELETE = 3 };
enum : WORD { FOF_NOCONFIRMATION = 0x10, FOF_ALLOWUNDO = 0x40 };
struct SHFILEOPSTRUCTW {
	HWND hwnd;
	UINT wFunc;
	LPCWSTR pFrom; // A list: each path ends with a zero, the list with two.
	LPCWSTR pTo;
	WORD fFlags;
	BOOL fAnyOperationsAborted;
	void *hNameMappings;
	LPCWSTR lpszProgressTitle;
};
// FO_DELETE with FOF_ALLOWUNDO moves each path into the desktop's trash
// ($XDG_DATA_HOME/Trash, with its ".trashinfo" record); other operations
// are not served. Answers 0, or the failing path's error code.
int SHFileOperationW(SHFILEOPSTRUCTW *p_op);
