#include "main/performance.h"

#include "core/config/engine.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "servers/audio/audio_server.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/rendering/rendering_server.h"

Performance *Performance::singleton = nullptr;

namespace {

struct MonitorInfo {
	const char *name;
	Performance::MonitorType type;
};

constexpr Performance::MonitorType Q = Performance::MONITOR_TYPE_QUANTITY;
constexpr Performance::MonitorType M = Performance::MONITOR_TYPE_MEMORY;
constexpr Performance::MonitorType T = Performance::MONITOR_TYPE_TIME;

// Indexed by Performance::Monitor.
constexpr MonitorInfo MONITORS[] = {
	{ "time/fps", Q },
	{ "time/process", T },
	{ "time/physics_process", T },
	{ "time/navigation_process", T },
	{ "memory/static", M },
	{ "memory/static_max", M },
	{ "memory/msg_buf_max", M },
	{ "object/objects", Q },
	{ "object/resources", Q },
	{ "object/nodes", Q },
	{ "object/orphan_nodes", Q },
	{ "raster/total_objects_drawn", Q },
	{ "raster/total_primitives_drawn", Q },
	{ "raster/total_draw_calls", Q },
	{ "video/video_mem", M },
	{ "video/texture_mem", M },
	{ "video/buffer_mem", M },
	{ "physics_2d/active_objects", Q },
	{ "physics_2d/collision_pairs", Q },
	{ "physics_2d/islands", Q },
	{ "physics_3d/active_objects", Q },
	{ "physics_3d/collision_pairs", Q },
	{ "physics_3d/islands", Q },
	{ "audio/driver/output_latency", T },
	{ "navigation/active_maps", Q },
	{ "navigation/regions", Q },
	{ "navigation/agents", Q },
	{ "navigation/links", Q },
	{ "navigation/polygons", Q },
	{ "navigation/edges", Q },
	{ "navigation/edges_merged", Q },
	{ "navigation/edges_connected", Q },
	{ "navigation/edges_free", Q },
	{ "navigation/obstacles", Q },
	{ "pipeline/compilations_canvas", Q },
	{ "pipeline/compilations_mesh", Q },
	{ "pipeline/compilations_surface", Q },
	{ "pipeline/compilations_draw", Q },
	{ "pipeline/compilations_specialization", Q },
	{ "navigation_2d/active_maps", Q },
	{ "navigation_2d/regions", Q },
	{ "navigation_2d/agents", Q },
	{ "navigation_2d/links", Q },
	{ "navigation_2d/polygons", Q },
	{ "navigation_2d/edges", Q },
	{ "navigation_2d/edges_merged", Q },
	{ "navigation_2d/edges_connected", Q },
	{ "navigation_2d/edges_free", Q },
	{ "navigation_2d/obstacles", Q },
	{ "navigation_3d/active_maps", Q },
	{ "navigation_3d/regions", Q },
	{ "navigation_3d/agents", Q },
	{ "navigation_3d/links", Q },
	{ "navigation_3d/polygons", Q },
	{ "navigation_3d/edges", Q },
	{ "navigation_3d/edges_merged", Q },
	{ "navigation_3d/edges_connected", Q },
	{ "navigation_3d/edges_free", Q },
	{ "navigation_3d/obstacles", Q },
};
static_assert(sizeof(MONITORS) / sizeof(MONITORS[0]) == Performance::MONITOR_MAX);

double rendering_info(RenderingServer::RenderingInfo p_info) {
	RenderingServer *rs = RenderingServer::get_singleton();
	return rs ? double(rs->get_rendering_info(p_info)) : 0.0;
}

double physics_2d_info(PhysicsServer2D::ProcessInfo p_info) {
	PhysicsServer2D *ps = PhysicsServer2D::get_singleton();
	return ps ? double(ps->get_process_info(p_info)) : 0.0;
}

// Process info of the 3D physics server (active objects, collision pairs,
// islands); read here once that server exists.
double physics_3d_info(int /*p_info*/) {
	return 0.0;
}

// Process info k (active maps .. obstacles) of the 2D and 3D navigation
// servers; read here once those servers exist.
double navigation_2d_info(int /*p_info*/) {
	return 0.0;
}

double navigation_3d_info(int /*p_info*/) {
	return 0.0;
}

} // namespace

Performance::Performance() {
	singleton = this;
}

Performance::~Performance() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

int64_t Performance::_get_node_count() const {
	OS *os = OS::get_singleton();
	SceneTree *tree = os ? Object::cast_to<SceneTree>(os->get_main_loop()) : nullptr;
	return tree ? tree->get_node_count() : 0;
}

int64_t Performance::_get_orphan_node_count() const {
	return int64_t(uint32_t(Node::get_live_node_count())) - _get_node_count();
}

double Performance::get_monitor(Monitor p_monitor) const {
	switch (p_monitor) {
		case TIME_FPS:
			return Engine::get_singleton() ? Engine::get_singleton()->get_frames_per_second() : 0.0;
		case TIME_PROCESS:
			return process_time;
		case TIME_PHYSICS_PROCESS:
			return physics_process_time;
		case TIME_NAVIGATION_PROCESS:
			return navigation_process_time;
		case MEMORY_STATIC:
			return double(Memory::get_mem_usage());
		case MEMORY_STATIC_MAX:
			return double(Memory::get_mem_max_usage());
		case MEMORY_MESSAGE_BUFFER_MAX: {
			CallQueue *queue = MessageQueue::get_singleton();
			return queue ? double(queue->get_reserved_bytes()) : 0.0;
		}
		case OBJECT_COUNT:
			return double(ObjectDB::object_count());
		case OBJECT_RESOURCE_COUNT:
			return double(ResourceCache::count());
		case OBJECT_NODE_COUNT:
			return double(_get_node_count());
		case OBJECT_ORPHAN_NODE_COUNT:
			return double(_get_orphan_node_count());
		case RENDER_TOTAL_OBJECTS_IN_FRAME:
			return rendering_info(RenderingServer::RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME);
		case RENDER_TOTAL_PRIMITIVES_IN_FRAME:
			return rendering_info(RenderingServer::RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME);
		case RENDER_TOTAL_DRAW_CALLS_IN_FRAME:
			return rendering_info(RenderingServer::RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME);
		case RENDER_VIDEO_MEM_USED:
			return rendering_info(RenderingServer::RENDERING_INFO_VIDEO_MEM_USED);
		case RENDER_TEXTURE_MEM_USED:
			return rendering_info(RenderingServer::RENDERING_INFO_TEXTURE_MEM_USED);
		case RENDER_BUFFER_MEM_USED:
			return rendering_info(RenderingServer::RENDERING_INFO_BUFFER_MEM_USED);
		case PHYSICS_2D_ACTIVE_OBJECTS:
			return physics_2d_info(PhysicsServer2D::INFO_ACTIVE_OBJECTS);
		case PHYSICS_2D_COLLISION_PAIRS:
			return physics_2d_info(PhysicsServer2D::INFO_COLLISION_PAIRS);
		case PHYSICS_2D_ISLAND_COUNT:
			return physics_2d_info(PhysicsServer2D::INFO_ISLAND_COUNT);
		case PHYSICS_3D_ACTIVE_OBJECTS:
		case PHYSICS_3D_COLLISION_PAIRS:
		case PHYSICS_3D_ISLAND_COUNT:
			return physics_3d_info(p_monitor - PHYSICS_3D_ACTIVE_OBJECTS);
		case AUDIO_OUTPUT_LATENCY:
			return AudioServer::get_singleton() ? AudioServer::get_singleton()->get_output_latency() : 0.0;
		case PIPELINE_COMPILATIONS_CANVAS:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS);
		case PIPELINE_COMPILATIONS_MESH:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_MESH);
		case PIPELINE_COMPILATIONS_SURFACE:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE);
		case PIPELINE_COMPILATIONS_DRAW:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW);
		case PIPELINE_COMPILATIONS_SPECIALIZATION:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION);
		default:
			break;
	}
	if (p_monitor >= NAVIGATION_ACTIVE_MAPS && p_monitor <= NAVIGATION_OBSTACLE_COUNT) {
		const int k = p_monitor - NAVIGATION_ACTIVE_MAPS;
		return navigation_2d_info(k) + navigation_3d_info(k);
	}
	if (p_monitor >= NAVIGATION_2D_ACTIVE_MAPS && p_monitor <= NAVIGATION_2D_OBSTACLE_COUNT) {
		return navigation_2d_info(p_monitor - NAVIGATION_2D_ACTIVE_MAPS);
	}
	if (p_monitor >= NAVIGATION_3D_ACTIVE_MAPS && p_monitor <= NAVIGATION_3D_OBSTACLE_COUNT) {
		return navigation_3d_info(p_monitor - NAVIGATION_3D_ACTIVE_MAPS);
	}
	return 0.0;
}

String Performance::get_monitor_name(Monitor p_monitor) const {
	ERR_FAIL_INDEX_V(p_monitor, MONITOR_MAX, String());
	return MONITORS[p_monitor].name;
}

Performance::MonitorType Performance::get_monitor_type(Monitor p_monitor) const {
	ERR_FAIL_INDEX_V(p_monitor, MONITOR_MAX, MONITOR_TYPE_QUANTITY);
	return MONITORS[p_monitor].type;
}

void Performance::add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args, MonitorType p_type) {
	ERR_FAIL_COND_MSG(has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' already exists.");
	MonitorCall call;
	call.type = p_type;
	call.callable = p_callable;
	for (int i = 0; i < p_args.size(); i++) {
		call.arguments.push_back(p_args[i]);
	}
	custom_monitors.insert(p_id, call);
	monitor_modification_time = OS::get_singleton()->get_ticks_usec();
}

void Performance::_add_custom_monitor_compat(const StringName &p_id, const Callable &p_callable, const Array &p_args) {
	add_custom_monitor(p_id, p_callable, p_args, MONITOR_TYPE_QUANTITY);
}

void Performance::remove_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_MSG(!has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");
	custom_monitors.erase(p_id);
	monitor_modification_time = OS::get_singleton()->get_ticks_usec();
}

bool Performance::has_custom_monitor(const StringName &p_id) const {
	return custom_monitors.has(p_id);
}

Variant Performance::get_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_V_MSG(!has_custom_monitor(p_id), Variant(), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");
	const MonitorCall &call = custom_monitors[p_id];
	const int argc = call.arguments.size();
	const Variant **argptrs = argc > 0 ? (const Variant **)alloca(sizeof(Variant *) * argc) : nullptr;
	for (int i = 0; i < argc; i++) {
		argptrs[i] = &call.arguments[i];
	}
	Variant result;
	Callable::CallError ce;
	call.callable.callp(argptrs, argc, result, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling from custom monitor '" + String(p_id) + "' to callable: " + Variant::get_callable_error_text(call.callable, argptrs, argc, ce));
	}
	return result;
}

Array Performance::get_custom_monitor_names() const {
	Array names;
	names.set_typed(Variant::STRING_NAME, StringName(), Variant());
	for (const KeyValuePair<StringName, MonitorCall> &entry : custom_monitors) {
		names.push_back(entry.key);
	}
	return names;
}

Vector<int32_t> Performance::get_custom_monitor_types() const {
	Vector<int32_t> types;
	for (const KeyValuePair<StringName, MonitorCall> &entry : custom_monitors) {
		types.push_back(int32_t(entry.value.type));
	}
	return types;
}

void Performance::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_monitor", "monitor"), &Performance::get_monitor);
	ClassDB::bind_method(D_METHOD("add_custom_monitor", "id", "callable", "arguments", "type"), &Performance::add_custom_monitor, Array(), MONITOR_TYPE_QUANTITY);
	ClassDB::bind_compatibility_method(D_METHOD("add_custom_monitor", "id", "callable", "arguments"), &Performance::_add_custom_monitor_compat, Array());
	ClassDB::bind_method(D_METHOD("remove_custom_monitor", "id"), &Performance::remove_custom_monitor);
	ClassDB::bind_method(D_METHOD("has_custom_monitor", "id"), &Performance::has_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_custom_monitor", "id"), &Performance::get_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_monitor_modification_time"), &Performance::get_monitor_modification_time);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_names"), &Performance::get_custom_monitor_names);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_types"), &Performance::get_custom_monitor_types);

	static const char *const MONITOR_ENUMS[] = {
		"TIME_FPS", "TIME_PROCESS", "TIME_PHYSICS_PROCESS", "TIME_NAVIGATION_PROCESS", "MEMORY_STATIC", "MEMORY_STATIC_MAX",
		"MEMORY_MESSAGE_BUFFER_MAX", "OBJECT_COUNT", "OBJECT_RESOURCE_COUNT", "OBJECT_NODE_COUNT", "OBJECT_ORPHAN_NODE_COUNT",
		"RENDER_TOTAL_OBJECTS_IN_FRAME", "RENDER_TOTAL_PRIMITIVES_IN_FRAME", "RENDER_TOTAL_DRAW_CALLS_IN_FRAME",
		"RENDER_VIDEO_MEM_USED", "RENDER_TEXTURE_MEM_USED", "RENDER_BUFFER_MEM_USED", "PHYSICS_2D_ACTIVE_OBJECTS",
		"PHYSICS_2D_COLLISION_PAIRS", "PHYSICS_2D_ISLAND_COUNT", "PHYSICS_3D_ACTIVE_OBJECTS", "PHYSICS_3D_COLLISION_PAIRS",
		"PHYSICS_3D_ISLAND_COUNT", "AUDIO_OUTPUT_LATENCY"
	};
	static_assert(sizeof(MONITOR_ENUMS) / sizeof(MONITOR_ENUMS[0]) == NAVIGATION_ACTIVE_MAPS);
	static const char *const NAVIGATION_SUFFIXES[] = {
		"ACTIVE_MAPS", "REGION_COUNT", "AGENT_COUNT", "LINK_COUNT", "POLYGON_COUNT", "EDGE_COUNT", "EDGE_MERGE_COUNT",
		"EDGE_CONNECTION_COUNT", "EDGE_FREE_COUNT", "OBSTACLE_COUNT"
	};
	static const char *const PIPELINE_ENUMS[] = {
		"PIPELINE_COMPILATIONS_CANVAS", "PIPELINE_COMPILATIONS_MESH", "PIPELINE_COMPILATIONS_SURFACE",
		"PIPELINE_COMPILATIONS_DRAW", "PIPELINE_COMPILATIONS_SPECIALIZATION"
	};
	for (int i = 0; i < NAVIGATION_ACTIVE_MAPS; i++) {
		ClassDB::bind_integer_constant(cls, "Monitor", MONITOR_ENUMS[i], i);
	}
	for (int k = 0; k < 10; k++) {
		ClassDB::bind_integer_constant(cls, "Monitor", String("NAVIGATION_") + NAVIGATION_SUFFIXES[k], NAVIGATION_ACTIVE_MAPS + k);
	}
	for (int i = 0; i < 5; i++) {
		ClassDB::bind_integer_constant(cls, "Monitor", PIPELINE_ENUMS[i], PIPELINE_COMPILATIONS_CANVAS + i);
	}
	for (int k = 0; k < 10; k++) {
		ClassDB::bind_integer_constant(cls, "Monitor", String("NAVIGATION_2D_") + NAVIGATION_SUFFIXES[k], NAVIGATION_2D_ACTIVE_MAPS + k);
	}
	for (int k = 0; k < 10; k++) {
		ClassDB::bind_integer_constant(cls, "Monitor", String("NAVIGATION_3D_") + NAVIGATION_SUFFIXES[k], NAVIGATION_3D_ACTIVE_MAPS + k);
	}
	ClassDB::bind_integer_constant(cls, "Monitor", "MONITOR_MAX", MONITOR_MAX);
	ClassDB::bind_integer_constant(cls, "MonitorType", "MONITOR_TYPE_QUANTITY", MONITOR_TYPE_QUANTITY);
	ClassDB::bind_integer_constant(cls, "MonitorType", "MONITOR_TYPE_MEMORY", MONITOR_TYPE_MEMORY);
	ClassDB::bind_integer_constant(cls, "MonitorType", "MONITOR_TYPE_TIME", MONITOR_TYPE_TIME);
	ClassDB::bind_integer_constant(cls, "MonitorType", "MONITOR_TYPE_PERCENTAGE", MONITOR_TYPE_PERCENTAGE);
}
