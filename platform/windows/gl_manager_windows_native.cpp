#include "platform/windows/gl_manager_windows_native.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "platform/windows/os_windows.h"

namespace {

PFNWGLCREATECONTEXT gd_wglCreateContext = nullptr;
PFNWGLMAKECURRENT gd_wglMakeCurrent = nullptr;
PFNWGLDELETECONTEXT gd_wglDeleteContext = nullptr;
PFNWGLGETPROCADDRESS gd_wglGetProcAddress = nullptr;

constexpr int CONTEXT_ATTRIBUTES[] = {
	WGL_CONTEXT_MAJOR_VERSION_ARB, 3,
	WGL_CONTEXT_MINOR_VERSION_ARB, 3,
	WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
	WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
	0
};

bool per_pixel_transparency_allowed() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_setting("display/window/per_pixel_transparency/allowed") && bool(settings->get_setting_with_override("display/window/per_pixel_transparency/allowed"));
}

bool load_wgl_entry_points() {
	const HMODULE module = LoadLibraryW(u"opengl32.dll");
	if (!module) {
		return false;
	}
	gd_wglCreateContext = (PFNWGLCREATECONTEXT)GetProcAddress(module, "wglCreateContext");
	gd_wglMakeCurrent = (PFNWGLMAKECURRENT)GetProcAddress(module, "wglMakeCurrent");
	gd_wglDeleteContext = (PFNWGLDELETECONTEXT)GetProcAddress(module, "wglDeleteContext");
	gd_wglGetProcAddress = (PFNWGLGETPROCADDRESS)GetProcAddress(module, "wglGetProcAddress");
	return gd_wglCreateContext && gd_wglMakeCurrent && gd_wglDeleteContext && gd_wglGetProcAddress;
}

} // namespace

const PIXELFORMATDESCRIPTOR &GLManagerNative_Windows::pixel_format_descriptor() {
	static const PIXELFORMATDESCRIPTOR descriptor = [] {
		const bool alpha = per_pixel_transparency_allowed();
		PIXELFORMATDESCRIPTOR d = {};
		d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
		d.nVersion = 1;
		d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
		d.iPixelType = PFD_TYPE_RGBA;
		d.cColorBits = alpha ? 32 : 24;
		d.cAlphaBits = alpha ? 8 : 0;
		d.cDepthBits = 24;
		d.iLayerType = PFD_MAIN_PLANE;
		return d;
	}();
	return descriptor;
}

const int *GLManagerNative_Windows::core_context_attributes() {
	return CONTEXT_ATTRIBUTES;
}

String GLManagerNative_Windows::last_error_text() {
	return OS_Windows::format_error_message(GetLastError());
}

Error GLManagerNative_Windows::_configure_pixel_format(HDC p_dc) {
	const PIXELFORMATDESCRIPTOR &descriptor = pixel_format_descriptor();
	const int format = ChoosePixelFormat(p_dc, &descriptor);
	if (!format || !SetPixelFormat(p_dc, format, &descriptor)) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Error GLManagerNative_Windows::_create_context(GLWindow &p_window, GLDisplay &p_display) {
	if (_configure_pixel_format(p_window.hDC) != OK) {
		return ERR_CANT_CREATE;
	}
	if (!load_wgl_entry_points()) {
		return ERR_CANT_CREATE;
	}
	p_display.hRC = gd_wglCreateContext(p_window.hDC);
	if (!p_display.hRC) {
		return ERR_CANT_CREATE;
	}
	if (!gd_wglMakeCurrent(p_window.hDC, p_display.hRC)) {
		ERR_PRINT("Could not attach OpenGL context to newly created window: " + last_error_text());
	}

	// Only a 3.3 core context will do: no other version or profile is tried.
	const PFNWGLCREATECONTEXTATTRIBSARB create_context_attribs = (PFNWGLCREATECONTEXTATTRIBSARB)gd_wglGetProcAddress("wglCreateContextAttribsARB");
	const HGLRC new_context = create_context_attribs ? create_context_attribs(p_window.hDC, nullptr, CONTEXT_ATTRIBUTES) : nullptr;
	if (!new_context) {
		gd_wglMakeCurrent(p_window.hDC, nullptr);
		gd_wglDeleteContext(p_display.hRC);
		p_display.hRC = nullptr;
		return ERR_CANT_CREATE;
	}
	if (!gd_wglMakeCurrent(p_window.hDC, nullptr)) {
		ERR_PRINT("Could not detach OpenGL context from newly created window: " + last_error_text());
	}
	gd_wglDeleteContext(p_display.hRC);
	p_display.hRC = new_context;

	if (!gd_wglMakeCurrent(p_window.hDC, p_display.hRC)) {
		ERR_PRINT("Could not attach OpenGL context to newly created window with replaced OpenGL context: " + last_error_text());
		gd_wglDeleteContext(p_display.hRC);
		p_display.hRC = nullptr;
		return ERR_CANT_CREATE;
	}
	if (!wglSwapIntervalEXT) {
		wglSwapIntervalEXT = (PFNWGLSWAPINTERVALEXT)gd_wglGetProcAddress("wglSwapIntervalEXT");
	}
	return OK;
}

void GLManagerNative_Windows::_nvapi_setup_profile() {
	// The driver profile lives in NVIDIA's driver library; without it there
	// is nothing to set.
	const HMODULE nvapi = LoadLibraryA("nvapi.dll");
	if (!nvapi) {
		return;
	}
	if (!GetProcAddress(nvapi, "nvapi_QueryInterface")) {
		print_verbose("Error getting NVAPI NvAPI_QueryInterface");
	}
}

Error GLManagerNative_Windows::initialize() {
	_nvapi_setup_profile();
	return OK;
}

Error GLManagerNative_Windows::window_create(int p_window_id, HWND p_hwnd, HINSTANCE p_instance, int p_width, int p_height) {
	(void)p_instance;
	(void)p_width;
	(void)p_height;
	const HDC dc = GetDC(p_hwnd);
	if (!dc) {
		return ERR_CANT_CREATE;
	}
	if (_configure_pixel_format(dc) != OK) {
		return ERR_CANT_CREATE;
	}
	GLWindow window;
	window.hDC = dc;
	window.hwnd = p_hwnd;
	if (_displays.is_empty()) {
		_displays.push_back(GLDisplay());
		if (_create_context(window, _displays[0]) != OK) {
			_displays.clear();
			return FAILED;
		}
	}
	window.gldisplay_id = 0;
	// A replaced record may have been the current one.
	if (_current_window && _windows.has(p_window_id) && _current_window == &_windows[p_window_id]) {
		_current_window = nullptr;
	}
	_windows[p_window_id] = window;
	window_make_current(p_window_id);
	return OK;
}

void GLManagerNative_Windows::window_destroy(int p_window_id) {
	RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	if (!e) {
		return;
	}
	if (_current_window == &e->value()) {
		_current_window = nullptr;
	}
	_windows.erase(p_window_id);
}

void GLManagerNative_Windows::window_make_current(int p_window_id) {
	if (p_window_id == -1) {
		return;
	}
	RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL(e);
	GLWindow &window = e->value();
	if (&window == _current_window) {
		return;
	}
	if (!gd_wglMakeCurrent(window.hDC, _displays[window.gldisplay_id].hRC)) {
		ERR_PRINT("Could not switch OpenGL context to other window: " + last_error_text());
	}
	_current_window = &window;
}

void GLManagerNative_Windows::release_current() {
	if (!_current_window) {
		return;
	}
	if (!gd_wglMakeCurrent(_current_window->hDC, nullptr)) {
		ERR_PRINT("Could not detach OpenGL context from window marked current: " + last_error_text());
	}
	_current_window = nullptr;
}

void GLManagerNative_Windows::swap_buffers() {
	// The renderer presents only with a window current.
	ERR_FAIL_NULL(_current_window);
	SwapBuffers(_current_window->hDC);
}

void GLManagerNative_Windows::set_use_vsync(int p_window_id, bool p_use) {
	RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL(e);
	GLWindow &window = e->value();
	if (&window != _current_window) {
		window_make_current(p_window_id);
	}
	if (wglSwapIntervalEXT) {
		window.use_vsync = p_use;
		if (!wglSwapIntervalEXT(p_use ? 1 : 0) && !vsync_refused_warned) {
			vsync_refused_warned = true;
			WARN_PRINT("Could not set V-Sync mode, as changing V-Sync mode is not supported by the graphics driver.");
		}
	} else if (!vsync_missing_warned) {
		vsync_missing_warned = true;
		WARN_PRINT("Could not set V-Sync mode, as changing V-Sync mode is not supported by the graphics driver.");
	}
}

bool GLManagerNative_Windows::is_using_vsync(int p_window_id) const {
	const RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL_V(e, false);
	return e->value().use_vsync;
}

HDC GLManagerNative_Windows::get_hdc(int p_window_id) const {
	const RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL_V(e, nullptr);
	return e->value().hDC;
}

HGLRC GLManagerNative_Windows::get_hglrc(int p_window_id) const {
	const RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL_V(e, nullptr);
	return _displays[e->value().gldisplay_id].hRC;
}

GLManagerNative_Windows::~GLManagerNative_Windows() {
	release_current();
}
