#include "drivers/sdl/joypad_sdl.h"

#include "core/input/default_controller_mappings.h"
#include "core/math/math_funcs.h"
#include "core/variant/variant_glue.h"
#include "core/string/print_string.h"

#include <SDL.h>

#include <cmath>

JoypadSDL *JoypadSDL::singleton = nullptr;

SDL_Joystick *JoypadSDL::Joypad::get_sdl_joystick() const {
	return SDL_JoystickFromInstanceID(sdl_instance_id);
}

SDL_GameController *JoypadSDL::Joypad::get_sdl_gamepad() const {
	return SDL_GameControllerFromInstanceID(sdl_instance_id);
}

bool JoypadSDL::Joypad::has_joy_light() const {
	SDL_Joystick *joy = get_sdl_joystick();
	return joy && SDL_JoystickHasLED(joy);
}

uint8_t JoypadSDL::led_channel(float p_value) {
	const float scaled = std::round(255.0f * p_value);
	return uint8_t(CLAMP(scaled, 0.0f, 255.0f));
}

void JoypadSDL::Joypad::set_joy_light(const Color &p_color) {
	if (SDL_Joystick *joy = get_sdl_joystick()) {
		SDL_JoystickSetLED(joy, led_channel(p_color.r), led_channel(p_color.g), led_channel(p_color.b));
	}
}

float JoypadSDL::stick_value(int16_t p_raw) {
	return ((float(p_raw) + 32768.0f) / 65535.0f - 0.5f) * 2.0f;
}

float JoypadSDL::trigger_value(int16_t p_raw) {
	return float(p_raw) / 32767.0f;
}

JoypadSDL::JoypadSDL() {
	singleton = this;
}

JoypadSDL::~JoypadSDL() {
	if (sdl_started) {
		process_events();
		for (int i = 0; i < Input::JOYPAD_ID_LIMIT; i++) {
			if (joypads[i].attached) {
				close_joypad(i);
			}
		}
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
	}
	singleton = nullptr;
}

Error JoypadSDL::initialize() {
	SDL_SetHint(SDL_HINT_JOYSTICK_THREAD, "1");
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	ERR_FAIL_COND_V_MSG(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0, FAILED, SDL_GetError());
	sdl_started = true;
	// SDL's own mappings serve on this system: lines tagged for another
	// platform change nothing.
	for (int i = 0; default_controller_mappings[i]; i++) {
		SDL_GameControllerAddMapping(default_controller_mappings[i]);
	}
	process_events();
	print_verbose("SDL: Init OK!");
	return OK;
}

void JoypadSDL::_device_added(int p_device_index) {
	Input *input = Input::get_singleton();
	const int joy_id = input->find_free_joy_id();
	if (joy_id == -1) {
		ERR_PRINT("A new joypad was attached but couldn't allocate a new id for it because joypad limit was reached.");
		return;
	}
	const bool is_gamepad = SDL_IsGameController(p_device_index);
	SDL_Joystick *joy = nullptr;
	String name;
	if (is_gamepad) {
		SDL_GameController *gamepad = SDL_GameControllerOpen(p_device_index);
		ERR_FAIL_NULL_MSG(gamepad, vformat("Error opening gamepad at index %d: %s", p_device_index, SDL_GetError()));
		name.append_utf8(SDL_GameControllerName(gamepad));
		joy = SDL_GameControllerGetJoystick(gamepad);
		print_verbose(vformat("SDL: Gamepad %s connected", name));
	} else {
		joy = SDL_JoystickOpen(p_device_index);
		ERR_FAIL_NULL_MSG(joy, vformat("Error opening joystick at index %d: %s", p_device_index, SDL_GetError()));
		name.append_utf8(SDL_JoystickName(joy));
		print_verbose(vformat("SDL: Joystick %s connected", name));
	}
	char guid[64] = {};
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joy), guid, sizeof(guid));

	Joypad &pad = joypads[joy_id];
	pad.sdl_instance_id = SDL_JoystickInstanceID(joy);
	pad.attached = true;
	pad.supports_rumble = SDL_JoystickHasRumble(joy);
	pad.guid = StringName(guid);
	instance_to_joypad[pad.sdl_instance_id] = joy_id;

	Dictionary info;
	info["mapping_handled"] = is_gamepad;
	info["raw_name"] = String(SDL_JoystickName(joy) ? SDL_JoystickName(joy) : "");
	info["vendor_id"] = itos(SDL_JoystickGetVendor(joy));
	info["product_id"] = itos(SDL_JoystickGetProduct(joy));
	const int player_index = SDL_JoystickGetPlayerIndex(joy);
	if (player_index >= 0) {
		info["xinput_index"] = itos(player_index);
	}
	input->joy_connection_changed(joy_id, true, name, guid, info);
	input->attach_joy_features(joy_id, &pad);
}

void JoypadSDL::process_events() {
	Input *input = Input::get_singleton();
	for (int i = 0; i < Input::JOYPAD_ID_LIMIT; i++) {
		Joypad &pad = joypads[i];
		if (!pad.attached || !pad.supports_rumble) {
			continue;
		}
		const uint64_t stamp = input->get_joy_vibration_timestamp(i);
		if (stamp > pad.rumble_timestamp) {
			pad.rumble_timestamp = stamp;
			// Strengths above 1 and negative durations would overflow the
			// device's ranges: clamp them.
			const Vector2 strength = input->get_joy_vibration_strength(i);
			const uint16_t weak = uint16_t(65535.0f * CLAMP(strength.y, 0.0f, 1.0f));
			const uint16_t strong = uint16_t(65535.0f * CLAMP(strength.x, 0.0f, 1.0f));
			const double duration_ms = CLAMP(1000.0 * double(input->get_joy_vibration_duration(i)), 0.0, double(UINT32_MAX));
			SDL_JoystickRumble(pad.get_sdl_joystick(), weak, strong, uint32_t(duration_ms));
		}
	}

	SDL_Event e;
	while (SDL_PollEvent(&e)) {
		if (e.type == SDL_JOYDEVICEADDED) {
			_device_added(e.jdevice.which);
			continue;
		}
		if (e.type < 0x600 || e.type > 0x6FF) {
			continue;
		}
		// Every event of the range starts with its type, timestamp and the
		// device's instance id.
		const int32_t instance = e.jdevice.which;
		const int *found = instance_to_joypad.getptr(instance);
		if (!found) {
			continue;
		}
		const int joy_id = *found;
		const bool is_gamepad = joypads[joy_id].get_sdl_gamepad() != nullptr;
		switch (e.type) {
			case SDL_JOYDEVICEREMOVED:
				input->joy_connection_changed(joy_id, false, "");
				close_joypad(joy_id);
				break;
			case SDL_JOYAXISMOTION:
				if (!is_gamepad) {
					input->joy_axis(joy_id, JoyAxis(e.jaxis.axis), stick_value(e.jaxis.value));
				}
				break;
			case SDL_JOYHATMOTION:
				if (!is_gamepad) {
					input->joy_hat(joy_id, e.jhat.value);
				}
				break;
			case SDL_JOYBUTTONDOWN:
			case SDL_JOYBUTTONUP:
				if (!is_gamepad && e.jbutton.button < 128) {
					input->joy_button(joy_id, JoyButton(e.jbutton.button), e.jbutton.state == SDL_PRESSED);
				}
				break;
			case SDL_CONTROLLERAXISMOTION: {
				const bool trigger = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
				input->joy_axis(joy_id, JoyAxis(e.caxis.axis), trigger ? trigger_value(e.caxis.value) : stick_value(e.caxis.value));
			} break;
			case SDL_CONTROLLERBUTTONDOWN:
			case SDL_CONTROLLERBUTTONUP:
				input->joy_button(joy_id, JoyButton(e.cbutton.button), e.cbutton.state == SDL_PRESSED);
				break;
			default:
				break;
		}
	}
}

void JoypadSDL::close_joypad(int p_pad_idx) {
	ERR_FAIL_INDEX(p_pad_idx, Input::JOYPAD_ID_LIMIT);
	Joypad &pad = joypads[p_pad_idx];
	pad.attached = false;
	instance_to_joypad.erase(pad.sdl_instance_id);
	if (SDL_GameController *gamepad = pad.get_sdl_gamepad()) {
		SDL_GameControllerClose(gamepad);
	} else if (SDL_Joystick *joy = pad.get_sdl_joystick()) {
		SDL_JoystickClose(joy);
	}
}
