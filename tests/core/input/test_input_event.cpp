#include "core/input/input_event.h"

#include "tests/core/input/input_test_fixture.h"
#include "tests/support/flag_set_info.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

struct MatchResult {
	bool matched = false;
	bool pressed = false;
	float strength = -1.0f;
	float raw = -1.0f;
};

MatchResult match(const Ref<InputEvent> &p_bound, const Ref<InputEvent> &p_incoming, bool p_exact = false, float p_deadzone = 0.5f) {
	MatchResult r;
	r.matched = p_bound->match_for_action(p_incoming, p_exact, p_deadzone, &r.pressed, &r.strength, &r.raw);
	return r;
}

Ref<InputEventKey> key_with(Key p_code, uint32_t p_mods, bool p_pressed = true) {
	Ref<InputEventKey> k = make_key(p_code, p_pressed);
	k->set_shift_pressed(p_mods & KEY_MASK_SHIFT);
	k->set_ctrl_pressed(p_mods & KEY_MASK_CTRL);
	k->set_alt_pressed(p_mods & KEY_MASK_ALT);
	return k;
}

class InputEventTest : public InputTest {};

TEST_F(InputEventTest, KeyPressMatchesItsBinding) {
	Ref<InputEventKey> bound = make_key(KEY_S, false);
	MatchResult r = match(bound, make_key(KEY_S, true));
	EXPECT_TRUE(r.matched);
	EXPECT_TRUE(r.pressed);
	EXPECT_EQ(r.strength, 1.0f);
	EXPECT_EQ(r.raw, 1.0f);
}

TEST_F(InputEventTest, DerivedStatesOfPressedAndCanceled) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	EXPECT_TRUE(mb->is_released());
	EXPECT_FALSE(mb->is_pressed());
	mb->set_pressed(true);
	mb->set_canceled(true);
	EXPECT_FALSE(mb->is_pressed());
	EXPECT_FALSE(mb->is_released());
	EXPECT_TRUE(mb->is_canceled());
}

TEST_F(InputEventTest, KeyBindingModifierRules) {
	struct Case {
		const char *name;
		uint32_t bound_mods;
		uint32_t incoming_mods;
		bool incoming_pressed;
		bool exact;
		bool want_match;
	};
	const Case cases[] = {
		{ "ctrl+s vs pressed ctrl+shift+s", KEY_MASK_CTRL, KEY_MASK_CTRL | KEY_MASK_SHIFT, true, false, true },
		{ "ctrl+s vs pressed ctrl+shift+s, exact", KEY_MASK_CTRL, KEY_MASK_CTRL | KEY_MASK_SHIFT, true, true, false },
		{ "ctrl+s vs released s", KEY_MASK_CTRL, 0, false, false, true },
		{ "ctrl+s vs pressed s", KEY_MASK_CTRL, 0, true, false, false },
		{ "s vs pressed ctrl+s", 0, KEY_MASK_CTRL, true, false, true },
		{ "s vs pressed ctrl+s, exact", 0, KEY_MASK_CTRL, true, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MatchResult r = match(key_with(KEY_S, c.bound_mods, false), key_with(KEY_S, c.incoming_mods, c.incoming_pressed), c.exact);
		EXPECT_EQ(r.matched, c.want_match);
		if (r.matched) {
			EXPECT_EQ(r.pressed, c.incoming_pressed);
			EXPECT_EQ(r.strength, c.incoming_pressed ? 1.0f : 0.0f);
		}
	}
}

TEST_F(InputEventTest, KeyFieldsDecideTheMatchInOrder) {
	Ref<InputEventKey> physical;
	physical.instantiate();
	physical->set_physical_keycode(KEY_A);
	Ref<InputEventKey> incoming = make_key(KEY_Q, true);
	incoming->set_physical_keycode(KEY_A);
	incoming->set_location(KEY_LOCATION_RIGHT);
	EXPECT_TRUE(match(physical, incoming).matched);
	physical->set_location(KEY_LOCATION_LEFT);
	EXPECT_FALSE(match(physical, incoming).matched);
	incoming->set_location(KEY_LOCATION_LEFT);
	EXPECT_TRUE(match(physical, incoming).matched);

	// A binding without any code never matches, not even itself.
	Ref<InputEventKey> empty;
	empty.instantiate();
	MatchResult r = match(empty, empty);
	EXPECT_FALSE(r.matched);
	EXPECT_EQ(r.strength, -1.0f) << "out-values are untouched without a match";
	EXPECT_FALSE(empty->is_match(empty));
}

TEST_F(InputEventTest, AutoremapSetsCtrlAndGuardsCtrlAndMeta) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_meta_pressed(true);
	k->set_command_or_control_autoremap(true);
	EXPECT_TRUE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_EQ(uint32_t(k->get_modifiers_mask()), uint32_t(KEY_MASK_CTRL));
	EXPECT_TRUE(k->is_command_or_control_pressed());
	{
		ErrorCapture errors;
		k->set_ctrl_pressed(false);
		EXPECT_TRUE(errors.contains("Command or Control autoremapping is enabled, cannot set Control directly!"));
		EXPECT_TRUE(k->is_ctrl_pressed());
	}
	k->set_command_or_control_autoremap(false);
	EXPECT_FALSE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
}

TEST_F(InputEventTest, AutoremapDecidesWhichModifierPropertiesAreStored) {
	auto usage_of = [](const Ref<InputEventKey> &p_key, const char *p_name) {
		List<PropertyInfo> list;
		p_key->get_property_list(&list);
		for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
			if (E->get().name == p_name) {
				return int(E->get().usage);
			}
		}
		return -1;
	};
	Ref<InputEventKey> k;
	k.instantiate();
	EXPECT_TRUE(usage_of(k, "ctrl_pressed") & PROPERTY_USAGE_STORAGE);
	EXPECT_FALSE(usage_of(k, "command_or_control_autoremap") & PROPERTY_USAGE_STORAGE);
	k->set_command_or_control_autoremap(true);
	EXPECT_FALSE(usage_of(k, "ctrl_pressed") & PROPERTY_USAGE_STORAGE);
	EXPECT_FALSE(usage_of(k, "meta_pressed") & PROPERTY_USAGE_STORAGE);
	EXPECT_TRUE(usage_of(k, "command_or_control_autoremap") & PROPERTY_USAGE_STORAGE);
}

TEST_F(InputEventTest, KeyTextForms) {
	Ref<InputEventKey> k = key_with(KEY_A, KEY_MASK_SHIFT | KEY_MASK_CTRL);
	EXPECT_EQ(uint32_t(k->get_modifiers_mask()), 0x12000000u);
	EXPECT_EQ(str(k->as_text()), "Ctrl+Shift+A");
	EXPECT_EQ(uint32_t(k->get_keycode_with_modifiers()), uint32_t(KEY_MASK_SHIFT | KEY_MASK_CTRL) | uint32_t(KEY_A));

	Ref<InputEventKey> physical;
	physical.instantiate();
	physical->set_physical_keycode(KEY_A);
	EXPECT_EQ(str(physical->as_text()), "A - Physical");
	physical->set_physical_keycode(KEY_TAB);
	EXPECT_EQ(str(physical->as_text()), "Tab");

	Ref<InputEventKey> label;
	label.instantiate();
	label->set_key_label(KEY_A);
	EXPECT_EQ(str(label->as_text()), "A - Unicode");

	Ref<InputEventKey> uni;
	uni.instantiate();
	uni->set_unicode(0xE9);
	EXPECT_EQ(str(uni->_to_string()), "InputEventKey: keycode=U+e9 (\xC3\xA9), mods=none, physical=false, location=unspecified, pressed=false, echo=false");
}

TEST_F(InputEventTest, CreateReferenceFromCombinedCode) {
	{
		ErrorCapture errors;
		Ref<InputEventKey> k = InputEventKey::create_reference(Key(KEY_MASK_CMD_OR_CTRL | 0x53));
		EXPECT_EQ(k->get_keycode(), Key(0x53));
		EXPECT_EQ(k->get_unicode(), char32_t(0x53));
		EXPECT_TRUE(k->is_command_or_control_autoremap());
		EXPECT_TRUE(k->is_ctrl_pressed());
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		Ref<InputEventKey> k = InputEventKey::create_reference(Key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL | 0x53));
		EXPECT_TRUE(k->is_command_or_control_autoremap());
		EXPECT_TRUE(errors.contains("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!"));
	}
	EXPECT_EQ(InputEventKey::create_reference(KEY_TAB)->get_unicode(), char32_t(0));
	Ref<InputEventKey> phys = InputEventKey::create_reference(Key(KEY_MASK_SHIFT | KEY_A), true);
	EXPECT_EQ(phys->get_physical_keycode(), KEY_A);
	EXPECT_EQ(phys->get_keycode(), KEY_NONE);
	EXPECT_TRUE(phys->is_shift_pressed());
}

TEST_F(InputEventTest, MouseButtonBindingAndTexts) {
	Ref<InputEventMouseButton> bound;
	bound.instantiate();
	bound->set_button_index(MOUSE_BUTTON_LEFT);
	bound->set_ctrl_pressed(true);
	Ref<InputEventMouseButton> click;
	click.instantiate();
	click->set_button_index(MOUSE_BUTTON_LEFT);
	// A release matches without the modifier.
	MatchResult r = match(bound, click);
	EXPECT_TRUE(r.matched);
	EXPECT_FALSE(r.pressed);
	EXPECT_EQ(r.strength, 0.0f);
	click->set_pressed(true);
	EXPECT_FALSE(match(bound, click).matched);
	click->set_ctrl_pressed(true);
	click->set_double_click(true);
	EXPECT_TRUE(match(bound, click).matched);
	EXPECT_EQ(str(click->as_text()), "Ctrl+Left Mouse Button (Double Click)");
	click->set_button_index(MouseButton(10));
	EXPECT_EQ(str(click->as_text()), "Ctrl+Button #10 (Double Click)");
}

TEST_F(InputEventTest, MouseMotionAccumulatesAndTransforms) {
	Ref<InputEventMouseMotion> a;
	a.instantiate();
	a->set_relative(Vector2(1, 2));
	a->set_pressure(0.3f);
	a->set_device(1);
	Ref<InputEventMouseMotion> b;
	b.instantiate();
	b->set_relative(Vector2(3, 4));
	b->set_position(Vector2(7, 8));
	b->set_velocity(Vector2(9, 9));
	b->set_pressure(0.9f);
	b->set_device(2);
	ASSERT_TRUE(a->accumulate(b));
	EXPECT_EQ(a->get_relative(), Vector2(4, 6));
	EXPECT_EQ(a->get_position(), Vector2(7, 8));
	EXPECT_EQ(a->get_velocity(), Vector2(9, 9));
	EXPECT_EQ(a->get_pressure(), 0.3f);

	b->set_button_mask(MOUSE_BUTTON_MASK_LEFT);
	EXPECT_FALSE(a->accumulate(b)) << "different buttons held";
	Ref<InputEventMouseButton> button;
	button.instantiate();
	EXPECT_FALSE(a->accumulate(button));

	Ref<InputEventMouseMotion> m;
	m.instantiate();
	m->set_position(Vector2(1, 1));
	m->set_global_position(Vector2(5, 5));
	m->set_relative(Vector2(1, 1));
	m->set_screen_relative(Vector2(1, 1));
	Transform2D xform(Vector2(2, 0), Vector2(0, 2), Vector2());
	Ref<InputEventMouseMotion> t = m->xformed_by(xform, Vector2(5, 0));
	ASSERT_TRUE(t.is_valid());
	EXPECT_NE(t.ptr(), m.ptr());
	EXPECT_EQ(t->get_position(), Vector2(12, 2));
	EXPECT_EQ(t->get_relative(), Vector2(2, 2));
	EXPECT_EQ(t->get_global_position(), Vector2(5, 5));
	EXPECT_EQ(t->get_screen_relative(), Vector2(1, 1));
	EXPECT_EQ(m->get_position(), Vector2(1, 1)) << "the source is unchanged";
}

TEST_F(InputEventTest, JoypadMotionDeadzoneWorkedValues) {
	Ref<InputEventJoypadMotion> bound = InputEventJoypadMotion::create_reference(JOY_AXIS_LEFT_X, 1.0f);
	struct Case {
		float value;
		float deadzone;
		bool exact;
		bool matched;
		bool pressed;
		float strength;
		float raw;
	};
	const Case cases[] = {
		{ 0.6f, 0.2f, false, true, true, 0.5f, 0.6f },
		{ 0.1f, 0.2f, false, true, false, 0.0f, 0.1f },
		{ -0.6f, 0.2f, false, true, false, 0.0f, 0.0f },
		{ -0.6f, 0.2f, true, false, false, -1.0f, -1.0f },
		{ 1.5f, 0.2f, false, true, true, 1.0f, 1.5f },
		{ 1.0f, 1.0f, false, true, true, 1.0f, 1.0f },
		{ 0.9f, 1.0f, false, true, false, 0.0f, 0.9f },
		{ 0.0f, 0.0f, false, true, true, 0.0f, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "value " << c.value << " deadzone " << c.deadzone << " exact " << c.exact);
		MatchResult r = match(bound, InputEventJoypadMotion::create_reference(JOY_AXIS_LEFT_X, c.value, 0), c.exact, c.deadzone);
		EXPECT_EQ(r.matched, c.matched);
		if (c.matched) {
			EXPECT_EQ(r.pressed, c.pressed);
		}
		EXPECT_NEAR(r.strength, c.strength, 1e-6);
		EXPECT_NEAR(r.raw, c.raw, 1e-6);
	}
}

TEST_F(InputEventTest, JoypadAxisRangeAndPressedThreshold) {
	Ref<InputEventJoypadMotion> m;
	m.instantiate();
	m->set_axis_value(-0.5f);
	EXPECT_TRUE(m->is_pressed());
	m->set_axis_value(0.49f);
	EXPECT_FALSE(m->is_pressed());
	{
		ErrorCapture errors;
		Ref<InputEventJoypadMotion> made = InputEventJoypadMotion::create_reference(JoyAxis(11), 1.0f, -1);
		EXPECT_TRUE(errors.contains("Condition \"p_axis < JOY_AXIS_INVALID || p_axis > JOY_AXIS_MAX\" is true."));
		EXPECT_EQ(made->get_axis(), JOY_AXIS_LEFT_X);
		EXPECT_TRUE(made->is_pressed());
		EXPECT_EQ(made->get_device(), -1);
	}
	m->set_axis(JOY_AXIS_MAX);
	EXPECT_EQ(m->get_axis(), JOY_AXIS_MAX);
	EXPECT_EQ(str(m->as_text()), "Joypad Motion on Axis 10 (Unknown Joypad Axis) with Value 0.49");

	Ref<InputEventJoypadButton> b = InputEventJoypadButton::create_reference(JOY_BUTTON_TOUCHPAD, 0);
	EXPECT_EQ(str(b->as_text()), "Joypad Button 20 (PS4/5 Touchpad)");
	b->set_button_index(JoyButton(25));
	EXPECT_EQ(str(b->as_text()), "Joypad Button 25");
}

TEST_F(InputEventTest, ActionEventMatchesByNameAndClampsStrength) {
	Ref<InputEventAction> a;
	a.instantiate();
	EXPECT_EQ(a->get_strength(), 1.0f);
	EXPECT_EQ(a->get_event_index(), -1);
	a->set_strength(1.5f);
	EXPECT_EQ(a->get_strength(), 1.0f);
	a->set_strength(-0.2f);
	EXPECT_EQ(a->get_strength(), 0.0f);

	a->set_action("jump");
	Ref<InputEventAction> incoming;
	incoming.instantiate();
	incoming->set_action("jump");
	incoming->set_pressed(true);
	incoming->set_strength(0.3f);
	MatchResult r = match(a, incoming);
	EXPECT_TRUE(r.matched);
	EXPECT_EQ(r.strength, 1.0f);
	incoming->set_action("run");
	EXPECT_FALSE(match(a, incoming).matched);
	EXPECT_EQ(str(incoming->_to_string()), "InputEventAction: action=\"run\", pressed=true");
}

} // namespace

namespace {

TEST_F(InputEventTest, MIDITextFormsFollowTheMessageKind) {
	struct Case {
		int message;
		const char *want;
	};
	const Case cases[] = {
		{ MIDI_MESSAGE_NOTE_ON, "InputEventMIDI: Note On: channel=3, pitch=60, velocity=100" },
		{ MIDI_MESSAGE_PITCH_BEND, "InputEventMIDI: Pitch Bend: channel=3, pitch=60" },
		{ MIDI_MESSAGE_PROGRAM_CHANGE, "InputEventMIDI: channel=3, message=12, pitch=60, velocity=100, pressure=0, controller_number=0, controller_value=0, instrument=7" },
		{ 7, "InputEventMIDI: channel=3, message=7, pitch=60, velocity=100, pressure=0, controller_number=0, controller_value=0, instrument=7" },
	};
	for (const Case &c : cases) {
		Ref<InputEventMIDI> m;
		m.instantiate();
		m->set_channel(3);
		m->set_message(MIDIMessage(c.message));
		m->set_pitch(60);
		m->set_velocity(100);
		m->set_instrument(7);
		EXPECT_EQ(str(m->_to_string()), c.want);
	}
	Ref<InputEventMIDI> note;
	note.instantiate();
	note->set_message(MIDI_MESSAGE_NOTE_ON);
	EXPECT_EQ(str(note->as_text()), "MIDI Input on Channel=0 Message=9");
	EXPECT_EQ(note->xformed_by(Transform2D()).ptr(), note.ptr());
}

} // namespace

namespace {

TEST_F(InputEventTest, TouchAndDragTransformAndMerge) {
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_position(Vector2(100, 100));
	touch->set_pressed(true);
	touch->set_canceled(true);
	Ref<InputEventScreenTouch> moved = touch->xformed_by(Transform2D(), Vector2(10, 5));
	EXPECT_EQ(moved->get_position(), Vector2(110, 105));
	EXPECT_TRUE(moved->is_canceled());
	EXPECT_EQ(str(touch->as_text()), "Screen canceled at ((100.0, 100.0)) with 0 touch points");
	EXPECT_EQ(str(touch->_to_string()), "InputEventScreenTouch: index=0, pressed=true, canceled=true, position=((100.0, 100.0)), double_tap=false");

	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_position(Vector2(1, 1));
	drag->set_relative(Vector2(1, 0));
	drag->set_velocity(Vector2(0, 2));
	drag->set_screen_relative(Vector2(7, 7));
	Transform2D scale_move(Vector2(2, 0), Vector2(0, 2), Vector2(3, 0));
	Ref<InputEventScreenDrag> t = drag->xformed_by(scale_move);
	EXPECT_EQ(t->get_position(), Vector2(5, 2));
	EXPECT_EQ(t->get_relative(), Vector2(2, 0));
	EXPECT_EQ(t->get_velocity(), Vector2(0, 4));
	EXPECT_EQ(t->get_screen_relative(), Vector2(7, 7));

	Ref<InputEventScreenDrag> next;
	next.instantiate();
	next->set_relative(Vector2(2, 3));
	next->set_position(Vector2(9, 9));
	EXPECT_TRUE(drag->accumulate(next));
	EXPECT_EQ(drag->get_relative(), Vector2(3, 3));
	EXPECT_EQ(drag->get_position(), Vector2(9, 9));
	next->set_index(1);
	EXPECT_FALSE(drag->accumulate(next));
	EXPECT_FALSE(drag->accumulate(touch));
	EXPECT_FALSE(touch->accumulate(touch));
	EXPECT_FALSE(touch->is_match(touch));
}

TEST_F(InputEventTest, GesturesTransformPositionOnly) {
	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	pan->set_position(Vector2(2, 3));
	pan->set_delta(Vector2(1, 1));
	pan->set_shift_pressed(true);
	Transform2D scale(Vector2(2, 0), Vector2(0, 2), Vector2());
	Ref<InputEventPanGesture> t = pan->xformed_by(scale, Vector2(1, 1));
	EXPECT_EQ(t->get_position(), Vector2(6, 8));
	EXPECT_EQ(t->get_delta(), Vector2(1, 1));
	EXPECT_TRUE(t->is_shift_pressed());
	EXPECT_FALSE(pan->accumulate(t));

	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	EXPECT_EQ(magnify->get_factor(), 1.0f);
	magnify->set_command_or_control_autoremap(true);
	Ref<InputEventMagnifyGesture> m = magnify->xformed_by(scale);
	EXPECT_FALSE(m->is_command_or_control_autoremap());
	EXPECT_EQ(str(magnify->_to_string()), "InputEventMagnifyGesture: factor=1.00, position=((0.0, 0.0))");
}

} // namespace

namespace {

// Modifier and button masks reach scripts as bit fields of their flags, and
// a 64-bit mask set from a script comes back whole.
TEST_F(InputEventTest, MasksAreBitFieldsOfTheirFlags) {
	MethodInfo modifiers;
	ASSERT_TRUE(ClassDB::get_method_info("InputEventWithModifiers", "get_modifiers_mask", &modifiers));
	expect_flag_set_info(modifiers.return_info, "KeyModifierMask", "get_modifiers_mask");
	expect_flag_set_accessors("InputEventMouse", "set_button_mask", 0, "get_button_mask", "MouseButtonMask");

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	MethodBind *set = ClassDB::get_method("InputEventMouse", "set_button_mask");
	ASSERT_NE(set, nullptr);
	const Variant mask = int64_t(MOUSE_BUTTON_MASK_LEFT) | (int64_t(1) << 40);
	const Variant *args[] = { &mask };
	Callable::CallError error;
	set->call(mb.ptr(), args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(mb->get_button_mask()), int64_t(mask));
}

} // namespace
