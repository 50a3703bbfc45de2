// The main iteration on the test OS's fake clock with a recording main loop:
// physics step counts and caps, early quit from the physics pass, quit after
// N frames, the once-a-second publication and the FPS line.
#include "main/main.h"
#include "main/main_iteration_internal.h"
#include "main/main_startup_state.h"
#include "main/performance.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/main_loop.h"
#include "servers/display/display_server_headless.h"
#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RecordingLoop : public MainLoop {
public:
	std::vector<double> physics_steps;
	std::vector<double> process_steps;
	int prepares = 0;
	int ends = 0;
	int quit_in_physics_at = -1; // index of the physics call that asks to quit

	void iteration_prepare() override { prepares++; }
	bool physics_process(double p_time) override {
		physics_steps.push_back(p_time);
		return int(physics_steps.size()) - 1 == quit_in_physics_at;
	}
	void iteration_end() override { ends++; }
	bool process(double p_time) override {
		process_steps.push_back(p_time);
		return false;
	}
};

class IterationTest : public testing::Test {
protected:
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	Performance *performance = nullptr;
	RecordingLoop *loop = nullptr;
	TestOS *os = TestOS::get();

	void SetUp() override {
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		_GLOBAL_DEF("debug/settings/stdout/print_fps", false);
		performance = memnew(Performance);
		loop = memnew(RecordingLoop);
		os->set_main_loop(loop);
		main_iteration_state() = MainIterationState();
		MainStartupState &state = main_startup_state();
		state = MainStartupState();
		state.performance = performance;
		state.fixed_fps = -1;
		os->ticks_usec = 1000000;
		main_iteration_state().main_timer_sync.init(os->get_ticks_usec());
		// The first iteration counts all time since start-up; begin at a
		// steady pattern instead.
		main_iteration_state().previous_frame_ticks = os->get_ticks_usec();
		os->clear();
	}
	void TearDown() override {
		os->set_main_loop(nullptr);
		memdelete(loop);
		main_startup_state() = MainStartupState();
		memdelete(performance);
		memdelete(settings);
		memdelete(engine);
	}

	// Advances the fake clock by p_usec and runs one iteration.
	bool frame(uint64_t p_usec) {
		os->advance_ticks(p_usec);
		return Main::iteration();
	}
};

} // namespace

TEST_F(IterationTest, SteadyFramesRunOnePhysicsStepEach) {
	main_startup_state().fixed_fps = 60;
	for (int i = 0; i < 30; i++) {
		EXPECT_FALSE(frame(16667));
	}
	EXPECT_EQ(engine->get_process_frames(), 30u);
	EXPECT_EQ(loop->process_steps.size(), 30u);
	EXPECT_EQ(loop->prepares, int(loop->physics_steps.size()));
	EXPECT_EQ(loop->ends, int(loop->physics_steps.size()));
	EXPECT_NEAR(double(loop->physics_steps.size()), 30.0, 1.0);
	for (double step : loop->physics_steps) {
		EXPECT_EQ(step, 1.0 / 60);
	}
	EXPECT_FALSE(Main::is_in_iteration());
}

TEST_F(IterationTest, FixedRateIsNeverCappedAndScalesTheProcessStep) {
	main_startup_state().fixed_fps = 2; // half a second per frame: 30 steps
	engine->set_time_scale(0.5);
	for (int i = 0; i < 12; i++) {
		frame(5000000);
	}
	loop->physics_steps.clear();
	loop->process_steps.clear();
	frame(5000000);
	EXPECT_EQ(loop->physics_steps.size(), 30u);
	ASSERT_EQ(loop->process_steps.size(), 1u);
	EXPECT_EQ(loop->process_steps[0], 0.5 * 0.5);
	EXPECT_EQ(loop->physics_steps[0], (1.0 / 60) * 0.5);
}

TEST_F(IterationTest, StallIsCappedAtMaxStepsAndTheProcessStepShrinks) {
	for (int i = 0; i < 60; i++) {
		frame(16667);
	}
	loop->physics_steps.clear();
	loop->process_steps.clear();
	const MainTimerSync before = main_iteration_state().main_timer_sync;
	frame(500000);
	// The same advance on a copy of the timer tells what the cap removed.
	MainTimerSync copy = before;
	copy.set_frame_ticks(os->get_ticks_usec());
	copy.set_fixed_fps(-1);
	const FrameAdvance uncapped = copy.advance(1.0 / 60, 60);
	ASSERT_GT(uncapped.physics_steps, 8);
	EXPECT_EQ(loop->physics_steps.size(), 8u);
	ASSERT_EQ(loop->process_steps.size(), 1u);
	EXPECT_DOUBLE_EQ(loop->process_steps[0], uncapped.process_step - (uncapped.physics_steps - 8) * (1.0 / 60));
}

TEST_F(IterationTest, PhysicsQuitSkipsTheRemainingStepsButProcesses) {
	main_startup_state().fixed_fps = 20; // three steps a frame
	for (int i = 0; i < 10; i++) {
		frame(50000);
	}
	loop->physics_steps.clear();
	loop->process_steps.clear();
	loop->prepares = loop->ends = 0;
	loop->quit_in_physics_at = 0;
	EXPECT_TRUE(frame(50000));
	EXPECT_EQ(loop->physics_steps.size(), 1u);
	EXPECT_EQ(loop->ends, 0);
	EXPECT_EQ(loop->process_steps.size(), 1u);
	EXPECT_FALSE(engine->is_in_physics_frame());
}

TEST_F(IterationTest, QuitAfterCountsProcessFrames) {
	struct Case {
		int64_t quit_after;
		int quit_frame; // 1-based; 0 = never within 5 frames
	};
	const Case cases[] = { { 1, 1 }, { 3, 3 }, { 0, 0 } };
	for (const Case &c : cases) {
		engine->process_frames = 0;
		main_startup_state().quit_after = c.quit_after;
		main_startup_state().fixed_fps = 60;
		int quit_at = 0;
		for (int i = 1; i <= 5 && quit_at == 0; i++) {
			if (frame(16667)) {
				quit_at = i;
			}
		}
		EXPECT_EQ(quit_at, c.quit_frame) << c.quit_after;
	}
}

TEST_F(IterationTest, PublishesOnceASecondAndPrintsFromTheFourthTime) {
	main_startup_state().fixed_fps = 60;
	main_startup_state().print_fps = true;
	std::vector<std::string> printed;
	for (int second = 0; second < 4; second++) {
		for (int i = 0; i < 60; i++) {
			frame(16667);
		}
		for (const std::string &line : os->take_out()) {
			printed.push_back(line);
		}
	}
	// 240 frames of 16667 us pass four whole seconds; the first three
	// publications are silent.
	ASSERT_EQ(printed.size(), 1u);
	EXPECT_EQ(printed[0], "Project FPS: 60 (16.66 mspf)");
	EXPECT_EQ(engine->get_frames_per_second(), 60.0);
	EXPECT_GE(performance->get_monitor(Performance::TIME_PROCESS), 0.0);
}

TEST(MainIterationFormat, FpsLineCutsToTwoDecimals) {
	EXPECT_EQ(main_format_fps_line(60), String("Project FPS: 60 (16.66 mspf)"));
	EXPECT_EQ(main_format_fps_line(1), String("Project FPS: 1 (1000.00 mspf)"));
	EXPECT_EQ(main_format_fps_line(3), String("Project FPS: 3 (333.33 mspf)"));
	EXPECT_EQ(main_format_fps_line(144), String("Project FPS: 144 (6.94 mspf)"));
}

TEST_F(IterationTest, ScheduleRedrawSetsTheFlag) {
	EXPECT_FALSE(main_iteration_state().redraw_forced);
	Main::schedule_redraw();
	EXPECT_TRUE(main_iteration_state().redraw_forced);
}

// --- Drawing ---------------------------------------------------------------------

namespace {

class DrawingDisplay : public DisplayServerHeadless {
public:
	bool can_draw = true;
	bool window_can_draw(WindowID) const override { return can_draw; }
	bool any_window_can_draw() const override { return can_draw; }
};

class ChangeTrackingRenderer : public RenderingServerRecorder {
public:
	bool changed = false;
	bool has_changed() const override { return changed; }
	int draws() const { return int(std::count(calls.begin(), calls.end(), "draw")); }
};

class DrawTest : public IterationTest {
protected:
	DrawingDisplay *display = nullptr;
	ChangeTrackingRenderer *renderer = nullptr;
	bool low_processor_before = false;

	void SetUp() override {
		IterationTest::SetUp();
		display = memnew(DrawingDisplay);
		renderer = memnew(ChangeTrackingRenderer);
		low_processor_before = os->is_in_low_processor_usage_mode();
		main_startup_state().fixed_fps = 60;
	}
	void TearDown() override {
		os->set_low_processor_usage_mode(low_processor_before);
		memdelete(renderer);
		memdelete(display);
		IterationTest::TearDown();
	}
};

} // namespace

TEST_F(DrawTest, DrawsEveryFrameWhileAWindowCanDraw) {
	for (int i = 0; i < 3; i++) {
		frame(16667);
	}
	EXPECT_EQ(renderer->draws(), 3);
	EXPECT_EQ(engine->get_frames_drawn(), 3u);
	// The rendering server synchronises before it draws.
	EXPECT_EQ(renderer->calls[renderer->calls.size() - 2], "sync");
}

TEST_F(DrawTest, NothingDrawsWithoutAWindow) {
	display->can_draw = false;
	frame(16667);
	EXPECT_EQ(renderer->draws(), 0);
	EXPECT_EQ(engine->get_frames_drawn(), 0u);
}

TEST_F(DrawTest, LowProcessorModeDrawsOnlyChangesOrScheduledRedraws) {
	os->set_low_processor_usage_mode(true);
	frame(16667);
	EXPECT_EQ(renderer->draws(), 0);
	EXPECT_EQ(engine->get_frames_drawn(), 0u);

	renderer->changed = true;
	frame(16667);
	EXPECT_EQ(renderer->draws(), 1);
	EXPECT_EQ(engine->get_frames_drawn(), 1u);

	renderer->changed = false;
	Main::schedule_redraw();
	frame(16667);
	EXPECT_EQ(renderer->draws(), 2);
	EXPECT_FALSE(main_iteration_state().redraw_forced);
	frame(16667);
	EXPECT_EQ(renderer->draws(), 2);
}
