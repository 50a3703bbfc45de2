// EngineDebugger: where the running game meets a debugger.
//
// Process-wide registries, filled by other subsystems at start-up and cleared
// by shutdown(): profilers (by name, in registration order), message captures
// (a message "capture:command" goes to the capture registered as "capture",
// which receives "command") and transport factories (by URI scheme including
// "://"). At most one debugger exists per process: initialize() creates it
// from the debugger URI, iteration() gives it one call per frame, shutdown()
// destroys it. Without a debugger the registries exist but nothing is ever
// dispatched to them.
//
// The active debugger and the ScriptDebugger are owned here; destroying the
// debugger destroys the script debugger too and clears both pointers.
//
// Threads: the registries carry no lock; registration and removal must not
// overlap with lookups from other threads. A registry failure is reported and
// leaves every registry unchanged.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class RemoteDebuggerPeer;
class ScriptDebugger;

class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_arr);
	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);
	typedef RemoteDebuggerPeer *(*CreatePeerFunc)(const String &p_uri);
	typedef void (*FocusStealFunc)();

	struct ProfilerEntry {
		ProfilingToggle toggle = nullptr;
		ProfilingAdd add = nullptr;
		ProfilingTick tick = nullptr;
		void *data = nullptr;
		bool active = false;
	};

	struct CaptureEntry {
		CaptureFunc capture = nullptr;
		void *data = nullptr;
	};

private:
	double frame_time = 0.0;
	double process_time = 0.0;
	double physics_time = 0.0;
	double physics_frame_time = 0.0;
	int32_t poll_every = 0;

	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;
	static HashMap<StringName, ProfilerEntry> profilers;
	static HashMap<StringName, CaptureEntry> captures;
	static HashMap<String, CreatePeerFunc> protocols;
	static FocusStealFunc focus_steal_fn;

protected:
	// Installs p_debugger (owned from now on) as the active debugger with a
	// new, empty script debugger. Used by initialize() for the debugger the
	// URI names.
	static void _install(EngineDebugger *p_debugger);

public:
	static EngineDebugger *get_singleton() { return singleton; }
	// A debugger and its script debugger exist.
	static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }
	static ScriptDebugger *get_script_debugger() { return script_debugger; }
	static FocusStealFunc get_focus_steal_fn() { return focus_steal_fn; }

	static void register_profiler(const StringName &p_name, const ProfilerEntry &p_profiler);
	static void unregister_profiler(const StringName &p_name);
	static void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	static bool has_profiler(const StringName &p_name) { return profilers.has(p_name); }
	// Registered and active; false (without a report) when not registered.
	static bool is_profiling(const StringName &p_name);

	static void register_message_capture(const StringName &p_name, const CaptureEntry &p_capture);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name) { return captures.has(p_name); }
	// ERR_UNCONFIGURED (reported) when no capture has that name.
	static Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	static void register_uri_handler(const String &p_protocol, CreatePeerFunc p_func);

	// Chooses the debugger from p_uri: "" none, "local://" the console
	// debugger, "<scheme>://..." the remote debugger over the transport
	// registered for the scheme. Breakpoints are "source:line", split at the
	// last ':' so "res://" paths and drive letters stay whole.
	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusStealFunc p_focus_steal = nullptr);
	// Durations in microseconds; p_physics_frame_time in seconds.
	static void iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	static void shutdown();

	double get_frame_time() const { return frame_time; }
	double get_process_time() const { return process_time; }
	double get_physics_time() const { return physics_time; }
	double get_physics_frame_time() const { return physics_frame_time; }

	virtual void poll_events(bool p_is_idle) {}
	// For long-running script code: polls (not idle) on the first call and
	// then on every 2048th.
	void line_poll();
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) = 0;
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger();
};
