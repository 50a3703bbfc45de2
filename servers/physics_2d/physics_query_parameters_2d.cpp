#include "servers/physics_2d/physics_query_parameters_2d.h"

namespace {

Array rid_array_of(const HashSet<RID> &p_set) {
	Array out;
	out.set_typed(Variant::RID, StringName(), Variant());
	for (const RID &rid : p_set) {
		out.push_back(rid);
	}
	return out;
}

void fill_rid_set(HashSet<RID> &r_set, const Array &p_array) {
	r_set.clear();
	for (int i = 0; i < p_array.size(); i++) {
		r_set.insert(p_array[i]);
	}
}

} // namespace

Ref<PhysicsRayQueryParameters2D> PhysicsRayQueryParameters2D::create(Vector2 p_from, Vector2 p_to, uint32_t p_mask, const Array &p_exclude) {
	Ref<PhysicsRayQueryParameters2D> params;
	params.instantiate();
	params->set_from(p_from);
	params->set_to(p_to);
	params->set_collision_mask(p_mask);
	params->set_exclude(p_exclude);
	return params;
}

void PhysicsRayQueryParameters2D::set_exclude(const Array &p_exclude) {
	fill_rid_set(parameters.exclude, p_exclude);
}

Array PhysicsRayQueryParameters2D::get_exclude() const {
	return rid_array_of(parameters.exclude);
}

void PhysicsRayQueryParameters2D::_bind_methods() {
	ClassDB::bind_static_method(get_class_static(), D_METHOD("create", "from", "to", "collision_mask", "exclude"), &PhysicsRayQueryParameters2D::create, UINT32_MAX, Array());
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsRayQueryParameters2D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters2D::get_from);
	ClassDB::bind_method(D_METHOD("set_to", "to"), &PhysicsRayQueryParameters2D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters2D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsRayQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsRayQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsRayQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsRayQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters2D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside", "enable"), &PhysicsRayQueryParameters2D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters2D::is_hit_from_inside_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "to"), "set_to", "get_to");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_2D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "hit_from_inside"), "set_hit_from_inside", "is_hit_from_inside_enabled");
}

Dictionary PhysicsDirectSpaceState2D::_intersect_ray(const Ref<PhysicsRayQueryParameters2D> &p_ray_query) {
	ERR_FAIL_COND_V_MSG(p_ray_query.is_null(), Dictionary(), "Required object \"rp_ray_query\" is null.");
	RayResult result;
	if (!intersect_ray(p_ray_query->get_parameters(), result)) {
		return Dictionary();
	}
	Dictionary d;
	d["position"] = result.position;
	d["normal"] = result.normal;
	d["collider_id"] = int64_t(uint64_t(result.collider_id));
	d["collider"] = ObjectDB::get_instance(result.collider_id);
	d["shape"] = result.shape;
	d["rid"] = result.rid;
	return d;
}
