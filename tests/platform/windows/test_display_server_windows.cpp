#include "platform/windows/display_server_windows.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "platform/windows/w32/w32_clipboard.h"
#include "tests/support/recording_callable.h"
#include "tests/support/test_os.h"
#include "tests/support/xvfb_test.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

void register_classes_once() {
	if (ClassDB::class_exists("InputEventKey")) {
		return;
	}
	if (!ClassDB::class_exists("Object")) {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
	}
	register_input_event_classes();
	ClassDB::register_abstract_class<InputMap>();
	ClassDB::register_abstract_class<Input>();
}

// Engine, settings and the input singleton the display server feeds.
class InputWorld {
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;

public:
	InputWorld() {
		register_classes_once();
		if (!Engine::get_singleton()) {
			engine = memnew(Engine);
		}
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
		if (!InputMap::get_singleton()) {
			map = memnew(InputMap);
		}
		if (!Input::get_singleton()) {
			input = memnew(Input);
		}
		Input::get_singleton()->set_use_accumulated_input(false);
	}
	~InputWorld() {
		if (input) {
			memdelete(input);
		}
		if (map) {
			memdelete(map);
		}
		if (settings) {
			memdelete(settings);
		}
		if (engine) {
			memdelete(engine);
		}
	}
};

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

DisplayServer *create(const String &p_driver, Error &r_error, const Vector2i &p_size = Vector2i(640, 480)) {
	return DisplayServerWindows::create_func(p_driver, DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, p_size, DisplayServer::SCREEN_PRIMARY, 0, 0, r_error);
}

TEST(DisplayServerWindowsTest, WithoutADisplayEveryDriverFailsUnavailable) {
	InputWorld world;
	const char *old = getenv("DISPLAY");
	const std::string saved = old ? old : "";
	unsetenv("DISPLAY");
	for (const char *driver : { "dummy", "vulkan", "opengl3" }) {
		Error err = OK;
		EXPECT_EQ(create(driver, err), nullptr) << driver;
		EXPECT_EQ(err, ERR_UNAVAILABLE) << driver;
	}
	if (old) {
		setenv("DISPLAY", saved.c_str(), 1);
	}
}

class DisplayServerWindowsXTest : public XvfbTest {
protected:
	std::unique_ptr<InputWorld> world;
	DisplayServerWindows *ds = nullptr;
	std::vector<Ref<InputEvent>> events;
	std::vector<int> window_events;

	void SetUp() override {
		XvfbTest::SetUp();
		if (IsSkipped()) {
			return;
		}
		world = std::make_unique<InputWorld>();
		Error err = FAILED;
		ds = dynamic_cast<DisplayServerWindows *>(create("dummy", err));
		ASSERT_NE(ds, nullptr);
		ASSERT_EQ(err, OK);
		ds->window_set_input_event_callback(recorder([this](const Variant &p_event) { events.push_back(Ref<InputEvent>(Object::cast_to<InputEvent>(p_event.operator Object *()))); }));
		ds->window_set_window_event_callback(recorder([this](const Variant &p_event) { window_events.push_back(int(p_event)); }));
	}

	void TearDown() override {
		if (ds) {
			memdelete(ds);
		}
		world.reset();
	}

	HWND main_hwnd() const { return ds->window_get_hwnd(DisplayServer::MAIN_WINDOW_ID); }

	void post(UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
		ASSERT_TRUE(PostMessageW(main_hwnd(), p_message, p_wparam, p_lparam));
	}

	// Pumps until the predicate holds, up to about a second.
	bool pump_until(const std::function<bool()> &p_done) {
		for (int i = 0; i < 100; i++) {
			ds->process_events();
			if (p_done()) {
				return true;
			}
			usleep(10000);
		}
		return false;
	}

	template <typename T>
	std::vector<Ref<T>> events_of() const {
		std::vector<Ref<T>> list;
		for (const Ref<InputEvent> &e : events) {
			Ref<T> t = e;
			if (t.is_valid()) {
				list.push_back(t);
			}
		}
		return list;
	}

	bool saw_window_event(DisplayServer::WindowEvent p_event) const {
		for (int e : window_events) {
			if (e == int(p_event)) {
				return true;
			}
		}
		return false;
	}
};

LPARAM key_lparam(unsigned p_scancode, bool p_release = false, bool p_repeat = false) {
	LPARAM l = 1 | (LPARAM(p_scancode) << 16);
	if (p_repeat) {
		l |= LPARAM(1) << 30;
	}
	if (p_release) {
		l |= LPARAM(0xC0000000u);
	}
	return l;
}

TEST_F(DisplayServerWindowsXTest, DummyDriverOpensTheMainWindowCentred) {
	EXPECT_EQ(ds->get_name(), "Windows");
	EXPECT_EQ(ds->get_rendering_driver(), "dummy");
	ASSERT_EQ(ds->get_window_list().size(), 1);
	EXPECT_EQ(ds->get_window_list()[0], DisplayServer::MAIN_WINDOW_ID);
	EXPECT_TRUE(IsWindowVisible(main_hwnd()));
	EXPECT_EQ(ds->window_get_size(), Vector2i(640, 480));
	EXPECT_EQ(ds->screen_get_size(), Vector2i(1280, 1024));
	EXPECT_EQ(ds->window_get_position(), Vector2i(320, 272));
	EXPECT_EQ(ds->tablet_get_driver_count(), 3);
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE), int64_t(intptr_t(main_hwnd())));
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::DISPLAY_HANDLE), 0);
	EXPECT_TRUE(ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS));
	EXPECT_FALSE(ds->has_feature(DisplayServer::FEATURE_VIRTUAL_KEYBOARD));
}

TEST_F(DisplayServerWindowsXTest, FocusArrivesThroughTheActivationTimerNotAtOnce) {
	// The constructor's ShowWindow activated the window synchronously; the
	// focus event waits for the deferred-activation timer.
	EXPECT_FALSE(saw_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN));
	EXPECT_TRUE(pump_until([this] { return saw_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN); }));
	EXPECT_TRUE(ds->window_is_focused());
	EXPECT_EQ(ds->get_focused_window(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(ds->get_focused_process_id(), int64_t(getpid()));
}

TEST_F(DisplayServerWindowsXTest, PostedMessagesBecomeEngineEvents) {
	post(WM_KEYDOWN, 'A', key_lparam(0x1E));
	post(WM_CHAR, 'a', key_lparam(0x1E));
	post(WM_KEYDOWN, 'A', key_lparam(0x1E, false, true));
	post(WM_KEYUP, 'A', key_lparam(0x1E, true));
	post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
	post(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(330, 300));
	post(WM_CLOSE, 0, 0);
	ds->process_events();

	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	ASSERT_EQ(keys.size(), 3u);
	// The key-down and its character are one event.
	EXPECT_TRUE(keys[0]->is_pressed());
	EXPECT_EQ(keys[0]->get_keycode(), KEY_A);
	EXPECT_EQ(keys[0]->get_physical_keycode(), KEY_A);
	EXPECT_EQ(keys[0]->get_unicode(), U'a');
	EXPECT_FALSE(keys[0]->is_echo());
	EXPECT_TRUE(keys[1]->is_echo());
	EXPECT_FALSE(keys[2]->is_pressed());

	const std::vector<Ref<InputEventMouseButton>> buttons = events_of<InputEventMouseButton>();
	ASSERT_EQ(buttons.size(), 3u);
	EXPECT_EQ(buttons[0]->get_button_index(), MOUSE_BUTTON_LEFT);
	EXPECT_TRUE(buttons[0]->is_pressed());
	EXPECT_EQ(buttons[0]->get_position(), Vector2(10, 20));
	// The wheel's screen position becomes a client one; a press and a release.
	EXPECT_EQ(buttons[1]->get_button_index(), MOUSE_BUTTON_WHEEL_UP);
	EXPECT_EQ(buttons[1]->get_position(), Vector2(10, 28));
	EXPECT_TRUE(buttons[1]->is_pressed());
	EXPECT_FALSE(buttons[2]->is_pressed());
	for (const Ref<InputEvent> &e : events) {
		EXPECT_EQ(Ref<InputEventFromWindow>(e)->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	}

	// Closing is only asked for: the window stays.
	EXPECT_TRUE(saw_window_event(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST));
	EXPECT_TRUE(IsWindow(main_hwnd()));
}

TEST_F(DisplayServerWindowsXTest, MouseMotionEntersTheWindowAndReportsRelativeMovement) {
	post(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
	post(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(8, 1));
	post(WM_MOUSELEAVE, 0, 0);
	ds->process_events();
	const std::vector<Ref<InputEventMouseMotion>> moves = events_of<InputEventMouseMotion>();
	ASSERT_EQ(moves.size(), 2u);
	EXPECT_EQ(moves[1]->get_relative(), Vector2(3, -4));
	EXPECT_EQ(moves[1]->get_button_mask(), MOUSE_BUTTON_MASK_LEFT);
	EXPECT_TRUE(moves[1]->is_shift_pressed());
	EXPECT_TRUE(saw_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER));
	EXPECT_TRUE(saw_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT));
}

TEST_F(DisplayServerWindowsXTest, CharactersWithoutAKeyJoinSurrogatesAndDropBrokenOnes) {
	post(WM_CHAR, 0xD83D, 0);
	post(WM_CHAR, 0xDE00, 0);
	post(WM_CHAR, 0xDC00, 0); // A low surrogate alone.
	post(WM_CHAR, VK_LEFT, 0); // Extended keys give no character.
	post(WM_CHAR, 'x', 0);
	ds->process_events();
	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[0]->get_unicode(), char32_t(0x1F600));
	EXPECT_EQ(keys[1]->get_unicode(), U'x');
}

TEST_F(DisplayServerWindowsXTest, ModifierKeysAreNotTheirOwnModifiers) {
	post(WM_KEYDOWN, VK_SHIFT, key_lparam(0x2A));
	post(WM_KEYDOWN, 'B', key_lparam(0x30));
	post(WM_KEYUP, VK_SHIFT, key_lparam(0x2A, true));
	ds->process_events();
	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0]->get_keycode(), KEY_SHIFT);
	EXPECT_FALSE(keys[0]->is_shift_pressed());
	EXPECT_EQ(keys[0]->get_location(), KEY_LOCATION_LEFT);
	EXPECT_TRUE(keys[1]->is_shift_pressed());
	EXPECT_FALSE(keys[2]->is_shift_pressed());
}

TEST_F(DisplayServerWindowsXTest, DroppedEventsProduceNothing) {
	post(WM_KEYDOWN, 'A', key_lparam(0x1E));
	post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
	post(WM_CLOSE, 0, 0);
	ds->force_process_and_drop_events();
	ds->process_events();
	EXPECT_TRUE(events.empty());
	EXPECT_FALSE(saw_window_event(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST));
}

TEST_F(DisplayServerWindowsXTest, SubWindowsResizeReportAndGo) {
	const DisplayServer::WindowID id = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 200, 100));
	ASSERT_EQ(id, 1);
	std::vector<Rect2i> rects;
	ds->window_set_rect_changed_callback(recorder([&rects](const Variant &p_rect) { rects.push_back(p_rect); }), id);
	ds->show_window(id);
	ds->window_set_min_size(Vector2i(50, 50), id);
	ds->window_set_size(Vector2i(20, 300), id);
	ASSERT_FALSE(rects.empty());
	EXPECT_EQ(rects.back().size, Vector2i(50, 300));
	EXPECT_EQ(ds->window_get_size(id), Vector2i(50, 300));
	ds->window_set_position(Vector2i(40, 30), id);
	EXPECT_EQ(ds->window_get_position(id), Vector2i(40, 30));
	const HWND hwnd = ds->window_get_hwnd(id);
	ds->delete_sub_window(id);
	EXPECT_FALSE(IsWindow(hwnd));
	EXPECT_EQ(ds->get_window_list().size(), 1);
}

TEST_F(DisplayServerWindowsXTest, DeviceDriversFailWithoutTheOpenGLFallback) {
	// One server at a time: the dummy one goes first.
	memdelete(ds);
	ds = nullptr;
	ProjectSettings::get_singleton()->set_setting("rendering/rendering_device/fallback_to_opengl3", false);
	for (const char *driver : { "vulkan", "d3d12" }) {
		Error err = OK;
		EXPECT_EQ(create(driver, err), nullptr) << driver;
		EXPECT_EQ(err, ERR_UNAVAILABLE) << driver;
	}
	ProjectSettings::get_singleton()->set_setting("rendering/rendering_device/fallback_to_opengl3", true);
}

TEST_F(DisplayServerWindowsXTest, ClipboardKeepsTextWithWindowsLineEnds) {
	EXPECT_FALSE(ds->clipboard_has());
	ds->clipboard_set(from_utf8("one\ntwo\r\nthr\u00e9e \U0001F600"));
	EXPECT_TRUE(ds->clipboard_has());
	EXPECT_EQ(ds->clipboard_get(), from_utf8("one\r\ntwo\r\nthr\u00e9e \U0001F600"));
	EXPECT_FALSE(ds->clipboard_has_image());
	// Nothing kept it open.
	ASSERT_TRUE(OpenClipboard(main_hwnd()));
	EXPECT_TRUE(CloseClipboard());
}

TEST_F(DisplayServerWindowsXTest, ClipboardTextIsServedToOtherClients) {
	ds->clipboard_set("shared text");
	Display *other = XOpenDisplay(nullptr);
	ASSERT_NE(other, nullptr);
	const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
	const Atom property = XInternAtom(other, "RECEIVED", False);
	XConvertSelection(other, XInternAtom(other, "CLIPBOARD", False), XInternAtom(other, "UTF8_STRING", False), property, w, CurrentTime);
	XFlush(other);
	std::string received;
	ASSERT_TRUE(pump_until([&] {
		XEvent event;
		if (!XCheckTypedWindowEvent(other, w, SelectionNotify, &event)) {
			return false;
		}
		Atom type;
		int format;
		unsigned long items, rest;
		unsigned char *data = nullptr;
		if (event.xselection.property != None && XGetWindowProperty(other, w, property, 0, 1024, True, AnyPropertyType, &type, &format, &items, &rest, &data) == Success) {
			received.assign(reinterpret_cast<const char *>(data), items);
			XFree(data);
		}
		return true;
	}));
	EXPECT_EQ(received, "shared text");
	XDestroyWindow(other, w);
	XCloseDisplay(other);
}

TEST_F(DisplayServerWindowsXTest, CapturedMouseReportsMotionFromTheCentreAndOverridesWin) {
	const Vector2i origin = ds->window_get_position();
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(ds->mouse_get_position(), origin + Vector2i(320, 240));
	post(WM_MOUSEMOVE, 0, MAKELPARAM(330, 235));
	post(WM_MOUSEMOVE, 0, MAKELPARAM(320, 240)); // The warp back: no motion.
	ds->process_events();
	const std::vector<Ref<InputEventMouseMotion>> moves = events_of<InputEventMouseMotion>();
	ASSERT_EQ(moves.size(), 1u);
	EXPECT_EQ(moves[0]->get_relative(), Vector2(10, -5));

	ds->mouse_set_mode_override(DisplayServer::MOUSE_MODE_HIDDEN);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_CAPTURED);
	ds->mouse_set_mode_override_enabled(true);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_HIDDEN);
	ds->mouse_set_mode_override_enabled(false);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);

	ds->warp_mouse(Vector2i(5, 6));
	EXPECT_EQ(ds->mouse_get_position(), origin + Vector2i(5, 6));
	ds->cursor_set_shape(DisplayServer::CURSOR_IBEAM);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_IBEAM);
	ds->cursor_set_shape(DisplayServer::CURSOR_MAX);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_IBEAM);
}

TEST_F(DisplayServerWindowsXTest, ScreensComeFromTheXServersMonitors) {
	ASSERT_EQ(ds->get_screen_count(), 1);
	EXPECT_EQ(ds->get_primary_screen(), 0);
	for (int selector : { 0, int(DisplayServer::SCREEN_PRIMARY), int(DisplayServer::SCREEN_OF_MAIN_WINDOW), int(DisplayServer::SCREEN_WITH_MOUSE_FOCUS) }) {
		EXPECT_EQ(ds->screen_get_position(selector), Vector2i()) << selector;
		EXPECT_EQ(ds->screen_get_size(selector), Vector2i(1280, 1024)) << selector;
		EXPECT_EQ(ds->screen_get_usable_rect(selector), Rect2i(0, 0, 1280, 1024)) << selector;
	}
	EXPECT_GT(ds->screen_get_dpi(), 0);
	EXPECT_EQ(ds->window_get_current_screen(), 0);
	// Out of range: the fallbacks.
	EXPECT_EQ(ds->screen_get_size(3), Vector2i());
	EXPECT_EQ(ds->screen_get_dpi(3), 96);
	EXPECT_EQ(ds->screen_get_refresh_rate(3), -1.0f);
}

TEST_F(DisplayServerWindowsXTest, ClicksOutsideAPopupCloseItAndGoNoFurther) {
	const uint32_t popup_flags = 1u << DisplayServer::WINDOW_FLAG_POPUP;
	const DisplayServer::WindowID popup = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, popup_flags, Rect2i(400, 300, 100, 100), false, DisplayServer::MAIN_WINDOW_ID);
	ASSERT_NE(popup, DisplayServer::INVALID_WINDOW_ID);
	int popup_closes = 0;
	ds->window_set_window_event_callback(recorder([&popup_closes](const Variant &p_event) {
		popup_closes += int(p_event) == DisplayServer::WINDOW_EVENT_CLOSE_REQUEST;
	}),
			popup);
	ds->show_window(popup);
	EXPECT_EQ(ds->window_get_active_popup(), popup);

	// The click that opened the popup does not close it.
	post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
	ds->process_events();
	EXPECT_EQ(popup_closes, 0);
	EXPECT_EQ(events_of<InputEventMouseButton>().size(), 1u);

	static_cast<TestOS *>(OS::get_singleton())->advance_ticks(300000);
	// Inside the popup (main-window coordinates of its area): stays open.
	const Vector2i inside = Vector2i(450, 350) - ds->window_get_position();
	post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
	ds->process_events();
	EXPECT_EQ(popup_closes, 0);
	// Outside: asked to close, and the click is swallowed.
	post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
	ds->process_events();
	EXPECT_EQ(popup_closes, 1);
	EXPECT_EQ(events_of<InputEventMouseButton>().size(), 2u);

	ds->delete_sub_window(popup);
	EXPECT_EQ(ds->window_get_active_popup(), DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(DisplayServerWindowsXTest, KeysGoToTheNewestPopupAndDeviceEventsToEveryWindow) {
	const DisplayServer::WindowID popup = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 1u << DisplayServer::WINDOW_FLAG_POPUP, Rect2i(10, 10, 50, 50), false, DisplayServer::MAIN_WINDOW_ID);
	std::vector<Ref<InputEvent>> popup_events;
	ds->window_set_input_event_callback(recorder([&popup_events](const Variant &p_event) { popup_events.push_back(Ref<InputEvent>(Object::cast_to<InputEvent>(p_event.operator Object *()))); }), popup);
	ds->show_window(popup);
	post(WM_KEYDOWN, 'Q', key_lparam(0x10));
	post(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
	ds->process_events();
	ASSERT_EQ(popup_events.size(), 1u);
	EXPECT_TRUE(Ref<InputEventKey>(popup_events[0]).is_valid());
	// The main window's own mouse event stays the main window's.
	EXPECT_EQ(events.size(), 1u);
	EXPECT_EQ(events_of<InputEventMouseMotion>().size(), 1u);

	Ref<InputEventJoypadButton> pad;
	pad.instantiate();
	pad->set_button_index(JOY_BUTTON_A);
	pad->set_pressed(true);
	Input::get_singleton()->parse_input_event(pad);
	EXPECT_EQ(popup_events.size(), 2u);
	EXPECT_EQ(events.size(), 2u);
	ds->delete_sub_window(popup);
}

TEST_F(DisplayServerWindowsXTest, RealXInputBecomesEngineEvents) {
	if (system("command -v xdotool >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "xdotool is not installed";
	}
	// Focus first, so key presses reach the window.
	ASSERT_TRUE(pump_until([this] { return ds->window_is_focused(); }));
	const Vector2i at = ds->window_get_position() + Vector2i(100, 50);
	const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1 key b";
	ASSERT_EQ(system(command.c_str()), 0);
	ASSERT_TRUE(pump_until([this] { return events_of<InputEventKey>().size() >= 2; }));
	const std::vector<Ref<InputEventMouseButton>> buttons = events_of<InputEventMouseButton>();
	ASSERT_EQ(buttons.size(), 2u);
	EXPECT_EQ(buttons[0]->get_button_index(), MOUSE_BUTTON_LEFT);
	EXPECT_EQ(buttons[0]->get_position(), Vector2(100, 50));
	EXPECT_TRUE(buttons[0]->is_pressed());
	EXPECT_FALSE(buttons[1]->is_pressed());
	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	EXPECT_EQ(keys[0]->get_keycode(), KEY_B);
	EXPECT_EQ(keys[0]->get_physical_keycode(), KEY_B);
	EXPECT_EQ(keys[0]->get_unicode(), U'b');
	EXPECT_FALSE(keys[1]->is_pressed());
}

TEST_F(DisplayServerWindowsXTest, SizeLimitsHoldForEveryResize) {
	ds->window_set_min_size(Vector2i(300, 200));
	ds->window_set_max_size(Vector2i(800, 600));
	// A resize from outside the engine keeps to the limits too.
	SetWindowPos(main_hwnd(), nullptr, 0, 0, 100, 900, SWP_NOMOVE | SWP_NOZORDER);
	EXPECT_EQ(ds->window_get_size(), Vector2i(300, 600));
	ds->window_set_min_size(Vector2i(900, 10)); // Above the maximum: refused.
	EXPECT_EQ(ds->window_get_min_size(), Vector2i(300, 200));
}

TEST_F(DisplayServerWindowsXTest, ScreenSaverAndKeyMenuCommandsAreRefused) {
	EXPECT_EQ(SendMessageW(main_hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
	EXPECT_EQ(SendMessageW(main_hwnd(), WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
	// Alt+Space without the project's permission opens nothing and releases nothing.
	post(WM_SYSKEYDOWN, VK_MENU, key_lparam(0x38));
	post(WM_SYSKEYDOWN, VK_SPACE, key_lparam(0x39));
	ds->process_events();
	events.clear();
	EXPECT_EQ(SendMessageW(main_hwnd(), WM_SYSCOMMAND, SC_KEYMENU, ' '), 0);
	ds->process_events();
	EXPECT_TRUE(events.empty());
}

TEST_F(DisplayServerWindowsXTest, ACompositionTakesItsKeysAndTheCommittingKeyUp) {
	// With the input method off, composition messages change nothing.
	post(WM_KEYDOWN, 'K', key_lparam(0x25));
	post(WM_IME_STARTCOMPOSITION, 0, 0);
	ds->process_events();
	EXPECT_EQ(events_of<InputEventKey>().size(), 1u);
	events.clear();

	ds->window_set_ime_active(true);
	post(WM_KEYDOWN, 'K', key_lparam(0x25)); // Taken by the composition.
	post(WM_IME_STARTCOMPOSITION, 0, 0);
	post(WM_KEYDOWN, 'A', key_lparam(0x1E)); // Composing.
	post(WM_IME_ENDCOMPOSITION, 0, 0);
	post(WM_CHAR, 0x304B, 0); // The committed text.
	post(WM_KEYUP, VK_RETURN, key_lparam(0x1C, true)); // The committing key-up.
	post(WM_KEYUP, 'K', key_lparam(0x25, true));
	ds->process_events();
	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[0]->get_unicode(), char32_t(0x304B));
	EXPECT_EQ(keys[1]->get_keycode(), KEY_K);
	EXPECT_FALSE(keys[1]->is_pressed());
	ds->window_set_ime_active(false);
}

TEST_F(DisplayServerWindowsXTest, ScreenCapturesAreOpaqueAndMatchSinglePixels) {
	const Ref<Image> whole = ds->screen_get_image(0);
	ASSERT_TRUE(whole.is_valid());
	EXPECT_EQ(whole->get_width(), 1280);
	EXPECT_EQ(whole->get_height(), 1024);
	const Ref<Image> corner = ds->screen_get_image_rect(Rect2i(2, 3, 8, 8));
	ASSERT_TRUE(corner.is_valid());
	ASSERT_EQ(corner->get_format(), Image::FORMAT_RGBA8);
	ASSERT_EQ(corner->get_width(), 8);
	ASSERT_EQ(corner->get_height(), 8);
	// Every pixel is opaque and agrees with a single-pixel read and the whole capture.
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			const Color c = corner->get_pixel(x, y);
			EXPECT_EQ(c.a, 1.0f);
			EXPECT_EQ(c, ds->screen_get_pixel(Vector2i(2 + x, 3 + y))) << x << "," << y;
			EXPECT_EQ(c, whole->get_pixel(2 + x, 3 + y));
		}
	}
	// Off the screen: opaque black.
	EXPECT_EQ(ds->screen_get_pixel(Vector2i(5000, 5000)), Color(0, 0, 0, 1));
}

TEST_F(DisplayServerWindowsXTest, KeepingTheScreenOnHoldsTheScreenSaverOff) {
	Display *other = XOpenDisplay(nullptr);
	ASSERT_NE(other, nullptr);
	auto timeout = [other]() {
		int t = 0, interval = 0, blanking = 0, exposures = 0;
		XGetScreenSaver(other, &t, &interval, &blanking, &exposures);
		return t;
	};
	// On by default.
	EXPECT_TRUE(ds->screen_is_kept_on());
	EXPECT_EQ(timeout(), 0);
	ds->screen_set_keep_on(false);
	EXPECT_FALSE(ds->screen_is_kept_on());
	const int restored = timeout();
	EXPECT_GT(restored, 0);
	ds->screen_set_keep_on(true);
	EXPECT_EQ(timeout(), 0);
	memdelete(ds);
	ds = nullptr;
	EXPECT_EQ(timeout(), restored);
	XCloseDisplay(other);
}

TEST_F(DisplayServerWindowsXTest, TheIconReachesTheXWindow) {
	Ref<Image> icon = Image::create_empty(3, 2, false, Image::FORMAT_RGBA8);
	icon->fill(Color(0, 0, 1, 1));
	icon->set_pixel(2, 0, Color(1, 0, 0, 0.5f));
	ds->set_icon(icon);
	Display *other = XOpenDisplay(nullptr);
	ASSERT_NE(other, nullptr);
	Window xwindow = 0;
	{
		// The stand-in's X window is the main window's: find it by its icon.
		Window root, parent, *children = nullptr;
		unsigned int count = 0;
		XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
		const Atom property = XInternAtom(other, "_NET_WM_ICON", False);
		for (unsigned int i = 0; i < count && !xwindow; i++) {
			Atom type;
			int format;
			unsigned long items, rest;
			unsigned char *data = nullptr;
			if (XGetWindowProperty(other, children[i], property, 0, 64, False, XA_CARDINAL, &type, &format, &items, &rest, &data) == Success && data) {
				const long *values = reinterpret_cast<const long *>(data);
				ASSERT_EQ(items, 2u + 6u);
				EXPECT_EQ(values[0], 3);
				EXPECT_EQ(values[1], 2);
				EXPECT_EQ(uint32_t(values[2]), 0xFF0000FFu); // Blue, opaque.
				EXPECT_EQ(uint32_t(values[4]) & 0x00FFFFFFu, 0x00FF0000u); // Red, top right.
				EXPECT_NEAR(double(uint32_t(values[4]) >> 24), 127.5, 0.5);
				xwindow = children[i];
			}
			if (data) {
				XFree(data);
			}
		}
		if (children) {
			XFree(children);
		}
	}
	EXPECT_NE(xwindow, 0u);
	ds->set_icon(Ref<Image>());
	Atom type;
	int format;
	unsigned long items = 0, rest;
	unsigned char *data = nullptr;
	XGetWindowProperty(other, xwindow, XInternAtom(other, "_NET_WM_ICON", False), 0, 64, False, XA_CARDINAL, &type, &format, &items, &rest, &data);
	EXPECT_EQ(items, 0u);
	if (data) {
		XFree(data);
	}
	XCloseDisplay(other);
}

TEST_F(DisplayServerWindowsXTest, PhysicalKeysTranslateThroughTheActiveLayout) {
	struct Case {
		Key physical;
		Key keycode;
		Key label;
	} cases[] = {
		{ KEY_Q, KEY_Q, KEY_Q },
		{ Key(KEY_A | KEY_MASK_SHIFT), Key(KEY_A | KEY_MASK_SHIFT), Key(KEY_A | KEY_MASK_SHIFT) },
		{ KEY_BRACKETLEFT, KEY_BRACELEFT, KEY_BRACKETLEFT },
		{ KEY_SEMICOLON, KEY_SEMICOLON, KEY_SEMICOLON },
		{ KEY_5, KEY_5, KEY_5 }, // Digits stay.
		{ KEY_ESCAPE, KEY_ESCAPE, KEY_ESCAPE }, // A control character keeps its key.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ds->keyboard_get_keycode_from_physical(c.physical), c.keycode) << c.physical;
		EXPECT_EQ(ds->keyboard_get_label_from_physical(c.physical), c.label) << c.physical;
	}
}

TEST_F(DisplayServerWindowsXTest, KeyLabelsComeFromTheLayout) {
	post(WM_KEYDOWN, VK_OEM_4, key_lparam(0x1A)); // "[" on the X server's layout.
	post(WM_KEYDOWN, 'A', key_lparam(0x1E));
	post(WM_KEYDOWN, VK_LEFT, key_lparam(0x4B) | (LPARAM(1) << 24)); // Extended: no label step.
	ds->process_events();
	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0]->get_keycode(), KEY_BRACKETLEFT);
	EXPECT_EQ(keys[0]->get_key_label(), KEY_BRACKETLEFT);
	EXPECT_EQ(keys[1]->get_key_label(), KEY_A);
	EXPECT_EQ(keys[2]->get_keycode(), KEY_LEFT);
	EXPECT_EQ(keys[2]->get_key_label(), KEY_LEFT);
	EXPECT_EQ(keys[2]->get_physical_keycode(), KEY_LEFT);
}

TEST_F(DisplayServerWindowsXTest, ASecondQuickClickIsADoubleClick) {
	if (system("command -v xdotool >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "xdotool is not installed";
	}
	const Vector2i at = ds->window_get_position() + Vector2i(40, 40);
	const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click --repeat 2 --delay 50 1";
	ASSERT_EQ(system(command.c_str()), 0);
	ASSERT_TRUE(pump_until([this] { return events_of<InputEventMouseButton>().size() >= 4; }));
	const std::vector<Ref<InputEventMouseButton>> buttons = events_of<InputEventMouseButton>();
	EXPECT_FALSE(buttons[0]->is_double_click());
	EXPECT_TRUE(buttons[2]->is_pressed());
	EXPECT_TRUE(buttons[2]->is_double_click());
}

TEST_F(DisplayServerWindowsXTest, ResizingTheXWindowFromOutsideReportsTheNewRect) {
	if (system("command -v xdotool >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "xdotool is not installed";
	}
	std::vector<Rect2i> rects;
	ds->window_set_rect_changed_callback(recorder([&rects](const Variant &p_rect) { rects.push_back(p_rect); }));
	const std::string title = "display-server-test-" + std::to_string(getpid());
	ds->window_set_title(from_utf8(title.c_str()));
	const std::string command = "xdotool search --name '" + title + "' windowsize 300 200 windowmove 10 20";
	ASSERT_EQ(system(command.c_str()), 0);
	ASSERT_TRUE(pump_until([&rects] { return !rects.empty() && rects.back() == Rect2i(10, 20, 300, 200); }));
	EXPECT_EQ(ds->window_get_size(), Vector2i(300, 200));
	EXPECT_EQ(ds->window_get_position(), Vector2i(10, 20));
}

TEST(DisplayServerWindowsStyleTest, StylesFollowTheWindowState) {
	using In = DisplayServerWindows::StyleInput;
	auto in = [](std::function<void(In &)> p_set) {
		In i;
		p_set(i);
		return i;
	};
	const DWORD always = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
	struct Case {
		const char *name;
		In input;
		DWORD style;
		DWORD style_ex;
	} cases[] = {
		{ "windowed", in([](In &) {}), 0x00CF0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "main shown", in([](In &i) { i.main_window = i.was_shown = true; }), 0x00CF0000 | WS_VISIBLE | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_APPWINDOW | WS_EX_ACCEPTFILES },
		{ "minimized", in([](In &i) { i.minimized = true; }), 0x20CF0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "maximized", in([](In &i) { i.maximized = true; }), 0x01CF0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "fixed size", in([](In &i) { i.resizable = false; i.maximized = true; }), 0x00CB0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "no maximize box", in([](In &i) { i.maximize_disabled = true; }), 0x00CE0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "borderless", in([](In &i) { i.borderless = i.was_shown = true; }), 0x800B0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "fullscreen", in([](In &i) { i.fullscreen = true; }), 0x80000000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES },
		{ "popup", in([](In &i) { i.borderless = i.no_activate = i.was_shown = true; }), 0x800B0000 | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_ACCEPTFILES },
		{ "embedded", in([](In &i) { i.embedded = i.main_window = true; i.no_redirection_bitmap = true; }), WS_POPUP | always, DWORD(WS_EX_WINDOWEDGE) | WS_EX_ACCEPTFILES | WS_EX_NOREDIRECTIONBITMAP },
	};
	for (const Case &c : cases) {
		DWORD style = 0, style_ex = 0;
		DisplayServerWindows::_compute_window_style(c.input, style, style_ex);
		EXPECT_EQ(style, c.style) << c.name;
		EXPECT_EQ(style_ex, c.style_ex) << c.name;
	}
}

TEST_F(DisplayServerWindowsXTest, ModesMoveTheWindowAndComeBack) {
	const Vector2i position = ds->window_get_position();
	ds->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_size(), Vector2i(1280, 1024));
	EXPECT_EQ(ds->window_get_position(), Vector2i());
	// Non-exclusive: two pixels larger where no screen neighbours it.
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_size(), Vector2i(1280, 1026));
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_size(), Vector2i(640, 480));
	EXPECT_EQ(ds->window_get_position(), position);

	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
	EXPECT_TRUE(IsZoomed(main_hwnd()));
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_MAXIMIZED);
	EXPECT_TRUE(GetWindowLongA(main_hwnd(), GWL_STYLE) & LONG(WS_MAXIMIZE));
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_TRUE(IsIconic(main_hwnd()));
	EXPECT_FALSE(ds->window_can_draw());
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_FALSE(IsIconic(main_hwnd()));
	EXPECT_EQ(ds->window_get_size(), Vector2i(640, 480));
}

TEST_F(DisplayServerWindowsXTest, FlagsAreKeptAndChangeTheStyle) {
	for (DisplayServer::WindowFlags flag : { DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, DisplayServer::WINDOW_FLAG_BORDERLESS, DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, DisplayServer::WINDOW_FLAG_TRANSPARENT, DisplayServer::WINDOW_FLAG_NO_FOCUS, DisplayServer::WINDOW_FLAG_MOUSE_PASSTHROUGH, DisplayServer::WINDOW_FLAG_SHARP_CORNERS, DisplayServer::WINDOW_FLAG_EXCLUDE_FROM_CAPTURE, DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED, DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED }) {
		ds->window_set_flag(flag, true);
		EXPECT_TRUE(ds->window_get_flag(flag)) << flag;
		ds->window_set_flag(flag, false);
		EXPECT_FALSE(ds->window_get_flag(flag)) << flag;
	}
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE));
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED, true);
	EXPECT_FALSE(ds->window_is_maximize_allowed());
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED, false);
	EXPECT_TRUE(ds->window_is_maximize_allowed());
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true);
	EXPECT_TRUE(GetWindowLongA(main_hwnd(), GWL_EXSTYLE) & LONG(WS_EX_TOPMOST));
	// The main window is never a popup.
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_POPUP, true);
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_POPUP));
}

TEST_F(DisplayServerWindowsXTest, ThePointerCountsAsInsideFromTheFirstPixelToBeforeThePastTheEndOne) {
	struct Case {
		Vector2i at;
		bool inside;
	} cases[] = { { Vector2i(0, 0), true }, { Vector2i(639, 479), true }, { Vector2i(640, 10), false }, { Vector2i(10, 480), false }, { Vector2i(-1, 5), false } };
	const Vector2i origin = ds->window_get_position();
	for (const Case &c : cases) {
		Input::get_singleton()->set_mouse_position(Vector2(-100, -100));
		SetCursorPos(origin.x + c.at.x, origin.y + c.at.y);
		// Moving the window to where it is re-reads the pointer.
		ds->window_set_position(origin);
		EXPECT_EQ(Input::get_singleton()->get_mouse_position(), c.inside ? Vector2(c.at) : Vector2(-100, -100)) << c.at.x << "," << c.at.y;
	}
}

TEST(DisplayServerWindowsKeysTest, TablesMapVirtualKeysScancodesAndLocations) {
	struct VkCase {
		WPARAM vk;
		Key key;
	} vk_cases[] = {
		{ 'Z', KEY_Z }, { '7', KEY_7 }, { VK_NUMPAD0 + 3, KEY_KP_3 }, { VK_F1 + 23, KEY_F24 }, { VK_LMENU, KEY_MENU },
		{ VK_MENU, KEY_ALT }, { VK_RETURN, KEY_ENTER }, { 0xBD, KEY_MINUS }, { 0x07, KEY_UNKNOWN },
	};
	for (const VkCase &c : vk_cases) {
		EXPECT_EQ(DisplayServerWindows::get_keysym(c.vk), c.key) << c.vk;
	}
	struct ScanCase {
		unsigned scancode;
		bool extended;
		Key key;
	} scan_cases[] = {
		{ 0x1C, false, KEY_ENTER }, { 0x1C, true, KEY_KP_ENTER }, { 0x1D, true, KEY_CTRL }, { 0x02, false, KEY_1 },
		{ 0x44, false, KEY_F10 }, { 0x4B, true, KEY_LEFT }, { 0x4B, false, KEY_KP_4 }, { 0x6E, false, KEY_F23 },
	};
	for (const ScanCase &c : scan_cases) {
		EXPECT_EQ(DisplayServerWindows::get_scansym(c.scancode, c.extended), c.key) << c.scancode << " " << c.extended;
	}
	EXPECT_EQ(DisplayServerWindows::get_location(0x36, false), KEY_LOCATION_RIGHT);
	EXPECT_EQ(DisplayServerWindows::get_location(0x1E, false), KEY_LOCATION_UNSPECIFIED);
}

} // namespace
