// InputEvent and its family: one reference-counted resource per key press,
// mouse button or motion, joypad button or axis move, MIDI message or named
// action.
//
// Sections: base (InputEvent, InputEventFromWindow), modifiers
// (InputEventWithModifiers), keys, mouse, touch, gestures, joypad, MIDI,
// actions.
//
// An event bound to an action in the action map is asked, through
// match_for_action, whether an incoming event triggers it; the bound event is
// the receiver and only writes the out-values it is given pointers for, and
// only on a match. xformed_by never changes its receiver: events with
// coordinates return a transformed copy, the others return themselves (so a
// caller must not modify the result). accumulate merges a following motion
// event into a buffered one, in place and without notifications.
//
// The command modifier is Ctrl on this platform; the Meta key is named
// "Windows".
//
// Events hold no locks: one thread edits an event at a time.
#pragma once

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"

enum InputEventKind : int32_t {
	INPUT_EVENT_KIND_NONE = -1,
	INPUT_EVENT_KIND_KEY,
	INPUT_EVENT_KIND_MOUSE_BUTTON,
	INPUT_EVENT_KIND_MOUSE_MOTION,
	INPUT_EVENT_KIND_JOYPAD_MOTION,
	INPUT_EVENT_KIND_JOYPAD_BUTTON,
	INPUT_EVENT_KIND_SCREEN_TOUCH,
	INPUT_EVENT_KIND_SCREEN_DRAG,
	INPUT_EVENT_KIND_MAGNIFY_GESTURE,
	INPUT_EVENT_KIND_PAN_GESTURE,
	INPUT_EVENT_KIND_MIDI,
	INPUT_EVENT_KIND_SHORTCUT,
	INPUT_EVENT_KIND_ACTION,
};

// ---- Base -------------------------------------------------------------------

class InputEvent : public Resource {
	VXCLASS(InputEvent, Resource);

	int32_t device = 0;

protected:
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	// Events synthesised by mouse/touch emulation; a bound event with this
	// device matches every device.
	static constexpr int32_t DEVICE_ID_EMULATION = -1;
	// The motion event synthesised when the default cursor shape changes.
	static constexpr int32_t DEVICE_ID_SYNTHETIC = -2;

	void set_device(int32_t p_device);
	int32_t get_device() const { return device; }

	bool is_canceled() const { return canceled; }
	bool is_pressed() const { return pressed && !canceled; }
	bool is_released() const { return !pressed && !canceled; }

	// Answered by the action map; a missing action is reported there and
	// answers false or 0.
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	virtual bool is_echo() const { return false; }
	virtual String as_text() const = 0;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const { return false; }
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const { return false; }
	virtual bool is_action_type() const { return false; }
	virtual bool accumulate(const Ref<InputEvent> &p_event) { return false; }
	virtual InputEventKind get_event_kind() const { return INPUT_EVENT_KIND_NONE; }
};

class InputEventFromWindow : public InputEvent {
	VXCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const { return window_id; }
};

// ---- Modifiers --------------------------------------------------------------

// While command_or_control_autoremap is on, ctrl_pressed and meta_pressed
// hold what the autoremap set (Ctrl on, Meta off) and refuse direct writes;
// a saved event stores either the autoremap flag or explicit Ctrl and Meta.
class InputEventWithModifiers : public InputEventFromWindow {
	VXCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;
	// The match of a key or button binding once the key or button compare
	// gave p_same_input: the modifier rule, then the out-values.
	bool _button_match_for_action(bool p_same_input, const InputEventWithModifiers &p_incoming, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength) const;

public:
	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const { return command_or_control_autoremap; }
	bool is_command_or_control_pressed() const { return ctrl_pressed; }

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const { return shift_pressed; }
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const { return alt_pressed; }
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const { return ctrl_pressed; }
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const { return meta_pressed; }

	// Shift, Ctrl, Alt and Meta bits; never KEY_MASK_CMD_OR_CTRL. The
	// autoremap adds the Ctrl bit.
	BitField<KeyModifierMask> get_modifiers_mask() const;
	// Through the setters, in the order Alt, Shift, Ctrl, Meta.
	void copy_modifiers_from(const InputEventWithModifiers &p_other);

	// The held modifiers' names joined with "+", Ctrl, Alt, Shift, Windows;
	// "" when none.
	String as_text() const override;
	String _to_string() override;
};

// ---- Keys -------------------------------------------------------------------

class InputEventKey : public InputEventWithModifiers {
	VXCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = KEY_NONE;
	Key physical_keycode = KEY_NONE;
	Key key_label = KEY_NONE;
	uint32_t unicode = 0;
	KeyLocation location = KEY_LOCATION_UNSPECIFIED;
	bool echo = false;

	// The key part of a binding: keycode first, else physical keycode (with
	// the location when the receiver has one), else key label.
	bool _keys_match(const InputEventKey &p_other) const;
	String _field_text(Key p_field) const;

protected:
	static void _bind_methods();

public:
	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const { return keycode; }
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const { return physical_keycode; }
	void set_key_label(Key p_key_label);
	Key get_key_label() const { return key_label; }
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const { return unicode; }
	void set_location(KeyLocation p_location);
	KeyLocation get_location() const { return location; }
	void set_echo(bool p_enable);

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	virtual String as_text_location() const;

	bool is_echo() const override { return echo; }
	String as_text() const override;
	String _to_string() override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_KEY; }

	// A key event from a combined code (key plus modifier bits).
	// KEY_MASK_CMD_OR_CTRL turns the autoremap on; with it, Ctrl and Meta
	// bits are reported and ignored.
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);
};

// ---- Mouse ------------------------------------------------------------------

class InputEventMouse : public InputEventWithModifiers {
	VXCLASS(InputEventMouse, InputEventWithModifiers);

	BitField<MouseButtonMask> button_mask;
	Vector2 pos;
	Vector2 global_pos;

protected:
	static void _bind_methods();

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const { return button_mask; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_global_position(const Vector2 &p_global_pos) { global_pos = p_global_pos; }
	Vector2 get_global_position() const { return global_pos; }
};

class InputEventMouseButton : public InputEventMouse {
	VXCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1.0f;
	MouseButton button_index = MOUSE_BUTTON_NONE;
	bool double_click = false;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }
	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const { return button_index; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_click(bool p_double_click) { double_click = p_double_click; }
	bool is_double_click() const { return double_click; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_MOUSE_BUTTON; }
};

class InputEventMouseMotion : public InputEventMouse {
	VXCLASS(InputEventMouseMotion, InputEventMouse);

	Vector2 tilt;
	float pressure = 0;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String _to_string() override;
	// Absorbs a following motion of the same window, buttons, modifiers and
	// pressed/canceled state: the later positions and velocities, the summed
	// relative motions.
	bool accumulate(const Ref<InputEvent> &p_event) override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_MOUSE_MOTION; }
};

// ---- Touch ------------------------------------------------------------------

class InputEventScreenTouch : public InputEventFromWindow {
	VXCLASS(InputEventScreenTouch, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	bool double_tap = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_tap(bool p_double_tap) { double_tap = p_double_tap; }
	bool is_double_tap() const { return double_tap; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_SCREEN_TOUCH; }
};

class InputEventScreenDrag : public InputEventFromWindow {
	VXCLASS(InputEventScreenDrag, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	Vector2 tilt;
	float pressure = 0;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String _to_string() override;
	// Absorbs a following drag of the same finger.
	bool accumulate(const Ref<InputEvent> &p_event) override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_SCREEN_DRAG; }
};

// ---- Gestures ---------------------------------------------------------------

class InputEventGesture : public InputEventWithModifiers {
	VXCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 pos;

protected:
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
};

class InputEventMagnifyGesture : public InputEventGesture {
	VXCLASS(InputEventMagnifyGesture, InputEventGesture);

	float factor = 1.0f;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_MAGNIFY_GESTURE; }
};

class InputEventPanGesture : public InputEventGesture {
	VXCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta;

protected:
	static void _bind_methods();

public:
	void set_delta(const Vector2 &p_delta) { delta = p_delta; }
	Vector2 get_delta() const { return delta; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_PAN_GESTURE; }
};

// ---- Joypad -----------------------------------------------------------------

class InputEventJoypadButton : public InputEvent {
	VXCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = JOY_BUTTON_A;
	float pressure = 0;

protected:
	static void _bind_methods();

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const { return button_index; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_JOYPAD_BUTTON; }

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index, int32_t p_device = -1);
};

// pressed follows the axis value: |value| >= 0.5.
class InputEventJoypadMotion : public InputEvent {
	VXCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = JOY_AXIS_LEFT_X;
	float axis_value = 0;

protected:
	static void _bind_methods();

public:
	// Axes below JOY_AXIS_INVALID or above JOY_AXIS_MAX are reported and
	// refused.
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const { return axis; }
	void set_axis_value(float p_value);
	float get_axis_value() const { return axis_value; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_JOYPAD_MOTION; }

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value, int32_t p_device = -1);
};

// ---- MIDI -------------------------------------------------------------------

class InputEventMIDI : public InputEvent {
	VXCLASS(InputEventMIDI, InputEvent);

	int32_t channel = 0;
	MIDIMessage message = MIDI_MESSAGE_NONE;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int32_t p_channel) { channel = p_channel; }
	int32_t get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	void set_pitch(int32_t p_pitch) { pitch = p_pitch; }
	int32_t get_pitch() const { return pitch; }
	void set_velocity(int32_t p_velocity) { velocity = p_velocity; }
	int32_t get_velocity() const { return velocity; }
	void set_instrument(int32_t p_instrument) { instrument = p_instrument; }
	int32_t get_instrument() const { return instrument; }
	void set_pressure(int32_t p_pressure) { pressure = p_pressure; }
	int32_t get_pressure() const { return pressure; }
	void set_controller_number(int32_t p_number) { controller_number = p_number; }
	int32_t get_controller_number() const { return controller_number; }
	void set_controller_value(int32_t p_value) { controller_value = p_value; }
	int32_t get_controller_value() const { return controller_value; }

	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_MIDI; }
};

// ---- Actions ----------------------------------------------------------------

class InputEventAction : public InputEvent {
	VXCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int32_t event_index = -1;

protected:
	static void _bind_methods();

public:
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	// Clamped to 0..1.
	void set_strength(float p_strength);
	float get_strength() const { return strength; }
	// Any value is stored; the input singleton refuses 32 and above.
	void set_event_index(int32_t p_index) { event_index = p_index; }
	int32_t get_event_index() const { return event_index; }

	virtual bool is_action(const StringName &p_action) const { return action == p_action; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_ACTION; }
};

// Registers the event classes with the class database, in their fixed order.
void register_input_event_classes();
