// The abstract 3D navigation server: the interface through which the scene
// layer and scripts reach maps, regions, links, avoidance agents and
// obstacles, path queries, source geometry parsing and baking. The navigation
// implementation (or the do-nothing NavigationServer3DDummy) fills in the
// pure virtual operations listed in navigation_server_3d_ops.txt.
//
// Sections: the class-wide source geometry parser registry (any thread, one
// reader-writer lock); the singleton and project settings (the constructor);
// the debug state (main thread only).
//
// Exactly one server is the singleton: the first constructed. A second object
// is reported, keeps the defaults and touches no setting; destroying it leaves
// the live server and its parsers alone.
#pragma once

#include "core/io/resource.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "servers/navigation/navigation_geometry_parser_registry.h"
#include "servers/navigation/navigation_path_query_3d.h"
#include "servers/navigation/navigation_server_3d_ops.gen.h"
#include "servers/navigation/navigation_server_common.h"

struct NavMeshGeometryParser3D {
	RID self;
	Callable callback;
};

// The debug values read from "debug/shapes/<group>/3d/<name>", in the order
// the constructor registers them (the point size comes between the two
// groups): type, group, name, default, what the setter does after storing.
#define NAVIGATION_3D_NAVIGATION_DEBUG_VALUES(X)                                                   \
	X(Color, navigation, edge_connection_color, Color(1, 0, 1, 1), )                               \
	X(Color, navigation, geometry_edge_color, Color(0.5, 1, 1, 1), )                               \
	X(Color, navigation, geometry_face_color, Color(0.5, 1, 1, 0.4), )                             \
	X(Color, navigation, geometry_edge_disabled_color, Color(0.5, 0.5, 0.5, 1), )                  \
	X(Color, navigation, geometry_face_disabled_color, Color(0.5, 0.5, 0.5, 0.4), )                \
	X(Color, navigation, link_connection_color, Color(1, 0.5, 1, 1), )                             \
	X(Color, navigation, link_connection_disabled_color, Color(0.5, 0.5, 0.5, 1), )                \
	X(Color, navigation, agent_path_color, Color(1, 0, 0, 1), )                                    \
	X(bool, navigation, enable_edge_connections, true, _queue_navigation_debug_changed())          \
	X(bool, navigation, enable_edge_connections_xray, true, )                                      \
	X(bool, navigation, enable_edge_lines, true, _queue_navigation_debug_changed())                \
	X(bool, navigation, enable_edge_lines_xray, true, )                                            \
	X(bool, navigation, enable_geometry_face_random_color, true, _queue_navigation_debug_changed()) \
	X(bool, navigation, enable_link_connections, true, _queue_navigation_debug_changed())          \
	X(bool, navigation, enable_link_connections_xray, true, )                                      \
	X(bool, navigation, enable_agent_paths, true, _queue_navigation_debug_changed())               \
	X(bool, navigation, enable_agent_paths_xray, true, )

#define NAVIGATION_3D_AVOIDANCE_DEBUG_VALUES(X)                                                    \
	X(Color, avoidance, agents_radius_color, Color(1, 1, 0, 0.25), )                               \
	X(Color, avoidance, obstacles_radius_color, Color(1, 0.5, 0, 0.25), )                          \
	X(Color, avoidance, obstacles_static_face_pushin_color, Color(1, 0, 0, 0), )                   \
	X(Color, avoidance, obstacles_static_edge_pushin_color, Color(1, 0, 0, 1), )                   \
	X(Color, avoidance, obstacles_static_face_pushout_color, Color(1, 1, 0, 0.5), )                \
	X(Color, avoidance, obstacles_static_edge_pushout_color, Color(1, 1, 0, 1), )                  \
	X(bool, avoidance, enable_agents_radius, true, _queue_avoidance_debug_changed())               \
	X(bool, avoidance, enable_obstacles_radius, true, _queue_avoidance_debug_changed())            \
	X(bool, avoidance, enable_obstacles_static, true, _queue_avoidance_debug_changed())

// The shared debug materials. Until the 3D material class exists each getter
// answers null; the debug drawings that use them are skipped.
#define NAVIGATION_3D_DEBUG_MATERIALS(X)                \
	X(navigation_geometry_edge_material)                \
	X(navigation_geometry_face_material)                \
	X(navigation_geometry_edge_disabled_material)       \
	X(navigation_geometry_face_disabled_material)       \
	X(navigation_edge_connections_material)             \
	X(navigation_link_connections_material)             \
	X(navigation_link_connections_disabled_material)    \
	X(avoidance_agents_radius_material)                 \
	X(avoidance_obstacles_radius_material)              \
	X(avoidance_static_obstacle_pushin_face_material)   \
	X(avoidance_static_obstacle_pushout_face_material)  \
	X(avoidance_static_obstacle_pushin_edge_material)   \
	X(avoidance_static_obstacle_pushout_edge_material)  \
	X(navigation_agent_path_line_material)              \
	X(navigation_agent_path_point_material)

class NavigationServer3D : public Object {
	VXCLASS(NavigationServer3D, Object);

	static NavigationServer3D *singleton;

public:
	enum ProcessInfo {
		INFO_ACTIVE_MAPS,
		INFO_REGION_COUNT,
		INFO_AGENT_COUNT,
		INFO_LINK_COUNT,
		INFO_POLYGON_COUNT,
		INFO_EDGE_COUNT,
		INFO_EDGE_MERGE_COUNT,
		INFO_EDGE_CONNECTION_COUNT,
		INFO_EDGE_FREE_COUNT,
		INFO_OBSTACLE_COUNT,
	};

	// The parsers every 3D server shares; the implementation reads
	// `parsers` holding `lock` for reading.
	static NavigationGeometryParserRegistry<NavMeshGeometryParser3D> &get_geometry_parsers();

	NAVIGATION_SERVER_DEBUG_SWITCHES(NavigationServer3D)

#define NAVIGATION_3D_DEBUG_VALUE(m_type, m_group, m_name, m_default, m_after) NAVIGATION_DEBUG_VALUE(m_type, m_group##_##m_name, m_default, m_after)
	NAVIGATION_3D_NAVIGATION_DEBUG_VALUES(NAVIGATION_3D_DEBUG_VALUE)
	NAVIGATION_3D_AVOIDANCE_DEBUG_VALUES(NAVIGATION_3D_DEBUG_VALUE)
#undef NAVIGATION_3D_DEBUG_VALUE

private:
	float debug_navigation_agent_path_point_size = 4.0f;

public:
	// Raised to at least 0.1.
	void set_debug_navigation_agent_path_point_size(float p_size);
	float get_debug_navigation_agent_path_point_size() const { return debug_navigation_agent_path_point_size; }

#define NAVIGATION_3D_MATERIAL_GETTER(m_name) \
	Ref<Resource> get_debug_##m_name() { return Ref<Resource>(); }
	NAVIGATION_3D_DEBUG_MATERIALS(NAVIGATION_3D_MATERIAL_GETTER)
#undef NAVIGATION_3D_MATERIAL_GETTER

protected:
	static void _bind_methods();

	// Older signatures kept for callers built against them.
	Vector<Vector3> _map_get_path_bind_compat(RID p_map, const Vector3 &p_origin, const Vector3 &p_destination, bool p_optimize, uint32_t p_navigation_layers) const;
	void _query_path_bind_compat(const Ref<NavigationPathQueryParameters3D> &p_parameters, const Ref<NavigationPathQueryResult3D> &p_result) const;

public:
	static NavigationServer3D *get_singleton() { return singleton; }

	NAVIGATION_SERVER_3D_DECLARE

	NavigationServer3D();
	~NavigationServer3D() override;
};

VARIANT_ENUM_CAST(NavigationServer3D::ProcessInfo);

// The server that runs when no navigation implementation can be created:
// nothing is ever created, every query answers empty and every command is
// ignored.
class NavigationServer3DDummy : public NavigationServer3D {
	VXCLASS(NavigationServer3DDummy, NavigationServer3D);

public:
	NAVIGATION_SERVER_3D_DEFAULTS
};
