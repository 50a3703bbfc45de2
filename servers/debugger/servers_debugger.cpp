#include "servers/debugger/servers_debugger.h"

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/templates/sort_array.h"
#include "servers/rendering/rendering_server.h"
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
		singleton->servers_profiler->skip_next_frame();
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
	servers_profiler = Ref<ServersProfiler>(memnew(ServersProfiler));
	servers_profiler->bind("servers");
	visual_profiler = Ref<VisualProfiler>(memnew(VisualProfiler));
	visual_profiler->bind("visual");
	EngineDebugger::register_message_capture("servers", { _capture, nullptr });
}

// --- Profilers -----------------------------------------------------------------

namespace {

struct TotalTimeFirst {
	bool operator()(const ScriptLanguage::ProfilingInfo *p_a, const ScriptLanguage::ProfilingInfo *p_b) const { return p_a->total_time > p_b->total_time; }
};

void send_to_debugger(const String &p_message, const Array &p_data) {
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->send_message(p_message, p_data);
	}
}

} // namespace

ServersDebugger::ScriptsProfiler::ScriptsProfiler() {
	int size = 16384;
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		size = CLAMP(int(settings->get_setting("debug/settings/profiler/max_functions", 16384)), 128, 65535);
	}
	info.resize(size);
	ptrs.resize(size);
}

void ServersDebugger::ScriptsProfiler::toggle(bool p_enable, const Array &p_opts) {
	const int count = ScriptRegistry::get_registered_language_count();
	if (!p_enable) {
		for (int i = 0; i < count; i++) {
			ScriptRegistry::get_language(i)->profiling_stop();
		}
		return;
	}
	sig_map.clear();
	for (int i = 0; i < count; i++) {
		ScriptLanguage *language = ScriptRegistry::get_language(i);
		language->profiling_start();
		if (p_opts.size() == 2 && p_opts[1].get_type() == Variant::BOOL) {
			language->profiling_set_save_native_calls(p_opts[1]);
		}
	}
	if (p_opts.size() >= 1 && p_opts[0].get_type() == Variant::INT) {
		max_frame_functions = MAX(int(p_opts[0]), 0);
	}
}

uint64_t ServersDebugger::ScriptsProfiler::gather(Vector<ScriptFunctionInfo> &r_functions, bool p_accumulated) {
	int ofs = 0;
	for (int i = 0; i < ScriptRegistry::get_registered_language_count() && ofs < info.size(); i++) {
		ScriptLanguage *language = ScriptRegistry::get_language(i);
		ScriptLanguage::ProfilingInfo *slots = info.ptrw() + ofs;
		const int room = info.size() - ofs;
		const int written = p_accumulated ? language->profiling_get_accumulated_data(slots, room) : language->profiling_get_frame_data(slots, room);
		// A language never gets to claim more than the room it was given.
		ofs += CLAMP(written, 0, room);
	}
	for (int i = 0; i < ofs; i++) {
		ptrs.write[i] = &info.write[i];
	}
	SortArray<ScriptLanguage::ProfilingInfo *, TotalTimeFirst> sort;
	sort.sort(ptrs.ptrw(), ofs);

	const int to_send = MIN(ofs, max_frame_functions);
	uint64_t total = 0;
	r_functions.resize(to_send);
	for (int i = 0; i < to_send; i++) {
		const ScriptLanguage::ProfilingInfo &record = *ptrs[i];
		const int *known = sig_map.getptr(record.signature);
		int id;
		if (known) {
			id = *known;
		} else {
			id = sig_map.size();
			send_to_debugger("servers:function_signature", Array{ record.signature, id });
			sig_map.insert(record.signature, id);
		}
		total += record.self_time;
		ScriptFunctionInfo &out = r_functions.write[i];
		out.name = record.signature;
		out.sig_id = id;
		out.call_count = int(record.call_count);
		out.self_time = record.self_time / 1000000.0;
		out.total_time = record.total_time / 1000000.0;
		// The languages here keep no separate time spent in engine code.
		out.internal_time = 0.0;
	}
	return total;
}

void ServersDebugger::ServersProfiler::toggle(bool p_enable, const Array &p_opts) {
	skip_profile_frame = false;
	if (p_enable) {
		MutexLock lock(server_data_lock);
		server_data.clear();
	} else {
		_send_frame(true);
	}
	scripts_profiler.toggle(p_enable, p_opts);
}

void ServersDebugger::ServersProfiler::add_frame(const Array &p_data) {
	ERR_FAIL_COND(p_data.is_empty());
	const StringName name = String(p_data[0]);
	MutexLock lock(server_data_lock);
	ServerInfo *server = server_data.getptr(name);
	if (!server) {
		ServerInfo fresh;
		fresh.name = name;
		server = &server_data.insert(name, fresh)->value;
	}
	for (int i = 1; i < p_data.size() - 1; i += 2) {
		ServerFunctionInfo step;
		step.name = String(p_data[i]);
		step.time = p_data[i + 1];
		server->functions.push_back(step);
	}
}

void ServersDebugger::ServersProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	frame_time = p_frame_time;
	process_time = p_process_time;
	physics_time = p_physics_time;
	physics_frame_time = p_physics_frame_time;
	_send_frame(false);
}

void ServersDebugger::ServersProfiler::_send_frame(bool p_final) {
	ServersProfilerFrame frame;
	frame.frame_number = Engine::get_singleton() ? int(Engine::get_singleton()->get_process_frames()) : 0;
	frame.frame_time = frame_time;
	frame.process_time = process_time;
	frame.physics_time = physics_time;
	frame.physics_frame_time = physics_frame_time;
	{
		MutexLock lock(server_data_lock);
		for (KeyValuePair<StringName, ServerInfo> &entry : server_data) {
			if (!p_final) {
				frame.servers.push_back(entry.value);
			}
			entry.value.functions.clear();
		}
	}
	frame.script_time = scripts_profiler.gather(frame.script_functions, p_final) / 1000000.0;
	if (skip_profile_frame) {
		skip_profile_frame = false;
		return;
	}
	send_to_debugger(p_final ? "servers:profile_total" : "servers:profile_frame", frame.serialize());
}

void ServersDebugger::VisualProfiler::toggle(bool p_enable, const Array &p_opts) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs) {
		rs->set_frame_profiling_enabled(p_enable);
	}
	send_to_debugger("visual:hardware_info", Array{ OS::get_singleton()->get_processor_name(), rs ? rs->get_video_adapter_name() : String() });
}

void ServersDebugger::VisualProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (!rs) {
		return;
	}
	const Vector<RenderingServer::FrameProfileArea> areas = rs->get_frame_profile();
	if (areas.is_empty()) {
		return;
	}
	VisualProfilerFrame frame;
	frame.frame_number = rs->get_frame_profile_frame();
	frame.areas.resize(areas.size());
	for (int i = 0; i < areas.size(); i++) {
		frame.areas.write[i].name = areas[i].name;
		frame.areas.write[i].cpu_msec = areas[i].cpu_msec;
		frame.areas.write[i].gpu_msec = areas[i].gpu_msec;
	}
	send_to_debugger("visual:profile_frame", frame.serialize());
}

ServersDebugger::~ServersDebugger() {
	if (EngineDebugger::has_capture("servers")) {
		EngineDebugger::unregister_message_capture("servers");
	}
	singleton = nullptr;
}
