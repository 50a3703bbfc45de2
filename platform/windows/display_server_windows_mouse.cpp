// The pointer: mouse modes with their override, warping, position and button
// state, cursor shapes.
#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/os/os.h"

namespace {

const uintptr_t cursor_ids[DisplayServer::CURSOR_MAX] = {
	IDC_ARROW, IDC_IBEAM, IDC_HAND, IDC_CROSS, IDC_WAIT, IDC_APPSTARTING, IDC_SIZEALL, IDC_ARROW, IDC_NO,
	IDC_SIZENS, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZEALL, IDC_SIZENS, IDC_SIZEWE, IDC_HELP
};

} // namespace

void DisplayServerWindows::mouse_set_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(MOUSE_MODE_MAX));
	MutexLock lock(server_lock);
	if (mouse_mode_base == p_mode) {
		return;
	}
	mouse_mode_base = p_mode;
	_mouse_update_mode();
}

void DisplayServerWindows::mouse_set_mode_override(MouseMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(MOUSE_MODE_MAX));
	MutexLock lock(server_lock);
	mouse_mode_override = p_mode;
	_mouse_update_mode();
}

void DisplayServerWindows::mouse_set_mode_override_enabled(bool p_override_enabled) {
	MutexLock lock(server_lock);
	if (mouse_mode_override_enabled == p_override_enabled) {
		return;
	}
	mouse_mode_override_enabled = p_override_enabled;
	_mouse_update_mode();
}

void DisplayServerWindows::_mouse_update_mode() {
	const MouseMode wanted = mouse_mode_override_enabled ? mouse_mode_override : mouse_mode_base;
	if (wanted == mouse_mode) {
		return;
	}
	mouse_mode = wanted;
	_set_mouse_mode_impl(mouse_mode);
}

DisplayServer::WindowID DisplayServerWindows::_pointer_target_window() const {
	if (!popup_stack.is_empty()) {
		return popup_stack[popup_stack.size() - 1];
	}
	return windows.has(last_focused_window) ? last_focused_window : MAIN_WINDOW_ID;
}

void DisplayServerWindows::_set_mouse_mode_impl(MouseMode p_mode) {
	if (p_mode == MOUSE_MODE_HIDDEN || p_mode == MOUSE_MODE_CAPTURED || p_mode == MOUSE_MODE_CONFINED_HIDDEN) {
		HCURSOR previous = SetCursor(nullptr);
		if (!saved_cursor && previous) {
			saved_cursor = previous;
		}
	}
	const bool confining = p_mode == MOUSE_MODE_CAPTURED || p_mode == MOUSE_MODE_CONFINED || p_mode == MOUSE_MODE_CONFINED_HIDDEN;
	if (confining && windows.has(MAIN_WINDOW_ID)) {
		const WindowID target = _pointer_target_window();
		if (!windows.has(target)) {
			return;
		}
		const WindowData &wd = windows[target];
		RECT clip = {};
		GetClientRect(wd.hWnd, &clip);
		POINT top_left = { clip.left, clip.top };
		POINT bottom_right = { clip.right, clip.bottom };
		ClientToScreen(wd.hWnd, &top_left);
		ClientToScreen(wd.hWnd, &bottom_right);
		clip = { top_left.x, top_left.y, bottom_right.x, bottom_right.y };
		ClipCursor(&clip);
		if (p_mode == MOUSE_MODE_CAPTURED) {
			capture_center = window_get_size(MAIN_WINDOW_ID) / 2;
			POINT center = { capture_center.x, capture_center.y };
			ClientToScreen(wd.hWnd, &center);
			SetCursorPos(center.x, center.y);
			SetCapture(wd.hWnd);
			_register_raw_input_devices(wd.hWnd);
		} else if (p_mode == MOUSE_MODE_CONFINED) {
			_reapply_cursor_shape();
		}
		return;
	}
	bool move_loop = false;
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		move_loop = move_loop || E->value().redraw_timer_id != 0;
	}
	if (!move_loop) {
		ReleaseCapture();
	}
	ClipCursor(nullptr);
	_register_raw_input_devices(nullptr);
	if (p_mode == MOUSE_MODE_VISIBLE || p_mode == MOUSE_MODE_CONFINED) {
		_reapply_cursor_shape();
	}
}

void DisplayServerWindows::_reapply_cursor_shape() {
	const CursorShape shape = cursor_shape;
	cursor_shape = CURSOR_MAX;
	cursor_set_shape(shape);
	saved_cursor = nullptr;
}

void DisplayServerWindows::warp_mouse(const Vector2i &p_position) {
	MutexLock lock(server_lock);
	const WindowID target = _pointer_target_window();
	if (!windows.has(target)) {
		return;
	}
	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		// The pointer stays at the capture centre; the next motion is
		// measured from here.
		windows[target].last_mouse_position = p_position;
		windows[target].last_mouse_position_valid = true;
		return;
	}
	POINT p = { p_position.x, p_position.y };
	ClientToScreen(windows[target].hWnd, &p);
	SetCursorPos(p.x, p.y);
}

Vector2i DisplayServerWindows::mouse_get_position() const {
	POINT p = {};
	if (!GetCursorPos(&p)) {
		return Vector2i();
	}
	return Vector2i(p.x, p.y) - screen_get_position(0);
}

void DisplayServerWindows::_update_real_mouse_position(WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	POINT p = {};
	if (!GetCursorPos(&p) || !ScreenToClient(wd.hWnd, &p)) {
		return;
	}
	// Inside the client area: the first row and column count, the one past
	// the last does not.
	if (p.x >= 0 && p.x < wd.width && p.y >= 0 && p.y < wd.height) {
		wd.last_mouse_position = Vector2(p.x, p.y);
		wd.last_mouse_position_valid = true;
		if (Input::get_singleton()) {
			Input::get_singleton()->set_mouse_position(wd.last_mouse_position);
		}
	}
}

void DisplayServerWindows::cursor_set_shape(CursorShape p_shape) {
	MutexLock lock(server_lock);
	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);
	if (cursor_shape == p_shape) {
		return;
	}
	if (mouse_mode == MOUSE_MODE_VISIBLE || mouse_mode == MOUSE_MODE_CONFINED) {
		SetCursor(LoadCursorA(nullptr, reinterpret_cast<const char *>(cursor_ids[p_shape])));
	}
	// Hidden modes remember the shape for later.
	cursor_shape = p_shape;
}

// --- Popups -----------------------------------------------------------------------------------

void DisplayServerWindows::_popup_open(WindowID p_window) {
	MutexLock lock(server_lock);
	const WindowData &wd = windows[p_window];
	bool has_popup_ancestor = false;
	for (WindowID parent = wd.transient_parent; parent != INVALID_WINDOW_ID && windows.has(parent); parent = windows[parent].transient_parent) {
		if (windows[parent].is_popup) {
			has_popup_ancestor = true;
			break;
		}
	}
	// Tooltip-like windows take no input and close nothing.
	const bool ignores_input = window_get_flag(WINDOW_FLAG_NO_FOCUS, p_window) && window_get_flag(WINDOW_FLAG_MOUSE_PASSTHROUGH, p_window);
	if (!wd.is_popup && !(has_popup_ancestor && !ignores_input)) {
		return;
	}
	// Popups opened after the new one's parent close.
	WindowID close = INVALID_WINDOW_ID;
	for (int i = popup_stack.size() - 1; i >= 0; i--) {
		if (popup_stack[i] == wd.transient_parent) {
			break;
		}
		close = popup_stack[i];
	}
	if (close != INVALID_WINDOW_ID && windows.has(close)) {
		_send_window_event(windows[close], WINDOW_EVENT_CLOSE_REQUEST);
	}
	last_popup_open_time = OS::get_singleton()->get_ticks_msec();
	popup_stack.push_back(p_window);
}

void DisplayServerWindows::_popup_close(WindowID p_window) {
	MutexLock lock(server_lock);
	const int at = popup_stack.find(p_window);
	if (at < 0) {
		return;
	}
	while (popup_stack.size() > at) {
		const WindowID removed = popup_stack[popup_stack.size() - 1];
		popup_stack.remove_at(popup_stack.size() - 1);
		if (removed != p_window && windows.has(removed)) {
			_send_window_event(windows[removed], WINDOW_EVENT_CLOSE_REQUEST);
		}
	}
}

void DisplayServerWindows::window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].parent_safe_rect = p_rect;
}

Rect2i DisplayServerWindows::window_get_popup_safe_rect(WindowID p_window) const {
	MutexLock lock(server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Rect2i());
	return windows[p_window].parent_safe_rect;
}

DisplayServer::WindowID DisplayServerWindows::_popup_to_close_at(const Vector2i &p_point) const {
	// The oldest of the newest popups that do not hold the point.
	WindowID close = INVALID_WINDOW_ID;
	for (int i = popup_stack.size() - 1; i >= 0; i--) {
		const WindowID popup = popup_stack[i];
		const Rect2i outer(window_get_position_with_decorations(popup), window_get_size_with_decorations(popup));
		const Rect2i safe = window_get_popup_safe_rect(popup);
		if (outer.has_point(p_point) || (safe != Rect2i() && safe.has_point(p_point))) {
			break;
		}
		close = popup;
	}
	return close;
}

void DisplayServerWindows::_update_hovered_window(WindowData &p_window) {
	if (hovered_window == p_window.id) {
		return;
	}
	// A captured pointer neither enters nor leaves windows.
	if (mouse_mode != MOUSE_MODE_CAPTURED) {
		if (hovered_window != INVALID_WINDOW_ID && windows.has(hovered_window)) {
			_send_window_event(windows[hovered_window], WINDOW_EVENT_MOUSE_EXIT);
		}
		_send_window_event(p_window, WINDOW_EVENT_MOUSE_ENTER);
	}
	hovered_window = p_window.id;
}

LRESULT DisplayServerWindows::_mouse_hook_callback(int p_code, WPARAM p_wparam, LPARAM p_lparam) {
	DisplayServerWindows *server = dynamic_cast<DisplayServerWindows *>(DisplayServer::get_singleton());
	if (!server) {
		return CallNextHookEx(nullptr, p_code, p_wparam, p_lparam);
	}
	return server->_mouse_hook_proc(p_code, p_wparam, p_lparam);
}

LRESULT DisplayServerWindows::_mouse_hook_proc(int p_code, WPARAM p_wparam, LPARAM p_lparam) {
	MutexLock lock(server_lock);
	const bool press = p_wparam == WM_NCLBUTTONDOWN || p_wparam == WM_NCRBUTTONDOWN || p_wparam == WM_NCMBUTTONDOWN || p_wparam == WM_LBUTTONDOWN || p_wparam == WM_RBUTTONDOWN || p_wparam == WM_MBUTTONDOWN;
	// A click right after a popup opened is the one that opened it.
	if (press && !popup_stack.is_empty() && OS::get_singleton()->get_ticks_msec() - last_popup_open_time > 250) {
		const MOUSEHOOKSTRUCT *info = reinterpret_cast<const MOUSEHOOKSTRUCT *>(p_lparam);
		const WindowID close = _popup_to_close_at(Vector2i(info->pt.x, info->pt.y) - _get_screens_origin());
		if (close != INVALID_WINDOW_ID && windows.has(close)) {
			_send_window_event(windows[close], WINDOW_EVENT_CLOSE_REQUEST);
			return 1;
		}
	}
	return CallNextHookEx(mouse_hook, p_code, p_wparam, p_lparam);
}
