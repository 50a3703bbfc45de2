// Script bindings of the input classes, and their registration.
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"

namespace {

void add_prop(const StringName &p_class, Variant::Type p_type, const char *p_name, const char *p_setter, const char *p_getter, PropertyHint p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "") {
	ClassDB::add_property(p_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string), p_setter, p_getter);
}

// The pen and motion accessors mouse motion and screen drags share.
template <typename C>
void bind_pointer_motion() {
	ClassDB::bind_method(D_METHOD("set_tilt", "tilt"), &C::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &C::get_tilt);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &C::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &C::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pen_inverted", "pen_inverted"), &C::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &C::get_pen_inverted);
	ClassDB::bind_method(D_METHOD("set_relative", "relative"), &C::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &C::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative", "relative"), &C::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &C::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &C::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &C::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity", "velocity"), &C::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &C::get_screen_velocity);
}

// Their properties in order; p_between adds what a class lists between the
// pen values and the motion.
void add_pointer_motion_props(const StringName &p_class, void (*p_between)(const StringName &)) {
	add_prop(p_class, Variant::VECTOR2, "tilt", "set_tilt", "get_tilt");
	add_prop(p_class, Variant::FLOAT, "pressure", "set_pressure", "get_pressure");
	add_prop(p_class, Variant::BOOL, "pen_inverted", "set_pen_inverted", "get_pen_inverted");
	if (p_between) {
		p_between(p_class);
	}
	add_prop(p_class, Variant::VECTOR2, "relative", "set_relative", "get_relative", PROPERTY_HINT_NONE, "suffix:px");
	add_prop(p_class, Variant::VECTOR2, "screen_relative", "set_screen_relative", "get_screen_relative", PROPERTY_HINT_NONE, "suffix:px");
	add_prop(p_class, Variant::VECTOR2, "velocity", "set_velocity", "get_velocity", PROPERTY_HINT_NONE, "suffix:px/s");
	add_prop(p_class, Variant::VECTOR2, "screen_velocity", "set_screen_velocity", "get_screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s");
}

} // namespace

void InputEvent::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_device", "device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);
	ClassDB::bind_method(D_METHOD("is_action", "action", "exact_match"), &InputEvent::is_action, false);
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "allow_echo", "exact_match"), &InputEvent::is_action_pressed, false, false);
	ClassDB::bind_method(D_METHOD("is_action_released", "action", "exact_match"), &InputEvent::is_action_released, false);
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &InputEvent::get_action_strength, false);
	ClassDB::bind_method(D_METHOD("is_canceled"), &InputEvent::is_canceled);
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_released"), &InputEvent::is_released);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);
	ClassDB::bind_method(D_METHOD("as_text"), &InputEvent::as_text);
	ClassDB::bind_method(D_METHOD("is_match", "event", "exact_match"), &InputEvent::is_match, true);
	ClassDB::bind_method(D_METHOD("is_action_type"), &InputEvent::is_action_type);
	ClassDB::bind_method(D_METHOD("accumulate", "with_event"), &InputEvent::accumulate);
	ClassDB::bind_method(D_METHOD("xformed_by", "xform", "local_ofs"), &InputEvent::xformed_by, Vector2());
	add_prop(get_class_static(), Variant::INT, "device", "set_device", "get_device");
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "DEVICE_ID_EMULATION", DEVICE_ID_EMULATION);
}

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_window_id", "id"), &InputEventFromWindow::set_window_id);
	ClassDB::bind_method(D_METHOD("get_window_id"), &InputEventFromWindow::get_window_id);
	add_prop(get_class_static(), Variant::INT, "window_id", "set_window_id", "get_window_id");
}

void InputEventWithModifiers::_bind_methods() {
	typedef InputEventWithModifiers C;
	ClassDB::bind_method(D_METHOD("set_command_or_control_autoremap", "enable"), &C::set_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_autoremap"), &C::is_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_pressed"), &C::is_command_or_control_pressed);
	ClassDB::bind_method(D_METHOD("set_alt_pressed", "pressed"), &C::set_alt_pressed);
	ClassDB::bind_method(D_METHOD("is_alt_pressed"), &C::is_alt_pressed);
	ClassDB::bind_method(D_METHOD("set_shift_pressed", "pressed"), &C::set_shift_pressed);
	ClassDB::bind_method(D_METHOD("is_shift_pressed"), &C::is_shift_pressed);
	ClassDB::bind_method(D_METHOD("set_ctrl_pressed", "pressed"), &C::set_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("is_ctrl_pressed"), &C::is_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("set_meta_pressed", "pressed"), &C::set_meta_pressed);
	ClassDB::bind_method(D_METHOD("is_meta_pressed"), &C::is_meta_pressed);
	ClassDB::bind_method(D_METHOD("get_modifiers_mask"), &C::get_modifiers_mask);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::BOOL, "command_or_control_autoremap", "set_command_or_control_autoremap", "is_command_or_control_autoremap");
	add_prop(cls, Variant::BOOL, "alt_pressed", "set_alt_pressed", "is_alt_pressed");
	add_prop(cls, Variant::BOOL, "shift_pressed", "set_shift_pressed", "is_shift_pressed");
	add_prop(cls, Variant::BOOL, "ctrl_pressed", "set_ctrl_pressed", "is_ctrl_pressed");
	add_prop(cls, Variant::BOOL, "meta_pressed", "set_meta_pressed", "is_meta_pressed");
}

void InputEventKey::_bind_methods() {
	typedef InputEventKey C;
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &C::set_pressed);
	ClassDB::bind_method(D_METHOD("set_keycode", "keycode"), &C::set_keycode);
	ClassDB::bind_method(D_METHOD("get_keycode"), &C::get_keycode);
	ClassDB::bind_method(D_METHOD("set_physical_keycode", "physical_keycode"), &C::set_physical_keycode);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &C::get_physical_keycode);
	ClassDB::bind_method(D_METHOD("set_key_label", "key_label"), &C::set_key_label);
	ClassDB::bind_method(D_METHOD("get_key_label"), &C::get_key_label);
	ClassDB::bind_method(D_METHOD("set_unicode", "unicode"), &C::set_unicode);
	ClassDB::bind_method(D_METHOD("get_unicode"), &C::get_unicode);
	ClassDB::bind_method(D_METHOD("set_location", "location"), &C::set_location);
	ClassDB::bind_method(D_METHOD("get_location"), &C::get_location);
	ClassDB::bind_method(D_METHOD("set_echo", "echo"), &C::set_echo);
	ClassDB::bind_method(D_METHOD("get_keycode_with_modifiers"), &C::get_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_physical_keycode_with_modifiers"), &C::get_physical_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_key_label_with_modifiers"), &C::get_key_label_with_modifiers);
	ClassDB::bind_method(D_METHOD("as_text_keycode"), &C::as_text_keycode);
	ClassDB::bind_method(D_METHOD("as_text_physical_keycode"), &C::as_text_physical_keycode);
	ClassDB::bind_method(D_METHOD("as_text_key_label"), &C::as_text_key_label);
	ClassDB::bind_method(D_METHOD("as_text_location"), &C::as_text_location);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	add_prop(cls, Variant::INT, "keycode", "set_keycode", "get_keycode");
	add_prop(cls, Variant::INT, "physical_keycode", "set_physical_keycode", "get_physical_keycode");
	add_prop(cls, Variant::INT, "key_label", "set_key_label", "get_key_label");
	add_prop(cls, Variant::INT, "unicode", "set_unicode", "get_unicode");
	add_prop(cls, Variant::INT, "location", "set_location", "get_location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right");
	add_prop(cls, Variant::BOOL, "echo", "set_echo", "is_echo");
}

void InputEventMouse::_bind_methods() {
	typedef InputEventMouse C;
	ClassDB::bind_method(D_METHOD("set_button_mask", "button_mask"), &C::set_button_mask);
	ClassDB::bind_method(D_METHOD("get_button_mask"), &C::get_button_mask);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &C::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &C::get_position);
	ClassDB::bind_method(D_METHOD("set_global_position", "global_position"), &C::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &C::get_global_position);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::INT, "button_mask", "set_button_mask", "get_button_mask");
	add_prop(cls, Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
	add_prop(cls, Variant::VECTOR2, "global_position", "set_global_position", "get_global_position", PROPERTY_HINT_NONE, "suffix:px");
}

void InputEventMouseButton::_bind_methods() {
	typedef InputEventMouseButton C;
	ClassDB::bind_method(D_METHOD("set_factor", "factor"), &C::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &C::get_factor);
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &C::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &C::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &C::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &C::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_click", "double_click"), &C::set_double_click);
	ClassDB::bind_method(D_METHOD("is_double_click"), &C::is_double_click);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::FLOAT, "factor", "set_factor", "get_factor");
	add_prop(cls, Variant::INT, "button_index", "set_button_index", "get_button_index");
	add_prop(cls, Variant::BOOL, "canceled", "set_canceled", "is_canceled");
	add_prop(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	add_prop(cls, Variant::BOOL, "double_click", "set_double_click", "is_double_click");
}

void InputEventMouseMotion::_bind_methods() {
	bind_pointer_motion<InputEventMouseMotion>();
	add_pointer_motion_props(get_class_static(), nullptr);
}

void InputEventScreenTouch::_bind_methods() {
	typedef InputEventScreenTouch C;
	ClassDB::bind_method(D_METHOD("set_index", "index"), &C::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &C::get_index);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &C::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &C::get_position);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &C::set_canceled);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &C::set_pressed);
	ClassDB::bind_method(D_METHOD("set_double_tap", "double_tap"), &C::set_double_tap);
	ClassDB::bind_method(D_METHOD("is_double_tap"), &C::is_double_tap);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::INT, "index", "set_index", "get_index");
	add_prop(cls, Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
	add_prop(cls, Variant::BOOL, "canceled", "set_canceled", "is_canceled");
	add_prop(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	add_prop(cls, Variant::BOOL, "double_tap", "set_double_tap", "is_double_tap");
}

void InputEventScreenDrag::_bind_methods() {
	typedef InputEventScreenDrag C;
	ClassDB::bind_method(D_METHOD("set_index", "index"), &C::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &C::get_index);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &C::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &C::get_position);
	bind_pointer_motion<C>();
	const StringName cls = get_class_static();
	add_prop(cls, Variant::INT, "index", "set_index", "get_index");
	add_pointer_motion_props(cls, [](const StringName &p_class) {
		add_prop(p_class, Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
	});
}

void InputEventGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventGesture::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventGesture::get_position);
	add_prop(get_class_static(), Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
}

void InputEventMagnifyGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor", "factor"), &InputEventMagnifyGesture::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMagnifyGesture::get_factor);
	add_prop(get_class_static(), Variant::FLOAT, "factor", "set_factor", "get_factor");
}

void InputEventPanGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_delta", "delta"), &InputEventPanGesture::set_delta);
	ClassDB::bind_method(D_METHOD("get_delta"), &InputEventPanGesture::get_delta);
	add_prop(get_class_static(), Variant::VECTOR2, "delta", "set_delta", "get_delta");
}

void InputEventJoypadButton::_bind_methods() {
	typedef InputEventJoypadButton C;
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &C::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &C::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &C::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &C::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &C::set_pressed);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::INT, "button_index", "set_button_index", "get_button_index");
	add_prop(cls, Variant::FLOAT, "pressure", "set_pressure", "get_pressure");
	add_prop(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
}

void InputEventJoypadMotion::_bind_methods() {
	typedef InputEventJoypadMotion C;
	ClassDB::bind_method(D_METHOD("set_axis", "axis"), &C::set_axis);
	ClassDB::bind_method(D_METHOD("get_axis"), &C::get_axis);
	ClassDB::bind_method(D_METHOD("set_axis_value", "axis_value"), &C::set_axis_value);
	ClassDB::bind_method(D_METHOD("get_axis_value"), &C::get_axis_value);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::INT, "axis", "set_axis", "get_axis");
	add_prop(cls, Variant::FLOAT, "axis_value", "set_axis_value", "get_axis_value");
}

void InputEventMIDI::_bind_methods() {
	typedef InputEventMIDI C;
	const struct {
		const char *name;
		const char *setter;
		const char *getter;
	} props[] = {
		{ "channel", "set_channel", "get_channel" },
		{ "message", "set_message", "get_message" },
		{ "pitch", "set_pitch", "get_pitch" },
		{ "velocity", "set_velocity", "get_velocity" },
		{ "instrument", "set_instrument", "get_instrument" },
		{ "pressure", "set_pressure", "get_pressure" },
		{ "controller_number", "set_controller_number", "get_controller_number" },
		{ "controller_value", "set_controller_value", "get_controller_value" },
	};
	ClassDB::bind_method(D_METHOD("set_channel", "channel"), &C::set_channel);
	ClassDB::bind_method(D_METHOD("get_channel"), &C::get_channel);
	ClassDB::bind_method(D_METHOD("set_message", "message"), &C::set_message);
	ClassDB::bind_method(D_METHOD("get_message"), &C::get_message);
	ClassDB::bind_method(D_METHOD("set_pitch", "pitch"), &C::set_pitch);
	ClassDB::bind_method(D_METHOD("get_pitch"), &C::get_pitch);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &C::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &C::get_velocity);
	ClassDB::bind_method(D_METHOD("set_instrument", "instrument"), &C::set_instrument);
	ClassDB::bind_method(D_METHOD("get_instrument"), &C::get_instrument);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &C::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &C::get_pressure);
	ClassDB::bind_method(D_METHOD("set_controller_number", "controller_number"), &C::set_controller_number);
	ClassDB::bind_method(D_METHOD("get_controller_number"), &C::get_controller_number);
	ClassDB::bind_method(D_METHOD("set_controller_value", "controller_value"), &C::set_controller_value);
	ClassDB::bind_method(D_METHOD("get_controller_value"), &C::get_controller_value);
	for (const auto &p : props) {
		add_prop(get_class_static(), Variant::INT, p.name, p.setter, p.getter);
	}
}

void InputEventAction::_bind_methods() {
	typedef InputEventAction C;
	ClassDB::bind_method(D_METHOD("set_action", "action"), &C::set_action);
	ClassDB::bind_method(D_METHOD("get_action"), &C::get_action);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &C::set_pressed);
	ClassDB::bind_method(D_METHOD("set_strength", "strength"), &C::set_strength);
	ClassDB::bind_method(D_METHOD("get_strength"), &C::get_strength);
	ClassDB::bind_method(D_METHOD("set_event_index", "index"), &C::set_event_index);
	ClassDB::bind_method(D_METHOD("get_event_index"), &C::get_event_index);
	const StringName cls = get_class_static();
	add_prop(cls, Variant::STRING_NAME, "action", "set_action", "get_action", PROPERTY_HINT_INPUT_NAME, "show_builtin,loose_mode");
	add_prop(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	add_prop(cls, Variant::FLOAT, "strength", "set_strength", "get_strength", PROPERTY_HINT_RANGE, "0,1,0.01");
	add_prop(cls, Variant::INT, "event_index", "set_event_index", "get_event_index", PROPERTY_HINT_RANGE, "-1,31,1");
}

void InputMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_action", "action"), &InputMap::has_action);
	ClassDB::bind_method(D_METHOD("get_actions"), &InputMap::_get_actions);
	ClassDB::bind_method(D_METHOD("add_action", "action", "deadzone"), &InputMap::add_action, 0.2f);
	ClassDB::bind_compatibility_method(D_METHOD("add_action", "action", "deadzone"), &InputMap::_add_action_compat, 0.5f);
	ClassDB::bind_method(D_METHOD("erase_action", "action"), &InputMap::erase_action);
	ClassDB::bind_method(D_METHOD("get_action_description", "action"), &InputMap::get_action_description);
	ClassDB::bind_method(D_METHOD("action_set_deadzone", "action", "deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(D_METHOD("action_get_deadzone", "action"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(D_METHOD("action_add_event", "action", "event"), &InputMap::action_add_event);
	ClassDB::bind_method(D_METHOD("action_has_event", "action", "event"), &InputMap::action_has_event);
	ClassDB::bind_method(D_METHOD("action_erase_event", "action", "event"), &InputMap::action_erase_event);
	ClassDB::bind_method(D_METHOD("action_erase_events", "action"), &InputMap::action_erase_events);
	ClassDB::bind_method(D_METHOD("action_get_events", "action"), &InputMap::_action_get_events);
	ClassDB::bind_method(D_METHOD("event_is_action", "event", "action", "exact_match"), &InputMap::event_is_action, false);
	ClassDB::bind_method(D_METHOD("load_from_project_settings"), &InputMap::load_from_project_settings);
}

void Input::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_anything_pressed"), &Input::is_anything_pressed);
	ClassDB::bind_method(D_METHOD("is_key_pressed", "keycode"), &Input::is_key_pressed);
	ClassDB::bind_method(D_METHOD("is_physical_key_pressed", "keycode"), &Input::is_physical_key_pressed);
	ClassDB::bind_method(D_METHOD("is_key_label_pressed", "keycode"), &Input::is_key_label_pressed);
	ClassDB::bind_method(D_METHOD("is_mouse_button_pressed", "button"), &Input::is_mouse_button_pressed);
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "exact_match"), &Input::is_action_pressed, false);
	ClassDB::bind_method(D_METHOD("is_action_just_pressed", "action", "exact_match"), &Input::is_action_just_pressed, false);
	ClassDB::bind_method(D_METHOD("is_action_just_pressed_by_event", "action", "event", "exact_match"), &Input::is_action_just_pressed_by_event, false);
	ClassDB::bind_method(D_METHOD("is_action_just_released", "action", "exact_match"), &Input::is_action_just_released, false);
	ClassDB::bind_method(D_METHOD("is_action_just_released_by_event", "action", "event", "exact_match"), &Input::is_action_just_released_by_event, false);
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &Input::get_action_strength, false);
	ClassDB::bind_method(D_METHOD("get_action_raw_strength", "action", "exact_match"), &Input::get_action_raw_strength, false);
	ClassDB::bind_method(D_METHOD("get_axis", "negative_action", "positive_action"), &Input::get_axis);
	ClassDB::bind_method(D_METHOD("get_vector", "negative_x", "positive_x", "negative_y", "positive_y", "deadzone"), &Input::get_vector, -1.0f);
	ClassDB::bind_method(D_METHOD("is_joy_button_pressed", "device", "button"), &Input::is_joy_button_pressed);
	ClassDB::bind_method(D_METHOD("add_joy_mapping", "mapping", "update_existing"), &Input::add_joy_mapping, false);
	ClassDB::bind_method(D_METHOD("remove_joy_mapping", "guid"), &Input::remove_joy_mapping);
	ClassDB::bind_method(D_METHOD("is_joy_known", "device"), &Input::is_joy_known);
	ClassDB::bind_method(D_METHOD("get_joy_axis", "device", "axis"), &Input::get_joy_axis);
	ClassDB::bind_method(D_METHOD("get_joy_name", "device"), &Input::get_joy_name);
	ClassDB::bind_method(D_METHOD("get_joy_guid", "device"), &Input::get_joy_guid);
	ClassDB::bind_method(D_METHOD("get_joy_info", "device"), &Input::get_joy_info);
	ClassDB::bind_method(D_METHOD("should_ignore_device", "vendor_id", "product_id"), &Input::should_ignore_device);
	ClassDB::bind_method(D_METHOD("get_connected_joypads"), &Input::_get_connected_joypads);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_strength", "device"), &Input::get_joy_vibration_strength);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_duration", "device"), &Input::get_joy_vibration_duration);
	ClassDB::bind_method(D_METHOD("start_joy_vibration", "device", "weak_magnitude", "strong_magnitude", "duration"), &Input::start_joy_vibration, 0.0f);
	ClassDB::bind_method(D_METHOD("stop_joy_vibration", "device"), &Input::stop_joy_vibration);
	ClassDB::bind_method(D_METHOD("vibrate_handheld", "duration_ms", "amplitude"), &Input::vibrate_handheld, 500, -1.0f);
	ClassDB::bind_compatibility_method(D_METHOD("vibrate_handheld", "duration_ms"), &Input::_vibrate_handheld_compat, 500);
	ClassDB::bind_method(D_METHOD("get_gravity"), &Input::get_gravity);
	ClassDB::bind_method(D_METHOD("get_accelerometer"), &Input::get_accelerometer);
	ClassDB::bind_method(D_METHOD("get_magnetometer"), &Input::get_magnetometer);
	ClassDB::bind_method(D_METHOD("get_gyroscope"), &Input::get_gyroscope);
	ClassDB::bind_method(D_METHOD("set_gravity", "value"), &Input::set_gravity);
	ClassDB::bind_method(D_METHOD("set_accelerometer", "value"), &Input::set_accelerometer);
	ClassDB::bind_method(D_METHOD("set_magnetometer", "value"), &Input::set_magnetometer);
	ClassDB::bind_method(D_METHOD("set_gyroscope", "value"), &Input::set_gyroscope);
	ClassDB::bind_method(D_METHOD("set_joy_light", "device", "color"), &Input::set_joy_light);
	ClassDB::bind_method(D_METHOD("has_joy_light", "device"), &Input::has_joy_light);
	ClassDB::bind_method(D_METHOD("get_mouse_button_mask"), &Input::get_mouse_button_mask);
	ClassDB::bind_method(D_METHOD("action_press", "action", "strength"), &Input::action_press, 1.0f);
	ClassDB::bind_method(D_METHOD("action_release", "action"), &Input::action_release);
	ClassDB::bind_method(D_METHOD("parse_input_event", "event"), &Input::parse_input_event);
	ClassDB::bind_method(D_METHOD("set_use_accumulated_input", "enable"), &Input::set_use_accumulated_input);
	ClassDB::bind_method(D_METHOD("is_using_accumulated_input"), &Input::is_using_accumulated_input);
	ClassDB::bind_method(D_METHOD("flush_buffered_events"), &Input::flush_buffered_events);
	ClassDB::bind_method(D_METHOD("get_last_mouse_velocity"), &Input::get_last_mouse_velocity);
	ClassDB::bind_method(D_METHOD("get_last_mouse_screen_velocity"), &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method(D_METHOD("set_mouse_mode", "mode"), &Input::set_mouse_mode);
	ClassDB::bind_method(D_METHOD("get_mouse_mode"), &Input::get_mouse_mode);
	ClassDB::bind_method(D_METHOD("warp_mouse", "position"), &Input::warp_mouse);
	ClassDB::bind_method(D_METHOD("get_current_cursor_shape"), &Input::get_current_cursor_shape);
	ClassDB::bind_method(D_METHOD("set_default_cursor_shape", "shape"), &Input::set_default_cursor_shape, CURSOR_ARROW);
	ClassDB::bind_method(D_METHOD("set_custom_mouse_cursor", "image", "shape", "hotspot"), &Input::set_custom_mouse_cursor, CURSOR_ARROW, Vector2());
	ClassDB::bind_method(D_METHOD("set_emulate_touch_from_mouse", "enable"), &Input::set_emulate_touch_from_mouse);
	ClassDB::bind_method(D_METHOD("is_emulating_touch_from_mouse"), &Input::is_emulating_touch_from_mouse);
	ClassDB::bind_method(D_METHOD("set_emulate_mouse_from_touch", "enable"), &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("is_emulating_mouse_from_touch"), &Input::is_emulating_mouse_from_touch);
	const StringName cls = get_class_static();
	ClassDB::add_signal(cls, MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"), PropertyInfo(Variant::BOOL, "connected")));
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mouse_mode", PROPERTY_HINT_ENUM, "Visible,Hidden,Captured,Confined,Confined Hidden"), "set_mouse_mode", "get_mouse_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse", "is_emulating_touch_from_mouse");
	const char *const modes[] = { "MOUSE_MODE_VISIBLE", "MOUSE_MODE_HIDDEN", "MOUSE_MODE_CAPTURED", "MOUSE_MODE_CONFINED", "MOUSE_MODE_CONFINED_HIDDEN", "MOUSE_MODE_MAX" };
	for (int i = 0; i <= MOUSE_MODE_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "MouseMode", modes[i], i);
	}
	const char *const shapes[] = { "CURSOR_ARROW", "CURSOR_IBEAM", "CURSOR_POINTING_HAND", "CURSOR_CROSS", "CURSOR_WAIT", "CURSOR_BUSY", "CURSOR_DRAG", "CURSOR_CAN_DROP", "CURSOR_FORBIDDEN", "CURSOR_VSIZE", "CURSOR_HSIZE", "CURSOR_BDIAGSIZE", "CURSOR_FDIAGSIZE", "CURSOR_MOVE", "CURSOR_VSPLIT", "CURSOR_HSPLIT", "CURSOR_HELP" };
	for (int i = 0; i < CURSOR_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "CursorShape", shapes[i], i);
	}
}

void register_input_event_classes() {
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();
}
