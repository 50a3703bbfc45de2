#include "drivers/egl/egl_manager.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

bool egl_screen_flipped_y = false;
String EGLManager::shader_cache_dir;

namespace {

bool has_extension(const char *p_extensions, const char *p_name) {
	if (!p_extensions) {
		return false;
	}
	const Vector<String> parts = String(p_extensions).split(" ");
	for (int i = 0; i < parts.size(); i++) {
		if (parts[i] == p_name) {
			return true;
		}
	}
	return false;
}

} // namespace

String EGLManager::cache_file_name(const void *p_key, size_t p_key_size) {
	return CryptoCore::b64_encode_str(static_cast<const uint8_t *>(p_key), p_key_size).replace("/", "_") + ".cache";
}

void EGLManager::_set_cache(const void *p_key, EGLsizeiANDROID p_key_size, const void *p_value, EGLsizeiANDROID p_value_size) {
	const String path = shader_cache_dir.path_join(cache_file_name(p_key, size_t(p_key_size)));
	const Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
	if (f.is_valid()) {
		f->store_buffer(static_cast<const uint8_t *>(p_value), uint64_t(p_value_size));
	}
}

EGLsizeiANDROID EGLManager::_get_cache(const void *p_key, EGLsizeiANDROID p_key_size, void *p_value, EGLsizeiANDROID p_value_size) {
	const String path = shader_cache_dir.path_join(cache_file_name(p_key, size_t(p_key_size)));
	const Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
	if (f.is_null()) {
		return 0;
	}
	const EGLsizeiANDROID len = EGLsizeiANDROID(f->get_length());
	if (len <= p_value_size) {
		f->get_buffer(static_cast<uint8_t *>(p_value), uint64_t(len));
	}
	return len;
}

Error EGLManager::initialize(void *p_native_display) {
	(void)p_native_display;
	String folder = Engine::get_singleton() ? Engine::get_singleton()->get_shader_cache_path() : String();
	if (folder.is_empty()) {
		folder = "user://";
	}
	const Ref<DirAccess> da = DirAccess::open(folder);
	const String cache = folder.path_join("shader_cache").path_join("EGL");
	if (da.is_null() || (da->change_dir(cache) != OK && da->make_dir_recursive(cache) != OK)) {
		ERR_PRINT("EGL: Can't create shader cache folder, no shader caching will happen: " + folder);
		shader_cache_dir = String();
	} else {
		shader_cache_dir = cache;
	}

	const char *client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
	if (eglGetError() != EGL_SUCCESS) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(!has_extension(client_extensions, get_platform_extension_name()), ERR_UNAVAILABLE, vformat("EGL platform extension \"%s\" not found.", get_platform_extension_name()));
	return OK;
}

Error EGLManager::_gldisplay_create_context(GLDisplay &p_gldisplay) {
	bool transparent = false;
	if (ProjectSettings::get_singleton()) {
		transparent = bool(ProjectSettings::get_singleton()->get_setting_with_override("display/window/per_pixel_transparency/allowed"));
	}
	const EGLint opaque[] = { EGL_RED_SIZE, 1, EGL_BLUE_SIZE, 1, EGL_GREEN_SIZE, 1, EGL_DEPTH_SIZE, 24, EGL_NONE };
	const EGLint with_alpha[] = { EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE };
	EGLint config_count = 0;
	eglChooseConfig(p_gldisplay.egl_display, transparent ? with_alpha : opaque, &p_gldisplay.egl_config, 1, &config_count);
	ERR_FAIL_COND_V(eglGetError() != EGL_SUCCESS, ERR_BUG);
	ERR_FAIL_COND_V(config_count == 0, ERR_UNCONFIGURED);
	const LocalVector<EGLint> attributes = get_context_attributes();
	p_gldisplay.egl_context = eglCreateContext(p_gldisplay.egl_display, p_gldisplay.egl_config, EGL_NO_CONTEXT, attributes.is_empty() ? nullptr : attributes.ptr());
	ERR_FAIL_COND_V_MSG(p_gldisplay.egl_context == EGL_NO_CONTEXT, ERR_CANT_CREATE, vformat("Can't create an EGL context. Error code: %d", eglGetError()));
	return OK;
}

int EGLManager::_get_gldisplay_id(void *p_display) {
	for (uint32_t i = 0; i < displays.size(); i++) {
		if (displays[i].display == p_display) {
			return int(i);
		}
	}
	GLDisplay new_display;
	new_display.display = p_display;
	const LocalVector<EGLAttrib> attributes = get_display_attributes();
	new_display.egl_display = eglGetPlatformDisplay(get_platform_enum(), p_display, attributes.is_empty() ? nullptr : attributes.ptr());
	ERR_FAIL_COND_V(eglGetError() != EGL_SUCCESS, -1);
	ERR_FAIL_COND_V_MSG(new_display.egl_display == EGL_NO_DISPLAY, -1, "Can't create an EGL display.");
	ERR_FAIL_COND_V_MSG(!eglInitialize(new_display.egl_display, nullptr, nullptr), -1, "Can't initialize an EGL display.");
	ERR_FAIL_COND_V_MSG(!eglBindAPI(get_client_api()), -1, "OpenGL not supported.");
	if (_gldisplay_create_context(new_display) != OK) {
		eglTerminate(new_display.egl_display);
		ERR_FAIL_V(-1);
	}
	if (!shader_cache_dir.is_empty()) {
		PFNEGLSETBLOBCACHEFUNCSANDROIDPROC set_cache_funcs = reinterpret_cast<PFNEGLSETBLOBCACHEFUNCSANDROIDPROC>(eglGetProcAddress("eglSetBlobCacheFuncsANDROID"));
		if (set_cache_funcs && has_extension(eglQueryString(new_display.egl_display, EGL_EXTENSIONS), "EGL_ANDROID_blob_cache")) {
			set_cache_funcs(new_display.egl_display, &EGLManager::_set_cache, &EGLManager::_get_cache);
		}
	}
	const char *display_extensions = eglQueryString(new_display.egl_display, EGL_EXTENSIONS);
	if (eglGetError() == EGL_SUCCESS && has_extension(display_extensions, "EGL_ANGLE_surface_orientation")) {
		new_display.has_surface_orientation = true;
		print_verbose("EGL: EGL_ANGLE_surface_orientation is supported.");
	}
	displays.push_back(new_display);
	return int(displays.size()) - 1;
}

Error EGLManager::open_display(void *p_native_display) {
	return _get_gldisplay_id(p_native_display) < 0 ? ERR_CANT_CREATE : OK;
}

int EGLManager::display_get_native_visual_id(void *p_native_display) {
	const int id = _get_gldisplay_id(p_native_display);
	if (id < 0) {
		return -1;
	}
	EGLint visual = -1;
	ERR_FAIL_COND_V(!eglGetConfigAttrib(displays[id].egl_display, displays[id].egl_config, EGL_NATIVE_VISUAL_ID, &visual), -1);
	return visual;
}

Error EGLManager::window_create(int p_window_id, void *p_display, void *p_native_window, int p_width, int p_height) {
	(void)p_width;
	(void)p_height;
	ERR_FAIL_COND_V(p_window_id < 0, ERR_INVALID_PARAMETER);
	const int gldisplay_id = _get_gldisplay_id(p_display);
	ERR_FAIL_COND_V(gldisplay_id < 0, ERR_CANT_CREATE);
	if (uint32_t(p_window_id) >= windows.size()) {
		windows.resize(uint32_t(p_window_id) + 1);
	}
	GLWindow &window = windows[p_window_id];
	window.gldisplay_id = gldisplay_id;
	const GLDisplay &display = displays[gldisplay_id];
	window.egl_surface = eglCreatePlatformWindowSurface(display.egl_display, display.egl_config, p_native_window, nullptr);
	if (window.egl_surface == EGL_NO_SURFACE) {
		return ERR_CANT_CREATE;
	}
	window.initialized = true;
	window.flipped_y = false;
	window_make_current(p_window_id);
	return OK;
}

void EGLManager::window_destroy(int p_window_id) {
	ERR_FAIL_INDEX(p_window_id, (int)windows.size());
	GLWindow &window = windows[p_window_id];
	if (!window.initialized) {
		return;
	}
	window.initialized = false;
	ERR_FAIL_INDEX(window.gldisplay_id, (int)displays.size());
	if (window.egl_surface != EGL_NO_SURFACE) {
		eglDestroySurface(displays[window.gldisplay_id].egl_display, window.egl_surface);
		window.egl_surface = EGL_NO_SURFACE;
	}
}

void EGLManager::release_current() {
	if (current_window < 0) {
		return;
	}
	const GLWindow &window = windows[current_window];
	if (window.gldisplay_id >= 0 && window.gldisplay_id < int(displays.size())) {
		eglMakeCurrent(displays[window.gldisplay_id].egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
	}
}

void EGLManager::window_make_current(int p_window_id) {
	if (p_window_id == -1) {
		return;
	}
	ERR_FAIL_INDEX(p_window_id, (int)windows.size());
	const GLWindow &window = windows[p_window_id];
	if (p_window_id == current_window || !window.initialized) {
		return;
	}
	current_window = p_window_id;
	const GLDisplay &display = displays[window.gldisplay_id];
	eglMakeCurrent(display.egl_display, window.egl_surface, window.egl_surface, display.egl_context);
	egl_screen_flipped_y = window.flipped_y;
}

void EGLManager::swap_buffers() {
	if (current_window < 0) {
		return;
	}
	const GLWindow &window = windows[current_window];
	if (!window.initialized) {
		WARN_PRINT("Current OpenGL window is uninitialized!");
		return;
	}
	eglSwapBuffers(displays[window.gldisplay_id].egl_display, window.egl_surface);
}

void EGLManager::set_use_vsync(bool p_use) {
	if (current_window < 0) {
		return;
	}
	const GLWindow &window = windows[current_window];
	if (window.gldisplay_id >= 0 && window.gldisplay_id < int(displays.size())) {
		if (!eglSwapInterval(displays[window.gldisplay_id].egl_display, p_use ? 1 : 0)) {
			WARN_PRINT("Could not set V-Sync mode.");
		}
	}
	use_vsync = p_use;
}

EGLContext EGLManager::get_context(int p_window_id) {
	if (p_window_id < 0 || p_window_id >= int(windows.size()) || !windows[p_window_id].initialized) {
		return EGL_NO_CONTEXT;
	}
	return displays[windows[p_window_id].gldisplay_id].egl_context;
}

EGLDisplay EGLManager::get_display(int p_window_id) {
	if (p_window_id < 0 || p_window_id >= int(windows.size()) || !windows[p_window_id].initialized) {
		return EGL_NO_DISPLAY;
	}
	return displays[windows[p_window_id].gldisplay_id].egl_display;
}

EGLConfig EGLManager::get_config(int p_window_id) {
	if (p_window_id < 0 || p_window_id >= int(windows.size()) || !windows[p_window_id].initialized) {
		return nullptr;
	}
	return displays[windows[p_window_id].gldisplay_id].egl_config;
}

EGLManager::~EGLManager() {
	for (uint32_t i = 0; i < displays.size(); i++) {
		eglTerminate(displays[i].egl_display);
	}
}
