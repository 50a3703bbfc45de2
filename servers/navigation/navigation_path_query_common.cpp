#include "servers/navigation/navigation_path_query_common.h"

namespace navigation_query_detail {

void store_rid_list(LocalVector<RID> &r_list, const Array &p_array) {
	r_list.resize(uint32_t(p_array.size()));
	for (uint32_t i = 0; i < r_list.size(); i++) {
		const Variant &v = p_array[int(i)];
		r_list[i] = v.get_type() == Variant::RID ? RID(v) : RID();
	}
}

Array new_rid_array() {
	Array out;
	out.set_typed(Variant::RID, StringName(), Variant());
	return out;
}

Array rid_list_to_array(const LocalVector<RID> &p_list) {
	Array out = new_rid_array();
	if (p_list.size() == 0) {
		return out;
	}
	out.resize(int(p_list.size()));
	// One write pass over the new (unshared) storage.
	Array::Iterator it = out.ptrw();
	for (uint32_t i = 0; i < p_list.size(); i++, ++it) {
		*it = p_list[i];
	}
	return out;
}

Array copy_rid_array(const Array &p_array) {
	Array out = new_rid_array();
	out.resize(p_array.size());
	for (int i = 0; i < p_array.size(); i++) {
		const Variant &v = p_array[i];
		out[i] = v.get_type() == Variant::RID ? RID(v) : RID();
	}
	return out;
}

} // namespace navigation_query_detail
