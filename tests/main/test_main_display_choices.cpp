// The display, rendering, window and audio choices of the first setup phase
// against a fresh settings store: method and driver checks, window size,
// flags and placement, vsync, audio driver and frame delay.
#include "main/main.h"
#include "main/main_startup_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "servers/display/display_server.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class DisplayChoicesTest : public testing::Test {
protected:
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	TestOS *os = TestOS::get();
	MainStartupState state;
	MainScanLocals locals;

	void SetUp() override {
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		os->clear();
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(engine);
	}

	std::string out() {
		std::string all;
		for (const std::string &line : os->take_out()) {
			all += line + "\n";
		}
		return all;
	}
};

} // namespace

TEST_F(DisplayChoicesTest, ProjectDefaultsWithoutCommandLineChoices) {
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.rendering_method, String("forward_plus"));
	EXPECT_EQ(state.rendering_driver, String("vulkan"));
	EXPECT_EQ(state.window_size, Vector2i(1152, 648));
	EXPECT_EQ(state.vsync_mode, 1);
	EXPECT_EQ(state.audio_driver_index, 0);
	EXPECT_EQ(locals.audio_driver, String("Dummy"));
	EXPECT_TRUE(state.has_initial_screen);
	EXPECT_EQ(state.initial_screen, -2);
	EXPECT_EQ(state.window_flags, 0u);
	EXPECT_EQ(settings->get_setting("rendering/gl_compatibility/force_angle_on_devices").operator Array().size(), 54);
	EXPECT_EQ(out(), "");
}

TEST_F(DisplayChoicesTest, MethodAndDriverChecks) {
	struct Case {
		const char *method;
		const char *driver;
		Error result;
		const char *message;
		const char *final_method;
	};
	const Case cases[] = {
		{ "", "dummy", OK, "", "dummy" },
		{ "dummy", "", OK, "", "dummy" },
		{ "fancy", "", ERR_INVALID_PARAMETER, "Unknown rendering method 'fancy', aborting.\nValid options are 'forward_plus', 'mobile', 'gl_compatibility' and 'dummy'.\n", "" },
		{ "", "Dummy", ERR_INVALID_PARAMETER, "Unknown rendering driver 'Dummy', aborting.\nValid options are 'dummy'.\n", "" },
		{ "gl_compatibility", "dummy", ERR_INVALID_PARAMETER, "Invalid renderer/driver combination 'gl_compatibility' and 'dummy', aborting. gl_compatibility only supports the following drivers 'opengl3', 'opengl3_angle', 'opengl3_es', .\n", "" },
	};
	for (const Case &c : cases) {
		state = MainStartupState();
		locals = MainScanLocals();
		state.rendering_method = c.method;
		state.rendering_driver = c.driver;
		EXPECT_EQ(Main::setup_display_choices(state, locals), c.result) << c.method << "/" << c.driver;
		EXPECT_EQ(out(), c.message);
		if (c.result == OK) {
			EXPECT_EQ(state.rendering_method, String(c.final_method));
			EXPECT_EQ(state.rendering_driver, String("dummy"));
		}
	}
}

TEST_F(DisplayChoicesTest, WindowSizeFlagsAndPlacement) {
	settings->set_setting("display/window/size/viewport_width", 640);
	settings->set_setting("display/window/size/viewport_height", 480);
	settings->set_setting("display/window/size/window_width_override", 0);
	settings->set_setting("display/window/size/window_height_override", 300);
	settings->set_setting("display/window/size/resizable", false);
	settings->set_setting("display/window/size/borderless", true);
	settings->set_setting("display/window/size/maximize_disabled", true);
	settings->set_setting("display/window/size/mode", 2);
	settings->set_setting("display/window/size/initial_position_type", 0);
	settings->set_setting("display/window/size/initial_position", Vector2i(30, 40));
	state.window_mode = 3; // from "-f": always replaced by the project's mode
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.window_size, Vector2i(640, 300));
	EXPECT_EQ(state.window_flags, (1u << DisplayServer::WINDOW_FLAG_RESIZE_DISABLED) | (1u << DisplayServer::WINDOW_FLAG_BORDERLESS) | (1u << DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED));
	EXPECT_EQ(state.window_mode, 2);
	EXPECT_EQ(state.initial_position, Vector2(30, 40));

	// The command line's resolution and position win.
	state = MainStartupState();
	state.window_size = Vector2i(800, 600);
	state.resolution_forced = true;
	state.initial_position = Vector2(1, 2);
	state.has_initial_position = true;
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.window_size, Vector2i(800, 600));
	EXPECT_EQ(state.initial_position, Vector2(1, 2));
}

TEST_F(DisplayChoicesTest, PositionTypesChooseScreens) {
	struct Case {
		int type;
		int screen;
	};
	const Case cases[] = { { 1, -2 }, { 2, -2 }, { 4, -4 }, { 5, -3 } };
	for (const Case &c : cases) {
		settings->set_setting("display/window/size/initial_position_type", c.type);
		state = MainStartupState();
		ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
		EXPECT_EQ(state.initial_screen, c.screen) << c.type;
		EXPECT_TRUE(state.has_initial_screen);
	}
	settings->set_setting("display/window/size/initial_position_type", 3);
	settings->set_setting("display/window/size/initial_screen", 2);
	state = MainStartupState();
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.initial_screen, 2);
	// "--screen" beats every centred type.
	state = MainStartupState();
	state.initial_screen = 5;
	state.has_initial_screen = true;
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.initial_screen, 5);
}

TEST_F(DisplayChoicesTest, VsyncLatencyAndFrameDelay) {
	settings->set_setting("application/run/frame_delay_msec", 12);
	state.disable_vsync = true;
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.vsync_mode, 0);
	EXPECT_EQ(state.frame_delay, 12);
	EXPECT_EQ(engine->get_audio_output_latency(), 15);

	state = MainStartupState();
	state.frame_delay = 3;
	state.audio_output_latency = 40;
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.frame_delay, 3);
	EXPECT_EQ(engine->get_audio_output_latency(), 40);
}

TEST_F(DisplayChoicesTest, RenderThreadFromCommandLineOrProject) {
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_FALSE(state.separate_render_thread);
	settings->set_setting("rendering/driver/threads/thread_model", 2);
	state = MainStartupState();
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_TRUE(state.separate_render_thread);
	// "--render-thread safe" wins over the project.
	state = MainStartupState();
	locals.render_thread_mode = 0;
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_FALSE(state.separate_render_thread);
}

TEST_F(DisplayChoicesTest, UnknownAudioDriverSelectsTheFirst) {
	locals.audio_driver = "Nothing";
	ASSERT_EQ(Main::setup_display_choices(state, locals), OK);
	EXPECT_EQ(state.audio_driver_index, 0);
}
