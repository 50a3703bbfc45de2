// What scripts fill in to query a 2D space: reference-counted holders of the
// space state's parameter records, handed to the queries without copying.
// The exclusion list is a set inside the record; scripts see it as an array
// of RIDs in insertion order (a setter clears the set first).
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "servers/physics_2d/physics_server_2d.h"

class PhysicsRayQueryParameters2D : public RefCounted {
	VXCLASS(PhysicsRayQueryParameters2D, RefCounted);

	PhysicsDirectSpaceState2D::RayParameters parameters;

protected:
	static void _bind_methods();

public:
	static Ref<PhysicsRayQueryParameters2D> create(Vector2 p_from, Vector2 p_to, uint32_t p_mask, const Array &p_exclude);
	const PhysicsDirectSpaceState2D::RayParameters &get_parameters() const { return parameters; }

	void set_from(const Vector2 &p_from) { parameters.from = p_from; }
	Vector2 get_from() const { return parameters.from; }
	void set_to(const Vector2 &p_to) { parameters.to = p_to; }
	Vector2 get_to() const { return parameters.to; }
	void set_collision_mask(uint32_t p_mask) { parameters.collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return parameters.collision_mask; }
	void set_collide_with_bodies(bool p_enable) { parameters.collide_with_bodies = p_enable; }
	bool is_collide_with_bodies_enabled() const { return parameters.collide_with_bodies; }
	void set_collide_with_areas(bool p_enable) { parameters.collide_with_areas = p_enable; }
	bool is_collide_with_areas_enabled() const { return parameters.collide_with_areas; }
	void set_hit_from_inside(bool p_enable) { parameters.hit_from_inside = p_enable; }
	bool is_hit_from_inside_enabled() const { return parameters.hit_from_inside; }
	void set_exclude(const Array &p_exclude);
	Array get_exclude() const;
};



class PhysicsShapeQueryParameters2D : public RefCounted {
	VXCLASS(PhysicsShapeQueryParameters2D, RefCounted);

	PhysicsDirectSpaceState2D::ShapeParameters parameters;
	// Keeps the shape resource alive while its RID is in use; null when the
	// RID was set directly.
	Ref<Resource> shape_ref;

protected:
	static void _bind_methods();

public:
	const PhysicsDirectSpaceState2D::ShapeParameters &get_parameters() const { return parameters; }

	void set_shape(const Ref<Resource> &p_shape_ref);
	Ref<Resource> get_shape() const;
	void set_shape_rid(RID p_shape);
	RID get_shape_rid() const { return parameters.shape_rid; }
	void set_transform(const Transform2D &p_transform) { parameters.transform = p_transform; }
	Transform2D get_transform() const { return parameters.transform; }
	void set_motion(const Vector2 &p_motion) { parameters.motion = p_motion; }
	Vector2 get_motion() const { return parameters.motion; }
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

class PhysicsPointQueryParameters2D : public RefCounted {
	VXCLASS(PhysicsPointQueryParameters2D, RefCounted);

	PhysicsDirectSpaceState2D::PointParameters parameters;

protected:
	static void _bind_methods();

public:
	const PhysicsDirectSpaceState2D::PointParameters &get_parameters() const { return parameters; }

	void set_position(const Vector2 &p_position) { parameters.position = p_position; }
	Vector2 get_position() const { return parameters.position; }
	void set_canvas_instance_id(ObjectID p_id) { parameters.canvas_instance_id = p_id; }
	ObjectID get_canvas_instance_id() const { return parameters.canvas_instance_id; }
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
class PhysicsTestMotionParameters2D : public RefCounted {
	VXCLASS(PhysicsTestMotionParameters2D, RefCounted);

	PhysicsServer2D::MotionParameters parameters;

protected:
	static void _bind_methods();

public:
	const PhysicsServer2D::MotionParameters &get_parameters() const { return parameters; }

	Transform2D get_from() const { return parameters.from; }
	void set_from(const Transform2D &p_from) { parameters.from = p_from; }
	Vector2 get_motion() const { return parameters.motion; }
	void set_motion(const Vector2 &p_motion) { parameters.motion = p_motion; }
	real_t get_margin() const { return parameters.margin; }
	void set_margin(real_t p_margin) { parameters.margin = p_margin; }
	bool is_collide_separation_ray_enabled() const { return parameters.collide_separation_ray; }
	void set_collide_separation_ray_enabled(bool p_enabled) { parameters.collide_separation_ray = p_enabled; }
	Array get_exclude_bodies() const;
	void set_exclude_bodies(const Array &p_exclude);
	Array get_exclude_objects() const;
	void set_exclude_objects(const Array &p_exclude);
	bool is_recovery_as_collision_enabled() const { return parameters.recovery_as_collision; }
	void set_recovery_as_collision_enabled(bool p_enabled) { parameters.recovery_as_collision = p_enabled; }
};

// What a script motion test reports, written in place by body_test_motion.
class PhysicsTestMotionResult2D : public RefCounted {
	VXCLASS(PhysicsTestMotionResult2D, RefCounted);

	PhysicsServer2D::MotionResult result;

protected:
	static void _bind_methods();

public:
	PhysicsServer2D::MotionResult *get_result_ptr() { return &result; }

	Vector2 get_travel() const { return result.travel; }
	Vector2 get_remainder() const { return result.remainder; }
	Vector2 get_collision_point() const { return result.collision_point; }
	Vector2 get_collision_normal() const { return result.collision_normal; }
	Vector2 get_collider_velocity() const { return result.collider_velocity; }
	ObjectID get_collider_id() const { return result.collider_id; }
	RID get_collider_rid() const { return result.collider; }
	// Null when the collider's object no longer lives.
	Object *get_collider() const { return ObjectDB::get_instance(result.collider_id); }
	int get_collider_shape() const { return result.collider_shape; }
	int get_collision_local_shape() const { return result.collision_local_shape; }
	real_t get_collision_depth() const { return result.collision_depth; }
	real_t get_collision_safe_fraction() const { return result.collision_safe_fraction; }
	real_t get_collision_unsafe_fraction() const { return result.collision_unsafe_fraction; }
};
