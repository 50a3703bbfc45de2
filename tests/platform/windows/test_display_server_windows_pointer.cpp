// Raw mouse motion, touches and pens reaching the display server as posted
// raw-input, touch and pointer messages with the stand-in's records.
#include "platform/windows/display_server_windows.h"

#include "platform/windows/w32/w32_input.h"
#include "tests/platform/windows/display_server_windows_x_test.h"

namespace {

class PointerTest : public ds_windows_test::DisplayServerWindowsXTest {
protected:
	void SetUp() override {
		DisplayServerWindowsXTest::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		// Motion is delivered to the focused window only.
		ASSERT_TRUE(pump_until([this] { return ds->window_is_focused(); }));
		events.clear();
	}

	HWND hwnd() const { return main_hwnd(); }

	// Pumps everything posted so far.
	void pump() {
		for (int i = 0; i < 3; i++) {
			ds->process_events();
			usleep(5000);
		}
	}

	// A client point as the screen coordinates pointer messages carry.
	LPARAM screen_lparam(int p_x, int p_y) const {
		POINT p = { p_x, p_y };
		ClientToScreen(hwnd(), &p);
		return MAKELPARAM(p.x, p.y);
	}

	void post_raw_mouse(USHORT p_flags, LONG p_x, LONG p_y, USHORT p_buttons = 0) {
		RAWINPUT raw = {};
		raw.header.dwType = RIM_TYPEMOUSE;
		raw.data.mouse.usFlags = p_flags;
		raw.data.mouse.usButtonFlags = p_buttons;
		raw.data.mouse.lLastX = p_x;
		raw.data.mouse.lLastY = p_y;
		post(WM_INPUT, 0, LPARAM(w32_input_queue_raw(raw)));
	}
};

TEST_F(PointerTest, WithoutARawFeedCapturedMotionStaysWithMouseMessages) {
	w32_input_attach_raw_feed(false);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	bool registered = true;
	w32_input_raw_mouse_target(&registered);
	EXPECT_FALSE(registered);
	post_raw_mouse(MOUSE_MOVE_RELATIVE, 5, -3);
	post(WM_MOUSEMOVE, 0, MAKELPARAM(330, 235));
	pump();
	bool saw_mouse_move = false;
	for (const Ref<InputEventMouseMotion> &m : events_of<InputEventMouseMotion>()) {
		EXPECT_NE(m->get_relative(), Vector2(5, -3));
		saw_mouse_move = saw_mouse_move || m->get_relative() == Vector2(10, -5);
	}
	EXPECT_TRUE(saw_mouse_move);
}

TEST_F(PointerTest, CapturedModeTakesRawMotionAtTheWindowCentre) {
	w32_input_attach_raw_feed(true);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	bool registered = false;
	EXPECT_EQ(w32_input_raw_mouse_target(&registered), hwnd());
	EXPECT_TRUE(registered);

	post_raw_mouse(MOUSE_MOVE_RELATIVE, 5, -3, RI_MOUSE_LEFT_BUTTON_DOWN);
	post_raw_mouse(MOUSE_MOVE_RELATIVE, 0, 0); // No motion: nothing sent.
	post(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); // Raw input carries the motion.
	RAWINPUT key = {};
	key.header.dwType = RIM_TYPEKEYBOARD;
	key.data.keyboard.VKey = 'A';
	post(WM_INPUT, 0, LPARAM(w32_input_queue_raw(key)));
	post_raw_mouse(MOUSE_MOVE_RELATIVE, -2, 7);
	// Absolute packets over the virtual screen: 64 units a row on the 1024
	// rows of the test display.
	post_raw_mouse(MOUSE_MOVE_ABSOLUTE, 32768, 64 * 300);
	post_raw_mouse(MOUSE_MOVE_ABSOLUTE, 32768, 64 * 312);
	post(WM_INPUT, 0, LPARAM(9999999)); // An unknown handle reads nothing.
	pump();

	const std::vector<Ref<InputEventMouseMotion>> motions = events_of<InputEventMouseMotion>();
	ASSERT_EQ(motions.size(), 4u);
	EXPECT_EQ(motions[0]->get_relative(), Vector2(5, -3));
	EXPECT_EQ(motions[0]->get_screen_relative(), Vector2(5, -3));
	EXPECT_EQ(motions[0]->get_position(), Vector2(320, 240));
	EXPECT_FLOAT_EQ(motions[0]->get_pressure(), 1.0f);
	EXPECT_EQ(motions[1]->get_relative(), Vector2(-2, 7));
	EXPECT_FLOAT_EQ(motions[1]->get_pressure(), 0.0f);
	EXPECT_EQ(motions[3]->get_relative(), Vector2(0, 12));
	for (const Ref<InputEventMouseMotion> &m : motions) {
		EXPECT_EQ(m->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
		EXPECT_EQ(m->get_position(), Vector2(320, 240));
	}

	// Leaving the captured mode hands motion back to mouse messages.
	events.clear();
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(w32_input_raw_mouse_target(&registered), nullptr);
	w32_input_attach_raw_feed(false);
	post_raw_mouse(MOUSE_MOVE_RELATIVE, 5, 5);
	post(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
	pump();
	// The pointer the capture warped may report itself too: look for ours.
	bool saw_mouse_move = false;
	for (const Ref<InputEventMouseMotion> &m : events_of<InputEventMouseMotion>()) {
		EXPECT_NE(m->get_relative(), Vector2(5, 5));
		saw_mouse_move = saw_mouse_move || m->get_position() == Vector2(10, 10);
	}
	EXPECT_TRUE(saw_mouse_move);
}

TEST_F(PointerTest, RealRelativeMotionArrivesAsRawInputWhileCaptured) {
	if (system("command -v xdotool >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "xdotool is not installed";
	}
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	bool registered = false;
	w32_input_raw_mouse_target(&registered);
	if (!registered) {
		GTEST_SKIP() << "The X server has no raw motion (input extension 2)";
	}
	ASSERT_EQ(system("xdotool mousemove_relative -- 15 7"), 0);
	ASSERT_TRUE(pump_until([this] {
		for (const Ref<InputEventMouseMotion> &m : events_of<InputEventMouseMotion>()) {
			if (m->get_relative() == Vector2(15, 7)) {
				return true;
			}
		}
		return false;
	}));
	for (const Ref<InputEventMouseMotion> &m : events_of<InputEventMouseMotion>()) {
		EXPECT_EQ(m->get_position(), Vector2(320, 240));
	}
}

TEST_F(PointerTest, TouchesFollowTheirIndexAndIgnoreRepeatsAndStrangers) {
	POINT base = { 100, 50 };
	ClientToScreen(hwnd(), &base);
	auto touch = [&](DWORD p_flags, DWORD p_id, int p_x, int p_y) {
		TOUCHINPUT t = {};
		t.dwFlags = p_flags;
		t.dwID = p_id;
		// Hundredths of a pixel, with a fraction that is dropped.
		t.x = (base.x + p_x) * 100 + 42;
		t.y = (base.y + p_y) * 100 + 99;
		return t;
	};
	const TOUCHINPUT batch[] = {
		touch(TOUCHEVENTF_DOWN, 1, 0, 0),
		touch(TOUCHEVENTF_DOWN, 1, 5, 5), // Already down.
		touch(TOUCHEVENTF_MOVE, 1, 10, 20),
		touch(TOUCHEVENTF_MOVE, 1, 10, 20), // Did not move.
		touch(TOUCHEVENTF_MOVE, 7, 1, 1), // Never pressed.
		touch(TOUCHEVENTF_UP | TOUCHEVENTF_MOVE, 3, 1, 1), // Moves first: never pressed.
		touch(TOUCHEVENTF_UP, 9, 0, 0), // Never pressed.
		touch(TOUCHEVENTF_UP, 1, 10, 20),
		touch(TOUCHEVENTF_UP, 1, 10, 20), // Already up.
	};
	const HTOUCHINPUT handle = w32_input_queue_touch(batch, 9);
	post(WM_TOUCH, 9, LPARAM(handle));
	post(WM_TOUCH, 0, LPARAM(handle)); // No records: nothing.
	pump();

	const std::vector<Ref<InputEventScreenTouch>> touches = events_of<InputEventScreenTouch>();
	const std::vector<Ref<InputEventScreenDrag>> drags = events_of<InputEventScreenDrag>();
	ASSERT_EQ(touches.size(), 2u);
	ASSERT_EQ(drags.size(), 1u);
	ASSERT_EQ(events.size(), 3u);
	EXPECT_TRUE(touches[0]->is_pressed());
	EXPECT_EQ(touches[0]->get_index(), 1);
	EXPECT_EQ(touches[0]->get_position(), Vector2(100, 50));
	EXPECT_EQ(drags[0]->get_index(), 1);
	EXPECT_EQ(drags[0]->get_position(), Vector2(110, 70));
	EXPECT_EQ(drags[0]->get_relative(), Vector2(10, 20));
	EXPECT_EQ(drags[0]->get_screen_relative(), Vector2(10, 20));
	EXPECT_FALSE(touches[1]->is_pressed());
	EXPECT_EQ(touches[1]->get_position(), Vector2(110, 70));
	EXPECT_EQ(touches[1]->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	// The records are let go once read.
	TOUCHINPUT read = {};
	EXPECT_FALSE(GetTouchInputInfo(handle, 1, &read, sizeof(TOUCHINPUT)));
}

TEST_F(PointerTest, RawShiftReleaseReachesTheKeysWhileTheOtherShiftIsDown) {
	w32_input_attach_raw_feed(true);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	RAWINPUT key = {};
	key.header.dwType = RIM_TYPEKEYBOARD;
	key.data.keyboard.VKey = VK_SHIFT;
	key.data.keyboard.MakeCode = 0x36;
	key.data.keyboard.Flags = RI_KEY_BREAK;
	post(WM_INPUT, 0, LPARAM(w32_input_queue_raw(key))); // No shift down yet.
	post(WM_KEYDOWN, VK_SHIFT, 1 | (LPARAM(0x2A) << 16));
	post(WM_INPUT, 0, LPARAM(w32_input_queue_raw(key)));
	pump();
	const std::vector<Ref<InputEventKey>> keys = events_of<InputEventKey>();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_TRUE(keys[0]->is_pressed());
	EXPECT_FALSE(keys[1]->is_pressed());
	EXPECT_EQ(keys[1]->get_keycode(), KEY_SHIFT);
	EXPECT_FALSE(keys[1]->is_shift_pressed());
}

POINTER_PEN_INFO pen(UINT32 p_id, UINT32 p_mask, UINT32 p_pressure, INT32 p_tilt_x, INT32 p_tilt_y, UINT32 p_flags, POINTER_INPUT_TYPE p_type = PT_PEN) {
	POINTER_PEN_INFO info = {};
	info.pointerInfo.pointerType = p_type;
	info.pointerInfo.pointerId = p_id;
	info.penMask = p_mask;
	info.pressure = p_pressure;
	info.tiltX = p_tilt_x;
	info.tiltY = p_tilt_y;
	info.penFlags = p_flags;
	return info;
}

TEST_F(PointerTest, PenMotionCarriesPressureTiltAndInversion) {
	ds->tablet_set_current_driver("winink");
	const WPARAM first_button = MAKEWPARAM(0, POINTER_MESSAGE_FLAG_FIRSTBUTTON);
	struct Case {
		const char *name;
		POINTER_PEN_INFO info;
		WPARAM flags;
		float pressure;
		Vector2 tilt;
		bool inverted;
	};
	const Case cases[] = {
		{ "all axes", pen(5, PEN_MASK_PRESSURE | PEN_MASK_TILT_X | PEN_MASK_TILT_Y, 512, 45, -90, 0), 0, 0.5f, Vector2(0.5f, -1.0f), false },
		{ "full pressure, eraser", pen(5, PEN_MASK_PRESSURE, 1024, 30, 30, PEN_FLAG_ERASER), 0, 1.0f, Vector2(), true },
		{ "one tilt axis only", pen(5, PEN_MASK_TILT_X, 0, 30, 30, PEN_FLAG_INVERTED), first_button, 1.0f, Vector2(), true },
		{ "no pressure axis, lifted", pen(5, 0, 900, 0, 0, 0), 0, 0.0f, Vector2(), false },
	};
	int x = 10;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		events.clear();
		w32_input_set_pointer(c.info);
		post(WM_POINTERUPDATE, c.flags | 5, screen_lparam(x, 30));
		pump();
		const std::vector<Ref<InputEventMouseMotion>> motions = events_of<InputEventMouseMotion>();
		ASSERT_EQ(motions.size(), 1u);
		EXPECT_FLOAT_EQ(motions[0]->get_pressure(), c.pressure);
		EXPECT_EQ(motions[0]->get_tilt(), c.tilt);
		EXPECT_EQ(motions[0]->get_pen_inverted(), c.inverted);
		EXPECT_EQ(motions[0]->get_position(), Vector2(x, 30));
		EXPECT_EQ(motions[0]->get_button_mask(), c.flags ? MOUSE_BUTTON_MASK_LEFT : MOUSE_BUTTON_MASK_NONE);
		x += 10;
	}
	w32_input_remove_pointer(5);
}

TEST_F(PointerTest, PenOnlyCountsForWindowsInkAndHoldsMouseMovesWhileInRange) {
	w32_input_set_pointer(pen(5, PEN_MASK_PRESSURE, 256, 0, 0, 0));
	w32_input_set_pointer(pen(6, 0, 0, 0, 0, 0, PT_TOUCH));

	ds->tablet_set_current_driver("dummy");
	post(WM_POINTERUPDATE, 5, screen_lparam(10, 10));
	pump();
	ds->tablet_set_current_driver("winink");
	post(WM_POINTERUPDATE, 6, screen_lparam(10, 10)); // Not a pen.
	post(WM_POINTERUPDATE, 77, screen_lparam(10, 10)); // Unknown pointer.
	pump();
	for (const Ref<InputEvent> &e : events) {
		ADD_FAILURE() << e->as_text().utf8().get_data();
	}

	post(WM_POINTERENTER, 5, 0);
	post(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
	post(WM_POINTERUPDATE, 5, screen_lparam(50, 60));
	pump();
	std::vector<Ref<InputEventMouseMotion>> motions = events_of<InputEventMouseMotion>();
	ASSERT_EQ(motions.size(), 1u);
	EXPECT_EQ(motions[0]->get_position(), Vector2(50, 60));
	EXPECT_FLOAT_EQ(motions[0]->get_pressure(), 0.25f);

	events.clear();
	post(WM_POINTERLEAVE, 5, 0);
	post(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
	pump();
	motions = events_of<InputEventMouseMotion>();
	ASSERT_EQ(motions.size(), 1u);
	EXPECT_EQ(motions[0]->get_position(), Vector2(40, 40));
	w32_input_remove_pointer(5);
	w32_input_remove_pointer(6);
}

TEST_F(PointerTest, PenTapsAreButtonsWithDoubleClicksInPairs) {
	ds->tablet_set_current_driver("winink");
	w32_input_set_pointer(pen(8, 0, 0, 0, 0, 0));
	const WPARAM first = MAKEWPARAM(8, POINTER_MESSAGE_FLAG_FIRSTBUTTON);
	const WPARAM second = MAKEWPARAM(8, POINTER_MESSAGE_FLAG_FIRSTBUTTON | POINTER_MESSAGE_FLAG_SECONDBUTTON);
	post(WM_POINTERUP, first, screen_lparam(20, 20)); // Never went down.
	post(WM_POINTERDOWN, first, screen_lparam(20, 20));
	post(WM_POINTERUP, 8, screen_lparam(20, 20));
	post(WM_POINTERDOWN, first, screen_lparam(22, 21)); // Second tap: double.
	post(WM_POINTERUP, 8, screen_lparam(22, 21));
	post(WM_POINTERDOWN, first, screen_lparam(22, 21)); // Starts a new pair.
	post(WM_POINTERUP, 8, screen_lparam(22, 21));
	post(WM_POINTERDOWN, second, screen_lparam(22, 21)); // Last flag wins.
	pump();

	const std::vector<Ref<InputEventMouseButton>> buttons = events_of<InputEventMouseButton>();
	ASSERT_EQ(buttons.size(), 7u);
	const bool pressed[] = { true, false, true, false, true, false, true };
	const bool doubled[] = { false, false, true, false, false, false, false };
	for (int i = 0; i < 7; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(buttons[i]->is_pressed(), pressed[i]);
		EXPECT_EQ(buttons[i]->is_double_click(), doubled[i]);
		EXPECT_EQ(buttons[i]->get_button_index(), i == 6 ? MOUSE_BUTTON_RIGHT : MOUSE_BUTTON_LEFT);
	}
	EXPECT_EQ(buttons[0]->get_position(), Vector2(20, 20));
	EXPECT_EQ(buttons[6]->get_button_mask(), MouseButtonMask(int64_t(MOUSE_BUTTON_MASK_LEFT) | int64_t(MOUSE_BUTTON_MASK_RIGHT)));
	w32_input_remove_pointer(8);
}

TEST_F(PointerTest, WithoutWinTabTheTabletDriversAreInkAndDummy) {
	ASSERT_EQ(ds->tablet_get_driver_count(), 3);
	EXPECT_EQ(ds->tablet_get_driver_name(0), "auto");
	EXPECT_EQ(ds->tablet_get_driver_name(1), "winink");
	EXPECT_EQ(ds->tablet_get_driver_name(2), "dummy");
	EXPECT_EQ(ds->tablet_get_driver_name(-1), "");
	ds->tablet_set_current_driver("auto");
	EXPECT_EQ(ds->tablet_get_current_driver(), "winink");
	ds->tablet_set_current_driver("wintab"); // Not offered: reported, kept.
	EXPECT_EQ(ds->tablet_get_current_driver(), "winink");
	ds->tablet_set_current_driver("dummy");
	EXPECT_EQ(ds->tablet_get_current_driver(), "dummy");
}

} // namespace
