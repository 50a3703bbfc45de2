#include "scene/resources/world_2d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/rendering/rendering_server.h"

World2D::World2D() {
	canvas = RenderingServer::get_singleton()->canvas_create();
}

World2D::~World2D() {
	// Each server frees what is its own: a server already gone leaves its
	// objects (and those of the servers after it) behind.
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free(canvas);
	if (space.is_valid()) {
		ERR_FAIL_NULL(PhysicsServer2D::get_singleton());
		PhysicsServer2D::get_singleton()->free_rid(space);
	}
}

RID World2D::get_space() const {
	if (!space.is_valid()) {
		PhysicsServer2D *ps = PhysicsServer2D::get_singleton();
		const ProjectSettings *settings = ProjectSettings::get_singleton();
		space = ps->space_create();
		ps->space_set_active(space, true);
		ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_GRAVITY, settings->get_setting_with_override("physics/2d/default_gravity"));
		ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_GRAVITY_VECTOR, settings->get_setting_with_override("physics/2d/default_gravity_vector"));
		ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_LINEAR_DAMP, settings->get_setting_with_override("physics/2d/default_linear_damp"));
		ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_ANGULAR_DAMP, settings->get_setting_with_override("physics/2d/default_angular_damp"));
	}
	return space;
}

PhysicsDirectSpaceState2D *World2D::get_direct_space_state() {
	return PhysicsServer2D::get_singleton()->space_get_direct_state(get_space());
}

void World2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_canvas"), &World2D::get_canvas);
	ClassDB::bind_method(D_METHOD("get_space"), &World2D::get_space);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World2D::get_direct_space_state);

	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "canvas", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), StringName(), "get_canvas");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "space", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), StringName(), "get_space");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "direct_space_state", PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState2D", PROPERTY_USAGE_NONE), StringName(), "get_direct_space_state");
}
