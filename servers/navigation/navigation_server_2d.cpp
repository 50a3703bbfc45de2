#include "servers/navigation/navigation_server_2d.h"

#include "core/config/project_settings.h"

NavigationServer2D *NavigationServer2D::singleton = nullptr;

NavigationGeometryParserRegistry<NavMeshGeometryParser2D> &NavigationServer2D::get_geometry_parsers() {
	static NavigationGeometryParserRegistry<NavMeshGeometryParser2D> registry;
	return registry;
}

RID NavigationServer2D::source_geometry_parser_create() {
	return get_geometry_parsers().create();
}

void NavigationServer2D::source_geometry_parser_set_callback(RID p_parser, const Callable &p_callback) {
	get_geometry_parsers().set_callback(p_parser, p_callback);
}

void NavigationServer2D::free_rid(RID p_rid) {
	get_geometry_parsers().free(p_rid);
}

Vector<Vector2> NavigationServer2D::_map_get_path_bind_compat(RID p_map, const Vector2 &p_origin, const Vector2 &p_destination, bool p_optimize, uint32_t p_navigation_layers) const {
	return const_cast<NavigationServer2D *>(this)->map_get_path(p_map, p_origin, p_destination, p_optimize, p_navigation_layers);
}

void NavigationServer2D::_query_path_bind_compat(const Ref<NavigationPathQueryParameters2D> &p_parameters, const Ref<NavigationPathQueryResult2D> &p_result) const {
	const_cast<NavigationServer2D *>(this)->query_path(p_parameters, p_result, Callable());
}

NavigationServer2D::NavigationServer2D() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;

	using navigation_server_detail::define_setting;
	define_setting("navigation/2d/default_cell_size", 1.0, "0.001,100,0.001,or_greater", true);
	define_setting("navigation/2d/use_edge_connections", true);
	define_setting("navigation/2d/merge_rasterizer_cell_scale", 1.0, "0.001,1,0.001,or_greater");
	define_setting("navigation/2d/default_edge_connection_margin", 1.0, "0.01,10,0.001,or_greater", true);
	define_setting("navigation/2d/default_link_connection_radius", 4.0, "0.01,10,0.001,or_greater", true);

#define NAVIGATION_2D_LOAD(m_type, m_group, m_name, m_default) \
	debug_##m_group##_##m_name = m_type(define_setting("debug/shapes/" #m_group "/2d/" #m_name, m_default));
	NAVIGATION_2D_NAVIGATION_DEBUG_VALUES(NAVIGATION_2D_LOAD)
	debug_navigation_enable_link_connections = bool(define_setting("debug/shapes/navigation/2d/enable_link_connections", true));
	NAVIGATION_2D_AGENT_PATH_DEBUG_VALUES(NAVIGATION_2D_LOAD)
	debug_navigation_agent_path_point_size = float(define_setting("debug/shapes/navigation/2d/agent_path_point_size", 4.0, "0.01,10,0.001,or_greater"));
	NAVIGATION_2D_AVOIDANCE_DEBUG_VALUES(NAVIGATION_2D_LOAD)
#undef NAVIGATION_2D_LOAD
}

NavigationServer2D::~NavigationServer2D() {
	// A stray second server must not unregister the live server's parsers.
	if (singleton != this) {
		return;
	}
	singleton = nullptr;
	get_geometry_parsers().clear();
}

void NavigationServer2D::_bind_methods() {
	NAVIGATION_SERVER_2D_BIND(NavigationServer2D)
	ClassDB::bind_method(D_METHOD("set_debug_enabled", "enabled"), &NavigationServer2D::set_debug_enabled);
	ClassDB::bind_method(D_METHOD("get_debug_enabled"), &NavigationServer2D::get_debug_enabled);

	navigation_server_detail::bind_signals(get_class_static());

	NAVIGATION_SERVER_2D_BIND_LAST(NavigationServer2D)
	navigation_server_detail::bind_process_info_constants(get_class_static());

	ClassDB::bind_compatibility_method(D_METHOD("map_get_path", "map", "origin", "destination", "optimize", "navigation_layers"), &NavigationServer2D::_map_get_path_bind_compat, 1);
	ClassDB::bind_compatibility_method(D_METHOD("query_path", "parameters", "result"), &NavigationServer2D::_query_path_bind_compat);
}
