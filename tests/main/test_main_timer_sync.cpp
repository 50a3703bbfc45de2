// The frame timer on fake clocks: physics step counts, process steps and the
// refresh-interval smoothing, checked with exact double comparisons where the
// arithmetic gives exact values.
#include "main/main_timer_sync.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "servers/display/display_server_headless.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double STEP_60 = 1.0 / 60;

// An engine object for the jitter fix; restored between tests.
class TimerSyncTest : public testing::Test {
protected:
	Engine *engine = nullptr;

	void SetUp() override {
		engine = memnew(Engine);
	}
	void TearDown() override {
		memdelete(engine);
	}
};

// Runs the timer for frames measured in p_usec each, starting after init.
std::vector<FrameAdvance> run_frames(MainTimerSync &p_timer, const std::vector<uint64_t> &p_usec, int p_ticks = 60) {
	std::vector<FrameAdvance> out;
	uint64_t now = 1000000;
	p_timer.init(now);
	for (uint64_t d : p_usec) {
		now += d;
		p_timer.set_frame_ticks(now);
		out.push_back(p_timer.advance(1.0 / p_ticks, p_ticks));
	}
	return out;
}

} // namespace

TEST_F(TimerSyncTest, FirstAdvanceHandsOutHalfAStep) {
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	const std::vector<FrameAdvance> r = run_frames(timer, { 0 });
	EXPECT_EQ(r[0].physics_steps, 0);
	EXPECT_EQ(r[0].process_step, 0.5 * STEP_60);
	EXPECT_EQ(timer.process_deficit, -0.5 * STEP_60);
}

TEST_F(TimerSyncTest, SteadySixtyHertzSettlesToOneStepPerFrame) {
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	double total_process = 0.0;
	int total_steps = 0;
	for (int frame = 0; frame < 240; frame++) {
		const FrameAdvance r = timer.advance_checked(STEP_60, 60, STEP_60);
		if (frame >= 20) {
			EXPECT_EQ(r.physics_steps, 1) << frame;
			EXPECT_EQ(r.process_step, STEP_60) << frame;
			EXPECT_GE(r.interpolation_fraction, 0.0);
			EXPECT_LE(r.interpolation_fraction, 1.0);
			total_process += r.process_step;
			total_steps += r.physics_steps;
		}
	}
	EXPECT_NEAR(total_process, total_steps * STEP_60, 1e-9);
}

TEST_F(TimerSyncTest, LateFrameInSteadyPatternKeepsOneStep) {
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	for (int frame = 0; frame < 60; frame++) {
		timer.advance_checked(STEP_60, 60, STEP_60);
	}
	const FrameAdvance late = timer.advance_checked(STEP_60, 60, STEP_60 * 1.4);
	EXPECT_EQ(late.physics_steps, 1);
	EXPECT_EQ(late.process_step, STEP_60);
	EXPECT_NEAR(timer.process_deficit, 0.4 * STEP_60, 1e-12);
}

TEST_F(TimerSyncTest, HundredFortyFourHertzAlternatesZeroAndOneSteps) {
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	int steps = 0;
	for (int frame = 0; frame < 1440; frame++) {
		const FrameAdvance r = timer.advance_checked(STEP_60, 60, 1.0 / 144);
		if (frame >= 144) {
			EXPECT_TRUE(r.physics_steps == 0 || r.physics_steps == 1) << frame;
			EXPECT_NEAR(r.process_step, 1.0 / 144, 1e-12) << frame;
			steps += r.physics_steps;
		}
	}
	// 1296 frames of 1/144 s hold 540 physics steps of 1/60 s.
	EXPECT_NEAR(steps, 540, 1);
}

TEST_F(TimerSyncTest, WithoutJitterFixALongerStepIsHandedOutWhole) {
	engine->set_physics_jitter_fix(0.0);
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	for (int frame = 0; frame < 60; frame++) {
		timer.advance_checked(STEP_60, 60, STEP_60);
	}
	const double before = timer.advance_checked(STEP_60, 60, STEP_60).interpolation_fraction;
	const FrameAdvance r = timer.advance_checked(STEP_60, 60, STEP_60 * 1.1);
	EXPECT_EQ(r.process_step, STEP_60 * 1.1);
	EXPECT_EQ(timer.process_deficit, 0.0);
	EXPECT_NEAR(r.interpolation_fraction - before, 0.1, 1e-9);
}

TEST_F(TimerSyncTest, FixedRateIgnoresMeasuredTime) {
	MainTimerSync timer;
	timer.set_fixed_fps(30);
	std::vector<uint64_t> frames = { 5000, 90000, 16000, 1000, 40000, 33333, 33333, 200000 };
	for (int i = 0; i < 40; i++) {
		frames.push_back(i % 3 == 0 ? 50000 : 20000);
	}
	const std::vector<FrameAdvance> r = run_frames(timer, frames);
	// The first frames pay back the half step handed out at the start.
	for (size_t i = 6; i < r.size(); i++) {
		EXPECT_EQ(r[i].physics_steps, 2) << i;
		EXPECT_EQ(r[i].process_step, 1.0 / 30) << i;
	}
}

TEST_F(TimerSyncTest, StallAfterSteadyPatternRunsAllSteps) {
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	for (int frame = 0; frame < 60; frame++) {
		timer.advance_checked(STEP_60, 60, STEP_60);
	}
	const FrameAdvance r = timer.advance_checked(STEP_60, 60, 0.5);
	EXPECT_GE(r.physics_steps, 29);
	EXPECT_LE(r.physics_steps, 30);
	EXPECT_GE(r.interpolation_fraction, 0.0);
	EXPECT_LT(r.interpolation_fraction, 1.0);
}

TEST_F(TimerSyncTest, BoundProcessStepClampsBothWays) {
	struct Case {
		double step, min, max, expected;
	};
	const Case cases[] = {
		{ 0.5, 1.0, 2.0, 1.0 },
		{ 3.0, 1.0, 2.0, 2.0 },
		{ 1.5, 1.0, 2.0, 1.5 },
		{ 0.5, 2.0, 1.0, 2.0 }, // an empty range: the minimum wins
	};
	for (const Case &c : cases) {
		FrameAdvance a;
		a.process_step = c.step;
		a.bound_process_step(c.min, c.max);
		EXPECT_EQ(a.process_step, c.expected);
	}
}

TEST_F(TimerSyncTest, TypicalStepRangeOfInitialHistoryIsFull) {
	MainTimerSync timer;
	double lo = 0, hi = 0;
	EXPECT_EQ(timer.typical_step_range(lo, hi), MainTimerSync::STEP_HISTORY);
	EXPECT_DOUBLE_EQ(lo, 11.0 / 12.0);
	EXPECT_DOUBLE_EQ(hi, 1.0);
}

// A pinned run: 600 frames of a jittery 60 Hz clock (fixed pattern of
// deviations). The sums were checked against the invariants the timer keeps:
// every frame's leftover stays within one physics step and the process time
// handed out equals the steps run plus the final leftover and deficit.
TEST_F(TimerSyncTest, JitteryClockKeepsTimeAccounted) {
	MainTimerSync timer;
	timer.set_fixed_fps(-1);
	std::vector<uint64_t> frames;
	const int jitter[] = { 0, 900, -700, 1500, -1200, 300, -300, 2500, -2000, 100 };
	for (int i = 0; i < 600; i++) {
		frames.push_back(uint64_t(16667 + jitter[i % 10]));
	}
	const std::vector<FrameAdvance> r = run_frames(timer, frames);
	double handed = 0.0;
	int64_t steps = 0;
	uint64_t measured = 0;
	for (size_t i = 0; i < r.size(); i++) {
		handed += r[i].process_step;
		steps += r[i].physics_steps;
		measured += frames[i];
		EXPECT_GE(r[i].interpolation_fraction, -1e-6);
		EXPECT_LE(r[i].interpolation_fraction, 1.0 + 1e-6);
		EXPECT_LE(r[i].physics_steps, 2) << i;
	}
	EXPECT_NEAR(handed, steps * STEP_60 + timer.time_accum, 1e-9);
	EXPECT_NEAR(handed + timer.process_deficit, measured / 1000000.0, 1e-9);
}

// --- Delta smoothing -------------------------------------------------------------

namespace {

class VsyncHeadless : public DisplayServerHeadless {
public:
	DisplayServer::VSyncMode mode = DisplayServer::VSYNC_ENABLED;
	DisplayServer::VSyncMode window_get_vsync_mode(WindowID) const override { return mode; }
};

class SmoothingTest : public TimerSyncTest {
protected:
	VsyncHeadless *ds = nullptr;
	bool smoothing_before = false;

	void SetUp() override {
		TimerSyncTest::SetUp();
		ds = memnew(VsyncHeadless);
		smoothing_before = OS::get_singleton()->is_delta_smoothing_enabled();
		OS::get_singleton()->set_delta_smoothing(true);
	}
	void TearDown() override {
		OS::get_singleton()->set_delta_smoothing(smoothing_before);
		memdelete(ds);
		TimerSyncTest::TearDown();
	}
};

} // namespace

TEST_F(SmoothingTest, SteadySixtyHertzBecomesReadyAtTheThirdWindow) {
	MainTimerSync::DeltaSmoothingState s;
	int ready_at = -1;
	for (int frame = 0; frame < 240; frame++) {
		s.apply_smoothing(16667);
		if (s.estimate_ready && ready_at < 0) {
			ready_at = frame;
		}
	}
	EXPECT_EQ(ready_at, 179);
	EXPECT_EQ(s.estimated_rate, 60);
	EXPECT_EQ(s.refresh_interval_usec, 16666);
}

TEST_F(SmoothingTest, SnapsToWholeIntervalsAndCarriesTheRest) {
	MainTimerSync::DeltaSmoothingState s;
	for (int frame = 0; frame < 180; frame++) {
		s.apply_smoothing(16667);
	}
	ASSERT_TRUE(s.estimate_ready);
	s.carry_usec = 0;
	EXPECT_EQ(s.apply_smoothing(16667), 16666);
	EXPECT_EQ(s.carry_usec, 1);
	EXPECT_EQ(s.apply_smoothing(40000), 33332);
	EXPECT_EQ(s.carry_usec, 1 + 40000 - 33332);
	// A short delta still gets at least one interval once steady.
	s.carry_usec = 0;
	EXPECT_EQ(s.apply_smoothing(5000), 5000 < 1000 ? 5000 : 16666);
}

TEST_F(SmoothingTest, BypassesWithoutVsyncOrForLongDeltas) {
	MainTimerSync::DeltaSmoothingState s;
	ds->mode = DisplayServer::VSYNC_DISABLED;
	EXPECT_EQ(s.apply_smoothing(16667), 16667);
	EXPECT_EQ(s.check_frame_count, 0);
	ds->mode = DisplayServer::VSYNC_ENABLED;
	EXPECT_EQ(s.apply_smoothing(1000001), 1000001);
	EXPECT_EQ(s.check_frame_count, 0);
	// Short deltas count for the steadiness check but are not smoothed.
	EXPECT_EQ(s.apply_smoothing(999), 999);
	EXPECT_EQ(s.check_frame_count, 1);
	EXPECT_EQ(s.estimate_frame_count, 0);
}

TEST_F(SmoothingTest, LowFirstMeasurementStartsNoEstimate) {
	MainTimerSync::DeltaSmoothingState s;
	for (int frame = 0; frame < 120; frame++) {
		s.refine_refresh_estimate(25000); // 40 Hz
	}
	EXPECT_EQ(s.estimated_rate, 0);
	EXPECT_FALSE(s.estimate_ready);
}

TEST_F(SmoothingTest, EstimateBecomesFinalAfterTwentyMatches) {
	MainTimerSync::DeltaSmoothingState s;
	for (int window = 0; window < 40; window++) {
		for (int frame = 0; frame < 60; frame++) {
			s.refine_unless_final(16667);
		}
	}
	EXPECT_TRUE(s.estimate_final);
	const int32_t frames_before = s.estimate_frame_count;
	s.refine_unless_final(20000);
	EXPECT_EQ(s.estimate_frame_count, frames_before);
}
