// The 3D physics server of a run without 3D physics: every operation does
// nothing or answers a fixed value (zero, identity transforms and bases,
// sphere shapes), stores nothing and reports nothing. The direct-state
// getters answer one held space state and one held body state, whatever the
// RID, from init to finish (null outside). Used bare, never behind the
// thread wrapper.
#pragma once

#include "servers/physics_3d/physics_server_3d.h"

// A space where nothing is ever hit; result records are left untouched.
class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	VXCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &, ShapeRestInfo *) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector3 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
	Vector3 get_closest_point_to_object_volume(RID, const Vector3) const override { return Vector3(); }
};

// A body at rest at the origin that ignores every change.
class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	VXCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

public:
	PhysicsDirectSpaceState3D *linked_space_state = nullptr;

	Vector3 get_total_gravity() const override { return Vector3(); }
	real_t get_total_angular_damp() const override { return 0; }
	real_t get_total_linear_damp() const override { return 0; }
	Vector3 get_center_of_mass() const override { return Vector3(); }
	Vector3 get_center_of_mass_local() const override { return Vector3(); }
	Basis get_principal_inertia_axes() const override { return Basis(); }
	real_t get_inverse_mass() const override { return 0; }
	Vector3 get_inverse_inertia() const override { return Vector3(); }
	Basis get_inverse_inertia_tensor() const override { return Basis(); }
	void set_linear_velocity(const Vector3 &) override {}
	Vector3 get_linear_velocity() const override { return Vector3(); }
	void set_angular_velocity(const Vector3 &) override {}
	Vector3 get_angular_velocity() const override { return Vector3(); }
	void set_transform(const Transform3D &) override {}
	Transform3D get_transform() const override { return Transform3D(); }
	Vector3 get_velocity_at_local_position(const Vector3 &) const override { return Vector3(); }
	void apply_central_impulse(const Vector3 &) override {}
	void apply_impulse(const Vector3 &, const Vector3 &) override {}
	void apply_torque_impulse(const Vector3 &) override {}
	void apply_central_force(const Vector3 &) override {}
	void apply_force(const Vector3 &, const Vector3 &) override {}
	void apply_torque(const Vector3 &) override {}
	void add_constant_central_force(const Vector3 &) override {}
	void add_constant_force(const Vector3 &, const Vector3 &) override {}
	void add_constant_torque(const Vector3 &) override {}
	void set_constant_force(const Vector3 &) override {}
	Vector3 get_constant_force() const override { return Vector3(); }
	void set_constant_torque(const Vector3 &) override {}
	Vector3 get_constant_torque() const override { return Vector3(); }
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	void set_collision_layer(uint32_t) override {}
	uint32_t get_collision_layer() const override { return 0; }
	void set_collision_mask(uint32_t) override {}
	uint32_t get_collision_mask() const override { return 0; }
	int get_contact_count() const override { return 0; }
	Vector3 get_contact_local_position(int) const override { return Vector3(); }
	Vector3 get_contact_local_normal(int) const override { return Vector3(); }
	Vector3 get_contact_impulse(int) const override { return Vector3(); }
	int get_contact_local_shape(int) const override { return 0; }
	Vector3 get_contact_local_velocity_at_position(int) const override { return Vector3(); }
	RID get_contact_collider(int) const override { return RID(); }
	Vector3 get_contact_collider_position(int) const override { return Vector3(); }
	ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	Object *get_contact_collider_object(int) const override { return nullptr; }
	int get_contact_collider_shape(int) const override { return 0; }
	Vector3 get_contact_collider_velocity_at_position(int) const override { return Vector3(); }
	real_t get_step() const override { return 0; }
	void integrate_forces() override {}
	PhysicsDirectSpaceState3D *get_space_state() override { return linked_space_state; }
};

// Every operation answering its zero value (Transform3D() is the identity).
class PhysicsServer3DDummyBase : public PhysicsServer3D {
public:
	PHYSICS_SERVER_3D_DEFAULTS;
};

class PhysicsServer3DDummy : public PhysicsServer3DDummyBase {
	VXCLASS(PhysicsServer3DDummy, PhysicsServer3DDummyBase);

	PhysicsDirectBodyState3DDummy *held_body_state = nullptr;
	PhysicsDirectSpaceState3DDummy *held_space_state = nullptr;

public:
	// Whether p_server is a dummy: the main loop skips its frame calls.
	static bool is_dummy(const PhysicsServer3D *p_server) { return Object::cast_to<PhysicsServer3DDummy>(p_server) != nullptr; }
	// The "Dummy" engine's creator: a server not yet initialised.
	static PhysicsServer3D *create_dummy_physics_server_3d() { return memnew(PhysicsServer3DDummy); }

	ShapeType shape_get_type(RID) const override { return SHAPE_SPHERE; }
	PhysicsDirectSpaceState3D *space_get_direct_state(RID) override { return held_space_state; }
	PhysicsDirectBodyState3D *body_get_direct_state(RID) override { return held_body_state; }

	void init() override;
	void finish() override;
};
