#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/input/input_event_text_internal.h"
#include "core/variant/variant_glue.h"

using input_event_text::bool_text;
using input_event_text::runtime_tr;

MouseButtonMask mouse_button_to_mask(MouseButton p_button) {
	ERR_FAIL_COND_V(p_button == MOUSE_BUTTON_NONE, MOUSE_BUTTON_MASK_NONE);
	return MouseButtonMask(int64_t(1) << (int32_t(p_button) - 1));
}

// ---- Base -------------------------------------------------------------------

void InputEvent::set_device(int32_t p_device) {
	device = p_device;
	emit_changed();
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	return InputMap::get_singleton()->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	bool pressed_state = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	bool pressed_state = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	float strength = 0.0f;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength, nullptr);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	float raw_strength = 0.0f;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

// ---- Modifiers --------------------------------------------------------------

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	if (command_or_control_autoremap == p_enabled) {
		return;
	}
	command_or_control_autoremap = p_enabled;
	// Ctrl is the command modifier here; turning the autoremap off clears
	// both.
	ctrl_pressed = p_enabled;
	meta_pressed = false;
	notify_property_list_changed();
	emit_changed();
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	uint32_t mask = 0;
	if (shift_pressed) {
		mask |= KEY_MASK_SHIFT;
	}
	if (ctrl_pressed) {
		mask |= KEY_MASK_CTRL;
	}
	if (alt_pressed) {
		mask |= KEY_MASK_ALT;
	}
	if (meta_pressed) {
		mask |= KEY_MASK_META;
	}
	if (command_or_control_autoremap) {
		mask |= KEY_MASK_CTRL;
	}
	return KeyModifierMask(mask);
}

bool InputEventWithModifiers::_button_match_for_action(bool p_same_input, const InputEventWithModifiers &p_incoming, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	bool match = p_same_input;
	const uint32_t action_mask = uint32_t(get_modifiers_mask());
	const uint32_t incoming_mask = uint32_t(p_incoming.get_modifiers_mask());
	// Extra modifiers are allowed on a press; a release needs none, so letting
	// go of the modifier first still releases the binding.
	if (p_incoming.is_pressed()) {
		match &= (action_mask & incoming_mask) == action_mask;
	}
	if (p_exact_match) {
		match &= action_mask == incoming_mask;
	}
	if (match) {
		const bool incoming_pressed = p_incoming.is_pressed();
		const float strength = incoming_pressed ? 1.0f : 0.0f;
		if (r_pressed) {
			*r_pressed = incoming_pressed;
		}
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

void InputEventWithModifiers::copy_modifiers_from(const InputEventWithModifiers &p_other) {
	set_alt_pressed(p_other.alt_pressed);
	set_shift_pressed(p_other.shift_pressed);
	set_ctrl_pressed(p_other.ctrl_pressed);
	set_meta_pressed(p_other.meta_pressed);
}

String InputEventWithModifiers::as_text() const {
	String text;
	const struct {
		bool held;
		Key key;
	} order[] = { { ctrl_pressed, KEY_CTRL }, { alt_pressed, KEY_ALT }, { shift_pressed, KEY_SHIFT }, { meta_pressed, KEY_META } };
	for (const auto &m : order) {
		if (!m.held) {
			continue;
		}
		if (!text.is_empty()) {
			text += "+";
		}
		text += String(keycode_name(m.key));
	}
	return text;
}

String InputEventWithModifiers::_to_string() {
	return as_text();
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	if (command_or_control_autoremap) {
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		}
	} else if (p_property.name == "command_or_control_autoremap") {
		p_property.usage ^= PROPERTY_USAGE_STORAGE;
	}
}

// ---- Keys -------------------------------------------------------------------

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return Key(uint32_t(keycode) | uint32_t(get_modifiers_mask()));
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key(uint32_t(physical_keycode) | uint32_t(get_modifiers_mask()));
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key(uint32_t(key_label) | uint32_t(get_modifiers_mask()));
}

String InputEventKey::_field_text(Key p_field) const {
	String kc = p_field != KEY_NONE ? keycode_to_string(p_field) : "(" + runtime_tr("unset") + ")";
	if (kc.is_empty()) {
		return kc;
	}
	const String mods = InputEventWithModifiers::as_text();
	return mods.is_empty() ? kc : mods + "+" + kc;
}

String InputEventKey::as_text_physical_keycode() const {
	return _field_text(physical_keycode);
}

String InputEventKey::as_text_keycode() const {
	return _field_text(keycode);
}

String InputEventKey::as_text_key_label() const {
	return _field_text(key_label);
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KEY_LOCATION_LEFT:
			return "left";
		case KEY_LOCATION_RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::as_text() const {
	String kc;
	if (keycode != KEY_NONE) {
		kc = keycode_to_string(keycode);
	} else if (physical_keycode != KEY_NONE) {
		kc = keycode_to_string(physical_keycode);
		if (!(uint32_t(physical_keycode) & KEY_SPECIAL)) {
			kc += " - " + runtime_tr("Physical");
		}
	} else if (key_label != KEY_NONE) {
		kc = keycode_to_string(key_label) + " - Unicode";
	} else {
		kc = "(" + runtime_tr("unset") + ")";
	}
	if (kc.is_empty()) {
		return kc;
	}
	const String mods = InputEventWithModifiers::as_text();
	return mods.is_empty() ? kc : mods + "+" + kc;
}

String InputEventKey::_to_string() {
	String kc;
	bool physical = false;
	if (keycode != KEY_NONE) {
		kc = itos(int64_t(keycode)) + " (" + keycode_to_string(keycode) + ")";
	} else if (physical_keycode != KEY_NONE) {
		kc = itos(int64_t(physical_keycode)) + " (" + keycode_to_string(physical_keycode) + ")";
		physical = true;
	} else if (unicode != 0) {
		kc = "U+" + String::num_uint64(unicode, 16) + " (" + (String() + char32_t(unicode)) + ")";
	} else {
		kc = "(" + runtime_tr("unset") + ")";
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	String loc = as_text_location();
	if (loc.is_empty()) {
		loc = "unspecified";
	}
	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods, bool_text(physical), loc, bool_text(is_pressed()), bool_text(is_echo()));
}

bool InputEventKey::_keys_match(const InputEventKey &p_other) const {
	if (keycode != KEY_NONE) {
		return keycode == p_other.keycode;
	}
	if (physical_keycode != KEY_NONE) {
		return physical_keycode == p_other.physical_keycode && (location == KEY_LOCATION_UNSPECIFIED || location == p_other.location);
	}
	if (key_label != KEY_NONE) {
		return key_label == p_other.key_label;
	}
	return false;
}

bool InputEventKey::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	// A plain cast: the caller's reference keeps the event alive, and this
	// runs for every bound event of every action on each processed event.
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (!key) {
		return false;
	}
	return _button_match_for_action(_keys_match(*key), *key, p_exact_match, r_pressed, r_strength, r_raw_strength);
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}
	if (!_keys_match(**key)) {
		return false;
	}
	return !p_exact_match || get_modifiers_mask() == key->get_modifiers_mask();
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode, bool p_physical) {
	Ref<InputEventKey> ie;
	ie.instantiate();
	const Key code = Key(uint32_t(p_keycode) & KEY_CODE_MASK);
	if (p_physical) {
		ie->set_physical_keycode(code);
	} else {
		ie->set_keycode(code);
	}
	const uint32_t c = uint32_t(code);
	if (c <= 0xD7FF || (c >= 0xE000 && c <= 0x10FFFF)) {
		ie->set_unicode(char32_t(c));
	}
	const uint32_t mods = uint32_t(p_keycode);
	if (mods & KEY_MASK_SHIFT) {
		ie->set_shift_pressed(true);
	}
	if (mods & KEY_MASK_ALT) {
		ie->set_alt_pressed(true);
	}
	if (mods & KEY_MASK_CMD_OR_CTRL) {
		ie->set_command_or_control_autoremap(true);
		if (mods & (KEY_MASK_CTRL | KEY_MASK_META)) {
			ERR_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if (mods & KEY_MASK_CTRL) {
			ie->set_ctrl_pressed(true);
		}
		if (mods & KEY_MASK_META) {
			ie->set_meta_pressed(true);
		}
	}
	return ie;
}

// ---- Mouse ------------------------------------------------------------------

namespace {

const char *const mouse_button_names[9] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};

bool has_button_name(MouseButton p_button) {
	return p_button >= MOUSE_BUTTON_LEFT && p_button <= MOUSE_BUTTON_XBUTTON2;
}

} // namespace

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
	button_mask = p_mask;
	emit_changed();
}

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	emit_changed();
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_device(get_device());
	mb->set_window_id(get_window_id());
	mb->copy_modifiers_from(*this);
	mb->set_position(p_xform.xform(get_position() + p_local_ofs));
	mb->set_global_position(get_global_position());
	mb->set_button_mask(get_button_mask());
	mb->canceled = canceled;
	mb->pressed = pressed;
	mb->set_factor(factor);
	mb->set_double_click(double_click);
	mb->set_button_index(button_index);
	mb->copy_meta_from(this);
	return mb;
}

bool InputEventMouseButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (!mb) {
		return false;
	}
	return _button_match_for_action(button_index == mb->button_index, *mb, p_exact_match, r_pressed, r_strength, r_raw_strength);
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}
	return button_index == mb->button_index && (!p_exact_match || get_modifiers_mask() == mb->get_modifiers_mask());
}

String InputEventMouseButton::as_text() const {
	String full_string = InputEventWithModifiers::as_text();
	if (!full_string.is_empty()) {
		full_string += "+";
	}
	if (has_button_name(button_index)) {
		full_string += runtime_tr(mouse_button_names[button_index - 1]);
	} else {
		full_string += runtime_tr("Button") + " #" + itos(button_index);
	}
	if (double_click) {
		full_string += " (" + runtime_tr("Double Click") + ")";
	}
	return full_string;
}

String InputEventMouseButton::_to_string() {
	String button_string = itos(button_index);
	if (has_button_name(button_index)) {
		button_string += vformat(" (%s)", mouse_button_names[button_index - 1]);
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	const String full_string = vformat("button_index=%s, mods=%s", button_string, mods);
	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s", full_string, bool_text(is_pressed()), bool_text(canceled), String(get_position()), int64_t(get_button_mask()), bool_text(double_click));
}

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_device(get_device());
	mm->set_window_id(get_window_id());
	mm->copy_modifiers_from(*this);
	mm->set_position(p_xform.xform(get_position() + p_local_ofs));
	mm->set_pen_inverted(pen_inverted);
	mm->set_tilt(tilt);
	mm->set_pressure(pressure);
	mm->set_global_position(get_global_position());
	mm->set_button_mask(get_button_mask());
	mm->set_relative(p_xform.basis_xform(relative));
	mm->set_screen_relative(screen_relative);
	mm->set_velocity(p_xform.basis_xform(velocity));
	mm->set_screen_velocity(screen_velocity);
	mm->copy_meta_from(this);
	return mm;
}

String InputEventMouseMotion::as_text() const {
	return vformat(runtime_tr("Mouse motion at position (%s) with velocity (%s)"), String(get_position()), String(velocity));
}

String InputEventMouseMotion::_to_string() {
	const int64_t mask = int64_t(get_button_mask());
	String mask_string = itos(mask);
	const struct {
		int64_t bit;
		const char *name;
	} names[] = {
		{ MOUSE_BUTTON_MASK_LEFT, "Left Mouse Button" },
		{ MOUSE_BUTTON_MASK_MIDDLE, "Middle Mouse Button" },
		{ MOUSE_BUTTON_MASK_RIGHT, "Right Mouse Button" },
		{ MOUSE_BUTTON_MASK_MB_XBUTTON1, "Mouse Thumb Button 1" },
		{ MOUSE_BUTTON_MASK_MB_XBUTTON2, "Mouse Thumb Button 2" },
	};
	for (const auto &n : names) {
		if (mask & n.bit) {
			mask_string += vformat(" (%s)", n.name);
		}
	}
	const String inner = vformat("button_mask=%s, position=(%s), relative=(%s)", mask_string, String(get_position()), String(relative));
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", inner, String(velocity), pressure, String(tilt), bool_text(pen_inverted));
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseMotion> motion = p_event;
	if (motion.is_null()) {
		return false;
	}
	if (get_window_id() != motion->get_window_id()) {
		return false;
	}
	if (canceled != motion->canceled || is_pressed() != motion->is_pressed()) {
		return false;
	}
	// Every defined mask bit sits in the low 32 bits.
	if (uint32_t(get_button_mask()) != uint32_t(motion->get_button_mask())) {
		return false;
	}
	if (is_shift_pressed() != motion->is_shift_pressed() || is_ctrl_pressed() != motion->is_ctrl_pressed() || is_alt_pressed() != motion->is_alt_pressed() || is_meta_pressed() != motion->is_meta_pressed()) {
		return false;
	}
	set_position(motion->get_position());
	set_global_position(motion->get_global_position());
	velocity = motion->velocity;
	screen_velocity = motion->screen_velocity;
	relative += motion->relative;
	screen_relative += motion->screen_relative;
	return true;
}
