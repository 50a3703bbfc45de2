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
// Threads: one recursive input lock guards the buffer and the key, mouse and
// joypad state; parse_input_event, flush_buffered_events and the key, mouse
// and anything-pressed queries take it, and processing releases it around
// each dispatch call. The action queries, action_press and action_release
// take no lock and belong on the main thread.
#pragma once

#include "core/input/input_event.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_set.h"

class Input : public Object {
	VXCLASS(Input, Object);

public:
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
