// EngineProfiler: a profiler as an object. bind(name) registers it with the
// engine debugger's profiler registry, so the debugger switches it on and
// off, hands it frame data and ticks it each frame like any other profiler.
// The three hooks can be overridden natively or, through "_toggle",
// "_add_frame" and "_tick", by a script or an extension class; a hook that
// nobody implements does nothing.
//
// A bound profiler unbinds itself when its last reference goes, switching
// itself off first when it was active. Main thread only, like the registry.
#pragma once

#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/variant/array.h"

class EngineProfiler : public RefCounted {
	VXCLASS(EngineProfiler, RefCounted);

	String bound_name;
	// False when another profiler already held bound_name at bind(): then
	// unbind() leaves that one's registration alone.
	bool owns_entry = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

	VXVIRTUAL(void, _toggle, bool, Array)
	VXVIRTUAL(void, _add_frame, Array)
	VXVIRTUAL(void, _tick, double, double, double, double)

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add_frame(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	// ERR_ALREADY_IN_USE when already bound. When another profiler holds the
	// name, the registry reports it and keeps the other one, yet this object
	// still counts as bound to the name.
	Error bind(const String &p_name);
	// ERR_UNCONFIGURED when not bound.
	Error unbind();
	bool is_bound() const { return !bound_name.is_empty(); }

	EngineProfiler() {}
	virtual ~EngineProfiler();
};
