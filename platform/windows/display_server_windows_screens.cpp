// Screens: count, primary, positions (relative to the top-left of all
// screens), sizes, work areas, dots per inch and refresh rates.
#include "platform/windows/display_server_windows.h"

#include "core/io/image.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

namespace {

struct MonitorSearch {
	int wanted = 0;
	int current = -1;
	HMONITOR monitor = nullptr;
	RECT rect = {};
};

BOOL find_monitor(HMONITOR p_monitor, HDC, RECT *p_rect, LPARAM p_data) {
	MonitorSearch *search = reinterpret_cast<MonitorSearch *>(p_data);
	search->current++;
	if (search->current != search->wanted) {
		return TRUE;
	}
	search->monitor = p_monitor;
	search->rect = *p_rect;
	return FALSE;
}

BOOL count_monitor(HMONITOR, HDC, RECT *, LPARAM p_data) {
	(*reinterpret_cast<int *>(p_data))++;
	return TRUE;
}

BOOL min_corner(HMONITOR, HDC, RECT *p_rect, LPARAM p_data) {
	POINT *origin = reinterpret_cast<POINT *>(p_data);
	origin->x = MIN(origin->x, p_rect->left);
	origin->y = MIN(origin->y, p_rect->top);
	return TRUE;
}

} // namespace

Vector2i DisplayServerWindows::_get_screens_origin() const {
	POINT origin = { 0, 0 };
	EnumDisplayMonitors(nullptr, nullptr, min_corner, LPARAM(&origin));
	return Vector2i(origin.x, origin.y);
}

int DisplayServerWindows::_resolve_screen(int p_screen) const {
	switch (p_screen) {
		case SCREEN_WITH_MOUSE_FOCUS:
			return get_screen_from_rect(Rect2(mouse_get_position(), Vector2(1, 1)));
		case SCREEN_WITH_KEYBOARD_FOCUS:
			return get_keyboard_focus_screen();
		case SCREEN_PRIMARY:
			return get_primary_screen();
		case SCREEN_OF_MAIN_WINDOW:
			return window_get_current_screen(MAIN_WINDOW_ID);
		default:
			return p_screen;
	}
}

bool DisplayServerWindows::_find_screen(int p_screen, HMONITOR &r_monitor, RECT &r_rect) const {
	MonitorSearch search;
	search.wanted = p_screen;
	EnumDisplayMonitors(nullptr, nullptr, find_monitor, LPARAM(&search));
	r_monitor = search.monitor;
	r_rect = search.rect;
	return search.monitor != nullptr;
}

bool DisplayServerWindows::_checked_screen(int p_screen, HMONITOR &r_monitor, RECT &r_rect) const {
	const int screen = _resolve_screen(p_screen);
	ERR_FAIL_INDEX_V(screen, get_screen_count(), false);
	return _find_screen(screen, r_monitor, r_rect);
}

int DisplayServerWindows::get_screen_count() const {
	MutexLock lock(server_lock);
	int count = 0;
	EnumDisplayMonitors(nullptr, nullptr, count_monitor, LPARAM(&count));
	return count;
}

int DisplayServerWindows::get_primary_screen() const {
	MutexLock lock(server_lock);
	const int count = get_screen_count();
	for (int i = 0; i < count; i++) {
		HMONITOR monitor;
		RECT rect;
		MONITORINFO info = {};
		info.cbSize = sizeof(MONITORINFO);
		if (_find_screen(i, monitor, rect) && GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY)) {
			return i;
		}
	}
	return 0;
}

Vector2i DisplayServerWindows::screen_get_position(int p_screen) const {
	MutexLock lock(server_lock);
	HMONITOR monitor;
	RECT rect;
	if (!_checked_screen(p_screen, monitor, rect)) {
		return Vector2i();
	}
	return Vector2i(rect.left, rect.top) - _get_screens_origin();
}

Vector2i DisplayServerWindows::screen_get_size(int p_screen) const {
	MutexLock lock(server_lock);
	HMONITOR monitor;
	RECT rect;
	if (!_checked_screen(p_screen, monitor, rect)) {
		return Vector2i();
	}
	return Vector2i(rect.right - rect.left, rect.bottom - rect.top);
}

Rect2i DisplayServerWindows::screen_get_usable_rect(int p_screen) const {
	MutexLock lock(server_lock);
	HMONITOR monitor;
	RECT rect;
	if (!_checked_screen(p_screen, monitor, rect)) {
		return Rect2i();
	}
	MONITORINFO info = {};
	info.cbSize = sizeof(MONITORINFO);
	GetMonitorInfoW(monitor, &info);
	const RECT &work = info.rcWork;
	return Rect2i(Vector2i(work.left, work.top) - _get_screens_origin(), Vector2i(work.right - work.left, work.bottom - work.top));
}

int DisplayServerWindows::screen_get_dpi(int p_screen) const {
	MutexLock lock(server_lock);
	const int screen = _resolve_screen(p_screen);
	HMONITOR monitor;
	RECT rect;
	if (screen < 0) {
		return 96;
	}
	ERR_FAIL_COND_V_MSG(!_find_screen(screen, monitor, rect), 96, vformat("Screen index %d out of range [0, %d].", screen, get_screen_count() - 1));
	UINT x = 0, y = 0;
	if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK && x && y) {
		return int((x + y) / 2);
	}
	return 96;
}

float DisplayServerWindows::screen_get_refresh_rate(int p_screen) const {
	MutexLock lock(server_lock);
	HMONITOR monitor;
	RECT rect;
	if (!_checked_screen(p_screen, monitor, rect)) {
		return refresh_rate_fallback;
	}
	MONITORINFOEXW info = {};
	info.cbSize = sizeof(MONITORINFOEXW);
	if (!GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO *>(&info))) {
		return refresh_rate_fallback;
	}
	DEVMODEW mode = {};
	if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
		return refresh_rate_fallback;
	}
	return float(mode.dmDisplayFrequency);
}

int DisplayServerWindows::window_get_current_screen(WindowID p_window) const {
	MutexLock lock(server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), -1);
	const HMONITOR monitor = MonitorFromWindow(windows[p_window].hWnd, MONITOR_DEFAULTTONEAREST);
	const int count = get_screen_count();
	for (int i = 0; i < count; i++) {
		HMONITOR m;
		RECT rect;
		if (_find_screen(i, m, rect) && m == monitor) {
			return i;
		}
	}
	return 0;
}

void DisplayServerWindows::window_set_current_screen(int p_screen, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	ERR_FAIL_INDEX(p_screen, get_screen_count());
	if (window_get_current_screen(p_window) == p_screen) {
		return;
	}
	// Keeps the window's place relative to its screen.
	const Vector2i offset = window_get_position(p_window) - screen_get_position(window_get_current_screen(p_window));
	window_set_position(screen_get_position(p_screen) + offset, p_window);
}

Color DisplayServerWindows::screen_get_pixel(const Vector2i &p_position) const {
	POINT p = { p_position.x, p_position.y };
	const Vector2i origin = _get_screens_origin();
	p.x += origin.x;
	p.y += origin.y;
	LogicalToPhysicalPointForPerMonitorDPI(nullptr, &p);
	HDC dc = GetDC(nullptr);
	if (!dc) {
		return Color(0, 0, 0, 1);
	}
	const COLORREF c = GetPixel(dc, p.x, p.y);
	ReleaseDC(nullptr, dc);
	if (c == CLR_INVALID) {
		return Color(0, 0, 0, 1);
	}
	return Color((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1.0f);
}

Ref<Image> DisplayServerWindows::_capture_screen(const Vector2i &p_top_left, const Vector2i &p_bottom_right) const {
	POINT p1 = { p_top_left.x, p_top_left.y };
	POINT p2 = { p_bottom_right.x, p_bottom_right.y };
	LogicalToPhysicalPointForPerMonitorDPI(nullptr, &p1);
	LogicalToPhysicalPointForPerMonitorDPI(nullptr, &p2);
	const int width = p2.x - p1.x;
	const int height = p2.y - p1.y;
	Ref<Image> image;
	HDC screen_dc = GetDC(nullptr);
	if (!screen_dc) {
		return image;
	}
	HDC memory_dc = CreateCompatibleDC(screen_dc);
	HBITMAP bitmap = memory_dc ? CreateCompatibleBitmap(screen_dc, width, height) : nullptr;
	if (bitmap) {
		SelectObject(memory_dc, bitmap);
		BitBlt(memory_dc, 0, 0, width, height, screen_dc, p1.x, p1.y, SRCCOPY);
		BITMAPINFO info = {};
		info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
		info.bmiHeader.biWidth = width;
		info.bmiHeader.biHeight = -height;
		info.bmiHeader.biPlanes = 1;
		info.bmiHeader.biBitCount = 32;
		info.bmiHeader.biCompression = BI_RGB;
		Vector<uint8_t> pixels;
		pixels.resize(int64_t(width) * height * 4);
		uint8_t *w = pixels.ptrw();
		GetDIBits(memory_dc, bitmap, 0, UINT(height), w, &info, DIB_RGB_COLORS);
		for (int64_t i = 0; i < int64_t(width) * height; i++) {
			SWAP(w[i * 4 + 0], w[i * 4 + 2]);
			// The screen has no transparency: the fourth byte GDI leaves at 0
			// would make the whole capture invisible.
			w[i * 4 + 3] = 255;
		}
		image = Image::create_from_data(width, height, false, Image::FORMAT_RGBA8, pixels);
		DeleteObject(bitmap);
	}
	if (memory_dc) {
		DeleteDC(memory_dc);
	}
	ReleaseDC(nullptr, screen_dc);
	return image;
}

Ref<Image> DisplayServerWindows::screen_get_image(int p_screen) const {
	const int screen = _resolve_screen(p_screen);
	ERR_FAIL_INDEX_V(screen, get_screen_count(), Ref<Image>());
	const Vector2i top_left = _get_screens_origin() + screen_get_position(screen);
	return _capture_screen(top_left, top_left + screen_get_size(screen));
}

Ref<Image> DisplayServerWindows::screen_get_image_rect(const Rect2i &p_rect) const {
	const Vector2i top_left = _get_screens_origin() + p_rect.position;
	return _capture_screen(top_left, top_left + p_rect.size);
}

void DisplayServerWindows::screen_set_keep_on(bool p_enable) {
	if (p_enable == keep_screen_on) {
		return;
	}
	if (p_enable) {
		const Char16String reason = String("Orvex Engine running with display/window/energy_saving/keep_screen_on = true").utf16();
		REASON_CONTEXT context = {};
		context.Version = POWER_REQUEST_CONTEXT_VERSION;
		context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
		context.SimpleReasonString = const_cast<LPWSTR>(reason.get_data());
		power_request = PowerCreateRequest(&context);
		if (power_request == INVALID_HANDLE_VALUE) {
			print_error("Failed to enable screen_keep_on.");
			power_request = nullptr;
			return;
		}
		const char *failure = nullptr;
		if (!PowerSetRequest(power_request, PowerRequestSystemRequired)) {
			failure = "Failed to request system sleep override.";
		} else if (!PowerSetRequest(power_request, PowerRequestDisplayRequired)) {
			failure = "Failed to request display timeout override.";
		}
		if (failure) {
			print_error(failure);
			// A request that did not take is not kept open.
			CloseHandle(power_request);
			power_request = nullptr;
			return;
		}
		keep_screen_on = true;
	} else {
		if (power_request) {
			PowerClearRequest(power_request, PowerRequestSystemRequired);
			PowerClearRequest(power_request, PowerRequestDisplayRequired);
			CloseHandle(power_request);
			power_request = nullptr;
		}
		keep_screen_on = false;
	}
}
