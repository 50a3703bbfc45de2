// The frame timer: turns the time between two engine iterations into the
// frame's process step, its whole number of fixed physics steps and the
// leftover fraction of a physics step.
//
// It keeps the count of physics steps per frame regular (1,1,1 or 2,3,2,3
// rather than jitter) by remembering, for the last 1..12 frames, how many
// steps actually ran and how many typically run, and bends the process step
// within the engine's physics jitter fix to keep that pattern. With delta
// smoothing on and vertical sync enabled it also snaps measured deltas to
// whole multiples of an estimated display refresh interval.
//
// It never reads the clock: the main iteration hands it each frame's tick
// count (microseconds of OS::get_ticks_usec). Main thread only. Every
// operation is O(STEP_HISTORY). The arithmetic is pinned (float rounding of
// the minimum step included) so runs repeat bit for bit.
#pragma once

#include <cstdint>

struct FrameAdvance {
	double process_step = 0.0;
	int32_t physics_steps = 0;
	double interpolation_fraction = 0.0;

	void bound_process_step(double p_min, double p_max);
};

class MainTimerSync {
public:
	static constexpr int STEP_HISTORY = 12;

	struct DeltaSmoothingState {
		int64_t refresh_interval_usec = 16666;
		int64_t carry_usec = 0;
		int64_t check_total_usec = 0;
		int64_t check_frame_count = 0;
		int64_t next_check_frame = 64;
		int64_t last_check_total_usec = 0;
		bool steady = true;
		int32_t estimated_rate = 0;
		int32_t consistent_count = 0;
		int32_t above_many_count = 0;
		int32_t below_many_count = 0;
		int32_t above_one_count = 0;
		int32_t below_one_count = 0;
		bool estimate_ready = false;
		bool estimate_final = false;
		int64_t estimate_total_usec = 0;
		int32_t estimate_frame_count = 0;

		// Reads the OS layer's smoothing switch and the main window's
		// vertical-sync mode; returns the delta to use.
		int64_t apply_smoothing(int64_t p_delta);
		bool check_steady_rate(int64_t p_delta);
		void refine_refresh_estimate(int64_t p_delta);
		void refine_unless_final(int64_t p_delta);
	};

	DeltaSmoothingState delta_smoothing;
	uint64_t previous_ticks_usec = 0;
	uint64_t current_ticks_usec = 0;
	double time_accum = 0.0;
	double process_deficit = 0.0;
	int32_t actual_step_totals[STEP_HISTORY];
	int32_t typical_step_totals[STEP_HISTORY];
	int32_t fixed_fps = 0;

	MainTimerSync();

	void init(uint64_t p_ticks_usec);
	void set_frame_ticks(uint64_t p_ticks_usec);
	void set_fixed_fps(int32_t p_fixed_fps);
	// Consumes the time since the previous advance. p_physics_step is
	// 1 / p_physics_ticks_per_second.
	FrameAdvance advance(double p_physics_step, int32_t p_physics_ticks_per_second);
	double measure_process_step();
	FrameAdvance advance_checked(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step);
	FrameAdvance advance_core(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step);
	// Index of the first history length whose typical average leaves the
	// [r_min_average, r_max_average] window, or STEP_HISTORY.
	int typical_step_range(double &r_min_average, double &r_max_average) const;

private:
	double _consume_measured_step();
};
