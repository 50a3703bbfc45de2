// Raw mouse motion in the captured mode, multi-touch, Windows Ink pens and
// the choice of pen-tablet driver.
#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/os/os.h"
#include "platform/windows/w32/w32_input.h"

#include <cmath>

namespace {

// Mouse messages the system makes up from touches carry this in their
// extra information.
constexpr LPARAM TOUCH_SIGNATURE_MASK = LPARAM(0xFFFFFF80);
constexpr LPARAM TOUCH_SIGNATURE = LPARAM(0xFF515780);

const UINT pointer_button_flags[] = { POINTER_MESSAGE_FLAG_FIRSTBUTTON, POINTER_MESSAGE_FLAG_SECONDBUTTON, POINTER_MESSAGE_FLAG_THIRDBUTTON, POINTER_MESSAGE_FLAG_FOURTHBUTTON, POINTER_MESSAGE_FLAG_FIFTHBUTTON };
const MouseButton pointer_buttons[] = { MOUSE_BUTTON_LEFT, MOUSE_BUTTON_RIGHT, MOUSE_BUTTON_MIDDLE, MOUSE_BUTTON_XBUTTON1, MOUSE_BUTTON_XBUTTON2 };

bool touch_synthesized() {
	const Input *input = Input::get_singleton();
	return input && input->is_emulating_mouse_from_touch() && (GetMessageExtraInfo() & TOUCH_SIGNATURE_MASK) == TOUCH_SIGNATURE;
}

void parse(const Ref<InputEvent> &p_event) {
	if (Input::get_singleton()) {
		Input::get_singleton()->parse_input_event(p_event);
	}
}

// Pressed buttons of a pointer message's wParam.
MouseButtonMask pointer_button_mask(WPARAM p_wparam) {
	int64_t mask = 0;
	for (int i = 0; i < 5; i++) {
		if (HIWORD(p_wparam) & pointer_button_flags[i]) {
			mask |= int64_t(mouse_button_to_mask(pointer_buttons[i]));
		}
	}
	return MouseButtonMask(mask);
}

} // namespace

bool DisplayServerWindows::_pointer_message(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam, LRESULT &r_result) {
	r_result = 0;
	switch (p_message) {
		case WM_INPUT:
			if (raw_input_enabled) {
				_raw_input(p_window, p_lparam);
			}
			return false;
		case WM_TOUCH:
			return _touch_input(p_window, p_wparam, p_lparam);
		case WM_POINTERENTER:
		case WM_POINTERLEAVE:
		case WM_POINTERUPDATE:
		case WM_POINTERDOWN:
		case WM_POINTERUP:
			return _pen_message(p_window, p_message, p_wparam, p_lparam);
		default:
			return false;
	}
}

bool DisplayServerWindows::_register_raw_input_devices(HWND p_target) {
	RAWINPUTDEVICE devices[2] = {};
	devices[0].usUsagePage = 1;
	devices[0].usUsage = 2; // Mouse.
	devices[0].hwndTarget = p_target;
	devices[1].usUsagePage = 1;
	devices[1].usUsage = 6; // Keyboard.
	devices[1].hwndTarget = p_target;
	raw_input_enabled = RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));
	return raw_input_enabled;
}

void DisplayServerWindows::_raw_input(WindowData &p_window, LPARAM p_lparam) {
	UINT size = 0;
	GetRawInputData(HRAWINPUT(p_lparam), RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
	if (size < sizeof(RAWINPUTHEADER)) {
		return;
	}
	uint8_t *buffer = static_cast<uint8_t *>(Memory::alloc_static(size));
	ERR_FAIL_NULL(buffer);
	if (GetRawInputData(HRAWINPUT(p_lparam), RID_INPUT, buffer, &size, sizeof(RAWINPUTHEADER)) != size) {
		OutputDebugStringA("GetRawInputData does not return correct size !\n");
	}
	RAWINPUT raw = {};
	memcpy(&raw, buffer, MIN(size_t(size), sizeof(RAWINPUT)));
	Memory::free_static(buffer);

	if (raw.header.dwType == RIM_TYPEKEYBOARD) {
		// A shift released while the other shift is still down sends no
		// key-up message of its own (the key messages keep the shift state).
		if (raw.data.keyboard.VKey == VK_SHIFT && (raw.data.keyboard.Flags & RI_KEY_BREAK) && shift_mem) {
			_buffer_key_message(p_window, WM_KEYUP, VK_SHIFT, LPARAM((uint32_t(raw.data.keyboard.MakeCode) << 16) | 0xC0000000u));
		}
		return;
	}
	if (raw.header.dwType != RIM_TYPEMOUSE || mouse_mode != MOUSE_MODE_CAPTURED) {
		return;
	}
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_window_id(p_window.id);
	_set_modifiers(mm);
	mm->set_pressure((raw.data.mouse.usButtonFlags & RI_MOUSE_LEFT_BUTTON_DOWN) ? 1.0f : 0.0f);
	mm->set_button_mask(last_button_state);

	// The pointer is held at the window's centre on every packet.
	const Vector2i center(p_window.width / 2, p_window.height / 2);
	POINT warp = { center.x, center.y };
	ClientToScreen(p_window.hWnd, &warp);
	SetCursorPos(warp.x, warp.y);
	mm->set_position(center);
	mm->set_global_position(center);
	mm->set_velocity(Vector2());
	mm->set_screen_velocity(Vector2());

	Vector2 relative;
	if (raw.data.mouse.usFlags == MOUSE_MOVE_RELATIVE) {
		relative = Vector2(raw.data.mouse.lLastX, raw.data.mouse.lLastY);
	} else if (raw.data.mouse.usFlags == MOUSE_MOVE_ABSOLUTE) {
		// Normalised 0..65535 over the whole virtual screen.
		const double vw = GetSystemMetrics(SM_CXVIRTUALSCREEN);
		const double vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
		if (vw > 0 && vh > 0) {
			POINT point = {
				LONG((double(raw.data.mouse.lLastX) - 65536.0 / vw) * vw / 65536.0 + GetSystemMetrics(SM_XVIRTUALSCREEN)),
				LONG((double(raw.data.mouse.lLastY) - 65536.0 / vh) * vh / 65536.0 + GetSystemMetrics(SM_YVIRTUALSCREEN)),
			};
			ScreenToClient(p_window.hWnd, &point);
			const Vector2 p(point.x, point.y);
			relative = p - p_window.last_mouse_position;
			p_window.last_mouse_position = p;
			p_window.last_mouse_position_valid = true;
		}
	}
	mm->set_relative(relative);
	mm->set_screen_relative(relative);
	if ((p_window.focused || p_window.is_popup) && relative != Vector2()) {
		parse(mm);
	}
}

bool DisplayServerWindows::_touch_input(WindowData &p_window, WPARAM p_wparam, LPARAM p_lparam) {
	const UINT count = LOWORD(p_wparam);
	if (count == 0) {
		return false;
	}
	TOUCHINPUT *inputs = static_cast<TOUCHINPUT *>(Memory::alloc_static(sizeof(TOUCHINPUT) * count));
	ERR_FAIL_NULL_V_MSG(inputs, false, "Parameter \"mem\" is null.");
	if (!GetTouchInputInfo(HTOUCHINPUT(p_lparam), count, inputs, sizeof(TOUCHINPUT))) {
		Memory::free_static(inputs);
		return false;
	}
	for (UINT i = 0; i < count; i++) {
		// Hundredths of a pixel on the screen.
		POINT point = { inputs[i].x / 100, inputs[i].y / 100 };
		ScreenToClient(p_window.hWnd, &point);
		if (inputs[i].dwFlags & TOUCHEVENTF_MOVE) {
			_drag_event(p_window.id, point.x, point.y, int(inputs[i].dwID));
		} else if (inputs[i].dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_UP)) {
			_touch_event(p_window.id, inputs[i].dwFlags & TOUCHEVENTF_DOWN, point.x, point.y, int(inputs[i].dwID));
		}
	}
	Memory::free_static(inputs);
	CloseTouchInputHandle(HTOUCHINPUT(p_lparam));
	return true;
}

void DisplayServerWindows::_touch_event(WindowID p_window, bool p_pressed, float p_x, float p_y, int p_index) {
	// A second press or a release of an unknown touch changes nothing.
	if (active_touches.has(p_index) == p_pressed) {
		return;
	}
	if (p_pressed) {
		active_touches.insert(p_index, Vector2(p_x, p_y));
	} else {
		active_touches.erase(p_index);
	}
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_index(p_index);
	st->set_window_id(p_window);
	st->set_pressed(p_pressed);
	st->set_position(Vector2(p_x, p_y));
	parse(st);
}

void DisplayServerWindows::_drag_event(WindowID p_window, float p_x, float p_y, int p_index) {
	RBMap<int, Vector2>::Element *touch = active_touches.find(p_index);
	const Vector2 position(p_x, p_y);
	if (!touch || touch->value() == position) {
		return;
	}
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	sd->set_window_id(p_window);
	sd->set_index(p_index);
	sd->set_position(position);
	sd->set_relative(position - touch->value());
	sd->set_screen_relative(position - touch->value());
	touch->value() = position;
	parse(sd);
}

bool DisplayServerWindows::_pen_message(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (p_message != WM_POINTERLEAVE && ((mouse_mode == MOUSE_MODE_CAPTURED && raw_input_enabled) || current_tablet_driver != "winink")) {
		return false;
	}
	const uint32_t pointer_id = LOWORD(p_wparam);
	POINTER_INPUT_TYPE type = 0;
	if (!GetPointerType(pointer_id, &type) || type != PT_PEN) {
		return false;
	}
	if (p_message == WM_POINTERENTER || p_message == WM_POINTERLEAVE) {
		pen_button[pointer_id] = MOUSE_BUTTON_NONE;
		p_window.block_mouse_moves = p_message == WM_POINTERENTER;
		return true;
	}
	if (p_message == WM_POINTERUPDATE) {
		POINTER_PEN_INFO pen = {};
		if (!GetPointerPenInfo(pointer_id, &pen) || touch_synthesized()) {
			return false;
		}
		_update_hovered_window(p_window);
		if (!p_window.focused && mouse_mode == MOUSE_MODE_CAPTURED) {
			return false;
		}
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_window_id(p_window.id);
		if (pen.penMask & PEN_MASK_PRESSURE) {
			mm->set_pressure(float(pen.pressure) / 1024.0f);
		} else {
			mm->set_pressure((HIWORD(p_wparam) & POINTER_MESSAGE_FLAG_FIRSTBUTTON) ? 1.0f : 0.0f);
		}
		if ((pen.penMask & PEN_MASK_TILT_X) && (pen.penMask & PEN_MASK_TILT_Y)) {
			mm->set_tilt(Vector2(float(pen.tiltX) / 90.0f, float(pen.tiltY) / 90.0f));
		}
		mm->set_pen_inverted(pen.penFlags & (PEN_FLAG_INVERTED | PEN_FLAG_ERASER));
		_set_modifiers(mm);
		mm->set_button_mask(pointer_button_mask(p_wparam));
		POINT point = { GET_X_LPARAM(p_lparam), GET_Y_LPARAM(p_lparam) };
		ScreenToClient(p_window.hWnd, &point);
		const Vector2 position(point.x, point.y);
		mm->set_position(position);
		mm->set_global_position(position);
		if (mouse_mode == MOUSE_MODE_CAPTURED) {
			const Vector2i center(p_window.width / 2, p_window.height / 2);
			p_window.last_mouse_position = center;
			p_window.last_mouse_position_valid = true;
			if (Vector2i(point.x, point.y) == center) {
				capture_center = center;
				return true;
			}
			capture_center = Vector2i(point.x, point.y);
			POINT back = { center.x, center.y };
			ClientToScreen(p_window.hWnd, &back);
			SetCursorPos(back.x, back.y);
		}
		if (Input::get_singleton()) {
			mm->set_velocity(Input::get_singleton()->get_last_mouse_velocity());
			mm->set_screen_velocity(Input::get_singleton()->get_last_mouse_velocity());
		}
		if (!p_window.last_mouse_position_valid) {
			p_window.last_mouse_position = position;
			p_window.last_mouse_position_valid = true;
		}
		mm->set_relative(position - p_window.last_mouse_position);
		mm->set_screen_relative(position - p_window.last_mouse_position);
		p_window.last_mouse_position = position;
		if (p_window.focused || window_get_active_popup() == p_window.id) {
			parse(mm);
		}
		return true;
	}

	// Down and up.
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_window_id(p_window.id);
	MouseButton button = MOUSE_BUTTON_NONE;
	for (int i = 0; i < 5; i++) {
		if (HIWORD(p_wparam) & pointer_button_flags[i]) {
			button = pointer_buttons[i];
		}
	}
	mb->set_button_index(button);
	mb->set_button_mask(pointer_button_mask(p_wparam));
	_set_modifiers(mb);
	const Vector2 screen_point(GET_X_LPARAM(p_lparam), GET_Y_LPARAM(p_lparam));
	if (!popup_stack.is_empty() && OS::get_singleton()->get_ticks_msec() - last_popup_open_time > 250) {
		const WindowID close = _popup_to_close_at(Vector2i(screen_point) - _get_screens_origin());
		if (close != INVALID_WINDOW_ID && windows.has(close)) {
			_send_window_event(windows[close], WINDOW_EVENT_CLOSE_REQUEST);
		}
	}
	if (p_message == WM_POINTERDOWN) {
		mb->set_pressed(true);
		const uint32_t now = uint32_t(GetMessageTime());
		const uint32_t *down_time = pen_down_time.getptr(pointer_id);
		const MouseButton *previous = pen_previous_button.getptr(pointer_id);
		const Vector2 *last = pen_last_position.getptr(pointer_id);
		if (down_time && previous && last && *previous == button && std::fabs(screen_point.y - last->y) < GetSystemMetrics(SM_CYDOUBLECLK) && now - *down_time < GetDoubleClickTime()) {
			mb->set_double_click(true);
			pen_down_time[pointer_id] = 0;
		} else {
			pen_down_time[pointer_id] = now;
			pen_previous_button[pointer_id] = button;
			pen_last_position[pointer_id] = screen_point;
		}
		pen_button[pointer_id] = button;
	} else {
		const MouseButton *held = pen_button.getptr(pointer_id);
		if (!held) {
			return true;
		}
		mb->set_pressed(false);
		mb->set_button_index(*held);
		pen_button[pointer_id] = MOUSE_BUTTON_NONE;
	}
	POINT point = { LONG(screen_point.x), LONG(screen_point.y) };
	ScreenToClient(p_window.hWnd, &point);
	mb->set_position(Vector2(point.x, point.y));
	mb->set_global_position(Vector2(point.x, point.y));
	parse(mb);
	return true;
}

// --- Pen tablet drivers -------------------------------------------------------------------------

void DisplayServerWindows::_load_tablet_drivers() {
	tablet_driver_names.push_back("auto");
	tablet_driver_names.push_back("winink");
	// The WinTab driver is offered only when its library and all of its
	// entry points are there.
	HMODULE wintab = LoadLibraryExW(u"wintab32.dll", nullptr, 0);
	if (wintab) {
		wintab_loaded = true;
		for (const char *name : { "WTOpenW", "WTClose", "WTInfoW", "WTPacket", "WTEnable" }) {
			wintab_loaded = wintab_loaded && GetProcAddress(wintab, name);
		}
		FreeLibrary(wintab);
	}
	if (wintab_loaded) {
		tablet_driver_names.push_back("wintab");
	}
	tablet_driver_names.push_back("dummy");
}

void DisplayServerWindows::tablet_set_current_driver(const String &p_driver) {
	if (tablet_driver_names.is_empty()) {
		return;
	}
	String driver = p_driver;
	if (driver == "auto") {
		driver = !wacom_disables_winink ? String("winink") : (wintab_loaded ? String("wintab") : String("dummy"));
	}
	ERR_FAIL_COND_MSG(!tablet_driver_names.has(driver), "Unknown tablet driver " + p_driver + ".");
	for (RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		E->value().block_mouse_moves = false;
	}
	current_tablet_driver = driver;
}
