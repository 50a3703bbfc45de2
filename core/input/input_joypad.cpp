// Joypads: connection records, raw-to-standard translation through the
// controller mappings, the mapping database, vibration, motion sensors and
// joypad lights.
#include "core/input/input.h"

#include "core/input/default_controller_mappings.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

#include <cmath>

namespace {

const char *const button_outputs[JOY_BUTTON_SDL_MAX] = {
	"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
	"dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"
};

const char *const axis_outputs[JOY_AXIS_SDL_MAX] = {
	"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
};

int find_output(const char *const *p_names, int p_count, const String &p_output) {
	for (int i = 0; i < p_count; i++) {
		if (p_output == p_names[i]) {
			return i;
		}
	}
	return -1;
}

// The D-pad direction opposite to p_button, or JOY_BUTTON_INVALID.
JoyButton opposite_dpad(int p_button) {
	switch (p_button) {
		case JOY_BUTTON_DPAD_UP:
			return JOY_BUTTON_DPAD_DOWN;
		case JOY_BUTTON_DPAD_DOWN:
			return JOY_BUTTON_DPAD_UP;
		case JOY_BUTTON_DPAD_LEFT:
			return JOY_BUTTON_DPAD_RIGHT;
		case JOY_BUTTON_DPAD_RIGHT:
			return JOY_BUTTON_DPAD_LEFT;
		default:
			return JOY_BUTTON_INVALID;
	}
}

} // namespace

// ---- Connections and raw input -------------------------------------------------

void Input::joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_joypad_info) {
	MutexLock lock(_thread_safe_);

	if (!p_connected) {
		for (KeyValuePair<StringName, ActionPressState> &E : action_press_states) {
			if (E.value.device_slots.erase(p_device)) {
				refresh_action_summary(E.key, E.value);
			}
		}
	}

	JoypadRecord js;
	if (p_connected) {
		js.name = p_name;
		js.device_info = p_joypad_info;
		String uidname = p_guid;
		if (p_guid.is_empty()) {
			static const char hex[] = "0123456789abcdef";
			const int uidlen = MIN(p_name.length(), 16);
			for (int i = 0; i < uidlen; i++) {
				const uint32_t c = uint32_t(p_name[i]) & 0xFF;
				uidname += char32_t(hex[c >> 4]);
				uidname += char32_t(hex[c & 0xF]);
			}
		}
		js.guid = uidname;
		js.connected = true;
		int mapping = default_mapping_index;
		if (bool(js.device_info.get("mapping_handled", false))) {
			js.known = true;
		} else {
			for (int i = 0; i < controller_mappings.size(); i++) {
				if (controller_mappings[i].guid == uidname) {
					mapping = i;
					if (i != default_mapping_index) {
						js.known = true;
					}
					break;
				}
			}
		}
		js.device_info.erase("mapping_handled");
		_apply_joy_mapping(js, mapping);
	} else {
		for (int i = 0; i < JOY_BUTTON_MAX; i++) {
			pressed_joy_buttons.erase(joy_key(i, p_device));
		}
		for (int i = 0; i < JOY_AXIS_MAX; i++) {
			set_joy_axis(p_device, JoyAxis(i), 0.0f);
		}
	}
	joy_names[p_device] = js;

	// Queued, never emitted on the driver's thread.
	static LazyStringName emit_signal_name("emit_signal");
	static LazyStringName signal_name("joy_connection_changed");
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue) {
		queue->push_call(this, emit_signal_name.get(), signal_name.get(), p_device, p_connected);
	}
}

void Input::_apply_joy_mapping(JoypadRecord &r_record, int p_index) {
	if (p_index != default_mapping_index && p_index >= 0 && p_index < controller_mappings.size() && String(r_record.guid) != "__XINPUT_DEVICE__") {
		r_record.name = controller_mappings[p_index].name;
	}
	r_record.mapping_index = p_index;
}

void Input::_send_joy_button_event(int p_device, JoyButton p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_button_index(p_button);
	ievent->set_pressed(p_pressed);
	parse_input_event(ievent);
}

void Input::_send_joy_axis_event(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_axis(p_axis);
	ievent->set_axis_value(p_value);
	parse_input_event(ievent);
}

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
	MutexLock lock(_thread_safe_);
	JoypadRecord &joy = joy_names[p_device];
	ERR_FAIL_INDEX((int)p_button, (int)JOY_BUTTON_MAX);
	if (joy.button_pressed[p_button] == p_pressed) {
		return;
	}
	joy.button_pressed[p_button] = p_pressed;

	if (joy.mapping_index == -1) {
		_send_joy_button_event(p_device, p_button, p_pressed);
		return;
	}
	const MappedInput map = _get_mapped_button_event(controller_mappings[joy.mapping_index], p_button);
	if (map.kind == MAPPING_KIND_BUTTON) {
		_send_joy_button_event(p_device, JoyButton(map.index), p_pressed);
	} else if (map.kind == MAPPING_KIND_AXIS) {
		_send_joy_axis_event(p_device, JoyAxis(map.index), p_pressed ? map.value : 0.0f);
	}
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(_thread_safe_);
	ERR_FAIL_INDEX((int)p_axis, (int)JOY_AXIS_MAX);
	JoypadRecord &joy = joy_names[p_device];
	if (joy.axis_value[p_axis] == p_value) {
		return;
	}
	joy.axis_value[p_axis] = p_value;

	if (joy.mapping_index == -1) {
		_send_joy_axis_event(p_device, p_axis, p_value);
		return;
	}
	AxisRange range = AXIS_RANGE_FULL;
	const MappedInput map = _get_mapped_axis_event(controller_mappings[joy.mapping_index], p_axis, p_value, range);
	if (map.kind == MAPPING_KIND_BUTTON) {
		const bool pressed = map.value > 0.5f;
		if (pressed != pressed_joy_buttons.has(joy_key(map.index, p_device))) {
			_send_joy_button_event(p_device, JoyButton(map.index), pressed);
		}
		// An axis driving both D-pad directions lets go of the other one.
		const JoyButton opposite = opposite_dpad(map.index);
		if (opposite != JOY_BUTTON_INVALID && pressed_joy_buttons.has(joy_key(opposite, p_device))) {
			_send_joy_button_event(p_device, opposite, false);
		}
	} else if (map.kind == MAPPING_KIND_AXIS) {
		float value = map.value;
		if (range == AXIS_RANGE_FULL && (map.index == JOY_AXIS_TRIGGER_LEFT || map.index == JOY_AXIS_TRIGGER_RIGHT)) {
			value = value * 0.5f + 0.5f;
		}
		_send_joy_axis_event(p_device, JoyAxis(map.index), value);
	}
}

void Input::joy_hat(int p_device, int p_hat_bits) {
	MutexLock lock(_thread_safe_);
	JoypadRecord &joy = joy_names[p_device];
	MappedInput events[4];
	const int defaults[4] = { JOY_BUTTON_DPAD_UP, JOY_BUTTON_DPAD_RIGHT, JOY_BUTTON_DPAD_DOWN, JOY_BUTTON_DPAD_LEFT };
	for (int i = 0; i < 4; i++) {
		events[i].kind = MAPPING_KIND_BUTTON;
		events[i].index = defaults[i];
		events[i].value = 0.0f;
	}
	if (joy.mapping_index != -1) {
		_get_mapped_hat_events(controller_mappings[joy.mapping_index], 0, events);
	}
	const int bits[4] = { HAT_BIT_UP, HAT_BIT_RIGHT, HAT_BIT_DOWN, HAT_BIT_LEFT };
	for (int i = 0; i < 4; i++) {
		if ((p_hat_bits & bits[i]) == (joy.hat_state & bits[i])) {
			continue;
		}
		const bool set = (p_hat_bits & bits[i]) != 0;
		if (events[i].kind == MAPPING_KIND_BUTTON) {
			_send_joy_button_event(p_device, JoyButton(events[i].index), set);
		} else if (events[i].kind == MAPPING_KIND_AXIS) {
			_send_joy_axis_event(p_device, JoyAxis(events[i].index), set ? events[i].value : 0.0f);
		}
	}
	joy.hat_state = p_hat_bits;
}

int Input::find_free_joy_id() {
	for (int i = 0; i < JOYPAD_ID_LIMIT; i++) {
		HashMap<int, JoypadRecord>::ConstIterator E = joy_names.find(i);
		if (!E || !E->value.connected) {
			return i;
		}
	}
	return -1;
}

// ---- Translation -----------------------------------------------------------------

Input::MappedInput Input::_get_mapped_button_event(const ControllerMapping &p_mapping, JoyButton p_button) const {
	MappedInput event;
	for (int i = 0; i < p_mapping.bindings.size(); i++) {
		const MappingBinding &binding = p_mapping.bindings[i];
		if (binding.source_kind != MAPPING_KIND_BUTTON || binding.source_index != p_button) {
			continue;
		}
		event.kind = binding.target_kind;
		switch (binding.target_kind) {
			case MAPPING_KIND_BUTTON:
				event.index = binding.target_index;
				return event;
			case MAPPING_KIND_AXIS:
				event.index = binding.target_index;
				event.value = binding.target_range == AXIS_RANGE_NEGATIVE_HALF ? -1.0f : 1.0f;
				return event;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				continue;
		}
	}
	return event;
}

Input::MappedInput Input::_get_mapped_axis_event(const ControllerMapping &p_mapping, JoyAxis p_axis, float p_value, AxisRange &r_target_range) const {
	MappedInput event;
	for (int i = 0; i < p_mapping.bindings.size(); i++) {
		const MappingBinding &binding = p_mapping.bindings[i];
		if (binding.source_kind != MAPPING_KIND_AXIS || binding.source_index != p_axis) {
			continue;
		}
		const float value = binding.invert ? -p_value : p_value;
		float shifted;
		switch (binding.source_range) {
			case AXIS_RANGE_FULL:
				shifted = (value + 1.0f) / 2.0f;
				break;
			case AXIS_RANGE_POSITIVE_HALF:
				if (value < 0.0f) {
					continue;
				}
				shifted = value;
				break;
			case AXIS_RANGE_NEGATIVE_HALF:
				if (value >= 0.0f) {
					continue;
				}
				shifted = value + 1.0f;
				break;
			default:
				continue;
		}
		event.kind = binding.target_kind;
		switch (binding.target_kind) {
			case MAPPING_KIND_BUTTON:
				event.index = binding.target_index;
				switch (binding.source_range) {
					case AXIS_RANGE_POSITIVE_HALF:
						event.value = shifted;
						break;
					case AXIS_RANGE_NEGATIVE_HALF:
						event.value = 1.0f - shifted;
						break;
					default:
						event.value = shifted * 2.0f - 1.0f;
						break;
				}
				return event;
			case MAPPING_KIND_AXIS:
				event.index = binding.target_index;
				r_target_range = AxisRange(binding.target_range);
				if (binding.target_range == binding.source_range) {
					event.value = value;
				} else if (binding.target_range == AXIS_RANGE_POSITIVE_HALF) {
					event.value = shifted;
				} else if (binding.target_range == AXIS_RANGE_NEGATIVE_HALF) {
					event.value = shifted - 1.0f;
				} else {
					event.value = shifted * 2.0f - 1.0f;
				}
				return event;
			default:
				ERR_PRINT_ONCE("Joypad axis mapping error.");
				continue;
		}
	}
	return event;
}

void Input::_get_mapped_hat_events(const ControllerMapping &p_mapping, int p_hat, MappedInput r_events[4]) const {
	for (int i = 0; i < p_mapping.bindings.size(); i++) {
		const MappingBinding &binding = p_mapping.bindings[i];
		if (binding.source_kind != MAPPING_KIND_HAT || binding.source_index != p_hat) {
			continue;
		}
		int direction;
		switch (binding.source_range) {
			case HAT_BIT_UP:
				direction = 0;
				break;
			case HAT_BIT_RIGHT:
				direction = 1;
				break;
			case HAT_BIT_DOWN:
				direction = 2;
				break;
			case HAT_BIT_LEFT:
				direction = 3;
				break;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				continue;
		}
		MappedInput &slot = r_events[direction];
		slot.kind = binding.target_kind;
		switch (binding.target_kind) {
			case MAPPING_KIND_BUTTON:
				slot.index = binding.target_index;
				break;
			case MAPPING_KIND_AXIS:
				slot.index = binding.target_index;
				slot.value = binding.target_range == AXIS_RANGE_NEGATIVE_HALF ? -1.0f : 1.0f;
				break;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				break;
		}
	}
}

// ---- Mapping database --------------------------------------------------------------

void Input::parse_mapping(const String &p_mapping) {
	MutexLock lock(_thread_safe_);
	const Vector<String> entry = p_mapping.split(",");
	if (entry.size() < 2) {
		return;
	}
	ControllerMapping mapping;
	mapping.guid = entry[0];
	mapping.name = entry[1];

	for (int idx = 2; idx < entry.size(); idx++) {
		if (entry[idx].is_empty()) {
			continue;
		}
		String output = entry[idx].get_slicec(':', 0).remove_char(' ');
		String input = entry[idx].get_slicec(':', 1).remove_char(' ');
		if (output.is_empty() || input.length() < 2) {
			continue;
		}
		if (output == "platform" || output == "hint") {
			continue;
		}

		AxisRange output_range = AXIS_RANGE_FULL;
		if (output[0] == '+' || output[0] == '-') {
			ERR_CONTINUE_MSG(output.length() < 2, vformat("Invalid output entry \"%s\" in mapping:\n%s", entry[idx], p_mapping));
			output_range = output[0] == '+' ? AXIS_RANGE_POSITIVE_HALF : AXIS_RANGE_NEGATIVE_HALF;
			output = output.substr(1);
		}

		AxisRange input_range = AXIS_RANGE_FULL;
		if (input[0] == '+') {
			input_range = AXIS_RANGE_POSITIVE_HALF;
			input = input.substr(1);
		} else if (input[0] == '-') {
			input_range = AXIS_RANGE_NEGATIVE_HALF;
			input = input.substr(1);
		}
		bool invert_axis = false;
		if (input.ends_with("~")) {
			invert_axis = true;
			input = input.left(-1);
		}

		const int button = find_output(button_outputs, JOY_BUTTON_SDL_MAX, output);
		const int axis = find_output(axis_outputs, JOY_AXIS_SDL_MAX, output);
		if (button == -1 && axis == -1) {
			print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
			continue;
		}
		ERR_CONTINUE_MSG(button != -1 && axis != -1, vformat("Output string \"%s\" matched both button and axis in mapping:\n%s", output, p_mapping));

		MappingBinding binding;
		if (button != -1) {
			binding.target_kind = MAPPING_KIND_BUTTON;
			binding.target_index = button;
		} else {
			binding.target_kind = MAPPING_KIND_AXIS;
			binding.target_index = axis;
			binding.target_range = output_range;
		}

		switch (input.is_empty() ? char32_t(0) : input[0]) {
			case 'b':
				binding.source_kind = MAPPING_KIND_BUTTON;
				binding.source_index = int(input.substr(1).to_int());
				break;
			case 'a':
				binding.source_kind = MAPPING_KIND_AXIS;
				binding.source_index = int(input.substr(1).to_int());
				binding.source_range = input_range;
				binding.invert = invert_axis;
				break;
			case 'h':
				ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.', vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
				binding.source_kind = MAPPING_KIND_HAT;
				binding.source_index = int(input.substr(1, 1).to_int());
				binding.source_range = int(input.substr(3).to_int());
				break;
			default:
				ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
		}
		mapping.bindings.push_back(binding);
	}
	controller_mappings.push_back(mapping);
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	const int before = controller_mappings.size();
	parse_mapping(p_mapping);
	if (!p_update_existing || controller_mappings.size() == before) {
		return;
	}
	const String uid = p_mapping.get_slicec(',', 0);
	for (KeyValuePair<int, JoypadRecord> &E : joy_names) {
		if (String(E.value.guid) == uid) {
			_apply_joy_mapping(E.value, controller_mappings.size() - 1);
		}
	}
}

void Input::remove_joy_mapping(const String &p_guid) {
	int count_below_default = 0;
	int min_removed = -1;
	int max_removed = -1;
	LocalVector<int> removed; // Descending.
	for (int i = controller_mappings.size() - 1; i >= 0; i--) {
		if (controller_mappings[i].guid != p_guid) {
			continue;
		}
		controller_mappings.remove_at(i);
		if (max_removed == -1) {
			max_removed = i;
		}
		min_removed = i;
		removed.push_back(i);
		if (i < default_mapping_index) {
			count_below_default++;
		} else if (i == default_mapping_index) {
			default_mapping_index = -1;
			WARN_PRINT_ONCE(vformat("Removed fallback joypad input mapping \"%s\". This could lead to joypads not working as intended.", p_guid));
		}
	}
	if (removed.size() == 0) {
		return;
	}
	if (default_mapping_index > 0) {
		default_mapping_index -= count_below_default;
	}
	for (KeyValuePair<int, JoypadRecord> &E : joy_names) {
		const int m = E.value.mapping_index;
		if (m < min_removed) {
			continue;
		}
		if (m > max_removed) {
			_apply_joy_mapping(E.value, m - int(removed.size()));
			continue;
		}
		for (uint32_t j = 0; j < removed.size(); j++) {
			if (removed[j] == m) {
				_apply_joy_mapping(E.value, default_mapping_index);
				break;
			}
			if (removed[j] < m) {
				_apply_joy_mapping(E.value, m - int(removed.size()) + int(j));
				break;
			}
		}
	}
}

void Input::set_default_joy_mapping(const String &p_guid) {
	for (int i = 0; i < controller_mappings.size(); i++) {
		if (controller_mappings[i].guid == p_guid) {
			default_mapping_index = i;
			return;
		}
	}
}

bool Input::should_ignore_device(int p_vendor_id, int p_product_id) const {
	const uint32_t full_id = (uint32_t(p_vendor_id) << 16) | (uint32_t(p_product_id) & 0xFFFF);
	return ignored_devices.has(full_id);
}

int Input::get_joy_mapping_index(int p_device) const {
	HashMap<int, JoypadRecord>::ConstIterator E = joy_names.find(p_device);
	return E ? E->value.mapping_index : -1;
}

void Input::_load_controller_mappings() {
	for (int i = 0; default_controller_mappings[i]; i++) {
		parse_mapping(String(default_controller_mappings[i]));
	}
	OS *os = OS::get_singleton();
	if (!os) {
		return;
	}
	const String env_mapping = os->get_environment("SDL_GAMECONTROLLERCONFIG");
	if (!env_mapping.is_empty()) {
		const Vector<String> entries = env_mapping.split("\n");
		for (int i = 0; i < entries.size(); i++) {
			if (!entries[i].is_empty()) {
				parse_mapping(entries[i]);
			}
		}
	}
	const String env_ignore = os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");
	if (!env_ignore.is_empty()) {
		const Vector<String> entries = env_ignore.split(",");
		for (int i = 0; i < entries.size(); i++) {
			const Vector<String> vid_pid = entries[i].split("/");
			if (vid_pid.size() < 2) {
				continue;
			}
			print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", vid_pid[0], vid_pid[1]));
			const uint16_t vid = uint16_t(vid_pid[0].hex_to_int());
			const uint16_t pid = uint16_t(vid_pid[1].hex_to_int());
			const uint16_t vid_swapped = uint16_t((vid << 8) | (vid >> 8));
			const uint16_t pid_swapped = uint16_t((pid << 8) | (pid >> 8));
			ignored_devices.insert((uint32_t(vid_swapped) << 16) | pid_swapped);
		}
	}
}

// ---- Queries ---------------------------------------------------------------------

String Input::get_joy_name(int p_device) {
	MutexLock lock(_thread_safe_);
	return joy_names[p_device].name;
}

String Input::get_joy_guid(int p_device) const {
	HashMap<int, JoypadRecord>::ConstIterator E = joy_names.find(p_device);
	ERR_FAIL_COND_V(!E, "");
	return E->value.guid;
}

Dictionary Input::get_joy_info(int p_device) const {
	HashMap<int, JoypadRecord>::ConstIterator E = joy_names.find(p_device);
	ERR_FAIL_COND_V(!E, Dictionary());
	return E->value.device_info;
}

bool Input::is_joy_known(int p_device) {
	HashMap<int, JoypadRecord>::ConstIterator E = joy_names.find(p_device);
	return E && E->value.known;
}

Vector<int> Input::get_connected_joypads() const {
	Vector<int> ret;
	for (const KeyValuePair<int, JoypadRecord> &E : joy_names) {
		if (E.value.connected) {
			ret.push_back(E.key);
		}
	}
	return ret;
}

Array Input::_get_connected_joypads() {
	Array ret;
	ret.set_typed(Variant::INT, StringName(), Variant());
	const Vector<int> ids = get_connected_joypads();
	for (int i = 0; i < ids.size(); i++) {
		ret.push_back(ids[i]);
	}
	return ret;
}

// ---- Vibration, sensors, lights --------------------------------------------------

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	MutexLock lock(_thread_safe_);
	// Written so that NaN fails too.
	if (!(p_weak_magnitude >= 0.0f && p_weak_magnitude <= 1.0f && p_strong_magnitude >= 0.0f && p_strong_magnitude <= 1.0f)) {
		return;
	}
	RumbleState &state = rumble_states[p_device];
	state.weak_magnitude = p_weak_magnitude;
	state.strong_magnitude = p_strong_magnitude;
	state.duration = p_duration;
	state.timestamp = OS::get_singleton()->get_ticks_usec();
}

void Input::stop_joy_vibration(int p_device) {
	MutexLock lock(_thread_safe_);
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	RumbleState &state = rumble_states[p_device];
	state = RumbleState();
	state.timestamp = now;
}

Vector2 Input::get_joy_vibration_strength(int p_device) {
	HashMap<int, RumbleState>::ConstIterator E = rumble_states.find(p_device);
	return E ? Vector2(E->value.weak_magnitude, E->value.strong_magnitude) : Vector2();
}

float Input::get_joy_vibration_duration(int p_device) {
	HashMap<int, RumbleState>::ConstIterator E = rumble_states.find(p_device);
	return E ? E->value.duration : 0.0f;
}

uint64_t Input::get_joy_vibration_timestamp(int p_device) {
	HashMap<int, RumbleState>::ConstIterator E = rumble_states.find(p_device);
	return E ? E->value.timestamp : 0;
}

void Input::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	OS::get_singleton()->vibrate_handheld(p_duration_ms, p_amplitude);
}

#define INPUT_SENSOR_ACCESSORS(m_name, m_setter, m_getter) \
	Vector3 Input::m_getter() const {                        \
		MutexLock lock(_thread_safe_);                       \
		return m_name;                                       \
	}                                                        \
	void Input::m_setter(const Vector3 &p_value) {           \
		MutexLock lock(_thread_safe_);                       \
		m_name = p_value;                                    \
	}

INPUT_SENSOR_ACCESSORS(gravity, set_gravity, get_gravity)
INPUT_SENSOR_ACCESSORS(accelerometer, set_accelerometer, get_accelerometer)
INPUT_SENSOR_ACCESSORS(magnetometer, set_magnetometer, get_magnetometer)
INPUT_SENSOR_ACCESSORS(gyroscope, set_gyroscope, get_gyroscope)

#undef INPUT_SENSOR_ACCESSORS

bool Input::has_joy_light(int p_device) const {
	HashMap<int, JoypadRecord>::ConstIterator E = joy_names.find(p_device);
	return E && E->value.light_available;
}

void Input::set_joy_light(int p_device, const Color &p_color) {
	HashMap<int, JoypadRecord>::Iterator E = joy_names.find(p_device);
	if (!E || !E->value.light_available || !E->value.features) {
		return;
	}
	auto to_linear = [](float p_c) {
		return p_c < 0.04045f ? p_c * (1.0f / 12.92f) : std::pow((p_c + 0.055f) * (1.0f / 1.055f), 2.4f);
	};
	E->value.features->set_joy_light(Color(to_linear(p_color.r), to_linear(p_color.g), to_linear(p_color.b), p_color.a));
}

void Input::attach_joy_features(int p_device, JoypadFeatures *p_features) {
	HashMap<int, JoypadRecord>::Iterator E = joy_names.find(p_device);
	if (!E) {
		return;
	}
	E->value.features = p_features;
	refresh_joy_features(p_device);
}

void Input::refresh_joy_features(int p_device) {
	HashMap<int, JoypadRecord>::Iterator E = joy_names.find(p_device);
	if (E && E->value.features && E->value.features->has_joy_light()) {
		E->value.light_available = true;
	}
}
