// Joypad, MIDI and action events.
#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/input/input_event_text_internal.h"
#include "core/variant/variant_glue.h"

#include <cmath>

using input_event_text::bool_text;
using input_event_text::runtime_tr;

namespace {

void write_match(bool p_pressed, float p_strength, float p_raw, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	if (r_pressed) {
		*r_pressed = p_pressed;
	}
	if (r_strength) {
		*r_strength = p_strength;
	}
	if (r_raw_strength) {
		*r_raw_strength = p_raw;
	}
}

const char *const joy_button_descriptions[JOY_BUTTON_SDL_MAX] = {
	"Bottom Action, Sony Cross, Xbox A, Nintendo B",
	"Right Action, Sony Circle, Xbox B, Nintendo A",
	"Left Action, Sony Square, Xbox X, Nintendo Y",
	"Top Action, Sony Triangle, Xbox Y, Nintendo X",
	"Back, Sony Select, Xbox Back, Nintendo -",
	"Guide, Sony PS, Xbox Home",
	"Start, Xbox Menu, Nintendo +",
	"Left Stick, Sony L3, Xbox L/LS",
	"Right Stick, Sony R3, Xbox R/RS",
	"Left Shoulder, Sony L1, Xbox LB",
	"Right Shoulder, Sony R1, Xbox RB",
	"D-pad Up",
	"D-pad Down",
	"D-pad Left",
	"D-pad Right",
	"Xbox Share, PS5 Microphone, Nintendo Capture",
	"Xbox Paddle 1",
	"Xbox Paddle 2",
	"Xbox Paddle 3",
	"Xbox Paddle 4",
	"PS4/5 Touchpad",
};

const char *const joy_axis_descriptions[JOY_AXIS_MAX] = {
	"Left Stick X-Axis, Joystick 0 X-Axis",
	"Left Stick Y-Axis, Joystick 0 Y-Axis",
	"Right Stick X-Axis, Joystick 1 X-Axis",
	"Right Stick Y-Axis, Joystick 1 Y-Axis",
	"Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
	"Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
	"Joystick 3 X-Axis",
	"Joystick 3 Y-Axis",
	"Joystick 4 X-Axis",
	"Joystick 4 Y-Axis",
};

} // namespace

// ---- Joypad -----------------------------------------------------------------

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
	button_index = p_index;
	emit_changed();
}

bool InputEventJoypadButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
	if (!jb) {
		return false;
	}
	const bool match = button_index == jb->button_index;
	if (match) {
		const bool jb_pressed = jb->is_pressed();
		const float strength = jb_pressed ? 1.0f : 0.0f;
		write_match(jb_pressed, strength, strength, r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventJoypadButton> jb = p_event;
	return jb.is_valid() && button_index == jb->button_index;
}

String InputEventJoypadButton::as_text() const {
	String text = vformat(runtime_tr("Joypad Button %d"), int64_t(button_index));
	if (button_index >= JOY_BUTTON_A && button_index < JOY_BUTTON_SDL_MAX) {
		text += vformat(" (%s)", joy_button_descriptions[button_index]);
	}
	if (pressure != 0) {
		text += ", " + runtime_tr("Pressure:") + " " + String(Variant(pressure));
	}
	return text;
}

String InputEventJoypadButton::_to_string() {
	return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", int64_t(button_index), bool_text(is_pressed()), pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index, int32_t p_device) {
	Ref<InputEventJoypadButton> ie;
	ie.instantiate();
	ie->set_button_index(p_btn_index);
	ie->set_device(p_device);
	return ie;
}

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
	ERR_FAIL_COND(p_axis < JOY_AXIS_INVALID || p_axis > JOY_AXIS_MAX);
	axis = p_axis;
	emit_changed();
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
	axis_value = p_value;
	pressed = std::fabs(axis_value) >= 0.5f;
	emit_changed();
}

bool InputEventJoypadMotion::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
	if (!jm) {
		return false;
	}
	// Matches the axis, and the direction only when asked to.
	bool match = axis == jm->axis;
	if (p_exact_match) {
		match &= (axis_value < 0) == (jm->axis_value < 0);
	}
	if (!match) {
		return false;
	}
	const bool same_direction = ((axis_value < 0) == (jm->axis_value < 0)) || jm->axis_value == 0;
	if (!same_direction) {
		write_match(false, 0.0f, 0.0f, r_pressed, r_strength, r_raw_strength);
		return true;
	}
	const float magnitude = std::fabs(jm->axis_value);
	if (magnitude < p_deadzone) {
		write_match(false, 0.0f, magnitude, r_pressed, r_strength, r_raw_strength);
		return true;
	}
	float strength = 1.0f;
	if (p_deadzone != 1.0f) {
		strength = CLAMP((magnitude - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
	}
	write_match(true, strength, magnitude, r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_null()) {
		return false;
	}
	return axis == jm->axis && (!p_exact_match || (axis_value < 0) == (jm->axis_value < 0));
}

String InputEventJoypadMotion::as_text() const {
	const String desc = (axis >= JOY_AXIS_LEFT_X && axis < JOY_AXIS_MAX) ? String(joy_axis_descriptions[axis]) : runtime_tr("Unknown Joypad Axis");
	return vformat(runtime_tr("Joypad Motion on Axis %d (%s) with Value %.2f"), int64_t(axis), desc, axis_value);
}

String InputEventJoypadMotion::_to_string() {
	return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", int64_t(axis), axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value, int32_t p_device) {
	Ref<InputEventJoypadMotion> ie;
	ie.instantiate();
	ie->set_axis(p_axis);
	ie->set_axis_value(p_value);
	ie->set_device(p_device);
	return ie;
}

// ---- MIDI -------------------------------------------------------------------

String InputEventMIDI::as_text() const {
	return vformat(runtime_tr("MIDI Input on Channel=%s Message=%s"), itos(channel), itos(int64_t(message)));
}

String InputEventMIDI::_to_string() {
	String body;
	switch (message) {
		case MIDI_MESSAGE_NOTE_OFF:
			body = vformat("Note Off: channel=%d, pitch=%d, velocity=%d", int64_t(channel), int64_t(pitch), int64_t(velocity));
			break;
		case MIDI_MESSAGE_NOTE_ON:
			body = vformat("Note On: channel=%d, pitch=%d, velocity=%d", int64_t(channel), int64_t(pitch), int64_t(velocity));
			break;
		case MIDI_MESSAGE_CONTROL_CHANGE:
			body = vformat("Control Change: channel=%d, controller_number=%d, controller_value=%d", int64_t(channel), int64_t(controller_number), int64_t(controller_value));
			break;
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
			body = vformat("Channel Pressure: channel=%d, pressure=%d", int64_t(channel), int64_t(pressure));
			break;
		case MIDI_MESSAGE_PITCH_BEND:
			body = vformat("Pitch Bend: channel=%d, pitch=%d", int64_t(channel), int64_t(pitch));
			break;
		default:
			body = vformat("channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, controller_value=%d, instrument=%d", int64_t(channel), int64_t(message), int64_t(pitch), int64_t(velocity), int64_t(pressure), int64_t(controller_number), int64_t(controller_value), int64_t(instrument));
			break;
	}
	return "InputEventMIDI: " + body;
}

// ---- Actions ----------------------------------------------------------------

void InputEventAction::set_strength(float p_strength) {
	strength = CLAMP(p_strength, 0.0f, 1.0f);
}

bool InputEventAction::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventAction *act = Object::cast_to<InputEventAction>(p_event.ptr());
	if (!act) {
		return false;
	}
	const bool match = action == act->action;
	if (match) {
		const bool act_pressed = act->is_pressed();
		const float s = act_pressed ? 1.0f : 0.0f;
		write_match(act_pressed, s, s, r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	return p_event->is_action(action, p_exact_match);
}

String InputEventAction::as_text() const {
	const List<Ref<InputEvent>> *events = InputMap::get_singleton()->action_get_events(action);
	if (!events) {
		return String();
	}
	for (const List<Ref<InputEvent>>::Element *E = events->front(); E; E = E->next()) {
		if (E->get().is_valid()) {
			return E->get()->as_text();
		}
	}
	return String();
}

String InputEventAction::_to_string() {
	return vformat("InputEventAction: action=\"%s\", pressed=%s", String(action), bool_text(is_pressed()));
}
