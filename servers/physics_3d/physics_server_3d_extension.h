// The 3D physics interface implemented from outside the engine core: each
// class below implements every operation of its base by calling the
// overridable method of the same name with a leading underscore, which the
// object's script or its native extension class supplies (script first).
// An overridable nobody supplies is reported once per process and the
// operation answers the empty value of its result (queries find nothing;
// output records stay as they were).
//   PhysicsDirectSpaceState3DExtension  the seven space queries; the query's
//                                       exclusion set is not an argument, an
//                                       implementation asks
//                                       is_body_excluded_from_query
//   PhysicsDirectBodyState3DExtension   the fifty body-state operations
//   PhysicsServer3DExtension            the 194 server operations; the
//                                       motion test's exclusions are asked
//                                       through body_test_motion_is_excluding_*
//
// Result records reach the overridables by address (the native structures
// "PhysicsServer3DExtensionRayResult" and the like have the records' own
// layouts), so an implementation writes straight into the caller's records.
// A script sees such an address as an integer and cannot write through it.
//
// Exclusions: while a query or a motion test runs on a thread, that thread's
// exclusion pointers name the caller's sets; they are saved and restored
// around each call, so a query or motion test started inside another (an
// implementation calling back into a space) leaves the outer one's
// exclusions in place when it returns. Other threads see none.
//
// The declarations of the space-state overridables stay on the lines that
// their missing-override reports name; keep this comment's length when
// editing above them.
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
//
#pragma once

#include "core/object/vx_virtual_method.h"
#include "servers/physics_extension_common.h"
#include "servers/physics_3d/physics_server_3d.h"

VX_EXTENSION_PTR_NAME(PhysicsDirectSpaceState3D::RayResult, "PhysicsServer3DExtensionRayResult")
VX_EXTENSION_PTR_NAME(PhysicsDirectSpaceState3D::ShapeResult, "PhysicsServer3DExtensionShapeResult")
VX_EXTENSION_PTR_NAME(PhysicsDirectSpaceState3D::ShapeRestInfo, "PhysicsServer3DExtensionShapeRestInfo")
VX_EXTENSION_PTR_NAME(PhysicsServer3D::MotionResult, "PhysicsServer3DExtensionMotionResult")

class PhysicsDirectSpaceState3DExtension : public PhysicsDirectSpaceState3D {
	VXCLASS(PhysicsDirectSpaceState3DExtension, PhysicsDirectSpaceState3D);

	// The exclusion set of the query running on this thread, if any.
	static thread_local const HashSet<RID> *current_exclude;

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED(bool, _intersect_ray, const Vector3 &, const Vector3 &, uint32_t, bool, bool, bool, bool, bool, VXExtensionMutablePtr<RayResult>)
	VXVIRTUAL_REQUIRED(int, _intersect_point, const Vector3 &, uint32_t, bool, bool, VXExtensionMutablePtr<ShapeResult>, int)
	VXVIRTUAL_REQUIRED(int, _intersect_shape, RID, const Transform3D &, const Vector3 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<ShapeResult>, int)
	VXVIRTUAL_REQUIRED(bool, _cast_motion, RID, const Transform3D &, const Vector3 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<real_t>, VXExtensionMutablePtr<real_t>, VXExtensionMutablePtr<ShapeRestInfo>)
	VXVIRTUAL_REQUIRED(bool, _collide_shape, RID, const Transform3D &, const Vector3 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<void>, int, VXExtensionMutablePtr<int32_t>)
	VXVIRTUAL_REQUIRED(bool, _rest_info, RID, const Transform3D &, const Vector3 &, real_t, uint32_t, bool, bool, VXExtensionMutablePtr<ShapeRestInfo>)
	VXVIRTUAL_REQUIRED_CONST(Vector3, _get_closest_point_to_object_volume, RID, const Vector3 &)

public:
	// Whether p_body is in the exclusion set of the query running on the
	// calling thread; false outside a query.
	bool is_body_excluded_from_query(const RID &p_body) const;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) override;
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_max_results) override;
	bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe, ShapeRestInfo *r_info = nullptr) override;
	bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_max_results, int &r_result_count) override;
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
	Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const override;
};

class PhysicsDirectBodyState3DExtension : public PhysicsDirectBodyState3D {
	VXCLASS(PhysicsDirectBodyState3DExtension, PhysicsDirectBodyState3D);

protected:
	static void _bind_methods();

	PHYSICS_BODY_EXT_GET(Vector3, get_total_gravity)
	PHYSICS_BODY_EXT_GET(real_t, get_total_angular_damp)
	PHYSICS_BODY_EXT_GET(real_t, get_total_linear_damp)
	PHYSICS_BODY_EXT_GET(Vector3, get_center_of_mass)
	PHYSICS_BODY_EXT_GET(Vector3, get_center_of_mass_local)
	PHYSICS_BODY_EXT_GET(Basis, get_principal_inertia_axes)
	PHYSICS_BODY_EXT_GET(real_t, get_inverse_mass)
	PHYSICS_BODY_EXT_GET(Vector3, get_inverse_inertia)
	PHYSICS_BODY_EXT_GET(Basis, get_inverse_inertia_tensor)
	PHYSICS_BODY_EXT_SET(const Vector3 &, set_linear_velocity)
	PHYSICS_BODY_EXT_GET(Vector3, get_linear_velocity)
	PHYSICS_BODY_EXT_SET(const Vector3 &, set_angular_velocity)
	PHYSICS_BODY_EXT_GET(Vector3, get_angular_velocity)
	PHYSICS_BODY_EXT_SET(const Transform3D &, set_transform)
	PHYSICS_BODY_EXT_GET(Transform3D, get_transform)
	VXVIRTUAL_REQUIRED_CONST(Vector3, _get_velocity_at_local_position, const Vector3 &)

public:
	Vector3 get_velocity_at_local_position(const Vector3 &p_local_position) const override {
		Vector3 ret;
		_vxvirtual__get_velocity_at_local_position_call(p_local_position, ret);
		return ret;
	}
	PHYSICS_BODY_EXT_SET(const Vector3 &, apply_central_impulse)
	PHYSICS_BODY_EXT_SET_AT(const Vector3 &, apply_impulse)
	PHYSICS_BODY_EXT_SET(const Vector3 &, apply_torque_impulse)
	PHYSICS_BODY_EXT_SET(const Vector3 &, apply_central_force)
	PHYSICS_BODY_EXT_SET_AT(const Vector3 &, apply_force)
	PHYSICS_BODY_EXT_SET(const Vector3 &, apply_torque)
	PHYSICS_BODY_EXT_SET(const Vector3 &, add_constant_central_force)
	PHYSICS_BODY_EXT_SET_AT(const Vector3 &, add_constant_force)
	PHYSICS_BODY_EXT_SET(const Vector3 &, add_constant_torque)
	PHYSICS_BODY_EXT_SET(const Vector3 &, set_constant_force)
	PHYSICS_BODY_EXT_GET(Vector3, get_constant_force)
	PHYSICS_BODY_EXT_SET(const Vector3 &, set_constant_torque)
	PHYSICS_BODY_EXT_GET(Vector3, get_constant_torque)
	PHYSICS_BODY_EXT_SET(bool, set_sleep_state)
	PHYSICS_BODY_EXT_GET(bool, is_sleeping)
	PHYSICS_BODY_EXT_SET(uint32_t, set_collision_layer)
	PHYSICS_BODY_EXT_GET(uint32_t, get_collision_layer)
	PHYSICS_BODY_EXT_SET(uint32_t, set_collision_mask)
	PHYSICS_BODY_EXT_GET(uint32_t, get_collision_mask)
	PHYSICS_BODY_EXT_GET(int, get_contact_count)
	PHYSICS_BODY_EXT_CONTACT(Vector3, get_contact_local_position)
	PHYSICS_BODY_EXT_CONTACT(Vector3, get_contact_local_normal)
	PHYSICS_BODY_EXT_CONTACT(Vector3, get_contact_impulse)
	PHYSICS_BODY_EXT_CONTACT(int, get_contact_local_shape)
	PHYSICS_BODY_EXT_CONTACT(Vector3, get_contact_local_velocity_at_position)
	PHYSICS_BODY_EXT_CONTACT(RID, get_contact_collider)
	PHYSICS_BODY_EXT_CONTACT(Vector3, get_contact_collider_position)
	PHYSICS_BODY_EXT_CONTACT(ObjectID, get_contact_collider_id)
	PHYSICS_BODY_EXT_CONTACT(Object *, get_contact_collider_object)
	PHYSICS_BODY_EXT_CONTACT(int, get_contact_collider_shape)
	PHYSICS_BODY_EXT_CONTACT(Vector3, get_contact_collider_velocity_at_position)
	PHYSICS_BODY_EXT_GET(real_t, get_step)
	VXVIRTUAL_REQUIRED(void, _integrate_forces)
	VXVIRTUAL_REQUIRED(PhysicsDirectSpaceState3D *, _get_space_state)

public:
	void integrate_forces() override { _vxvirtual__integrate_forces_call(); }
	PhysicsDirectSpaceState3D *get_space_state() override {
		PhysicsDirectSpaceState3D *ret = nullptr;
		_vxvirtual__get_space_state_call(ret);
		return ret;
	}
};


class PhysicsServer3DExtension : public PhysicsServer3D {
	VXCLASS(PhysicsServer3DExtension, PhysicsServer3D);

	// The exclusion sets of the motion test running on this thread, if any.
	static thread_local const HashSet<RID> *current_exclude_bodies;
	static thread_local const HashSet<ObjectID, PhysicsObjectIDHasher> *current_exclude_objects;

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED_CONST(bool, _body_test_motion, RID, const Transform3D &, const Vector3 &, real_t, int, bool, bool, VXExtensionMutablePtr<MotionResult>)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<RID>, _body_get_collision_exceptions, RID)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<RID>, _soft_body_get_collision_exceptions, RID)

public:
	// Whether the motion test running on the calling thread excludes p_body
	// (p_object); false outside a motion test.
	bool body_test_motion_is_excluding_body(RID p_body) const;
	bool body_test_motion_is_excluding_object(ObjectID p_object) const;

	bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) override;
	// Append what the overridable answers to r_list (not cleared first).
	void body_get_collision_exceptions(RID p_body, List<RID> *r_list) override;
	void soft_body_get_collision_exceptions(RID p_body, List<RID> *r_list) override;

	PHYSICS_SERVER_3D_EXTENSION;
};
