#include "platform/windows/gl_manager_windows_angle.h"

#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"
#include "platform/windows/gl_manager_windows_native.h"
#include "platform/windows/w32/w32_gl.h"

#include <cstdio>
#include <cstring>

// --- The ES context manager -----------------------------------------------------------------

const char *GLManagerANGLE_Windows::get_platform_extension_name() const {
	return "EGL_KHR_platform_x11";
}

EGLenum GLManagerANGLE_Windows::get_platform_enum() const {
	return EGL_PLATFORM_X11_KHR;
}

EGLenum GLManagerANGLE_Windows::get_client_api() const {
	return EGL_OPENGL_ES_API;
}

LocalVector<EGLAttrib> GLManagerANGLE_Windows::get_display_attributes() const {
	LocalVector<EGLAttrib> attributes;
	attributes.push_back(EGL_NONE);
	return attributes;
}

LocalVector<EGLint> GLManagerANGLE_Windows::get_context_attributes() const {
	LocalVector<EGLint> attributes;
	attributes.push_back(EGL_CONTEXT_CLIENT_VERSION);
	attributes.push_back(3);
	attributes.push_back(EGL_NONE);
	return attributes;
}

Error GLManagerANGLE_Windows::window_create(int p_window_id, void *p_display, HWND p_hwnd, int p_width, int p_height) {
	(void)p_display;
	// EGL reads the X window through the pointer at once.
	unsigned long xwindow = W32GetNativeWindow(p_hwnd);
	ERR_FAIL_COND_V(xwindow == 0, ERR_INVALID_PARAMETER);
	return EGLManager::window_create(p_window_id, W32GetNativeDisplay(), &xwindow, p_width, p_height);
}

void GLManagerANGLE_Windows::window_resize(int p_window_id, int p_width, int p_height) {
	(void)p_width;
	(void)p_height;
	window_make_current(p_window_id);
	eglWaitNative(EGL_CORE_NATIVE_ENGINE);
}

// --- The native driver probe ----------------------------------------------------------------

Dictionary wgl_version_info(const char *p_version, const char *p_vendor, const char *p_renderer) {
	Dictionary info;
	info["version"] = 0;
	info["vendor"] = String();
	info["name"] = String();
	if (!p_version) {
		return info;
	}
	String vendor;
	vendor.append_utf8(p_vendor ? p_vendor : "");
	String renderer;
	renderer.append_utf8(p_renderer ? p_renderer : "");
	vendor = vendor.strip_edges().trim_suffix(" Corporation");
	renderer = renderer.strip_edges().trim_suffix("/PCIe/SSE2");

	const char *version = p_version;
	for (const char *prefix : { "OpenGL ES-CM ", "OpenGL ES-CL ", "OpenGL ES ", "OpenGL SC " }) {
		const size_t length = strlen(prefix);
		if (strncmp(version, prefix, length) == 0) {
			version += length;
			break;
		}
	}
	int major = 0;
	int minor = 0;
	if (sscanf(version, "%d.%d", &major, &minor) < 2) {
		// What was read stays; the rest is 0.
	}
	print_verbose(vformat("Native OpenGL API detected: %d.%d: %s - %s", major, minor, vendor, renderer));
	info["vendor"] = vendor;
	info["name"] = renderer;
	info["version"] = major * 10000 + minor;
	return info;
}

Dictionary detect_wgl_version() {
	Dictionary info = wgl_version_info(nullptr, nullptr, nullptr);
	const HMODULE module = LoadLibraryW(u"opengl32.dll");
	if (!module) {
		return info;
	}
	const PFNWGLCREATECONTEXT create_context = (PFNWGLCREATECONTEXT)GetProcAddress(module, "wglCreateContext");
	const PFNWGLMAKECURRENT make_current = (PFNWGLMAKECURRENT)GetProcAddress(module, "wglMakeCurrent");
	const PFNWGLDELETECONTEXT delete_context = (PFNWGLDELETECONTEXT)GetProcAddress(module, "wglDeleteContext");
	const PFNWGLGETPROCADDRESS get_proc_address = (PFNWGLGETPROCADDRESS)GetProcAddress(module, "wglGetProcAddress");
	if (!create_context || !make_current || !delete_context || !get_proc_address) {
		return info;
	}

	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(WNDCLASSEXW);
	wc.lpfnWndProc = DefWindowProcW;
	wc.lpszClassName = u"EngineWGLDetect";
	RegisterClassExW(&wc);
	const HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, u"EngineWGLDetect", u"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
	const HDC dc = hwnd ? GetDC(hwnd) : nullptr;
	HGLRC legacy = nullptr;
	if (dc) {
		const PIXELFORMATDESCRIPTOR &descriptor = GLManagerNative_Windows::pixel_format_descriptor();
		SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor);
		legacy = create_context(dc);
	}
	if (legacy && make_current(dc, legacy)) {
		const PFNWGLCREATECONTEXTATTRIBSARB create_context_attribs = (PFNWGLCREATECONTEXTATTRIBSARB)get_proc_address("wglCreateContextAttribsARB");
		const HGLRC core = create_context_attribs ? create_context_attribs(dc, nullptr, GLManagerNative_Windows::core_context_attributes()) : nullptr;
		if (core && make_current(dc, core)) {
			const PFNGLGETSTRING get_string = (PFNGLGETSTRING)GetProcAddress(module, "glGetString");
			const char *version = get_string ? reinterpret_cast<const char *>(get_string(W32_GL_VERSION)) : nullptr;
			if (version) {
				info = wgl_version_info(version, reinterpret_cast<const char *>(get_string(W32_GL_VENDOR)), reinterpret_cast<const char *>(get_string(W32_GL_RENDERER)));
			}
		}
		if (core) {
			make_current(dc, nullptr);
			delete_context(core);
		}
	}
	if (legacy) {
		make_current(dc, nullptr);
		delete_context(legacy);
	}
	if (dc) {
		ReleaseDC(hwnd, dc);
	}
	if (hwnd) {
		DestroyWindow(hwnd);
	}
	UnregisterClassW(u"EngineWGLDetect", nullptr);
	return info;
}
