// The per-process state of the main iteration (main thread only), exposed to
// main/ and its tests.
#pragma once

#include "core/string/ustring.h"
#include "main/main_timer_sync.h"

#include <cstdint>

struct MainIterationState {
	int32_t iteration_depth = 0;
	bool redraw_forced = false;
	uint64_t previous_frame_ticks = 0;
	uint32_t second_accum_usec = 0;
	uint32_t frames_this_second = 0;
	uint64_t max_process_usec = 0;
	uint64_t max_physics_usec = 0;
	uint64_t max_navigation_usec = 0;
	int32_t fps_print_skips = 3;
	MainTimerSync main_timer_sync;
};

MainIterationState &main_iteration_state();

// "Project FPS: 60 (16.66 mspf)": the milliseconds per frame cut (not
// rounded) to two decimals.
String main_format_fps_line(uint32_t p_frames);
