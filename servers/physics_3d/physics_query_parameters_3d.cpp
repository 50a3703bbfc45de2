#include "servers/physics_3d/physics_query_parameters_3d.h"

#include "core/io/resource.h"
#include "servers/physics_query_common.h"

Ref<PhysicsRayQueryParameters3D> PhysicsRayQueryParameters3D::create(Vector3 p_from, Vector3 p_to, uint32_t p_mask, const Array &p_exclude) {
	Ref<PhysicsRayQueryParameters3D> params;
	params.instantiate();
	params->set_from(p_from);
	params->set_to(p_to);
	params->set_collision_mask(p_mask);
	params->set_exclude(p_exclude);
	return params;
}

void PhysicsRayQueryParameters3D::set_exclude(const Array &p_exclude) {
	physics_fill_rid_set(parameters.exclude, p_exclude);
}

Array PhysicsRayQueryParameters3D::get_exclude() const {
	return physics_rid_array_of(parameters.exclude);
}

void PhysicsRayQueryParameters3D::_bind_methods() {
	ClassDB::bind_static_method(get_class_static(), D_METHOD("create", "from", "to", "collision_mask", "exclude"), &PhysicsRayQueryParameters3D::create, UINT32_MAX, Array());
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsRayQueryParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_to", "to"), &PhysicsRayQueryParameters3D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters3D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsRayQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsRayQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsRayQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsRayQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside", "enable"), &PhysicsRayQueryParameters3D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters3D::is_hit_from_inside_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_back_faces", "enable"), &PhysicsRayQueryParameters3D::set_hit_back_faces);
	ClassDB::bind_method(D_METHOD("is_hit_back_faces_enabled"), &PhysicsRayQueryParameters3D::is_hit_back_faces_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "to"), "set_to", "get_to");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "hit_from_inside"), "set_hit_from_inside", "is_hit_from_inside_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "hit_back_faces"), "set_hit_back_faces", "is_hit_back_faces_enabled");
}

void PhysicsPointQueryParameters3D::set_exclude(const Array &p_exclude) {
	physics_fill_rid_set(parameters.exclude, p_exclude);
}

Array PhysicsPointQueryParameters3D::get_exclude() const {
	return physics_rid_array_of(parameters.exclude);
}

void PhysicsPointQueryParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &PhysicsPointQueryParameters3D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &PhysicsPointQueryParameters3D::get_position);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsPointQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsPointQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsPointQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsPointQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsPointQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsPointQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsPointQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsPointQueryParameters3D::is_collide_with_areas_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "position"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
}

void PhysicsShapeQueryParameters3D::set_shape(const Ref<Resource> &p_shape_ref) {
	ERR_FAIL_COND(p_shape_ref.is_null());
	shape_ref = p_shape_ref;
	parameters.shape_rid = p_shape_ref->get_rid();
}

void PhysicsShapeQueryParameters3D::set_shape_rid(RID p_shape) {
	if (parameters.shape_rid != p_shape) {
		shape_ref = Ref<Resource>();
		parameters.shape_rid = p_shape;
	}
}

void PhysicsShapeQueryParameters3D::set_exclude(const Array &p_exclude) {
	physics_fill_rid_set(parameters.exclude, p_exclude);
}

Array PhysicsShapeQueryParameters3D::get_exclude() const {
	return physics_rid_array_of(parameters.exclude);
}

void PhysicsShapeQueryParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shape", "shape"), &PhysicsShapeQueryParameters3D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &PhysicsShapeQueryParameters3D::get_shape);
	ClassDB::bind_method(D_METHOD("set_shape_rid", "shape"), &PhysicsShapeQueryParameters3D::set_shape_rid);
	ClassDB::bind_method(D_METHOD("get_shape_rid"), &PhysicsShapeQueryParameters3D::get_shape_rid);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &PhysicsShapeQueryParameters3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsShapeQueryParameters3D::get_transform);
	ClassDB::bind_method(D_METHOD("set_motion", "motion"), &PhysicsShapeQueryParameters3D::set_motion);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsShapeQueryParameters3D::get_motion);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &PhysicsShapeQueryParameters3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsShapeQueryParameters3D::get_margin);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsShapeQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsShapeQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsShapeQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsShapeQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsShapeQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsShapeQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsShapeQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsShapeQueryParameters3D::is_collide_with_areas_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "margin", PROPERTY_HINT_RANGE, "0,100,0.01"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "motion"), "set_motion", "get_motion");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape3D"), "set_shape", "get_shape");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "shape_rid"), "set_shape_rid", "get_shape_rid");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "transform"), "set_transform", "get_transform");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
}

Array PhysicsTestMotionParameters3D::get_exclude_bodies() const {
	return physics_rid_array_of(parameters.exclude_bodies);
}

void PhysicsTestMotionParameters3D::set_exclude_bodies(const Array &p_exclude) {
	physics_fill_rid_set(parameters.exclude_bodies, p_exclude);
}

Array PhysicsTestMotionParameters3D::get_exclude_objects() const {
	Array out;
	out.set_typed(Variant::INT, StringName(), Variant());
	for (const ObjectID &id : parameters.exclude_objects) {
		out.push_back(int64_t(uint64_t(id)));
	}
	return out;
}

void PhysicsTestMotionParameters3D::set_exclude_objects(const Array &p_exclude) {
	parameters.exclude_objects.clear();
	for (int i = 0; i < p_exclude.size(); i++) {
		const Variant &element = p_exclude[i];
		ObjectID object_id;
		if (element.get_type() == Variant::INT) {
			object_id = ObjectID(uint64_t(int64_t(element)));
		} else if (element.get_type() == Variant::OBJECT) {
			const Object *object = element.get_validated_object();
			object_id = object ? object->get_instance_id() : ObjectID();
		}
		ERR_CONTINUE(object_id.is_null());
		parameters.exclude_objects.insert(object_id);
	}
}

void PhysicsTestMotionParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsTestMotionParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsTestMotionParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsTestMotionParameters3D::get_motion);
	ClassDB::bind_method(D_METHOD("set_motion", "motion"), &PhysicsTestMotionParameters3D::set_motion);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsTestMotionParameters3D::get_margin);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &PhysicsTestMotionParameters3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_max_collisions"), &PhysicsTestMotionParameters3D::get_max_collisions);
	ClassDB::bind_method(D_METHOD("set_max_collisions", "max_collisions"), &PhysicsTestMotionParameters3D::set_max_collisions);
	ClassDB::bind_method(D_METHOD("is_collide_separation_ray_enabled"), &PhysicsTestMotionParameters3D::is_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_separation_ray_enabled", "enabled"), &PhysicsTestMotionParameters3D::set_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("get_exclude_bodies"), &PhysicsTestMotionParameters3D::get_exclude_bodies);
	ClassDB::bind_method(D_METHOD("set_exclude_bodies", "exclude_list"), &PhysicsTestMotionParameters3D::set_exclude_bodies);
	ClassDB::bind_method(D_METHOD("get_exclude_objects"), &PhysicsTestMotionParameters3D::get_exclude_objects);
	ClassDB::bind_method(D_METHOD("set_exclude_objects", "exclude_list"), &PhysicsTestMotionParameters3D::set_exclude_objects);
	ClassDB::bind_method(D_METHOD("is_recovery_as_collision_enabled"), &PhysicsTestMotionParameters3D::is_recovery_as_collision_enabled);
	ClassDB::bind_method(D_METHOD("set_recovery_as_collision_enabled", "enabled"), &PhysicsTestMotionParameters3D::set_recovery_as_collision_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "motion"), "set_motion", "get_motion");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "margin"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_collisions"), "set_max_collisions", "get_max_collisions");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_separation_ray"), "set_collide_separation_ray_enabled", "is_collide_separation_ray_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude_bodies", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude_bodies", "get_exclude_bodies");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude_objects"), "set_exclude_objects", "get_exclude_objects");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "recovery_as_collision"), "set_recovery_as_collision_enabled", "is_recovery_as_collision_enabled");
}

int PhysicsTestMotionResult3D::get_collision_count() const {
	// The engine or an extension wrote the count; never read past the slots.
	return CLAMP(result.collision_count, 0, PhysicsServer3D::MotionResult::MAX_COLLISIONS);
}

const PhysicsServer3D::MotionCollision *PhysicsTestMotionResult3D::_collision(int p_collision_index) const {
	const int collision_count = get_collision_count();
	ERR_FAIL_INDEX_V(p_collision_index, collision_count, nullptr);
	return &result.collisions[p_collision_index];
}

#define PS3D_COLLISION_GETTER(m_type, m_name, m_expression)                    \
	m_type PhysicsTestMotionResult3D::m_name(int p_collision_index) const {    \
		const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index); \
		return collision ? m_type(m_expression) : m_type();                    \
	}
PS3D_COLLISION_GETTER(Vector3, get_collision_point, collision->position)
PS3D_COLLISION_GETTER(Vector3, get_collision_normal, collision->normal)
PS3D_COLLISION_GETTER(Vector3, get_collider_velocity, collision->collider_velocity)
PS3D_COLLISION_GETTER(ObjectID, get_collider_id, collision->collider_id)
PS3D_COLLISION_GETTER(RID, get_collider_rid, collision->collider)
PS3D_COLLISION_GETTER(int, get_collider_shape, collision->collider_shape)
PS3D_COLLISION_GETTER(int, get_collision_local_shape, collision->local_shape)
PS3D_COLLISION_GETTER(real_t, get_collision_depth, collision->depth)
#undef PS3D_COLLISION_GETTER

Object *PhysicsTestMotionResult3D::get_collider(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? ObjectDB::get_instance(collision->collider_id) : nullptr;
}

void PhysicsTestMotionResult3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_travel"), &PhysicsTestMotionResult3D::get_travel);
	ClassDB::bind_method(D_METHOD("get_remainder"), &PhysicsTestMotionResult3D::get_remainder);
	ClassDB::bind_method(D_METHOD("get_collision_safe_fraction"), &PhysicsTestMotionResult3D::get_collision_safe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_unsafe_fraction"), &PhysicsTestMotionResult3D::get_collision_unsafe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_count"), &PhysicsTestMotionResult3D::get_collision_count);
	ClassDB::bind_method(D_METHOD("get_collision_point", "collision_index"), &PhysicsTestMotionResult3D::get_collision_point, 0);
	ClassDB::bind_method(D_METHOD("get_collision_normal", "collision_index"), &PhysicsTestMotionResult3D::get_collision_normal, 0);
	ClassDB::bind_method(D_METHOD("get_collider_velocity", "collision_index"), &PhysicsTestMotionResult3D::get_collider_velocity, 0);
	ClassDB::bind_method(D_METHOD("get_collider_id", "collision_index"), &PhysicsTestMotionResult3D::get_collider_id, 0);
	ClassDB::bind_method(D_METHOD("get_collider_rid", "collision_index"), &PhysicsTestMotionResult3D::get_collider_rid, 0);
	ClassDB::bind_method(D_METHOD("get_collider", "collision_index"), &PhysicsTestMotionResult3D::get_collider, 0);
	ClassDB::bind_method(D_METHOD("get_collider_shape", "collision_index"), &PhysicsTestMotionResult3D::get_collider_shape, 0);
	ClassDB::bind_method(D_METHOD("get_collision_local_shape", "collision_index"), &PhysicsTestMotionResult3D::get_collision_local_shape, 0);
	ClassDB::bind_method(D_METHOD("get_collision_depth", "collision_index"), &PhysicsTestMotionResult3D::get_collision_depth, 0);
}

Dictionary PhysicsDirectSpaceState3D::_intersect_ray(const Ref<PhysicsRayQueryParameters3D> &p_ray_query) {
	ERR_FAIL_COND_V_MSG(p_ray_query.is_null(), Dictionary(), "Required object \"rp_ray_query\" is null.");
	RayResult result;
	if (!intersect_ray(p_ray_query->get_parameters(), result)) {
		return Dictionary();
	}
	Dictionary d;
	d["position"] = result.position;
	d["normal"] = result.normal;
	d["face_index"] = result.face_index;
	d["collider_id"] = int64_t(uint64_t(result.collider_id));
	d["collider"] = ObjectDB::get_instance(result.collider_id);
	d["shape"] = result.shape;
	d["rid"] = result.rid;
	return d;
}

Array PhysicsDirectSpaceState3D::_intersect_point(const Ref<PhysicsPointQueryParameters3D> &p_point_query, int p_max_results) {
	ERR_FAIL_COND_V_MSG(p_point_query.is_null(), physics_shape_results_to_array<ShapeResult>(nullptr, 0), "Required object \"rp_point_query\" is null.");
	return physics_script_shape_query<ShapeResult>(p_max_results, [&](ShapeResult *r_results, int p_capacity) {
		return intersect_point(p_point_query->get_parameters(), r_results, p_capacity);
	});
}

Array PhysicsDirectSpaceState3D::_intersect_shape(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query, int p_max_results) {
	ERR_FAIL_COND_V_MSG(p_shape_query.is_null(), physics_shape_results_to_array<ShapeResult>(nullptr, 0), "Required object \"rp_shape_query\" is null.");
	return physics_script_shape_query<ShapeResult>(p_max_results, [&](ShapeResult *r_results, int p_capacity) {
		return intersect_shape(p_shape_query->get_parameters(), r_results, p_capacity);
	});
}

Vector<float> PhysicsDirectSpaceState3D::_cast_motion(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query) {
	ERR_FAIL_COND_V_MSG(p_shape_query.is_null(), Vector<float>(), "Required object \"rp_shape_query\" is null.");
	real_t closest_safe = 1.0f, closest_unsafe = 1.0f;
	if (!cast_motion(p_shape_query->get_parameters(), closest_safe, closest_unsafe)) {
		return Vector<float>();
	}
	Vector<float> out;
	out.push_back(closest_safe);
	out.push_back(closest_unsafe);
	return out;
}

Array PhysicsDirectSpaceState3D::_collide_shape(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query, int p_max_results) {
	Array out;
	out.set_typed(Variant::VECTOR3, StringName(), Variant());
	ERR_FAIL_COND_V_MSG(p_shape_query.is_null(), out, "Required object \"rp_shape_query\" is null.");
	return physics_script_collide_shape<Vector3>(out, p_max_results, [&](Vector3 *r_points, int p_pairs, int &r_count) {
		return collide_shape(p_shape_query->get_parameters(), r_points, p_pairs, r_count);
	});
}

Dictionary PhysicsDirectSpaceState3D::_get_rest_info(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query) {
	ERR_FAIL_COND_V_MSG(p_shape_query.is_null(), Dictionary(), "Required object \"rp_shape_query\" is null.");
	ShapeRestInfo info;
	if (!rest_info(p_shape_query->get_parameters(), &info)) {
		return Dictionary();
	}
	return physics_rest_info_to_dictionary(info);
}

bool PhysicsServer3D::_body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters3D> &p_parameters, const Ref<PhysicsTestMotionResult3D> &p_result) {
	ERR_FAIL_COND_V_MSG(p_parameters.is_null(), false, "Required object \"rp_parameters\" is null.");
	PhysicsServer3D::MotionResult *result = p_result.is_valid() ? p_result->get_result_ptr() : nullptr;
	return body_test_motion(p_body, p_parameters->get_parameters(), result);
}
