// The stand-in's window enumeration, system parameters and named mutexes.
// - EnumWindows and EnumChildWindows list this process's windows (the only
//   ones the stand-in knows; every one is top-level here): all of them, or
//   those whose parent (owner) is given.
// - SystemParametersInfoA answers none of the accessibility queries: the
//   desktop's settings are not read here, so they fail with
//   ERROR_INVALID_PARAMETER and callers take their "cannot tell" path.
// - Named mutexes live in this process (a name is known from CreateMutexW
//   until its last handle closes with CloseMutex).
#pragma once

#include "platform/windows/w32/w32.h"

enum : UINT {
	WM_SYSCOLORCHANGE = 0x0015,
	WM_SETTINGCHANGE = 0x001A,
};

typedef BOOL (*WNDENUMPROC)(HWND p_hwnd, LPARAM p_data);

// FALSE (with the callback's last error) when the callback stopped it.
BOOL EnumWindows(WNDENUMPROC p_callback, LPARAM p_data);
BOOL EnumChildWindows(HWND p_parent, WNDENUMPROC p_callback, LPARAM p_data);

enum : UINT {
	SPI_GETHIGHCONTRAST = 0x0042,
	SPI_GETSCREENREADER = 0x0046,
	SPI_GETDISABLEOVERLAPPEDCONTENT = 0x1040,
	SPI_GETCLIENTAREAANIMATION = 0x1042,
};
struct HIGHCONTRASTA {
	UINT cbSize;
	DWORD dwFlags;
	char *lpszDefaultScheme;
};
enum : DWORD {
	HCF_HIGHCONTRASTON = 0x1,
	MUTEX_ALL_ACCESS = 0x1F0001,
};
BOOL SystemParametersInfoA(UINT p_action, UINT p_param, void *r_value, UINT p_win_ini);

HANDLE CreateMutexW(SECURITY_ATTRIBUTES *p_security, BOOL p_initial_owner, LPCWSTR p_name);
// Null (ERROR_FILE_NOT_FOUND) when no mutex has the name.
HANDLE OpenMutexW(DWORD p_access, BOOL p_inherit, LPCWSTR p_name);
BOOL CloseMutex(HANDLE p_mutex);
