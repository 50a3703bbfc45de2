#include "platform/windows/display_server_windows.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/variant/array.h"
#include "platform/windows/gl_manager_windows_angle.h"
#include "platform/windows/gl_manager_windows_native.h"
#include "platform/windows/w32/w32_gl.h"
#include "platform/windows/w32/w32_ole.h"
#include "tests/support/recording_callable.h"
#include "tests/support/test_os.h"
#include "tests/support/xvfb_test.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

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

TEST_F(SurfacesTest, DeviceNumberEntriesCompareWithTheAdaptersNumbers) {
	// Without a registry or management service the adapter's numbers read
	// (0, 0): only an entry of zeros (leading zeros and "x" ignored) matches.
	struct Case {
		const char *vendor;
		const char *name;
		const char *driver;
	};
	const Case cases[] = {
		{ "0x10DE", "0x1C82", "opengl3" },
		{ "0x0000", "0x1C82", "opengl3" },
		{ "0x0000", "0x00", "opengl3_angle" },
	};
	for (const Case &c : cases) {
		Array devices;
		Dictionary entry;
		entry["vendor"] = c.vendor;
		entry["name"] = c.name;
		devices.push_back(entry);
		set("rendering/gl_compatibility/force_angle_on_devices", devices);
		Error err = FAILED;
		ds = create("opengl3", err);
		ASSERT_NE(ds, nullptr) << c.vendor << " " << c.name;
		EXPECT_EQ(ds->get_rendering_driver(), c.driver) << c.vendor << " " << c.name;
		memdelete(ds);
		ds = nullptr;
	}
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

// Another X client dragging a file list onto a window.
class XdndSource {
	Display *display = nullptr;
	Window source = 0;
	Window target = 0;
	std::string uri_list;

	Atom atom(const char *p_name) const { return XInternAtom(display, p_name, False); }

	void send(const char *p_type, long p_1, long p_2, long p_3, long p_4) {
		XEvent e = {};
		e.xclient.type = ClientMessage;
		e.xclient.window = target;
		e.xclient.message_type = atom(p_type);
		e.xclient.format = 32;
		e.xclient.data.l[0] = long(source);
		e.xclient.data.l[1] = p_1;
		e.xclient.data.l[2] = p_2;
		e.xclient.data.l[3] = p_3;
		e.xclient.data.l[4] = p_4;
		XSendEvent(display, target, False, NoEventMask, &e);
		XFlush(display);
	}

public:
	// Replies seen: XdndStatus accept bits, then the XdndFinished one.
	std::vector<long> statuses;
	long finished = -1;

	XdndSource(Window p_target, std::string p_uri_list) :
			target(p_target), uri_list(std::move(p_uri_list)) {
		display = XOpenDisplay(nullptr);
		source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
		XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);
	}
	~XdndSource() {
		XDestroyWindow(display, source);
		XCloseDisplay(display);
	}

	bool target_is_aware() {
		Atom type = None;
		int format = 0;
		unsigned long count = 0, rest = 0;
		unsigned char *data = nullptr;
		const bool aware = XGetWindowProperty(display, target, atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &rest, &data) == Success && count == 1 && *reinterpret_cast<long *>(data) == 5;
		if (data) {
			XFree(data);
		}
		return aware;
	}

	void enter(const char *p_type) { send("XdndEnter", 5L << 24, long(atom(p_type)), 0, 0); }
	void position(int p_x, int p_y) { send("XdndPosition", 0, (long(p_x) << 16) | p_y, CurrentTime, long(atom("XdndActionCopy"))); }
	void drop() { send("XdndDrop", 0, CurrentTime, 0, 0); }
	void leave() { send("XdndLeave", 0, 0, 0, 0); }

	// Answers the target's requests and collects its replies.
	void serve() {
		while (XPending(display) > 0) {
			XEvent e;
			XNextEvent(display, &e);
			if (e.type == SelectionRequest) {
				const XSelectionRequestEvent &r = e.xselectionrequest;
				XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(uri_list.data()), int(uri_list.size()));
				XEvent reply = {};
				reply.xselection.type = SelectionNotify;
				reply.xselection.requestor = r.requestor;
				reply.xselection.selection = r.selection;
				reply.xselection.target = r.target;
				reply.xselection.property = r.property;
				reply.xselection.time = r.time;
				XSendEvent(display, r.requestor, False, NoEventMask, &reply);
				XFlush(display);
			} else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
				statuses.push_back(e.xclient.data.l[1] & 1);
			} else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
				finished = e.xclient.data.l[1] & 1;
			}
		}
	}
};

TEST_F(SurfacesTest, FilesDraggedFromAnotherXClientReachTheDropCallback) {
	Error err = FAILED;
	ds = create("dummy", err);
	ASSERT_NE(ds, nullptr);
	std::vector<std::vector<String>> drops;
	const Callable callback = recorder([&drops](const Variant &p_files) {
		const PackedStringArray files = p_files;
		std::vector<String> list;
		for (int i = 0; i < files.size(); i++) {
			list.push_back(files[i]);
		}
		drops.push_back(list);
	});
	const Window target = Window(W32GetNativeWindow(ds->window_get_hwnd(DisplayServer::MAIN_WINDOW_ID)));
	XdndSource source(target, "# a comment\r\nfile:///tmp/one.txt\r\nhttp://example.org/skipped\r\nfile://host/tmp/two%20words.txt\r\n");
	EXPECT_FALSE(source.target_is_aware());
	ds->window_set_drop_files_callback(callback);
	EXPECT_TRUE(source.target_is_aware());

	auto pump_until = [&](const std::function<bool()> &p_done) {
		for (int i = 0; i < 200 && !p_done(); i++) {
			ds->process_events();
			source.serve();
			usleep(5000);
		}
		return p_done();
	};
	// Something else than files is refused.
	source.enter("text/plain");
	source.position(10, 10);
	ASSERT_TRUE(pump_until([&] { return source.statuses.size() == 1; }));
	EXPECT_EQ(source.statuses[0], 0);
	source.leave();

	source.enter("text/uri-list");
	source.position(12, 14);
	source.position(13, 15);
	ASSERT_TRUE(pump_until([&] { return source.statuses.size() == 3; }));
	EXPECT_EQ(source.statuses[1], 1);
	EXPECT_EQ(source.statuses[2], 1);
	source.drop();
	ASSERT_TRUE(pump_until([&] { return source.finished >= 0; }));
	EXPECT_EQ(source.finished, 1);
	ASSERT_EQ(drops.size(), 1u);
	EXPECT_EQ(drops[0], (std::vector<String>{ "/tmp/one.txt", "/tmp/two words.txt" }));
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
