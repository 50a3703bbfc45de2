// The 2D physics interface implemented from outside the engine core: each
// class below implements every operation of its base by calling the
// overridable method of the same name with a leading underscore, which the
// object's script or its native extension class supplies (script first).
// An overridable nobody supplies is reported once per process and the
// operation answers the empty value of its result (queries find nothing;
// output records stay as they were).
//
//   PhysicsDirectSpaceState2DExtension  the six space queries; the query's
//                                       exclusion set is not an argument, an
//                                       implementation asks
//                                       is_body_excluded_from_query (a point
//                                       query's pickable_only is not passed)
//   PhysicsDirectBodyState2DExtension   the 48 body-state operations
//   PhysicsServer2DExtension            the 138 server operations; the
//                                       motion test's exclusions are asked
//                                       through body_test_motion_is_excluding_*
//
// Result records and contact buffers reach the overridables by address; a
// script sees an address as an integer and cannot write through it.
// Exclusion pointers are per thread and restored after each call, so a
// query or motion test nested in another keeps the outer one's exclusions.
#pragma once

#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_extension_common.h"

VX_EXTENSION_PTR_NAME(PhysicsDirectSpaceState2D::RayResult, "PhysicsServer2DExtensionRayResult")
VX_EXTENSION_PTR_NAME(PhysicsDirectSpaceState2D::ShapeResult, "PhysicsServer2DExtensionShapeResult")
VX_EXTENSION_PTR_NAME(PhysicsDirectSpaceState2D::ShapeRestInfo, "PhysicsServer2DExtensionShapeRestInfo")
VX_EXTENSION_PTR_NAME(PhysicsServer2D::MotionResult, "PhysicsServer2DExtensionMotionResult")

class PhysicsDirectSpaceState2DExtension : public PhysicsDirectSpaceState2D {
	VXCLASS(PhysicsDirectSpaceState2DExtension, PhysicsDirectSpaceState2D);

	// The exclusion set of the query running on this thread, if any.
	static thread_local const HashSet<RID> *current_exclude;

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED(bool, _intersect_ray, const Vector2 &, const Vector2 &, uint32_t, bool, bool, bool, VXExtensionMutablePtr<RayResult>)
	VXVIRTUAL_REQUIRED(int, _intersect_point, const Vector2 &, ObjectID, uint32_t, bool, bool, VXExtensionMutablePtr<ShapeResult>, int)
	VXVIRTUAL_REQUIRED(int, _intersect_shape, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<ShapeResult>, int)
	VXVIRTUAL_REQUIRED(bool, _cast_motion, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<real_t>, VXExtensionMutablePtr<real_t>)
	VXVIRTUAL_REQUIRED(bool, _collide_shape, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<void>, int, VXExtensionMutablePtr<int32_t>)
	VXVIRTUAL_REQUIRED(bool, _rest_info, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<ShapeRestInfo>)

public:
	// Whether p_body is in the exclusion set of the query running on the
	// calling thread; false outside a query.
	bool is_body_excluded_from_query(const RID &p_body) const;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) override;
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_max_results) override;
	bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe) override;
	bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_max_results, int &r_result_count) override;
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
};

class PhysicsDirectBodyState2DExtension : public PhysicsDirectBodyState2D {
	VXCLASS(PhysicsDirectBodyState2DExtension, PhysicsDirectBodyState2D);

protected:
	static void _bind_methods();

	PHYSICS_BODY_EXT_GET(Vector2, get_total_gravity)
	PHYSICS_BODY_EXT_GET(real_t, get_total_linear_damp)
	PHYSICS_BODY_EXT_GET(real_t, get_total_angular_damp)
	PHYSICS_BODY_EXT_GET(Vector2, get_center_of_mass)
	PHYSICS_BODY_EXT_GET(Vector2, get_center_of_mass_local)
	PHYSICS_BODY_EXT_GET(real_t, get_inverse_mass)
	PHYSICS_BODY_EXT_GET(real_t, get_inverse_inertia)
	PHYSICS_BODY_EXT_SET(const Vector2 &, set_linear_velocity)
	PHYSICS_BODY_EXT_GET(Vector2, get_linear_velocity)
	PHYSICS_BODY_EXT_SET(real_t, set_angular_velocity)
	PHYSICS_BODY_EXT_GET(real_t, get_angular_velocity)
	PHYSICS_BODY_EXT_SET(const Transform2D &, set_transform)
	PHYSICS_BODY_EXT_GET(Transform2D, get_transform)
	VXVIRTUAL_REQUIRED_CONST(Vector2, _get_velocity_at_local_position, const Vector2 &)

public:
	Vector2 get_velocity_at_local_position(const Vector2 &p_local_position) const override {
		Vector2 ret;
		_vxvirtual__get_velocity_at_local_position_call(p_local_position, ret);
		return ret;
	}
	PHYSICS_BODY_EXT_SET(const Vector2 &, apply_central_impulse)
	PHYSICS_BODY_EXT_SET(real_t, apply_torque_impulse)
	PHYSICS_BODY_EXT_SET_AT(const Vector2 &, apply_impulse)
	PHYSICS_BODY_EXT_SET(const Vector2 &, apply_central_force)
	PHYSICS_BODY_EXT_SET_AT(const Vector2 &, apply_force)
	PHYSICS_BODY_EXT_SET(real_t, apply_torque)
	PHYSICS_BODY_EXT_SET(const Vector2 &, add_constant_central_force)
	PHYSICS_BODY_EXT_SET_AT(const Vector2 &, add_constant_force)
	PHYSICS_BODY_EXT_SET(real_t, add_constant_torque)
	PHYSICS_BODY_EXT_SET(const Vector2 &, set_constant_force)
	PHYSICS_BODY_EXT_GET(Vector2, get_constant_force)
	PHYSICS_BODY_EXT_SET(real_t, set_constant_torque)
	PHYSICS_BODY_EXT_GET(real_t, get_constant_torque)
	PHYSICS_BODY_EXT_SET(bool, set_sleep_state)
	PHYSICS_BODY_EXT_GET(bool, is_sleeping)
	PHYSICS_BODY_EXT_SET(uint32_t, set_collision_layer)
	PHYSICS_BODY_EXT_GET(uint32_t, get_collision_layer)
	PHYSICS_BODY_EXT_SET(uint32_t, set_collision_mask)
	PHYSICS_BODY_EXT_GET(uint32_t, get_collision_mask)
	PHYSICS_BODY_EXT_GET(int, get_contact_count)
	PHYSICS_BODY_EXT_CONTACT(Vector2, get_contact_local_position)
	PHYSICS_BODY_EXT_CONTACT(Vector2, get_contact_local_normal)
	PHYSICS_BODY_EXT_CONTACT(int, get_contact_local_shape)
	PHYSICS_BODY_EXT_CONTACT(Vector2, get_contact_local_velocity_at_position)
	PHYSICS_BODY_EXT_CONTACT(RID, get_contact_collider)
	PHYSICS_BODY_EXT_CONTACT(Vector2, get_contact_collider_position)
	PHYSICS_BODY_EXT_CONTACT(ObjectID, get_contact_collider_id)
	PHYSICS_BODY_EXT_CONTACT(Object *, get_contact_collider_object)
	PHYSICS_BODY_EXT_CONTACT(int, get_contact_collider_shape)
	PHYSICS_BODY_EXT_CONTACT(Vector2, get_contact_collider_velocity_at_position)
	PHYSICS_BODY_EXT_CONTACT(Vector2, get_contact_impulse)
	PHYSICS_BODY_EXT_GET(real_t, get_step)
	VXVIRTUAL_REQUIRED(void, _integrate_forces)
	VXVIRTUAL_REQUIRED(PhysicsDirectSpaceState2D *, _get_space_state)

public:
	void integrate_forces() override { _vxvirtual__integrate_forces_call(); }
	PhysicsDirectSpaceState2D *get_space_state() override {
		PhysicsDirectSpaceState2D *ret = nullptr;
		_vxvirtual__get_space_state_call(ret);
		return ret;
	}
};

class PhysicsServer2DExtension : public PhysicsServer2D {
	VXCLASS(PhysicsServer2DExtension, PhysicsServer2D);

	// The exclusion sets of the motion test running on this thread, if any.
	static thread_local const HashSet<RID> *current_exclude_bodies;
	static thread_local const HashSet<ObjectID, PhysicsObjectIDHasher> *current_exclude_objects;

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED(bool, _shape_collide, RID, const Transform2D &, const Vector2 &, RID, const Transform2D &, const Vector2 &, VXExtensionMutablePtr<void>, int, VXExtensionMutablePtr<int32_t>)
	VXVIRTUAL_REQUIRED(bool, _body_collide_shape, RID, int, RID, const Transform2D &, const Vector2 &, VXExtensionMutablePtr<void>, int, VXExtensionMutablePtr<int32_t>)
	VXVIRTUAL_REQUIRED_CONST(bool, _body_test_motion, RID, const Transform2D &, const Vector2 &, real_t, bool, bool, VXExtensionMutablePtr<MotionResult>)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<RID>, _body_get_collision_exceptions, RID)

public:
	// Whether the motion test running on the calling thread excludes p_body
	// (p_object); false outside a motion test.
	bool body_test_motion_is_excluding_body(RID p_body) const;
	bool body_test_motion_is_excluding_object(ObjectID p_object) const;

	// The contact buffer and count go to the implementation by address; the
	// count it writes is clamped to p_result_max pairs.
	bool shape_collide(RID p_shape_A, const Transform2D &p_xform_A, const Vector2 &p_motion_A, RID p_shape_B, const Transform2D &p_xform_B, const Vector2 &p_motion_B, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	bool body_collide_shape(RID p_body, int p_body_shape, RID p_shape, const Transform2D &p_shape_xform, const Vector2 &p_motion, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) const override;
	// Appends what the overridable answers to r_list (not cleared first).
	void body_get_collision_exceptions(RID p_body, List<RID> *r_list) override;

	PHYSICS_SERVER_2D_EXTENSION;
};
