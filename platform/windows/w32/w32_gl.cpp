// The stand-in's WGL calls over EGL desktop OpenGL on the X display of the
// windows.
#include "platform/windows/w32/w32_gl.h"
#include "platform/windows/w32/w32_internal.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct GLContext {
	EGLContext context = EGL_NO_CONTEXT;
	EGLConfig config = nullptr;
};

// What a window's device context carries for OpenGL.
struct GLSurface {
	EGLint format = 0;
	EGLConfig config = nullptr;
	EGLSurface surface = EGL_NO_SURFACE;
	// EGL keeps a pointer to the native window for X11 surfaces.
	Window xwindow = 0;
};

std::recursive_mutex gl_lock;
EGLDisplay egl_display = EGL_NO_DISPLAY;
std::map<HWND, GLSurface> surfaces;
// Every context record: the display's end ends them all.
std::set<GLContext *> contexts;
// The module handle of "opengl32.dll": any unique address.
char opengl32_module = 0;

std::string driver_limit() {
	const char *limit = getenv("ORVEX_W32_OPENGL");
	return limit ? limit : "";
}

// The EGL display of the windows' X connection, initialised (again, after
// someone else terminated it).
EGLDisplay display_for_gl() {
	void *x = w32::x_display();
	if (!x) {
		return EGL_NO_DISPLAY;
	}
	if (egl_display == EGL_NO_DISPLAY) {
		egl_display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x, nullptr);
	}
	if (egl_display == EGL_NO_DISPLAY || !eglInitialize(egl_display, nullptr, nullptr)) {
		return EGL_NO_DISPLAY;
	}
	return egl_display;
}

EGLint config_attribute(EGLConfig p_config, EGLint p_attribute) {
	EGLint value = 0;
	eglGetConfigAttrib(egl_display, p_config, p_attribute, &value);
	return value;
}

EGLConfig config_by_id(EGLint p_id) {
	const EGLint attributes[] = { EGL_CONFIG_ID, p_id, EGL_NONE };
	EGLConfig config = nullptr;
	EGLint count = 0;
	if (!eglChooseConfig(egl_display, attributes, &config, 1, &count) || count != 1) {
		return nullptr;
	}
	return config;
}

// Window handles are looked up before gl_lock is taken: the window side
// calls in here under its own lock.
GLSurface *surface_of(HWND p_hwnd) {
	if (!p_hwnd) {
		return nullptr;
	}
	const std::map<HWND, GLSurface>::iterator found = surfaces.find(p_hwnd);
	return found == surfaces.end() ? nullptr : &found->second;
}

// The window's EGL surface, made on first use.
EGLSurface window_surface(GLSurface &p_surface) {
	if (p_surface.surface == EGL_NO_SURFACE) {
		p_surface.surface = eglCreatePlatformWindowSurface(egl_display, p_surface.config, &p_surface.xwindow, nullptr);
	}
	return p_surface.surface;
}

HGLRC create_context(HDC p_dc, HGLRC p_share, const EGLint *p_attributes) {
	const HWND hwnd = w32::window_of_dc(p_dc);
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	GLSurface *surface = surface_of(hwnd);
	if (!surface || display_for_gl() == EGL_NO_DISPLAY) {
		w32::fail(ERROR_INVALID_PIXEL_FORMAT);
		return nullptr;
	}
	if (!eglBindAPI(EGL_OPENGL_API)) {
		w32::fail(ERROR_INVALID_OPERATION);
		return nullptr;
	}
	GLContext *share = static_cast<GLContext *>(p_share);
	if (share && !contexts.count(share)) {
		w32::fail(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	const EGLContext context = eglCreateContext(egl_display, surface->config, share ? share->context : EGL_NO_CONTEXT, p_attributes);
	if (context == EGL_NO_CONTEXT) {
		w32::fail(ERROR_INVALID_OPERATION);
		return nullptr;
	}
	GLContext *record = new GLContext{ context, surface->config };
	contexts.insert(record);
	return record;
}

HGLRC wgl_create_context_attribs(HDC p_dc, HGLRC p_share, const int *p_attributes) {
	std::vector<EGLint> attributes;
	for (const int *a = p_attributes; a && a[0]; a += 2) {
		switch (a[0]) {
			case WGL_CONTEXT_MAJOR_VERSION_ARB:
				attributes.insert(attributes.end(), { EGL_CONTEXT_MAJOR_VERSION, a[1] });
				break;
			case WGL_CONTEXT_MINOR_VERSION_ARB:
				attributes.insert(attributes.end(), { EGL_CONTEXT_MINOR_VERSION, a[1] });
				break;
			case WGL_CONTEXT_PROFILE_MASK_ARB:
				attributes.insert(attributes.end(), { EGL_CONTEXT_OPENGL_PROFILE_MASK, (a[1] & WGL_CONTEXT_CORE_PROFILE_BIT_ARB) ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT });
				break;
			case WGL_CONTEXT_FLAGS_ARB:
				attributes.insert(attributes.end(), { EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, (a[1] & WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB) ? EGL_TRUE : EGL_FALSE });
				break;
			default:
				w32::fail(ERROR_INVALID_PARAMETER);
				return nullptr;
		}
	}
	attributes.push_back(EGL_NONE);
	return create_context(p_dc, p_share, attributes.data());
}

BOOL wgl_swap_interval(int p_interval) {
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
		return w32::fail(ERROR_INVALID_OPERATION);
	}
	return eglSwapInterval(eglGetCurrentDisplay(), p_interval) ? TRUE : w32::fail(ERROR_INVALID_OPERATION);
}

FARPROC gl_function(const char *p_name) {
	return p_name && strncmp(p_name, "gl", 2) == 0 ? (FARPROC)eglGetProcAddress(p_name) : nullptr;
}

} // namespace

HMODULE w32::builtin_module(LPCWSTR p_path) {
	std::string name = to_utf8(p_path ? p_path : u"");
	const size_t slash = name.find_last_of("/\\");
	if (slash != std::string::npos) {
		name = name.substr(slash + 1);
	}
	for (char &c : name) {
		c = char(tolower(c));
	}
	if (name == "opengl32.dll" || name == "opengl32") {
		return driver_limit() == "none" ? nullptr : &opengl32_module;
	}
	return nullptr;
}

bool w32::is_builtin_module(HMODULE p_module) {
	return p_module == &opengl32_module;
}

FARPROC w32::builtin_proc(HMODULE p_module, const char *p_name) {
	if (p_module != &opengl32_module || !p_name) {
		return nullptr;
	}
	if (strcmp(p_name, "wglCreateContext") == 0) {
		return (FARPROC)&wglCreateContext;
	}
	if (strcmp(p_name, "wglMakeCurrent") == 0) {
		return (FARPROC)&wglMakeCurrent;
	}
	if (strcmp(p_name, "wglDeleteContext") == 0) {
		return (FARPROC)&wglDeleteContext;
	}
	if (strcmp(p_name, "wglGetProcAddress") == 0) {
		return (FARPROC)&wglGetProcAddress;
	}
	return gl_function(p_name);
}

void w32::gl_window_destroyed(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	const std::map<HWND, GLSurface>::iterator found = surfaces.find(p_hwnd);
	if (found == surfaces.end()) {
		return;
	}
	if (found->second.surface != EGL_NO_SURFACE && egl_display != EGL_NO_DISPLAY) {
		if (eglGetCurrentSurface(EGL_DRAW) == found->second.surface) {
			eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		}
		eglDestroySurface(egl_display, found->second.surface);
	}
	surfaces.erase(found);
}

void w32::gl_display_closing() {
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	if (egl_display != EGL_NO_DISPLAY) {
		eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		eglTerminate(egl_display);
		egl_display = EGL_NO_DISPLAY;
	}
	surfaces.clear();
	for (GLContext *context : contexts) {
		delete context;
	}
	contexts.clear();
}

void *W32GetNativeDisplay() {
	return w32::x_display();
}

unsigned long W32GetNativeWindow(HWND p_hwnd) {
	return w32::x_window(p_hwnd);
}

HMODULE LoadLibraryW(LPCWSTR p_path) {
	return LoadLibraryExW(p_path, nullptr, 0);
}

HMODULE LoadLibraryA(const char *p_path) {
	const std::u16string path = w32::to_utf16(p_path ? p_path : "");
	return LoadLibraryExW(path.c_str(), nullptr, 0);
}

int ChoosePixelFormat(HDC p_dc, const PIXELFORMATDESCRIPTOR *p_descriptor) {
	const HWND hwnd = w32::window_of_dc(p_dc);
	const Window xwindow = Window(w32::x_window(hwnd));
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	if (!hwnd || !p_descriptor) {
		w32::fail(hwnd ? DWORD(ERROR_INVALID_PARAMETER) : DWORD(ERROR_INVALID_WINDOW_HANDLE));
		return 0;
	}
	if (display_for_gl() == EGL_NO_DISPLAY || !(p_descriptor->dwFlags & PFD_SUPPORT_OPENGL)) {
		w32::fail(ERROR_INVALID_PIXEL_FORMAT);
		return 0;
	}
	const int colour = p_descriptor->cColorBits >= 24 ? 8 : 5;
	const EGLint attributes[] = {
		EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
		EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
		EGL_RED_SIZE, colour, EGL_GREEN_SIZE, colour, EGL_BLUE_SIZE, colour,
		EGL_ALPHA_SIZE, p_descriptor->cAlphaBits,
		EGL_DEPTH_SIZE, p_descriptor->cDepthBits,
		EGL_STENCIL_SIZE, p_descriptor->cStencilBits,
		EGL_NONE
	};
	EGLint count = 0;
	if (!eglChooseConfig(egl_display, attributes, nullptr, 0, &count) || count <= 0) {
		w32::fail(ERROR_INVALID_PIXEL_FORMAT);
		return 0;
	}
	std::vector<EGLConfig> configs(size_t(count), nullptr);
	eglChooseConfig(egl_display, attributes, configs.data(), count, &count);
	// The window's own visual: a surface of another one may not be made.
	XWindowAttributes window_attributes = {};
	VisualID visual = 0;
	if (XGetWindowAttributes(static_cast<Display *>(w32::x_display()), xwindow, &window_attributes) && window_attributes.visual) {
		visual = XVisualIDFromVisual(window_attributes.visual);
	}
	// Configs come best first; the first with the window's visual and the
	// asked alpha wins, then the first with the visual.
	EGLConfig chosen = nullptr;
	for (int pass = 0; pass < 2 && !chosen; pass++) {
		for (EGLConfig config : configs) {
			if (VisualID(config_attribute(config, EGL_NATIVE_VISUAL_ID)) != visual) {
				continue;
			}
			if (pass == 0 && config_attribute(config, EGL_ALPHA_SIZE) != p_descriptor->cAlphaBits) {
				continue;
			}
			chosen = config;
			break;
		}
	}
	if (!chosen) {
		w32::fail(ERROR_INVALID_PIXEL_FORMAT);
		return 0;
	}
	return config_attribute(chosen, EGL_CONFIG_ID);
}

BOOL SetPixelFormat(HDC p_dc, int p_format, const PIXELFORMATDESCRIPTOR *) {
	const HWND hwnd = w32::window_of_dc(p_dc);
	const Window xwindow = Window(w32::x_window(hwnd));
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	if (!hwnd) {
		return w32::fail(ERROR_INVALID_WINDOW_HANDLE);
	}
	if (display_for_gl() == EGL_NO_DISPLAY || p_format <= 0) {
		return w32::fail(ERROR_INVALID_PIXEL_FORMAT);
	}
	const std::map<HWND, GLSurface>::iterator found = surfaces.find(hwnd);
	if (found != surfaces.end()) {
		return found->second.format == p_format ? TRUE : w32::fail(ERROR_INVALID_PIXEL_FORMAT);
	}
	const EGLConfig config = config_by_id(p_format);
	if (!config) {
		return w32::fail(ERROR_INVALID_PIXEL_FORMAT);
	}
	GLSurface surface;
	surface.format = p_format;
	surface.config = config;
	surface.xwindow = xwindow;
	surfaces[hwnd] = surface;
	return TRUE;
}

BOOL SwapBuffers(HDC p_dc) {
	const HWND hwnd = w32::window_of_dc(p_dc);
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	GLSurface *surface = surface_of(hwnd);
	if (!surface || surface->surface == EGL_NO_SURFACE) {
		return w32::fail(ERROR_INVALID_PIXEL_FORMAT);
	}
	return eglSwapBuffers(egl_display, surface->surface) ? TRUE : w32::fail(ERROR_INVALID_OPERATION);
}

HGLRC wglCreateContext(HDC p_dc) {
	const EGLint attributes[] = { EGL_NONE };
	return create_context(p_dc, nullptr, attributes);
}

BOOL wglMakeCurrent(HDC p_dc, HGLRC p_context) {
	const HWND hwnd = w32::window_of_dc(p_dc);
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	if (!p_context) {
		if (egl_display != EGL_NO_DISPLAY) {
			eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		}
		return TRUE;
	}
	GLSurface *surface = surface_of(hwnd);
	if (!surface || display_for_gl() == EGL_NO_DISPLAY) {
		return w32::fail(ERROR_INVALID_PIXEL_FORMAT);
	}
	GLContext *context = static_cast<GLContext *>(p_context);
	if (!contexts.count(context)) {
		return w32::fail(ERROR_INVALID_HANDLE);
	}
	const EGLSurface egl_surface = window_surface(*surface);
	if (egl_surface == EGL_NO_SURFACE || !eglMakeCurrent(egl_display, egl_surface, egl_surface, context->context)) {
		return w32::fail(ERROR_INVALID_OPERATION);
	}
	return TRUE;
}

BOOL wglDeleteContext(HGLRC p_context) {
	std::lock_guard<std::recursive_mutex> guard(gl_lock);
	GLContext *context = static_cast<GLContext *>(p_context);
	if (!context || !contexts.count(context)) {
		return w32::fail(ERROR_INVALID_HANDLE);
	}
	contexts.erase(context);
	if (egl_display != EGL_NO_DISPLAY) {
		if (eglGetCurrentContext() == context->context) {
			eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		}
		eglDestroyContext(egl_display, context->context);
	}
	delete context;
	return TRUE;
}

FARPROC wglGetProcAddress(const char *p_name) {
	if (!p_name) {
		return nullptr;
	}
	const std::string limit = driver_limit();
	if (strcmp(p_name, "wglCreateContextAttribsARB") == 0) {
		return limit == "legacy" ? nullptr : (FARPROC)&wgl_create_context_attribs;
	}
	if (strcmp(p_name, "wglSwapIntervalEXT") == 0) {
		return limit == "legacy" || limit == "no_swap_control" ? nullptr : (FARPROC)&wgl_swap_interval;
	}
	return gl_function(p_name);
}
