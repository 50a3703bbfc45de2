#include "servers/physics_2d/physics_server_2d.h"

#include "core/config/project_settings.h"
#include "core/variant/dictionary.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"

Object *PhysicsDirectBodyState2D::get_contact_collider_object(int p_contact_idx) const {
	return ObjectDB::get_instance(get_contact_collider_id(p_contact_idx));
}

void PhysicsDirectBodyState2D::integrate_forces() {
	// The getters are called in a fixed order (an implementation may count
	// on it); gravity goes in before damping, so damping scales it too.
	const real_t step = get_step();
	Vector2 lv = get_linear_velocity();
	lv += get_total_gravity() * step;
	real_t av = get_angular_velocity();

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

void PhysicsDirectBodyState2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_total_gravity"), &PhysicsDirectBodyState2D::get_total_gravity);
	ClassDB::bind_method(D_METHOD("get_total_linear_damp"), &PhysicsDirectBodyState2D::get_total_linear_damp);
	ClassDB::bind_method(D_METHOD("get_total_angular_damp"), &PhysicsDirectBodyState2D::get_total_angular_damp);
	ClassDB::bind_method(D_METHOD("get_center_of_mass"), &PhysicsDirectBodyState2D::get_center_of_mass);
	ClassDB::bind_method(D_METHOD("get_center_of_mass_local"), &PhysicsDirectBodyState2D::get_center_of_mass_local);
	ClassDB::bind_method(D_METHOD("get_inverse_mass"), &PhysicsDirectBodyState2D::get_inverse_mass);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia"), &PhysicsDirectBodyState2D::get_inverse_inertia);
	ClassDB::bind_method(D_METHOD("set_linear_velocity", "velocity"), &PhysicsDirectBodyState2D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &PhysicsDirectBodyState2D::get_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_angular_velocity", "velocity"), &PhysicsDirectBodyState2D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &PhysicsDirectBodyState2D::get_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &PhysicsDirectBodyState2D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsDirectBodyState2D::get_transform);
	ClassDB::bind_method(D_METHOD("get_velocity_at_local_position", "local_position"), &PhysicsDirectBodyState2D::get_velocity_at_local_position);
	ClassDB::bind_method(D_METHOD("apply_central_impulse", "impulse"), &PhysicsDirectBodyState2D::apply_central_impulse);
	ClassDB::bind_method(D_METHOD("apply_torque_impulse", "impulse"), &PhysicsDirectBodyState2D::apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("apply_impulse", "impulse", "position"), &PhysicsDirectBodyState2D::apply_impulse, Vector2());
	ClassDB::bind_method(D_METHOD("apply_central_force", "force"), &PhysicsDirectBodyState2D::apply_central_force, Vector2());
	ClassDB::bind_method(D_METHOD("apply_force", "force", "position"), &PhysicsDirectBodyState2D::apply_force, Vector2());
	ClassDB::bind_method(D_METHOD("apply_torque", "torque"), &PhysicsDirectBodyState2D::apply_torque);
	ClassDB::bind_method(D_METHOD("add_constant_central_force", "force"), &PhysicsDirectBodyState2D::add_constant_central_force, Vector2());
	ClassDB::bind_method(D_METHOD("add_constant_force", "force", "position"), &PhysicsDirectBodyState2D::add_constant_force, Vector2());
	ClassDB::bind_method(D_METHOD("add_constant_torque", "torque"), &PhysicsDirectBodyState2D::add_constant_torque);
	ClassDB::bind_method(D_METHOD("set_constant_force", "force"), &PhysicsDirectBodyState2D::set_constant_force);
	ClassDB::bind_method(D_METHOD("get_constant_force"), &PhysicsDirectBodyState2D::get_constant_force);
	ClassDB::bind_method(D_METHOD("set_constant_torque", "torque"), &PhysicsDirectBodyState2D::set_constant_torque);
	ClassDB::bind_method(D_METHOD("get_constant_torque"), &PhysicsDirectBodyState2D::get_constant_torque);
	ClassDB::bind_method(D_METHOD("set_sleep_state", "enabled"), &PhysicsDirectBodyState2D::set_sleep_state);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &PhysicsDirectBodyState2D::is_sleeping);
	ClassDB::bind_method(D_METHOD("set_collision_layer", "layer"), &PhysicsDirectBodyState2D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &PhysicsDirectBodyState2D::get_collision_layer);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "mask"), &PhysicsDirectBodyState2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsDirectBodyState2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("get_contact_count"), &PhysicsDirectBodyState2D::get_contact_count);
	ClassDB::bind_method(D_METHOD("get_contact_local_position", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_local_position);
	ClassDB::bind_method(D_METHOD("get_contact_local_normal", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_local_normal);
	ClassDB::bind_method(D_METHOD("get_contact_local_shape", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_local_shape);
	ClassDB::bind_method(D_METHOD("get_contact_local_velocity_at_position", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_local_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_collider);
	ClassDB::bind_method(D_METHOD("get_contact_collider_position", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_collider_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider_id", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_collider_id);
	ClassDB::bind_method(D_METHOD("get_contact_collider_object", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_collider_object);
	ClassDB::bind_method(D_METHOD("get_contact_collider_shape", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_collider_shape);
	ClassDB::bind_method(D_METHOD("get_contact_collider_velocity_at_position", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_collider_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_impulse", "contact_idx"), &PhysicsDirectBodyState2D::get_contact_impulse);
	ClassDB::bind_method(D_METHOD("get_step"), &PhysicsDirectBodyState2D::get_step);
	ClassDB::bind_method(D_METHOD("integrate_forces"), &PhysicsDirectBodyState2D::integrate_forces);
	ClassDB::bind_method(D_METHOD("get_space_state"), &PhysicsDirectBodyState2D::get_space_state);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "step"), StringName(), "get_step");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "inverse_mass"), StringName(), "get_inverse_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "inverse_inertia"), StringName(), "get_inverse_inertia");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_angular_damp"), StringName(), "get_total_angular_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_linear_damp"), StringName(), "get_total_linear_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "total_gravity"), StringName(), "get_total_gravity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "center_of_mass"), StringName(), "get_center_of_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "center_of_mass_local"), StringName(), "get_center_of_mass_local");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "sleeping"), "set_sleep_state", "is_sleeping");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "transform"), "set_transform", "get_transform");
}

// The six virtual queries are native only; scripts reach them through the
// query objects.
void PhysicsDirectSpaceState2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point", "parameters", "max_results"), &PhysicsDirectSpaceState2D::_intersect_point, 32);
	ClassDB::bind_method(D_METHOD("intersect_ray", "parameters"), &PhysicsDirectSpaceState2D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape", "parameters", "max_results"), &PhysicsDirectSpaceState2D::_intersect_shape, 32);
	ClassDB::bind_method(D_METHOD("cast_motion", "parameters"), &PhysicsDirectSpaceState2D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape", "parameters", "max_results"), &PhysicsDirectSpaceState2D::_collide_shape, 32);
	ClassDB::bind_method(D_METHOD("get_rest_info", "parameters"), &PhysicsDirectSpaceState2D::_get_rest_info);
}

PhysicsServer2D *PhysicsServer2D::singleton = nullptr;

void PhysicsServer2D::_bind_methods() {
	PHYSICS_SERVER_2D_BIND(PhysicsServer2D);

	const StringName cls = get_class_static();
#define BIND_PS2D_CONSTANT(m_enum, m_constant) ClassDB::bind_integer_constant(cls, #m_enum, #m_constant, m_constant)
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_CONTACT_RECYCLE_RADIUS);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_CONTACT_MAX_SEPARATION);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_CONTACT_DEFAULT_BIAS);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_BODY_TIME_TO_SLEEP);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS);
	BIND_PS2D_CONSTANT(SpaceParameter, SPACE_PARAM_SOLVER_ITERATIONS);

	BIND_PS2D_CONSTANT(ShapeType, SHAPE_WORLD_BOUNDARY);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_SEPARATION_RAY);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_SEGMENT);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_CIRCLE);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_RECTANGLE);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_CAPSULE);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_CONVEX_POLYGON);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_CONCAVE_POLYGON);
	BIND_PS2D_CONSTANT(ShapeType, SHAPE_CUSTOM);

	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_GRAVITY_OVERRIDE_MODE);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_GRAVITY);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_GRAVITY_VECTOR);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_GRAVITY_IS_POINT);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_LINEAR_DAMP);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_ANGULAR_DAMP);
	BIND_PS2D_CONSTANT(AreaParameter, AREA_PARAM_PRIORITY);

	BIND_PS2D_CONSTANT(AreaSpaceOverrideMode, AREA_SPACE_OVERRIDE_DISABLED);
	BIND_PS2D_CONSTANT(AreaSpaceOverrideMode, AREA_SPACE_OVERRIDE_COMBINE);
	BIND_PS2D_CONSTANT(AreaSpaceOverrideMode, AREA_SPACE_OVERRIDE_COMBINE_REPLACE);
	BIND_PS2D_CONSTANT(AreaSpaceOverrideMode, AREA_SPACE_OVERRIDE_REPLACE);
	BIND_PS2D_CONSTANT(AreaSpaceOverrideMode, AREA_SPACE_OVERRIDE_REPLACE_COMBINE);

	BIND_PS2D_CONSTANT(BodyMode, BODY_MODE_STATIC);
	BIND_PS2D_CONSTANT(BodyMode, BODY_MODE_KINEMATIC);
	BIND_PS2D_CONSTANT(BodyMode, BODY_MODE_RIGID);
	BIND_PS2D_CONSTANT(BodyMode, BODY_MODE_RIGID_LINEAR);

	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_BOUNCE);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_FRICTION);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_MASS);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_INERTIA);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_CENTER_OF_MASS);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_GRAVITY_SCALE);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_LINEAR_DAMP_MODE);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_ANGULAR_DAMP_MODE);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_LINEAR_DAMP);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_ANGULAR_DAMP);
	BIND_PS2D_CONSTANT(BodyParameter, BODY_PARAM_MAX);

	BIND_PS2D_CONSTANT(BodyDampMode, BODY_DAMP_MODE_COMBINE);
	BIND_PS2D_CONSTANT(BodyDampMode, BODY_DAMP_MODE_REPLACE);

	BIND_PS2D_CONSTANT(BodyState, BODY_STATE_TRANSFORM);
	BIND_PS2D_CONSTANT(BodyState, BODY_STATE_LINEAR_VELOCITY);
	BIND_PS2D_CONSTANT(BodyState, BODY_STATE_ANGULAR_VELOCITY);
	BIND_PS2D_CONSTANT(BodyState, BODY_STATE_SLEEPING);
	BIND_PS2D_CONSTANT(BodyState, BODY_STATE_CAN_SLEEP);

	BIND_PS2D_CONSTANT(JointType, JOINT_TYPE_PIN);
	BIND_PS2D_CONSTANT(JointType, JOINT_TYPE_GROOVE);
	BIND_PS2D_CONSTANT(JointType, JOINT_TYPE_DAMPED_SPRING);
	BIND_PS2D_CONSTANT(JointType, JOINT_TYPE_MAX);

	BIND_PS2D_CONSTANT(JointParam, JOINT_PARAM_BIAS);
	BIND_PS2D_CONSTANT(JointParam, JOINT_PARAM_MAX_BIAS);
	BIND_PS2D_CONSTANT(JointParam, JOINT_PARAM_MAX_FORCE);

	BIND_PS2D_CONSTANT(PinJointParam, PIN_JOINT_SOFTNESS);
	BIND_PS2D_CONSTANT(PinJointParam, PIN_JOINT_LIMIT_UPPER);
	BIND_PS2D_CONSTANT(PinJointParam, PIN_JOINT_LIMIT_LOWER);
	BIND_PS2D_CONSTANT(PinJointParam, PIN_JOINT_MOTOR_TARGET_VELOCITY);

	BIND_PS2D_CONSTANT(PinJointFlag, PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED);
	BIND_PS2D_CONSTANT(PinJointFlag, PIN_JOINT_FLAG_MOTOR_ENABLED);

	BIND_PS2D_CONSTANT(DampedSpringParam, DAMPED_SPRING_REST_LENGTH);
	BIND_PS2D_CONSTANT(DampedSpringParam, DAMPED_SPRING_STIFFNESS);
	BIND_PS2D_CONSTANT(DampedSpringParam, DAMPED_SPRING_DAMPING);

	BIND_PS2D_CONSTANT(CCDMode, CCD_MODE_DISABLED);
	BIND_PS2D_CONSTANT(CCDMode, CCD_MODE_CAST_RAY);
	BIND_PS2D_CONSTANT(CCDMode, CCD_MODE_CAST_SHAPE);

	BIND_PS2D_CONSTANT(AreaBodyStatus, AREA_BODY_ADDED);
	BIND_PS2D_CONSTANT(AreaBodyStatus, AREA_BODY_REMOVED);

	BIND_PS2D_CONSTANT(ProcessInfo, INFO_ACTIVE_OBJECTS);
	BIND_PS2D_CONSTANT(ProcessInfo, INFO_COLLISION_PAIRS);
	BIND_PS2D_CONSTANT(ProcessInfo, INFO_ISLAND_COUNT);
#undef BIND_PS2D_CONSTANT
}

namespace {

// The engine's 2D physics settings, defined by every server's constructor.
// A value already set is kept, so a second server changes nothing.
const PhysicsSettingDef SETTINGS_2D[] = {
	{ "physics/2d/default_gravity", Variant::FLOAT, 980.0, "-4096,4096,0.001,or_less,or_greater,suffix:px/s\u00b2", true },
	{ "physics/2d/default_gravity_vector", Variant::VECTOR2, 1.0, "-10,10,0.001,or_less,or_greater", true },
	{ "physics/2d/default_linear_damp", Variant::FLOAT, 0.1, "-1,100,0.001,or_greater", false },
	{ "physics/2d/default_angular_damp", Variant::FLOAT, 1.0, "-1,100,0.001,or_greater", false },
	{ "physics/2d/sleep_threshold_linear", Variant::FLOAT, 2.0, "0,10,0.001,or_greater", false },
	{ "physics/2d/sleep_threshold_angular", Variant::FLOAT, 8.0 * Math_PI / 180.0, "0,90,0.1,radians_as_degrees", false },
	{ "physics/2d/time_before_sleep", Variant::FLOAT, 0.5, "0,5,0.01,or_greater,suffix:s", false },
	{ "physics/2d/solver/solver_iterations", Variant::INT, 16, "1,32,1,or_greater", false },
	{ "physics/2d/solver/contact_recycle_radius", Variant::FLOAT, 1.0, "0,10,0.01,or_greater", false },
	{ "physics/2d/solver/contact_max_separation", Variant::FLOAT, 1.5, "0,10,0.01,or_greater", false },
	{ "physics/2d/solver/contact_max_allowed_penetration", Variant::FLOAT, 0.3, "0.01,10,0.01,or_greater", false },
	{ "physics/2d/solver/default_contact_bias", Variant::FLOAT, 0.8, "0,1,0.01", false },
	{ "physics/2d/solver/default_constraint_bias", Variant::FLOAT, 0.2, "0,1,0.01", false },
};

} // namespace

PhysicsServer2D::PhysicsServer2D() {
	singleton = this;
	physics_define_settings(SETTINGS_2D, std::size(SETTINGS_2D));
}

PhysicsServer2D::~PhysicsServer2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

PhysicsServer2DManager *PhysicsServer2DManager::singleton = nullptr;
const char *const PhysicsServer2DManager::engine_setting_key = "physics/2d/physics_engine";

void PhysicsServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer2DManager::set_default_server);
}

PhysicsServer2D *PhysicsServer2DManager::new_default_server() {
	return physics_server_cast<PhysicsServer2D>(registry.create_default(FUNCTION_STR));
}

PhysicsServer2D *PhysicsServer2DManager::new_server(const String &p_name) {
	return physics_server_cast<PhysicsServer2D>(registry.create_named(p_name, FUNCTION_STR));
}

PhysicsServer2DManager::PhysicsServer2DManager() :
		registry(engine_setting_key) {
	singleton = this;
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
