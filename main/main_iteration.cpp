// One engine frame: the frame timer, the fixed physics steps (capped unless a
// fixed frame rate is set), the process pass, drawing, the per-frame
// services, the once-a-second publication of the frame rate and phase times,
// the quit decision and the frame delay. Main thread only.
#include "main/main.h"
#include "main/main_iteration_internal.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/extension/vxextension_manager.h"
#include "core/input/input.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "main/main_startup_state.h"
#include "main/performance.h"
#include "scene/main/scene_tree.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/navigation/navigation_server_2d.h"
#include "servers/navigation/navigation_server_3d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/xr/xr_server.h"
#include "servers/rendering/rendering_server.h"

MainIterationState &main_iteration_state() {
	static MainIterationState state;
	return state;
}

namespace {

void flush_main_queue() {
	if (MessageQueue *queue = MessageQueue::get_main_singleton()) {
		queue->flush();
	}
}

void flush_agile_input() {
	Input *input = Input::get_singleton();
	if (input && input->is_agile_input_event_flushing()) {
		input->flush_buffered_events();
	}
}

// The XR server runs its interfaces' per-frame process.
void process_xr_interfaces() {
	if (XRServer *xr = XRServer::get_singleton()) {
		xr->process();
	}
}

// The 3D physics server goes first at each of these meeting points.
void physics_sync_and_flush() {
	if (PhysicsServer3D *ps3d = PhysicsServer3D::get_singleton()) {
		ps3d->sync();
		ps3d->flush_queries();
	}
	if (PhysicsServer2D *ps2d = PhysicsServer2D::get_singleton()) {
		ps2d->sync();
		ps2d->flush_queries();
	}
}

void physics_end_sync() {
	if (PhysicsServer3D *ps3d = PhysicsServer3D::get_singleton()) {
		ps3d->end_sync();
	}
	if (PhysicsServer2D *ps2d = PhysicsServer2D::get_singleton()) {
		ps2d->end_sync();
	}
}

void physics_end_sync_and_step(double p_step) {
	if (PhysicsServer3D *ps3d = PhysicsServer3D::get_singleton()) {
		ps3d->end_sync();
		ps3d->step(float(p_step));
	}
	if (PhysicsServer2D *ps2d = PhysicsServer2D::get_singleton()) {
		ps2d->end_sync();
		ps2d->step(float(p_step));
	}
}

// The 2D then the 3D navigation server run their physics and process steps.
void navigation_physics_process(double p_step) {
	if (NavigationServer2D *nav_2d = NavigationServer2D::get_singleton()) {
		nav_2d->physics_process(p_step);
	}
	if (NavigationServer3D *nav_3d = NavigationServer3D::get_singleton()) {
		nav_3d->physics_process(p_step);
	}
}

void navigation_process(double p_step) {
	if (NavigationServer2D *nav_2d = NavigationServer2D::get_singleton()) {
		nav_2d->process(p_step);
	}
	if (NavigationServer3D *nav_3d = NavigationServer3D::get_singleton()) {
		nav_3d->process(p_step);
	}
}

// True while the rendering device still holds frames whose freed resources
// await disposal; there is no rendering device on this build's renderers.
bool rendering_device_has_pending_disposals() {
	RenderingServer *rs = RenderingServer::get_singleton();
	return rs && rs->get_rendering_device() != nullptr && false;
}

// Whether the scene tree asks the frame delay to wake up for events.
bool scene_tree_wants_event_wakeups() {
	return false;
}

void draw_frame(MainIterationState &p_it, double p_draw_step) {
	RenderingServer *rs = RenderingServer::get_singleton();
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!rs) {
		return;
	}
	bool swap = false;
	if (ds && (ds->any_window_can_draw() || ds->has_additional_outputs()) && rs->is_render_loop_enabled()) {
		swap = true;
	} else if (rendering_device_has_pending_disposals()) {
		swap = p_it.redraw_forced;
	} else {
		return;
	}
	Engine *engine = Engine::get_singleton();
	if (!p_it.redraw_forced && OS::get_singleton()->is_in_low_processor_usage_mode()) {
		if (rs->has_changed()) {
			rs->draw(swap, p_draw_step);
			engine->increment_frames_drawn();
		}
	} else {
		rs->draw(swap, p_draw_step);
		engine->increment_frames_drawn();
		p_it.redraw_forced = false;
	}
}

void run_script_language_frames() {
	const int count = ScriptRegistry::get_registered_language_count();
	for (int i = 0; i < count; i++) {
		if (ScriptLanguage *language = ScriptRegistry::get_language(i)) {
			language->frame();
		}
	}
}

} // namespace

String main_format_fps_line(uint32_t p_frames) {
	const String mspf = String::num(1000.0 / p_frames).pad_decimals(2);
	return "Project FPS: " + String::num_int64(p_frames) + " (" + mspf + " mspf)";
}

bool Main::iteration() {
	MainIterationState &it = main_iteration_state();
	MainStartupState &state = main_startup_state();
	Engine *engine = Engine::get_singleton();
	OS *os = OS::get_singleton();

	it.iteration_depth += 1;

	const uint64_t ticks = os->get_ticks_usec();
	engine->set_frame_ticks(ticks);
	it.main_timer_sync.set_frame_ticks(ticks);
	it.main_timer_sync.set_fixed_fps(state.fixed_fps);

	const uint32_t elapsed = uint32_t(ticks) - uint32_t(it.previous_frame_ticks);

	const int physics_ticks = engine->get_effective_physics_ticks_per_second();
	const double physics_step = 1.0 / physics_ticks;
	const double time_scale = engine->get_effective_time_scale();

	const FrameAdvance advance = it.main_timer_sync.advance(physics_step, physics_ticks);
	engine->set_process_step(advance.process_step);
	engine->set_physics_interpolation_fraction(advance.interpolation_fraction);

	it.second_accum_usec += elapsed;
	it.previous_frame_ticks = ticks;

	const int max_steps = engine->get_effective_max_physics_steps_per_frame();
	double process_step = advance.process_step;
	int physics_steps = advance.physics_steps;
	if (state.fixed_fps == -1 && physics_steps > max_steps) {
		process_step -= (physics_steps - max_steps) * physics_step;
		physics_steps = max_steps;
	}

	process_xr_interfaces();

	uint64_t physics_process_usec = 0;
	bool quit = false;
	const double scaled_physics_step = physics_step * time_scale;
	MainLoop *main_loop = os->get_main_loop();

	for (int step = 0; step < physics_steps; step++) {
		flush_agile_input();
		engine->in_physics_frame = true;
		engine->increment_physics_frames();
		const uint64_t physics_begin = os->get_ticks_usec();
		if (main_loop) {
			main_loop->iteration_prepare();
		}
		physics_sync_and_flush();
		if (main_loop && main_loop->physics_process(scaled_physics_step)) {
			quit = true;
			physics_end_sync();
			engine->in_physics_frame = false;
			break;
		}
		const uint64_t navigation_begin = os->get_ticks_usec();
		navigation_physics_process(scaled_physics_step);
		it.max_navigation_usec = MAX(it.max_navigation_usec, os->get_ticks_usec() - navigation_begin);

		flush_main_queue();
		physics_end_sync_and_step(scaled_physics_step);
		flush_main_queue();
		if (main_loop) {
			main_loop->iteration_end();
		}
		const uint64_t physics_usec = os->get_ticks_usec() - physics_begin;
		physics_process_usec = MAX(physics_process_usec, physics_usec);
		it.max_physics_usec = MAX(it.max_physics_usec, physics_usec);
		engine->in_physics_frame = false;
	}

	flush_agile_input();

	const uint64_t process_begin = os->get_ticks_usec();
	if (main_loop && main_loop->process(process_step * time_scale)) {
		quit = true;
	}
	flush_main_queue();
	navigation_process(process_step * time_scale);
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->sync();
	}
	draw_frame(it, advance.process_step * time_scale);

	const uint64_t process_usec = os->get_ticks_usec() - process_begin;
	it.max_process_usec = MAX(it.max_process_usec, process_usec);
	const uint64_t frame_end = os->get_ticks_usec();

	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->run_frame_callbacks();
	}
	run_script_language_frames();
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->update();
	}
	if (EngineDebugger::is_active()) {
		EngineDebugger::iteration(frame_end - ticks, process_usec, physics_process_usec, physics_step);
	}

	it.frames_this_second += 1;
	engine->process_frames += 1;

	if (it.second_accum_usec > 1000000) {
		if (it.fps_print_skips != 0) {
			it.fps_print_skips -= 1;
		} else {
			ProjectSettings *settings = ProjectSettings::get_singleton();
			const bool print_setting = settings && bool(settings->get_setting_with_override("debug/settings/stdout/print_fps"));
			if (state.print_fps || print_setting) {
				print_line(main_format_fps_line(it.frames_this_second));
			}
		}
		engine->set_frames_per_second(it.frames_this_second);
		if (Performance *performance = state.performance) {
			performance->set_process_time(it.max_process_usec / 1000000.0);
			performance->set_physics_process_time(it.max_physics_usec / 1000000.0);
			performance->set_navigation_process_time(it.max_navigation_usec / 1000000.0);
		}
		it.max_process_usec = 0;
		it.max_physics_usec = 0;
		it.max_navigation_usec = 0;
		it.frames_this_second = 0;
		it.second_accum_usec %= 1000000;
	}

	it.iteration_depth -= 1;

	if (state.movie_writer) {
		state.movie_writer->record_frame();
	}
	if (state.quit_after != 0 && int64_t(engine->get_process_frames()) >= state.quit_after) {
		quit = true;
	}
	if (state.fixed_fps != -1) {
		return quit;
	}

	const bool wake_for_events = SceneTree::get_singleton() && scene_tree_wants_event_wakeups();
	DisplayServer *ds = DisplayServer::get_singleton();
	os->add_frame_delay(ds ? ds->window_can_draw(DisplayServer::MAIN_WINDOW_ID) : false, wake_for_events);
	return quit;
}

bool Main::is_in_iteration() {
	return main_iteration_state().iteration_depth > 0;
}

void Main::schedule_redraw() {
	main_iteration_state().redraw_forced = true;
}
