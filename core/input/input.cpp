#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_errors_internal.h"
#include "core/input/input_map.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

#include <cmath>

Input *Input::singleton = nullptr;

void (*Input::set_mouse_mode_func)(Input::MouseMode) = nullptr;
Input::MouseMode (*Input::get_mouse_mode_func)() = nullptr;
void (*Input::set_mouse_mode_override_func)(Input::MouseMode) = nullptr;
Input::MouseMode (*Input::get_mouse_mode_override_func)() = nullptr;
void (*Input::set_mouse_mode_override_enabled_func)(bool) = nullptr;
bool (*Input::is_mouse_mode_override_enabled_func)() = nullptr;
void (*Input::warp_mouse_func)(const Vector2 &p_position) = nullptr;
Input::CursorShape (*Input::get_current_cursor_shape_func)() = nullptr;
void (*Input::set_custom_mouse_cursor_func)(const Ref<Resource> &, Input::CursorShape, const Vector2 &) = nullptr;

namespace {

const char PARSED_TWICE[] = "An input event object is being parsed more than once in the same frame, which is unsafe.\n"
							"If you are generating events in a script, you have to instantiate a new event instead of sending the same one more than once, unless the original one was sent on an earlier frame.\n"
							"You can call duplicate() on the event to get a new instance with identical values.";

uint64_t physics_frames() {
	return Engine::get_singleton() ? Engine::get_singleton()->get_physics_frames() : 0;
}

uint64_t process_frames() {
	return Engine::get_singleton() ? Engine::get_singleton()->get_process_frames() : 0;
}

} // namespace

// ---- Intake -----------------------------------------------------------------

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	MutexLock lock(_thread_safe_);
	INPUT_FAIL_NULL_EVENT(p_event);

	const uint64_t frame = process_frames();
	if (frame != parsed_frame_number) {
		events_parsed_this_frame.clear();
		parsed_frame_number = frame;
		events_parsed_this_frame.insert(p_event);
	} else if (events_parsed_this_frame.has(p_event)) {
		WARN_PRINT_ONCE(PARSED_TWICE);
	} else {
		events_parsed_this_frame.insert(p_event);
	}

	if (use_accumulated_input) {
		if (buffered_events.is_empty() || !buffered_events.back()->get()->accumulate(p_event)) {
			buffered_events.push_back(p_event);
		}
	} else if (agile_flushing) {
		buffered_events.push_back(p_event);
	} else {
		_parse_input_event_impl(p_event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock lock(_thread_safe_);
	while (buffered_events.front()) {
		// Out of the buffer before processing: dispatch runs unlocked and may
		// append more, which this flush then also processes.
		Ref<InputEvent> event = buffered_events.front()->get();
		buffered_events.erase(buffered_events.front());
		_parse_input_event_impl(event, false);
	}
}

void Input::_dispatch(const Ref<InputEvent> &p_event) {
	if (!event_dispatch_function) {
		return;
	}
	_thread_safe_.unlock();
	event_dispatch_function(p_event);
	_thread_safe_.lock();
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	Ref<InputEventKey> k = p_event;
	if (k.is_valid() && !k->is_echo()) {
		const bool down = k->is_pressed();
		const struct {
			Key code;
			RBSet<Key> *set;
		} codes[] = { { k->get_keycode(), &pressed_keys }, { k->get_physical_keycode(), &pressed_physical_keys }, { k->get_key_label(), &pressed_key_labels } };
		for (const auto &c : codes) {
			if (c.code == KEY_NONE) {
				continue;
			}
			if (down) {
				c.set->insert(c.code);
			} else {
				c.set->erase(c.code);
			}
		}
	}

	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_valid()) {
		const int64_t bit = int64_t(mouse_button_to_mask(mb->get_button_index()));
		if (mb->is_pressed()) {
			mouse_button_mask |= bit;
		} else {
			mouse_button_mask &= ~bit;
		}
		if (mb->get_global_position() != mouse_position) {
			mouse_position = mb->get_global_position();
		}
		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && mb->get_button_index() == MOUSE_BUTTON_LEFT) {
			Ref<InputEventScreenTouch> touch_event;
			touch_event.instantiate();
			touch_event->set_pressed(mb->is_pressed());
			touch_event->set_canceled(mb->is_canceled());
			touch_event->set_position(mb->get_position());
			touch_event->set_double_tap(mb->is_double_click());
			touch_event->set_window_id(mb->get_window_id());
			touch_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch(touch_event);
		}
	}

	Ref<InputEventMouseMotion> mm = p_event;
	if (mm.is_valid()) {
		if (mm->get_global_position() != mouse_position) {
			mouse_position = mm->get_global_position();
		}
		mouse_velocity_track.update(mm->get_relative(), mm->get_screen_relative());
		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && (int64_t(mm->get_button_mask()) & MOUSE_BUTTON_MASK_LEFT)) {
			Ref<InputEventScreenDrag> drag_event;
			drag_event.instantiate();
			drag_event->set_position(mm->get_global_position());
			drag_event->set_relative(mm->get_relative());
			drag_event->set_screen_relative(mm->get_screen_relative());
			drag_event->set_tilt(mm->get_tilt());
			drag_event->set_pen_inverted(mm->get_pen_inverted());
			drag_event->set_pressure(mm->get_pressure());
			drag_event->set_velocity(get_last_mouse_velocity());
			drag_event->set_screen_velocity(get_last_mouse_screen_velocity());
			drag_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch(drag_event);
		}
	}

	Ref<InputEventScreenTouch> st = p_event;
	if (st.is_valid()) {
		if (st->is_pressed()) {
			touch_velocity_track[st->get_index()].reset();
		} else {
			touch_velocity_track.erase(st->get_index());
		}
		if (emulate_mouse_from_touch) {
			bool translate = false;
			if (st->is_pressed()) {
				if (mouse_from_touch_index == -1) {
					translate = true;
					mouse_from_touch_index = st->get_index();
				}
			} else if (st->get_index() == mouse_from_touch_index) {
				translate = true;
				mouse_from_touch_index = -1;
			}
			if (translate) {
				Ref<InputEventMouseButton> button_event;
				button_event.instantiate();
				button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
				button_event->set_position(st->get_position());
				button_event->set_global_position(st->get_position());
				button_event->set_pressed(st->is_pressed());
				button_event->set_canceled(st->is_canceled());
				button_event->set_button_index(MOUSE_BUTTON_LEFT);
				button_event->set_double_click(st->is_double_tap());
				button_event->set_window_id(st->get_window_id());
				// Only the low 32 bits carry buttons.
				int64_t mask = mouse_button_mask;
				if (st->is_pressed()) {
					mask |= MOUSE_BUTTON_MASK_LEFT;
				} else {
					mask &= ~int64_t(MOUSE_BUTTON_MASK_LEFT);
				}
				button_event->set_button_mask(MouseButtonMask(mask));
				_parse_input_event_impl(button_event, true);
			}
		}
	}

	Ref<InputEventScreenDrag> sd = p_event;
	if (sd.is_valid()) {
		VelocityTracker &track = touch_velocity_track[sd->get_index()];
		track.update(sd->get_relative(), sd->get_screen_relative());
		sd->set_velocity(track.velocity);
		sd->set_screen_velocity(track.screen_velocity);
		if (emulate_mouse_from_touch && sd->get_index() == mouse_from_touch_index) {
			Ref<InputEventMouseMotion> motion_event;
			motion_event.instantiate();
			motion_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			motion_event->set_tilt(sd->get_tilt());
			motion_event->set_pen_inverted(sd->get_pen_inverted());
			motion_event->set_pressure(sd->get_pressure());
			motion_event->set_position(sd->get_position());
			motion_event->set_global_position(sd->get_position());
			motion_event->set_relative(sd->get_relative());
			motion_event->set_screen_relative(sd->get_screen_relative());
			motion_event->set_velocity(sd->get_velocity());
			motion_event->set_screen_velocity(sd->get_screen_velocity());
			motion_event->set_button_mask(MouseButtonMask(mouse_button_mask));
			motion_event->set_window_id(sd->get_window_id());
			_parse_input_event_impl(motion_event, true);
		}
	}

	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_valid()) {
		const uint32_t key = joy_key(jb->get_button_index(), jb->get_device());
		if (jb->is_pressed()) {
			pressed_joy_buttons.insert(key);
		} else {
			pressed_joy_buttons.erase(key);
		}
	}

	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_valid()) {
		set_joy_axis(jm->get_device(), jm->get_axis(), jm->get_axis_value());
	}

	_update_action_states(p_event);
	_dispatch(p_event);
}

void Input::_update_action_states(const Ref<InputEvent> &p_event) {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return;
	}
	const InputEventAction *action_event = Object::cast_to<InputEventAction>(p_event.ptr());
	for (KeyValuePair<StringName, InputMap::Action> &E : map->input_map) {
		// One status call answers the slot, the pressed state (echoes
		// allowed) and both strengths.
		int event_index = -1;
		bool is_pressed = false;
		float strength = 0.0f;
		float raw_strength = 0.0f;
		if (!map->_event_status(E.key, E.value, p_event, action_event, false, &is_pressed, &strength, &raw_strength, &event_index) || event_index == -1) {
			continue;
		}
		// A slot beyond the tracked ones is refused alone: the other actions
		// and the dispatch still see the event.
		if (event_index >= MAX_EVENT || event_index < 0) {
			ERR_PRINT(vformat("Input singleton does not support more than %d events assigned to an action.", MAX_EVENT));
			continue;
		}

		const int device = p_event->get_device();
		ActionPressState &action_state = action_press_states[E.key];
		DeviceSlots &slots = action_state.device_slots[device];
		slots.pressed[event_index] = is_pressed;
		slots.strength[event_index] = strength;
		slots.raw_strength[event_index] = raw_strength;

		if (!is_pressed) {
			action_state.script_pressed = false;
			action_state.script_strength = 0.0f;
		}
		action_state.exact = map->_event_status(E.key, E.value, p_event, action_event, true, nullptr, nullptr, nullptr, nullptr);

		const bool was_pressed = action_state.summary.pressed;
		refresh_action_summary(E.key, action_state);
		if (action_state.summary.pressed && !was_pressed) {
			action_state.pressed_event_id = p_event->get_instance_id();
			action_state.pressed_physics_frame = physics_frames() + 1;
			action_state.pressed_process_frame = process_frames();
		} else if (!action_state.summary.pressed && was_pressed) {
			action_state.released_event_id = p_event->get_instance_id();
			action_state.released_physics_frame = physics_frames() + 1;
			action_state.released_process_frame = process_frames();
		}
	}
}

void Input::release_all_pressed() {
	flush_buffered_events();
	{
		MutexLock lock(_thread_safe_);
		pressed_keys.clear();
		pressed_physical_keys.clear();
		pressed_key_labels.clear();
		pressed_joy_buttons.clear();
		joy_axis_values.clear();
	}
	LocalVector<StringName> pressed_actions;
	for (const KeyValuePair<StringName, ActionPressState> &E : action_press_states) {
		if (E.value.summary.pressed) {
			pressed_actions.push_back(E.key);
		}
	}
	for (uint32_t i = 0; i < pressed_actions.size(); i++) {
		action_release(pressed_actions[i]);
	}
}

void Input::set_joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(_thread_safe_);
	joy_axis_values[joy_key(p_axis, p_device)] = p_value;
}

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
	MutexLock lock(_thread_safe_);
	if (disable_input) {
		return 0.0f;
	}
	HashMap<uint32_t, float>::ConstIterator E = joy_axis_values.find(joy_key(p_axis, p_device));
	return E ? E->value : 0.0f;
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
	MutexLock lock(_thread_safe_);
	return !disable_input && pressed_joy_buttons.has(joy_key(p_button, p_device));
}

void Input::clear_parsed_event_set() {
	MutexLock lock(_thread_safe_);
	events_parsed_this_frame.clear();
}

// ---- Key and mouse queries ----------------------------------------------------

bool Input::is_anything_pressed() const {
	MutexLock lock(_thread_safe_);
	if (disable_input) {
		return false;
	}
	if (!pressed_keys.is_empty() || !pressed_joy_buttons.is_empty() || mouse_button_mask != 0) {
		return true;
	}
	for (const KeyValuePair<StringName, ActionPressState> &E : action_press_states) {
		if (E.value.summary.pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	MutexLock lock(_thread_safe_);
	return !disable_input && pressed_keys.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	MutexLock lock(_thread_safe_);
	return !disable_input && pressed_physical_keys.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	MutexLock lock(_thread_safe_);
	return !disable_input && pressed_key_labels.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	MutexLock lock(_thread_safe_);
	if (disable_input) {
		return false;
	}
	return (mouse_button_mask & int64_t(mouse_button_to_mask(p_button))) != 0;
}

BitField<MouseButtonMask> Input::get_mouse_button_mask() const {
	MutexLock lock(_thread_safe_);
	return mouse_button_mask;
}

Vector2 Input::get_mouse_position() const {
	MutexLock lock(_thread_safe_);
	return mouse_position;
}

// ---- Mouse, cursor and emulation ------------------------------------------------

Input::VelocityTracker::VelocityTracker() {
	reset();
}

void Input::VelocityTracker::update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p) {
	const uint64_t tick = OS::get_singleton()->get_ticks_usec();
	// The whole 64-bit difference: a long idle must not wrap into a short one.
	const double delta_t = double(tick - last_tick_usec) / 1000000.0;
	last_tick_usec = tick;
	if (delta_t > double(max_gap)) {
		velocity = Vector2();
		screen_velocity = Vector2();
		motion_sum = p_delta_p;
		screen_motion_sum = p_screen_delta_p;
		time_sum = 0.0f;
		return;
	}
	motion_sum += p_delta_p;
	screen_motion_sum += p_screen_delta_p;
	time_sum += float(delta_t);
	if (time_sum < min_window) {
		return;
	}
	velocity = motion_sum / time_sum;
	screen_velocity = screen_motion_sum / time_sum;
	motion_sum = Vector2();
	screen_motion_sum = Vector2();
	time_sum = 0.0f;
}

void Input::VelocityTracker::reset() {
	last_tick_usec = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
	velocity = Vector2();
	screen_velocity = Vector2();
	motion_sum = Vector2();
	screen_motion_sum = Vector2();
	time_sum = 0.0f;
}

Input::MouseMode Input::get_mouse_mode() const {
	return get_mouse_mode_func ? get_mouse_mode_func() : MOUSE_MODE_VISIBLE;
}

void Input::set_mouse_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(MOUSE_MODE_MAX));
	if (set_mouse_mode_func) {
		set_mouse_mode_func(p_mode);
	}
}

void Input::set_mouse_mode_override(MouseMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(MOUSE_MODE_MAX));
	if (set_mouse_mode_override_func) {
		set_mouse_mode_override_func(p_mode);
	}
}

Input::MouseMode Input::get_mouse_mode_override() const {
	return get_mouse_mode_override_func ? get_mouse_mode_override_func() : MOUSE_MODE_VISIBLE;
}

void Input::set_mouse_mode_override_enabled(bool p_enabled) {
	if (set_mouse_mode_override_enabled_func) {
		set_mouse_mode_override_enabled_func(p_enabled);
	}
}

bool Input::is_mouse_mode_override_enabled() {
	return is_mouse_mode_override_enabled_func && is_mouse_mode_override_enabled_func();
}

void Input::warp_mouse(const Vector2 &p_position) {
	if (warp_mouse_func) {
		warp_mouse_func(p_position);
	}
}

Input::CursorShape Input::get_current_cursor_shape() const {
	return get_current_cursor_shape_func ? get_current_cursor_shape_func() : CURSOR_ARROW;
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	ERR_FAIL_INDEX(int(p_shape), int(CURSOR_MAX));
	if (set_custom_mouse_cursor_func) {
		set_custom_mouse_cursor_func(p_cursor, p_shape, p_hotspot);
	}
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_shape == p_shape) {
		return;
	}
	default_shape = p_shape;
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(mouse_position);
	mm->set_global_position(mouse_position);
	mm->set_device(InputEvent::DEVICE_ID_SYNTHETIC);
	parse_input_event(mm);
}

Vector2 Input::warp_motion_in_rect(const Ref<InputEventMouseMotion> &p_motion, const Rect2 &p_rect) {
	ERR_FAIL_COND_V(p_motion.is_null(), Vector2());
	// An empty rect has nowhere to wrap to.
	if (p_rect.size.x <= 0.0f || p_rect.size.y <= 0.0f) {
		return p_motion->get_relative();
	}
	const Vector2 rel = p_motion->get_relative();
	const Vector2 rel_sign(rel.x >= 0.0f ? 1.0f : -1.0f, rel.y >= 0.0f ? 1.0f : -1.0f);
	const Vector2 warp_margin = p_rect.size * 0.5f;
	const Vector2 rel_warped(
			std::fmod(rel.x + rel_sign.x * warp_margin.x, p_rect.size.x) - rel_sign.x * warp_margin.x,
			std::fmod(rel.y + rel_sign.y * warp_margin.y, p_rect.size.y) - rel_sign.y * warp_margin.y);

	const Vector2 pos_local = p_motion->get_global_position() - p_rect.position;
	auto fposmod = [](float p_x, float p_y) {
		float value = std::fmod(p_x, p_y);
		if ((value < 0.0f && p_y > 0.0f) || (value > 0.0f && p_y < 0.0f)) {
			value += p_y;
		}
		return value + 0.0f;
	};
	const Vector2 pos_warped(fposmod(pos_local.x, p_rect.size.x), fposmod(pos_local.y, p_rect.size.y));
	if (pos_warped != pos_local) {
		warp_mouse(pos_warped + p_rect.position);
	}
	return rel_warped;
}

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.screen_velocity;
}

void Input::release_touch_emulated_mouse() {
	MutexLock lock(_thread_safe_);
	if (mouse_from_touch_index == -1) {
		return;
	}
	mouse_from_touch_index = -1;
	Ref<InputEventMouseButton> button_event;
	button_event.instantiate();
	button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
	button_event->set_position(mouse_position);
	button_event->set_global_position(mouse_position);
	button_event->set_pressed(false);
	button_event->set_button_index(MOUSE_BUTTON_LEFT);
	button_event->set_button_mask(MouseButtonMask(mouse_button_mask & ~int64_t(MOUSE_BUTTON_MASK_LEFT)));
	_parse_input_event_impl(button_event, true);
}

// ---- Action state -------------------------------------------------------------

bool Input::_current_frame(uint64_t p_physics, uint64_t p_process) const {
	const Engine *engine = Engine::get_singleton();
	const bool in_physics = engine && engine->is_in_physics_frame();
	const uint64_t now = in_physics ? physics_frames() : process_frames();
	return (in_physics ? p_physics : p_process) == now;
}

bool Input::_action_query_allowed(const StringName &p_action, bool p_exact_match, const ActionPressState **r_state) const {
	if (disable_input) {
		return false;
	}
	HashMap<StringName, ActionPressState>::ConstIterator E = action_press_states.find(p_action);
	if (!E) {
		return false;
	}
	if (p_exact_match && !E->value.exact) {
		return false;
	}
	*r_state = &E->value;
	return true;
}

#define INPUT_FAIL_MISSING_ACTION_V(m_retval) \
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), m_retval, InputMap::get_singleton()->suggest_actions(p_action))

bool Input::is_action_pressed(const StringName &p_action, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(false);
	const ActionPressState *state = nullptr;
	return _action_query_allowed(p_action, p_exact_match, &state) && state->summary.pressed;
}

bool Input::_is_just_changed(const StringName &p_action, const Ref<InputEvent> *p_event, bool p_exact_match, bool p_pressed_side) const {
	const ActionPressState *state = nullptr;
	if (!_action_query_allowed(p_action, p_exact_match, &state)) {
		return false;
	}
	if (p_event && (p_pressed_side ? state->pressed_event_id : state->released_event_id) != (*p_event)->get_instance_id()) {
		return false;
	}
	if (legacy_just_pressed && state->summary.pressed != p_pressed_side) {
		return false;
	}
	return p_pressed_side ? _current_frame(state->pressed_physics_frame, state->pressed_process_frame) : _current_frame(state->released_physics_frame, state->released_process_frame);
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(false);
	return _is_just_changed(p_action, nullptr, p_exact_match, true);
}

bool Input::is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(false);
	INPUT_FAIL_NULL_EVENT_V(p_event, false);
	return _is_just_changed(p_action, &p_event, p_exact_match, true);
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(false);
	return _is_just_changed(p_action, nullptr, p_exact_match, false);
}

bool Input::is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(false);
	INPUT_FAIL_NULL_EVENT_V(p_event, false);
	return _is_just_changed(p_action, &p_event, p_exact_match, false);
}

float Input::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(0.0);
	const ActionPressState *state = nullptr;
	return _action_query_allowed(p_action, p_exact_match, &state) ? state->summary.strength : 0.0f;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	INPUT_FAIL_MISSING_ACTION_V(0.0);
	const ActionPressState *state = nullptr;
	return _action_query_allowed(p_action, p_exact_match, &state) ? state->summary.raw_strength : 0.0f;
}

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
	Vector2 vector(
			get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));
	float deadzone = p_deadzone;
	if (deadzone < 0.0f) {
		InputMap *map = InputMap::get_singleton();
		deadzone = 0.25f * (map->action_get_deadzone(p_positive_x) + map->action_get_deadzone(p_negative_x) + map->action_get_deadzone(p_positive_y) + map->action_get_deadzone(p_negative_y));
	}
	const float length = vector.length();
	if (length <= deadzone) {
		return Vector2();
	}
	if (length > 1.0f) {
		return vector / length;
	}
	return vector * (((length - deadzone) / (1.0f - deadzone)) / length);
}

void Input::action_press(const StringName &p_action, float p_strength) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->suggest_actions(p_action));
	ActionPressState &state = action_press_states[p_action];
	if (!state.summary.pressed) {
		state.pressed_physics_frame = physics_frames() + 1;
		state.pressed_process_frame = process_frames();
		state.pressed_event_id = ObjectID();
	}
	state.exact = true;
	state.script_pressed = true;
	state.script_strength = CLAMP(p_strength, 0.0f, 1.0f);
	refresh_action_summary(p_action, state);
}

void Input::action_release(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->suggest_actions(p_action));
	ActionPressState &state = action_press_states[p_action];
	state.summary.pressed = false;
	state.summary.strength = 0.0f;
	state.summary.raw_strength = 0.0f;
	state.released_physics_frame = physics_frames() + 1;
	state.released_process_frame = process_frames();
	state.released_event_id = ObjectID();
	state.device_slots.clear();
	state.exact = true;
	state.script_pressed = false;
	state.script_strength = 0.0f;
}

void Input::refresh_action_summary(const StringName &p_action, ActionPressState &r_state) {
	r_state.summary.pressed = false;
	r_state.summary.strength = 0.0f;
	r_state.summary.raw_strength = 0.0f;

	// One slot past the bound events: the one action events without an index
	// use. An action the map no longer holds keeps only that slot.
	const List<Ref<InputEvent>> *events = InputMap::get_singleton()->action_get_events(p_action);
	const int bound = events ? events->size() : 0;
	const int slot_count = MIN(bound + 1, MAX_EVENT);
	for (const KeyValuePair<int, DeviceSlots> &E : r_state.device_slots) {
		for (int i = 0; i < slot_count; i++) {
			r_state.summary.pressed |= E.value.pressed[i];
			r_state.summary.strength = MAX(r_state.summary.strength, E.value.strength[i]);
			r_state.summary.raw_strength = MAX(r_state.summary.raw_strength, E.value.raw_strength[i]);
		}
	}
	if (r_state.script_pressed) {
		r_state.summary.pressed = true;
		r_state.summary.strength = MAX(r_state.summary.strength, r_state.script_strength);
		r_state.summary.raw_strength = MAX(r_state.summary.raw_strength, r_state.script_strength);
	}
}

// ---- Lifecycle ----------------------------------------------------------------

Input::Input() {
	singleton = this;
	_load_controller_mappings();
	if (ProjectSettings::get_singleton()) {
		legacy_just_pressed = GLOBAL_DEF("input_devices/compatibility/legacy_just_pressed_behavior", false);
		accelerometer_enabled = _GLOBAL_DEF("input_devices/sensors/enable_accelerometer", false, true, false, true);
		gravity_enabled = _GLOBAL_DEF("input_devices/sensors/enable_gravity", false, true, false, true);
		gyroscope_enabled = _GLOBAL_DEF("input_devices/sensors/enable_gyroscope", false, true, false, true);
		magnetometer_enabled = _GLOBAL_DEF("input_devices/sensors/enable_magnetometer", false, true, false, true);
	}
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
