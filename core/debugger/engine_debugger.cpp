#include "core/debugger/engine_debugger.h"

#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;
HashMap<StringName, EngineDebugger::ProfilerEntry> EngineDebugger::profilers;
HashMap<StringName, EngineDebugger::CaptureEntry> EngineDebugger::captures;
HashMap<String, EngineDebugger::CreatePeerFunc> EngineDebugger::protocols;
EngineDebugger::FocusStealFunc EngineDebugger::focus_steal_fn = nullptr;

void EngineDebugger::register_profiler(const StringName &p_name, const ProfilerEntry &p_profiler) {
	ERR_FAIL_COND_MSG(profilers.has(p_name), vformat("Profiler already registered: '%s'.", p_name));
	ProfilerEntry entry = p_profiler;
	entry.active = false;
	profilers.insert(p_name, entry);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Profiler not registered: '%s'.", p_name));
	ProfilerEntry &entry = profilers[p_name];
	if (entry.active && entry.toggle) {
		entry.toggle(entry.data, false, Array());
		entry.active = false;
	}
	profilers.erase(p_name);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't change profiler state, no profiler: '%s'.", p_name));
	ProfilerEntry &entry = profilers[p_name];
	if (entry.toggle) {
		entry.toggle(entry.data, p_enabled, p_opts);
	}
	// The toggle may have unregistered the profiler.
	if (ProfilerEntry *still = profilers.getptr(p_name)) {
		still->active = p_enabled;
	}
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't add frame data, no profiler: '%s'.", p_name));
	const ProfilerEntry &entry = profilers[p_name];
	if (entry.add) {
		entry.add(entry.data, p_data);
	}
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	const ProfilerEntry *entry = profilers.getptr(p_name);
	return entry && entry->active;
}

void EngineDebugger::register_message_capture(const StringName &p_name, const CaptureEntry &p_capture) {
	ERR_FAIL_COND_MSG(captures.has(p_name), vformat("Capture already registered: '%s'.", p_name));
	captures.insert(p_name, p_capture);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!captures.has(p_name), vformat("Capture not registered: '%s'.", p_name));
	captures.erase(p_name);
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, vformat("Capture not registered: '%s'.", p_name));
	const CaptureEntry entry = captures[p_name];
	return entry.capture(entry.data, p_msg, p_args, r_captured);
}

void EngineDebugger::register_uri_handler(const String &p_protocol, CreatePeerFunc p_func) {
	ERR_FAIL_COND_MSG(protocols.has(p_protocol), vformat("Protocol handler already registered: '%s'.", p_protocol));
	protocols.insert(p_protocol, p_func);
}

void EngineDebugger::_install(EngineDebugger *p_debugger) {
	ERR_FAIL_NULL(p_debugger);
	ERR_FAIL_COND_MSG(singleton, "A debugger is already active.");
	singleton = p_debugger;
	script_debugger = memnew(ScriptDebugger);
}

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusStealFunc p_focus_steal) {
	// Registered on every call; a repeated call finds it there already.
	if (!protocols.has("tcp://")) {
		register_uri_handler("tcp://", RemoteDebuggerPeerTCP::create_tcp);
	}
	if (p_uri.is_empty()) {
		return;
	}
	if (p_uri == "local://") {
		_install(memnew(LocalDebugger));
	} else if (p_uri.contains("://")) {
		const String scheme = p_uri.substr(0, p_uri.find("://") + 3);
		const CreatePeerFunc *factory = protocols.getptr(scheme);
		ERR_FAIL_COND_MSG(!factory, vformat("Invalid protocol: %s.", scheme));
		Ref<RemoteDebuggerPeer> peer = (*factory)(p_uri);
		if (peer.is_null()) {
			return;
		}
		_install(memnew(RemoteDebugger(peer)));
		singleton->send_message("set_pid", Array{ OS::get_singleton()->get_process_id() });
	}
	if (!singleton) {
		return;
	}

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);
	for (int i = 0; i < p_breakpoints.size(); i++) {
		const String &bp = p_breakpoints[i];
		const int sp = bp.rfind(":");
		if (sp == -1) {
			ERR_PRINT(vformat("Invalid breakpoint: '%s', expected file:line format.", bp));
			continue;
		}
		script_debugger->insert_breakpoint(bp.substr(sp + 1).to_int(), StringName(bp.substr(0, sp)));
	}
	focus_steal_fn = p_focus_steal;
}

void EngineDebugger::iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	if (!singleton) {
		return;
	}
	singleton->frame_time = p_frame_ticks / 1000000.0;
	singleton->process_time = p_process_ticks / 1000000.0;
	singleton->physics_time = p_physics_ticks / 1000000.0;
	singleton->physics_frame_time = p_physics_frame_time;
	for (const KeyValuePair<StringName, ProfilerEntry> &E : profilers) {
		const ProfilerEntry &p = E.value;
		if (p.active && p.tick) {
			p.tick(p.data, singleton->frame_time, singleton->process_time, singleton->physics_time, singleton->physics_frame_time);
		}
	}
	singleton->poll_events(true);
}

void EngineDebugger::line_poll() {
	if ((poll_every & 2047) == 0) {
		poll_events(false);
	}
	poll_every++;
}

void EngineDebugger::shutdown() {
	if (singleton) {
		Vector<StringName> active;
		for (const KeyValuePair<StringName, ProfilerEntry> &E : profilers) {
			if (E.value.active) {
				active.push_back(E.key);
			}
		}
		for (int i = 0; i < active.size(); i++) {
			profiler_enable(active[i], false);
		}
		// Lets the debugger flush queued output before it goes.
		singleton->poll_events(false);
		memdelete(singleton);
	}
	profilers.clear();
	captures.clear();
	protocols.clear();
	focus_steal_fn = nullptr;
}

EngineDebugger::~EngineDebugger() {
	if (script_debugger) {
		memdelete(script_debugger);
	}
	script_debugger = nullptr;
	singleton = nullptr;
}
