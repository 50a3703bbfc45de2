// Built-in method tables of the ten packed arrays, with the older signatures
// of their duplicate and bsearch that native extensions built against the
// earlier interface still look up by hash. Run by register_array_methods
// after Array's own methods. The operations themselves live in
// variant_call_packed.h and variant_call_bytes.h.
#include "core/variant/variant_call.h"

#include "core/variant/variant_call_bind.h"
#include "core/variant/variant_call_bytes.h"
#include "core/variant/variant_call_packed.h"

namespace {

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

} // namespace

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

