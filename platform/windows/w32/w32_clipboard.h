// The stand-in's clipboard, apart from w32.h because its memory-block names
// (GlobalLock and the like) would clash with ordinary engine names.
#pragma once

#include "platform/windows/w32/w32.h"

// --- Clipboard ----------------------------------------------------------------------------------
// Formats live in this process while it owns the X selection CLIPBOARD; other
// X clients are served UTF-8 text (and "PNG" as image/png) from them. While
// another client owns it, its text is read as CF_UNICODETEXT and CF_TEXT.

typedef HANDLE HGLOBAL;

enum : UINT {
	CF_TEXT = 1,
	CF_OEMTEXT = 7,
	CF_DIB = 8,
	CF_UNICODETEXT = 13,
	GMEM_MOVEABLE = 0x2,
};

HGLOBAL GlobalAlloc(UINT p_flags, size_t p_bytes);
void *GlobalLock(HGLOBAL p_memory);
BOOL GlobalUnlock(HGLOBAL p_memory);
size_t GlobalSize(HGLOBAL p_memory);
HGLOBAL GlobalFree(HGLOBAL p_memory);
// One opener at a time (FALSE while open).
BOOL OpenClipboard(HWND p_owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes the block (the clipboard frees it) and the X selection.
HANDLE SetClipboardData(UINT p_format, HANDLE p_memory);
// The clipboard's own block (valid until the clipboard changes).
HANDLE GetClipboardData(UINT p_format);
BOOL IsClipboardFormatAvailable(UINT p_format);
// Ids from 0xC000 up, one per name.
UINT RegisterClipboardFormatA(const char *p_name);
