// The abstract 2D navigation server: maps, regions (navigation polygons),
// links, avoidance agents and obstacles, path queries, source geometry
// parsing and baking. The navigation implementation (or the do-nothing
// NavigationServer2DDummy) fills in the pure virtual operations listed in
// navigation_server_2d_ops.txt.
//
// The source geometry parser registry is class-wide and may be used from any
// thread (one reader-writer lock); the debug state is main-thread state. The
// first server constructed is the singleton; a second one is reported,
// keeps the defaults and touches no setting, and destroying it leaves the
// live server and its parsers alone.
#pragma once

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "servers/navigation/navigation_geometry_parser_registry.h"
#include "servers/navigation/navigation_path_query_2d.h"
#include "servers/navigation/navigation_server_2d_ops.gen.h"
#include "servers/navigation/navigation_server_common.h"

struct NavMeshGeometryParser2D {
	RID self;
	Callable callback;
};

// The debug values read from "debug/shapes/<group>/2d/<name>", in the order
// the constructor registers them (the link-connections switch and the point
// size come between these lists). Setters only store.
#define NAVIGATION_2D_NAVIGATION_DEBUG_VALUES(X)                                  \
	X(Color, navigation, edge_connection_color, Color(1, 0, 1, 1))                \
	X(Color, navigation, geometry_edge_color, Color(0.5, 1, 1, 1))                \
	X(Color, navigation, geometry_face_color, Color(0.5, 1, 1, 0.4))              \
	X(Color, navigation, geometry_edge_disabled_color, Color(0.5, 0.5, 0.5, 1))   \
	X(Color, navigation, geometry_face_disabled_color, Color(0.5, 0.5, 0.5, 0.4)) \
	X(Color, navigation, link_connection_color, Color(1, 0.5, 1, 1))              \
	X(Color, navigation, link_connection_disabled_color, Color(0.5, 0.5, 0.5, 1)) \
	X(Color, navigation, agent_path_color, Color(1, 0, 0, 1))                     \
	X(bool, navigation, enable_edge_connections, true)                            \
	X(bool, navigation, enable_edge_lines, true)                                  \
	X(bool, navigation, enable_geometry_face_random_color, true)

// Registered after "enable_link_connections", which has no accessors.
#define NAVIGATION_2D_AGENT_PATH_DEBUG_VALUES(X) \
	X(bool, navigation, enable_agent_paths, true)

#define NAVIGATION_2D_AVOIDANCE_DEBUG_VALUES(X)                                     \
	X(Color, avoidance, agents_radius_color, Color(1, 1, 0, 0.25))                  \
	X(Color, avoidance, obstacles_radius_color, Color(1, 0.5, 0, 0.25))             \
	X(Color, avoidance, obstacles_static_face_pushin_color, Color(1, 0, 0, 0))      \
	X(Color, avoidance, obstacles_static_edge_pushin_color, Color(1, 0, 0, 1))      \
	X(Color, avoidance, obstacles_static_face_pushout_color, Color(1, 1, 0, 0.5))   \
	X(Color, avoidance, obstacles_static_edge_pushout_color, Color(1, 1, 0, 1))     \
	X(bool, avoidance, enable_agents_radius, true)                                  \
	X(bool, avoidance, enable_obstacles_radius, true)                               \
	X(bool, avoidance, enable_obstacles_static, true)

class NavigationServer2D : public Object {
	VXCLASS(NavigationServer2D, Object);

	static NavigationServer2D *singleton;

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

	// The parsers every 2D server shares; the implementation reads
	// `parsers` holding `lock` for reading.
	static NavigationGeometryParserRegistry<NavMeshGeometryParser2D> &get_geometry_parsers();

	NAVIGATION_SERVER_DEBUG_SWITCHES(NavigationServer2D)

#define NAVIGATION_2D_DEBUG_VALUE(m_type, m_group, m_name, m_default) NAVIGATION_DEBUG_VALUE(m_type, m_group##_##m_name, m_default, )
	NAVIGATION_2D_NAVIGATION_DEBUG_VALUES(NAVIGATION_2D_DEBUG_VALUE)
	NAVIGATION_2D_AGENT_PATH_DEBUG_VALUES(NAVIGATION_2D_DEBUG_VALUE)
	NAVIGATION_2D_AVOIDANCE_DEBUG_VALUES(NAVIGATION_2D_DEBUG_VALUE)
	NAVIGATION_DEBUG_VALUE(float, navigation_agent_path_point_size, 4.0f, )
#undef NAVIGATION_2D_DEBUG_VALUE

private:
	// Loaded from its setting but, unlike the other values, without
	// accessors: the 2D drawings do not read it.
	bool debug_navigation_enable_link_connections = true;

public:
protected:
	static void _bind_methods();

	// Older signatures kept for callers built against them.
	Vector<Vector2> _map_get_path_bind_compat(RID p_map, const Vector2 &p_origin, const Vector2 &p_destination, bool p_optimize, uint32_t p_navigation_layers) const;
	void _query_path_bind_compat(const Ref<NavigationPathQueryParameters2D> &p_parameters, const Ref<NavigationPathQueryResult2D> &p_result) const;

public:
	static NavigationServer2D *get_singleton() { return singleton; }

	NAVIGATION_SERVER_2D_DECLARE

	NavigationServer2D();
	~NavigationServer2D() override;
};

VARIANT_ENUM_CAST(NavigationServer2D::ProcessInfo);

// The server that runs when no navigation implementation can be created:
// nothing is ever created, every query answers empty and every command is
// ignored.
class NavigationServer2DDummy : public NavigationServer2D {
	VXCLASS(NavigationServer2DDummy, NavigationServer2D);

public:
	NAVIGATION_SERVER_2D_DEFAULTS
};
