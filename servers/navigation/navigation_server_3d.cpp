#include "servers/navigation/navigation_server_3d.h"

#include "core/config/project_settings.h"

NavigationServer3D *NavigationServer3D::singleton = nullptr;

NavigationGeometryParserRegistry<NavMeshGeometryParser3D> &NavigationServer3D::get_geometry_parsers() {
	static NavigationGeometryParserRegistry<NavMeshGeometryParser3D> registry;
	return registry;
}

RID NavigationServer3D::source_geometry_parser_create() {
	return get_geometry_parsers().create();
}

void NavigationServer3D::source_geometry_parser_set_callback(RID p_parser, const Callable &p_callback) {
	get_geometry_parsers().set_callback(p_parser, p_callback);
}

void NavigationServer3D::free_rid(RID p_rid) {
	get_geometry_parsers().free(p_rid);
}

void NavigationServer3D::set_debug_navigation_agent_path_point_size(float p_size) {
	debug_navigation_agent_path_point_size = float(MAX(0.1, double(p_size)));
}

Vector<Vector3> NavigationServer3D::_map_get_path_bind_compat(RID p_map, const Vector3 &p_origin, const Vector3 &p_destination, bool p_optimize, uint32_t p_navigation_layers) const {
	return const_cast<NavigationServer3D *>(this)->map_get_path(p_map, p_origin, p_destination, p_optimize, p_navigation_layers);
}

void NavigationServer3D::_query_path_bind_compat(const Ref<NavigationPathQueryParameters3D> &p_parameters, const Ref<NavigationPathQueryResult3D> &p_result) const {
	const_cast<NavigationServer3D *>(this)->query_path(p_parameters, p_result, Callable());
}

NavigationServer3D::NavigationServer3D() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;

	using navigation_server_detail::define_setting;
	define_setting("navigation/3d/default_cell_size", 0.25, "0.001,100,0.001,or_greater", true);
	define_setting("navigation/3d/default_cell_height", 0.25, "0.001,100,0.001,or_greater", true);
	define_setting("navigation/3d/default_up", Vector3(0, 1, 0));
	define_setting("navigation/3d/merge_rasterizer_cell_scale", 1.0, "0.001,1,0.001,or_greater");
	define_setting("navigation/3d/use_edge_connections", true);
	define_setting("navigation/3d/default_edge_connection_margin", 0.25, "0.01,10,0.001,or_greater", true);
	define_setting("navigation/3d/default_link_connection_radius", 1.0, "0.01,10,0.001,or_greater", true);

	navigation_server_detail::migrate_shared_debug_settings();

#define NAVIGATION_3D_LOAD(m_type, m_group, m_name, m_default, m_after) \
	debug_##m_group##_##m_name = m_type(define_setting("debug/shapes/" #m_group "/3d/" #m_name, m_default));
	NAVIGATION_3D_NAVIGATION_DEBUG_VALUES(NAVIGATION_3D_LOAD)
	// Stored as read: the setter's floor does not apply to the project value.
	debug_navigation_agent_path_point_size = float(define_setting("debug/shapes/navigation/3d/agent_path_point_size", 4.0, "0.01,10,0.001,or_greater"));
	NAVIGATION_3D_AVOIDANCE_DEBUG_VALUES(NAVIGATION_3D_LOAD)
#undef NAVIGATION_3D_LOAD
}

NavigationServer3D::~NavigationServer3D() {
	// A stray second server must not unregister the live server's parsers.
	if (singleton != this) {
		return;
	}
	singleton = nullptr;
	get_geometry_parsers().clear();
}

void NavigationServer3D::_bind_methods() {
	NAVIGATION_SERVER_3D_BIND(NavigationServer3D)
	ClassDB::bind_method(D_METHOD("set_debug_enabled", "enabled"), &NavigationServer3D::set_debug_enabled);
	ClassDB::bind_method(D_METHOD("get_debug_enabled"), &NavigationServer3D::get_debug_enabled);

	navigation_server_detail::bind_signals(get_class_static());

	NAVIGATION_SERVER_3D_BIND_LAST(NavigationServer3D)
	navigation_server_detail::bind_process_info_constants(get_class_static());

	ClassDB::bind_compatibility_method(D_METHOD("map_get_path", "map", "origin", "destination", "optimize", "navigation_layers"), &NavigationServer3D::_map_get_path_bind_compat, 1);
	ClassDB::bind_compatibility_method(D_METHOD("query_path", "parameters", "result"), &NavigationServer3D::_query_path_bind_compat);
}
