// Built-in method table of Array; the ten packed arrays follow from
// variant_call_packed_methods.cpp (a unit of its own, so the two halves of
// these template-heavy tables compile side by side).
//
// Registration order within a type is the order its methods are listed in:
// Array's 51 methods, then get and set of every packed array, then for each
// packed array (by type code) the shared list and, for PackedByteArray, its
// own byte methods.
#include "core/variant/variant_call.h"

#include "core/variant/variant_call_bind.h"

namespace {

// By position only: a negative index is out of range, not counted from the end.
Variant func_Array_get(Array *p_instance, int64_t p_index) {
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get(int(p_index));
}

void func_Array_set(Array *p_instance, int64_t p_index, const Variant &p_value) {
	ERR_FAIL_INDEX(p_index, p_instance->size());
	p_instance->set(int(p_index), p_value);
}

} // namespace

void register_array_methods() {
	// Array
	bind_method<&Array::size>("size", sarray(), varray());
	bind_method<&Array::is_empty>("is_empty", sarray(), varray());
	bind_method<&Array::clear>("clear", sarray(), varray());
	bind_method<&Array::hash>("hash", sarray(), varray());
	bind_method<&Array::assign>("assign", sarray("array"), varray());
	bind_function<&func_Array_get>("get", true, sarray("index"), varray());
	bind_function<&func_Array_set>("set", false, sarray("index", "value"), varray());
	bind_method<&Array::push_back>("push_back", sarray("value"), varray());
	bind_method<&Array::push_front>("push_front", sarray("value"), varray());
	bind_method<&Array::push_back>("append", sarray("value"), varray());
	bind_method<&Array::append_array>("append_array", sarray("array"), varray());
	bind_method<&Array::resize>("resize", sarray("size"), varray());
	bind_method<&Array::insert>("insert", sarray("position", "value"), varray());
	bind_method<&Array::remove_at>("remove_at", sarray("position"), varray());
	bind_method<&Array::fill>("fill", sarray("value"), varray());
	bind_method<&Array::erase>("erase", sarray("value"), varray());
	bind_method<&Array::front>("front", sarray(), varray());
	bind_method<&Array::back>("back", sarray(), varray());
	bind_method<&Array::pick_random>("pick_random", sarray(), varray());
	bind_method<&Array::find>("find", sarray("what", "from"), varray(0));
	bind_method<&Array::find_custom>("find_custom", sarray("method", "from"), varray(0));
	bind_method<&Array::rfind>("rfind", sarray("what", "from"), varray(-1));
	bind_method<&Array::rfind_custom>("rfind_custom", sarray("method", "from"), varray(-1));
	bind_method<&Array::count>("count", sarray("value"), varray());
	bind_method<&Array::has>("has", sarray("value"), varray());
	bind_method<&Array::pop_back>("pop_back", sarray(), varray());
	bind_method<&Array::pop_front>("pop_front", sarray(), varray());
	bind_method<&Array::pop_at>("pop_at", sarray("position"), varray());
	bind_method<&Array::sort>("sort", sarray(), varray());
	bind_method<&Array::sort_custom>("sort_custom", sarray("func"), varray());
	bind_method<&Array::shuffle>("shuffle", sarray(), varray());
	bind_method<&Array::bsearch>("bsearch", sarray("value", "before"), varray(true));
	bind_method<&Array::bsearch_custom>("bsearch_custom", sarray("value", "func", "before"), varray(true));
	bind_method<&Array::reverse>("reverse", sarray(), varray());
	bind_method<&Array::duplicate>("duplicate", sarray("deep"), varray(false));
	bind_method<&Array::duplicate_deep>("duplicate_deep", sarray("deep_subresources_mode"), varray(1));
	bind_method<&Array::slice>("slice", sarray("begin", "end", "step", "deep"), varray(2147483647, 1, false));
	bind_method<&Array::filter>("filter", sarray("method"), varray());
	bind_method<&Array::map>("map", sarray("method"), varray());
	bind_method<&Array::reduce>("reduce", sarray("method", "accum"), varray(Variant()));
	bind_method<&Array::any>("any", sarray("method"), varray());
	bind_method<&Array::all>("all", sarray("method"), varray());
	bind_method<&Array::max>("max", sarray(), varray());
	bind_method<&Array::min>("min", sarray(), varray());
	bind_method<&Array::is_typed>("is_typed", sarray(), varray());
	bind_method<&Array::is_same_typed>("is_same_typed", sarray("array"), varray());
	bind_method<&Array::get_typed_builtin>("get_typed_builtin", sarray(), varray());
	bind_method<&Array::get_typed_class_name>("get_typed_class_name", sarray(), varray());
	bind_method<&Array::get_typed_script>("get_typed_script", sarray(), varray());
	bind_method<&Array::make_read_only>("make_read_only", sarray(), varray());
	bind_method<&Array::is_read_only>("is_read_only", sarray(), varray());

	register_packed_array_methods();
}
