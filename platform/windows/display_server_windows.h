// The Windows display server's registration and construction entry. The
// server object itself (window records, the window procedure, input,
// screens, dialogs) is not built yet: construction registers the "Engine"
// window class and, when that fails (no display), takes the failure path with
// its alert; with a display it stops where the main window would be created.
// Either way the start-up sees ERR_UNAVAILABLE and a null server, and falls
// back or reports that every display driver failed.
#pragma once

#include "servers/display/display_server.h"

class DisplayServerWindows {
public:
	// "vulkan", "d3d12", "opengl3", "opengl3_angle", "dummy".
	static Vector<String> get_rendering_drivers_func();
	static DisplayServer *create_func(const String &p_rendering_driver, DisplayServer::WindowMode p_mode, DisplayServer::VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);
	// Adds the "windows" entry to the display server registry once.
	static void register_windows_driver();
};
