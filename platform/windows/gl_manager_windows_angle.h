// The GL ES context manager of the "opengl3_angle" driver, and the probe of
// the native OpenGL driver that decides between it and the native manager.
//
// The ES contexts are the generic EGL manager's; this class names the EGL
// platform (the windows' X display, OpenGL ES 3) and turns window handles
// into the native windows EGL takes. Same threading as EGLManager.
#pragma once

#include "core/variant/dictionary.h"
#include "drivers/egl/egl_manager.h"
#include "platform/windows/w32/w32.h"

class GLManagerANGLE_Windows : public EGLManager {
protected:
	const char *get_platform_extension_name() const override;
	EGLenum get_platform_enum() const override;
	EGLenum get_client_api() const override;
	LocalVector<EGLAttrib> get_display_attributes() const override;
	LocalVector<EGLint> get_context_attributes() const override;

public:
	// A surface for the window behind p_hwnd on the windows' display
	// (p_display is ignored: the windows have only the one).
	Error window_create(int p_window_id, void *p_display, HWND p_hwnd, int p_width, int p_height);
	// After a resize: the window's context current, native rendering done.
	void window_resize(int p_window_id, int p_width, int p_height);

	GLManagerANGLE_Windows() {}
	~GLManagerANGLE_Windows() override {}
};

// The native OpenGL driver's version (major * 10000 + minor), vendor and
// renderer ("version", "vendor", "name"), read in a hidden window with a 3.3
// core context; version 0 and empty texts when it cannot be read. Leaves no
// context current and no window or class behind.
Dictionary detect_wgl_version();

// The probe's reading of the driver's strings (exposed for tests).
Dictionary wgl_version_info(const char *p_version, const char *p_vendor, const char *p_renderer);
