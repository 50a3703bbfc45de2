// Built-in method tables of Array and the ten packed arrays, with the older
// signatures of the packed arrays' duplicate and bsearch that native
// extensions built against the earlier interface still look up by hash.
//
// Registration order within a type is the order its methods are listed in:
// Array's 51 methods, then get and set of every packed array, then for each
// packed array (by type code) the shared list and, for PackedByteArray, its
// own byte methods. The packed array operations themselves live in
// variant_call_packed.h and variant_call_bytes.h.
#include "core/variant/variant_call.h"

#include "core/variant/variant_call_bind.h"
#include "core/variant/variant_call_bytes.h"
#include "core/variant/variant_call_packed.h"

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


template <typename A>
void register_packed_get() {
	bind_function<&func_packed_get<A>>("get", true, sarray("index"), varray());
}

template <typename A>
void register_packed_set() {
	bind_function<&func_packed_set<A>>("set", false, sarray("index", "value"), varray());
}

// The list every packed array shares, in order. The older signatures of
// duplicate and bsearch (not const) follow the current duplicate; they are
// reached only through their signature hashes.
template <typename A>
void register_packed_shared() {
	bind_function<&func_packed_size<A>>("size", true, sarray(), varray());
	bind_function<&func_packed_is_empty<A>>("is_empty", true, sarray(), varray());
	bind_function<&func_packed_push_back<A>>("push_back", false, sarray("value"), varray());
	bind_function<&func_packed_append<A>>("append", false, sarray("value"), varray());
	bind_function<&func_packed_append_array<A>>("append_array", false, sarray("array"), varray());
	bind_function<&func_packed_remove_at<A>>("remove_at", false, sarray("index"), varray());
	bind_function<&func_packed_insert<A>>("insert", false, sarray("at_index", "value"), varray());
	bind_function<&func_packed_fill<A>>("fill", false, sarray("value"), varray());
	bind_function<&func_packed_resize<A>>("resize", false, sarray("new_size"), varray());
	bind_function<&func_packed_clear<A>>("clear", false, sarray(), varray());
	bind_function<&func_packed_has<A>>("has", true, sarray("value"), varray());
	bind_function<&func_packed_reverse<A>>("reverse", false, sarray(), varray());
	bind_function<&func_packed_slice<A>>("slice", true, sarray("begin", "end"), varray(2147483647));
	if constexpr (!std::is_same_v<A, PackedByteArray>) {
		bind_function<&func_packed_to_byte_array<A>>("to_byte_array", true, sarray(), varray());
	}
	bind_function<&func_packed_sort<A>>("sort", false, sarray(), varray());
	bind_function<&func_packed_bsearch<A>>("bsearch", true, sarray("value", "before"), varray(true));
	bind_function<&func_packed_duplicate<A>>("duplicate", true, sarray(), varray());
	register_builtin_compat_method_record("duplicate", function_binding<&func_packed_duplicate<A>>(false), sarray(), varray());
	register_builtin_compat_method_record("bsearch", function_binding<&func_packed_bsearch<A>>(false), sarray("value", "before"), varray(true));
	bind_function<&func_packed_find<A>>("find", true, sarray("value", "from"), varray(0));
	bind_function<&func_packed_rfind<A>>("rfind", true, sarray("value", "from"), varray(-1));
	bind_function<&func_packed_count<A>>("count", true, sarray("value"), varray());
	bind_function<&func_packed_erase<A>>("erase", false, sarray("value"), varray());
}

// The byte array's own methods, after its shared list.
void register_byte_array_methods() {
	bind_function<&func_PackedByteArray_get_string_from_ascii>("get_string_from_ascii", true, sarray(), varray());
	bind_function<&func_PackedByteArray_get_string_from_utf8>("get_string_from_utf8", true, sarray(), varray());
	bind_function<&func_PackedByteArray_get_string_from_utf16>("get_string_from_utf16", true, sarray(), varray());
	bind_function<&func_PackedByteArray_get_string_from_utf32>("get_string_from_utf32", true, sarray(), varray());
	bind_function<&func_PackedByteArray_get_string_from_wchar>("get_string_from_wchar", true, sarray(), varray());
	bind_function<&func_PackedByteArray_get_string_from_multibyte_char>("get_string_from_multibyte_char", true, sarray("encoding"), varray(String()));
	bind_function<&func_PackedByteArray_hex_encode>("hex_encode", true, sarray(), varray());
	// Mode 0 is FastLZ.
	bind_function<&func_PackedByteArray_compress>("compress", true, sarray("compression_mode"), varray(0));
	bind_function<&func_PackedByteArray_decompress>("decompress", true, sarray("buffer_size", "compression_mode"), varray(0));
	bind_function<&func_PackedByteArray_decompress_dynamic>("decompress_dynamic", true, sarray("max_output_size", "compression_mode"), varray(0));
	bind_function<&func_PackedByteArray_decode_u8>("decode_u8", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_s8>("decode_s8", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_u16>("decode_u16", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_s16>("decode_s16", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_u32>("decode_u32", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_s32>("decode_s32", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_u64>("decode_u64", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_s64>("decode_s64", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_half>("decode_half", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_float>("decode_float", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_decode_double>("decode_double", true, sarray("byte_offset"), varray());
	bind_function<&func_PackedByteArray_has_encoded_var>("has_encoded_var", true, sarray("byte_offset", "allow_objects"), varray(false));
	bind_function<&func_PackedByteArray_decode_var>("decode_var", true, sarray("byte_offset", "allow_objects"), varray(false));
	bind_function<&func_PackedByteArray_decode_var_size>("decode_var_size", true, sarray("byte_offset", "allow_objects"), varray(false));
	bind_function<&func_PackedByteArray_decode_s32_array>("to_int32_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_s64_array>("to_int64_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_float_array>("to_float32_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_double_array>("to_float64_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_vector2_array>("to_vector2_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_vector3_array>("to_vector3_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_vector4_array>("to_vector4_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_decode_color_array>("to_color_array", true, sarray(), varray());
	bind_function<&func_PackedByteArray_bswap16>("bswap16", false, sarray("offset", "count"), varray(0, -1));
	bind_function<&func_PackedByteArray_bswap32>("bswap32", false, sarray("offset", "count"), varray(0, -1));
	bind_function<&func_PackedByteArray_bswap64>("bswap64", false, sarray("offset", "count"), varray(0, -1));
	bind_function<&func_PackedByteArray_encode_u8>("encode_u8", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_s8>("encode_s8", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_u16>("encode_u16", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_s16>("encode_s16", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_u32>("encode_u32", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_s32>("encode_s32", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_u64>("encode_u64", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_s64>("encode_s64", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_half>("encode_half", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_float>("encode_float", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_double>("encode_double", false, sarray("byte_offset", "value"), varray());
	bind_function<&func_PackedByteArray_encode_var>("encode_var", false, sarray("byte_offset", "value", "allow_objects"), varray(false));
}

void register_packed_array_methods() {
	// get, then set, of every packed array in the alphabetical order of the
	// type names.
	register_packed_get<PackedByteArray>();
	register_packed_get<PackedColorArray>();
	register_packed_get<PackedFloat32Array>();
	register_packed_get<PackedFloat64Array>();
	register_packed_get<PackedInt32Array>();
	register_packed_get<PackedInt64Array>();
	register_packed_get<PackedStringArray>();
	register_packed_get<PackedVector2Array>();
	register_packed_get<PackedVector3Array>();
	register_packed_get<PackedVector4Array>();
	register_packed_set<PackedByteArray>();
	register_packed_set<PackedColorArray>();
	register_packed_set<PackedFloat32Array>();
	register_packed_set<PackedFloat64Array>();
	register_packed_set<PackedInt32Array>();
	register_packed_set<PackedInt64Array>();
	register_packed_set<PackedStringArray>();
	register_packed_set<PackedVector2Array>();
	register_packed_set<PackedVector3Array>();
	register_packed_set<PackedVector4Array>();

	// Then the shared lists by type code.
	register_packed_shared<PackedByteArray>();
	register_byte_array_methods();
	register_packed_shared<PackedInt32Array>();
	register_packed_shared<PackedInt64Array>();
	register_packed_shared<PackedFloat32Array>();
	register_packed_shared<PackedFloat64Array>();
	register_packed_shared<PackedStringArray>();
	register_packed_shared<PackedVector2Array>();
	register_packed_shared<PackedVector3Array>();
	register_packed_shared<PackedColorArray>();
	register_packed_shared<PackedVector4Array>();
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
