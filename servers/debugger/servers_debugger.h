// ServersDebugger: the servers' side of the debugger protocol. While a
// debugger is active it answers the "servers" capture ("memory": the video
// memory report, "draw": a forced redraw, "foreground": hand the focus to the
// game's window) and defines the records that servers profiling, rendering
// timings and resource memory travel in. Records are flat Arrays as the core
// debugger records are: serialize() builds them, deserialize() reads them
// back with 64-bit size checks and reports the first failed one.
//
//   ResourceUsage            [4R, then per resource path, format, type, vram]
//   ScriptFunctionSignature  [name, id]
//   ServersProfilerFrame     [frame, frame/process/physics/physics frame/script
//                             time, server count, per server name, 2F, F x
//                             (function name, time), then 5G, G x (signature,
//                             calls, self, total, internal time)]
//   VisualProfilerFrame      [frame, 3A, then per area name, cpu ms, gpu ms]
//
// Profilers, bound while the instance exists and off until the tool enables
// them: "servers" sends per frame the frame times, each server's step times
// (given through EngineDebugger::profiler_add_frame_data) and the most
// expensive script functions, and on disabling one total of the script
// functions over the whole period; "visual" sends the renderer's timed areas
// of each captured frame. Signatures travel once per enable
// ("servers:function_signature"); reports carry their ids.
//
// Main thread only: the capture runs where the debugger's messages are polled.
#pragma once

#include "core/debugger/engine_profiler.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class ServersDebugger {
public:
	struct ResourceInfo {
		String path;
		String format;
		String type;
		RID id;
		int vram = 0;
		// Most memory first; equal amounts by resource id, lowest first.
		bool operator<(const ResourceInfo &p_other) const { return vram == p_other.vram ? id.get_id() < p_other.id.get_id() : vram > p_other.vram; }
	};

	struct ResourceUsage {
		List<ResourceInfo> infos;

		// Sorts infos (most memory first, then by id) before writing them.
		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ScriptFunctionSignature {
		StringName name;
		int id = -1;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ScriptFunctionInfo {
		StringName name;
		int sig_id = -1;
		int call_count = 0;
		double self_time = 0;
		double total_time = 0;
		double internal_time = 0;
	};

	struct ServerFunctionInfo {
		StringName name;
		double time = 0;
	};

	struct ServerInfo {
		StringName name;
		List<ServerFunctionInfo> functions;
	};

	struct ServersProfilerFrame {
		int frame_number = 0;
		double frame_time = 0;
		double process_time = 0;
		double physics_time = 0;
		double physics_frame_time = 0;
		double script_time = 0;
		List<ServerInfo> servers;
		Vector<ScriptFunctionInfo> script_functions;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ProfileArea {
		String name;
		double gpu_msec = 0;
		double cpu_msec = 0;
	};

	struct VisualProfilerFrame {
		uint64_t frame_number = 0;
		Vector<ProfileArea> areas;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	// Gathers the script languages' function timings into tables sized once
	// by "debug/settings/profiler/max_functions"; never bound by itself.
	class ScriptsProfiler {
		Vector<ScriptLanguage::ProfilingInfo> info;
		Vector<ScriptLanguage::ProfilingInfo *> ptrs;
		HashMap<StringName, int> sig_map;
		int max_frame_functions = 16;

	public:
		// options: [max functions per report (int, negative as 0), time calls
		// into engine code (bool)].
		void toggle(bool p_enable, const Array &p_opts);
		// The top functions by total time, at most max_frame_functions; new
		// signatures are announced first. Returns their summed self time in
		// microseconds.
		uint64_t gather(Vector<ScriptFunctionInfo> &r_functions, bool p_accumulated);
		int get_max_frame_functions() const { return max_frame_functions; }

		ScriptsProfiler();
	};

	// Servers report from their own threads: server_data is kept under lock.
	class ServersProfiler : public EngineProfiler {
		bool skip_profile_frame = false;
		Mutex server_data_lock;
		HashMap<StringName, ServerInfo> server_data;
		ScriptsProfiler scripts_profiler;
		double frame_time = 0;
		double process_time = 0;
		double physics_time = 0;
		double physics_frame_time = 0;

		void _send_frame(bool p_final);

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		// [server name, step name, time, step name, time, ...]; a trailing
		// name without a time is ignored.
		void add_frame(const Array &p_data) override;
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
		// Drops the next report.
		void skip_next_frame() { skip_profile_frame = true; }
	};

	class VisualProfiler : public EngineProfiler {
	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add_frame(const Array &p_data) override {}
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
	};

private:
	double last_draw_time = 0.0;
	Ref<ServersProfiler> servers_profiler;
	Ref<VisualProfiler> visual_profiler;

	static ServersDebugger *singleton;

	static Error _capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	void _send_resource_usage();

	ServersDebugger();

public:
	// Creates the instance when an engine debugger is active.
	static void initialize();
	static void deinitialize();
	static ServersDebugger *get_singleton() { return singleton; }

	~ServersDebugger();
};
