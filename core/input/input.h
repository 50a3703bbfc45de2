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
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/vector3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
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

	// Joypad ids the driver may use.
	static constexpr int JOYPAD_ID_LIMIT = 16;

	// A joypad driver's per-device features; owned by the driver.
	class JoypadFeatures {
	public:
		virtual ~JoypadFeatures() {}
		virtual bool has_joy_light() const { return false; }
		// p_color is linear.
		virtual void set_joy_light(const Color &p_color) {}
	};

	enum MappingKind {
		MAPPING_KIND_BUTTON,
		MAPPING_KIND_AXIS,
		MAPPING_KIND_HAT,
		MAPPING_KIND_NONE,
	};

	enum AxisRange {
		AXIS_RANGE_NEGATIVE_HALF = -1,
		AXIS_RANGE_FULL = 0,
		AXIS_RANGE_POSITIVE_HALF = 1,
	};

	enum HatBits {
		HAT_BIT_CENTER = 0,
		HAT_BIT_UP = 1,
		HAT_BIT_RIGHT = 2,
		HAT_BIT_DOWN = 4,
		HAT_BIT_LEFT = 8,
	};

	// One raw input of a device model and the standard button or axis it
	// stands for. For an axis source, source_range is its AxisRange; for a
	// hat source, the HatBits of the direction.
	struct MappingBinding {
		MappingKind source_kind = MAPPING_KIND_NONE;
		int source_index = 0;
		int source_range = AXIS_RANGE_FULL;
		bool invert = false;
		MappingKind target_kind = MAPPING_KIND_NONE;
		int target_index = 0;
		int target_range = AXIS_RANGE_FULL;
	};

	struct ControllerMapping {
		String guid;
		String name;
		Vector<MappingBinding> bindings;
	};

	struct MappedInput {
		MappingKind kind = MAPPING_KIND_NONE;
		int index = -1;
		float value = 0.0f;
	};

	struct JoypadRecord {
		StringName name;
		StringName guid;
		bool connected = false;
		bool known = false;
		bool button_pressed[JOY_BUTTON_MAX] = {};
		float axis_value[JOY_AXIS_MAX] = {};
		int mapping_index = -1;
		int hat_state = HAT_BIT_CENTER;
		Dictionary device_info;
		bool light_available = false;
		JoypadFeatures *features = nullptr;
	};

	struct RumbleState {
		float weak_magnitude = 0.0f;
		float strong_magnitude = 0.0f;
		float duration = 0.0f;
		uint64_t timestamp = 0;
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

	HashMap<int, JoypadRecord> joy_names;
	Vector<ControllerMapping> controller_mappings;
	int default_mapping_index = -1;
	HashSet<uint32_t> ignored_devices;
	HashMap<int, RumbleState> rumble_states;

	bool gravity_enabled = false;
	bool accelerometer_enabled = false;
	bool magnetometer_enabled = false;
	bool gyroscope_enabled = false;
	Vector3 gravity;
	Vector3 accelerometer;
	Vector3 magnetometer;
	Vector3 gyroscope;

	void _send_joy_button_event(int p_device, JoyButton p_button, bool p_pressed);
	void _send_joy_axis_event(int p_device, JoyAxis p_axis, float p_value);
	MappedInput _get_mapped_button_event(const ControllerMapping &p_mapping, JoyButton p_button) const;
	MappedInput _get_mapped_axis_event(const ControllerMapping &p_mapping, JoyAxis p_axis, float p_value, AxisRange &r_target_range) const;
	void _get_mapped_hat_events(const ControllerMapping &p_mapping, int p_hat, MappedInput r_events[4]) const;
	void _apply_joy_mapping(JoypadRecord &r_record, int p_index);
	void _load_controller_mappings();
	Array _get_connected_joypads();
	void _vibrate_handheld_compat(int p_duration_ms) { vibrate_handheld(p_duration_ms, -1.0f); }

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
	BitField<MouseButtonMask> get_mouse_button_mask() const;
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

	// Joypad driver entry points; any thread, under the input lock.
	void joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid = String(), const Dictionary &p_joypad_info = Dictionary());
	// Repeats of the last state send nothing.
	void joy_button(int p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int p_device, JoyAxis p_axis, float p_value);
	void joy_hat(int p_device, int p_hat_bits);
	// The first id below JOYPAD_ID_LIMIT without a connected device, or -1.
	int find_free_joy_id();

	String get_joy_name(int p_device);
	String get_joy_guid(int p_device) const;
	Dictionary get_joy_info(int p_device) const;
	bool is_joy_known(int p_device);
	Vector<int> get_connected_joypads() const;

	// One line of the game controller mapping format; appended even when
	// another mapping has the same GUID (the earlier one keeps winning).
	void parse_mapping(const String &p_mapping);
	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	// Removes every mapping with the GUID and re-indexes the joypads.
	void remove_joy_mapping(const String &p_guid);
	void set_default_joy_mapping(const String &p_guid);
	bool should_ignore_device(int p_vendor_id, int p_product_id) const;
	int get_controller_mapping_count() const { return controller_mappings.size(); }
	const ControllerMapping &get_controller_mapping(int p_index) const { return controller_mappings[p_index]; }
	int get_joy_mapping_index(int p_device) const;

	// Magnitudes outside 0..1 are ignored.
	void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
	void stop_joy_vibration(int p_device);
	Vector2 get_joy_vibration_strength(int p_device);
	float get_joy_vibration_duration(int p_device);
	uint64_t get_joy_vibration_timestamp(int p_device);
	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f);

	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;
	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);

	bool has_joy_light(int p_device) const;
	// p_color is sRGB; the driver gets it linear.
	void set_joy_light(int p_device, const Color &p_color);
	void attach_joy_features(int p_device, JoypadFeatures *p_features);
	void refresh_joy_features(int p_device);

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
