#include "core/input/input.h"

#include "tests/core/input/input_test_fixture.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class InputIntakeTest : public InputTest {
protected:
	void bind(const char *p_action, Key p_key, float p_deadzone = 0.5f) {
		if (!map->has_action(p_action)) {
			map->add_action(p_action, p_deadzone);
		}
		map->action_add_event(p_action, make_key(p_key, false, InputMap::ALL_DEVICES));
	}
};

TEST_F(InputIntakeTest, KeyPressIsJustPressedForOneFrame) {
	bind("jump", KEY_SPACE);
	input->parse_input_event(make_key(KEY_SPACE, true));
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_pressed("jump"));
	EXPECT_TRUE(input->is_key_pressed(KEY_SPACE));
	next_frame();
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_pressed("jump"));
	input->parse_input_event(make_key(KEY_SPACE, false));
	EXPECT_FALSE(input->is_action_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_released("jump"));
	ASSERT_EQ(dispatched.size(), 2u);
}

TEST_F(InputIntakeTest, SavedProjectActionDrivesInput) {
	IoTestDir dir;
	Dictionary jump;
	Array events;
	events.push_back(Variant(make_key(KEY_SPACE, false).ptr()));
	jump["deadzone"] = 0.5;
	jump["events"] = events;
	settings->set_setting("input/jump", jump);
	ASSERT_EQ(settings->save_custom(dir.path("project.binary")), OK);
	memdelete(settings);
	settings = memnew(ProjectSettings);
	ASSERT_EQ(settings->load_settings_file(dir.path("project.binary")), OK);

	map->load_from_project_settings();
	ASSERT_TRUE(map->has_action("jump"));
	input->parse_input_event(make_key(KEY_SPACE, true));
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	next_frame();
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_pressed("jump"));
	input->parse_input_event(make_key(KEY_SPACE, false));
	EXPECT_FALSE(input->is_action_pressed("jump"));
}

TEST_F(InputIntakeTest, PhysicsStepsSeeAPressDuringTheNextStep) {
	bind("jump", KEY_SPACE);
	input->parse_input_event(make_key(KEY_SPACE, true));
	begin_physics_step();
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	end_physics_step();
	begin_physics_step();
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	end_physics_step();
}

TEST_F(InputIntakeTest, PressAndReleaseInOneFrame) {
	bind("jump", KEY_SPACE);
	input->parse_input_event(make_key(KEY_SPACE, true));
	input->parse_input_event(make_key(KEY_SPACE, false));
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_released("jump"));
}

TEST_F(InputIntakeTest, TwoBoundKeysKeepTheActionHeld) {
	bind("move", KEY_A);
	bind("move", KEY_LEFT);
	input->parse_input_event(make_key(KEY_A, true));
	input->parse_input_event(make_key(KEY_LEFT, true));
	input->parse_input_event(make_key(KEY_A, false));
	EXPECT_TRUE(input->is_action_pressed("move"));
	input->parse_input_event(make_key(KEY_LEFT, false));
	EXPECT_FALSE(input->is_action_pressed("move"));
}

TEST_F(InputIntakeTest, SummaryTakesTheStrongestDevice) {
	map->add_action("throttle", 0.0f);
	map->action_add_event("throttle", InputEventJoypadMotion::create_reference(JOY_AXIS_TRIGGER_RIGHT, 1.0f, InputMap::ALL_DEVICES));
	bind("throttle", KEY_W);
	input->parse_input_event(InputEventJoypadMotion::create_reference(JOY_AXIS_TRIGGER_RIGHT, 0.6f, 0));
	EXPECT_NEAR(input->get_action_strength("throttle"), 0.6f, 1e-6);
	EXPECT_NEAR(input->get_joy_axis(0, JOY_AXIS_TRIGGER_RIGHT), 0.6f, 1e-6);
	input->parse_input_event(make_key(KEY_W, true, 1));
	EXPECT_EQ(input->get_action_strength("throttle"), 1.0f);
}

TEST_F(InputIntakeTest, SlotBeyondTheTrackedOnesSkipsOnlyThatAction) {
	// The 33rd bound event of "many" matches; "other" comes after it in the
	// table and must still be updated, and the event still dispatched.
	map->add_action("many");
	for (int i = 0; i < Input::MAX_EVENT; i++) {
		map->action_add_event("many", make_key(Key(KEY_F1 + i), false));
	}
	map->action_add_event("many", make_key(KEY_X, false));
	bind("other", KEY_X);
	ErrorCapture errors;
	input->parse_input_event(make_key(KEY_X, true));
	EXPECT_TRUE(errors.contains("Input singleton does not support more than 32 events assigned to an action."));
	EXPECT_FALSE(input->is_action_pressed("many"));
	EXPECT_TRUE(input->is_action_pressed("other"));
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(InputIntakeTest, ActionEventWithAnIndexPastTheBoundEventsIsBounded) {
	bind("act", KEY_A);
	Ref<InputEventAction> ev;
	ev.instantiate();
	ev->set_action("act");
	ev->set_pressed(true);
	ev->set_event_index(1);
	input->parse_input_event(ev);
	EXPECT_TRUE(input->is_action_pressed("act"));
	Ref<InputEventAction> release;
	release.instantiate();
	release->set_action("act");
	release->set_event_index(1);
	input->parse_input_event(release);
	EXPECT_FALSE(input->is_action_pressed("act"));
}

TEST_F(InputIntakeTest, AccumulatedMotionIsMergedUntilFlushed) {
	input->set_use_accumulated_input(true);
	for (int i = 0; i < 3; i++) {
		Ref<InputEventMouseMotion> m;
		m.instantiate();
		m->set_relative(Vector2(1, 0));
		m->set_global_position(Vector2(float(i), 0));
		input->parse_input_event(m);
	}
	EXPECT_TRUE(dispatched.empty());
	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 1u);
	Ref<InputEventMouseMotion> merged = dispatched[0];
	EXPECT_EQ(merged->get_relative(), Vector2(3, 0));
	EXPECT_EQ(input->get_mouse_position(), Vector2(2, 0));
}

TEST_F(InputIntakeTest, SameEventTwiceInAFrameWarnsButIsProcessed) {
	Ref<InputEventKey> k = make_key(KEY_A, true);
	ErrorCapture errors;
	input->parse_input_event(k);
	input->parse_input_event(k);
	EXPECT_TRUE(errors.contains("An input event object is being parsed more than once in the same frame, which is unsafe."));
	EXPECT_EQ(dispatched.size(), 2u);
}

TEST_F(InputIntakeTest, ScriptPressClampsAndEndsWithABoundRelease) {
	bind("act", KEY_A);
	input->action_press("act", 2.0f);
	EXPECT_EQ(input->get_action_strength("act"), 1.0f);
	input->action_press("act", -1.0f);
	EXPECT_TRUE(input->is_action_pressed("act"));
	EXPECT_EQ(input->get_action_strength("act"), 0.0f);
	input->parse_input_event(make_key(KEY_A, false));
	EXPECT_FALSE(input->is_action_pressed("act"));

	bind("never", KEY_B);
	EXPECT_FALSE(input->is_action_just_released("never"));
	input->action_release("never");
	EXPECT_TRUE(input->is_action_just_released("never"));
}

TEST_F(InputIntakeTest, QueriesOfMissingActionsAreReported) {
	bind("act", KEY_A);
	EXPECT_FALSE(input->is_action_pressed("act")) << "never touched: silent false";
	ErrorCapture errors;
	EXPECT_FALSE(input->is_action_pressed("actt"));
	EXPECT_TRUE(errors.contains("The InputMap action \"actt\" doesn't exist. Did you mean \"act\"?"));
	EXPECT_EQ(input->get_action_strength("nope"), 0.0f);
}

TEST_F(InputIntakeTest, VectorFromFourActions) {
	for (const char *a : { "left", "right", "up", "down" }) {
		map->add_action(a, 0.5f);
	}
	EXPECT_EQ(input->get_vector("left", "right", "up", "down"), Vector2());
	input->action_press("right");
	input->action_press("down");
	const Vector2 diagonal = input->get_vector("left", "right", "up", "down");
	EXPECT_NEAR(diagonal.x, 0.70710678f, 1e-5);
	EXPECT_NEAR(diagonal.y, 0.70710678f, 1e-5);
	input->action_release("down");
	input->action_press("right", 0.75f);
	input->action_release("right");
	input->action_press("right", 0.75f);
	const Vector2 partial = input->get_vector("left", "right", "up", "down", 0.5f);
	EXPECT_NEAR(partial.x, 0.5f, 1e-6);
	EXPECT_EQ(partial.y, 0.0f);
}

TEST_F(InputIntakeTest, ReleaseAllKeepsMouseButtons) {
	bind("act", KEY_A);
	input->parse_input_event(make_key(KEY_A, true));
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MOUSE_BUTTON_LEFT);
	mb->set_pressed(true);
	input->parse_input_event(mb);
	input->release_all_pressed();
	EXPECT_FALSE(input->is_key_pressed(KEY_A));
	EXPECT_FALSE(input->is_action_pressed("act"));
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
	EXPECT_TRUE(input->is_anything_pressed());
}

TEST_F(InputIntakeTest, JoypadStateIsKeyedPerDevice) {
	input->parse_input_event(InputEventJoypadButton::create_reference(JOY_BUTTON_A, 1));
	Ref<InputEventJoypadButton> press = InputEventJoypadButton::create_reference(JOY_BUTTON_B, -1);
	press->set_pressed(true);
	input->parse_input_event(press);
	EXPECT_TRUE(input->is_joy_button_pressed(-1, JOY_BUTTON_B));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JOY_BUTTON_B));
	EXPECT_FALSE(input->is_joy_button_pressed(1, JOY_BUTTON_A));
}

TEST_F(InputIntakeTest, DisabledInputAnswersNoButScriptPressesWork) {
	bind("act", KEY_A);
	input->parse_input_event(make_key(KEY_A, true));
	input->set_disable_input(true);
	EXPECT_FALSE(input->is_key_pressed(KEY_A));
	EXPECT_FALSE(input->is_action_pressed("act"));
	input->set_disable_input(false);
	EXPECT_TRUE(input->is_action_pressed("act"));
}

} // namespace

namespace {

class InputEmulationTest : public InputTest {
protected:
	static std::vector<Vector2> warps;
	static void record_warp(const Vector2 &p_position) { warps.push_back(p_position); }

	void SetUp() override {
		InputTest::SetUp();
		warps.clear();
		Input::warp_mouse_func = &record_warp;
	}
	void TearDown() override {
		Input::warp_mouse_func = nullptr;
		InputTest::TearDown();
	}

	Ref<InputEventScreenTouch> touch(int p_index, bool p_pressed, const Vector2 &p_pos = Vector2()) {
		Ref<InputEventScreenTouch> t;
		t.instantiate();
		t->set_index(p_index);
		t->set_pressed(p_pressed);
		t->set_position(p_pos);
		return t;
	}
};

std::vector<Vector2> InputEmulationTest::warps;

TEST_F(InputEmulationTest, LeftClickIsAlsoDispatchedAsATouch) {
	input->set_emulate_touch_from_mouse(true);
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MOUSE_BUTTON_LEFT);
	mb->set_pressed(true);
	mb->set_position(Vector2(4, 5));
	input->parse_input_event(mb);
	ASSERT_EQ(dispatched.size(), 2u);
	Ref<InputEventScreenTouch> t = dispatched[0];
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_device(), InputEvent::DEVICE_ID_EMULATION);
	EXPECT_EQ(t->get_position(), Vector2(4, 5));
	EXPECT_EQ(dispatched[1].ptr(), mb.ptr());

	dispatched.clear();
	Ref<InputEventMouseButton> right;
	right.instantiate();
	right->set_button_index(MOUSE_BUTTON_RIGHT);
	right->set_pressed(true);
	input->parse_input_event(right);
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(InputEmulationTest, FirstFingerDrivesTheEmulatedMouse) {
	input->set_emulate_mouse_from_touch(true);
	input->parse_input_event(touch(0, true, Vector2(3, 3)));
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
	EXPECT_EQ(input->get_mouse_position(), Vector2(3, 3));
	input->parse_input_event(touch(1, true));
	input->parse_input_event(touch(1, false));
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT)) << "the second finger neither presses nor releases";

	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_index(0);
	drag->set_position(Vector2(8, 9));
	drag->set_relative(Vector2(5, 6));
	input->parse_input_event(drag);
	EXPECT_EQ(input->get_mouse_position(), Vector2(8, 9));

	input->parse_input_event(touch(0, false));
	EXPECT_FALSE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
}

TEST_F(InputEmulationTest, ReleasingTheTouchEmulatedMouse) {
	input->release_touch_emulated_mouse();
	EXPECT_TRUE(dispatched.empty());
	input->set_emulate_mouse_from_touch(true);
	input->parse_input_event(touch(0, true));
	ASSERT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
	input->release_touch_emulated_mouse();
	EXPECT_FALSE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
}

TEST_F(InputEmulationTest, MouseVelocityOverTheWindow) {
	TestOS *os = TestOS::get();
	auto move = [&]() {
		Ref<InputEventMouseMotion> m;
		m.instantiate();
		m->set_relative(Vector2(10, 0));
		m->set_screen_relative(Vector2(10, 0));
		input->parse_input_event(m);
	};
	os->advance_ticks(4000000);
	move();
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
	os->advance_ticks(50000);
	move();
	os->advance_ticks(50000);
	move();
	EXPECT_NEAR(input->get_last_mouse_velocity().x, 300.0f, 1e-3);
	// An idle far beyond 32 bits of microseconds starts over, not a short gap.
	os->advance_ticks((uint64_t(1) << 32) + 10000);
	move();
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
}

TEST_F(InputEmulationTest, WarpMotionInRect) {
	struct Case {
		Vector2 relative;
		Vector2 global;
		Vector2 want_relative;
		bool warps;
		Vector2 warp_to;
	};
	const Case cases[] = {
		{ Vector2(700, 0), Vector2(400, 300), Vector2(-100, 0), false, Vector2() },
		{ Vector2(-350, 20), Vector2(400, 300), Vector2(-350, 20), false, Vector2() },
		{ Vector2(0, 0), Vector2(810, 300), Vector2(0, 0), true, Vector2(10, 300) },
	};
	for (const Case &c : cases) {
		warps.clear();
		Ref<InputEventMouseMotion> m;
		m.instantiate();
		m->set_relative(c.relative);
		m->set_global_position(c.global);
		EXPECT_EQ(input->warp_motion_in_rect(m, Rect2(0, 0, 800, 600)), c.want_relative);
		ASSERT_EQ(warps.size(), c.warps ? 1u : 0u);
		if (c.warps) {
			EXPECT_EQ(warps[0], c.warp_to);
		}
	}
	// An empty rect has nowhere to wrap to: no NaN, no warp.
	warps.clear();
	Ref<InputEventMouseMotion> m;
	m.instantiate();
	m->set_relative(Vector2(5, 5));
	m->set_global_position(Vector2(1, 1));
	EXPECT_EQ(input->warp_motion_in_rect(m, Rect2()), Vector2(5, 5));
	EXPECT_TRUE(warps.empty());
}

TEST_F(InputEmulationTest, ModeAndCursorIndexChecks) {
	ErrorCapture errors;
	input->set_mouse_mode(Input::MOUSE_MODE_MAX);
	input->set_custom_mouse_cursor(Ref<Resource>(), Input::CURSOR_MAX);
	EXPECT_EQ(errors.count_reports(), 2u);

	input->set_mouse_position(Vector2(7, 7));
	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 1u);
	EXPECT_EQ(dispatched[0]->get_device(), InputEvent::DEVICE_ID_SYNTHETIC);
	EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_IBEAM);
}

} // namespace
