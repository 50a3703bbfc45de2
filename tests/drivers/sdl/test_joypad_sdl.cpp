#include "drivers/sdl/joypad_sdl.h"

#include "tests/support/test_os.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(JoypadSDLTest, AxisAndLightConversions) {
	EXPECT_FLOAT_EQ(JoypadSDL::stick_value(-32768), -1.0f);
	EXPECT_FLOAT_EQ(JoypadSDL::stick_value(32767), 1.0f);
	EXPECT_NEAR(JoypadSDL::stick_value(0), 0.0000153f, 0.000001f);
	EXPECT_FLOAT_EQ(JoypadSDL::trigger_value(32767), 1.0f);
	EXPECT_FLOAT_EQ(JoypadSDL::trigger_value(0), 0.0f);
	EXPECT_EQ(JoypadSDL::led_channel(1.2f), 255);
	EXPECT_EQ(JoypadSDL::led_channel(0.5f), 128);
	EXPECT_EQ(JoypadSDL::led_channel(-0.5f), 0);
}

// A virtual joystick of SDL's stands in for a device.
TEST(JoypadSDLTest, VirtualJoystickReachesInput) {
	Input *input = memnew(Input);
	{
		JoypadSDL joypads;
		ASSERT_EQ(joypads.initialize(), OK);
		const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 200, 1);
		ASSERT_GE(device, 0) << SDL_GetError();
		joypads.process_events();
		const Vector<int> connected = input->get_connected_joypads();
		ASSERT_EQ(connected.size(), 1);
		const int id = connected[0];
		SDL_Joystick *joy = joypads.get_singleton() ? SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device)) : nullptr;
		ASSERT_NE(joy, nullptr);

		SDL_JoystickSetVirtualAxis(joy, 0, -32768);
		SDL_JoystickSetVirtualButton(joy, 127, SDL_PRESSED);
		SDL_JoystickSetVirtualButton(joy, 150, SDL_PRESSED); // beyond the engine's buttons: dropped
		SDL_JoystickUpdate();
		joypads.process_events();
		input->flush_buffered_events();
		EXPECT_FLOAT_EQ(input->get_joy_axis(id, JOY_AXIS_LEFT_X), -1.0f);
		EXPECT_TRUE(input->is_joy_button_pressed(id, JoyButton(127)));

		SDL_JoystickDetachVirtual(device);
		joypads.process_events();
		EXPECT_EQ(input->get_connected_joypads().size(), 0);
	}
	memdelete(input);
}

} // namespace
