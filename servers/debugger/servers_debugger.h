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
// Main thread only: the capture runs where the debugger's messages are polled.
#pragma once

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

private:
	double last_draw_time = 0.0;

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
