#include "main/main_timer_sync.h"

#include "core/config/engine.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"

#include <cmath>

void FrameAdvance::bound_process_step(double p_min, double p_max) {
	if (process_step < p_min) {
		process_step = p_min;
	} else if (process_step > p_max) {
		process_step = p_max;
	}
}

int64_t MainTimerSync::DeltaSmoothingState::apply_smoothing(int64_t p_delta) {
	OS *os = OS::get_singleton();
	if (!os || !os->is_delta_smoothing_enabled()) {
		return p_delta;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	DisplayServer::VSyncMode mode = ds ? ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID) : DisplayServer::VSYNC_DISABLED;
	if (p_delta > 1000000 || mode != DisplayServer::VSYNC_ENABLED) {
		return p_delta;
	}
	const bool is_steady = check_steady_rate(p_delta);
	if (p_delta < 1000 || !is_steady) {
		return p_delta;
	}
	refine_unless_final(p_delta);
	if (!estimate_ready) {
		return p_delta;
	}
	const int64_t total = p_delta + carry_usec;
	int64_t intervals = total / refresh_interval_usec;
	if (intervals < 1) {
		intervals = 1;
	}
	const int64_t result = intervals * refresh_interval_usec;
	carry_usec = total - result;
	return result;
}

bool MainTimerSync::DeltaSmoothingState::check_steady_rate(int64_t p_delta) {
	check_total_usec += p_delta;
	check_frame_count += 1;
	if (check_frame_count != next_check_frame) {
		return steady;
	}
	if (estimate_ready) {
		const int64_t average = (check_total_usec - last_check_total_usec) / 64;
		if (average != 0) {
			const double ratio = (1000000.0 / double(average)) / double(estimated_rate);
			steady = ratio > 0.95 && ratio < 1.05;
		}
	}
	last_check_total_usec = check_total_usec;
	next_check_frame += 64;
	return steady;
}

void MainTimerSync::DeltaSmoothingState::refine_refresh_estimate(int64_t p_delta) {
	estimate_total_usec += p_delta;
	if (estimate_frame_count + 1 <= 59) {
		estimate_frame_count += 1;
		return;
	}
	const int64_t average = estimate_total_usec / 60;
	estimate_total_usec = 0;
	estimate_frame_count = 0;
	if (average == 0) {
		return;
	}
	const int32_t measured = int32_t(std::round(1000000.0 / double(average)));

	bool matched = false;
	if (estimated_rate == 0) {
		if (measured < 50) {
			return;
		}
		estimated_rate = measured;
		matched = true;
	} else if (measured == estimated_rate) {
		matched = true;
	} else if (measured == estimated_rate + 1) {
		above_one_count += 1;
		if (above_one_count <= MAX(consistent_count, 1)) {
			return;
		}
		estimated_rate = measured;
	} else if (measured > estimated_rate + 1) {
		above_many_count += 1;
		if (above_many_count <= MAX(consistent_count, 1)) {
			return;
		}
		estimated_rate += MAX(1, (measured - estimated_rate) / 2);
	} else if (measured == estimated_rate - 1) {
		below_one_count += 1;
		if (below_one_count <= MAX(consistent_count, 2)) {
			return;
		}
		estimated_rate = measured;
	} else {
		below_many_count += 1;
		if ((estimate_ready && consistent_count > 10) || below_many_count / 8 <= consistent_count || below_many_count <= 2) {
			return;
		}
		estimated_rate -= 1;
	}

	if (matched) {
		consistent_count += 1;
		if (estimate_ready) {
			if (consistent_count == 20) {
				estimate_final = true;
			}
		} else if (consistent_count > 2) {
			estimate_ready = true;
			refresh_interval_usec = 1000000 / measured;
		}
		return;
	}
	consistent_count = 0;
	above_many_count = 0;
	below_many_count = 0;
	above_one_count = 0;
	below_one_count = 0;
	estimate_ready = false;
}

void MainTimerSync::DeltaSmoothingState::refine_unless_final(int64_t p_delta) {
	if (!estimate_final) {
		refine_refresh_estimate(p_delta);
	}
}

MainTimerSync::MainTimerSync() {
	for (int i = 0; i < STEP_HISTORY; i++) {
		actual_step_totals[i] = i;
		typical_step_totals[i] = i;
	}
}

void MainTimerSync::init(uint64_t p_ticks_usec) {
	previous_ticks_usec = p_ticks_usec;
	current_ticks_usec = p_ticks_usec;
}

void MainTimerSync::set_frame_ticks(uint64_t p_ticks_usec) {
	current_ticks_usec = p_ticks_usec;
}

void MainTimerSync::set_fixed_fps(int32_t p_fixed_fps) {
	fixed_fps = p_fixed_fps;
}

double MainTimerSync::_consume_measured_step() {
	int64_t delta = int64_t(current_ticks_usec - previous_ticks_usec);
	previous_ticks_usec = current_ticks_usec;
	delta = delta_smoothing.apply_smoothing(delta);
	return double(uint64_t(delta)) / 1000000.0;
}

FrameAdvance MainTimerSync::advance(double p_physics_step, int32_t p_physics_ticks_per_second) {
	const double process_step = _consume_measured_step();
	return advance_checked(p_physics_step, p_physics_ticks_per_second, process_step);
}

double MainTimerSync::measure_process_step() {
	return _consume_measured_step();
}

static double _physics_jitter_fix() {
	Engine *engine = Engine::get_singleton();
	return engine ? engine->get_physics_jitter_fix() : 0.5;
}

FrameAdvance MainTimerSync::advance_checked(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step) {
	if (fixed_fps != -1) {
		p_process_step = 1.0 / fixed_fps;
	}
	const float min_output_step = MAX(float(p_process_step * 0.125), 0.000001f);

	p_process_step += process_deficit;

	FrameAdvance ret = advance_core(p_physics_step, p_physics_ticks_per_second, p_process_step);
	// Every later change of ret.process_step moves time_accum with it.
	const double process_minus_accum = ret.process_step - time_accum;

	double min_average = 0.0;
	double max_average = 0.0;
	const int consistent_steps = typical_step_range(min_average, max_average);
	if (consistent_steps > 3) {
		ret.bound_process_step(min_average * p_physics_step, max_average * p_physics_step);
	}

	const double jitter = _physics_jitter_fix();
	ret.bound_process_step(p_process_step - jitter * p_physics_step, p_process_step + jitter * p_physics_step);
	ret.bound_process_step(process_minus_accum, process_minus_accum + p_physics_step);
	if (ret.process_step < min_output_step) {
		ret.process_step = min_output_step;
	}

	time_accum = ret.process_step - process_minus_accum;
	if (time_accum < -1e-7) {
		WARN_PRINT_ONCE("Intermediate value of `time_accum` is negative. This could hint at an engine bug or system timer misconfiguration.");
	}
	if (time_accum > p_physics_step) {
		const int extra_physics_steps = int(std::floor(time_accum * p_physics_ticks_per_second));
		ret.physics_steps += extra_physics_steps;
		time_accum -= extra_physics_steps * p_physics_step;
	}
	if (time_accum < -1e-7) {
		WARN_PRINT_ONCE("Final value of `time_accum` is negative. It should always be between 0 and `p_physics_step`. This hints at an engine bug.");
	}
	if (time_accum > p_physics_step + 1e-7) {
		WARN_PRINT_ONCE("Final value of `time_accum` is larger than `p_physics_step`. It should always be between 0 and `p_physics_step`. This hints at an engine bug.");
	}

	ret.interpolation_fraction = time_accum / p_physics_step;
	process_deficit = p_process_step - ret.process_step;
	return ret;
}

FrameAdvance MainTimerSync::advance_core(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step) {
	FrameAdvance ret;
	ret.process_step = p_process_step;
	time_accum += ret.process_step;

	int32_t steps = int32_t(std::floor(p_physics_ticks_per_second * time_accum));

	int min_typical = typical_step_totals[0];
	int max_typical = typical_step_totals[0] + 1;
	bool update_typical = false;
	for (int i = 0; i < STEP_HISTORY - 1; ++i) {
		const int steps_left = typical_step_totals[i + 1] - actual_step_totals[i];
		if (steps_left > max_typical || steps_left + 1 < min_typical) {
			update_typical = true;
			break;
		}
		if (steps_left > min_typical) {
			min_typical = steps_left;
		}
		if (steps_left + 1 < max_typical) {
			max_typical = steps_left + 1;
		}
	}

	if (max_typical < 0) {
		WARN_PRINT_ONCE("`max_typical_steps` is negative. This could hint at an engine bug or system timer misconfiguration.");
	}

	if (steps < min_typical) {
		const int possible = int(std::floor(p_physics_ticks_per_second * time_accum + _physics_jitter_fix()));
		if (possible < min_typical) {
			steps = possible;
			update_typical = true;
		} else {
			steps = min_typical;
		}
	} else if (steps > max_typical) {
		const int possible = int(std::floor(p_physics_ticks_per_second * time_accum - _physics_jitter_fix()));
		if (possible > max_typical) {
			steps = possible;
			update_typical = true;
		} else {
			steps = max_typical;
		}
	}

	if (steps < 0) {
		steps = 0;
	}
	time_accum -= steps * p_physics_step;

	for (int i = STEP_HISTORY - 1; i > 0; --i) {
		actual_step_totals[i] = actual_step_totals[i - 1] + steps;
	}
	actual_step_totals[0] = steps;

	if (update_typical) {
		for (int i = 0; i < STEP_HISTORY; ++i) {
			if (typical_step_totals[i] > actual_step_totals[i]) {
				typical_step_totals[i] = actual_step_totals[i];
			} else if (typical_step_totals[i] < actual_step_totals[i] - 1) {
				typical_step_totals[i] = actual_step_totals[i] - 1;
			}
		}
	}

	ret.physics_steps = steps;
	return ret;
}

int MainTimerSync::typical_step_range(double &r_min_average, double &r_max_average) const {
	r_min_average = typical_step_totals[0];
	r_max_average = typical_step_totals[0] + 1;
	for (int i = 1; i < STEP_HISTORY; ++i) {
		const double low = double(typical_step_totals[i]) / (i + 1);
		if (low > r_max_average) {
			return i;
		}
		if (low > r_min_average) {
			r_min_average = low;
		}
		const double high = double(typical_step_totals[i] + 1) / (i + 1);
		if (r_min_average > high) {
			return i;
		}
		if (high < r_max_average) {
			r_max_average = high;
		}
	}
	return STEP_HISTORY;
}
