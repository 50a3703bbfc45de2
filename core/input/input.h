// Input: the input state singleton. Every input event of the engine enters
// through parse_input_event, from any thread; with accumulation on (the
// default) or agile flushing, events wait in a buffer (a motion merged into
// the motion buffered before it) until the main thread calls
// flush_buffered_events. Processing updates the key, mouse-button and joypad
// state, the per-action state of every action the event triggers, and last
// hands the event to the dispatch function the display server installed.
//
// Action state: one record per touched action, holding per device the
// pressed flag and strengths of each bound event's slot (MAX_EVENT slots,
// indexed by the bound event's position), a press made by action_press, and
// the summary every query reads. Just-pressed and just-released compare the
// stored frame numbers with the physics-step count inside a physics step,
// else with the process-frame count; changes store the physics count plus
// one, so a press between steps is "just pressed" during the whole next
// step.
//
// Emulation: with emulate_touch_from_mouse, left-button presses and motion
// with the left button held are also dispatched as touch and drag events;
// with emulate_mouse_from_touch, the first finger down drives an emulated
// left button and its drags move the mouse.
//
// Threads: one recursive input lock guards the buffer and the key, mouse and
// joypad state; parse_input_event, flush_buffered_events and the key, mouse
// and anything-pressed queries take it, and processing releases it around
// each dispatch call. The action queries, action_press and action_release
// take no lock and belong on the main thread.
#pragma once

#include "core/input/input_event.h"
#include "core/math/rect2.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_set.h"

class Input : public Object {
	VXCLASS(Input, Object);

public:
	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX,
	};

	// Hooks the display server sets when it is created; null before.
	static void (*set_mouse_mode_func)(MouseMode);
	static MouseMode (*get_mouse_mode_func)();
	static void (*set_mouse_mode_override_func)(MouseMode);
	static MouseMode (*get_mouse_mode_override_func)();
	static void (*set_mouse_mode_override_enabled_func)(bool);
	static bool (*is_mouse_mode_override_enabled_func)();
	static void (*warp_mouse_func)(const Vector2 &p_position);
	static CursorShape (*get_current_cursor_shape_func)();
	static void (*set_custom_mouse_cursor_func)(const Ref<Resource> &, CursorShape, const Vector2 &);

	// Velocity over at least min_window seconds of motion; a pause longer
	// than max_gap starts over. Time comes from the OS tick clock.
	struct VelocityTracker {
		uint64_t last_tick_usec = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 motion_sum;
		Vector2 screen_motion_sum;
		float time_sum = 0.0f;
		float min_window = 0.1f;
		float max_gap = 3.0f;

		void update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p);
		void reset();
		VelocityTracker();
	};

	// Bound events per action whose state is tracked.
	static constexpr int MAX_EVENT = 32;

	typedef void (*EventDispatchFunc)(const Ref<InputEvent> &p_event);

	struct DeviceSlots {
		bool pressed[MAX_EVENT] = {};
		float strength[MAX_EVENT] = {};
		float raw_strength[MAX_EVENT] = {};
	};

	struct ActionPressState {
		uint64_t pressed_physics_frame = UINT64_MAX;
		uint64_t pressed_process_frame = UINT64_MAX;
		uint64_t released_physics_frame = UINT64_MAX;
		uint64_t released_process_frame = UINT64_MAX;
		ObjectID pressed_event_id;
		ObjectID released_event_id;
		bool exact = true;
		bool script_pressed = false;
		float script_strength = 0.0f;
		HashMap<int, DeviceSlots> device_slots;
		struct {
			bool pressed = false;
			float strength = 0.0f;
			float raw_strength = 0.0f;
		} summary;
	};

	// Per-device joypad state key: the index in the low 20 bits, the device
	// above; computed unsigned, so device -1 is defined.
	static constexpr uint32_t joy_key(int p_index, int p_device) { return uint32_t(p_index) | (uint32_t(p_device) << 20); }

private:
	static Input *singleton;

	mutable Mutex _thread_safe_;

	List<Ref<InputEvent>> buffered_events;
	bool use_accumulated_input = true;
	bool agile_flushing = false;
	bool legacy_just_pressed = false;
	bool disable_input = false;

	HashSet<Ref<InputEvent>, Resource::RefHasher> events_parsed_this_frame;
	uint64_t parsed_frame_number = UINT64_MAX;

	EventDispatchFunc event_dispatch_function = nullptr;

	RBSet<Key> pressed_keys;
	RBSet<Key> pressed_physical_keys;
	RBSet<Key> pressed_key_labels;
	int64_t mouse_button_mask = 0;
	Vector2 mouse_position;
	CursorShape default_shape = CURSOR_ARROW;
	VelocityTracker mouse_velocity_track;
	HashMap<int, VelocityTracker> touch_velocity_track;
	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	int mouse_from_touch_index = -1;
	RBSet<uint32_t> pressed_joy_buttons;
	HashMap<uint32_t, float> joy_axis_values;

	HashMap<StringName, ActionPressState> action_press_states;

	void _dispatch(const Ref<InputEvent> &p_event);
	void _update_action_states(const Ref<InputEvent> &p_event);
	bool _action_query_allowed(const StringName &p_action, bool p_exact_match, const ActionPressState **r_state) const;
	bool _current_frame(uint64_t p_physics, uint64_t p_process) const;
	// The just-pressed (p_pressed_side) or just-released answer, optionally
	// only for the event that made the change.
	bool _is_just_changed(const StringName &p_action, const Ref<InputEvent> *p_event, bool p_exact_match, bool p_pressed_side) const;

protected:
	static void _bind_methods();

public:
	static Input *get_singleton() { return singleton; }

	// Any thread.
	void parse_input_event(const Ref<InputEvent> &p_event);
	// Main thread.
	void flush_buffered_events();
	// The processing core; the caller holds the input lock.
	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);

	void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
	bool is_using_accumulated_input() const { return use_accumulated_input; }
	void set_agile_input_event_flushing(bool p_enable) { agile_flushing = p_enable; }
	bool is_agile_input_event_flushing() const { return agile_flushing; }
	void set_event_dispatch_function(EventDispatchFunc p_function) { event_dispatch_function = p_function; }
	void set_disable_input(bool p_disable) { disable_input = p_disable; }
	bool is_input_disabled() const { return disable_input; }

	// Empties the key and joypad state and releases every pressed action;
	// mouse buttons stay as they are.
	void release_all_pressed();
	void set_joy_axis(int p_device, JoyAxis p_axis, float p_value);
	float get_joy_axis(int p_device, JoyAxis p_axis) const;
	bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
	void clear_parsed_event_set();

	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	int64_t get_mouse_button_mask() const;
	Vector2 get_mouse_position() const;
	void set_mouse_position(const Vector2 &p_position) { mouse_position = p_position; }

	// The mode, warp and cursor operations forward to the display hooks.
	MouseMode get_mouse_mode() const;
	// A mode of MOUSE_MODE_MAX or more is refused.
	void set_mouse_mode(MouseMode p_mode);
	void set_mouse_mode_override(MouseMode p_mode);
	MouseMode get_mouse_mode_override() const;
	void set_mouse_mode_override_enabled(bool p_enabled);
	bool is_mouse_mode_override_enabled();
	void warp_mouse(const Vector2 &p_position);
	CursorShape get_current_cursor_shape() const;
	// A shape of CURSOR_MAX or more is refused.
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());
	// A change parses a motion event of device DEVICE_ID_SYNTHETIC at the
	// mouse position, so the cursor under it is updated.
	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_default_cursor_shape() const { return default_shape; }
	// Wraps a relative motion and the pointer into p_rect (warping the mouse
	// when the pointer left it); an empty rect leaves both alone.
	Vector2 warp_motion_in_rect(const Ref<InputEventMouseMotion> &p_motion, const Rect2 &p_rect);

	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();

	void set_emulate_touch_from_mouse(bool p_emulate) { emulate_touch_from_mouse = p_emulate; }
	bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse; }
	void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
	bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }
	// Ends an emulated left press whose touch release never came.
	void release_touch_emulated_mouse();

	// A missing action is reported and answers false or 0; an action never
	// touched answers false or 0 silently.
	bool is_action_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone = -1.0f) const;

	// Presses until action_release or a release of one of its bound events.
	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);
	void refresh_action_summary(const StringName &p_action, ActionPressState &r_state);

	Input();
	~Input() override;
};

VARIANT_ENUM_CAST(Input::MouseMode)
VARIANT_ENUM_CAST(Input::CursorShape)
