// Window modes, flags and styles: the abstract modes and flags as window
// styles, show commands and positions, kept consistent with the record.
#include "platform/windows/display_server_windows.h"

#include "core/string/print_string.h"

void DisplayServerWindows::_compute_window_style(const StyleInput &p_input, DWORD &r_style, DWORD &r_style_ex) {
	r_style = 0;
	r_style_ex = WS_EX_WINDOWEDGE;
	if (p_input.main_window) {
		if (!p_input.embedded) {
			r_style_ex |= WS_EX_APPWINDOW;
		}
		if (p_input.was_shown) {
			r_style |= WS_VISIBLE;
		}
	}
	if (p_input.embedded) {
		r_style |= WS_POPUP;
	} else {
		if (p_input.fullscreen || p_input.borderless) {
			r_style |= WS_POPUP;
			if (p_input.minimized) {
				r_style |= WS_MINIMIZE;
			} else if (p_input.maximized) {
				r_style |= WS_MAXIMIZE;
			}
			if (!p_input.fullscreen) {
				r_style |= WS_SYSMENU;
				r_style |= p_input.minimize_disabled ? 0 : DWORD(WS_MINIMIZEBOX);
				r_style |= p_input.maximize_disabled ? 0 : DWORD(WS_MAXIMIZEBOX);
			}
		} else if (p_input.resizable) {
			r_style = WS_OVERLAPPEDWINDOW;
			if (p_input.minimized) {
				r_style |= WS_MINIMIZE;
			} else if (p_input.maximized) {
				r_style |= WS_MAXIMIZE;
			}
			r_style &= p_input.minimize_disabled ? ~DWORD(WS_MINIMIZEBOX) : ~DWORD(0);
			r_style &= p_input.maximize_disabled ? ~DWORD(WS_MAXIMIZEBOX) : ~DWORD(0);
		} else {
			r_style = WS_CAPTION | WS_SYSMENU;
			if (p_input.minimized) {
				r_style |= WS_MINIMIZE;
			}
			r_style |= p_input.minimize_disabled ? 0 : DWORD(WS_MINIMIZEBOX);
			r_style |= p_input.maximize_disabled ? 0 : DWORD(WS_MAXIMIZEBOX);
		}
		if (p_input.no_activate) {
			r_style_ex |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
		}
	}
	if (p_input.was_shown && !p_input.borderless && !p_input.no_activate) {
		r_style |= WS_VISIBLE;
	}
	r_style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
	r_style_ex |= WS_EX_ACCEPTFILES;
	if (p_input.no_redirection_bitmap) {
		r_style_ex |= WS_EX_NOREDIRECTIONBITMAP;
	}
}

DisplayServerWindows::StyleInput DisplayServerWindows::_style_input(WindowID p_window) const {
	const WindowData &wd = windows[p_window];
	StyleInput in;
	in.main_window = p_window == MAIN_WINDOW_ID;
	in.was_shown = wd.was_shown;
	in.fullscreen = wd.fullscreen;
	in.borderless = wd.borderless;
	in.resizable = wd.resizable;
	in.minimize_disabled = wd.minimize_disabled;
	in.maximize_disabled = wd.maximize_disabled;
	in.minimized = wd.minimized;
	in.maximized = wd.maximized;
	in.no_activate = wd.no_focus || wd.is_popup;
	in.embedded = wd.embedding_parent != nullptr;
	in.no_redirection_bitmap = wd.no_redirection_bitmap;
	return in;
}

bool DisplayServerWindows::_is_always_on_top_recursive(WindowID p_window) const {
	for (WindowID id = p_window; id != INVALID_WINDOW_ID;) {
		ERR_FAIL_COND_V(!windows.has(id), false);
		if (windows[id].always_on_top) {
			return true;
		}
		id = windows[id].transient_parent;
	}
	return false;
}

void DisplayServerWindows::_update_window_style(WindowID p_window, bool p_repaint) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	DWORD style = 0;
	DWORD style_ex = 0;
	_compute_window_style(_style_input(p_window), style, style_ex);
	SetWindowLongA(wd.hWnd, GWL_STYLE, LONG(style));
	SetWindowLongA(wd.hWnd, GWL_EXSTYLE, LONG(style_ex));
	const bool no_activate = wd.no_focus || wd.is_popup;
	SetWindowPos(wd.hWnd, _is_always_on_top_recursive(p_window) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | (no_activate ? UINT(SWP_NOACTIVATE) : 0));
	if (p_repaint) {
		RECT rect = {};
		GetWindowRect(wd.hWnd, &rect);
		Vector2i off;
		if (wd.non_exclusive_fullscreen || (!wd.fullscreen && wd.borderless && wd.maximized)) {
			off = _get_screen_expand_offset(window_get_current_screen(p_window));
		}
		MoveWindow(wd.hWnd, rect.left, rect.top, rect.right - rect.left + off.x, rect.bottom - rect.top + off.y, TRUE);
	}
}

Vector2i DisplayServerWindows::_get_screen_expand_offset(int p_screen) const {
	const Vector2i p0 = screen_get_position(p_screen);
	const Vector2i p1 = p0 + screen_get_size(p_screen);
	int bottom = -1;
	int right = -1;
	const int count = get_screen_count();
	for (int i = 0; i < count; i++) {
		if (i == p_screen) {
			continue;
		}
		const Vector2i q0 = screen_get_position(i);
		const Vector2i q1 = q0 + screen_get_size(i);
		if (q0.y >= p1.y - 5 && q0.y <= p1.y + 5 && q0.x <= p1.x && !(q1.x < p0.x)) {
			bottom = i;
		}
		if (q0.x >= p1.x - 5 && q0.x <= p1.x + 5 && q0.y <= p1.y && !(q1.y < p0.y)) {
			right = i;
		}
	}
	if (bottom < 0) {
		return Vector2i(0, 2);
	}
	if (right < 0) {
		return Vector2i(2, 0);
	}
	const float rate = screen_get_refresh_rate(p_screen);
	return int(rate - screen_get_refresh_rate(bottom)) >= int(rate - screen_get_refresh_rate(right)) ? Vector2i(2, 0) : Vector2i(0, 2);
}

void DisplayServerWindows::window_set_mode(WindowMode p_mode, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.embedding_parent && p_mode != WINDOW_MODE_WINDOWED) {
		print_line("Embedded window only supports Windowed mode.");
		return;
	}
	const bool was_fullscreen = wd.fullscreen;
	wd.fullscreen_before_minimize = false;
	auto restore_rect = [&wd]() {
		return wd.windowed_rect_valid ? wd.windowed_rect : RECT{ 0, 0, wd.width, wd.height };
	};
	auto move_to = [&wd](const RECT &p_rect) {
		MoveWindow(wd.hWnd, p_rect.left, p_rect.top, p_rect.right - p_rect.left, p_rect.bottom - p_rect.top, TRUE);
	};

	if (p_mode == WINDOW_MODE_MAXIMIZED && wd.borderless) {
		const int screen = window_get_current_screen(p_window);
		if (screen_get_usable_rect(screen) == Rect2i(screen_get_position(screen), screen_get_size(screen))) {
			p_mode = WINDOW_MODE_FULLSCREEN;
		}
	}
	if (wd.fullscreen && p_mode != WINDOW_MODE_FULLSCREEN && p_mode != WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
		wd.fullscreen = false;
		wd.non_exclusive_fullscreen = false;
		wd.maximized = wd.maximized_before_fullscreen;
		_update_window_style(p_window, false);
		const RECT rect = restore_rect();
		ShowWindow(wd.hWnd, SW_RESTORE);
		move_to(rect);
	}
	if ((p_mode == WINDOW_MODE_WINDOWED || p_mode == WINDOW_MODE_MAXIMIZED) && wd.borderless && (wd.maximized || wd.maximized_before_fullscreen)) {
		const RECT rect = restore_rect();
		ShowWindow(wd.hWnd, SW_RESTORE);
		move_to(rect);
	}
	switch (p_mode) {
		case WINDOW_MODE_WINDOWED:
			ShowWindow(wd.hWnd, SW_SHOWNORMAL);
			wd.maximized = false;
			wd.minimized = false;
			break;
		case WINDOW_MODE_MAXIMIZED:
			if (!wd.borderless) {
				ShowWindow(wd.hWnd, SW_MAXIMIZE);
			} else {
				if (!was_fullscreen && !wd.maximized) {
					GetWindowRect(wd.hWnd, &wd.windowed_rect);
					wd.windowed_rect_valid = true;
				}
				ShowWindow(wd.hWnd, SW_SHOWNORMAL);
				const Rect2i usable = screen_get_usable_rect(window_get_current_screen(p_window));
				const Vector2i at = usable.position + _get_screens_origin();
				MoveWindow(wd.hWnd, at.x, at.y, usable.size.x, usable.size.y, TRUE);
			}
			wd.maximized = true;
			wd.minimized = false;
			break;
		case WINDOW_MODE_MINIMIZED:
			ShowWindow(wd.hWnd, SW_MINIMIZE);
			wd.maximized = false;
			wd.minimized = true;
			wd.fullscreen_before_minimize = was_fullscreen;
			break;
		case WINDOW_MODE_FULLSCREEN:
			wd.non_exclusive_fullscreen = true;
			break;
		case WINDOW_MODE_EXCLUSIVE_FULLSCREEN:
			wd.non_exclusive_fullscreen = false;
			break;
		default:
			break;
	}
	_update_window_style(p_window, false);

	if ((p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN) && !wd.fullscreen) {
		if (wd.minimized || wd.maximized) {
			ShowWindow(wd.hWnd, SW_RESTORE);
			wd.maximized_before_fullscreen = wd.maximized;
		} else {
			wd.maximized_before_fullscreen = false;
		}
		if (!was_fullscreen && !(wd.maximized_before_fullscreen && wd.borderless)) {
			GetWindowRect(wd.hWnd, &wd.windowed_rect);
			wd.windowed_rect_valid = true;
		}
		const int screen = window_get_current_screen(p_window);
		const Vector2i position = screen_get_position(screen) + _get_screens_origin();
		const Vector2i size = screen_get_size(screen);
		wd.maximized = false;
		wd.minimized = false;
		wd.fullscreen = true;
		_update_window_style(p_window, false);
		const Vector2i off = wd.non_exclusive_fullscreen ? _get_screen_expand_offset(screen) : Vector2i();
		MoveWindow(wd.hWnd, position.x, position.y, size.x + off.x, size.y + off.y, TRUE);
	}
}

DisplayServer::WindowMode DisplayServerWindows::window_get_mode(WindowID p_window) const {
	MutexLock lock(server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), WINDOW_MODE_WINDOWED);
	const WindowData &wd = windows[p_window];
	if (wd.fullscreen) {
		return wd.non_exclusive_fullscreen ? WINDOW_MODE_FULLSCREEN : WINDOW_MODE_EXCLUSIVE_FULLSCREEN;
	}
	if (wd.minimized) {
		return WINDOW_MODE_MINIMIZED;
	}
	return wd.maximized ? WINDOW_MODE_MAXIMIZED : WINDOW_MODE_WINDOWED;
}

bool DisplayServerWindows::window_is_maximize_allowed(WindowID p_window) const {
	MutexLock lock(server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return GetWindowLongA(windows[p_window].hWnd, GWL_STYLE) & LONG(WS_MAXIMIZEBOX);
}

void DisplayServerWindows::window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	const bool embedded = wd.embedding_parent != nullptr;
	switch (p_flag) {
		case WINDOW_FLAG_RESIZE_DISABLED:
			if (p_enabled && embedded) {
				print_line("Embedded window resize can't be disabled.");
				return;
			}
			wd.resizable = !p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_BORDERLESS:
			wd.borderless = p_enabled;
			if (wd.fullscreen) {
				return;
			}
			_update_window_style(p_window);
			ShowWindow(wd.hWnd, (wd.no_focus || wd.is_popup) ? SW_SHOWNOACTIVATE : SW_SHOW);
			break;
		case WINDOW_FLAG_ALWAYS_ON_TOP:
			ERR_FAIL_COND_MSG(wd.transient_parent != INVALID_WINDOW_ID && p_enabled, "Transient windows can't become on top.");
			if (p_enabled && embedded) {
				print_line("Embedded window can't become on top.");
				return;
			}
			wd.always_on_top = p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_TRANSPARENT:
			wd.transparent = p_enabled;
			break;
		case WINDOW_FLAG_NO_FOCUS:
			wd.no_focus = p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_POPUP:
			ERR_FAIL_COND_MSG(p_window == MAIN_WINDOW_ID, "Main window can't be popup.");
			ERR_FAIL_COND_MSG(IsWindowVisible(wd.hWnd) && (wd.is_popup != p_enabled), "Popup flag can't changed while window is opened.");
			if (p_enabled && embedded) {
				print_line("Embedded window can't be popup.");
				return;
			}
			wd.is_popup = p_enabled;
			break;
		case WINDOW_FLAG_MOUSE_PASSTHROUGH:
			wd.mouse_passthrough = p_enabled;
			break;
		case WINDOW_FLAG_SHARP_CORNERS:
			wd.sharp_corners = p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
			wd.exclude_from_capture = p_enabled;
			break;
		case WINDOW_FLAG_MINIMIZE_DISABLED:
			wd.minimize_disabled = p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_MAXIMIZE_DISABLED:
			wd.maximize_disabled = p_enabled;
			_update_window_style(p_window);
			break;
		default:
			break;
	}
}

bool DisplayServerWindows::window_get_flag(WindowFlags p_flag, WindowID p_window) const {
	MutexLock lock(server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	const WindowData &wd = windows[p_window];
	switch (p_flag) {
		case WINDOW_FLAG_RESIZE_DISABLED:
			return !wd.resizable;
		case WINDOW_FLAG_BORDERLESS:
			return wd.borderless;
		case WINDOW_FLAG_ALWAYS_ON_TOP:
			return wd.always_on_top;
		case WINDOW_FLAG_TRANSPARENT:
			return wd.transparent;
		case WINDOW_FLAG_NO_FOCUS:
			return wd.no_focus;
		case WINDOW_FLAG_POPUP:
			return wd.is_popup;
		case WINDOW_FLAG_MOUSE_PASSTHROUGH:
			return wd.mouse_passthrough;
		case WINDOW_FLAG_SHARP_CORNERS:
			return wd.sharp_corners;
		case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
			return wd.exclude_from_capture;
		case WINDOW_FLAG_MINIMIZE_DISABLED:
			return wd.minimize_disabled;
		case WINDOW_FLAG_MAXIMIZE_DISABLED:
			return wd.maximize_disabled;
		default:
			return false;
	}
}

void DisplayServerWindows::window_request_attention(WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	FLASHWINFO info = {};
	info.cbSize = sizeof(FLASHWINFO);
	info.hwnd = windows[p_window].hWnd;
	info.dwFlags = FLASHW_ALL;
	info.uCount = 2;
	FlashWindowEx(&info);
}

void DisplayServerWindows::window_move_to_foreground(WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	if (!wd.no_focus && !wd.is_popup) {
		SetForegroundWindow(wd.hWnd);
	}
}

void DisplayServerWindows::show_window(WindowID p_id) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_id));
	_popup_open(p_id);
	if (p_id != MAIN_WINDOW_ID) {
		_update_window_style(p_id);
	}
	WindowData &wd = windows[p_id];
	wd.was_shown = true;
	if (wd.maximized) {
		ShowWindow(wd.hWnd, SW_MAXIMIZE);
		SetForegroundWindow(wd.hWnd);
		SetFocus(wd.hWnd);
	} else if (wd.minimized) {
		ShowWindow(wd.hWnd, SW_SHOWMINIMIZED);
	} else if (wd.no_focus) {
		ShowWindow(wd.hWnd, SW_SHOWNA);
	} else if (wd.is_popup) {
		ShowWindow(wd.hWnd, SW_SHOWNA);
		SetFocus(wd.hWnd);
	} else {
		ShowWindow(wd.hWnd, SW_SHOW);
		SetForegroundWindow(wd.hWnd);
		SetFocus(wd.hWnd);
	}
	if (_is_always_on_top_recursive(p_id)) {
		SetWindowPos(wd.hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | ((wd.no_focus || wd.is_popup) ? UINT(SWP_NOACTIVATE) : 0));
	}
}
