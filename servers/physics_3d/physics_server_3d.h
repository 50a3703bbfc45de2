// The 3D physics interface: what the rest of the engine sees of any 3D physics
// engine. No physics happens here.
//
// Sections:
//   PhysicsDirectBodyState3D   one body's state while the engine hands it out
//   PhysicsDirectSpaceState3D  queries of one space, with their records
//   PhysicsServer3DRenderingServerHandler
//                              receives a soft body's surface from the engine
//   PhysicsServer3D            shapes, spaces, areas, bodies, soft bodies and
//                              joints by RID, frame control, the singleton and
//                              its settings
//   PhysicsServer3DManager     picks the engine at start-up
//
// Ownership: a server owns everything it creates (released with free_rid) and
// the direct-state objects it hands out; callers never free those. The
// singleton is the most recently constructed server and is cleared only by
// the destructor of the server it names, so freeing some other instance (a
// script-made extension, a test object) leaves the live server reachable.
// Threads: the singleton pointer is written only while servers are created
// and destroyed (start-up, shutdown, main thread); which threads may call the
// operations is each implementation's rule.
//
// The server's operations are listed once, in physics_server_3d_ops.txt; the
// declarations and script bindings are generated from that table.
#pragma once

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/type_info.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d_ops.gen.h"
#include "servers/physics_server_registry.h"

class PhysicsDirectSpaceState3D;
class PhysicsRayQueryParameters3D;
class PhysicsShapeQueryParameters3D;
class PhysicsPointQueryParameters3D;
class PhysicsTestMotionParameters3D;
class PhysicsTestMotionResult3D;

class PhysicsDirectBodyState3D : public Object {
	VXCLASS(PhysicsDirectBodyState3D, Object);

protected:
	static void _bind_methods();

public:
	virtual Vector3 get_total_gravity() const = 0;
	virtual real_t get_total_angular_damp() const = 0;
	virtual real_t get_total_linear_damp() const = 0;
	virtual Vector3 get_center_of_mass() const = 0;
	virtual Vector3 get_center_of_mass_local() const = 0;
	virtual Basis get_principal_inertia_axes() const = 0;
	virtual real_t get_inverse_mass() const = 0;
	virtual Vector3 get_inverse_inertia() const = 0;
	virtual Basis get_inverse_inertia_tensor() const = 0;
	virtual void set_linear_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_linear_velocity() const = 0;
	virtual void set_angular_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_angular_velocity() const = 0;
	virtual void set_transform(const Transform3D &p_transform) = 0;
	virtual Transform3D get_transform() const = 0;
	virtual Vector3 get_velocity_at_local_position(const Vector3 &p_local_position) const = 0;
	virtual void apply_central_impulse(const Vector3 &p_impulse) = 0;
	virtual void apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position = Vector3()) = 0;
	virtual void apply_torque_impulse(const Vector3 &p_impulse) = 0;
	virtual void apply_central_force(const Vector3 &p_force) = 0;
	virtual void apply_force(const Vector3 &p_force, const Vector3 &p_position = Vector3()) = 0;
	virtual void apply_torque(const Vector3 &p_torque) = 0;
	virtual void add_constant_central_force(const Vector3 &p_force) = 0;
	virtual void add_constant_force(const Vector3 &p_force, const Vector3 &p_position = Vector3()) = 0;
	virtual void add_constant_torque(const Vector3 &p_torque) = 0;
	virtual void set_constant_force(const Vector3 &p_force) = 0;
	virtual Vector3 get_constant_force() const = 0;
	virtual void set_constant_torque(const Vector3 &p_torque) = 0;
	virtual Vector3 get_constant_torque() const = 0;
	virtual void set_sleep_state(bool p_enable) = 0;
	virtual bool is_sleeping() const = 0;
	virtual void set_collision_layer(uint32_t p_layer) = 0;
	virtual uint32_t get_collision_layer() const = 0;
	virtual void set_collision_mask(uint32_t p_mask) = 0;
	virtual uint32_t get_collision_mask() const = 0;
	// Contact operations take 0 to get_contact_count() - 1; the
	// implementation checks the index.
	virtual int get_contact_count() const = 0;
	virtual Vector3 get_contact_local_position(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_local_normal(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_impulse(int p_contact_idx) const = 0;
	virtual int get_contact_local_shape(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_local_velocity_at_position(int p_contact_idx) const = 0;
	virtual RID get_contact_collider(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_collider_position(int p_contact_idx) const = 0;
	virtual ObjectID get_contact_collider_id(int p_contact_idx) const = 0;
	// Null when the collider was freed since the contact was recorded.
	virtual Object *get_contact_collider_object(int p_contact_idx) const;
	virtual int get_contact_collider_shape(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_collider_velocity_at_position(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	// Adds gravity, then damps both velocities for one step (a factor below
	// zero becomes zero; a negative damping rate speeds the body up).
	virtual void integrate_forces();
	virtual PhysicsDirectSpaceState3D *get_space_state() = 0;

	PhysicsDirectBodyState3D() {}
};

class PhysicsDirectSpaceState3D : public Object {
	VXCLASS(PhysicsDirectSpaceState3D, Object);

protected:
	static void _bind_methods();

public:
	struct RayParameters {
		Vector3 from;
		Vector3 to;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
		bool hit_back_faces = true;
		bool pick_ray = false;
	};

	// Layout shared with extension libraries ("PhysicsServer3DExtensionRayResult").
	struct RayResult {
		Vector3 position;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
		int face_index = -1;
	};

	struct PointParameters {
		Vector3 position;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	struct ShapeParameters {
		RID shape_rid;
		Transform3D transform;
		Vector3 motion;
		real_t margin = 0.0;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	// Layout shared with extension libraries ("PhysicsServer3DExtensionShapeResult").
	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	// Layout shared with extension libraries ("PhysicsServer3DExtensionShapeRestInfo").
	struct ShapeRestInfo {
		Vector3 point;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector3 linear_velocity;
	};

	// A count of results never exceeds p_max_results; with p_max_results <= 0
	// the buffer (possibly null) is not touched.
	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_max_results) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe, ShapeRestInfo *r_info = nullptr) = 0;
	// r_results holds 2 * p_max_results points: pairs of (on the query shape,
	// on the other shape).
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_max_results, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
	virtual Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const = 0;

	// Script forms of the queries. Null query objects are reported and give
	// the empty result; counts the engine reports are clamped to the buffer
	// it was given, and collide_shape gets the buffer's real capacity.
	Dictionary _intersect_ray(const Ref<PhysicsRayQueryParameters3D> &p_ray_query);
	Array _intersect_point(const Ref<PhysicsPointQueryParameters3D> &p_point_query, int p_max_results = 32);
	Array _intersect_shape(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query, int p_max_results = 32);
	Vector<float> _cast_motion(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query);
	Array _collide_shape(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query, int p_max_results = 32);
	Dictionary _get_rest_info(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query);

	PhysicsDirectSpaceState3D() {}
};

// Receives a soft body's surface inside soft_body_update_rendering_server:
// set_vertex and set_normal per visual vertex in index order, then set_aabb
// once. Each default hands the call to the script or extension override
// (_set_vertex, _set_normal, _set_aabb), or reports the missing override once
// per process.
class PhysicsServer3DRenderingServerHandler : public Object {
	VXCLASS(PhysicsServer3DRenderingServerHandler, Object);

protected:
	VXVIRTUAL_REQUIRED(void, _set_vertex, int, const Vector3 &)
	VXVIRTUAL_REQUIRED(void, _set_normal, int, const Vector3 &)
	VXVIRTUAL_REQUIRED(void, _set_aabb, const AABB &)

	static void _bind_methods();

public:
	virtual void set_vertex(int p_vertex_id, const Vector3 &p_vertex);
	virtual void set_normal(int p_vertex_id, const Vector3 &p_normal);
	virtual void set_aabb(const AABB &p_aabb);
};

// The enumerations of PhysicsServer3D, each as a list of (name, value), so
// the declaration and the script constants come from one place.
#define PS3D_ENUM_JointType(X) X(JOINT_TYPE_PIN, 0) X(JOINT_TYPE_HINGE, 1) X(JOINT_TYPE_SLIDER, 2) X(JOINT_TYPE_CONE_TWIST, 3) X(JOINT_TYPE_6DOF, 4) X(JOINT_TYPE_MAX, 5)
#define PS3D_ENUM_PinJointParam(X) X(PIN_JOINT_BIAS, 0) X(PIN_JOINT_DAMPING, 1) X(PIN_JOINT_IMPULSE_CLAMP, 2)
#define PS3D_ENUM_HingeJointParam(X) X(HINGE_JOINT_BIAS, 0) X(HINGE_JOINT_LIMIT_UPPER, 1) X(HINGE_JOINT_LIMIT_LOWER, 2) X(HINGE_JOINT_LIMIT_BIAS, 3) X(HINGE_JOINT_LIMIT_SOFTNESS, 4) X(HINGE_JOINT_LIMIT_RELAXATION, 5) X(HINGE_JOINT_MOTOR_TARGET_VELOCITY, 6) X(HINGE_JOINT_MOTOR_MAX_IMPULSE, 7)
#define PS3D_ENUM_HingeJointFlag(X) X(HINGE_JOINT_FLAG_USE_LIMIT, 0) X(HINGE_JOINT_FLAG_ENABLE_MOTOR, 1)
#define PS3D_ENUM_SliderJointParam(X)                                                                                                          \
	X(SLIDER_JOINT_LINEAR_LIMIT_UPPER, 0) X(SLIDER_JOINT_LINEAR_LIMIT_LOWER, 1) X(SLIDER_JOINT_LINEAR_LIMIT_SOFTNESS, 2)                        \
	X(SLIDER_JOINT_LINEAR_LIMIT_RESTITUTION, 3) X(SLIDER_JOINT_LINEAR_LIMIT_DAMPING, 4) X(SLIDER_JOINT_LINEAR_MOTION_SOFTNESS, 5)                \
	X(SLIDER_JOINT_LINEAR_MOTION_RESTITUTION, 6) X(SLIDER_JOINT_LINEAR_MOTION_DAMPING, 7) X(SLIDER_JOINT_LINEAR_ORTHOGONAL_SOFTNESS, 8)         \
	X(SLIDER_JOINT_LINEAR_ORTHOGONAL_RESTITUTION, 9) X(SLIDER_JOINT_LINEAR_ORTHOGONAL_DAMPING, 10) X(SLIDER_JOINT_ANGULAR_LIMIT_UPPER, 11)      \
	X(SLIDER_JOINT_ANGULAR_LIMIT_LOWER, 12) X(SLIDER_JOINT_ANGULAR_LIMIT_SOFTNESS, 13) X(SLIDER_JOINT_ANGULAR_LIMIT_RESTITUTION, 14)            \
	X(SLIDER_JOINT_ANGULAR_LIMIT_DAMPING, 15) X(SLIDER_JOINT_ANGULAR_MOTION_SOFTNESS, 16) X(SLIDER_JOINT_ANGULAR_MOTION_RESTITUTION, 17)        \
	X(SLIDER_JOINT_ANGULAR_MOTION_DAMPING, 18) X(SLIDER_JOINT_ANGULAR_ORTHOGONAL_SOFTNESS, 19) X(SLIDER_JOINT_ANGULAR_ORTHOGONAL_RESTITUTION, 20) \
	X(SLIDER_JOINT_ANGULAR_ORTHOGONAL_DAMPING, 21) X(SLIDER_JOINT_MAX, 22)
#define PS3D_ENUM_ConeTwistJointParam(X) X(CONE_TWIST_JOINT_SWING_SPAN, 0) X(CONE_TWIST_JOINT_TWIST_SPAN, 1) X(CONE_TWIST_JOINT_BIAS, 2) X(CONE_TWIST_JOINT_SOFTNESS, 3) X(CONE_TWIST_JOINT_RELAXATION, 4)
#define PS3D_ENUM_G6DOFJointAxisParam(X)                                                                                                          \
	X(G6DOF_JOINT_LINEAR_LOWER_LIMIT, 0) X(G6DOF_JOINT_LINEAR_UPPER_LIMIT, 1) X(G6DOF_JOINT_LINEAR_LIMIT_SOFTNESS, 2)                              \
	X(G6DOF_JOINT_LINEAR_RESTITUTION, 3) X(G6DOF_JOINT_LINEAR_DAMPING, 4) X(G6DOF_JOINT_LINEAR_MOTOR_TARGET_VELOCITY, 5)                           \
	X(G6DOF_JOINT_LINEAR_MOTOR_FORCE_LIMIT, 6) X(G6DOF_JOINT_LINEAR_SPRING_STIFFNESS, 7) X(G6DOF_JOINT_LINEAR_SPRING_DAMPING, 8)                   \
	X(G6DOF_JOINT_LINEAR_SPRING_EQUILIBRIUM_POINT, 9) X(G6DOF_JOINT_ANGULAR_LOWER_LIMIT, 10) X(G6DOF_JOINT_ANGULAR_UPPER_LIMIT, 11)                \
	X(G6DOF_JOINT_ANGULAR_LIMIT_SOFTNESS, 12) X(G6DOF_JOINT_ANGULAR_DAMPING, 13) X(G6DOF_JOINT_ANGULAR_RESTITUTION, 14)                            \
	X(G6DOF_JOINT_ANGULAR_FORCE_LIMIT, 15) X(G6DOF_JOINT_ANGULAR_ERP, 16) X(G6DOF_JOINT_ANGULAR_MOTOR_TARGET_VELOCITY, 17)                         \
	X(G6DOF_JOINT_ANGULAR_MOTOR_FORCE_LIMIT, 18) X(G6DOF_JOINT_ANGULAR_SPRING_STIFFNESS, 19) X(G6DOF_JOINT_ANGULAR_SPRING_DAMPING, 20)             \
	X(G6DOF_JOINT_ANGULAR_SPRING_EQUILIBRIUM_POINT, 21) X(G6DOF_JOINT_MAX, 22)
#define PS3D_ENUM_G6DOFJointAxisFlag(X)                                                                                            \
	X(G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT, 0) X(G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT, 1) X(G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING, 2) \
	X(G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING, 3) X(G6DOF_JOINT_FLAG_ENABLE_MOTOR, 4) X(G6DOF_JOINT_FLAG_ENABLE_LINEAR_MOTOR, 5) X(G6DOF_JOINT_FLAG_MAX, 6)
#define PS3D_ENUM_ShapeType(X)                                                                                                        \
	X(SHAPE_WORLD_BOUNDARY, 0) X(SHAPE_SEPARATION_RAY, 1) X(SHAPE_SPHERE, 2) X(SHAPE_BOX, 3) X(SHAPE_CAPSULE, 4) X(SHAPE_CYLINDER, 5) \
	X(SHAPE_CONVEX_POLYGON, 6) X(SHAPE_CONCAVE_POLYGON, 7) X(SHAPE_HEIGHTMAP, 8) X(SHAPE_SOFT_BODY, 9) X(SHAPE_CUSTOM, 10)
#define PS3D_ENUM_AreaParameter(X)                                                                                                          \
	X(AREA_PARAM_GRAVITY_OVERRIDE_MODE, 0) X(AREA_PARAM_GRAVITY, 1) X(AREA_PARAM_GRAVITY_VECTOR, 2) X(AREA_PARAM_GRAVITY_IS_POINT, 3)     \
	X(AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE, 4) X(AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE, 5) X(AREA_PARAM_LINEAR_DAMP, 6)                  \
	X(AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE, 7) X(AREA_PARAM_ANGULAR_DAMP, 8) X(AREA_PARAM_PRIORITY, 9) X(AREA_PARAM_WIND_FORCE_MAGNITUDE, 10) \
	X(AREA_PARAM_WIND_SOURCE, 11) X(AREA_PARAM_WIND_DIRECTION, 12) X(AREA_PARAM_WIND_ATTENUATION_FACTOR, 13)
#define PS3D_ENUM_AreaSpaceOverrideMode(X)                                                                            \
	X(AREA_SPACE_OVERRIDE_DISABLED, 0) X(AREA_SPACE_OVERRIDE_COMBINE, 1) X(AREA_SPACE_OVERRIDE_COMBINE_REPLACE, 2) \
	X(AREA_SPACE_OVERRIDE_REPLACE, 3) X(AREA_SPACE_OVERRIDE_REPLACE_COMBINE, 4)
#define PS3D_ENUM_BodyMode(X) X(BODY_MODE_STATIC, 0) X(BODY_MODE_KINEMATIC, 1) X(BODY_MODE_RIGID, 2) X(BODY_MODE_RIGID_LINEAR, 3)
#define PS3D_ENUM_BodyParameter(X)                                                                                                       \
	X(BODY_PARAM_BOUNCE, 0) X(BODY_PARAM_FRICTION, 1) X(BODY_PARAM_MASS, 2) X(BODY_PARAM_INERTIA, 3) X(BODY_PARAM_CENTER_OF_MASS, 4) \
	X(BODY_PARAM_GRAVITY_SCALE, 5) X(BODY_PARAM_LINEAR_DAMP_MODE, 6) X(BODY_PARAM_ANGULAR_DAMP_MODE, 7) X(BODY_PARAM_LINEAR_DAMP, 8)  \
	X(BODY_PARAM_ANGULAR_DAMP, 9) X(BODY_PARAM_MAX, 10)
#define PS3D_ENUM_BodyDampMode(X) X(BODY_DAMP_MODE_COMBINE, 0) X(BODY_DAMP_MODE_REPLACE, 1)
#define PS3D_ENUM_BodyState(X) X(BODY_STATE_TRANSFORM, 0) X(BODY_STATE_LINEAR_VELOCITY, 1) X(BODY_STATE_ANGULAR_VELOCITY, 2) X(BODY_STATE_SLEEPING, 3) X(BODY_STATE_CAN_SLEEP, 4)
#define PS3D_ENUM_AreaBodyStatus(X) X(AREA_BODY_ADDED, 0) X(AREA_BODY_REMOVED, 1)
#define PS3D_ENUM_ProcessInfo(X) X(INFO_ACTIVE_OBJECTS, 0) X(INFO_COLLISION_PAIRS, 1) X(INFO_ISLAND_COUNT, 2)
#define PS3D_ENUM_SpaceParameter(X)                                                                                              \
	X(SPACE_PARAM_CONTACT_RECYCLE_RADIUS, 0) X(SPACE_PARAM_CONTACT_MAX_SEPARATION, 1) X(SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION, 2) \
	X(SPACE_PARAM_CONTACT_DEFAULT_BIAS, 3) X(SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD, 4)                                   \
	X(SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD, 5) X(SPACE_PARAM_BODY_TIME_TO_SLEEP, 6) X(SPACE_PARAM_SOLVER_ITERATIONS, 7)
#define PS3D_ENUM_BodyAxis(X) X(BODY_AXIS_LINEAR_X, 1) X(BODY_AXIS_LINEAR_Y, 2) X(BODY_AXIS_LINEAR_Z, 4) X(BODY_AXIS_ANGULAR_X, 8) X(BODY_AXIS_ANGULAR_Y, 16) X(BODY_AXIS_ANGULAR_Z, 32)

#define PS3D_ENUMERATOR(m_name, m_value) m_name = m_value,
#define PS3D_DECLARE_ENUM(m_enum) \
	enum m_enum {                 \
		PS3D_ENUM_##m_enum(PS3D_ENUMERATOR) \
	}

class PhysicsServer3D : public Object {
	VXCLASS(PhysicsServer3D, Object);

	static PhysicsServer3D *singleton;

protected:
	static void _bind_methods();

public:
	static PhysicsServer3D *get_singleton() { return singleton; }

	PS3D_DECLARE_ENUM(JointType);
	PS3D_DECLARE_ENUM(PinJointParam);
	PS3D_DECLARE_ENUM(HingeJointParam);
	PS3D_DECLARE_ENUM(HingeJointFlag);
	PS3D_DECLARE_ENUM(SliderJointParam);
	PS3D_DECLARE_ENUM(ConeTwistJointParam);
	PS3D_DECLARE_ENUM(G6DOFJointAxisParam);
	PS3D_DECLARE_ENUM(G6DOFJointAxisFlag);
	PS3D_DECLARE_ENUM(ShapeType);
	PS3D_DECLARE_ENUM(AreaParameter);
	PS3D_DECLARE_ENUM(AreaSpaceOverrideMode);
	PS3D_DECLARE_ENUM(BodyMode);
	PS3D_DECLARE_ENUM(BodyParameter);
	PS3D_DECLARE_ENUM(BodyDampMode);
	PS3D_DECLARE_ENUM(BodyState);
	PS3D_DECLARE_ENUM(AreaBodyStatus);
	PS3D_DECLARE_ENUM(ProcessInfo);
	PS3D_DECLARE_ENUM(SpaceParameter);
	PS3D_DECLARE_ENUM(BodyAxis);

	struct MotionParameters {
		Transform3D from;
		Vector3 motion;
		real_t margin = 0.001;
		int max_collisions = 1;
		bool collide_separation_ray = false;
		HashSet<RID> exclude_bodies;
		HashSet<ObjectID, PhysicsObjectIDHasher> exclude_objects;
		bool recovery_as_collision = false;
	};

	// Layout shared with extension libraries ("PhysicsServer3DExtensionMotionCollision").
	struct MotionCollision {
		Vector3 position;
		Vector3 normal;
		Vector3 collider_velocity;
		Vector3 collider_angular_velocity;
		real_t depth = 0.0;
		int local_shape = 0;
		ObjectID collider_id;
		RID collider;
		int collider_shape = 0;
	};

	// Layout shared with extension libraries ("PhysicsServer3DExtensionMotionResult").
	// Only the first collision_count entries of collisions are valid; readers
	// clamp it to MAX_COLLISIONS, since an engine or extension writes it.
	struct MotionResult {
		static constexpr int MAX_COLLISIONS = 32;

		Vector3 travel;
		Vector3 remainder;
		real_t collision_depth = 0.0;
		real_t collision_safe_fraction = 0.0;
		real_t collision_unsafe_fraction = 0.0;
		MotionCollision collisions[MAX_COLLISIONS];
		int collision_count = 0;
	};

	// Creates an empty shape of p_type through its creation operation; an
	// empty RID, unreported, for SHAPE_SOFT_BODY and values outside the
	// enumeration.
	RID shape_create(ShapeType p_type);

	// Script form of body_test_motion ("body_test_motion"): false, reported,
	// without a parameters object; the result object, when given, is
	// written in place.
	virtual bool _body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters3D> &p_parameters, const Ref<PhysicsTestMotionResult3D> &p_result);

	PHYSICS_SERVER_3D_DECLARE;

	PhysicsServer3D();
	~PhysicsServer3D() override;
};

VARIANT_ENUM_CAST(PhysicsServer3D::JointType);
VARIANT_ENUM_CAST(PhysicsServer3D::PinJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::HingeJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::HingeJointFlag);
VARIANT_ENUM_CAST(PhysicsServer3D::SliderJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::ConeTwistJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::G6DOFJointAxisParam);
VARIANT_ENUM_CAST(PhysicsServer3D::G6DOFJointAxisFlag);
VARIANT_ENUM_CAST(PhysicsServer3D::ShapeType);
VARIANT_ENUM_CAST(PhysicsServer3D::AreaParameter);
VARIANT_ENUM_CAST(PhysicsServer3D::AreaSpaceOverrideMode);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyMode);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyParameter);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyDampMode);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyState);
VARIANT_ENUM_CAST(PhysicsServer3D::AreaBodyStatus);
VARIANT_ENUM_CAST(PhysicsServer3D::ProcessInfo);
VARIANT_ENUM_CAST(PhysicsServer3D::SpaceParameter);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyAxis);

// The same names for the overridable methods' type descriptions.
VX_ENUM_TYPE_NAME(PhysicsServer3D::JointType)
VX_ENUM_TYPE_NAME(PhysicsServer3D::PinJointParam)
VX_ENUM_TYPE_NAME(PhysicsServer3D::HingeJointParam)
VX_ENUM_TYPE_NAME(PhysicsServer3D::HingeJointFlag)
VX_ENUM_TYPE_NAME(PhysicsServer3D::SliderJointParam)
VX_ENUM_TYPE_NAME(PhysicsServer3D::ConeTwistJointParam)
VX_ENUM_TYPE_NAME(PhysicsServer3D::G6DOFJointAxisParam)
VX_ENUM_TYPE_NAME(PhysicsServer3D::G6DOFJointAxisFlag)
VX_ENUM_TYPE_NAME(PhysicsServer3D::ShapeType)
VX_ENUM_TYPE_NAME(PhysicsServer3D::AreaParameter)
VX_ENUM_TYPE_NAME(PhysicsServer3D::AreaSpaceOverrideMode)
VX_ENUM_TYPE_NAME(PhysicsServer3D::BodyMode)
VX_ENUM_TYPE_NAME(PhysicsServer3D::BodyParameter)
VX_ENUM_TYPE_NAME(PhysicsServer3D::BodyDampMode)
VX_ENUM_TYPE_NAME(PhysicsServer3D::BodyState)
VX_ENUM_TYPE_NAME(PhysicsServer3D::AreaBodyStatus)
VX_ENUM_TYPE_NAME(PhysicsServer3D::ProcessInfo)
VX_ENUM_TYPE_NAME(PhysicsServer3D::SpaceParameter)
VX_ENUM_TYPE_NAME(PhysicsServer3D::BodyAxis)
VX_ENUM_TYPE_NAME(Vector3::Axis)

// Picks the 3D physics engine at start-up: engines register a name and a
// creator; the engine-choice setting or the default decides. The servers it
// creates belong to the caller. Main thread only.
class PhysicsServer3DManager : public Object {
	VXCLASS(PhysicsServer3DManager, Object);

	static PhysicsServer3DManager *singleton;
	PhysicsServerRegistry registry;

protected:
	static void _bind_methods();

public:
	static const char *const engine_setting_key;
	static PhysicsServer3DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback) { registry.register_server(p_name, p_create_callback); }
	void set_default_server(const String &p_name, int p_priority) { registry.set_default_server(p_name, p_priority); }
	int find_server_id(const String &p_name) const { return registry.find_server_id(p_name); }
	int get_servers_count() const { return registry.get_servers_count(); }
	String get_server_name(int p_id) const { return registry.get_server_name(p_id); }
	// Null without a report when there is no default or no such name (so
	// "Jolt Physics", not built here, gives null); a creator answering an
	// object that is no 3D server has it freed and reported.
	PhysicsServer3D *new_default_server();
	PhysicsServer3D *new_server(const String &p_name);

	PhysicsServer3DManager();
	~PhysicsServer3DManager() override;
};
