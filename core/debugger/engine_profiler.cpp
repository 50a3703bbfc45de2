#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"

namespace {

void toggle_profiler(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void add_profiler_frame(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add_frame(p_data);
}

void tick_profiler(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

} // namespace

void EngineProfiler::_bind_methods() {
	VXVIRTUAL_BIND(_toggle, "enable", "options");
	VXVIRTUAL_BIND(_add_frame, "data");
	VXVIRTUAL_BIND(_tick, "frame_time", "process_time", "physics_time", "physics_frame_time");
}

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	_vxvirtual__toggle_call(p_enable, p_opts);
}

void EngineProfiler::add_frame(const Array &p_data) {
	_vxvirtual__add_frame_call(p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	_vxvirtual__tick_call(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

// Unbinds while the object is still whole, so that the switch-off of an
// active profiler reaches the subclass's or the script's toggle.
void EngineProfiler::_notification(int p_what) {
	if (p_what == NOTIFICATION_PREDELETE && is_bound()) {
		unbind();
	}
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	bound_name = p_name;
	EngineDebugger::ProfilerEntry entry;
	entry.toggle = toggle_profiler;
	entry.add = add_profiler_frame;
	entry.tick = tick_profiler;
	entry.data = this;
	owns_entry = !EngineDebugger::has_profiler(StringName(p_name));
	EngineDebugger::register_profiler(StringName(p_name), entry);
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	if (owns_entry) {
		EngineDebugger::unregister_profiler(StringName(bound_name));
	}
	owns_entry = false;
	bound_name = String();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
