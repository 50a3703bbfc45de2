#include "platform/windows/display_server_windows.h"

#include "core/os/os.h"
#include "platform/windows/w32/w32.h"

namespace {

LRESULT engine_window_procedure(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	(void)p_hwnd;
	(void)p_message;
	(void)p_wparam;
	(void)p_lparam;
	return 0;
}

} // namespace

Vector<String> DisplayServerWindows::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("vulkan");
	drivers.push_back("d3d12");
	drivers.push_back("opengl3");
	drivers.push_back("opengl3_angle");
	drivers.push_back("dummy");
	return drivers;
}

DisplayServer *DisplayServerWindows::create_func(const String &p_rendering_driver, DisplayServer::WindowMode p_mode, DisplayServer::VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error) {
	(void)p_rendering_driver;
	(void)p_mode;
	(void)p_vsync_mode;
	(void)p_flags;
	(void)p_position;
	(void)p_resolution;
	(void)p_screen;
	(void)p_context;
	(void)p_parent_window;

	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(WNDCLASSEXW);
	wc.style = CS_OWNDC | CS_DBLCLKS;
	wc.lpfnWndProc = engine_window_procedure;
	wc.lpszClassName = u"Engine";
	if (!RegisterClassExW(&wc)) {
		r_error = ERR_UNAVAILABLE;
		OS::get_singleton()->alert("Failed to register the window class.", "Unable to initialize DisplayServer");
		return nullptr;
	}
	// The window records are the next step of construction.
	UnregisterClassW(u"Engine", nullptr);
	r_error = ERR_UNAVAILABLE;
	ERR_PRINT("Failed to create main window.");
	return nullptr;
}

void DisplayServerWindows::register_windows_driver() {
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (String(DisplayServer::get_create_function_name(i)) == "windows") {
			return;
		}
	}
	DisplayServer::register_create_function("windows", create_func, get_rendering_drivers_func);
}
