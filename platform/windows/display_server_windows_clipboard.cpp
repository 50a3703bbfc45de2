// The clipboard: text in UTF-16 and UTF-8 at once, images read from "PNG".
#include "platform/windows/display_server_windows.h"

#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"
#include "platform/windows/w32/w32_clipboard.h"

namespace {

// Copies p_bytes into a new movable block and hands it to the clipboard.
// False (the block freed) when it cannot be made.
bool set_clipboard_block(UINT p_format, const void *p_bytes, size_t p_size) {
	HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, p_size);
	if (!mem) {
		return false;
	}
	void *dst = GlobalLock(mem);
	memcpy(dst, p_bytes, p_size);
	GlobalUnlock(mem);
	if (!SetClipboardData(p_format, mem)) {
		GlobalFree(mem);
	}
	return true;
}

} // namespace

bool DisplayServerWindows::clipboard_has() const {
	return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
}

bool DisplayServerWindows::clipboard_has_image() const {
	const UINT png = RegisterClipboardFormatA("PNG");
	if (png && IsClipboardFormatAvailable(png)) {
		return true;
	}
	return IsClipboardFormatAvailable(CF_DIB);
}

void DisplayServerWindows::clipboard_set(const String &p_text) {
	MutexLock lock(server_lock);
	if (!windows.has(MAIN_WINDOW_ID)) {
		return;
	}
	const String text = p_text.replace("\r\n", "\n").replace("\n", "\r\n");
	ERR_FAIL_COND_MSG(!OpenClipboard(windows[MAIN_WINDOW_ID].hWnd), "Unable to open clipboard.");
	EmptyClipboard();
	const Char16String utf16 = text.utf16();
	const CharString utf8 = text.utf8();
	const bool stored = set_clipboard_block(CF_UNICODETEXT, utf16.get_data(), (size_t(utf16.length()) + 1) * sizeof(char16_t)) &&
			set_clipboard_block(CF_TEXT, utf8.get_data(), size_t(utf8.length()) + 1);
	// Closed on every path: an open clipboard would lock out every other program.
	CloseClipboard();
	ERR_FAIL_COND_MSG(!stored, "Unable to allocate memory for clipboard contents.");
}

String DisplayServerWindows::clipboard_get() const {
	MutexLock lock(server_lock);
	if (!windows.has(MAIN_WINDOW_ID)) {
		return String();
	}
	ERR_FAIL_COND_V_MSG(!OpenClipboard(windows[MAIN_WINDOW_ID].hWnd), String(), "Unable to open clipboard.");
	String text;
	if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
		HGLOBAL mem = GetClipboardData(CF_UNICODETEXT);
		if (const char16_t *units = mem ? static_cast<const char16_t *>(GlobalLock(mem)) : nullptr) {
			// Up to the first zero unit, and never past the block.
			const size_t limit = GlobalSize(mem) / sizeof(char16_t);
			size_t length = 0;
			while (length < limit && units[length]) {
				length++;
			}
			text.append_utf16(units, int(length));
			GlobalUnlock(mem);
		}
	} else if (IsClipboardFormatAvailable(CF_TEXT)) {
		HGLOBAL mem = GetClipboardData(CF_TEXT);
		if (const char *bytes = mem ? static_cast<const char *>(GlobalLock(mem)) : nullptr) {
			text.append_utf8(bytes, int(strnlen(bytes, GlobalSize(mem))));
			GlobalUnlock(mem);
		}
	}
	CloseClipboard();
	return text;
}

Ref<Image> DisplayServerWindows::clipboard_get_image() const {
	Ref<Image> image;
	if (!windows.has(last_focused_window)) {
		return image;
	}
	ERR_FAIL_COND_V_MSG(!OpenClipboard(windows[last_focused_window].hWnd), image, "Unable to open clipboard.");
	const UINT png = RegisterClipboardFormatA("PNG");
	if (png && IsClipboardFormatAvailable(png)) {
		HGLOBAL mem = GetClipboardData(png);
		if (mem) {
			const uint8_t *bytes = static_cast<const uint8_t *>(GlobalLock(mem));
			image.instantiate();
			PNGDriverCommon::png_to_image(bytes, GlobalSize(mem), false, image);
			GlobalUnlock(mem);
		}
	}
	CloseClipboard();
	return image;
}
