#include "servers/physics_2d/physics_server_2d_extension.h"

thread_local const HashSet<RID> *PhysicsDirectSpaceState2DExtension::current_exclude = nullptr;

bool PhysicsDirectSpaceState2DExtension::is_body_excluded_from_query(const RID &p_body) const {
	return physics_excluded_by(current_exclude, p_body);
}

bool PhysicsDirectSpaceState2DExtension::intersect_ray(const RayParameters &p_parameters, RayResult &r_result) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	_vxvirtual__intersect_ray_call(p_parameters.from, p_parameters.to, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, p_parameters.hit_from_inside, &r_result, ret);
	return ret;
}

int PhysicsDirectSpaceState2DExtension::intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	int ret = 0;
	_vxvirtual__intersect_point_call(p_parameters.position, p_parameters.canvas_instance_id, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_max_results, ret);
	return ret;
}

int PhysicsDirectSpaceState2DExtension::intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_max_results) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	int ret = 0;
	_vxvirtual__intersect_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_max_results, ret);
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	_vxvirtual__cast_motion_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, &r_closest_safe, &r_closest_unsafe, ret);
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_max_results, int &r_result_count) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	int32_t count = r_result_count;
	_vxvirtual__collide_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, static_cast<void *>(r_results), p_max_results, &count, ret);
	// The implementation wrote the count; never report more pairs than the
	// buffer holds.
	r_result_count = CLAMP(count, 0, MAX(p_max_results, 0));
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) {
	PhysicsScopedExclusion<HashSet<RID>> exclusion(current_exclude, &p_parameters.exclude);
	bool ret = false;
	_vxvirtual__rest_info_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_info, ret);
	return ret;
}

void PhysicsDirectSpaceState2DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_body_excluded_from_query", "body"), &PhysicsDirectSpaceState2DExtension::is_body_excluded_from_query);
	VXVIRTUAL_BIND(_intersect_ray, "from", "to", "collision_mask", "collide_with_bodies", "collide_with_areas", "hit_from_inside", "result");
	VXVIRTUAL_BIND(_intersect_point, "position", "canvas_instance_id", "collision_mask", "collide_with_bodies", "collide_with_areas", "results", "max_results");
	VXVIRTUAL_BIND(_intersect_shape, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "result", "max_results");
	VXVIRTUAL_BIND(_cast_motion, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "closest_safe", "closest_unsafe");
	VXVIRTUAL_BIND(_collide_shape, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "results", "max_results", "result_count");
	VXVIRTUAL_BIND(_rest_info, "shape_rid", "transform", "motion", "margin", "collision_mask", "collide_with_bodies", "collide_with_areas", "rest_info");
}

void PhysicsDirectBodyState2DExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_total_gravity);
	VXVIRTUAL_BIND(_get_total_linear_damp);
	VXVIRTUAL_BIND(_get_total_angular_damp);
	VXVIRTUAL_BIND(_get_center_of_mass);
	VXVIRTUAL_BIND(_get_center_of_mass_local);
	VXVIRTUAL_BIND(_get_inverse_mass);
	VXVIRTUAL_BIND(_get_inverse_inertia);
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
	PHYSICS_BODY_EXT_BIND_CONTACTS;
	VXVIRTUAL_BIND(_get_contact_impulse, "contact_idx");
	VXVIRTUAL_BIND(_get_step);
	VXVIRTUAL_BIND(_integrate_forces);
	VXVIRTUAL_BIND(_get_space_state);
}

thread_local const HashSet<RID> *PhysicsServer2DExtension::current_exclude_bodies = nullptr;
thread_local const HashSet<ObjectID, PhysicsObjectIDHasher> *PhysicsServer2DExtension::current_exclude_objects = nullptr;

bool PhysicsServer2DExtension::body_test_motion_is_excluding_body(RID p_body) const {
	return physics_excluded_by(current_exclude_bodies, p_body);
}

bool PhysicsServer2DExtension::body_test_motion_is_excluding_object(ObjectID p_object) const {
	return physics_excluded_by(current_exclude_objects, p_object);
}

bool PhysicsServer2DExtension::shape_collide(RID p_shape_A, const Transform2D &p_xform_A, const Vector2 &p_motion_A, RID p_shape_B, const Transform2D &p_xform_B, const Vector2 &p_motion_B, Vector2 *r_results, int p_result_max, int &r_result_count) {
	bool ret = false;
	int32_t count = r_result_count;
	if (_vxvirtual__shape_collide_call(p_shape_A, p_xform_A, p_motion_A, p_shape_B, p_xform_B, p_motion_B, static_cast<void *>(r_results), p_result_max, &count, ret)) {
		r_result_count = CLAMP(count, 0, MAX(p_result_max, 0));
	}
	return ret;
}

bool PhysicsServer2DExtension::body_collide_shape(RID p_body, int p_body_shape, RID p_shape, const Transform2D &p_shape_xform, const Vector2 &p_motion, Vector2 *r_results, int p_result_max, int &r_result_count) {
	bool ret = false;
	int32_t count = r_result_count;
	if (_vxvirtual__body_collide_shape_call(p_body, p_body_shape, p_shape, p_shape_xform, p_motion, static_cast<void *>(r_results), p_result_max, &count, ret)) {
		r_result_count = CLAMP(count, 0, MAX(p_result_max, 0));
	}
	return ret;
}

bool PhysicsServer2DExtension::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) const {
	PhysicsScopedExclusion<HashSet<RID>> bodies(current_exclude_bodies, &p_parameters.exclude_bodies);
	PhysicsScopedExclusion<HashSet<ObjectID, PhysicsObjectIDHasher>> objects(current_exclude_objects, &p_parameters.exclude_objects);
	bool ret = false;
	_vxvirtual__body_test_motion_call(p_body, p_parameters.from, p_parameters.motion, p_parameters.margin, p_parameters.collide_separation_ray, p_parameters.recovery_as_collision, r_result, ret);
	return ret;
}

void PhysicsServer2DExtension::body_get_collision_exceptions(RID p_body, List<RID> *r_list) {
	VXTypedArray<RID> ret;
	_vxvirtual__body_get_collision_exceptions_call(p_body, ret);
	physics_append_rids(ret, r_list);
}

void PhysicsServer2DExtension::_bind_methods() {
#define PHYSICS_SERVER_EXTENSION_BIND_ORDINARY                                                                                                   \
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_body", "body"), &PhysicsServer2DExtension::body_test_motion_is_excluding_body); \
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_object", "object"), &PhysicsServer2DExtension::body_test_motion_is_excluding_object)
	PHYSICS_SERVER_2D_EXTENSION_BIND;
#undef PHYSICS_SERVER_EXTENSION_BIND_ORDINARY
}
