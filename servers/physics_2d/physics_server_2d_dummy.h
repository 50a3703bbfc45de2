// The 2D physics server of a run without 2D physics: every operation does
// nothing or answers a fixed value (zero, identity transforms, circle shapes),
// stores nothing and reports nothing. The direct-state getters answer one
// held space state and one held body state, whatever the RID, from init to
// finish (null outside). Used bare, never behind the thread wrapper.
#pragma once

#include "servers/physics_2d/physics_server_2d.h"

// A space where nothing is ever hit; result records are left untouched.
class PhysicsDirectSpaceState2DDummy : public PhysicsDirectSpaceState2D {
	VXCLASS(PhysicsDirectSpaceState2DDummy, PhysicsDirectSpaceState2D);

public:
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector2 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
};

// A body at rest at the origin that ignores every change.
class PhysicsDirectBodyState2DDummy : public PhysicsDirectBodyState2D {
	VXCLASS(PhysicsDirectBodyState2DDummy, PhysicsDirectBodyState2D);

public:
	PhysicsDirectSpaceState2D *linked_space_state = nullptr;

	Vector2 get_total_gravity() const override { return Vector2(); }
	real_t get_total_linear_damp() const override { return 0; }
	real_t get_total_angular_damp() const override { return 0; }
	Vector2 get_center_of_mass() const override { return Vector2(); }
	Vector2 get_center_of_mass_local() const override { return Vector2(); }
	real_t get_inverse_mass() const override { return 0; }
	real_t get_inverse_inertia() const override { return 0; }
	void set_linear_velocity(const Vector2 &) override {}
	Vector2 get_linear_velocity() const override { return Vector2(); }
	void set_angular_velocity(real_t) override {}
	real_t get_angular_velocity() const override { return 0; }
	void set_transform(const Transform2D &) override {}
	Transform2D get_transform() const override { return Transform2D(); }
	Vector2 get_velocity_at_local_position(const Vector2 &) const override { return Vector2(); }
	void apply_central_impulse(const Vector2 &) override {}
	void apply_torque_impulse(real_t) override {}
	void apply_impulse(const Vector2 &, const Vector2 &) override {}
	void apply_central_force(const Vector2 &) override {}
	void apply_force(const Vector2 &, const Vector2 &) override {}
	void apply_torque(real_t) override {}
	void add_constant_central_force(const Vector2 &) override {}
	void add_constant_force(const Vector2 &, const Vector2 &) override {}
	void add_constant_torque(real_t) override {}
	void set_constant_force(const Vector2 &) override {}
	Vector2 get_constant_force() const override { return Vector2(); }
	void set_constant_torque(real_t) override {}
	real_t get_constant_torque() const override { return 0; }
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	void set_collision_layer(uint32_t) override {}
	uint32_t get_collision_layer() const override { return 0; }
	void set_collision_mask(uint32_t) override {}
	uint32_t get_collision_mask() const override { return 0; }
	int get_contact_count() const override { return 0; }
	Vector2 get_contact_local_position(int) const override { return Vector2(); }
	Vector2 get_contact_local_normal(int) const override { return Vector2(); }
	int get_contact_local_shape(int) const override { return 0; }
	Vector2 get_contact_local_velocity_at_position(int) const override { return Vector2(); }
	RID get_contact_collider(int) const override { return RID(); }
	Vector2 get_contact_collider_position(int) const override { return Vector2(); }
	ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	Object *get_contact_collider_object(int) const override { return nullptr; }
	int get_contact_collider_shape(int) const override { return 0; }
	Vector2 get_contact_collider_velocity_at_position(int) const override { return Vector2(); }
	Vector2 get_contact_impulse(int) const override { return Vector2(); }
	real_t get_step() const override { return 0; }
	void integrate_forces() override {}
	PhysicsDirectSpaceState2D *get_space_state() override { return linked_space_state; }
};

// Every operation answering its zero value (Transform2D() is the identity).
class PhysicsServer2DDummyBase : public PhysicsServer2D {
public:
	PHYSICS_SERVER_2D_DEFAULTS;
};

class PhysicsServer2DDummy : public PhysicsServer2DDummyBase {
	VXCLASS(PhysicsServer2DDummy, PhysicsServer2DDummyBase);

	PhysicsDirectSpaceState2DDummy *held_space_state = nullptr;
	PhysicsDirectBodyState2DDummy *held_body_state = nullptr;

public:
	// Whether p_server is a dummy: the main loop skips its frame calls.
	static bool is_dummy(const PhysicsServer2D *p_server) { return Object::cast_to<PhysicsServer2DDummy>(p_server) != nullptr; }
	// The "Dummy" engine's creator: a server not yet initialised.
	static PhysicsServer2D *create_dummy_physics_server_2d() { return memnew(PhysicsServer2DDummy); }

	ShapeType shape_get_type(RID) const override { return SHAPE_CIRCLE; }
	PhysicsDirectSpaceState2D *space_get_direct_state(RID) override { return held_space_state; }
	PhysicsDirectBodyState2D *body_get_direct_state(RID) override { return held_body_state; }

	void init() override;
	void finish() override;
};
