#include "servers/physics_query_common.h"

Array physics_rid_array_of(const HashSet<RID> &p_set) {
	Array out;
	out.set_typed(Variant::RID, StringName(), Variant());
	for (const RID &rid : p_set) {
		out.push_back(rid);
	}
	return out;
}

void physics_fill_rid_set(HashSet<RID> &r_set, const Array &p_array) {
	r_set.clear();
	for (int i = 0; i < p_array.size(); i++) {
		r_set.insert(p_array[i]);
	}
}
