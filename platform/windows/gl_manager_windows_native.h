// Native OpenGL contexts for the compatibility renderer: one OpenGL 3.3 core
// context, made for the first window and shared by every later one, and one
// record (device context, V-Sync wish) per window with a GL surface. Makes
// contexts current, presents and sets the swap interval.
//
// Used from the thread that renders; making a context current binds it to
// the calling thread, so release_current comes before another thread takes
// over. No locks. Contexts and device contexts are not freed here (the
// windows' release does).
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"
#include "platform/windows/w32/w32_gl.h"

class GLManagerNative_Windows {
	struct GLWindow {
		bool use_vsync = false;
		HDC hDC = nullptr;
		HWND hwnd = nullptr;
		int gldisplay_id = 0;
	};

	struct GLDisplay {
		HGLRC hRC = nullptr;
	};

	RBMap<int, GLWindow> _windows;
	LocalVector<GLDisplay> _displays;
	GLWindow *_current_window = nullptr;
	PFNWGLSWAPINTERVALEXT wglSwapIntervalEXT = nullptr;

	// Each warns once per run.
	static inline bool vsync_refused_warned = false;
	static inline bool vsync_missing_warned = false;

	Error _configure_pixel_format(HDC p_dc);
	Error _create_context(GLWindow &p_window, GLDisplay &p_display);
	// The NVIDIA driver profile of the program; nothing without nvapi.dll.
	void _nvapi_setup_profile();

public:
	// The pixel format asked for: 32 colour and 8 alpha bits with per-pixel
	// transparency allowed, else 24 and 0. Fixed at its first use.
	static const PIXELFORMATDESCRIPTOR &pixel_format_descriptor();
	// wglCreateContextAttribsARB's list for an OpenGL 3.3 core, forward
	// compatible context, 0-terminated.
	static const int *core_context_attributes();
	// "Error <code>: <system text>" for the last failed call.
	static String last_error_text();

	// Always OK.
	Error initialize();
	// ERR_CANT_CREATE without a device context or pixel format, FAILED when
	// the first window's context cannot be made.
	Error window_create(int p_window_id, HWND p_hwnd, HINSTANCE p_instance, int p_width, int p_height);
	void window_destroy(int p_window_id);
	// -1 and the current window do nothing.
	void window_make_current(int p_window_id);
	void release_current();
	void swap_buffers();
	void set_use_vsync(int p_window_id, bool p_use);
	// False, with a report, for a window without a record.
	bool is_using_vsync(int p_window_id) const;
	HDC get_hdc(int p_window_id) const;
	HGLRC get_hglrc(int p_window_id) const;

	GLManagerNative_Windows() {}
	~GLManagerNative_Windows();
};
