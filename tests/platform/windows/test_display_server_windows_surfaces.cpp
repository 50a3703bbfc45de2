#include "platform/windows/display_server_windows.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/variant/array.h"
#include "platform/windows/gl_manager_windows_angle.h"
#include "platform/windows/gl_manager_windows_native.h"
#include "platform/windows/w32/w32_gl.h"
#include "platform/windows/w32/w32_ole.h"
#include "tests/support/test_os.h"
#include "tests/support/xvfb_test.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

typedef void (*PFNGLCLEARCOLOR)(float, float, float, float);
typedef void (*PFNGLCLEAR)(unsigned);
typedef void (*PFNGLFINISH)();
constexpr unsigned GL_COLOR_BUFFER_BIT_VALUE = 0x4000;

// The gl entry points, as a renderer gets them.
struct GL {
	PFNGLGETSTRING GetString = nullptr;
	PFNGLCLEARCOLOR ClearColor = nullptr;
	PFNGLCLEAR Clear = nullptr;
	PFNGLFINISH Finish = nullptr;

	GL() {
		const HMODULE module = LoadLibraryW(u"opengl32.dll");
		GetString = (PFNGLGETSTRING)GetProcAddress(module, "glGetString");
		ClearColor = (PFNGLCLEARCOLOR)GetProcAddress(module, "glClearColor");
		Clear = (PFNGLCLEAR)GetProcAddress(module, "glClear");
		Finish = (PFNGLFINISH)GetProcAddress(module, "glFinish");
	}

	std::string string(unsigned p_name) const {
		const unsigned char *text = GetString ? GetString(p_name) : nullptr;
		return text ? reinterpret_cast<const char *>(text) : "";
	}

	// Major * 10000 + minor of the current context, as the probe reads it.
	int version() const {
		const std::string text = string(W32_GL_VERSION);
		const Dictionary info = wgl_version_info(text.empty() ? nullptr : text.c_str(), "", "");
		return info["version"];
	}
};

// A scoped ORVEX_W32_OPENGL (the stand-in's poorer drivers).
class DriverLimit {
public:
	explicit DriverLimit(const char *p_limit) { setenv("ORVEX_W32_OPENGL", p_limit, 1); }
	~DriverLimit() { unsetenv("ORVEX_W32_OPENGL"); }
};

class SurfacesTest : public XvfbTest {
protected:
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	DisplayServerWindows *ds = nullptr;

	void SetUp() override {
		XvfbTest::SetUp();
		if (IsSkipped()) {
			return;
		}
		if (!Engine::get_singleton()) {
			engine = memnew(Engine);
		}
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
	}

	void TearDown() override {
		if (ds) {
			memdelete(ds);
			ds = nullptr;
		}
		if (settings) {
			memdelete(settings);
		}
		if (engine) {
			memdelete(engine);
		}
	}

	void set(const char *p_name, const Variant &p_value) { ProjectSettings::get_singleton()->set_setting(p_name, p_value); }

	DisplayServerWindows *create(const String &p_driver, Error &r_error, DisplayServer::VSyncMode p_vsync = DisplayServer::VSYNC_ENABLED) {
		DisplayServer *created = DisplayServerWindows::create_func(p_driver, DisplayServer::WINDOW_MODE_WINDOWED, p_vsync, 0, nullptr, Vector2i(64, 48), DisplayServer::SCREEN_PRIMARY, 0, 0, r_error);
		return dynamic_cast<DisplayServerWindows *>(created);
	}

	// The colour at the middle of a window's X contents, 0xRRGGBB.
	static unsigned long window_pixel(HWND p_hwnd) {
		Display *display = static_cast<Display *>(W32GetNativeDisplay());
		const Window window = Window(W32GetNativeWindow(p_hwnd));
		XSync(display, False);
		XImage *image = XGetImage(display, window, 32, 24, 1, 1, AllPlanes, ZPixmap);
		if (!image) {
			return ~0ul;
		}
		const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
		XDestroyImage(image);
		return pixel;
	}
};

TEST_F(SurfacesTest, OpenGL3GivesTheMainWindowACurrentCoreContextThatPresents) {
	Error err = FAILED;
	ds = create("opengl3", err);
	ASSERT_NE(ds, nullptr);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(ds->get_rendering_driver(), "opengl3");
	ASSERT_NE(ds->get_gl_native_manager(), nullptr);
	EXPECT_EQ(ds->get_gl_angle_manager(), nullptr);

	const GL gl;
	EXPECT_GE(gl.version(), 30003) << gl.string(W32_GL_VERSION);
	EXPECT_NE(ds->window_get_native_handle(DisplayServer::OPENGL_CONTEXT), 0);
	const HWND hwnd = ds->window_get_hwnd(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::WINDOW_VIEW), int64_t(intptr_t(GetDC(hwnd))));
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::EGL_DISPLAY), 0);

	// What is drawn reaches the window when it is presented.
	ds->gl_window_make_current(DisplayServer::MAIN_WINDOW_ID);
	gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
	gl.Clear(GL_COLOR_BUFFER_BIT_VALUE);
	ds->swap_buffers();
	EXPECT_EQ(window_pixel(hwnd), 0xFF0000ul);
	gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
	gl.Clear(GL_COLOR_BUFFER_BIT_VALUE);
	EXPECT_TRUE(SwapBuffers(GetDC(hwnd)));
	EXPECT_EQ(window_pixel(hwnd), 0x0000FFul);

	// Released, nothing is current; made current again, it draws again.
	ds->release_rendering_thread();
	EXPECT_EQ(gl.string(W32_GL_VERSION), "");
	ds->gl_window_make_current(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_NE(gl.string(W32_GL_VERSION), "");
}

TEST_F(SurfacesTest, VSyncModeFollowsTheRequestPerWindow) {
	Error err = FAILED;
	ds = create("opengl3", err, DisplayServer::VSYNC_DISABLED);
	ASSERT_NE(ds, nullptr);
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_DISABLED);
	ds->window_set_vsync_mode(DisplayServer::VSYNC_ADAPTIVE);
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	ds->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED);
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_DISABLED);

	const DisplayServer::WindowID sub = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 40, 30));
	ASSERT_NE(sub, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(ds->window_get_vsync_mode(sub), DisplayServer::VSYNC_ENABLED);
	EXPECT_EQ(ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID), DisplayServer::VSYNC_DISABLED);
}

TEST_F(SurfacesTest, WithoutSwapControlVSyncWarnsOnceAndStaysAsItWas) {
	const DriverLimit limit("no_swap_control");
	ErrorCapture capture;
	Error err = FAILED;
	ds = create("opengl3", err);
	ASSERT_NE(ds, nullptr);
	ds->window_set_vsync_mode(DisplayServer::VSYNC_ENABLED);
	ds->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED);
	size_t warnings = 0;
	for (const std::string &line : capture.lines()) {
		warnings += line.find("Could not set V-Sync mode, as changing V-Sync mode is not supported by the graphics driver.") != std::string::npos;
	}
	EXPECT_EQ(warnings, 1u);
	// The window's wish was never recorded.
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_DISABLED);
}

TEST_F(SurfacesTest, SubWindowsShareTheFirstContextAndLoseTheirSurfaceFirst) {
	Error err = FAILED;
	ds = create("opengl3", err);
	ASSERT_NE(ds, nullptr);
	const int64_t context = ds->window_get_native_handle(DisplayServer::OPENGL_CONTEXT);
	const DisplayServer::WindowID a = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 40, 30));
	const DisplayServer::WindowID b = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(60, 10, 40, 30));
	ASSERT_NE(a, DisplayServer::INVALID_WINDOW_ID);
	ASSERT_NE(b, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::OPENGL_CONTEXT, a), context);
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::OPENGL_CONTEXT, b), context);

	const GL gl;
	ds->show_window(a);
	ds->gl_window_make_current(a);
	gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
	gl.Clear(GL_COLOR_BUFFER_BIT_VALUE);
	ds->swap_buffers();
	const HWND hwnd_a = ds->window_get_hwnd(a);
	Display *display = static_cast<Display *>(W32GetNativeDisplay());
	XSync(display, False);
	XImage *image = XGetImage(display, Window(W32GetNativeWindow(hwnd_a)), 5, 5, 1, 1, AllPlanes, ZPixmap);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x00FF00ul);
	XDestroyImage(image);

	// The current window goes: another is made current without a detach.
	ds->delete_sub_window(a);
	ds->gl_window_make_current(b);
	EXPECT_GE(gl.version(), 30003);
	ds->gl_window_make_current(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_GE(gl.version(), 30003);
}

TEST_F(SurfacesTest, ProbeReadsTheNativeDriverAndLeavesNothingBehind) {
	// The probe needs the display the main window class opens.
	Error err = FAILED;
	ds = create("dummy", err);
	ASSERT_NE(ds, nullptr);
	const Dictionary info = detect_wgl_version();
	EXPECT_GE(int(info["version"]), 30003);
	EXPECT_FALSE(String(info["vendor"]).is_empty());
	EXPECT_FALSE(String(info["name"]).is_empty());
	const GL gl;
	EXPECT_EQ(gl.string(W32_GL_VERSION), "") << "the probe left a context current";
	// The class is gone: it can be registered again.
	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(WNDCLASSEXW);
	wc.lpfnWndProc = DefWindowProcW;
	wc.lpszClassName = u"EngineWGLDetect";
	EXPECT_NE(RegisterClassExW(&wc), 0);
	UnregisterClassW(u"EngineWGLDetect", nullptr);

	// A driver without the 3.3 context entry point reads as version 0.
	const DriverLimit legacy("legacy");
	const Dictionary old = detect_wgl_version();
	EXPECT_EQ(int(old["version"]), 0);
	EXPECT_EQ(String(old["vendor"]), "");
	EXPECT_EQ(String(old["name"]), "");
}

TEST_F(SurfacesTest, ProbeTextsBecomeVersionVendorAndName) {
	struct Case {
		const char *version;
		const char *vendor;
		const char *renderer;
		int expected_version;
		const char *expected_vendor;
		const char *expected_name;
	};
	const Case cases[] = {
		{ "4.6.0 NVIDIA 551.23", "NVIDIA Corporation", "NVIDIA GeForce GTX 1060/PCIe/SSE2", 40006, "NVIDIA", "NVIDIA GeForce GTX 1060" },
		{ "OpenGL ES 3.2 Mesa 22.3.6", " Mesa ", " llvmpipe ", 30002, "Mesa", "llvmpipe" },
		{ "OpenGL ES-CM 1.1", "X", "Y", 10001, "X", "Y" },
		{ "3", "V", "N", 30000, "V", "N" },
		{ "garbage", "V", "N", 0, "V", "N" },
		{ nullptr, "V", "N", 0, "", "" },
	};
	for (const Case &c : cases) {
		const Dictionary info = wgl_version_info(c.version, c.vendor, c.renderer);
		EXPECT_EQ(int(info["version"]), c.expected_version) << (c.version ? c.version : "null");
		EXPECT_EQ(String(info["vendor"]), c.expected_vendor);
		EXPECT_EQ(String(info["name"]), c.expected_name);
	}
}

TEST_F(SurfacesTest, AnOldNativeDriverSwitchesToTheESContexts) {
	const DriverLimit legacy("legacy");
	ErrorCapture capture;
	Error err = FAILED;
	ds = create("opengl3", err);
	ASSERT_NE(ds, nullptr);
	ASSERT_EQ(err, OK);
	EXPECT_TRUE(capture.contains("Your video card drivers seem not to support the required OpenGL 3.3 version, switching to ANGLE."));
	EXPECT_EQ(ds->get_rendering_driver(), "opengl3_angle");
	ASSERT_NE(ds->get_gl_angle_manager(), nullptr);
	EXPECT_EQ(ds->get_gl_native_manager(), nullptr);
	EXPECT_NE(ds->window_get_native_handle(DisplayServer::OPENGL_CONTEXT), 0);
	EXPECT_NE(ds->window_get_native_handle(DisplayServer::EGL_DISPLAY), 0);
	EXPECT_NE(ds->window_get_native_handle(DisplayServer::EGL_CONFIG), 0);
	EXPECT_EQ(eglGetCurrentContext(), ds->get_gl_angle_manager()->get_context(DisplayServer::MAIN_WINDOW_ID));

	ds->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED);
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_DISABLED);
	// A resize keeps the window's context current.
	ds->window_set_size(Vector2i(80, 60));
	EXPECT_EQ(eglGetCurrentContext(), ds->get_gl_angle_manager()->get_context(DisplayServer::MAIN_WINDOW_ID));
	ds->swap_buffers();
}

TEST_F(SurfacesTest, ForcedDevicesSwitchToTheESContexts) {
	Array devices;
	Dictionary entry;
	entry["vendor"] = "MESA";
	entry["name"] = "*";
	devices.push_back(entry);
	set("rendering/gl_compatibility/force_angle_on_devices", devices);
	ErrorCapture capture;
	Error err = FAILED;
	ds = create("opengl3", err);
	ASSERT_NE(ds, nullptr);
	EXPECT_EQ(ds->get_rendering_driver(), "opengl3_angle");
	EXPECT_TRUE(capture.contains("Your video card drivers are known to have low quality OpenGL 3.3 support, switching to ANGLE."));
}

TEST_F(SurfacesTest, WithoutAUsableNativeDriverConstructionFailsAsTheSettingsSay) {
	set("rendering/gl_compatibility/fallback_to_angle", false);
	{
		// The native manager starts, but its first window gets no 3.3 context.
		const DriverLimit legacy("legacy");
		ErrorCapture capture;
		Error err = OK;
		EXPECT_EQ(create("opengl3", err), nullptr);
		EXPECT_EQ(err, ERR_UNAVAILABLE);
		EXPECT_TRUE(capture.contains("Failed to create native OpenGL window."));
	}
	{
		const DriverLimit none("none");
		Error err = OK;
		EXPECT_EQ(create("opengl3", err), nullptr);
		EXPECT_EQ(err, ERR_UNAVAILABLE);
	}
	// The device drivers' OpenGL fallback lands on native OpenGL.
	Error err = FAILED;
	ds = create("vulkan", err);
	ASSERT_NE(ds, nullptr);
	EXPECT_EQ(ds->get_rendering_driver(), "opengl3");
}

TEST_F(SurfacesTest, RequestedESContextsDrawAndSubWindowsGetTheirOwnSurface) {
	Error err = FAILED;
	ds = create("opengl3_angle", err);
	ASSERT_NE(ds, nullptr);
	ASSERT_EQ(err, OK);
	GLManagerANGLE_Windows *manager = ds->get_gl_angle_manager();
	ASSERT_NE(manager, nullptr);
	const DisplayServer::WindowID sub = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 40, 30));
	ASSERT_NE(sub, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(manager->get_context(sub), manager->get_context(DisplayServer::MAIN_WINDOW_ID));
	ds->gl_window_make_current(sub);
	EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW) != EGL_NO_SURFACE, true);
	ds->delete_sub_window(sub);
	EXPECT_EQ(manager->get_context(sub), EGL_NO_CONTEXT);
	ds->gl_window_make_current(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(eglGetCurrentContext(), manager->get_context(DisplayServer::MAIN_WINDOW_ID));
}

TEST_F(SurfacesTest, DummyDriverHasNoSurfacesAndAnswersVSyncEnabled) {
	Error err = FAILED;
	ds = create("dummy", err, DisplayServer::VSYNC_DISABLED);
	ASSERT_NE(ds, nullptr);
	EXPECT_EQ(ds->get_gl_native_manager(), nullptr);
	EXPECT_EQ(ds->get_gl_angle_manager(), nullptr);
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	ds->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED);
	EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::OPENGL_CONTEXT), 0);
	ds->swap_buffers();
	ds->release_rendering_thread();
	EXPECT_FALSE(ds->is_window_transparency_available());
	set("display/window/per_pixel_transparency/allowed", true);
	EXPECT_TRUE(ds->is_window_transparency_available());
}

TEST_F(SurfacesTest, TheFirstDropCallbackRegistersTheWindowsDropTargetUntilTheWindowGoes) {
	Error err = FAILED;
	ds = create("dummy", err);
	ASSERT_NE(ds, nullptr);
	const DisplayServer::WindowID sub = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 40, 30));
	const HWND hwnd = ds->window_get_hwnd(sub);
	EXPECT_EQ(W32GetDropTarget(hwnd), nullptr);
	ds->window_set_drop_files_callback(Callable(), sub);
	IDropTarget *target = W32GetDropTarget(hwnd);
	ASSERT_NE(target, nullptr);
	// A later callback keeps the one target.
	ds->window_set_drop_files_callback(Callable(), sub);
	EXPECT_EQ(W32GetDropTarget(hwnd), target);
	ds->delete_sub_window(sub);
	EXPECT_EQ(W32GetDropTarget(hwnd), nullptr);
}

} // namespace
