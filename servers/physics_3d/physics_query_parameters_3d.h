// What scripts fill in to query a 3D space or test a 3D body's motion:
// reference-counted holders of the space state's and the server's records,
// handed to the queries without copying. Exclusion lists are sets inside the
// records; scripts see them as typed arrays in insertion order (a setter
// clears the set first).
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "servers/physics_3d/physics_server_3d.h"

class PhysicsRayQueryParameters3D : public RefCounted {
	VXCLASS(PhysicsRayQueryParameters3D, RefCounted);

	PhysicsDirectSpaceState3D::RayParameters parameters;

protected:
	static void _bind_methods();

public:
	static Ref<PhysicsRayQueryParameters3D> create(Vector3 p_from, Vector3 p_to, uint32_t p_mask, const Array &p_exclude);
	const PhysicsDirectSpaceState3D::RayParameters &get_parameters() const { return parameters; }

	void set_from(const Vector3 &p_from) { parameters.from = p_from; }
	Vector3 get_from() const { return parameters.from; }
	void set_to(const Vector3 &p_to) { parameters.to = p_to; }
	Vector3 get_to() const { return parameters.to; }
	void set_collision_mask(uint32_t p_mask) { parameters.collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return parameters.collision_mask; }
	void set_exclude(const Array &p_exclude);
	Array get_exclude() const;
	void set_collide_with_bodies(bool p_enable) { parameters.collide_with_bodies = p_enable; }
	bool is_collide_with_bodies_enabled() const { return parameters.collide_with_bodies; }
	void set_collide_with_areas(bool p_enable) { parameters.collide_with_areas = p_enable; }
	bool is_collide_with_areas_enabled() const { return parameters.collide_with_areas; }
	void set_hit_from_inside(bool p_enable) { parameters.hit_from_inside = p_enable; }
	bool is_hit_from_inside_enabled() const { return parameters.hit_from_inside; }
	void set_hit_back_faces(bool p_enable) { parameters.hit_back_faces = p_enable; }
	bool is_hit_back_faces_enabled() const { return parameters.hit_back_faces; }
};

class PhysicsPointQueryParameters3D : public RefCounted {
	VXCLASS(PhysicsPointQueryParameters3D, RefCounted);

	PhysicsDirectSpaceState3D::PointParameters parameters;

protected:
	static void _bind_methods();

public:
	const PhysicsDirectSpaceState3D::PointParameters &get_parameters() const { return parameters; }

	void set_position(const Vector3 &p_position) { parameters.position = p_position; }
	Vector3 get_position() const { return parameters.position; }
	void set_collision_mask(uint32_t p_mask) { parameters.collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return parameters.collision_mask; }
	void set_exclude(const Array &p_exclude);
	Array get_exclude() const;
	void set_collide_with_bodies(bool p_enable) { parameters.collide_with_bodies = p_enable; }
	bool is_collide_with_bodies_enabled() const { return parameters.collide_with_bodies; }
	void set_collide_with_areas(bool p_enable) { parameters.collide_with_areas = p_enable; }
	bool is_collide_with_areas_enabled() const { return parameters.collide_with_areas; }
};

class PhysicsShapeQueryParameters3D : public RefCounted {
	VXCLASS(PhysicsShapeQueryParameters3D, RefCounted);

	PhysicsDirectSpaceState3D::ShapeParameters parameters;
	// Keeps the shape resource alive while its RID is in use; null when the
	// RID was set directly.
	Ref<Resource> shape_ref;

protected:
	static void _bind_methods();

public:
	const PhysicsDirectSpaceState3D::ShapeParameters &get_parameters() const { return parameters; }

	void set_shape(const Ref<Resource> &p_shape_ref);
	Ref<Resource> get_shape() const { return shape_ref; }
	void set_shape_rid(RID p_shape);
	RID get_shape_rid() const { return parameters.shape_rid; }
	void set_transform(const Transform3D &p_transform) { parameters.transform = p_transform; }
	Transform3D get_transform() const { return parameters.transform; }
	void set_motion(const Vector3 &p_motion) { parameters.motion = p_motion; }
	Vector3 get_motion() const { return parameters.motion; }
	void set_margin(real_t p_margin) { parameters.margin = p_margin; }
	real_t get_margin() const { return parameters.margin; }
	void set_collision_mask(uint32_t p_mask) { parameters.collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return parameters.collision_mask; }
	void set_exclude(const Array &p_exclude);
	Array get_exclude() const;
	void set_collide_with_bodies(bool p_enable) { parameters.collide_with_bodies = p_enable; }
	bool is_collide_with_bodies_enabled() const { return parameters.collide_with_bodies; }
	void set_collide_with_areas(bool p_enable) { parameters.collide_with_areas = p_enable; }
	bool is_collide_with_areas_enabled() const { return parameters.collide_with_areas; }
};

// What a script motion test asks; its record goes to body_test_motion as is.
// max_collisions is stored as given; the server checks it.
class PhysicsTestMotionParameters3D : public RefCounted {
	VXCLASS(PhysicsTestMotionParameters3D, RefCounted);

	PhysicsServer3D::MotionParameters parameters;

protected:
	static void _bind_methods();

public:
	const PhysicsServer3D::MotionParameters &get_parameters() const { return parameters; }

	Transform3D get_from() const { return parameters.from; }
	void set_from(const Transform3D &p_from) { parameters.from = p_from; }
	Vector3 get_motion() const { return parameters.motion; }
	void set_motion(const Vector3 &p_motion) { parameters.motion = p_motion; }
	real_t get_margin() const { return parameters.margin; }
	void set_margin(real_t p_margin) { parameters.margin = p_margin; }
	int get_max_collisions() const { return parameters.max_collisions; }
	void set_max_collisions(int p_max_collisions) { parameters.max_collisions = p_max_collisions; }
	bool is_collide_separation_ray_enabled() const { return parameters.collide_separation_ray; }
	void set_collide_separation_ray_enabled(bool p_enabled) { parameters.collide_separation_ray = p_enabled; }
	Array get_exclude_bodies() const;
	void set_exclude_bodies(const Array &p_exclude);
	Array get_exclude_objects() const;
	// A null object id is reported and skipped.
	void set_exclude_objects(const Array &p_exclude);
	bool is_recovery_as_collision_enabled() const { return parameters.recovery_as_collision; }
	void set_recovery_as_collision_enabled(bool p_enabled) { parameters.recovery_as_collision = p_enabled; }
};

// What a script motion test reports, written in place by body_test_motion.
// The per-collision getters take an index below the collision count, which
// is clamped to the record's 32 slots whatever the engine wrote; any other
// index is reported and gives the empty value.
class PhysicsTestMotionResult3D : public RefCounted {
	VXCLASS(PhysicsTestMotionResult3D, RefCounted);

	PhysicsServer3D::MotionResult result;

	const PhysicsServer3D::MotionCollision *_collision(int p_collision_index) const;

protected:
	static void _bind_methods();

public:
	PhysicsServer3D::MotionResult *get_result_ptr() { return &result; }

	Vector3 get_travel() const { return result.travel; }
	Vector3 get_remainder() const { return result.remainder; }
	real_t get_collision_safe_fraction() const { return result.collision_safe_fraction; }
	real_t get_collision_unsafe_fraction() const { return result.collision_unsafe_fraction; }
	int get_collision_count() const;
	Vector3 get_collision_point(int p_collision_index = 0) const;
	Vector3 get_collision_normal(int p_collision_index = 0) const;
	Vector3 get_collider_velocity(int p_collision_index = 0) const;
	ObjectID get_collider_id(int p_collision_index = 0) const;
	RID get_collider_rid(int p_collision_index = 0) const;
	// Null when the collider's object no longer lives.
	Object *get_collider(int p_collision_index = 0) const;
	int get_collider_shape(int p_collision_index = 0) const;
	int get_collision_local_shape(int p_collision_index = 0) const;
	real_t get_collision_depth(int p_collision_index = 0) const;
};
