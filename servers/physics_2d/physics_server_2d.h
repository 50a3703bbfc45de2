// The 2D physics interface: what the rest of the engine sees of any 2D physics
// engine. No physics happens here.
//
// Sections:
//   PhysicsDirectBodyState2D   one body's state while the engine hands it out
//   PhysicsDirectSpaceState2D  queries of one space, with their records
//   PhysicsServer2D            shapes, spaces, areas, bodies and joints by RID,
//                              frame control, the singleton and its settings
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
// The server's operations are listed once, in physics_server_2d_ops.txt; the
// declarations and script bindings are generated from that table.
#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"
#include "core/math/transform_2d.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/type_info.h"
#include "servers/physics_2d/physics_server_2d_ops.gen.h"
#include "servers/physics_server_registry.h"

// Object ids in exclusion sets hash by their 64-bit value.
struct PhysicsObjectIDHasher {
	static _FORCE_INLINE_ uint32_t hash(const ObjectID &p_id) { return HashMapDefaultHasher::hash(uint64_t(p_id)); }
};

class PhysicsDirectSpaceState2D;
class PhysicsRayQueryParameters2D;
class PhysicsShapeQueryParameters2D;
class PhysicsPointQueryParameters2D;
class PhysicsTestMotionParameters2D;
class PhysicsTestMotionResult2D;
class Array;
template <typename T>
class Ref;
class Dictionary;

class PhysicsDirectBodyState2D : public Object {
	VXCLASS(PhysicsDirectBodyState2D, Object);

protected:
	static void _bind_methods();

public:
	virtual Vector2 get_total_gravity() const = 0;
	virtual real_t get_total_linear_damp() const = 0;
	virtual real_t get_total_angular_damp() const = 0;
	virtual Vector2 get_center_of_mass() const = 0;
	virtual Vector2 get_center_of_mass_local() const = 0;
	virtual real_t get_inverse_mass() const = 0;
	virtual real_t get_inverse_inertia() const = 0;
	virtual void set_linear_velocity(const Vector2 &p_velocity) = 0;
	virtual Vector2 get_linear_velocity() const = 0;
	virtual void set_angular_velocity(real_t p_velocity) = 0;
	virtual real_t get_angular_velocity() const = 0;
	virtual void set_transform(const Transform2D &p_transform) = 0;
	virtual Transform2D get_transform() const = 0;
	virtual Vector2 get_velocity_at_local_position(const Vector2 &p_local_position) const = 0;
	virtual void apply_central_impulse(const Vector2 &p_impulse) = 0;
	virtual void apply_torque_impulse(real_t p_torque) = 0;
	virtual void apply_impulse(const Vector2 &p_impulse, const Vector2 &p_position = Vector2()) = 0;
	virtual void apply_central_force(const Vector2 &p_force) = 0;
	virtual void apply_force(const Vector2 &p_force, const Vector2 &p_position = Vector2()) = 0;
	virtual void apply_torque(real_t p_torque) = 0;
	virtual void add_constant_central_force(const Vector2 &p_force) = 0;
	virtual void add_constant_force(const Vector2 &p_force, const Vector2 &p_position = Vector2()) = 0;
	virtual void add_constant_torque(real_t p_torque) = 0;
	virtual void set_constant_force(const Vector2 &p_force) = 0;
	virtual Vector2 get_constant_force() const = 0;
	virtual void set_constant_torque(real_t p_torque) = 0;
	virtual real_t get_constant_torque() const = 0;
	virtual void set_sleep_state(bool p_enable) = 0;
	virtual bool is_sleeping() const = 0;
	virtual void set_collision_layer(uint32_t p_layer) = 0;
	virtual uint32_t get_collision_layer() const = 0;
	virtual void set_collision_mask(uint32_t p_mask) = 0;
	virtual uint32_t get_collision_mask() const = 0;
	// Contact operations take 0 to get_contact_count() - 1; the
	// implementation checks the index.
	virtual int get_contact_count() const = 0;
	virtual Vector2 get_contact_local_position(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_local_normal(int p_contact_idx) const = 0;
	virtual int get_contact_local_shape(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_local_velocity_at_position(int p_contact_idx) const = 0;
	virtual RID get_contact_collider(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_collider_position(int p_contact_idx) const = 0;
	virtual ObjectID get_contact_collider_id(int p_contact_idx) const = 0;
	// Null when the collider was freed since the contact was recorded.
	virtual Object *get_contact_collider_object(int p_contact_idx) const;
	virtual int get_contact_collider_shape(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_collider_velocity_at_position(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_impulse(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	// Adds gravity, then damps both velocities for one step (a factor below
	// zero becomes zero; a negative damping rate speeds the body up).
	virtual void integrate_forces();
	virtual PhysicsDirectSpaceState2D *get_space_state() = 0;

	PhysicsDirectBodyState2D() {}
};

class PhysicsDirectSpaceState2D : public Object {
	VXCLASS(PhysicsDirectSpaceState2D, Object);

protected:
	static void _bind_methods();

public:
	struct RayParameters {
		Vector2 from;
		Vector2 to;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
	};

	// Layout shared with extension libraries ("PhysicsServer2DExtensionRayResult").
	struct RayResult {
		Vector2 position;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct PointParameters {
		Vector2 position;
		ObjectID canvas_instance_id;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool pickable_only = false;
	};

	// Layout shared with extension libraries ("PhysicsServer2DExtensionShapeResult").
	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct ShapeParameters {
		RID shape_rid;
		Transform2D transform;
		Vector2 motion;
		real_t margin = 0.0;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	// Layout shared with extension libraries ("PhysicsServer2DExtensionShapeRestInfo").
	struct ShapeRestInfo {
		Vector2 point;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector2 linear_velocity;
	};

	// A count of results never exceeds p_max_results; with p_max_results <= 0
	// the buffer (possibly null) is not touched.
	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_max_results) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe) = 0;
	// r_results holds 2 * p_max_results points: pairs of (on the query shape,
	// on the other shape).
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_max_results, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;

	// Script form of intersect_ray ("intersect_ray"): an empty dictionary
	// when nothing is hit or the query object is null (reported).
	Dictionary _intersect_ray(const Ref<PhysicsRayQueryParameters2D> &p_ray_query);
	Array _intersect_point(const Ref<PhysicsPointQueryParameters2D> &p_point_query, int p_max_results = 32);
	// Script shape queries. Counts the engine reports are clamped to the
	// buffer it was given; collide_shape gets the buffer's real capacity.
	Array _intersect_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results = 32);
	Vector<real_t> _cast_motion(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query);
	Array _collide_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results = 32);
	Dictionary _get_rest_info(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query);

	PhysicsDirectSpaceState2D() {}
};

class PhysicsServer2D : public Object {
	VXCLASS(PhysicsServer2D, Object);

	static PhysicsServer2D *singleton;

protected:
	static void _bind_methods();

public:
	static PhysicsServer2D *get_singleton() { return singleton; }

	enum ShapeType {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SEGMENT,
		SHAPE_CIRCLE,
		SHAPE_RECTANGLE,
		SHAPE_CAPSULE,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_CUSTOM,
	};

	enum SpaceParameter {
		SPACE_PARAM_CONTACT_RECYCLE_RADIUS,
		SPACE_PARAM_CONTACT_MAX_SEPARATION,
		SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION,
		SPACE_PARAM_CONTACT_DEFAULT_BIAS,
		SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD,
		SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD,
		SPACE_PARAM_BODY_TIME_TO_SLEEP,
		SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS,
		SPACE_PARAM_SOLVER_ITERATIONS,
	};

	enum AreaParameter {
		AREA_PARAM_GRAVITY_OVERRIDE_MODE,
		AREA_PARAM_GRAVITY,
		AREA_PARAM_GRAVITY_VECTOR,
		AREA_PARAM_GRAVITY_IS_POINT,
		AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE,
		AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE,
		AREA_PARAM_LINEAR_DAMP,
		AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE,
		AREA_PARAM_ANGULAR_DAMP,
		AREA_PARAM_PRIORITY,
	};

	enum AreaSpaceOverrideMode {
		AREA_SPACE_OVERRIDE_DISABLED,
		AREA_SPACE_OVERRIDE_COMBINE,
		AREA_SPACE_OVERRIDE_COMBINE_REPLACE,
		AREA_SPACE_OVERRIDE_REPLACE,
		AREA_SPACE_OVERRIDE_REPLACE_COMBINE,
	};

	enum BodyMode {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
		BODY_MODE_RIGID_LINEAR,
	};

	enum BodyParameter {
		BODY_PARAM_BOUNCE,
		BODY_PARAM_FRICTION,
		BODY_PARAM_MASS,
		BODY_PARAM_INERTIA,
		BODY_PARAM_CENTER_OF_MASS,
		BODY_PARAM_GRAVITY_SCALE,
		BODY_PARAM_LINEAR_DAMP_MODE,
		BODY_PARAM_ANGULAR_DAMP_MODE,
		BODY_PARAM_LINEAR_DAMP,
		BODY_PARAM_ANGULAR_DAMP,
		BODY_PARAM_MAX,
	};

	enum BodyDampMode {
		BODY_DAMP_MODE_COMBINE,
		BODY_DAMP_MODE_REPLACE,
	};

	enum BodyState {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};

	enum JointType {
		JOINT_TYPE_PIN,
		JOINT_TYPE_GROOVE,
		JOINT_TYPE_DAMPED_SPRING,
		JOINT_TYPE_MAX,
	};

	enum JointParam {
		JOINT_PARAM_BIAS,
		JOINT_PARAM_MAX_BIAS,
		JOINT_PARAM_MAX_FORCE,
	};

	enum PinJointParam {
		PIN_JOINT_SOFTNESS,
		PIN_JOINT_LIMIT_UPPER,
		PIN_JOINT_LIMIT_LOWER,
		PIN_JOINT_MOTOR_TARGET_VELOCITY,
	};

	enum PinJointFlag {
		PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED,
		PIN_JOINT_FLAG_MOTOR_ENABLED,
	};

	enum DampedSpringParam {
		DAMPED_SPRING_REST_LENGTH,
		DAMPED_SPRING_STIFFNESS,
		DAMPED_SPRING_DAMPING,
	};

	enum CCDMode {
		CCD_MODE_DISABLED,
		CCD_MODE_CAST_RAY,
		CCD_MODE_CAST_SHAPE,
	};

	enum AreaBodyStatus {
		AREA_BODY_ADDED,
		AREA_BODY_REMOVED,
	};

	enum ProcessInfo {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	struct MotionParameters {
		Transform2D from;
		Vector2 motion;
		real_t margin = 0.08;
		bool collide_separation_ray = false;
		HashSet<RID> exclude_bodies;
		HashSet<ObjectID, PhysicsObjectIDHasher> exclude_objects;
		bool recovery_as_collision = false;
	};

	// Layout shared with extension libraries ("PhysicsServer2DExtensionMotionResult").
	struct MotionResult {
		Vector2 travel;
		Vector2 remainder;
		Vector2 collision_point;
		Vector2 collision_normal;
		Vector2 collider_velocity;
		real_t collision_depth = 0.0;
		real_t collision_safe_fraction = 0.0;
		real_t collision_unsafe_fraction = 0.0;
		int collision_local_shape = 0;
		ObjectID collider_id;
		RID collider;
		int collider_shape = 0;
	};

	// Script form of body_test_motion ("body_test_motion"): false, reported,
	// without a parameters object; the result object, when given, is
	// written in place.
	virtual bool _body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters2D> &p_parameters, const Ref<PhysicsTestMotionResult2D> &p_result);

	PHYSICS_SERVER_2D_DECLARE;

	PhysicsServer2D();
	~PhysicsServer2D() override;
};

static_assert(sizeof(PhysicsServer2D::MotionResult) == 80);

VARIANT_ENUM_CAST(PhysicsServer2D::ShapeType);
VARIANT_ENUM_CAST(PhysicsServer2D::SpaceParameter);
VARIANT_ENUM_CAST(PhysicsServer2D::AreaParameter);
VARIANT_ENUM_CAST(PhysicsServer2D::AreaSpaceOverrideMode);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyMode);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyParameter);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyDampMode);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyState);
VARIANT_ENUM_CAST(PhysicsServer2D::JointType);
VARIANT_ENUM_CAST(PhysicsServer2D::JointParam);
VARIANT_ENUM_CAST(PhysicsServer2D::PinJointParam);
VARIANT_ENUM_CAST(PhysicsServer2D::PinJointFlag);
VARIANT_ENUM_CAST(PhysicsServer2D::DampedSpringParam);
VARIANT_ENUM_CAST(PhysicsServer2D::CCDMode);
VARIANT_ENUM_CAST(PhysicsServer2D::AreaBodyStatus);
VARIANT_ENUM_CAST(PhysicsServer2D::ProcessInfo);

// The same names for the overridable methods' type descriptions.
VX_ENUM_TYPE_NAME(PhysicsServer2D::ShapeType)
VX_ENUM_TYPE_NAME(PhysicsServer2D::SpaceParameter)
VX_ENUM_TYPE_NAME(PhysicsServer2D::AreaParameter)
VX_ENUM_TYPE_NAME(PhysicsServer2D::AreaSpaceOverrideMode)
VX_ENUM_TYPE_NAME(PhysicsServer2D::BodyMode)
VX_ENUM_TYPE_NAME(PhysicsServer2D::BodyParameter)
VX_ENUM_TYPE_NAME(PhysicsServer2D::BodyDampMode)
VX_ENUM_TYPE_NAME(PhysicsServer2D::BodyState)
VX_ENUM_TYPE_NAME(PhysicsServer2D::JointType)
VX_ENUM_TYPE_NAME(PhysicsServer2D::JointParam)
VX_ENUM_TYPE_NAME(PhysicsServer2D::PinJointParam)
VX_ENUM_TYPE_NAME(PhysicsServer2D::PinJointFlag)
VX_ENUM_TYPE_NAME(PhysicsServer2D::DampedSpringParam)
VX_ENUM_TYPE_NAME(PhysicsServer2D::CCDMode)
VX_ENUM_TYPE_NAME(PhysicsServer2D::AreaBodyStatus)
VX_ENUM_TYPE_NAME(PhysicsServer2D::ProcessInfo)

// Picks the 2D physics engine at start-up: engines register a name and a
// creator; the engine-choice setting or the default decides. The servers it
// creates belong to the caller. Main thread only.
class PhysicsServer2DManager : public Object {
	VXCLASS(PhysicsServer2DManager, Object);

	static PhysicsServer2DManager *singleton;
	PhysicsServerRegistry registry;

protected:
	static void _bind_methods();

public:
	static const char *const engine_setting_key;
	static PhysicsServer2DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback) { registry.register_server(p_name, p_create_callback); }
	void set_default_server(const String &p_name, int p_priority) { registry.set_default_server(p_name, p_priority); }
	int find_server_id(const String &p_name) const { return registry.find_server_id(p_name); }
	int get_servers_count() const { return registry.get_servers_count(); }
	String get_server_name(int p_id) const { return registry.get_server_name(p_id); }
	// Null without a report when there is no default or no such name; a
	// creator answering an object that is no 2D server has it freed and
	// reported.
	PhysicsServer2D *new_default_server();
	PhysicsServer2D *new_server(const String &p_name);

	PhysicsServer2DManager();
	~PhysicsServer2DManager() override;
};
