// EGL objects for the OpenGL ES renderer: one EGL display (config and one
// ES context) per native display, one window surface per engine window, the
// current window, vertical sync, and an on-disk cache of compiled shader
// binaries fed through EGL's blob-cache hooks. A platform subclass names the
// EGL platform and its attributes. The current window is kept as an index,
// so growing the window table never leaves it dangling. Runs on the thread
// that renders; takes no locks.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

// Set when the current window's surface is stored upside down; read by the
// compatibility renderer's final copy to the screen.
extern bool egl_screen_flipped_y;

class EGLManager {
	struct GLDisplay {
		void *display = nullptr;
		EGLDisplay egl_display = EGL_NO_DISPLAY;
		EGLContext egl_context = EGL_NO_CONTEXT;
		EGLConfig egl_config = nullptr;
		bool has_surface_orientation = false;
	};

	struct GLWindow {
		bool initialized = false;
		bool flipped_y = false;
		int gldisplay_id = -1;
		EGLSurface egl_surface = EGL_NO_SURFACE;
	};

	LocalVector<GLDisplay> displays;
	LocalVector<GLWindow> windows;
	int current_window = -1;
	bool use_vsync = true;

	static String shader_cache_dir;

	static void _set_cache(const void *p_key, EGLsizeiANDROID p_key_size, const void *p_value, EGLsizeiANDROID p_value_size);
	static EGLsizeiANDROID _get_cache(const void *p_key, EGLsizeiANDROID p_key_size, void *p_value, EGLsizeiANDROID p_value_size);

	int _get_gldisplay_id(void *p_display);
	Error _gldisplay_create_context(GLDisplay &p_gldisplay);

protected:
	virtual const char *get_platform_extension_name() const = 0;
	virtual EGLenum get_platform_enum() const = 0;
	virtual EGLenum get_client_api() const = 0;
	virtual LocalVector<EGLAttrib> get_display_attributes() const = 0;
	virtual LocalVector<EGLint> get_context_attributes() const = 0;

public:
	// The cache file of a key: its Base64 text with "/" as "_", ".cache".
	static String cache_file_name(const void *p_key, size_t p_key_size);
	static void set_shader_cache_dir(const String &p_dir) { shader_cache_dir = p_dir; }
	static String get_shader_cache_dir() { return shader_cache_dir; }
	// The blob-cache hooks, callable directly.
	static void store_blob(const void *p_key, EGLsizeiANDROID p_key_size, const void *p_value, EGLsizeiANDROID p_value_size) { _set_cache(p_key, p_key_size, p_value, p_value_size); }
	static EGLsizeiANDROID load_blob(const void *p_key, EGLsizeiANDROID p_key_size, void *p_value, EGLsizeiANDROID p_value_size) { return _get_cache(p_key, p_key_size, p_value, p_value_size); }

	Error initialize(void *p_native_display = nullptr);
	Error open_display(void *p_native_display);
	int display_get_native_visual_id(void *p_native_display);
	Error window_create(int p_window_id, void *p_display, void *p_native_window, int p_width, int p_height);
	void window_destroy(int p_window_id);
	void release_current();
	void window_make_current(int p_window_id);
	void swap_buffers();
	void set_use_vsync(bool p_use);
	bool is_using_vsync() const { return use_vsync; }
	int get_window_count() const { return int(windows.size()); }
	int get_display_count() const { return int(displays.size()); }

	EGLContext get_context(int p_window_id);
	EGLDisplay get_display(int p_window_id);
	EGLConfig get_config(int p_window_id);

	EGLManager() {}
	virtual ~EGLManager();
};
