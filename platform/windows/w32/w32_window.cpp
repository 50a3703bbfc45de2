// The stand-in's window classes, windows and message queue over an X11
// display connection.
#include "platform/windows/w32/w32_clipboard.h"
#include "platform/windows/w32/w32_internal.h"
#include "platform/windows/w32/w32_dialogs.h"
#include "platform/windows/w32/w32_menu.h"
#include "platform/windows/w32/w32_services.h"
#include "platform/windows/w32/w32_speech.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unistd.h>

using namespace w32;

namespace {

struct WindowClass {
	std::u16string name;
	WNDPROC proc = nullptr;
	UINT style = 0;
};

struct WindowRecord {
	Window xwindow = 0;
	WNDPROC proc = nullptr;
	HWND parent = nullptr;
	LONG_PTR user_data = 0;
	RECT rect = {};
	bool visible = false;
	bool minimized = false;
	bool maximized = false;
	// The rectangle a maximized window goes back to.
	RECT restore_rect = {};
	LONG style = 0;
	LONG ex_style = 0;
	// The class asks for double-click messages (CS_DBLCLKS).
	bool double_clicks = false;
	// The last press, for telling a double click.
	unsigned int last_button = 0;
	Time last_press_time = 0;
	int last_press_x = 0;
	int last_press_y = 0;
};

struct Timer {
	HWND hwnd = nullptr;
	UINT_PTR id = 0;
	std::chrono::steady_clock::duration period;
	std::chrono::steady_clock::time_point due;
};

// window_lock guards the tables and the queue; it is never held while a
// window procedure runs, since procedures call back into the stand-in.
std::recursive_mutex window_lock;
Display *display = nullptr;
Atom wm_delete_window = 0;
std::vector<WindowClass> classes;
std::vector<std::pair<HWND, WindowRecord>> windows;
std::deque<MSG> queue;
std::vector<Timer> timers;
uintptr_t next_hwnd = 0x10000;
HWND focus_window = nullptr;

// Power requests that hold the display on.
int display_requests = 0;
// Whether the screen saver was switched off (there was a display then).
bool saver_held = false;
int saved_timeout = 0, saved_interval = 0, saved_blanking = 0, saved_exposures = 0;

struct CursorRecord {
	Cursor cursor = 0;
};

std::map<uintptr_t, CursorRecord *> system_cursors;
CursorRecord *current_cursor = nullptr;
CursorRecord *empty_cursor = nullptr;
bool pointer_grabbed = false;

struct Hook {
	HOOKPROC proc = nullptr;
};
// Newest last.
std::vector<Hook *> mouse_hooks;

// The window that receives mouse messages while it has the capture.
HWND capture_window = nullptr;

struct GlobalBlock {
	std::vector<uint8_t> bytes;
	int locks = 0;
};

std::map<UINT, GlobalBlock *> clipboard_formats;
std::vector<std::string> registered_formats;
bool clipboard_open = false;
HWND clipboard_opener = nullptr;
Window clipboard_owner_window = 0;

void clear_clipboard_formats() {
	for (std::pair<const UINT, GlobalBlock *> &f : clipboard_formats) {
		delete f.second;
	}
	clipboard_formats.clear();
}

WindowRecord *find_window(HWND p_hwnd) {
	for (std::pair<HWND, WindowRecord> &w : windows) {
		if (w.first == p_hwnd) {
			return &w.second;
		}
	}
	return nullptr;
}

HWND find_hwnd(Window p_xwindow) {
	for (const std::pair<HWND, WindowRecord> &w : windows) {
		if (w.second.xwindow == p_xwindow) {
			return w.first;
		}
	}
	return nullptr;
}

// Defined with the device contexts below.
void forget_window_dc(HWND p_hwnd);

DWORD tick_msec() {
	return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void post(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	MSG m = {};
	m.hwnd = p_hwnd;
	m.message = p_message;
	m.wParam = p_wparam;
	m.lParam = p_lparam;
	m.time = tick_msec();
	queue.push_back(m);
}

// Virtual-key code of an X key symbol; 0 when it has none.
WPARAM vk_from_keysym(KeySym p_sym) {
	if (p_sym >= XK_a && p_sym <= XK_z) {
		return WPARAM('A' + (p_sym - XK_a));
	}
	if (p_sym >= XK_A && p_sym <= XK_Z) {
		return WPARAM(p_sym);
	}
	if (p_sym >= XK_0 && p_sym <= XK_9) {
		return WPARAM(p_sym);
	}
	if (p_sym >= XK_F1 && p_sym <= XK_F24) {
		return VK_F1 + WPARAM(p_sym - XK_F1);
	}
	if (p_sym >= XK_KP_0 && p_sym <= XK_KP_9) {
		return VK_NUMPAD0 + WPARAM(p_sym - XK_KP_0);
	}
	static const struct {
		KeySym sym;
		WPARAM vk;
	} table[] = {
		{ XK_BackSpace, VK_BACK }, { XK_Tab, VK_TAB }, { XK_Return, VK_RETURN }, { XK_KP_Enter, VK_RETURN },
		{ XK_Shift_L, VK_SHIFT }, { XK_Shift_R, VK_SHIFT }, { XK_Control_L, VK_CONTROL }, { XK_Control_R, VK_CONTROL },
		{ XK_Alt_L, VK_MENU }, { XK_Alt_R, VK_MENU }, { XK_Pause, VK_PAUSE }, { XK_Caps_Lock, VK_CAPITAL },
		{ XK_Escape, VK_ESCAPE }, { XK_space, VK_SPACE }, { XK_Prior, VK_PRIOR }, { XK_Next, VK_NEXT },
		{ XK_End, VK_END }, { XK_Home, VK_HOME }, { XK_Left, VK_LEFT }, { XK_Up, VK_UP }, { XK_Right, VK_RIGHT },
		{ XK_Down, VK_DOWN }, { XK_Insert, VK_INSERT }, { XK_Delete, VK_DELETE }, { XK_Super_L, VK_LWIN },
		{ XK_Super_R, VK_RWIN }, { XK_KP_Multiply, VK_MULTIPLY }, { XK_KP_Add, VK_ADD }, { XK_KP_Subtract, VK_SUBTRACT },
		{ XK_KP_Decimal, VK_DECIMAL }, { XK_KP_Divide, VK_DIVIDE }, { XK_Num_Lock, VK_NUMLOCK }, { XK_Scroll_Lock, VK_SCROLL },
		{ XK_semicolon, VK_OEM_1 }, { XK_equal, VK_OEM_PLUS }, { XK_comma, VK_OEM_COMMA }, { XK_minus, VK_OEM_MINUS },
		{ XK_period, VK_OEM_PERIOD }, { XK_slash, VK_OEM_2 }, { XK_grave, VK_OEM_3 }, { XK_bracketleft, VK_OEM_4 },
		{ XK_backslash, VK_OEM_5 }, { XK_bracketright, VK_OEM_6 }, { XK_apostrophe, VK_OEM_7 }, { XK_less, VK_OEM_102 },
	};
	for (const auto &e : table) {
		if (e.sym == p_sym) {
			return e.vk;
		}
	}
	return 0;
}

WPARAM mouse_key_state(unsigned int p_state) {
	WPARAM w = 0;
	w |= (p_state & Button1Mask) ? WPARAM(MK_LBUTTON) : WPARAM(0);
	w |= (p_state & Button2Mask) ? WPARAM(MK_MBUTTON) : WPARAM(0);
	w |= (p_state & Button3Mask) ? WPARAM(MK_RBUTTON) : WPARAM(0);
	w |= (p_state & ShiftMask) ? WPARAM(MK_SHIFT) : WPARAM(0);
	w |= (p_state & ControlMask) ? WPARAM(MK_CONTROL) : WPARAM(0);
	return w;
}

} // namespace

void w32_answer_selection_request(XSelectionRequestEvent &p_request);

namespace {

// One X event as queued messages (window_lock held).
void translate_event(XEvent &p_event) {
	if (p_event.type == SelectionRequest) {
		w32_answer_selection_request(p_event.xselectionrequest);
		return;
	}
	HWND hwnd = find_hwnd(p_event.xany.window);
	if (!hwnd) {
		return;
	}
	WindowRecord *w = find_window(hwnd);
	switch (p_event.type) {
		case ConfigureNotify: {
			const XConfigureEvent &c = p_event.xconfigure;
			RECT r = { c.x, c.y, c.x + c.width, c.y + c.height };
			if (r.left == w->rect.left && r.top == w->rect.top && r.right == w->rect.right && r.bottom == w->rect.bottom) {
				return;
			}
			w->rect = r;
			// The position record is read by the procedure at once.
			WINDOWPOS *pos = new WINDOWPOS{ hwnd, nullptr, c.x, c.y, c.width, c.height, 0 };
			post(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(pos));
		} break;
		case ClientMessage:
			if (xdnd_event(hwnd, &p_event)) {
				break;
			}
			if (Atom(p_event.xclient.data.l[0]) == wm_delete_window) {
				post(hwnd, WM_CLOSE, 0, 0);
			}
			break;
		case SelectionNotify:
			xdnd_event(hwnd, &p_event);
			break;
		case FocusIn:
			focus_window = hwnd;
			post(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
			break;
		case FocusOut:
			if (focus_window == hwnd) {
				focus_window = nullptr;
			}
			post(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
			break;
		case Expose:
			if (p_event.xexpose.count == 0) {
				post(hwnd, WM_PAINT, 0, 0);
			}
			break;
		case MotionNotify:
			post(hwnd, WM_MOUSEMOVE, mouse_key_state(p_event.xmotion.state), MAKELPARAM(p_event.xmotion.x, p_event.xmotion.y));
			break;
		case LeaveNotify:
			post(hwnd, WM_MOUSELEAVE, 0, 0);
			break;
		case ButtonPress:
		case ButtonRelease: {
			const XButtonEvent &b = p_event.xbutton;
			const bool down = p_event.type == ButtonPress;
			const LPARAM at = MAKELPARAM(b.x, b.y);
			const WPARAM keys = mouse_key_state(b.state);
			// A second press of the same button soon after and near the first
			// is a double click (the down message's number plus 2).
			bool twice = false;
			if (down && b.button <= 3) {
				twice = w->double_clicks && b.button == w->last_button && b.time - w->last_press_time <= 500 && std::abs(b.x - w->last_press_x) <= 2 && std::abs(b.y - w->last_press_y) <= 2;
				w->last_button = twice ? 0 : b.button;
				w->last_press_time = b.time;
				w->last_press_x = b.x;
				w->last_press_y = b.y;
			}
			const UINT click = twice ? 2 : 0;
			switch (b.button) {
				case 1:
					post(hwnd, down ? WM_LBUTTONDOWN + click : WM_LBUTTONUP, keys, at);
					break;
				case 2:
					post(hwnd, down ? WM_MBUTTONDOWN + click : WM_MBUTTONUP, keys, at);
					break;
				case 3:
					post(hwnd, down ? WM_RBUTTONDOWN + click : WM_RBUTTONUP, keys, at);
					break;
				case 4:
				case 5:
				case 6:
				case 7:
					if (down) {
						// Wheel messages carry screen coordinates.
						const int delta = (b.button == 4 || b.button == 7) ? int(WHEEL_DELTA) : -int(WHEEL_DELTA);
						post(hwnd, b.button < 6 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(b.x_root, b.y_root));
					}
					break;
				case 8:
				case 9:
					post(hwnd, down ? WM_XBUTTONDOWN : WM_XBUTTONUP, MAKEWPARAM(keys, b.button == 8 ? XBUTTON1 : XBUTTON2), at);
					break;
				default:
					break;
			}
		} break;
		case KeyPress:
		case KeyRelease: {
			XKeyEvent &k = p_event.xkey;
			char text[32] = {};
			KeySym sym = 0;
			const int length = XLookupString(&k, text, sizeof(text) - 1, &sym, nullptr);
			const WPARAM vk = vk_from_keysym(XLookupKeysym(&k, 0));
			// Bits 16-23 the scan code (X key codes start at 8), 31 set on release.
			LPARAM l = 1 | (LPARAM((k.keycode - 8) & 0xFF) << 16);
			if (p_event.type == KeyRelease) {
				l |= LPARAM(0xC0000000u);
			}
			if (vk) {
				post(hwnd, p_event.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, l);
			}
			if (p_event.type == KeyPress && length > 0) {
				const std::u16string chars = to_utf16(std::string(text, size_t(length)));
				for (char16_t c : chars) {
					post(hwnd, WM_CHAR, WPARAM(c), l);
				}
			}
		} break;
		default:
			break;
	}
}

LRESULT call(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	WNDPROC proc = nullptr;
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		WindowRecord *w = find_window(p_hwnd);
		if (!w) {
			return 0;
		}
		proc = w->proc;
	}
	return proc(p_hwnd, p_message, p_wparam, p_lparam);
}

void send_position(HWND p_hwnd, UINT p_flags) {
	WINDOWPOS pos = {};
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		WindowRecord *w = find_window(p_hwnd);
		if (!w) {
			return;
		}
		pos = { p_hwnd, nullptr, w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, p_flags };
	}
	call(p_hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
}

} // namespace

ATOM RegisterClassExW(const WNDCLASSEXW *p_class) {
	if (!p_class || p_class->cbSize != sizeof(WNDCLASSEXW) || !p_class->lpszClassName || !p_class->lpfnWndProc) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display) {
		display = XOpenDisplay(nullptr);
		if (!display) {
			fail(ERROR_NOT_SUPPORTED);
			return 0;
		}
		// A failed request (a window another client destroyed, a grab that
		// lost) is not fatal to the program, as Xlib's default handler makes it.
		XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
		wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
	}
	const std::u16string name = p_class->lpszClassName;
	for (const WindowClass &c : classes) {
		if (c.name == name) {
			fail(1410); // ERROR_CLASS_ALREADY_EXISTS
			return 0;
		}
	}
	classes.push_back({ name, p_class->lpfnWndProc, p_class->style });
	return ATOM(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR p_class_name, HINSTANCE) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	const std::u16string name = p_class_name ? p_class_name : u"";
	for (size_t i = 0; i < classes.size(); i++) {
		if (classes[i].name == name) {
			classes.erase(classes.begin() + long(i));
			// The display goes with the last class once no window is left, so
			// a later registration reads DISPLAY again.
			if (classes.empty() && windows.empty() && display) {
				// Cursors and the selection belong to the connection.
				for (std::pair<const uintptr_t, CursorRecord *> &c : system_cursors) {
					delete c.second;
				}
				system_cursors.clear();
				delete empty_cursor;
				empty_cursor = nullptr;
				current_cursor = nullptr;
				pointer_grabbed = false;
				clipboard_owner_window = 0;
				saver_held = false;
				clear_clipboard_formats();
				gl_display_closing();
				XCloseDisplay(display);
				display = nullptr;
				queue.clear();
				timers.clear();
			}
			return TRUE;
		}
	}
	return fail(ERROR_CLASS_DOES_NOT_EXIST);
}

HWND CreateWindowExW(DWORD p_ex_style, LPCWSTR p_class_name, LPCWSTR p_window_name, DWORD p_style, int p_x, int p_y, int p_width, int p_height, HWND p_parent, HANDLE p_menu, HINSTANCE p_instance, void *p_param) {
	HWND hwnd = nullptr;
	WNDPROC proc = nullptr;
	bool double_clicks = false;
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		const std::u16string name = p_class_name ? p_class_name : u"";
		for (const WindowClass &c : classes) {
			if (c.name == name) {
				proc = c.proc;
				double_clicks = c.style & CS_DBLCLKS;
			}
		}
		if (!proc || !display) {
			fail(ERROR_CLASS_DOES_NOT_EXIST);
			return nullptr;
		}
		// CW_USEDEFAULT (the lowest int) leaves place and size to us.
		if (p_x == INT32_MIN) {
			p_x = 0;
			p_y = 0;
		}
		if (p_width == INT32_MIN) {
			p_width = 640;
			p_height = 480;
		}
		const int width = p_width > 0 ? p_width : 1;
		const int height = p_height > 0 ? p_height : 1;
		XSetWindowAttributes attributes = {};
		attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | FocusChangeMask;
		// Popups and tool windows are placed by us, not by the window manager.
		attributes.override_redirect = (p_style & WS_POPUP) && (p_ex_style & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) ? True : False;
		const Window xwindow = XCreateWindow(display, DefaultRootWindow(display), p_x, p_y, unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
		if (!xwindow) {
			fail(ERROR_NOT_SUPPORTED);
			return nullptr;
		}
		XSetWMProtocols(display, xwindow, &wm_delete_window, 1);
		const std::string title = to_utf8(p_window_name ? p_window_name : u"");
		XStoreName(display, xwindow, title.c_str());
		hwnd = HWND(next_hwnd);
		next_hwnd += 4;
		WindowRecord record;
		record.xwindow = xwindow;
		record.proc = proc;
		record.parent = p_parent;
		record.rect = { p_x, p_y, p_x + width, p_y + height };
		record.double_clicks = double_clicks;
		record.style = LONG(p_style);
		record.ex_style = LONG(p_ex_style);
		if (p_parent) {
			if (WindowRecord *parent = find_window(p_parent)) {
				XSetTransientForHint(display, xwindow, parent->xwindow);
			}
		}
		windows.push_back({ hwnd, record });
	}
	CREATESTRUCTW create = {};
	create.lpCreateParams = p_param;
	create.hInstance = p_instance;
	create.hMenu = p_menu;
	create.hwndParent = p_parent;
	create.cx = p_width;
	create.cy = p_height;
	create.x = p_x;
	create.y = p_y;
	create.style = LONG(p_style);
	create.lpszName = p_window_name;
	create.lpszClass = p_class_name;
	create.dwExStyle = p_ex_style;
	if (!proc(hwnd, WM_NCCREATE, 0, LPARAM(&create)) || proc(hwnd, WM_CREATE, 0, LPARAM(&create)) == -1) {
		DestroyWindow(hwnd);
		return nullptr;
	}
	if (p_style & WS_VISIBLE) {
		ShowWindow(hwnd, SW_SHOW);
	}
	return hwnd;
}

BOOL DestroyWindow(HWND p_hwnd) {
	if (!IsWindow(p_hwnd)) {
		return fail(1400); // ERROR_INVALID_WINDOW_HANDLE
	}
	call(p_hwnd, WM_DESTROY, 0, 0);
	// The GL side takes its own lock, never under window_lock.
	gl_window_destroyed(p_hwnd);
	xdnd_window_destroyed(p_hwnd);
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	for (size_t i = 0; i < windows.size(); i++) {
		if (windows[i].first == p_hwnd) {
			// The selection goes with its window.
			if (clipboard_owner_window == windows[i].second.xwindow) {
				clipboard_owner_window = 0;
			}
			forget_window_dc(p_hwnd);
			XDestroyWindow(display, windows[i].second.xwindow);
			XFlush(display);
			windows.erase(windows.begin() + long(i));
			break;
		}
	}
	for (size_t i = queue.size(); i-- > 0;) {
		if (queue[i].hwnd == p_hwnd) {
			if (queue[i].message == WM_WINDOWPOSCHANGED && queue[i].lParam) {
				delete reinterpret_cast<WINDOWPOS *>(queue[i].lParam);
			}
			queue.erase(queue.begin() + long(i));
		}
	}
	for (size_t i = timers.size(); i-- > 0;) {
		if (timers[i].hwnd == p_hwnd) {
			timers.erase(timers.begin() + long(i));
		}
	}
	if (focus_window == p_hwnd) {
		focus_window = nullptr;
	}
	if (clipboard_opener == p_hwnd) {
		clipboard_opener = nullptr;
	}
	if (capture_window == p_hwnd) {
		capture_window = nullptr;
	}
	return TRUE;
}

BOOL IsWindow(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	return find_window(p_hwnd) ? TRUE : FALSE;
}

struct IconRecord {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> argb; // Rows top-down.
};

// The big icon as the window's _NET_WM_ICON (none: the property goes).
static void set_window_icon(HWND p_hwnd, const IconRecord *p_icon) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w || !display) {
		return;
	}
	const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
	if (!p_icon) {
		XDeleteProperty(display, w->xwindow, property);
	} else {
		// Format 32 properties are arrays of long.
		std::vector<long> data;
		data.reserve(p_icon->argb.size() + 2);
		data.push_back(p_icon->width);
		data.push_back(p_icon->height);
		for (uint32_t p : p_icon->argb) {
			data.push_back(long(p));
		}
		XChangeProperty(display, w->xwindow, property, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
	}
	XSync(display, False);
}

LRESULT DefWindowProcW(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (p_message == WM_CLOSE) {
		DestroyWindow(p_hwnd);
	}
	if (p_message == WM_SETICON && p_wparam == ICON_BIG) {
		set_window_icon(p_hwnd, reinterpret_cast<const IconRecord *>(p_lparam));
	}
	return p_message == WM_NCCREATE ? 1 : 0;
}

LRESULT CallWindowProcW(WNDPROC p_proc, HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	return p_proc ? p_proc(p_hwnd, p_message, p_wparam, p_lparam) : 0;
}

LRESULT SendMessageW(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (is_dialog_window(p_hwnd)) {
		return dialog_send(p_hwnd, p_message, p_wparam, p_lparam);
	}
	return call(p_hwnd, p_message, p_wparam, p_lparam);
}

BOOL PostMessageW(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!find_window(p_hwnd)) {
		return fail(1400);
	}
	if (p_message == WM_WINDOWPOSCHANGED && p_lparam) {
		// The queue owns its position records.
		p_lparam = LPARAM(new WINDOWPOS(*reinterpret_cast<const WINDOWPOS *>(p_lparam)));
	}
	post(p_hwnd, p_message, p_wparam, p_lparam);
	return TRUE;
}

// The first queued message the filter lets through, or -1 (window_lock held).
static long find_message(HWND p_hwnd, UINT p_filter_min, UINT p_filter_max) {
	const bool all = p_filter_min == 0 && p_filter_max == 0;
	for (size_t i = 0; i < queue.size(); i++) {
		const MSG &m = queue[i];
		if ((p_hwnd && m.hwnd != p_hwnd) || (!all && (m.message < p_filter_min || m.message > p_filter_max))) {
			continue;
		}
		return long(i);
	}
	return -1;
}

BOOL PeekMessageW(MSG *r_msg, HWND p_hwnd, UINT p_filter_min, UINT p_filter_max, UINT p_remove) {
	// Speech notifications arrive through the pump, as the system's do.
	deliver_speech_notifications();
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!r_msg) {
		return FALSE;
	}
	// As on Windows, posted messages come before input, and timers last.
	long found = find_message(p_hwnd, p_filter_min, p_filter_max);
	if (found < 0 && display) {
		while (XPending(display) > 0) {
			XEvent event;
			XNextEvent(display, &event);
			translate_event(event);
		}
		found = find_message(p_hwnd, p_filter_min, p_filter_max);
	}
	if (found < 0 && !timers.empty()) {
		const auto now = std::chrono::steady_clock::now();
		for (Timer &t : timers) {
			if (t.due <= now) {
				t.due = now + t.period;
				post(t.hwnd, WM_TIMER, t.id, 0);
			}
		}
		found = find_message(p_hwnd, p_filter_min, p_filter_max);
	}
	if (found < 0) {
		return FALSE;
	}
	*r_msg = queue[size_t(found)];
	if (p_remove & PM_REMOVE) {
		queue.erase(queue.begin() + found);
	}
	return TRUE;
}

// Runs the mouse hooks for a mouse message; true when one of them drops it.
static bool mouse_hook_message(const MSG &p_msg) {
	const bool mouse = (p_msg.message >= WM_MOUSEMOVE && p_msg.message <= WM_MOUSEHWHEEL) || p_msg.message == WM_NCLBUTTONDOWN || p_msg.message == WM_NCRBUTTONDOWN || p_msg.message == WM_NCMBUTTONDOWN;
	HOOKPROC proc = nullptr;
	MOUSEHOOKSTRUCT info = {};
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		if (!mouse || mouse_hooks.empty()) {
			return false;
		}
		proc = mouse_hooks.back()->proc;
		info.hwnd = p_msg.hwnd;
		WindowRecord *w = find_window(p_msg.hwnd);
		// Wheel messages carry screen coordinates already.
		const bool screen = p_msg.message == WM_MOUSEWHEEL || p_msg.message == WM_MOUSEHWHEEL;
		info.pt = { GET_X_LPARAM(p_msg.lParam), GET_Y_LPARAM(p_msg.lParam) };
		if (w && !screen) {
			info.pt.x += w->rect.left;
			info.pt.y += w->rect.top;
		}
	}
	return proc(HC_ACTION, p_msg.message, LPARAM(&info)) != 0;
}

BOOL TranslateMessage(const MSG *) {
	return FALSE;
}

LRESULT DispatchMessageW(const MSG *p_msg) {
	if (!p_msg) {
		return 0;
	}
	if (mouse_hook_message(*p_msg)) {
		return 0;
	}
	if (p_msg->message == DND_MESSAGE) {
		xdnd_dispatch(p_msg->hwnd);
		return 0;
	}
	const LRESULT result = call(p_msg->hwnd, p_msg->message, p_msg->wParam, p_msg->lParam);
	if (p_msg->message == WM_WINDOWPOSCHANGED && p_msg->lParam) {
		delete reinterpret_cast<WINDOWPOS *>(p_msg->lParam);
	}
	return result;
}

BOOL SetWindowPos(HWND p_hwnd, HWND p_insert_after, int p_x, int p_y, int p_cx, int p_cy, UINT p_flags) {
	if (!(p_flags & SWP_NOSIZE)) {
		// The window's own limits, as DefWindowProc keeps to them.
		MINMAXINFO limits = {};
		limits.ptMinTrackSize = { 1, 1 };
		limits.ptMaxTrackSize = { 32767, 32767 };
		call(p_hwnd, WM_GETMINMAXINFO, 0, LPARAM(&limits));
		p_cx = std::clamp(p_cx, int(limits.ptMinTrackSize.x), int(std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x)));
		p_cy = std::clamp(p_cy, int(limits.ptMinTrackSize.y), int(std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y)));
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		if (WindowRecord *w = find_window(p_hwnd)) {
			XSizeHints *hints = XAllocSizeHints();
			hints->flags = PMinSize | PMaxSize;
			hints->min_width = limits.ptMinTrackSize.x;
			hints->min_height = limits.ptMinTrackSize.y;
			hints->max_width = limits.ptMaxTrackSize.x;
			hints->max_height = limits.ptMaxTrackSize.y;
			XSetWMNormalHints(display, w->xwindow, hints);
			XFree(hints);
		}
	}
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		WindowRecord *w = find_window(p_hwnd);
		if (!w) {
			return fail(1400);
		}
		if (p_insert_after == HWND_TOPMOST) {
			w->ex_style |= LONG(WS_EX_TOPMOST);
		} else if (p_insert_after == HWND_NOTOPMOST) {
			w->ex_style &= ~LONG(WS_EX_TOPMOST);
		}
		if (!(p_flags & SWP_NOMOVE)) {
			w->rect.right += p_x - w->rect.left;
			w->rect.bottom += p_y - w->rect.top;
			w->rect.left = p_x;
			w->rect.top = p_y;
		}
		if (!(p_flags & SWP_NOSIZE)) {
			w->rect.right = w->rect.left + (p_cx > 0 ? p_cx : 1);
			w->rect.bottom = w->rect.top + (p_cy > 0 ? p_cy : 1);
		}
		XMoveResizeWindow(display, w->xwindow, w->rect.left, w->rect.top, unsigned(w->rect.right - w->rect.left), unsigned(w->rect.bottom - w->rect.top));
		XFlush(display);
	}
	if (p_flags & SWP_SHOWWINDOW) {
		ShowWindow(p_hwnd, (p_flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
	} else if (p_flags & SWP_HIDEWINDOW) {
		ShowWindow(p_hwnd, SW_HIDE);
	}
	send_position(p_hwnd, p_flags);
	return TRUE;
}

BOOL MoveWindow(HWND p_hwnd, int p_x, int p_y, int p_width, int p_height, BOOL) {
	if (is_dialog_window(p_hwnd)) {
		return dialog_move(p_hwnd, p_x, p_y, p_width, p_height);
	}
	return SetWindowPos(p_hwnd, nullptr, p_x, p_y, p_width, p_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND p_hwnd, int p_show) {
	bool was_visible = false;
	bool activate = false;
	bool resized = false;
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		WindowRecord *w = find_window(p_hwnd);
		if (!w) {
			return FALSE;
		}
		was_visible = w->visible;
		if (p_show == SW_HIDE) {
			XUnmapWindow(display, w->xwindow);
			w->visible = false;
		} else if (p_show == SW_MINIMIZE || p_show == SW_SHOWMINIMIZED) {
			XMapWindow(display, w->xwindow);
			XIconifyWindow(display, w->xwindow, DefaultScreen(display));
			w->visible = true;
			w->minimized = true;
		} else {
			if (p_show == SW_RESTORE || p_show == SW_SHOWNORMAL) {
				w->minimized = false;
				if (w->maximized) {
					w->maximized = false;
					w->rect = w->restore_rect;
					resized = true;
				}
			} else if (p_show == SW_MAXIMIZE && !w->maximized) {
				// The whole screen: this layer has no work area apart from it.
				w->minimized = false;
				w->maximized = true;
				w->restore_rect = w->rect;
				w->rect = { 0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)) };
				resized = true;
			}
			if (resized) {
				XMoveResizeWindow(display, w->xwindow, w->rect.left, w->rect.top, unsigned(w->rect.right - w->rect.left), unsigned(w->rect.bottom - w->rect.top));
			}
			XMapRaised(display, w->xwindow);
			w->visible = true;
			activate = !was_visible && p_show != SW_SHOWNA && p_show != SW_SHOWNOACTIVATE && p_show != SW_SHOWMINIMIZED && p_show != SW_MINIMIZE;
			if (activate) {
				focus_window = p_hwnd;
			}
		}
		XFlush(display);
	}
	if (resized) {
		send_position(p_hwnd, SWP_NOZORDER | SWP_NOACTIVATE);
	}
	if (activate) {
		call(p_hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
	}
	return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	return w && w->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	return w && w->maximized ? TRUE : FALSE;
}

LONG GetWindowLongA(HWND p_hwnd, int p_index) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w) {
		return 0;
	}
	return p_index == GWL_STYLE ? w->style : (p_index == GWL_EXSTYLE ? w->ex_style : 0);
}

LONG SetWindowLongA(HWND p_hwnd, int p_index, LONG p_value) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w) {
		return 0;
	}
	LONG *field = p_index == GWL_STYLE ? &w->style : (p_index == GWL_EXSTYLE ? &w->ex_style : nullptr);
	if (!field) {
		return 0;
	}
	const LONG old = *field;
	*field = p_value;
	return old;
}

BOOL FlashWindowEx(const FLASHWINFO *p_info) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = p_info ? find_window(p_info->hwnd) : nullptr;
	if (!w) {
		return FALSE;
	}
	XWMHints *hints = XGetWMHints(display, w->xwindow);
	XWMHints fresh = {};
	XWMHints *use = hints ? hints : &fresh;
	use->flags |= XUrgencyHint;
	XSetWMHints(display, w->xwindow, use);
	if (hints) {
		XFree(hints);
	}
	XFlush(display);
	return TRUE;
}

BOOL GetClientRect(HWND p_hwnd, RECT *r_rect) {
	if (is_dialog_window(p_hwnd)) {
		return dialog_rect(p_hwnd, r_rect, true);
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w || !r_rect) {
		return fail(1400);
	}
	*r_rect = { 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top };
	return TRUE;
}

BOOL GetWindowRect(HWND p_hwnd, RECT *r_rect) {
	if (is_dialog_window(p_hwnd)) {
		return dialog_rect(p_hwnd, r_rect, false);
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w || !r_rect) {
		return fail(1400);
	}
	*r_rect = w->rect;
	return TRUE;
}

BOOL ClientToScreen(HWND p_hwnd, POINT *r_point) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w || !r_point) {
		return FALSE;
	}
	r_point->x += w->rect.left;
	r_point->y += w->rect.top;
	return TRUE;
}

BOOL ScreenToClient(HWND p_hwnd, POINT *r_point) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w || !r_point) {
		return FALSE;
	}
	r_point->x -= w->rect.left;
	r_point->y -= w->rect.top;
	return TRUE;
}

BOOL SetWindowTextW(HWND p_hwnd, LPCWSTR p_text) {
	if (is_dialog_window(p_hwnd)) {
		return dialog_set_text(p_hwnd, p_text);
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w) {
		return fail(1400);
	}
	XStoreName(display, w->xwindow, to_utf8(p_text ? p_text : u"").c_str());
	XFlush(display);
	return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND p_hwnd, int p_index) {
	if (is_dialog_window(p_hwnd)) {
		return p_index == GWLP_USERDATA ? dialog_user_data(p_hwnd, nullptr) : 0;
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	return w && p_index == GWLP_USERDATA ? w->user_data : 0;
}

LONG_PTR SetWindowLongPtrW(HWND p_hwnd, int p_index, LONG_PTR p_value) {
	if (is_dialog_window(p_hwnd)) {
		return p_index == GWLP_USERDATA ? dialog_user_data(p_hwnd, &p_value) : 0;
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	if (!w || p_index != GWLP_USERDATA) {
		return 0;
	}
	const LONG_PTR old = w->user_data;
	w->user_data = p_value;
	return old;
}

HWND GetParent(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	return w ? w->parent : nullptr;
}

HWND SetFocus(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	const HWND old = focus_window;
	WindowRecord *w = find_window(p_hwnd);
	if (w && w->visible) {
		focus_window = p_hwnd;
		XSetInputFocus(display, w->xwindow, RevertToParent, CurrentTime);
		XFlush(display);
	}
	return old;
}

HWND GetFocus() {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	return focus_window;
}

HWND GetForegroundWindow() {
	return GetFocus();
}

BOOL SetForegroundWindow(HWND p_hwnd) {
	return SetFocus(p_hwnd) != p_hwnd || GetFocus() == p_hwnd ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND p_hwnd, UINT_PTR p_id, UINT p_msec, void *) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!find_window(p_hwnd)) {
		return 0;
	}
	const auto period = std::chrono::milliseconds(p_msec < 10 ? 10 : p_msec);
	for (Timer &t : timers) {
		if (t.hwnd == p_hwnd && t.id == p_id) {
			t.period = period;
			t.due = std::chrono::steady_clock::now() + period;
			return p_id;
		}
	}
	timers.push_back({ p_hwnd, p_id, period, std::chrono::steady_clock::now() + period });
	return p_id;
}

BOOL KillTimer(HWND p_hwnd, UINT_PTR p_id) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	for (size_t i = 0; i < timers.size(); i++) {
		if (timers[i].hwnd == p_hwnd && timers[i].id == p_id) {
			timers.erase(timers.begin() + long(i));
			return TRUE;
		}
	}
	return FALSE;
}

// Lists the windows first (procedures may create or destroy windows).
static BOOL enum_windows(bool p_children, HWND p_parent, WNDENUMPROC p_callback, LPARAM p_data) {
	std::vector<HWND> list;
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		for (const std::pair<HWND, WindowRecord> &w : windows) {
			if (p_children ? w.second.parent == p_parent : true) {
				list.push_back(w.first);
			}
		}
	}
	for (HWND h : list) {
		if (IsWindow(h) && !p_callback(h, p_data)) {
			return FALSE;
		}
	}
	return TRUE;
}

BOOL EnumWindows(WNDENUMPROC p_callback, LPARAM p_data) {
	return enum_windows(false, nullptr, p_callback, p_data);
}

BOOL EnumChildWindows(HWND p_parent, WNDENUMPROC p_callback, LPARAM p_data) {
	return enum_windows(true, p_parent, p_callback, p_data);
}

DWORD GetWindowThreadProcessId(HWND p_hwnd, DWORD *r_process_id) {
	if (!IsWindow(p_hwnd)) {
		return 0;
	}
	if (r_process_id) {
		*r_process_id = DWORD(getpid());
	}
	return 0;
}

HIMC ImmGetContext(HWND) {
	return nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC) {
	return TRUE;
}

HIMC ImmAssociateContext(HWND, HIMC) {
	return nullptr;
}

BOOL ImmSetCompositionWindow(HIMC, const COMPOSITIONFORM *) {
	return FALSE;
}

BOOL ImmSetCandidateWindow(HIMC, const CANDIDATEFORM *) {
	return FALSE;
}

BOOL CreateCaret(HWND, HANDLE, int, int) {
	return TRUE;
}

BOOL DestroyCaret() {
	return TRUE;
}

BOOL SetCaretPos(int, int) {
	return TRUE;
}

BOOL AllowSetForegroundWindow(DWORD) {
	return TRUE;
}

int GetSystemMetrics(int p_index) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display) {
		return 0;
	}
	switch (p_index) {
		case SM_CXSCREEN:
			return DisplayWidth(display, DefaultScreen(display));
		case SM_CYSCREEN:
			return DisplayHeight(display, DefaultScreen(display));
		case SM_CMONITORS:
			return 1;
		default:
			return 0;
	}
}

BOOL MessageBeep(UINT) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (display) {
		XBell(display, 0);
		XFlush(display);
	}
	return TRUE;
}

// --- Clipboard ----------------------------------------------------------------------------------

namespace {


Atom atom(const char *p_name) {
	return XInternAtom(display, p_name, False);
}


UINT png_format() {
	for (size_t i = 0; i < registered_formats.size(); i++) {
		if (registered_formats[i] == "PNG") {
			return UINT(0xC000 + i);
		}
	}
	return 0;
}

// The UTF-8 text of the stored formats (window_lock held).
bool stored_utf8(std::string &r_text) {
	auto it = clipboard_formats.find(CF_UNICODETEXT);
	if (it != clipboard_formats.end()) {
		const std::vector<uint8_t> &b = it->second->bytes;
		std::u16string units(b.size() / 2, u'\0');
		memcpy(units.data(), b.data(), units.size() * 2);
		r_text = to_utf8(units.c_str());
		return true;
	}
	it = clipboard_formats.find(CF_TEXT);
	if (it != clipboard_formats.end()) {
		r_text = std::string(reinterpret_cast<const char *>(it->second->bytes.data()), strnlen(reinterpret_cast<const char *>(it->second->bytes.data()), it->second->bytes.size()));
		return true;
	}
	return false;
}

} // namespace

// Answers another client's request for our selection (window_lock held).
void w32_answer_selection_request(XSelectionRequestEvent &p_request) {
	XSelectionEvent reply = {};
	reply.type = SelectionNotify;
	reply.requestor = p_request.requestor;
	reply.selection = p_request.selection;
	reply.target = p_request.target;
	reply.time = p_request.time;
	reply.property = None;
	const Atom property = p_request.property != None ? p_request.property : p_request.target;
	std::string text;
	const UINT png = png_format();
	if (p_request.target == atom("TARGETS")) {
		std::vector<Atom> targets = { atom("TARGETS") };
		if (stored_utf8(text)) {
			targets.push_back(atom("UTF8_STRING"));
			targets.push_back(XA_STRING);
		}
		if (png && clipboard_formats.count(png)) {
			targets.push_back(atom("image/png"));
		}
		XChangeProperty(display, p_request.requestor, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(targets.data()), int(targets.size()));
		reply.property = property;
	} else if ((p_request.target == atom("UTF8_STRING") || p_request.target == XA_STRING) && stored_utf8(text)) {
		XChangeProperty(display, p_request.requestor, property, p_request.target, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
		reply.property = property;
	} else if (png && p_request.target == atom("image/png") && clipboard_formats.count(png)) {
		const std::vector<uint8_t> &b = clipboard_formats[png]->bytes;
		XChangeProperty(display, p_request.requestor, property, p_request.target, 8, PropModeReplace, b.data(), int(b.size()));
		reply.property = property;
	}
	XSendEvent(display, p_request.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
	XFlush(display);
}

namespace {

// Another client's text, read through a conversion on our window (window_lock
// held); false when nobody answers within half a second.
bool foreign_text(std::string &r_text) {
	if (!display || !clipboard_owner_window) {
		return false;
	}
	const Atom clipboard = atom("CLIPBOARD");
	const Atom property = atom("W32_CLIPBOARD");
	XConvertSelection(display, clipboard, atom("UTF8_STRING"), property, clipboard_owner_window, CurrentTime);
	XFlush(display);
	for (int i = 0; i < 50; i++) {
		XEvent event;
		if (XCheckTypedWindowEvent(display, clipboard_owner_window, SelectionNotify, &event)) {
			if (event.xselection.property == None) {
				return false;
			}
			Atom type;
			int format;
			unsigned long items, rest;
			unsigned char *data = nullptr;
			if (XGetWindowProperty(display, clipboard_owner_window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &items, &rest, &data) != Success) {
				return false;
			}
			r_text.assign(reinterpret_cast<const char *>(data), items);
			XFree(data);
			return true;
		}
		usleep(10000);
	}
	return false;
}

bool owns_clipboard() {
	return display && clipboard_owner_window && XGetSelectionOwner(display, atom("CLIPBOARD")) == clipboard_owner_window;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t p_bytes) {
	GlobalBlock *block = new GlobalBlock;
	block->bytes.resize(p_bytes);
	return block;
}

void *GlobalLock(HGLOBAL p_memory) {
	GlobalBlock *block = static_cast<GlobalBlock *>(p_memory);
	if (!block) {
		return nullptr;
	}
	block->locks++;
	return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL p_memory) {
	GlobalBlock *block = static_cast<GlobalBlock *>(p_memory);
	if (block && block->locks > 0) {
		block->locks--;
	}
	return block && block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL p_memory) {
	return p_memory ? static_cast<GlobalBlock *>(p_memory)->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL p_memory) {
	delete static_cast<GlobalBlock *>(p_memory);
	return nullptr;
}

BOOL OpenClipboard(HWND p_owner) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (clipboard_open) {
		return fail(5); // ERROR_ACCESS_DENIED
	}
	clipboard_open = true;
	clipboard_opener = p_owner;
	if (WindowRecord *w = find_window(p_owner)) {
		clipboard_owner_window = w->xwindow;
	}
	// Another client's text, when it owns the selection, becomes our formats.
	if (!owns_clipboard()) {
		std::string text;
		clear_clipboard_formats();
		if (foreign_text(text)) {
			const std::u16string units = to_utf16(text) + u'\0';
			GlobalBlock *wide = new GlobalBlock;
			wide->bytes.resize(units.size() * 2);
			memcpy(wide->bytes.data(), units.data(), wide->bytes.size());
			clipboard_formats[CF_UNICODETEXT] = wide;
			GlobalBlock *narrow = new GlobalBlock;
			narrow->bytes.assign(text.begin(), text.end());
			narrow->bytes.push_back(0);
			clipboard_formats[CF_TEXT] = narrow;
		}
	}
	return TRUE;
}

BOOL CloseClipboard() {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!clipboard_open) {
		return fail(1418); // ERROR_CLIPBOARD_NOT_OPEN
	}
	clipboard_open = false;
	clipboard_opener = nullptr;
	return TRUE;
}

BOOL EmptyClipboard() {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!clipboard_open) {
		return fail(1418);
	}
	clear_clipboard_formats();
	return TRUE;
}

HANDLE SetClipboardData(UINT p_format, HANDLE p_memory) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!clipboard_open || !p_memory) {
		fail(1418);
		return nullptr;
	}
	auto it = clipboard_formats.find(p_format);
	if (it != clipboard_formats.end()) {
		delete it->second;
	}
	clipboard_formats[p_format] = static_cast<GlobalBlock *>(p_memory);
	if (display && clipboard_owner_window) {
		XSetSelectionOwner(display, atom("CLIPBOARD"), clipboard_owner_window, CurrentTime);
		XFlush(display);
	}
	return p_memory;
}

HANDLE GetClipboardData(UINT p_format) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!clipboard_open) {
		fail(1418);
		return nullptr;
	}
	auto it = clipboard_formats.find(p_format);
	return it != clipboard_formats.end() ? it->second : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT p_format) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!owns_clipboard() && !clipboard_open) {
		// Asks the other client: text formats only.
		std::string text;
		const bool text_format = p_format == CF_TEXT || p_format == CF_UNICODETEXT || p_format == CF_OEMTEXT;
		return text_format && foreign_text(text) ? TRUE : FALSE;
	}
	return clipboard_formats.count(p_format) ? TRUE : FALSE;
}

UINT RegisterClipboardFormatA(const char *p_name) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!p_name || !*p_name) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	for (size_t i = 0; i < registered_formats.size(); i++) {
		if (registered_formats[i] == p_name) {
			return UINT(0xC000 + i);
		}
	}
	registered_formats.push_back(p_name);
	return UINT(0xC000 + registered_formats.size() - 1);
}

// --- Pointer --------------------------------------------------------------------------------

namespace {


unsigned int font_glyph(uintptr_t p_id) {
	switch (p_id) {
		case IDC_IBEAM:
			return 152; // XC_xterm
		case IDC_WAIT:
			return 150; // XC_watch
		case IDC_CROSS:
			return 34; // XC_crosshair
		case IDC_SIZENWSE:
			return 12; // XC_bottom_right_corner
		case IDC_SIZENESW:
			return 14; // XC_bottom_left_corner
		case IDC_SIZEWE:
			return 108; // XC_sb_h_double_arrow
		case IDC_SIZENS:
			return 116; // XC_sb_v_double_arrow
		case IDC_SIZEALL:
			return 52; // XC_fleur
		case IDC_NO:
			return 0; // XC_X_cursor
		case IDC_HAND:
			return 60; // XC_hand2
		case IDC_APPSTARTING:
			return 150;
		case IDC_HELP:
			return 92; // XC_question_arrow
		default:
			return 68; // XC_left_ptr
	}
}

void apply_cursor(Cursor p_cursor) {
	for (const std::pair<HWND, WindowRecord> &w : windows) {
		XDefineCursor(display, w.second.xwindow, p_cursor);
	}
	XFlush(display);
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE, const char *p_name) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display) {
		return nullptr;
	}
	const uintptr_t id = uintptr_t(p_name);
	auto it = system_cursors.find(id);
	if (it != system_cursors.end()) {
		return it->second;
	}
	CursorRecord *record = new CursorRecord;
	record->cursor = XCreateFontCursor(display, font_glyph(id));
	system_cursors[id] = record;
	return record;
}

HCURSOR SetCursor(HCURSOR p_cursor) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	CursorRecord *previous = current_cursor;
	if (!display) {
		return previous;
	}
	CursorRecord *record = static_cast<CursorRecord *>(p_cursor);
	if (!record) {
		if (!empty_cursor) {
			static const char bits[1] = { 0 };
			const Pixmap blank = XCreateBitmapFromData(display, DefaultRootWindow(display), bits, 1, 1);
			XColor black = {};
			empty_cursor = new CursorRecord;
			empty_cursor->cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
			XFreePixmap(display, blank);
		}
		apply_cursor(empty_cursor->cursor);
	} else {
		apply_cursor(record->cursor);
	}
	current_cursor = record;
	return previous;
}

BOOL GetCursorPos(POINT *r_point) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display || !r_point) {
		return FALSE;
	}
	Window root, child;
	int root_x = 0, root_y = 0, x = 0, y = 0;
	unsigned int mask = 0;
	XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y, &mask);
	r_point->x = root_x;
	r_point->y = root_y;
	return TRUE;
}

BOOL SetCursorPos(int p_x, int p_y) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display) {
		return FALSE;
	}
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, p_x, p_y);
	XFlush(display);
	return TRUE;
}

BOOL ClipCursor(const RECT *p_rect) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display) {
		return FALSE;
	}
	if (pointer_grabbed) {
		XUngrabPointer(display, CurrentTime);
		pointer_grabbed = false;
	}
	if (p_rect) {
		for (const std::pair<HWND, WindowRecord> &w : windows) {
			const RECT &r = w.second.rect;
			if (w.second.visible && r.left == p_rect->left && r.top == p_rect->top && r.right == p_rect->right && r.bottom == p_rect->bottom) {
				pointer_grabbed = XGrabPointer(display, w.second.xwindow, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, w.second.xwindow, None, CurrentTime) == GrabSuccess;
				break;
			}
		}
	}
	XFlush(display);
	return TRUE;
}

HWND SetCapture(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	const HWND previous = capture_window;
	capture_window = find_window(p_hwnd) ? p_hwnd : nullptr;
	return previous;
}

BOOL ReleaseCapture() {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	capture_window = nullptr;
	return TRUE;
}

HWND GetCapture() {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	return capture_window;
}

// --- Monitors -------------------------------------------------------------------------------

namespace {

struct MonitorRecord {
	RECT rect = {};
	bool primary = false;
	int width_mm = 0;
	float refresh = 0.0f;
};

// The monitors as RandR reports them now (window_lock held).
std::vector<MonitorRecord> read_monitors() {
	std::vector<MonitorRecord> list;
	if (!display) {
		return list;
	}
	const Window root = DefaultRootWindow(display);
	int event_base = 0, error_base = 0;
	if (XRRQueryExtension(display, &event_base, &error_base)) {
		int count = 0;
		XRRMonitorInfo *monitors = XRRGetMonitors(display, root, True, &count);
		XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, root);
		for (int i = 0; i < count; i++) {
			MonitorRecord m;
			m.rect = { monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width, monitors[i].y + monitors[i].height };
			m.primary = monitors[i].primary;
			m.width_mm = monitors[i].mwidth;
			// The refresh rate of the mode its first output's CRTC shows.
			if (resources && monitors[i].noutput > 0) {
				XRROutputInfo *output = XRRGetOutputInfo(display, resources, monitors[i].outputs[0]);
				XRRCrtcInfo *crtc = output && output->crtc ? XRRGetCrtcInfo(display, resources, output->crtc) : nullptr;
				for (int k = 0; crtc && k < resources->nmode; k++) {
					const XRRModeInfo &mode = resources->modes[k];
					if (mode.id == crtc->mode && mode.hTotal && mode.vTotal) {
						m.refresh = float(double(mode.dotClock) / (double(mode.hTotal) * double(mode.vTotal)));
					}
				}
				if (crtc) {
					XRRFreeCrtcInfo(crtc);
				}
				if (output) {
					XRRFreeOutputInfo(output);
				}
			}
			list.push_back(m);
		}
		if (resources) {
			XRRFreeScreenResources(resources);
		}
		if (monitors) {
			XRRFreeMonitors(monitors);
		}
	}
	if (list.empty()) {
		MonitorRecord m;
		const int screen = DefaultScreen(display);
		m.rect = { 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen) };
		m.primary = true;
		m.width_mm = DisplayWidthMM(display, screen);
		list.push_back(m);
	}
	if (std::none_of(list.begin(), list.end(), [](const MonitorRecord &p_m) { return p_m.primary; })) {
		list[0].primary = true;
	}
	return list;
}

// Monitor handles are 1-based indexes.
bool monitor_at(HMONITOR p_monitor, MonitorRecord &r_monitor) {
	const std::vector<MonitorRecord> list = read_monitors();
	const size_t index = size_t(uintptr_t(p_monitor));
	if (index == 0 || index > list.size()) {
		return false;
	}
	r_monitor = list[index - 1];
	return true;
}

long overlap(const RECT &p_a, const RECT &p_b) {
	const long w = std::min(p_a.right, p_b.right) - std::max(p_a.left, p_b.left);
	const long h = std::min(p_a.bottom, p_b.bottom) - std::max(p_a.top, p_b.top);
	return w > 0 && h > 0 ? w * h : 0;
}

HMONITOR monitor_for_rect(const RECT &p_rect, DWORD p_flags) {
	const std::vector<MonitorRecord> list = read_monitors();
	long best = 0;
	size_t best_index = 0;
	size_t primary = 0;
	for (size_t i = 0; i < list.size(); i++) {
		const long o = overlap(p_rect, list[i].rect);
		if (o > best) {
			best = o;
			best_index = i + 1;
		}
		if (list[i].primary) {
			primary = i + 1;
		}
	}
	if (best_index) {
		return HMONITOR(best_index);
	}
	return p_flags == MONITOR_DEFAULTTONULL ? nullptr : HMONITOR(primary);
}

} // namespace

BOOL EnumDisplayMonitors(HDC, const RECT *, MONITORENUMPROC p_callback, LPARAM p_data) {
	std::vector<MonitorRecord> list;
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		list = read_monitors();
	}
	if (!p_callback) {
		return FALSE;
	}
	for (size_t i = 0; i < list.size(); i++) {
		if (!p_callback(HMONITOR(i + 1), nullptr, &list[i].rect, p_data)) {
			break;
		}
	}
	return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR p_monitor, MONITORINFO *r_info) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	MonitorRecord m;
	if (!r_info || (r_info->cbSize != sizeof(MONITORINFO) && r_info->cbSize != sizeof(MONITORINFOEXW)) || !monitor_at(p_monitor, m)) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	r_info->rcMonitor = m.rect;
	r_info->rcWork = m.rect;
	r_info->dwFlags = m.primary ? DWORD(MONITORINFOF_PRIMARY) : DWORD(0);
	if (r_info->cbSize == sizeof(MONITORINFOEXW)) {
		const std::u16string name = to_utf16("\\\\.\\DISPLAY" + std::to_string(uintptr_t(p_monitor)));
		copy_out(name, reinterpret_cast<MONITORINFOEXW *>(r_info)->szDevice, 32);
	}
	return TRUE;
}

HMONITOR MonitorFromWindow(HWND p_hwnd, DWORD p_flags) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	WindowRecord *w = find_window(p_hwnd);
	const RECT r = w ? w->rect : RECT{ 0, 0, 0, 0 };
	return monitor_for_rect(r, p_flags);
}

HMONITOR MonitorFromPoint(POINT p_point, DWORD p_flags) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	return monitor_for_rect(RECT{ p_point.x, p_point.y, p_point.x + 1, p_point.y + 1 }, p_flags);
}

HRESULT GetDpiForMonitor(HMONITOR p_monitor, MONITOR_DPI_TYPE, UINT *r_dpi_x, UINT *r_dpi_y) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	MonitorRecord m;
	if (!monitor_at(p_monitor, m) || !r_dpi_x || !r_dpi_y) {
		return E_FAIL;
	}
	const int width = m.rect.right - m.rect.left;
	const UINT dpi = m.width_mm > 0 ? UINT(double(width) * 25.4 / double(m.width_mm) + 0.5) : 96;
	*r_dpi_x = dpi;
	*r_dpi_y = dpi;
	return S_OK;
}

BOOL EnumDisplaySettingsW(LPCWSTR p_device, DWORD p_mode, DEVMODEW *r_mode) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!p_device || !r_mode || p_mode != ENUM_CURRENT_SETTINGS) {
		return FALSE;
	}
	const std::string name = to_utf8(p_device);
	const std::string prefix = "\\\\.\\DISPLAY";
	if (name.compare(0, prefix.size(), prefix) != 0) {
		return FALSE;
	}
	MonitorRecord m;
	if (!monitor_at(HMONITOR(uintptr_t(strtoul(name.c_str() + prefix.size(), nullptr, 10))), m)) {
		return FALSE;
	}
	r_mode->dmPelsWidth = DWORD(m.rect.right - m.rect.left);
	r_mode->dmPelsHeight = DWORD(m.rect.bottom - m.rect.top);
	r_mode->dmDisplayFrequency = DWORD(m.refresh + 0.5f);
	return TRUE;
}

HHOOK SetWindowsHookExA(int p_type, HOOKPROC p_proc, HINSTANCE, DWORD) {
	if (p_type != WH_MOUSE || !p_proc) {
		fail(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	Hook *hook = new Hook;
	hook->proc = p_proc;
	mouse_hooks.push_back(hook);
	return hook;
}

BOOL UnhookWindowsHookEx(HHOOK p_hook) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	for (size_t i = 0; i < mouse_hooks.size(); i++) {
		if (mouse_hooks[i] == p_hook) {
			delete mouse_hooks[i];
			mouse_hooks.erase(mouse_hooks.begin() + long(i));
			return TRUE;
		}
	}
	return fail(ERROR_INVALID_PARAMETER);
}

LRESULT CallNextHookEx(HHOOK p_hook, int p_code, WPARAM p_wparam, LPARAM p_lparam) {
	HOOKPROC next = nullptr;
	{
		std::lock_guard<std::recursive_mutex> guard(window_lock);
		for (size_t i = mouse_hooks.size(); i-- > 1;) {
			if (mouse_hooks[i] == p_hook) {
				next = mouse_hooks[i - 1]->proc;
				break;
			}
		}
	}
	return next ? next(p_code, p_wparam, p_lparam) : 0;
}

// --- Screen reading -----------------------------------------------------------------------------

namespace {

struct Bitmap {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels; // 0x00rrggbb, rows top-down.
};

struct DeviceContext {
	bool screen = false;
	Bitmap *selected = nullptr;
	// A window's own device context (the class style CS_OWNDC: one per
	// window, the same on every GetDC, gone with the window).
	HWND window = nullptr;
};

DeviceContext screen_dc_record = { true, nullptr, nullptr };
std::map<HWND, DeviceContext *> window_dcs;

void forget_window_dc(HWND p_hwnd) {
	const std::map<HWND, DeviceContext *>::iterator found = window_dcs.find(p_hwnd);
	if (found != window_dcs.end()) {
		delete found->second;
		window_dcs.erase(found);
	}
}

} // namespace

HDC GetDC(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!display) {
		return nullptr;
	}
	if (!p_hwnd) {
		return &screen_dc_record;
	}
	if (!find_window(p_hwnd)) {
		fail(1400); // ERROR_INVALID_WINDOW_HANDLE
		return nullptr;
	}
	DeviceContext *&dc = window_dcs[p_hwnd];
	if (!dc) {
		dc = new DeviceContext{ false, nullptr, p_hwnd };
	}
	return dc;
}

int ReleaseDC(HWND, HDC p_dc) {
	if (p_dc == &screen_dc_record) {
		return 1;
	}
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	return w32::window_of_dc(p_dc) ? 1 : 0;
}

HWND w32::window_of_dc(HDC p_dc) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	for (const std::pair<HWND const, DeviceContext *> &dc : window_dcs) {
		if (dc.second == p_dc) {
			return dc.first;
		}
	}
	return nullptr;
}

void *w32::x_display() {
	return display;
}

unsigned long w32::x_window(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	const WindowRecord *w = find_window(p_hwnd);
	return w ? w->xwindow : 0;
}

HDC CreateCompatibleDC(HDC) {
	return new DeviceContext;
}

BOOL DeleteDC(HDC p_dc) {
	// Window device contexts are released, not deleted.
	if (!p_dc || p_dc == &screen_dc_record || w32::window_of_dc(p_dc)) {
		return FALSE;
	}
	delete static_cast<DeviceContext *>(p_dc);
	return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int p_width, int p_height) {
	if (p_width <= 0 || p_height <= 0 || int64_t(p_width) * p_height > (int64_t(1) << 28)) {
		return nullptr;
	}
	Bitmap *bitmap = new Bitmap;
	bitmap->width = p_width;
	bitmap->height = p_height;
	bitmap->pixels.assign(size_t(p_width) * size_t(p_height), 0);
	return bitmap;
}

HBITMAP CreateDIBSection(HANDLE, const void *p_info, UINT, void **r_bits, HANDLE, DWORD) {
	if (!p_info) {
		return nullptr;
	}
	// Both headers start with size, width, height, planes and bit count.
	const BITMAPINFOHEADER *header = static_cast<const BITMAPINFOHEADER *>(p_info);
	const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
	if (header->biBitCount != 32) {
		return nullptr;
	}
	Bitmap *bitmap = static_cast<Bitmap *>(CreateCompatibleBitmap(nullptr, header->biWidth, height));
	if (bitmap && r_bits) {
		*r_bits = bitmap->pixels.data();
	}
	return bitmap;
}

HGDIOBJ SelectObject(HDC p_dc, HGDIOBJ p_object) {
	if (!p_dc || p_dc == &screen_dc_record || w32::window_of_dc(p_dc)) {
		return nullptr;
	}
	DeviceContext *dc = static_cast<DeviceContext *>(p_dc);
	Bitmap *previous = dc->selected;
	dc->selected = static_cast<Bitmap *>(p_object);
	return previous;
}

BOOL DeleteObject(HGDIOBJ p_object) {
	delete static_cast<Bitmap *>(p_object);
	return p_object ? TRUE : FALSE;
}

BOOL BitBlt(HDC p_dest, int p_x, int p_y, int p_width, int p_height, HDC p_source, int p_source_x, int p_source_y, DWORD p_rop) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (p_rop != SRCCOPY || p_source != &screen_dc_record || !p_dest || p_dest == &screen_dc_record || !display) {
		return FALSE;
	}
	Bitmap *bitmap = static_cast<DeviceContext *>(p_dest)->selected;
	if (!bitmap || p_width <= 0 || p_height <= 0) {
		return FALSE;
	}
	// Only the part on the screen is read; the rest stays black.
	const int screen = DefaultScreen(display);
	const int sx = std::max(p_source_x, 0);
	const int sy = std::max(p_source_y, 0);
	const int ex = std::min(p_source_x + p_width, DisplayWidth(display, screen));
	const int ey = std::min(p_source_y + p_height, DisplayHeight(display, screen));
	if (ex <= sx || ey <= sy) {
		return TRUE;
	}
	XImage *image = XGetImage(display, DefaultRootWindow(display), sx, sy, unsigned(ex - sx), unsigned(ey - sy), AllPlanes, ZPixmap);
	if (!image) {
		return FALSE;
	}
	for (int y = sy; y < ey; y++) {
		const int ty = p_y + (y - p_source_y);
		for (int x = sx; x < ex; x++) {
			const int tx = p_x + (x - p_source_x);
			if (tx >= 0 && ty >= 0 && tx < bitmap->width && ty < bitmap->height) {
				bitmap->pixels[size_t(ty) * size_t(bitmap->width) + size_t(tx)] = uint32_t(XGetPixel(image, x - sx, y - sy)) & 0x00FFFFFFu;
			}
		}
	}
	XDestroyImage(image);
	return TRUE;
}

int GetDIBits(HDC, HBITMAP p_bitmap, UINT p_start, UINT p_lines, void *r_bits, BITMAPINFO *p_info, UINT) {
	const Bitmap *bitmap = static_cast<const Bitmap *>(p_bitmap);
	if (!bitmap || !p_info || !r_bits || p_info->bmiHeader.biBitCount != 32 || p_info->bmiHeader.biCompression != BI_RGB) {
		return 0;
	}
	const bool top_down = p_info->bmiHeader.biHeight < 0;
	uint8_t *out = static_cast<uint8_t *>(r_bits);
	int lines = 0;
	for (UINT line = p_start; line < p_start + p_lines && int(line) < bitmap->height; line++, lines++) {
		const int row = top_down ? int(line) : bitmap->height - 1 - int(line);
		for (int x = 0; x < bitmap->width; x++) {
			const uint32_t p = bitmap->pixels[size_t(row) * size_t(bitmap->width) + size_t(x)];
			uint8_t *o = out + (size_t(lines) * size_t(bitmap->width) + size_t(x)) * 4;
			o[0] = uint8_t(p & 0xFF);
			o[1] = uint8_t((p >> 8) & 0xFF);
			o[2] = uint8_t((p >> 16) & 0xFF);
			o[3] = 0;
		}
	}
	return lines;
}

COLORREF GetPixel(HDC p_dc, int p_x, int p_y) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (p_dc != &screen_dc_record || !display) {
		return CLR_INVALID;
	}
	const int screen = DefaultScreen(display);
	if (p_x < 0 || p_y < 0 || p_x >= DisplayWidth(display, screen) || p_y >= DisplayHeight(display, screen)) {
		return CLR_INVALID;
	}
	XImage *image = XGetImage(display, DefaultRootWindow(display), p_x, p_y, 1, 1, AllPlanes, ZPixmap);
	if (!image) {
		return CLR_INVALID;
	}
	const uint32_t p = uint32_t(XGetPixel(image, 0, 0));
	XDestroyImage(image);
	// 0x00rrggbb as 0x00bbggrr.
	return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

BOOL LogicalToPhysicalPointForPerMonitorDPI(HWND, POINT *r_point) {
	return r_point ? TRUE : FALSE;
}

// --- Power requests ---------------------------------------------------------------------------

namespace {


} // namespace

HANDLE PowerCreateRequest(REASON_CONTEXT *p_context) {
	if (!p_context || p_context->Version != POWER_REQUEST_CONTEXT_VERSION) {
		fail(ERROR_INVALID_PARAMETER);
		return INVALID_HANDLE_VALUE;
	}
	Object *request = new Object;
	request->kind = Kind::POWER;
	return add(request);
}

BOOL PowerSetRequest(HANDLE p_request, POWER_REQUEST_TYPE p_type) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	Object *request = get(p_request);
	if (!request || request->kind != Kind::POWER) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (p_type != PowerRequestDisplayRequired || request->display_required) {
		return TRUE;
	}
	request->display_required = true;
	if (display_requests++ == 0 && display) {
		XGetScreenSaver(display, &saved_timeout, &saved_interval, &saved_blanking, &saved_exposures);
		XSetScreenSaver(display, 0, saved_interval, saved_blanking, saved_exposures);
		XSync(display, False);
		saver_held = true;
	}
	return TRUE;
}

BOOL PowerClearRequest(HANDLE p_request, POWER_REQUEST_TYPE p_type) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	Object *request = get(p_request);
	if (!request || request->kind != Kind::POWER) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (p_type == PowerRequestDisplayRequired) {
		release_power_request(request);
	}
	return TRUE;
}

void w32::release_power_request(Object *p_request) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!p_request->display_required) {
		return;
	}
	p_request->display_required = false;
	if (--display_requests == 0 && saver_held && display) {
		XSetScreenSaver(display, saved_timeout, saved_interval, saved_blanking, saved_exposures);
		XSync(display, False);
	}
	if (display_requests == 0) {
		saver_held = false;
	}
}

// --- Icons ------------------------------------------------------------------------------------

HICON CreateIconFromResourceEx(const uint8_t *p_bytes, DWORD p_size, BOOL p_icon, DWORD, int, int, UINT) {
	if (!p_bytes || !p_icon || p_size < sizeof(BITMAPINFOHEADER)) {
		fail(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	BITMAPINFOHEADER header;
	memcpy(&header, p_bytes, sizeof(header));
	const int64_t width = header.biWidth;
	const int64_t height = header.biHeight / 2;
	// The pixels must be inside the resource.
	if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 || width <= 0 || height <= 0 || width > 4096 || height > 4096 || sizeof(BITMAPINFOHEADER) + uint64_t(width * height * 4) > p_size) {
		fail(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	IconRecord *icon = new IconRecord;
	icon->width = int(width);
	icon->height = int(height);
	icon->argb.resize(size_t(width * height));
	const uint8_t *pixels = p_bytes + sizeof(BITMAPINFOHEADER);
	for (int64_t y = 0; y < height; y++) {
		const uint8_t *row = pixels + (height - 1 - y) * width * 4;
		for (int64_t x = 0; x < width; x++) {
			const uint8_t *p = row + x * 4;
			icon->argb[size_t(y * width + x)] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
		}
	}
	return icon;
}

BOOL DestroyIcon(HICON p_icon) {
	delete static_cast<IconRecord *>(p_icon);
	return p_icon ? TRUE : FALSE;
}

// --- Keyboard translation -----------------------------------------------------------------------

namespace {

// The first-group, first-level key symbol of a scan code (window_lock held).
KeySym keysym_of_scan(UINT p_scan) {
	if (!display || p_scan > 247) {
		return NoSymbol;
	}
	return XkbKeycodeToKeysym(display, KeyCode(p_scan + 8), 0, 0);
}

// The scan code whose key gives the virtual key, 0 when none does.
UINT scan_of_vk(UINT p_vk) {
	for (UINT scan = 1; scan < 248; scan++) {
		const KeySym sym = keysym_of_scan(scan);
		if (sym != NoSymbol && vk_from_keysym(sym) == p_vk) {
			return scan;
		}
	}
	return 0;
}

} // namespace

HKL GetKeyboardLayout(DWORD) {
	return HKL(uintptr_t(0x04090409));
}

UINT MapVirtualKeyExA(UINT p_code, UINT p_map_type, HKL) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	switch (p_map_type) {
		case MAPVK_VSC_TO_VK:
		case MAPVK_VSC_TO_VK_EX:
			return UINT(vk_from_keysym(keysym_of_scan(p_code)));
		case MAPVK_VK_TO_VSC:
			return scan_of_vk(p_code);
		case MAPVK_VK_TO_CHAR: {
			const KeySym sym = keysym_of_scan(scan_of_vk(p_code));
			// Latin-1 key symbols are their characters; letters come upper-case.
			if (sym >= 0x20 && sym <= 0xFF) {
				return UINT((sym >= XK_a && sym <= XK_z) ? sym - 0x20 : sym);
			}
			return 0;
		}
		default:
			return 0;
	}
}

UINT MapVirtualKeyA(UINT p_code, UINT p_map_type) {
	return MapVirtualKeyExA(p_code, p_map_type, GetKeyboardLayout(0));
}

int ToUnicodeEx(UINT, UINT p_scan_code, const uint8_t *, LPWSTR r_buffer, int p_size, UINT, HKL) {
	std::lock_guard<std::recursive_mutex> guard(window_lock);
	if (!r_buffer || p_size <= 0) {
		return 0;
	}
	const KeySym sym = keysym_of_scan(p_scan_code & 0xFF);
	if (sym == NoSymbol || !display) {
		return 0;
	}
	// The text the key types without modifiers.
	XKeyEvent key = {};
	key.type = KeyPress;
	key.display = display;
	key.keycode = (p_scan_code & 0xFF) + 8;
	char text[16] = {};
	KeySym ignored;
	const int length = XLookupString(&key, text, sizeof(text) - 1, &ignored, nullptr);
	if (length <= 0) {
		return 0;
	}
	const std::u16string units = to_utf16(std::string(text, size_t(length)));
	const int n = std::min(int(units.size()), p_size);
	memcpy(r_buffer, units.data(), size_t(n) * sizeof(char16_t));
	if (n < p_size) {
		r_buffer[n] = 0;
	}
	return n;
}
