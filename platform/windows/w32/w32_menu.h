// The stand-in's popup menus: menus and their items live in this process
// (no X drawing; a menu is never on screen, so item rectangles cannot be
// had). TrackPopupMenuEx runs no modal loop: it takes the user's choice from
// the scripted answers (w32_answers.h), cancel when none is queued, and a
// chosen item reaches the owner window as WM_MENUCOMMAND through the
// message queue, as for a menu with MNS_NOTIFYBYPOS.
// Menus are guarded by one lock; any thread may call.
#pragma once

#include "platform/windows/w32/w32.h"

typedef HANDLE HMENU;
typedef HANDLE HBITMAP;

enum : UINT {
	WM_MENUCOMMAND = 0x0126,
	MIIM_STATE = 0x0001,
	MIIM_ID = 0x0002,
	MIIM_SUBMENU = 0x0004,
	MIIM_DATA = 0x0020,
	MIIM_STRING = 0x0040,
	MIIM_BITMAP = 0x0080,
	MIIM_FTYPE = 0x0100,
	MFT_STRING = 0x0000,
	MFT_RADIOCHECK = 0x0200,
	MFT_SEPARATOR = 0x0800,
	MFS_CHECKED = 0x0008,
	MFS_DISABLED = 0x0003,
	MF_BYPOSITION = 0x0400,
	MIM_STYLE = 0x0010,
	TPM_VERPOSANIMATION = 0x1000,
	TPM_LAYOUTRTL = 0x8000,
};
enum : DWORD {
	MNS_NOTIFYBYPOS = 0x08000000,
};

struct MENUINFO {
	DWORD cbSize;
	DWORD fMask;
	DWORD dwStyle;
	UINT cyMax;
	HANDLE hbrBack;
	DWORD dwContextHelpID;
	uintptr_t dwMenuData;
};

struct MENUITEMINFOW {
	UINT cbSize;
	UINT fMask;
	UINT fType;
	UINT fState;
	UINT wID;
	HMENU hSubMenu;
	HBITMAP hbmpChecked;
	HBITMAP hbmpUnchecked;
	uintptr_t dwItemData;
	LPWSTR dwTypeData;
	UINT cch;
	HBITMAP hbmpItem;
};

HMENU CreatePopupMenu();
// Destroys the menu and the submenus still attached to its items.
BOOL DestroyMenu(HMENU p_menu);
BOOL SetMenuInfo(HMENU p_menu, const MENUINFO *p_info);
BOOL GetMenuInfo(HMENU p_menu, MENUINFO *r_info);
// By position only (p_by_position FALSE fails with ERROR_INVALID_PARAMETER,
// no item has a command id here). A position past the end appends.
BOOL InsertMenuItemW(HMENU p_menu, UINT p_item, BOOL p_by_position, const MENUITEMINFOW *p_info);
// With MIIM_STRING and no buffer, cch receives the label's length; with a
// buffer of cch units the label is copied (cut to fit, terminated) and cch
// receives the length.
BOOL GetMenuItemInfoW(HMENU p_menu, UINT p_item, BOOL p_by_position, MENUITEMINFOW *r_info);
BOOL SetMenuItemInfoW(HMENU p_menu, UINT p_item, BOOL p_by_position, const MENUITEMINFOW *p_info);
// -1 for an unknown menu.
int GetMenuItemCount(HMENU p_menu);
// Detaches the item (its submenu is kept).
BOOL RemoveMenu(HMENU p_menu, UINT p_position, UINT p_flags);
// Menus are never on screen here: FALSE.
BOOL GetMenuItemRect(HWND p_hwnd, HMENU p_menu, UINT p_item, RECT *r_rect);
// Answers TRUE once the menu has closed (chosen or cancelled).
BOOL TrackPopupMenuEx(HMENU p_menu, UINT p_flags, int p_x, int p_y, HWND p_owner, void *p_params);

namespace w32 {
// The last menu TrackPopupMenuEx showed, for tests.
struct PopupRecord {
	HMENU menu = nullptr;
	UINT flags = 0;
	int x = 0;
	int y = 0;
	HWND owner = nullptr;
};
PopupRecord last_popup();
} // namespace w32

// A 32-bit top-down or bottom-up DIB section (BITMAPV5HEADER or
// BITMAPINFOHEADER at p_info); r_bits receives its pixel words.
struct BITMAPV5HEADER {
	DWORD bV5Size;
	LONG bV5Width;
	LONG bV5Height;
	WORD bV5Planes;
	WORD bV5BitCount;
	DWORD bV5Compression;
	DWORD bV5SizeImage;
	LONG bV5XPelsPerMeter;
	LONG bV5YPelsPerMeter;
	DWORD bV5ClrUsed;
	DWORD bV5ClrImportant;
	DWORD bV5RedMask;
	DWORD bV5GreenMask;
	DWORD bV5BlueMask;
	DWORD bV5AlphaMask;
	DWORD bV5CSType;
	BYTE bV5Endpoints[36];
	DWORD bV5GammaRed;
	DWORD bV5GammaGreen;
	DWORD bV5GammaBlue;
	DWORD bV5Intent;
	DWORD bV5ProfileData;
	DWORD bV5ProfileSize;
	DWORD bV5Reserved;
};
static_assert(sizeof(BITMAPV5HEADER) == 124, "BITMAPV5HEADER is 124 bytes");
enum : UINT {
	BI_BITFIELDS = 3,
};
// Null for anything but 32 bits per pixel or a size beyond 2^28 pixels.
HBITMAP CreateDIBSection(HANDLE p_dc, const void *p_info, UINT p_usage, void **r_bits, HANDLE p_section, DWORD p_offset);
