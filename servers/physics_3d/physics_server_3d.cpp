#include "servers/physics_3d/physics_server_3d.h"

#include "core/config/project_settings.h"
#include "core/variant/dictionary.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"

Object *PhysicsDirectBodyState3D::get_contact_collider_object(int p_contact_idx) const {
	return ObjectDB::get_instance(get_contact_collider_id(p_contact_idx));
}

void PhysicsDirectBodyState3D::integrate_forces() {
	// The getters are called in a fixed order (an implementation may count
	// on it), the same as in 2D; gravity goes in before damping.
	const real_t step = get_step();
	Vector3 lv = get_linear_velocity();
	lv += get_total_gravity() * step;
	Vector3 av = get_angular_velocity();

	real_t linear_factor = 1.0f - get_total_linear_damp() * step;
	if (linear_factor < 0) {
		linear_factor = 0;
	}
	lv *= linear_factor;
	real_t angular_factor = 1.0f - get_total_angular_damp() * step;
	if (angular_factor < 0) {
		angular_factor = 0;
	}
	av *= angular_factor;

	set_linear_velocity(lv);
	set_angular_velocity(av);
}

void PhysicsDirectBodyState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_total_gravity"), &PhysicsDirectBodyState3D::get_total_gravity);
	ClassDB::bind_method(D_METHOD("get_total_linear_damp"), &PhysicsDirectBodyState3D::get_total_linear_damp);
	ClassDB::bind_method(D_METHOD("get_total_angular_damp"), &PhysicsDirectBodyState3D::get_total_angular_damp);
	ClassDB::bind_method(D_METHOD("get_center_of_mass"), &PhysicsDirectBodyState3D::get_center_of_mass);
	ClassDB::bind_method(D_METHOD("get_center_of_mass_local"), &PhysicsDirectBodyState3D::get_center_of_mass_local);
	ClassDB::bind_method(D_METHOD("get_principal_inertia_axes"), &PhysicsDirectBodyState3D::get_principal_inertia_axes);
	ClassDB::bind_method(D_METHOD("get_inverse_mass"), &PhysicsDirectBodyState3D::get_inverse_mass);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia"), &PhysicsDirectBodyState3D::get_inverse_inertia);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia_tensor"), &PhysicsDirectBodyState3D::get_inverse_inertia_tensor);
	ClassDB::bind_method(D_METHOD("set_linear_velocity", "velocity"), &PhysicsDirectBodyState3D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &PhysicsDirectBodyState3D::get_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_angular_velocity", "velocity"), &PhysicsDirectBodyState3D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &PhysicsDirectBodyState3D::get_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &PhysicsDirectBodyState3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsDirectBodyState3D::get_transform);
	ClassDB::bind_method(D_METHOD("get_velocity_at_local_position", "local_position"), &PhysicsDirectBodyState3D::get_velocity_at_local_position);
	ClassDB::bind_method(D_METHOD("apply_central_impulse", "impulse"), &PhysicsDirectBodyState3D::apply_central_impulse, Vector3());
	ClassDB::bind_method(D_METHOD("apply_impulse", "impulse", "position"), &PhysicsDirectBodyState3D::apply_impulse, Vector3());
	ClassDB::bind_method(D_METHOD("apply_torque_impulse", "impulse"), &PhysicsDirectBodyState3D::apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("apply_central_force", "force"), &PhysicsDirectBodyState3D::apply_central_force, Vector3());
	ClassDB::bind_method(D_METHOD("apply_force", "force", "position"), &PhysicsDirectBodyState3D::apply_force, Vector3());
	ClassDB::bind_method(D_METHOD("apply_torque", "torque"), &PhysicsDirectBodyState3D::apply_torque);
	ClassDB::bind_method(D_METHOD("add_constant_central_force", "force"), &PhysicsDirectBodyState3D::add_constant_central_force, Vector3());
	ClassDB::bind_method(D_METHOD("add_constant_force", "force", "position"), &PhysicsDirectBodyState3D::add_constant_force, Vector3());
	ClassDB::bind_method(D_METHOD("add_constant_torque", "torque"), &PhysicsDirectBodyState3D::add_constant_torque);
	ClassDB::bind_method(D_METHOD("set_constant_force", "force"), &PhysicsDirectBodyState3D::set_constant_force);
	ClassDB::bind_method(D_METHOD("get_constant_force"), &PhysicsDirectBodyState3D::get_constant_force);
	ClassDB::bind_method(D_METHOD("set_constant_torque", "torque"), &PhysicsDirectBodyState3D::set_constant_torque);
	ClassDB::bind_method(D_METHOD("get_constant_torque"), &PhysicsDirectBodyState3D::get_constant_torque);
	ClassDB::bind_method(D_METHOD("set_sleep_state", "enabled"), &PhysicsDirectBodyState3D::set_sleep_state);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &PhysicsDirectBodyState3D::is_sleeping);
	ClassDB::bind_method(D_METHOD("set_collision_layer", "layer"), &PhysicsDirectBodyState3D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &PhysicsDirectBodyState3D::get_collision_layer);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "mask"), &PhysicsDirectBodyState3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsDirectBodyState3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("get_contact_count"), &PhysicsDirectBodyState3D::get_contact_count);
	ClassDB::bind_method(D_METHOD("get_contact_local_position", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_local_position);
	ClassDB::bind_method(D_METHOD("get_contact_local_normal", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_local_normal);
	ClassDB::bind_method(D_METHOD("get_contact_impulse", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_impulse);
	ClassDB::bind_method(D_METHOD("get_contact_local_shape", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_local_shape);
	ClassDB::bind_method(D_METHOD("get_contact_local_velocity_at_position", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_local_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_collider);
	ClassDB::bind_method(D_METHOD("get_contact_collider_position", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_collider_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider_id", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_collider_id);
	ClassDB::bind_method(D_METHOD("get_contact_collider_object", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_collider_object);
	ClassDB::bind_method(D_METHOD("get_contact_collider_shape", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_collider_shape);
	ClassDB::bind_method(D_METHOD("get_contact_collider_velocity_at_position", "contact_idx"), &PhysicsDirectBodyState3D::get_contact_collider_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_step"), &PhysicsDirectBodyState3D::get_step);
	ClassDB::bind_method(D_METHOD("integrate_forces"), &PhysicsDirectBodyState3D::integrate_forces);
	ClassDB::bind_method(D_METHOD("get_space_state"), &PhysicsDirectBodyState3D::get_space_state);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "step"), StringName(), "get_step");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "inverse_mass"), StringName(), "get_inverse_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_angular_damp"), StringName(), "get_total_angular_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_linear_damp"), StringName(), "get_total_linear_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "inverse_inertia"), StringName(), "get_inverse_inertia");
	ClassDB::add_property(cls, PropertyInfo(Variant::BASIS, "inverse_inertia_tensor"), StringName(), "get_inverse_inertia_tensor");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "total_gravity"), StringName(), "get_total_gravity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "center_of_mass"), StringName(), "get_center_of_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "center_of_mass_local"), StringName(), "get_center_of_mass_local");
	ClassDB::add_property(cls, PropertyInfo(Variant::BASIS, "principal_inertia_axes"), StringName(), "get_principal_inertia_axes");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "sleeping"), "set_sleep_state", "is_sleeping");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "transform"), "set_transform", "get_transform");
}

// The seven virtual queries are native only; scripts reach them through the
// query objects.
void PhysicsDirectSpaceState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point", "parameters", "max_results"), &PhysicsDirectSpaceState3D::_intersect_point, 32);
	ClassDB::bind_method(D_METHOD("intersect_ray", "parameters"), &PhysicsDirectSpaceState3D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape", "parameters", "max_results"), &PhysicsDirectSpaceState3D::_intersect_shape, 32);
	ClassDB::bind_method(D_METHOD("cast_motion", "parameters"), &PhysicsDirectSpaceState3D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape", "parameters", "max_results"), &PhysicsDirectSpaceState3D::_collide_shape, 32);
	ClassDB::bind_method(D_METHOD("get_rest_info", "parameters"), &PhysicsDirectSpaceState3D::_get_rest_info);
}

void PhysicsServer3DRenderingServerHandler::set_vertex(int p_vertex_id, const Vector3 &p_vertex) {
	_vxvirtual__set_vertex_call(p_vertex_id, p_vertex);
}

void PhysicsServer3DRenderingServerHandler::set_normal(int p_vertex_id, const Vector3 &p_normal) {
	_vxvirtual__set_normal_call(p_vertex_id, p_normal);
}

void PhysicsServer3DRenderingServerHandler::set_aabb(const AABB &p_aabb) {
	_vxvirtual__set_aabb_call(p_aabb);
}

void PhysicsServer3DRenderingServerHandler::_bind_methods() {
	VXVIRTUAL_BIND(_set_vertex, "vertex_id", "vertex");
	VXVIRTUAL_BIND(_set_normal, "vertex_id", "normal");
	VXVIRTUAL_BIND(_set_aabb, "aabb");
	ClassDB::bind_method(D_METHOD("set_vertex", "vertex_id", "vertex"), &PhysicsServer3DRenderingServerHandler::set_vertex);
	ClassDB::bind_method(D_METHOD("set_normal", "vertex_id", "normal"), &PhysicsServer3DRenderingServerHandler::set_normal);
	ClassDB::bind_method(D_METHOD("set_aabb", "aabb"), &PhysicsServer3DRenderingServerHandler::set_aabb);
}

PhysicsServer3D *PhysicsServer3D::singleton = nullptr;

namespace {

struct EnumConstant {
	const char *name;
	int64_t value;
};

void bind_enum_constants(const StringName &p_class, const char *p_enum, const EnumConstant *p_constants, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		ClassDB::bind_integer_constant(p_class, p_enum, p_constants[i].name, p_constants[i].value);
	}
}

} // namespace

void PhysicsServer3D::_bind_methods() {
	const StringName cls = get_class_static();
#define PS3D_CONSTANT(m_name, m_value) { #m_name, m_value },
#define PHYSICS_SERVER_BIND_ENUM(m_enum)                                                      \
	do {                                                                                      \
		static const EnumConstant constants[] = { PS3D_ENUM_##m_enum(PS3D_CONSTANT) };        \
		bind_enum_constants(cls, #m_enum, constants, std::size(constants));                   \
	} while (false)
	PHYSICS_SERVER_3D_BIND(PhysicsServer3D);
#undef PHYSICS_SERVER_BIND_ENUM
#undef PS3D_CONSTANT
}

RID PhysicsServer3D::shape_create(ShapeType p_type) {
	switch (p_type) {
		case SHAPE_WORLD_BOUNDARY:
			return world_boundary_shape_create();
		case SHAPE_SEPARATION_RAY:
			return separation_ray_shape_create();
		case SHAPE_SPHERE:
			return sphere_shape_create();
		case SHAPE_BOX:
			return box_shape_create();
		case SHAPE_CAPSULE:
			return capsule_shape_create();
		case SHAPE_CYLINDER:
			return cylinder_shape_create();
		case SHAPE_CONVEX_POLYGON:
			return convex_polygon_shape_create();
		case SHAPE_CONCAVE_POLYGON:
			return concave_polygon_shape_create();
		case SHAPE_HEIGHTMAP:
			return heightmap_shape_create();
		case SHAPE_CUSTOM:
			return custom_shape_create();
		default:
			// Soft bodies have no standalone shape; anything else is no type.
			return RID();
	}
}

namespace {

// The engine's 3D physics settings, defined by every server's constructor.
// A value already set is kept, so a second server changes nothing.
const PhysicsSettingDef SETTINGS_3D[] = {
	{ "physics/3d/default_gravity", Variant::FLOAT, 9.8, "-32,32,0.001,or_less,or_greater,suffix:m/s\u00b2", true },
	{ "physics/3d/default_gravity_vector", Variant::VECTOR3, -1.0, "-10,10,0.001,or_less,or_greater", true },
	{ "physics/3d/default_linear_damp", Variant::FLOAT, 0.1, "0,100,0.001,or_greater", false },
	{ "physics/3d/default_angular_damp", Variant::FLOAT, 0.1, "0,100,0.001,or_greater", false },
	{ "physics/3d/sleep_threshold_linear", Variant::FLOAT, 0.1, "0,1,0.001,or_greater", false },
	{ "physics/3d/sleep_threshold_angular", Variant::FLOAT, 8.0 * Math_PI / 180.0, "0,90,0.1,radians_as_degrees", false },
	{ "physics/3d/time_before_sleep", Variant::FLOAT, 0.5, "0,5,0.01,or_greater", false },
	{ "physics/3d/solver/solver_iterations", Variant::INT, 16, "1,32,1,or_greater", false },
	{ "physics/3d/solver/contact_recycle_radius", Variant::FLOAT, 0.01, "0,0.1,0.001,or_greater", false },
	{ "physics/3d/solver/contact_max_separation", Variant::FLOAT, 0.05, "0,0.1,0.001,or_greater", false },
	{ "physics/3d/solver/contact_max_allowed_penetration", Variant::FLOAT, 0.01, "0.001,0.1,0.001,or_greater", false },
	{ "physics/3d/solver/default_contact_bias", Variant::FLOAT, 0.8, "0,1,0.01", false },
};

} // namespace

PhysicsServer3D::PhysicsServer3D() {
	singleton = this;
	physics_define_settings(SETTINGS_3D, std::size(SETTINGS_3D));
}

PhysicsServer3D::~PhysicsServer3D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

PhysicsServer3DManager *PhysicsServer3DManager::singleton = nullptr;
const char *const PhysicsServer3DManager::engine_setting_key = "physics/3d/physics_engine";

void PhysicsServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer3DManager::set_default_server);
}

PhysicsServer3D *PhysicsServer3DManager::new_default_server() {
	return physics_server_cast<PhysicsServer3D>(registry.create_default(FUNCTION_STR));
}

PhysicsServer3D *PhysicsServer3DManager::new_server(const String &p_name) {
	return physics_server_cast<PhysicsServer3D>(registry.create_named(p_name, FUNCTION_STR));
}

PhysicsServer3DManager::PhysicsServer3DManager() :
		registry(engine_setting_key) {
	singleton = this;
}

PhysicsServer3DManager::~PhysicsServer3DManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
