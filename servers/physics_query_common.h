// Conversions shared by the 2D and 3D script query objects: RID exclusion
// sets to and from typed arrays, and space-query result records to the
// dictionaries scripts receive.
#pragma once

#include "core/object/object.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// An array typed to RID, in the set's iteration (insertion) order.
Array physics_rid_array_of(const HashSet<RID> &p_set);
// Clears the set, then inserts each element converted to an RID (a non-RID
// element gives the null RID); duplicates collapse.
void physics_fill_rid_set(HashSet<RID> &r_set, const Array &p_array);

// Dictionaries ("rid", "collider_id", "collider", "shape") of the first
// p_count records, as an array typed to Dictionary.
template <typename TShapeResult>
Array physics_shape_results_to_array(const TShapeResult *p_results, int p_count) {
	Array out;
	out.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (int i = 0; i < p_count; i++) {
		Dictionary d;
		d["rid"] = p_results[i].rid;
		d["collider_id"] = int64_t(uint64_t(p_results[i].collider_id));
		d["collider"] = ObjectDB::get_instance(p_results[i].collider_id);
		d["shape"] = p_results[i].shape;
		out.push_back(d);
	}
	return out;
}

// A script point or shape query: p_query(buffer, capacity) runs the engine's
// query into a buffer of p_max_results records (empty, and reported by the
// resize, when negative); the count it answers is clamped to the buffer.
template <typename TShapeResult, typename TQuery>
Array physics_script_shape_query(int p_max_results, TQuery p_query) {
	Vector<TShapeResult> results;
	results.resize(p_max_results);
	const int count = p_query(results.ptrw(), int(results.size()));
	return physics_shape_results_to_array(results.ptr(), CLAMP(count, 0, int(results.size())));
}

// A script collide_shape: p_query(buffer, pairs, r_count) gets the pairs the
// buffer really holds, and the pair count it writes is clamped to them, so a
// short buffer is never overrun. An impossible size is refused.
template <typename TVector, typename TQuery>
Array physics_script_collide_shape(Array p_empty, int p_max_results, TQuery p_query) {
	ERR_FAIL_COND_V(p_max_results < 0 || p_max_results > INT32_MAX / 2, p_empty);
	Vector<TVector> points;
	points.resize(p_max_results * 2);
	int count = 0;
	if (!p_query(points.ptrw(), int(points.size() / 2), count)) {
		return p_empty;
	}
	count = CLAMP(count, 0, int(points.size() / 2));
	for (int i = 0; i < count * 2; i++) {
		p_empty.push_back(points[i]);
	}
	return p_empty;
}

// The dictionary of a rest-info record: "point", "normal", "rid",
// "collider_id", "shape", "linear_velocity".
template <typename TRestInfo>
Dictionary physics_rest_info_to_dictionary(const TRestInfo &p_info) {
	Dictionary d;
	d["point"] = p_info.point;
	d["normal"] = p_info.normal;
	d["rid"] = p_info.rid;
	d["collider_id"] = int64_t(uint64_t(p_info.collider_id));
	d["shape"] = p_info.shape;
	d["linear_velocity"] = p_info.linear_velocity;
	return d;
}
