#include "servers/navigation/navigation_server_common.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"

#include <iterator>

namespace navigation_server_detail {

Variant define_setting(const String &p_key, const Variant &p_default, const char *p_range_hint, bool p_basic) {
	if (p_range_hint) {
		return _GLOBAL_DEF(PropertyInfo(Variant::FLOAT, p_key, PROPERTY_HINT_RANGE, p_range_hint, PROPERTY_USAGE_DEFAULT), p_default, false, false, p_basic);
	}
	return _GLOBAL_DEF(p_key, p_default, false, false, p_basic);
}

void migrate_setting(const String &p_old_key, const char *const *p_targets, int p_target_count) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	bool all_present = true;
	for (int i = 0; i < p_target_count; i++) {
		all_present = all_present && settings->has_setting(p_targets[i]);
	}
	if (all_present || !settings->has_setting(p_old_key)) {
		return;
	}
	const Variant value = settings->get_setting_with_override(p_old_key);
	for (int i = 0; i < p_target_count; i++) {
		if (!settings->has_setting(p_targets[i])) {
			settings->set_setting(p_targets[i], value);
		}
	}
	settings->clear(p_old_key);
}

namespace {

struct MigrationStep {
	const char *old_key;
	const char *targets[4];
	int target_count;
};

#define NAV_BOTH(m_group, m_name) { "debug/shapes/" m_group "/" m_name, { "debug/shapes/" m_group "/2d/" m_name, "debug/shapes/" m_group "/3d/" m_name }, 2 }
#define NAV_3D_ONLY(m_name) { "debug/shapes/navigation/" m_name, { "debug/shapes/navigation/3d/" m_name }, 1 }

const MigrationStep migration_steps[] = {
	NAV_BOTH("navigation", "edge_connection_color"),
	NAV_BOTH("navigation", "geometry_edge_color"),
	NAV_BOTH("navigation", "geometry_face_color"),
	NAV_BOTH("navigation", "geometry_edge_disabled_color"),
	NAV_BOTH("navigation", "geometry_face_disabled_color"),
	NAV_BOTH("navigation", "link_connection_color"),
	NAV_BOTH("navigation", "link_connection_disabled_color"),
	NAV_BOTH("navigation", "agent_path_color"),
	NAV_BOTH("navigation", "enable_edge_connections"),
	NAV_3D_ONLY("enable_edge_connections_xray"),
	NAV_BOTH("navigation", "enable_edge_lines"),
	NAV_3D_ONLY("enable_edge_lines_xray"),
	NAV_BOTH("navigation", "enable_geometry_face_random_color"),
	NAV_BOTH("navigation", "enable_link_connections"),
	NAV_3D_ONLY("enable_link_connections_xray"),
	NAV_BOTH("navigation", "enable_agent_paths"),
	NAV_3D_ONLY("enable_agent_paths_xray"),
	NAV_BOTH("navigation", "agent_path_point_size"),
	NAV_BOTH("avoidance", "agents_radius_color"),
	NAV_BOTH("avoidance", "obstacles_radius_color"),
	NAV_BOTH("avoidance", "obstacles_static_face_pushin_color"),
	NAV_BOTH("avoidance", "obstacles_static_edge_pushin_color"),
	NAV_BOTH("avoidance", "obstacles_static_face_pushout_color"),
	NAV_BOTH("avoidance", "obstacles_static_edge_pushout_color"),
	NAV_BOTH("avoidance", "enable_agents_radius"),
	// The one older obstacle switch becomes the radius and static switches of
	// both dimensions in one step, so removing it cannot starve the 3D keys.
	{ "debug/shapes/avoidance/enable_obstacles_radius",
			{ "debug/shapes/avoidance/2d/enable_obstacles_radius", "debug/shapes/avoidance/2d/enable_obstacles_static",
					"debug/shapes/avoidance/3d/enable_obstacles_radius", "debug/shapes/avoidance/3d/enable_obstacles_static" },
			4 },
};

#undef NAV_BOTH
#undef NAV_3D_ONLY

} // namespace

void migrate_shared_debug_settings() {
	for (const MigrationStep &step : migration_steps) {
		migrate_setting(step.old_key, step.targets, step.target_count);
	}
}

void bind_signals(const StringName &p_class) {
	ClassDB::add_signal(p_class, MethodInfo("map_changed", PropertyInfo(Variant::RID, "map")));
	ClassDB::add_signal(p_class, MethodInfo("navigation_debug_changed"));
	ClassDB::add_signal(p_class, MethodInfo("avoidance_debug_changed"));
}

void bind_process_info_constants(const StringName &p_class) {
	static const char *const info_names[] = { "INFO_ACTIVE_MAPS", "INFO_REGION_COUNT", "INFO_AGENT_COUNT", "INFO_LINK_COUNT", "INFO_POLYGON_COUNT",
		"INFO_EDGE_COUNT", "INFO_EDGE_MERGE_COUNT", "INFO_EDGE_CONNECTION_COUNT", "INFO_EDGE_FREE_COUNT", "INFO_OBSTACLE_COUNT" };
	for (int i = 0; i < int(std::size(info_names)); i++) {
		ClassDB::bind_integer_constant(p_class, "ProcessInfo", info_names[i], i);
	}
}

} // namespace navigation_server_detail
