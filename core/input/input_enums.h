// The enumerations of input devices shared by the events, the action map and
// the input singleton: mouse buttons and their mask bits, joypad buttons and
// axes. Key codes live in core/os/keyboard.h, MIDI message types in
// core/os/midi_driver.h.
#pragma once

#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"
#include "core/variant/type_info.h"

enum MouseButton : int32_t {
	MOUSE_BUTTON_NONE = 0,
	MOUSE_BUTTON_LEFT = 1,
	MOUSE_BUTTON_RIGHT = 2,
	MOUSE_BUTTON_MIDDLE = 3,
	MOUSE_BUTTON_WHEEL_UP = 4,
	MOUSE_BUTTON_WHEEL_DOWN = 5,
	MOUSE_BUTTON_WHEEL_LEFT = 6,
	MOUSE_BUTTON_WHEEL_RIGHT = 7,
	MOUSE_BUTTON_XBUTTON1 = 8,
	MOUSE_BUTTON_XBUTTON2 = 9,
};

// Button n is bit n - 1 of a 64-bit mask.
enum MouseButtonMask : int64_t {
	MOUSE_BUTTON_MASK_NONE = 0,
	MOUSE_BUTTON_MASK_LEFT = 1,
	MOUSE_BUTTON_MASK_RIGHT = 2,
	MOUSE_BUTTON_MASK_MIDDLE = 4,
	MOUSE_BUTTON_MASK_MB_XBUTTON1 = 128,
	MOUSE_BUTTON_MASK_MB_XBUTTON2 = 256,
};

// The mask bit of a button; MOUSE_BUTTON_NONE is reported and has none.
MouseButtonMask mouse_button_to_mask(MouseButton p_button);

enum JoyButton : int32_t {
	JOY_BUTTON_INVALID = -1,
	JOY_BUTTON_A = 0,
	JOY_BUTTON_B = 1,
	JOY_BUTTON_X = 2,
	JOY_BUTTON_Y = 3,
	JOY_BUTTON_BACK = 4,
	JOY_BUTTON_GUIDE = 5,
	JOY_BUTTON_START = 6,
	JOY_BUTTON_LEFT_STICK = 7,
	JOY_BUTTON_RIGHT_STICK = 8,
	JOY_BUTTON_LEFT_SHOULDER = 9,
	JOY_BUTTON_RIGHT_SHOULDER = 10,
	JOY_BUTTON_DPAD_UP = 11,
	JOY_BUTTON_DPAD_DOWN = 12,
	JOY_BUTTON_DPAD_LEFT = 13,
	JOY_BUTTON_DPAD_RIGHT = 14,
	JOY_BUTTON_MISC1 = 15,
	JOY_BUTTON_PADDLE1 = 16,
	JOY_BUTTON_PADDLE2 = 17,
	JOY_BUTTON_PADDLE3 = 18,
	JOY_BUTTON_PADDLE4 = 19,
	JOY_BUTTON_TOUCHPAD = 20,
	// Buttons below this have a description in the text forms.
	JOY_BUTTON_SDL_MAX = 21,
	JOY_BUTTON_MAX = 128,
};

enum JoyAxis : int32_t {
	JOY_AXIS_INVALID = -1,
	JOY_AXIS_LEFT_X = 0,
	JOY_AXIS_LEFT_Y = 1,
	JOY_AXIS_RIGHT_X = 2,
	JOY_AXIS_RIGHT_Y = 3,
	JOY_AXIS_TRIGGER_LEFT = 4,
	JOY_AXIS_TRIGGER_RIGHT = 5,
	JOY_AXIS_SDL_MAX = 6,
	// The largest axis an event accepts.
	JOY_AXIS_MAX = 10,
};

VARIANT_ENUM_CAST(KeyLocation)
VARIANT_ENUM_CAST(KeyModifierMask)
VARIANT_ENUM_CAST(MouseButtonMask)
VARIANT_ENUM_CAST(MouseButton)
VARIANT_ENUM_CAST(JoyButton)
VARIANT_ENUM_CAST(JoyAxis)
VARIANT_ENUM_CAST(MIDIMessage)
