// Performance: the engine singleton "Performance" through which scripts and
// tools read the engine's figures: 59 built-in monitors, each read from its
// owner when asked (the three frame-phase times excepted, which the main
// iteration publishes once a second), and custom monitors that scripts add
// as callables, kept in insertion order.
//
// One instance, made by the first setup phase and freed by the shutdown.
// No lock of its own: the custom monitors must not be changed and read from
// several threads at once.
#pragma once

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

class Performance : public Object {
	VXCLASS(Performance, Object);

public:
	enum Monitor {
		TIME_FPS,
		TIME_PROCESS,
		TIME_PHYSICS_PROCESS,
		TIME_NAVIGATION_PROCESS,
		MEMORY_STATIC,
		MEMORY_STATIC_MAX,
		MEMORY_MESSAGE_BUFFER_MAX,
		OBJECT_COUNT,
		OBJECT_RESOURCE_COUNT,
		OBJECT_NODE_COUNT,
		OBJECT_ORPHAN_NODE_COUNT,
		RENDER_TOTAL_OBJECTS_IN_FRAME,
		RENDER_TOTAL_PRIMITIVES_IN_FRAME,
		RENDER_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDER_VIDEO_MEM_USED,
		RENDER_TEXTURE_MEM_USED,
		RENDER_BUFFER_MEM_USED,
		PHYSICS_2D_ACTIVE_OBJECTS,
		PHYSICS_2D_COLLISION_PAIRS,
		PHYSICS_2D_ISLAND_COUNT,
		PHYSICS_3D_ACTIVE_OBJECTS,
		PHYSICS_3D_COLLISION_PAIRS,
		PHYSICS_3D_ISLAND_COUNT,
		AUDIO_OUTPUT_LATENCY,
		NAVIGATION_ACTIVE_MAPS,
		NAVIGATION_REGION_COUNT,
		NAVIGATION_AGENT_COUNT,
		NAVIGATION_LINK_COUNT,
		NAVIGATION_POLYGON_COUNT,
		NAVIGATION_EDGE_COUNT,
		NAVIGATION_EDGE_MERGE_COUNT,
		NAVIGATION_EDGE_CONNECTION_COUNT,
		NAVIGATION_EDGE_FREE_COUNT,
		NAVIGATION_OBSTACLE_COUNT,
		PIPELINE_COMPILATIONS_CANVAS,
		PIPELINE_COMPILATIONS_MESH,
		PIPELINE_COMPILATIONS_SURFACE,
		PIPELINE_COMPILATIONS_DRAW,
		PIPELINE_COMPILATIONS_SPECIALIZATION,
		NAVIGATION_2D_ACTIVE_MAPS,
		NAVIGATION_2D_REGION_COUNT,
		NAVIGATION_2D_AGENT_COUNT,
		NAVIGATION_2D_LINK_COUNT,
		NAVIGATION_2D_POLYGON_COUNT,
		NAVIGATION_2D_EDGE_COUNT,
		NAVIGATION_2D_EDGE_MERGE_COUNT,
		NAVIGATION_2D_EDGE_CONNECTION_COUNT,
		NAVIGATION_2D_EDGE_FREE_COUNT,
		NAVIGATION_2D_OBSTACLE_COUNT,
		NAVIGATION_3D_ACTIVE_MAPS,
		NAVIGATION_3D_REGION_COUNT,
		NAVIGATION_3D_AGENT_COUNT,
		NAVIGATION_3D_LINK_COUNT,
		NAVIGATION_3D_POLYGON_COUNT,
		NAVIGATION_3D_EDGE_COUNT,
		NAVIGATION_3D_EDGE_MERGE_COUNT,
		NAVIGATION_3D_EDGE_CONNECTION_COUNT,
		NAVIGATION_3D_EDGE_FREE_COUNT,
		NAVIGATION_3D_OBSTACLE_COUNT,
		MONITOR_MAX
	};

	enum MonitorType {
		MONITOR_TYPE_QUANTITY,
		MONITOR_TYPE_MEMORY,
		MONITOR_TYPE_TIME,
		MONITOR_TYPE_PERCENTAGE,
	};

	static Performance *get_singleton() { return singleton; }

	// A value outside 0..58 gives 0 without a report.
	double get_monitor(Monitor p_monitor) const;
	String get_monitor_name(Monitor p_monitor) const;
	MonitorType get_monitor_type(Monitor p_monitor) const;

	void set_process_time(double p_seconds) { process_time = p_seconds; }
	void set_physics_process_time(double p_seconds) { physics_process_time = p_seconds; }
	void set_navigation_process_time(double p_seconds) { navigation_process_time = p_seconds; }

	void add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args = Array(), MonitorType p_type = MONITOR_TYPE_QUANTITY);
	void remove_custom_monitor(const StringName &p_id);
	bool has_custom_monitor(const StringName &p_id) const;
	// Nil when the id is absent (reported); a failing call is reported and
	// its result returned.
	Variant get_custom_monitor(const StringName &p_id);
	uint64_t get_monitor_modification_time() const { return monitor_modification_time; }
	Array get_custom_monitor_names() const;
	Vector<int32_t> get_custom_monitor_types() const;

	Performance();
	~Performance() override;

protected:
	static void _bind_methods();

private:
	struct MonitorCall {
		MonitorType type = MONITOR_TYPE_QUANTITY;
		Callable callable;
		Vector<Variant> arguments;
	};

	static Performance *singleton;

	double process_time = 0.0;
	double physics_process_time = 0.0;
	double navigation_process_time = 0.0;
	HashMap<StringName, MonitorCall> custom_monitors;
	uint64_t monitor_modification_time = 0;

	void _add_custom_monitor_compat(const StringName &p_id, const Callable &p_callable, const Array &p_args);
	int64_t _get_node_count() const;
	int64_t _get_orphan_node_count() const;
};

VARIANT_ENUM_CAST(Performance::Monitor)
VARIANT_ENUM_CAST(Performance::MonitorType)
