#include "servers/debugger/servers_debugger.h"

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"

ServersDebugger *ServersDebugger::singleton = nullptr;

#define CHECK_SIZE(m_arr, m_expected, m_what) \
	if (int64_t(m_arr.size()) < int64_t(m_expected)) { \
		return DebuggerMarshalls::report_malformed(m_what, true, int64_t(m_expected), m_arr.size()); \
	}
#define CHECK_END(m_arr, m_expected, m_what) \
	if (int64_t(m_arr.size()) > int64_t(m_expected)) { \
		return DebuggerMarshalls::report_malformed(m_what, false, int64_t(m_expected), m_arr.size()); \
	}

Array ServersDebugger::ResourceUsage::serialize() {
	Vector<ResourceInfo> sorted;
	for (const List<ResourceInfo>::Element *E = infos.front(); E; E = E->next()) {
		sorted.push_back(E->get());
	}
	sorted.sort();
	infos.clear();
	Array arr;
	arr.push_back(sorted.size() * 4);
	for (int i = 0; i < sorted.size(); i++) {
		const ResourceInfo &info = sorted[i];
		infos.push_back(info);
		arr.push_back(info.path);
		arr.push_back(info.format);
		arr.push_back(info.type);
		arr.push_back(info.vram);
	}
	return arr;
}

bool ServersDebugger::ResourceUsage::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 1, "ResourceUsage");
	const int64_t size = uint32_t(int64_t(p_arr[0]));
	ERR_FAIL_COND_V(size % 4, false);
	CHECK_SIZE(p_arr, 1 + size, "ResourceUsage");
	int64_t idx = 1;
	while (idx < 1 + size) {
		ResourceInfo info;
		info.path = p_arr[idx];
		info.format = p_arr[idx + 1];
		info.type = p_arr[idx + 2];
		info.vram = p_arr[idx + 3];
		infos.push_back(info);
		idx += 4;
	}
	CHECK_END(p_arr, idx, "ResourceUsage");
	return true;
}

Array ServersDebugger::ScriptFunctionSignature::serialize() {
	return Array{ name, id };
}

bool ServersDebugger::ScriptFunctionSignature::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 2, "ScriptFunctionSignature");
	name = p_arr[0];
	id = p_arr[1];
	CHECK_END(p_arr, 2, "ScriptFunctionSignature");
	return true;
}

Array ServersDebugger::ServersProfilerFrame::serialize() {
	Array arr = { frame_number, frame_time, process_time, physics_time, physics_frame_time, script_time };
	arr.push_back(servers.size());
	for (const List<ServerInfo>::Element *S = servers.front(); S; S = S->next()) {
		arr.push_back(S->get().name);
		arr.push_back(S->get().functions.size() * 2);
		for (const List<ServerFunctionInfo>::Element *F = S->get().functions.front(); F; F = F->next()) {
			arr.push_back(F->get().name);
			arr.push_back(F->get().time);
		}
	}
	arr.push_back(script_functions.size() * 5);
	for (int i = 0; i < script_functions.size(); i++) {
		const ScriptFunctionInfo &f = script_functions[i];
		arr.push_back(f.sig_id);
		arr.push_back(f.call_count);
		arr.push_back(f.self_time);
		arr.push_back(f.total_time);
		arr.push_back(f.internal_time);
	}
	return arr;
}

bool ServersDebugger::ServersProfilerFrame::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 7, "ServersProfilerFrame");
	frame_number = p_arr[0];
	frame_time = p_arr[1];
	process_time = p_arr[2];
	physics_time = p_arr[3];
	physics_frame_time = p_arr[4];
	script_time = p_arr[5];
	const int64_t servers_size = uint32_t(int64_t(p_arr[6]));
	int64_t idx = 7;
	for (int64_t i = 0; i < servers_size; i++) {
		CHECK_SIZE(p_arr, idx + 2, "ServersProfilerFrame");
		ServerInfo si;
		si.name = p_arr[idx];
		const int64_t sub_data_size = uint32_t(int64_t(p_arr[idx + 1]));
		idx += 2;
		CHECK_SIZE(p_arr, idx + sub_data_size, "ServersProfilerFrame");
		for (int64_t j = 0; j < sub_data_size / 2; j++) {
			ServerFunctionInfo sf;
			sf.name = p_arr[idx];
			sf.time = p_arr[idx + 1];
			idx += 2;
			si.functions.push_back(sf);
		}
		servers.push_back(si);
	}
	CHECK_SIZE(p_arr, idx + 1, "ServersProfilerFrame");
	const int64_t func_size = uint32_t(int64_t(p_arr[idx]));
	idx += 1;
	CHECK_SIZE(p_arr, idx + func_size, "ServersProfilerFrame");
	for (int64_t i = 0; i < func_size / 5; i++) {
		ScriptFunctionInfo fi;
		fi.sig_id = p_arr[idx];
		fi.call_count = p_arr[idx + 1];
		fi.self_time = p_arr[idx + 2];
		fi.total_time = p_arr[idx + 3];
		fi.internal_time = p_arr[idx + 4];
		script_functions.push_back(fi);
		idx += 5;
	}
	CHECK_END(p_arr, idx, "ServersProfilerFrame");
	return true;
}

Array ServersDebugger::VisualProfilerFrame::serialize() {
	Array arr = { int64_t(frame_number), areas.size() * 3 };
	for (int i = 0; i < areas.size(); i++) {
		arr.push_back(areas[i].name);
		arr.push_back(areas[i].cpu_msec);
		arr.push_back(areas[i].gpu_msec);
	}
	return arr;
}

bool ServersDebugger::VisualProfilerFrame::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 2, "VisualProfilerFrame");
	frame_number = uint64_t(int64_t(p_arr[0]));
	const int64_t size = uint32_t(int64_t(p_arr[1]));
	CHECK_SIZE(p_arr, 2 + size, "VisualProfilerFrame");
	areas.resize(size / 3);
	int64_t idx = 2;
	for (int i = 0; i < areas.size(); i++) {
		ProfileArea &area = areas.write[i];
		area.name = p_arr[idx];
		area.cpu_msec = p_arr[idx + 1];
		area.gpu_msec = p_arr[idx + 2];
		idx += 3;
	}
	CHECK_END(p_arr, idx, "VisualProfilerFrame");
	return true;
}

#undef CHECK_SIZE
#undef CHECK_END

void ServersDebugger::_send_resource_usage() {
	ResourceUsage usage;
	// The texture and mesh usage lists come from the rendering server once it
	// exists; until then the report is empty.
	EngineDebugger::get_singleton()->send_message("servers:memory_usage", usage.serialize());
}

Error ServersDebugger::_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	ERR_FAIL_NULL_V(singleton, ERR_BUG);
	r_captured = true;
	if (p_cmd == "memory") {
		singleton->_send_resource_usage();
	} else if (p_cmd == "draw") {
		const double now = double(OS::get_singleton()->get_ticks_usec());
		const double step = singleton->last_draw_time != 0.0 ? (now - singleton->last_draw_time) / 1000000.0 : 0.0;
		(void)step; // Handed to the rendering server's draw once it exists.
		singleton->last_draw_time = now;
		EngineDebugger::get_singleton()->send_message("servers:drawn", Array());
	} else if (p_cmd == "foreground") {
		singleton->last_draw_time = 0.0;
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_move_to_foreground(DisplayServer::MAIN_WINDOW_ID);
		}
	} else {
		r_captured = false;
	}
	return OK;
}

void ServersDebugger::initialize() {
	if (EngineDebugger::get_singleton() && EngineDebugger::get_script_debugger()) {
		memnew(ServersDebugger);
	}
}

void ServersDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
	}
}

ServersDebugger::ServersDebugger() {
	singleton = this;
	EngineDebugger::register_message_capture("servers", { _capture, nullptr });
}

ServersDebugger::~ServersDebugger() {
	if (EngineDebugger::has_capture("servers")) {
		EngineDebugger::unregister_message_capture("servers");
	}
	singleton = nullptr;
}
