#include "platform/windows/display_server_windows.h"
// Rendering surfaces and drop targets (display_server_windows_surfaces.cpp).
#include "platform/windows/gl_manager_windows_angle.h"
#include "platform/windows/gl_manager_windows_native.h"
#include "platform/windows/w32/w32_ole.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/variant/variant_glue.h"
#include "main/main.h"
#include "platform/windows/w32/w32_menu.h"
#include "platform/windows/w32/w32_services.h"

namespace {

constexpr char16_t WINDOW_CLASS_NAME[] = u"Engine";

DisplayServerWindows *windows_server() {
	return dynamic_cast<DisplayServerWindows *>(DisplayServer::get_singleton());
}

LRESULT wnd_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	DisplayServerWindows *server = windows_server();
	if (!server) {
		return DefWindowProcW(p_hwnd, p_message, p_wparam, p_lparam);
	}
	return server->WndProc(p_hwnd, p_message, p_wparam, p_lparam);
}

// The server under construction: the procedure's messages from inside
// CreateWindowExW arrive before the singleton answers for it.
DisplayServerWindows *constructing = nullptr;

LRESULT class_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (constructing) {
		return constructing->WndProc(p_hwnd, p_message, p_wparam, p_lparam);
	}
	return wnd_proc(p_hwnd, p_message, p_wparam, p_lparam);
}

void call_with(const Callable &p_callable, const Variant &p_argument) {
	if (!p_callable.is_valid()) {
		return;
	}
	const Variant *args[1] = { &p_argument };
	Variant ret;
	Callable::CallError ce;
	p_callable.callp(args, 1, ret, ce);
}

} // namespace

// --- Registration and construction ------------------------------------------------------------

Vector<String> DisplayServerWindows::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("vulkan");
	drivers.push_back("d3d12");
	drivers.push_back("opengl3");
	drivers.push_back("opengl3_angle");
	drivers.push_back("dummy");
	return drivers;
}

void DisplayServerWindows::register_windows_driver() {
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (String(DisplayServer::get_create_function_name(i)) == "windows") {
			return;
		}
	}
	DisplayServer::register_create_function("windows", create_func, get_rendering_drivers_func);
}

DisplayServer *DisplayServerWindows::create_func(const String &p_rendering_driver, DisplayServer::WindowMode p_mode, DisplayServer::VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error) {
	(void)p_context;
	DisplayServerWindows *ds = memnew(DisplayServerWindows(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_parent_window, r_error));
	if (r_error == OK) {
		return ds;
	}
	if (tested_drivers == 0) {
		OS::get_singleton()->alert("Failed to register the window class.", "Unable to initialize DisplayServer");
	} else if (tested_drivers & (TESTED_VULKAN | TESTED_D3D12)) {
		Vector<String> names;
		if (tested_drivers & TESTED_VULKAN) {
			names.push_back("Vulkan");
		}
		if (tested_drivers & TESTED_D3D12) {
			names.push_back("Direct3D 12");
		}
		const String executable = OS::get_singleton()->get_executable_path().get_file();
		OS::get_singleton()->alert(vformat("Your video card drivers seem not to support the required %s version.\n\nIf possible, consider updating your video card drivers or using the OpenGL 3 driver.\n\nYou can enable the OpenGL 3 driver by starting the engine from the\ncommand line with the command:\n\n    \"%s\" --rendering-driver opengl3\n\nIf you have recently updated your video card drivers, try rebooting.", String(" or ").join(names), executable), "Unable to initialize video driver");
	} else {
		Vector<String> names;
		if (tested_drivers & TESTED_OPENGL3) {
			names.push_back("OpenGL 3.3");
		}
		if (tested_drivers & TESTED_ANGLE_D3D11) {
			names.push_back("Direct3D 11");
		}
		OS::get_singleton()->alert(vformat("Your video card drivers seem not to support the required %s version.\n\nIf possible, consider updating your video card drivers.\n\nIf you have recently updated your video card drivers, try rebooting.", String(" or ").join(names)), "Unable to initialize video driver");
	}
	// The start-up takes a failed server as a null one; nothing else may use it.
	memdelete(ds);
	return nullptr;
}

DisplayServerWindows::DisplayServerWindows(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int64_t p_parent_window, Error &r_error) {
	tested_drivers = 0;
	rendering_driver = p_rendering_driver;
	r_error = ERR_UNAVAILABLE;

	ProjectSettings *settings = ProjectSettings::get_singleton();
	auto setting = [settings](const char *p_name, const Variant &p_default) -> Variant {
		if (!settings || !settings->has_setting(p_name)) {
			return p_default;
		}
		return settings->get_setting_with_override(p_name);
	};

	// Pen tablets: Windows Ink only here (the WinTab library is absent).
	tablet_driver_names.push_back("auto");
	tablet_driver_names.push_back("winink");
	tablet_driver_names.push_back("dummy");

	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(WNDCLASSEXW);
	wc.style = CS_OWNDC | CS_DBLCLKS;
	wc.lpfnWndProc = class_proc;
	wc.lpszClassName = WINDOW_CLASS_NAME;
	if (!RegisterClassExW(&wc)) {
		return;
	}
	class_registered = true;
	// After the class: the screen saver belongs to the display connection
	// that registration opened.
	screen_set_keep_on(setting("display/window/energy_saving/keep_screen_on", true));
	_accessibility_start();

	// Initial position: centred on the usable area of the requested screen.
	Vector2i position;
	if (p_position) {
		position = *p_position;
	} else {
		const int screen = p_screen == SCREEN_OF_MAIN_WINDOW ? SCREEN_PRIMARY : p_screen;
		const Rect2i usable = screen_get_usable_rect(screen);
		position = usable.position + (usable.size - p_resolution) / 2;
	}

	// Device drivers: no Vulkan or Direct3D 12 context driver exists here, so
	// both fail and the OpenGL fallback (when allowed) is taken.
	const bool fallback_to_vulkan = setting("rendering/rendering_device/fallback_to_vulkan", true);
	const bool fallback_to_d3d12 = setting("rendering/rendering_device/fallback_to_d3d12", true);
	if (rendering_driver == "vulkan" || rendering_driver == "d3d12") {
		Vector<String> candidates;
		candidates.push_back(rendering_driver);
		if (rendering_driver == "d3d12" && fallback_to_vulkan) {
			candidates.push_back("vulkan");
		} else if (rendering_driver == "vulkan" && fallback_to_d3d12) {
			candidates.push_back("d3d12");
		}
		for (int i = 0; i < candidates.size(); i++) {
			tested_drivers |= candidates[i] == "vulkan" ? TESTED_VULKAN : TESTED_D3D12;
		}
		if (!bool(setting("rendering/rendering_device/fallback_to_opengl3", true))) {
			return;
		}
		tested_drivers |= TESTED_OPENGL3;
		WARN_PRINT("Your video card drivers seem not to support Direct3D 12 or Vulkan, switching to OpenGL 3.");
		rendering_driver = "opengl3";
	}
	if (_create_gl_manager() != OK) {
		return;
	}
	if (rendering_driver != "opengl3" && rendering_driver != "opengl3_angle" && rendering_driver != "dummy") {
		return;
	}

	constructing = this;
	const Error err = _create_window(MAIN_WINDOW_ID, p_mode, p_flags, Rect2i(position, p_resolution), false, INVALID_WINDOW_ID, p_parent_window);
	constructing = nullptr;
	if (err != OK) {
		ERR_PRINT("Failed to create main window.");
		return;
	}
	next_window_id++;
	if (_create_gl_window(MAIN_WINDOW_ID) != OK) {
		// The half-made main window goes with the manager.
		_destroy_gl_windows(MAIN_WINDOW_ID);
		_destroy_window(MAIN_WINDOW_ID);
		_delete_gl_managers();
		return;
	}

	window_set_vsync_mode(p_vsync_mode, MAIN_WINDOW_ID);
	for (int i = 0; i < WINDOW_FLAG_MAX; i++) {
		if (p_flags & (1u << i)) {
			window_set_flag(WindowFlags(i), true, MAIN_WINDOW_ID);
		}
	}
	windows[MAIN_WINDOW_ID].was_shown = true;
	mouse_hook = SetWindowsHookExA(WH_MOUSE, _mouse_hook_callback, nullptr, 0);
	cursor_shape = CURSOR_ARROW;
	_update_real_mouse_position(MAIN_WINDOW_ID);
	_create_services();
	r_error = OK;
	if (Input::get_singleton()) {
		Input::get_singleton()->set_event_dispatch_function(_dispatch_input_events);
	}
}

DisplayServerWindows::~DisplayServerWindows() {
	_destroy_services();
	if (Input::get_singleton() && windows.has(MAIN_WINDOW_ID)) {
		Input::get_singleton()->set_event_dispatch_function(nullptr);
	}
	if (mouse_hook) {
		UnhookWindowsHookEx(mouse_hook);
	}
	screen_set_keep_on(false);
	// Sub-windows first: the main window owns them. Surfaces go before
	// their windows.
	while (!windows.is_empty()) {
		const RBMap<WindowID, WindowData>::Element *last = windows.front();
		while (last->next()) {
			last = last->next();
		}
		_destroy_gl_windows(last->key());
		_destroy_window(last->key());
	}
	_delete_gl_managers();
	_release_icons();
	if (class_registered) {
		UnregisterClassW(WINDOW_CLASS_NAME, nullptr);
	}
	_accessibility_stop();
}

bool DisplayServerWindows::has_feature(Feature p_feature) const {
	switch (p_feature) {
		case FEATURE_SUBWINDOWS:
		case FEATURE_TOUCHSCREEN:
		case FEATURE_MOUSE:
		case FEATURE_MOUSE_WARP:
		case FEATURE_CLIPBOARD:
		case FEATURE_CURSOR_SHAPE:
		case FEATURE_CUSTOM_CURSOR_SHAPE:
		case FEATURE_NATIVE_DIALOG:
		case FEATURE_IME:
		case FEATURE_WINDOW_TRANSPARENCY:
		case FEATURE_HIDPI:
		case FEATURE_ICON:
		case FEATURE_NATIVE_ICON:
		case FEATURE_SWAP_BUFFERS:
		case FEATURE_TEXT_TO_SPEECH:
		case FEATURE_SCREEN_CAPTURE:
		case FEATURE_STATUS_INDICATOR:
		case FEATURE_NATIVE_DIALOG_INPUT:
		case FEATURE_NATIVE_DIALOG_FILE:
		case FEATURE_NATIVE_DIALOG_FILE_EXTRA:
		case FEATURE_WINDOW_DRAG:
		case FEATURE_WINDOW_EMBEDDING:
			return true;
		default:
			return int(p_feature) == 17;
	}
}

void DisplayServerWindows::window_set_ime_active(const bool p_active, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (p_active) {
		wd.ime_active = true;
		ImmAssociateContext(wd.hWnd, wd.ime_context);
		CreateCaret(wd.hWnd, nullptr, 1, 1);
		window_set_ime_position(Vector2i(wd.ime_position), p_window);
	} else {
		ImmAssociateContext(wd.hWnd, nullptr);
		DestroyCaret();
		wd.ime_active = false;
	}
}

void DisplayServerWindows::window_set_ime_position(const Vector2i &p_pos, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	wd.ime_position = p_pos;
	HIMC context = ImmGetContext(wd.hWnd);
	if (context) {
		COMPOSITIONFORM form = {};
		form.dwStyle = CFS_POINT;
		form.ptCurrentPos = { p_pos.x, p_pos.y };
		ImmSetCompositionWindow(context, &form);
		ImmReleaseContext(wd.hWnd, context);
	}
}

void DisplayServerWindows::enable_for_stealing_focus(int64_t p_pid) {
	MutexLock lock(server_lock);
	AllowSetForegroundWindow(DWORD(p_pid));
}

int64_t DisplayServerWindows::get_focused_process_id() {
	const HWND hwnd = GetForegroundWindow();
	if (!hwnd) {
		return 0;
	}
	DWORD pid = 0;
	GetWindowThreadProcessId(hwnd, &pid);
	return pid;
}

void DisplayServerWindows::beep() const {
	MessageBeep(0);
}

String DisplayServerWindows::tablet_get_driver_name(int p_driver) const {
	ERR_FAIL_INDEX_V(p_driver, tablet_driver_names.size(), String());
	return tablet_driver_names[p_driver];
}

void DisplayServerWindows::tablet_set_current_driver(const String &p_driver) {
	if (tablet_driver_names.has(p_driver)) {
		current_tablet_driver = p_driver == "auto" ? String("winink") : p_driver;
	}
}

// --- Windows --------------------------------------------------------------------------------

Error DisplayServerWindows::_create_window(WindowID p_window_id, WindowMode p_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent, int64_t p_parent_hwnd) {
	const bool popup = p_flags & (1u << WINDOW_FLAG_POPUP);
	HWND parent = HWND(intptr_t(p_parent_hwnd));
	if (!parent && p_transient_parent != INVALID_WINDOW_ID && windows.has(p_transient_parent)) {
		parent = windows[p_transient_parent].hWnd;
	}

	WindowData &wd = windows[p_window_id];
	wd.id = p_window_id;
	wd.is_popup = popup;
	wd.no_focus = p_flags & (1u << WINDOW_FLAG_NO_FOCUS);
	wd.borderless = p_flags & (1u << WINDOW_FLAG_BORDERLESS);
	wd.resizable = !(p_flags & (1u << WINDOW_FLAG_RESIZE_DISABLED));
	wd.always_on_top = p_flags & (1u << WINDOW_FLAG_ALWAYS_ON_TOP);
	wd.exclusive = p_exclusive;
	wd.transient_parent = p_transient_parent;
	wd.width = p_rect.size.x;
	wd.height = p_rect.size.y;
	wd.width_with_decorations = wd.width;
	wd.height_with_decorations = wd.height;
	wd.last_position = p_rect.position;
	wd.minimize_disabled = p_flags & (1u << WINDOW_FLAG_MINIMIZE_DISABLED);
	wd.maximize_disabled = p_flags & (1u << WINDOW_FLAG_MAXIMIZE_DISABLED);
	wd.embedding_parent = HWND(intptr_t(p_parent_hwnd));
	if (p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
		wd.fullscreen = true;
		wd.non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
	} else if (p_mode == WINDOW_MODE_MAXIMIZED) {
		wd.maximized = true;
	} else if (p_mode == WINDOW_MODE_MINIMIZED) {
		wd.minimized = true;
	}
	DWORD style = 0;
	DWORD ex_style = 0;
	_compute_window_style(_style_input(p_window_id), style, ex_style);
	const Vector2i origin = _get_screens_origin();

	HWND hwnd = CreateWindowExW(ex_style, WINDOW_CLASS_NAME, u"", style, p_rect.position.x + origin.x, p_rect.position.y + origin.y, p_rect.size.x, p_rect.size.y, parent, nullptr, nullptr, &wd);
	if (!hwnd) {
		windows.erase(p_window_id);
		return ERR_CANT_CREATE;
	}
	// The record may have moved while the procedure ran: look it up again.
	WindowData &created = windows[p_window_id];
	created.hWnd = hwnd;
	created.ime_context = ImmGetContext(hwnd);
	// The input method stays off until a text field asks for it.
	ImmAssociateContext(hwnd, nullptr);
	_accessibility_window_created(p_window_id, hwnd);
	if (p_transient_parent != INVALID_WINDOW_ID && windows.has(p_transient_parent)) {
		windows[p_transient_parent].transient_children.insert(p_window_id);
	}
	if (p_window_id == MAIN_WINDOW_ID || created.was_shown) {
		ShowWindow(hwnd, (created.no_focus || created.is_popup) ? SW_SHOWNOACTIVATE : SW_SHOW);
	}
	windows[p_window_id].creation_completed = true;
	if (p_mode != WINDOW_MODE_WINDOWED) {
		// The window opened at its rectangle; the mode takes it from there.
		WindowData &opened = windows[p_window_id];
		opened.fullscreen = false;
		opened.maximized = false;
		opened.minimized = false;
		opened.windowed_rect_valid = GetWindowRect(hwnd, &opened.windowed_rect);
		window_set_mode(p_mode, p_window_id);
	}
	return OK;
}

void DisplayServerWindows::_destroy_window(WindowID p_window_id) {
	if (!windows.has(p_window_id)) {
		return;
	}
	const HWND hwnd = windows[p_window_id].hWnd;
	const WindowID parent = windows[p_window_id].transient_parent;
	if (parent != INVALID_WINDOW_ID && windows.has(parent)) {
		windows[parent].transient_children.erase(p_window_id);
	}
	popup_stack.erase(p_window_id);
	_accessibility_window_destroyed(p_window_id);
	if (last_focused_window == p_window_id) {
		last_focused_window = INVALID_WINDOW_ID;
	}
	_release_drop_target(windows[p_window_id]);
	if (hwnd) {
		DestroyWindow(hwnd);
	}
	windows.erase(p_window_id);
}

HWND DisplayServerWindows::window_get_hwnd(WindowID p_window) const {
	const RBMap<WindowID, WindowData>::Element *e = windows.find(p_window);
	return e ? e->value().hWnd : nullptr;
}

Vector<DisplayServer::WindowID> DisplayServerWindows::get_window_list() const {
	MutexLock lock(server_lock);
	Vector<WindowID> list;
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		list.push_back(E->key());
	}
	return list;
}

DisplayServer::WindowID DisplayServerWindows::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) {
	MutexLock lock(server_lock);
	const WindowID id = next_window_id;
	if (_create_window(id, p_mode, p_flags, p_rect, p_exclusive, p_transient_parent, 0) != OK) {
		ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Failed to create sub window.");
	}
	next_window_id++;
	// A window without its surface still exists.
	_create_gl_window(id);
	window_set_vsync_mode(p_vsync_mode, id);
	return id;
}

void DisplayServerWindows::delete_sub_window(WindowID p_id) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_id));
	ERR_FAIL_COND_MSG(p_id == MAIN_WINDOW_ID, "Main window cannot be deleted.");
	// Transient children go with their parent's tie, not with the window.
	const HashSet<WindowID> children = windows[p_id].transient_children;
	for (const WindowID &child : children) {
		window_set_transient(child, INVALID_WINDOW_ID);
	}
	_popup_close(p_id);
	_destroy_gl_windows(p_id);
	_destroy_window(p_id);
}

DisplayServer::WindowID DisplayServerWindows::window_get_active_popup() const {
	return popup_stack.is_empty() ? INVALID_WINDOW_ID : popup_stack[popup_stack.size() - 1];
}

int64_t DisplayServerWindows::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), 0);
	switch (p_handle_type) {
		case WINDOW_HANDLE:
			return int64_t(intptr_t(windows[p_window].hWnd));
		case WINDOW_VIEW:
			if (gl_native_manager) {
				return int64_t(intptr_t(gl_native_manager->get_hdc(p_window)));
			}
			return int64_t(intptr_t(GetDC(windows[p_window].hWnd)));
		case OPENGL_CONTEXT:
			if (gl_native_manager) {
				return int64_t(intptr_t(gl_native_manager->get_hglrc(p_window)));
			}
			if (gl_angle_manager) {
				return int64_t(intptr_t(gl_angle_manager->get_context(p_window)));
			}
			return 0;
		case EGL_DISPLAY:
			return gl_angle_manager ? int64_t(intptr_t(gl_angle_manager->get_display(p_window))) : 0;
		case EGL_CONFIG:
			return gl_angle_manager ? int64_t(intptr_t(gl_angle_manager->get_config(p_window))) : 0;
		default:
			// The display handle is not given.
			return 0;
	}
}

DisplayServer::WindowID DisplayServerWindows::get_window_at_screen_position(const Vector2i &p_position) const {
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		const Rect2i r(E->value().last_position, Vector2i(E->value().width, E->value().height));
		if (IsWindowVisible(E->value().hWnd) && r.has_point(p_position)) {
			return E->key();
		}
	}
	return INVALID_WINDOW_ID;
}

void DisplayServerWindows::window_attach_instance_id(ObjectID p_instance, WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].instance_id = p_instance;
}

ObjectID DisplayServerWindows::window_get_attached_instance_id(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), ObjectID());
	return windows[p_window].instance_id;
}

void DisplayServerWindows::_set_window_callback(Callable WindowData::*p_member, const Callable &p_callable, WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].*p_member = p_callable;
}

void DisplayServerWindows::window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) {
	_set_window_callback(&WindowData::rect_changed_callback, p_callable, p_window);
}

void DisplayServerWindows::window_set_window_event_callback(const Callable &p_callable, WindowID p_window) {
	_set_window_callback(&WindowData::event_callback, p_callable, p_window);
}

void DisplayServerWindows::window_set_input_event_callback(const Callable &p_callable, WindowID p_window) {
	_set_window_callback(&WindowData::input_event_callback, p_callable, p_window);
}

void DisplayServerWindows::window_set_input_text_callback(const Callable &p_callable, WindowID p_window) {
	_set_window_callback(&WindowData::input_text_callback, p_callable, p_window);
}

void DisplayServerWindows::window_set_title(const String &p_title, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].title = p_title;
	SetWindowTextW(windows[p_window].hWnd, p_title.utf16().get_data());
}

Vector2i DisplayServerWindows::window_get_position(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), Vector2i());
	return windows[p_window].last_position;
}

Vector2i DisplayServerWindows::window_get_position_with_decorations(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), Vector2i());
	RECT r = {};
	if (GetWindowRect(windows[p_window].hWnd, &r)) {
		return Vector2i(r.left, r.top);
	}
	return Vector2i();
}

void DisplayServerWindows::window_set_position(const Vector2i &p_position, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.fullscreen || wd.maximized) {
		return;
	}
	const Vector2i at = p_position + _get_screens_origin();
	SetWindowPos(wd.hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
	_update_real_mouse_position(p_window);
}

void DisplayServerWindows::window_set_transient(WindowID p_window, WindowID p_parent) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(p_window == p_parent);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	ERR_FAIL_COND(wd.transient_parent == p_parent);
	ERR_FAIL_COND_MSG(wd.always_on_top, "Windows with the 'on top' can't become transient.");
	if (p_parent == INVALID_WINDOW_ID) {
		ERR_FAIL_COND(!windows.has(wd.transient_parent));
		windows[wd.transient_parent].transient_children.erase(p_window);
		wd.transient_parent = INVALID_WINDOW_ID;
	} else {
		ERR_FAIL_COND(!windows.has(p_parent));
		ERR_FAIL_COND_MSG(wd.transient_parent != INVALID_WINDOW_ID, "Window already has a transient parent");
		wd.transient_parent = p_parent;
		windows[p_parent].transient_children.insert(p_window);
	}
}

void DisplayServerWindows::window_set_exclusive(WindowID p_window, bool p_exclusive) {
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].exclusive = p_exclusive;
}

void DisplayServerWindows::window_set_max_size(const Vector2i p_size, WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if ((p_size != Vector2i()) && ((p_size.x < wd.min_size.x) || (p_size.y < wd.min_size.y))) {
		ERR_PRINT("Maximum window size can't be smaller than minimum window size!");
		return;
	}
	wd.max_size = p_size;
}

Vector2i DisplayServerWindows::window_get_max_size(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), Vector2i());
	return windows[p_window].max_size;
}

void DisplayServerWindows::window_set_min_size(const Vector2i p_size, WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if ((p_size != Vector2i()) && (wd.max_size != Vector2i()) && ((p_size.x > wd.max_size.x) || (p_size.y > wd.max_size.y))) {
		ERR_PRINT("Minimum window size can't be larger than maximum window size!");
		return;
	}
	wd.min_size = p_size;
}

Vector2i DisplayServerWindows::window_get_min_size(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), Vector2i());
	return windows[p_window].min_size;
}

void DisplayServerWindows::window_set_size(const Vector2i p_size, WindowID p_window) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.fullscreen || wd.maximized) {
		return;
	}
	Vector2i size = p_size;
	if (wd.min_size != Vector2i()) {
		size = size.max(wd.min_size);
	}
	if (wd.max_size != Vector2i()) {
		size = size.min(wd.max_size);
	}
	SetWindowPos(wd.hWnd, nullptr, 0, 0, size.x, size.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Vector2i DisplayServerWindows::window_get_size(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), Vector2i());
	const WindowData &wd = windows[p_window];
	return wd.minimized ? Vector2i() : Vector2i(wd.width, wd.height);
}

Vector2i DisplayServerWindows::window_get_size_with_decorations(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), Vector2i());
	const WindowData &wd = windows[p_window];
	return Vector2i(wd.width_with_decorations, wd.height_with_decorations);
}

bool DisplayServerWindows::window_is_focused(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return windows[p_window].focused;
}

bool DisplayServerWindows::window_can_draw(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return !windows[p_window].minimized;
}

bool DisplayServerWindows::any_window_can_draw() const {
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		if (!E->value().minimized) {
			return true;
		}
	}
	return false;
}

// --- Event pumping ----------------------------------------------------------------------------

void DisplayServerWindows::process_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	{
		MutexLock lock(server_lock);
		pumping = true;
		MSG msg = {};
		while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
			TranslateMessage(&msg);
			DispatchMessageW(&msg);
		}
		pumping = false;
	}
	_process_speech_events();
	if (!dropping_events) {
		_process_key_events();
		if (Input::get_singleton()) {
			Input::get_singleton()->flush_buffered_events();
		}
	}
	_finish_file_dialogs();
}

bool DisplayServerWindows::_enable_alt_space_menu() const {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_setting("application/run/enable_alt_space_menu") && bool(settings->get_setting_with_override("application/run/enable_alt_space_menu"));
}

void DisplayServerWindows::force_process_and_drop_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	dropping_events = true;
	process_events();
	dropping_events = false;
}

void DisplayServerWindows::_dispatch_input_events(const Ref<InputEvent> &p_event) {
	if (DisplayServerWindows *server = windows_server()) {
		server->_route_input_event(p_event);
	}
}

void DisplayServerWindows::_route_input_event(const Ref<InputEvent> &p_event) {
	// An event raised while one is being delivered is dropped.
	if (in_dispatch) {
		return;
	}
	in_dispatch = true;
	const Variant event(p_event.ptr());
	Ref<InputEventKey> key = p_event;
	Ref<InputEventFromWindow> from_window = p_event;
	if (!popup_stack.is_empty() && key.is_valid()) {
		// Keys go to the newest popup only while popups are open.
		const RBMap<WindowID, WindowData>::Element *e = windows.find(popup_stack[popup_stack.size() - 1]);
		if (e) {
			const Callable callable = e->value().input_event_callback;
			call_with(callable, event);
		}
	} else if (from_window.is_valid() && from_window->get_window_id() != INVALID_WINDOW_ID) {
		const RBMap<WindowID, WindowData>::Element *e = windows.find(from_window->get_window_id());
		if (e) {
			const Callable callable = e->value().input_event_callback;
			call_with(callable, event);
		}
	} else {
		// Everything else goes to every window, in id order; the list is
		// taken first, since a callback may change the windows.
		Vector<Callable> callables;
		for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
			if (E->value().input_event_callback.is_valid()) {
				callables.push_back(E->value().input_event_callback);
			}
		}
		for (int i = 0; i < callables.size(); i++) {
			call_with(callables[i], event);
		}
	}
	in_dispatch = false;
}

void DisplayServerWindows::_send_window_event(const WindowData &p_window, WindowEvent p_event) {
	call_with(p_window.event_callback, int(p_event));
}

// --- The window procedure ---------------------------------------------------------------------

LRESULT DisplayServerWindows::_handle_early_window_message(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	static bool reported = false;
	switch (p_message) {
		case WM_GETMINMAXINFO:
			break;
		case WM_NCCREATE: {
			const CREATESTRUCTW *create = reinterpret_cast<const CREATESTRUCTW *>(p_lparam);
			if (create && create->lpCreateParams) {
				static_cast<WindowData *>(create->lpCreateParams)->hWnd = p_hwnd;
			}
		} break;
		default:
			if (!reported) {
				reported = true;
				ERR_PRINT(vformat("Unexpected window message 0x%x received for window we cannot recognize in our collection; sequence error.", int64_t(p_message)));
			}
			break;
	}
	return DefWindowProcW(p_hwnd, p_message, p_wparam, p_lparam);
}

void DisplayServerWindows::_apply_activation_state(WindowID p_window) {
	WindowData &wd = windows[p_window];
	if (wd.activation_state == int(WA_ACTIVE) || wd.activation_state == int(WA_CLICKACTIVE)) {
		last_focused_window = p_window;
		_set_mouse_mode_impl(mouse_mode);
		if (!IsIconic(wd.hWnd)) {
			SetFocus(wd.hWnd);
		}
		wd.focused = true;
		_send_window_event(wd, WINDOW_EVENT_FOCUS_IN);
		_accessibility_window_focused(p_window, true);
	} else {
		if (Input::get_singleton()) {
			Input::get_singleton()->release_all_pressed();
		}
		wd.focused = false;
		_send_window_event(wd, WINDOW_EVENT_FOCUS_OUT);
		_accessibility_window_focused(p_window, false);
	}
}

void DisplayServerWindows::_window_pos_changed(WindowData &p_window, const WINDOWPOS *p_pos) {
	bool rect_changed = false;
	RECT client = {};
	GetClientRect(p_window.hWnd, &client);
	POINT origin = { 0, 0 };
	ClientToScreen(p_window.hWnd, &origin);
	RECT outer = {};
	GetWindowRect(p_window.hWnd, &outer);
	const UINT flags = p_pos ? p_pos->flags : 0;
	if (!((flags & SWP_NOSIZE) && !(flags & SWP_FRAMECHANGED))) {
		if (!p_window.minimized) {
			p_window.width = client.right - client.left;
			p_window.height = client.bottom - client.top;
			p_window.width_with_decorations = outer.right - outer.left;
			p_window.height_with_decorations = outer.bottom - outer.top;
			rect_changed = true;
		}
		// Also without a change of size: swap chains follow minimize and
		// restore.
		_resize_gl_window(p_window);
	}
	if (!p_window.minimized && (!(flags & SWP_NOMOVE) || (flags & SWP_FRAMECHANGED))) {
		p_window.last_position = Vector2i(origin.x, origin.y);
		rect_changed = true;
	}
	if (rect_changed) {
		call_with(p_window.rect_changed_callback, Rect2i(p_window.last_position, Vector2i(p_window.width, p_window.height)));
	}
}

LRESULT DisplayServerWindows::WndProc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (dropping_events) {
		return DefWindowProcW(p_hwnd, p_message, p_wparam, p_lparam);
	}
	WindowID window_id = INVALID_WINDOW_ID;
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		if (E->value().hWnd == p_hwnd) {
			window_id = E->key();
			break;
		}
	}
	if (window_id == INVALID_WINDOW_ID) {
		return _handle_early_window_message(p_hwnd, p_message, p_wparam, p_lparam);
	}
	WindowData &wd = windows[window_id];

	switch (p_message) {
		case WM_DESTROY:
			if (Input::get_singleton()) {
				Input::get_singleton()->flush_buffered_events();
			}
			if (hovered_window == window_id) {
				hovered_window = INVALID_WINDOW_ID;
				_send_window_event(wd, WINDOW_EVENT_MOUSE_EXIT);
			}
			break;
		case WM_MENUCOMMAND:
		case WM_SYSCOLORCHANGE:
		case WM_SETTINGCHANGE:
			_service_message(p_message, p_wparam, p_lparam);
			break;
		case WM_ACTIVATE:
			wd.activation_state = LOWORD(p_wparam);
			if (wd.activation_seen && (wd.activation_state == int(WA_ACTIVE) || wd.activation_state == int(WA_CLICKACTIVE))) {
				_apply_activation_state(window_id);
			} else {
				// The first activation and every deactivation wait for the timer.
				wd.activation_timer_id = SetTimer(p_hwnd, TIMER_ID_ACTIVATION, 10, nullptr);
			}
			return 0;
		case WM_CLOSE:
			if (wd.activation_timer_id) {
				KillTimer(p_hwnd, wd.activation_timer_id);
				wd.activation_timer_id = 0;
			}
			_send_window_event(wd, WINDOW_EVENT_CLOSE_REQUEST);
			// Closing is the engine's decision: the window stays.
			return 0;
		case WM_ACTIVATEAPP: {
			const bool focused = p_wparam != 0;
			if (focused != application_focused) {
				application_focused = focused;
				if (OS::get_singleton()->get_main_loop()) {
					OS::get_singleton()->get_main_loop()->notification(focused ? MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN : MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
				}
			}
		} break;
		case WM_GETMINMAXINFO:
			if (wd.resizable && !wd.fullscreen) {
				MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(p_lparam);
				const Vector2i decor = window_get_size_with_decorations(window_id) - window_get_size(window_id);
				if (wd.min_size != Vector2i()) {
					info->ptMinTrackSize = { decor.x + wd.min_size.x, decor.y + wd.min_size.y };
				}
				if (wd.max_size != Vector2i()) {
					info->ptMaxTrackSize = { decor.x + wd.max_size.x, decor.y + wd.max_size.y };
				}
				if (wd.borderless) {
					// A borderless window maximizes to the work area.
					const Rect2i usable = screen_get_usable_rect(window_get_current_screen(window_id));
					info->ptMaxSize = { usable.size.x, usable.size.y };
					info->ptMaxPosition = { usable.position.x, usable.position.y };
				}
				return 0;
			}
			break;
		case WM_WINDOWPOSCHANGED:
			_window_pos_changed(wd, reinterpret_cast<const WINDOWPOS *>(p_lparam));
			return 0;
		case WM_SYSCOMMAND:
			if (p_wparam == SC_SCREENSAVE || p_wparam == SC_MONITORPOWER) {
				return 0;
			}
			if (p_wparam == SC_KEYMENU) {
				// The system menu opens from Alt+Space only when the project allows it.
				if (p_lparam <= 0xFFFF && !_enable_alt_space_menu()) {
					return 0;
				}
				if (!(alt_mem && space_down)) {
					return 0;
				}
				SendMessageW(p_hwnd, WM_SYSKEYUP, VK_SPACE, 0);
				SendMessageW(p_hwnd, WM_SYSKEYUP, VK_MENU, 0);
			}
			break;
		case WM_PAINT:
			Main::schedule_redraw();
			break;
		case WM_TIMER:
			if (p_wparam == wd.redraw_timer_id && wd.redraw_timer_id) {
				// Windows runs its own loop while a window is moved or sized:
				// frames and input keep flowing from here.
				// The pump's lock is let go meanwhile (only the pump holds it here).
				const bool was_pumping = pumping;
				if (was_pumping) {
					server_lock.unlock();
				}
				_process_key_events();
				if (OS::get_singleton()->get_main_loop() && !Main::is_in_iteration()) {
					Main::iteration();
				}
				if (was_pumping) {
					server_lock.lock();
				}
			} else if (p_wparam == wd.activation_timer_id && wd.activation_timer_id) {
				_apply_activation_state(window_id);
				KillTimer(p_hwnd, wd.activation_timer_id);
				windows[window_id].activation_timer_id = 0;
				windows[window_id].activation_seen = true;
			}
			break;
		case WM_ENTERSIZEMOVE:
			if (Input::get_singleton()) {
				Input::get_singleton()->release_all_pressed();
			}
			wd.redraw_timer_id = SetTimer(p_hwnd, TIMER_ID_MOVE_REDRAW, 10, nullptr);
			break;
		case WM_EXITSIZEMOVE:
			KillTimer(p_hwnd, wd.redraw_timer_id);
			wd.redraw_timer_id = 0;
			_set_mouse_mode_impl(mouse_mode);
			break;
		case WM_MOUSELEAVE:
			if (hovered_window == window_id) {
				hovered_window = INVALID_WINDOW_ID;
				_send_window_event(wd, WINDOW_EVENT_MOUSE_EXIT);
			}
			wd.last_mouse_position_valid = false;
			break;
		case WM_MOUSEMOVE:
			_mouse_motion(wd, p_wparam, p_lparam);
			break;
		case WM_LBUTTONDOWN:
		case WM_LBUTTONUP:
		case WM_LBUTTONDBLCLK:
		case WM_RBUTTONDOWN:
		case WM_RBUTTONUP:
		case WM_RBUTTONDBLCLK:
		case WM_MBUTTONDOWN:
		case WM_MBUTTONUP:
		case WM_MBUTTONDBLCLK:
		case WM_XBUTTONDOWN:
		case WM_XBUTTONUP:
		case WM_XBUTTONDBLCLK:
			_mouse_button(wd, p_message, p_wparam, p_lparam);
			break;
		case WM_MOUSEWHEEL:
		case WM_MOUSEHWHEEL:
			_mouse_wheel(wd, p_message, p_wparam, p_lparam);
			break;
		case WM_IME_STARTCOMPOSITION:
			if (wd.ime_active) {
				wd.ime_composing = true;
				// The key that started the composition is the input method's.
				if (key_event_pos > 0) {
					key_event_pos--;
				}
			}
			return 0;
		case WM_IME_ENDCOMPOSITION:
			if (wd.ime_active) {
				wd.ime_composing = false;
				wd.ime_skip_next_key_up = true;
			}
			return 0;
		case WM_IME_COMPOSITION: {
			CANDIDATEFORM form = {};
			form.dwStyle = CFS_CANDIDATEPOS;
			form.ptCurrentPos = { LONG(wd.ime_position.x), LONG(wd.ime_position.y) };
			ImmSetCandidateWindow(wd.ime_context, &form);
			form.dwStyle = CFS_EXCLUDE;
			form.rcArea = { form.ptCurrentPos.x, form.ptCurrentPos.y, form.ptCurrentPos.x, form.ptCurrentPos.y };
			ImmSetCandidateWindow(wd.ime_context, &form);
			if (wd.ime_active) {
				SetCaretPos(form.ptCurrentPos.x, form.ptCurrentPos.y);
				if (OS::get_singleton()->get_main_loop()) {
					OS::get_singleton()->get_main_loop()->notification(MainLoop::NOTIFICATION_OS_IME_UPDATE);
				}
			}
		} break;
		case WM_IME_NOTIFY:
			return 0;
		case WM_KEYDOWN:
		case WM_KEYUP:
		case WM_SYSKEYDOWN:
		case WM_SYSKEYUP:
		case WM_CHAR:
			if (wd.ime_composing) {
				break;
			}
			if (wd.ime_skip_next_key_up && (p_message == WM_KEYUP || p_message == WM_SYSKEYUP)) {
				// The key-up of the key that committed the composition.
				wd.ime_skip_next_key_up = false;
				break;
			}
			_buffer_key_message(wd, p_message, p_wparam, p_lparam);
			break;
		default:
			break;
	}
	return DefWindowProcW(p_hwnd, p_message, p_wparam, p_lparam);
}

// --- Mouse ------------------------------------------------------------------------------------

void DisplayServerWindows::_set_modifiers(const Ref<InputEventWithModifiers> &p_event, Key p_keycode) const {
	p_event->set_shift_pressed(shift_mem && p_keycode != KEY_SHIFT);
	p_event->set_alt_pressed(alt_mem && p_keycode != KEY_ALT);
	p_event->set_ctrl_pressed(control_mem && p_keycode != KEY_CTRL);
	p_event->set_meta_pressed(meta_mem && p_keycode != KEY_META);
}

namespace {

MouseButtonMask button_mask_from_wparam(WPARAM p_wparam) {
	int64_t mask = 0;
	mask |= (p_wparam & MK_LBUTTON) ? int64_t(MOUSE_BUTTON_MASK_LEFT) : 0;
	mask |= (p_wparam & MK_RBUTTON) ? int64_t(MOUSE_BUTTON_MASK_RIGHT) : 0;
	mask |= (p_wparam & MK_MBUTTON) ? int64_t(MOUSE_BUTTON_MASK_MIDDLE) : 0;
	mask |= (p_wparam & MK_XBUTTON1) ? int64_t(MOUSE_BUTTON_MASK_MB_XBUTTON1) : 0;
	mask |= (p_wparam & MK_XBUTTON2) ? int64_t(MOUSE_BUTTON_MASK_MB_XBUTTON2) : 0;
	return MouseButtonMask(mask);
}

} // namespace

void DisplayServerWindows::_mouse_motion(WindowData &p_window, WPARAM p_wparam, LPARAM p_lparam) {
	const Vector2 pos(GET_X_LPARAM(p_lparam), GET_Y_LPARAM(p_lparam));
	if (hovered_window != p_window.id) {
		if (hovered_window != INVALID_WINDOW_ID && windows.has(hovered_window)) {
			_send_window_event(windows[hovered_window], WINDOW_EVENT_MOUSE_EXIT);
		}
		hovered_window = p_window.id;
		_send_window_event(p_window, WINDOW_EVENT_MOUSE_ENTER);
	}
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_window_id(p_window.id);
	shift_mem = p_wparam & MK_SHIFT;
	control_mem = p_wparam & MK_CONTROL;
	_set_modifiers(mm);
	mm->set_button_mask(button_mask_from_wparam(p_wparam));
	mm->set_position(pos);
	mm->set_global_position(pos);
	Vector2 relative = p_window.last_mouse_position_valid ? pos - p_window.last_mouse_position : Vector2();
	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		// The pointer is held at the capture centre: motion is the distance
		// from it, and the pointer goes back.
		const Vector2 center(capture_center);
		if (pos == center) {
			return;
		}
		relative = pos - center;
		POINT back = { capture_center.x, capture_center.y };
		ClientToScreen(p_window.hWnd, &back);
		SetCursorPos(back.x, back.y);
		mm->set_position(center);
		mm->set_global_position(center);
	}
	mm->set_relative(relative);
	mm->set_screen_relative(relative);
	p_window.last_mouse_position = pos;
	p_window.last_mouse_position_valid = true;
	if (Input::get_singleton()) {
		Input::get_singleton()->set_mouse_position(pos);
		Input::get_singleton()->parse_input_event(mm);
	}
}

void DisplayServerWindows::_mouse_button(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_window_id(p_window.id);
	MouseButton button = MOUSE_BUTTON_NONE;
	bool pressed = false;
	switch (p_message) {
		case WM_LBUTTONDOWN:
		case WM_LBUTTONDBLCLK:
			pressed = true;
			[[fallthrough]];
		case WM_LBUTTONUP:
			button = MOUSE_BUTTON_LEFT;
			break;
		case WM_RBUTTONDOWN:
		case WM_RBUTTONDBLCLK:
			pressed = true;
			[[fallthrough]];
		case WM_RBUTTONUP:
			button = MOUSE_BUTTON_RIGHT;
			break;
		case WM_MBUTTONDOWN:
		case WM_MBUTTONDBLCLK:
			pressed = true;
			[[fallthrough]];
		case WM_MBUTTONUP:
			button = MOUSE_BUTTON_MIDDLE;
			break;
		default: // The X buttons.
			pressed = p_message != WM_XBUTTONUP;
			button = (HIWORD(p_wparam) & XBUTTON1) ? MOUSE_BUTTON_XBUTTON1 : MOUSE_BUTTON_XBUTTON2;
			break;
	}
	mb->set_button_index(button);
	mb->set_pressed(pressed);
	mb->set_double_click(p_message == WM_LBUTTONDBLCLK || p_message == WM_RBUTTONDBLCLK || p_message == WM_MBUTTONDBLCLK || p_message == WM_XBUTTONDBLCLK);
	shift_mem = p_wparam & MK_SHIFT;
	control_mem = p_wparam & MK_CONTROL;
	_set_modifiers(mb);
	// The button's own bit follows the message, whatever wParam says.
	int64_t mask = int64_t(button_mask_from_wparam(p_wparam));
	if (pressed) {
		mask |= int64_t(mouse_button_to_mask(button));
	} else {
		mask &= ~int64_t(mouse_button_to_mask(button));
	}
	last_button_state = MouseButtonMask(mask);
	mb->set_button_mask(last_button_state);
	const Vector2 pos(GET_X_LPARAM(p_lparam), GET_Y_LPARAM(p_lparam));
	mb->set_position(pos);
	mb->set_global_position(pos);
	if (Input::get_singleton()) {
		Input::get_singleton()->parse_input_event(mb);
	}
}

void DisplayServerWindows::_mouse_wheel(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	const int delta = GET_WHEEL_DELTA_WPARAM(p_wparam);
	if (delta == 0) {
		return;
	}
	const bool horizontal = p_message == WM_MOUSEHWHEEL;
	MouseButton button;
	if (horizontal) {
		button = delta > 0 ? MOUSE_BUTTON_WHEEL_RIGHT : MOUSE_BUTTON_WHEEL_LEFT;
	} else {
		button = delta > 0 ? MOUSE_BUTTON_WHEEL_UP : MOUSE_BUTTON_WHEEL_DOWN;
	}
	// Wheel messages carry screen coordinates.
	POINT p = { GET_X_LPARAM(p_lparam), GET_Y_LPARAM(p_lparam) };
	ScreenToClient(p_window.hWnd, &p);
	shift_mem = LOWORD(p_wparam) & MK_SHIFT;
	control_mem = LOWORD(p_wparam) & MK_CONTROL;
	for (int pressed = 1; pressed >= 0; pressed--) {
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_window_id(p_window.id);
		mb->set_button_index(button);
		mb->set_factor(float(delta < 0 ? -delta : delta) / float(WHEEL_DELTA));
		mb->set_pressed(pressed == 1);
		_set_modifiers(mb);
		const int64_t mask = int64_t(button_mask_from_wparam(LOWORD(p_wparam))) | (pressed ? int64_t(mouse_button_to_mask(button)) : 0);
		mb->set_button_mask(MouseButtonMask(mask));
		mb->set_position(Vector2(p.x, p.y));
		mb->set_global_position(Vector2(p.x, p.y));
		if (Input::get_singleton()) {
			Input::get_singleton()->parse_input_event(mb);
		}
	}
}
