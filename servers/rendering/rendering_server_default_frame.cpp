// The frame of the default rendering server: draw on the main thread, _draw
// on the server thread, the frame-drawn callbacks and the frame profile.
#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/rendering_server_default.h"

#define RSD_TARGET_CANVAS_RENDER RSG::canvas_render

namespace {

// Calls a once-per-frame step of an owner that may not exist in this build.
#define RSD_FRAME_STEP(m_owner, m_call)                                    \
	[&]<typename T>(T *p_target) {                                          \
		if constexpr (requires { p_target->m_call; }) {                     \
			if (p_target != nullptr) {                                      \
				p_target->m_call;                                           \
			}                                                               \
		}                                                                   \
	}(RSD_TARGET_##m_owner)

} // namespace

void RenderingServerDefault::request_frame_drawn_callback(const Callable &p_callable) {
	MutexLock lock(frame_drawn_callbacks_mutex);
	if (frame_drawn_callbacks == nullptr) {
		frame_drawn_callbacks = memnew(List<Callable>);
	}
	frame_drawn_callbacks->push_back(p_callable);
}

void RenderingServerDefault::draw(bool p_swap_buffers, double p_frame_step) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
	emit_signal(frame_pre_draw_name);
	changes = 0;
	if (create_thread) {
		command_queue.push(this, &RenderingServerDefault::_draw, p_swap_buffers, p_frame_step);
	} else {
		_draw(p_swap_buffers, p_frame_step);
	}
}

void RenderingServerDefault::_draw(bool p_swap_buffers, double p_frame_step) {
	// Without a renderer back end (start-up reported it) there is nothing to draw.
	ERR_FAIL_NULL(RSG::rasterizer);
	RendererUtilities *utilities = RSG::utilities;
	RSG::rasterizer->begin_frame(p_frame_step);
	const bool capturing = utilities->capturing_timestamps.load();
	if (capturing) {
		utilities->capture_timestamps_begin();
	}
	const uint64_t setup_start = OS::get_singleton()->get_ticks_usec();
	if (capturing) {
		utilities->capture_timestamp("Prepare Render Frame");
	}
	RSD_FRAME_STEP(SCENE, update());
	RSD_FRAME_STEP(CANVAS, update_dirty_items());
	const double setup_time = double(OS::get_singleton()->get_ticks_usec() - setup_start) / 1000.0;

	RSG::particles_storage->update_particles();
	RSD_FRAME_STEP(SCENE, render_probes());
	RSD_FRAME_STEP(VIEWPORT, draw_viewports(p_swap_buffers));
	RSD_FRAME_STEP(CANVAS_RENDER, update());
	RSG::rasterizer->end_frame(p_swap_buffers);
	RSD_FRAME_STEP(CANVAS, update_visibility_notifiers());
	RSD_FRAME_STEP(SCENE, flush_visibility_notifiers());

	if (create_thread && MessageQueue::get_singleton() != nullptr) {
		MessageQueue::get_singleton()->push_callable(callable_mp(this, &RenderingServerDefault::_run_post_draw_steps));
	} else {
		_run_post_draw_steps();
	}

	MutexLock lock(frame_profile_mutex);
	frame_setup_time = setup_time;
	if (utilities->get_captured_timestamps_count() > 0) {
		_build_frame_profile();
	}
	frame_profile_frame = utilities->get_captured_timestamps_frame();
	if (print_gpu_profile) {
		_print_gpu_profile();
	}
	utilities->update_memory_info();
}

void RenderingServerDefault::_build_frame_profile() {
	RendererUtilities *utilities = RSG::utilities;
	const bool capturing = utilities->capturing_timestamps.load();
	Vector<FrameProfileArea> areas;
	if (capturing) {
		areas.resize(int(utilities->get_captured_timestamps_count()));
	}
	const uint64_t base_cpu = utilities->get_captured_timestamp_cpu_time(0);
	const int64_t base_gpu = int64_t(utilities->get_captured_timestamp_gpu_time(0));
	for (uint32_t i = 0; i < utilities->get_captured_timestamps_count(); i++) {
		const uint64_t cpu_time = utilities->get_captured_timestamp_cpu_time(i);
		const int64_t gpu_time = int64_t(utilities->get_captured_timestamp_gpu_time(i));
		const String name = utilities->get_captured_timestamp_name(i);
		if (name.begins_with("vp_")) {
			RSD_FRAME_STEP(VIEWPORT, take_timestamp(name, cpu_time, uint64_t(gpu_time)));
		}
		if (capturing && int(i) < areas.size()) {
			FrameProfileArea &area = areas.write[int(i)];
			area.gpu_msec = double((gpu_time - base_gpu) / 1000) / 1000.0;
			area.cpu_msec = double(cpu_time - base_cpu) / 1000.0;
			area.name = name;
		}
	}
	frame_profile = areas;
}

void RenderingServerDefault::_print_gpu_profile() {
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	if (print_frame_profile_ticks_from == 0) {
		print_frame_profile_ticks_from = now;
	}
	double total = 0.0;
	for (int i = 0; i < frame_profile.size() - 1; i++) {
		const String &name = frame_profile[i].name;
		if (name.begins_with("<") || name.begins_with(">")) {
			continue;
		}
		const double time = frame_profile[i + 1].gpu_msec - frame_profile[i].gpu_msec;
		float *entry = print_gpu_profile_task_time.getptr(name);
		if (entry != nullptr) {
			*entry = float(double(*entry) + time);
		} else {
			print_gpu_profile_task_names.push_back(name);
			print_gpu_profile_task_time.insert(name, float(time));
		}
	}
	if (!frame_profile.is_empty()) {
		total = frame_profile[frame_profile.size() - 1].gpu_msec;
	}
	print_frame_profile_frame_count++;
	if (now - print_frame_profile_ticks_from > 1000000) {
		print_line("GPU PROFILE (total " + String::num(total) + "ms): ");
		for (int n = 0; n < print_gpu_profile_task_names.size(); n++) {
			const String &name = print_gpu_profile_task_names[n];
			const double average = double(print_gpu_profile_task_time[name]) / double(print_frame_profile_frame_count);
			if (average > double(0.01f)) {
				print_line("\t-" + name + ": " + String::num(average) + "ms");
			}
		}
		print_gpu_profile_task_time.clear();
		print_gpu_profile_task_names.clear();
		print_frame_profile_ticks_from = now;
		print_frame_profile_frame_count = 0;
	}
}

void RenderingServerDefault::_run_post_draw_steps() {
	while (true) {
		Callable callable;
		{
			MutexLock lock(frame_drawn_callbacks_mutex);
			if (frame_drawn_callbacks == nullptr || frame_drawn_callbacks->is_empty()) {
				if (frame_drawn_callbacks != nullptr) {
					memdelete(frame_drawn_callbacks);
					frame_drawn_callbacks = nullptr;
				}
				break;
			}
			callable = frame_drawn_callbacks->front()->get();
			frame_drawn_callbacks->erase(frame_drawn_callbacks->front());
		}
		Variant ret;
		Callable::CallError ce;
		callable.callp(nullptr, 0, ret, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_PRINT("Error calling frame drawn function: " + Variant::get_callable_error_text(callable, nullptr, 0, ce));
		}
	}
	emit_signal(frame_post_draw_name);
}

void RenderingServerDefault::set_frame_profiling_enabled(bool p_enabled) {
	if (RSG::utilities != nullptr) {
		RSG::utilities->capturing_timestamps = p_enabled;
	}
}

void RenderingServerDefault::set_print_gpu_profile(bool p_enabled) {
	if (RSG::utilities != nullptr) {
		RSG::utilities->capturing_timestamps = p_enabled;
	}
	print_gpu_profile = p_enabled;
}

Vector<RenderingServer::FrameProfileArea> RenderingServerDefault::get_frame_profile() {
	MutexLock lock(frame_profile_mutex);
	return frame_profile;
}

uint64_t RenderingServerDefault::get_frame_profile_frame() {
	MutexLock lock(frame_profile_mutex);
	return frame_profile_frame;
}

double RenderingServerDefault::get_frame_setup_time_cpu() const {
	MutexLock lock(frame_profile_mutex);
	return frame_setup_time;
}
