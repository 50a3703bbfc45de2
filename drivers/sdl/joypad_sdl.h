// Game pads and joysticks through SDL: each device gets an engine joypad id,
// its connection, axes, hats and buttons go to Input, and rumble and LED
// requests from Input go back to it. A device SDL knows as a gamepad
// reports through the gamepad events only (buttons and axes in the engine's
// numbering); others report raw joystick axes, hats and buttons. SDL reads
// devices on a thread of its own; everything here runs on the thread that
// calls initialize, process_events and the destructor. One instance.
#pragma once

#include "core/input/input.h"
#include "core/templates/hash_map.h"

struct _SDL_Joystick;
struct _SDL_GameController;

class JoypadSDL {
public:
	class Joypad : public Input::JoypadFeatures {
	public:
		bool attached = false;
		StringName guid;
		int32_t sdl_instance_id = -1;
		bool supports_rumble = false;
		uint64_t rumble_timestamp = 0;

		_SDL_Joystick *get_sdl_joystick() const;
		_SDL_GameController *get_sdl_gamepad() const;

		bool has_joy_light() const override;
		void set_joy_light(const Color &p_color) override;
	};

private:
	static JoypadSDL *singleton;
	Joypad joypads[Input::JOYPAD_ID_LIMIT];
	HashMap<int32_t, int> instance_to_joypad;
	bool sdl_started = false;

	void _device_added(int p_device_index);

public:
	static JoypadSDL *get_singleton() { return singleton; }

	// Starts SDL's joystick and gamepad parts and adds the built-in mappings;
	// FAILED (with SDL's reason) when SDL cannot start.
	Error initialize();
	// Plays new rumble requests, then handles every queued SDL event.
	void process_events();
	void close_joypad(int p_pad_idx);

	// Axis values from SDL's signed 16-bit range.
	static float stick_value(int16_t p_raw);
	static float trigger_value(int16_t p_raw);
	// A colour channel as an LED byte: rounded, clamped to 0-255.
	static uint8_t led_channel(float p_value);

	JoypadSDL();
	~JoypadSDL();
};
