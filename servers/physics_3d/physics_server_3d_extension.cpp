#include "servers/physics_3d/physics_server_3d_extension.h"

thread_local const HashSet<RID> *PhysicsDirectSpaceState3DExtension::current_exclude = nullptr;

bool PhysicsDirectSpaceState3DExtension::is_body_excluded_from_query(const RID &p_body) const {
	return physics_excluded_by(current_exclude, p_body);
}

bool PhysicsDirectSpaceState3DExtension::intersect_ray(const RayParameters &p_parameters, RayResult &r_result) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	_vxvirtual__intersect_ray_call(p_parameters.from, p_parameters.to, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, p_parameters.hit_from_inside, p_parameters.hit_back_faces, p_parameters.pick_ray, &r_result, ret);
	return ret;
}

int PhysicsDirectSpaceState3DExtension::intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	int ret = 0;
	_vxvirtual__intersect_point_call(p_parameters.position, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_max_results, ret);
	return ret;
}

int PhysicsDirectSpaceState3DExtension::intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_max_results) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	int ret = 0;
	_vxvirtual__intersect_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_max_results, ret);
	return ret;
}

bool PhysicsDirectSpaceState3DExtension::cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe, ShapeRestInfo *r_info) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	_vxvirtual__cast_motion_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, &r_closest_safe, &r_closest_unsafe, r_info, ret);
	return ret;
}

bool PhysicsDirectSpaceState3DExtension::collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_max_results, int &r_result_count) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	int32_t count = r_result_count;
	_vxvirtual__collide_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, static_cast<void *>(r_results), p_max_results, &count, ret);
	// The implementation wrote the count; never report more pairs than the
	// buffer holds.
	r_result_count = CLAMP(count, 0, MAX(p_max_results, 0));
	return ret;
}

bool PhysicsDirectSpaceState3DExtension::rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	_vxvirtual__rest_info_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_info, ret);
	return ret;
}

Vector3 PhysicsDirectSpaceState3DExtension::get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const {
	Vector3 ret;
	_vxvirtual__get_closest_point_to_object_volume_call(p_object, p_point, ret);
	return ret;
}

void PhysicsDirectSpaceState3DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_body_excluded_from_query", "body"), &PhysicsDirectSpaceState3DExtension::is_body_excluded_from_query);
	VXVIRTUAL_BIND(_intersect_ray, "from", "to", "collision_mask", "collide_with_bodies", "collide_with_areas", "hit_from_inside", "hit_back_faces", "pick_ray", "result");
	VXVIRTUAL_BIND(_intersect_point, "position", "collision_mask", "collide_with_bodies", "collide_with_areas", "results", "max_results");
	VXVIRTUAL_BIND(_intersect_shape, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "result_count", "max_results");
	VXVIRTUAL_BIND(_cast_motion, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "closest_safe", "closest_unsafe", "info");
	VXVIRTUAL_BIND(_collide_shape, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "results", "max_results", "result_count");
	VXVIRTUAL_BIND(_rest_info, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "rest_info");
	VXVIRTUAL_BIND(_get_closest_point_to_object_volume, "object", "point");
}

void PhysicsDirectBodyState3DExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_total_gravity);
	VXVIRTUAL_BIND(_get_total_linear_damp);
	VXVIRTUAL_BIND(_get_total_angular_damp);
	VXVIRTUAL_BIND(_get_center_of_mass);
	VXVIRTUAL_BIND(_get_center_of_mass_local);
	VXVIRTUAL_BIND(_get_principal_inertia_axes);
	VXVIRTUAL_BIND(_get_inverse_mass);
	VXVIRTUAL_BIND(_get_inverse_inertia);
	VXVIRTUAL_BIND(_get_inverse_inertia_tensor);
	VXVIRTUAL_BIND(_set_linear_velocity, "velocity");
	VXVIRTUAL_BIND(_get_linear_velocity);
	VXVIRTUAL_BIND(_set_angular_velocity, "velocity");
	VXVIRTUAL_BIND(_get_angular_velocity);
	VXVIRTUAL_BIND(_set_transform, "transform");
	VXVIRTUAL_BIND(_get_transform);
	VXVIRTUAL_BIND(_get_velocity_at_local_position, "local_position");
	VXVIRTUAL_BIND(_apply_central_impulse, "impulse");
	VXVIRTUAL_BIND(_apply_impulse, "impulse", "position");
	VXVIRTUAL_BIND(_apply_torque_impulse, "impulse");
	PHYSICS_BODY_EXT_BIND_FORCES;
	VXVIRTUAL_BIND(_get_contact_impulse, "contact_idx");
	PHYSICS_BODY_EXT_BIND_CONTACTS;
	VXVIRTUAL_BIND(_get_step);
	VXVIRTUAL_BIND(_integrate_forces);
	VXVIRTUAL_BIND(_get_space_state);
}

thread_local const HashSet<RID> *PhysicsServer3DExtension::current_exclude_bodies = nullptr;
thread_local const HashSet<ObjectID, PhysicsObjectIDHasher> *PhysicsServer3DExtension::current_exclude_objects = nullptr;

bool PhysicsServer3DExtension::body_test_motion_is_excluding_body(RID p_body) const {
	return physics_excluded_by(current_exclude_bodies, p_body);
}

bool PhysicsServer3DExtension::body_test_motion_is_excluding_object(ObjectID p_object) const {
	return physics_excluded_by(current_exclude_objects, p_object);
}

bool PhysicsServer3DExtension::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) {
	PhysicsScopedExclusion<HashSet<RID>> bodies(current_exclude_bodies, &p_parameters.exclude_bodies);
	PhysicsScopedExclusion<HashSet<ObjectID, PhysicsObjectIDHasher>> objects(current_exclude_objects, &p_parameters.exclude_objects);
	bool ret = false;
	_vxvirtual__body_test_motion_call(p_body, p_parameters.from, p_parameters.motion, p_parameters.margin, p_parameters.max_collisions, p_parameters.collide_separation_ray, p_parameters.recovery_as_collision, r_result, ret);
	return ret;
}

void PhysicsServer3DExtension::body_get_collision_exceptions(RID p_body, List<RID> *r_list) {
	VXTypedArray<RID> ret;
	_vxvirtual__body_get_collision_exceptions_call(p_body, ret);
	physics_append_rids(ret, r_list);
}

void PhysicsServer3DExtension::soft_body_get_collision_exceptions(RID p_body, List<RID> *r_list) {
	VXTypedArray<RID> ret;
	_vxvirtual__soft_body_get_collision_exceptions_call(p_body, ret);
	physics_append_rids(ret, r_list);
}

void PhysicsServer3DExtension::_bind_methods() {
#define PHYSICS_SERVER_EXTENSION_BIND_ORDINARY                                                                                                   \
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_body", "body"), &PhysicsServer3DExtension::body_test_motion_is_excluding_body); \
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_object", "object"), &PhysicsServer3DExtension::body_test_motion_is_excluding_object)
	PHYSICS_SERVER_3D_EXTENSION_BIND;
#undef PHYSICS_SERVER_EXTENSION_BIND_ORDINARY
}
