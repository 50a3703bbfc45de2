#include "core/variant/variant_call.h"

#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "tests/core/variant/builtin_method_rows.h"
#include "tests/core/variant/callable_test_custom.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ArrayMethodsTest : public ::testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

const char *const ARRAY_SIGNATURES[] = {
	"size() -> int",
	"is_empty() -> bool",
	"clear()",
	"hash() -> int",
	"assign(array: Array)",
	"get(index: int) -> Variant",
	"set(index: int, value: Variant)",
	"push_back(value: Variant)",
	"push_front(value: Variant)",
	"append(value: Variant)",
	"append_array(array: Array)",
	"resize(size: int) -> int",
	"insert(position: int, value: Variant) -> int",
	"remove_at(position: int)",
	"fill(value: Variant)",
	"erase(value: Variant)",
	"front() -> Variant",
	"back() -> Variant",
	"pick_random() -> Variant",
	"find(what: Variant, from: int = 0) -> int",
	"find_custom(method: Callable, from: int = 0) -> int",
	"rfind(what: Variant, from: int = -1) -> int",
	"rfind_custom(method: Callable, from: int = -1) -> int",
	"count(value: Variant) -> int",
	"has(value: Variant) -> bool",
	"pop_back() -> Variant",
	"pop_front() -> Variant",
	"pop_at(position: int) -> Variant",
	"sort()",
	"sort_custom(func: Callable)",
	"shuffle()",
	"bsearch(value: Variant, before: bool = true) -> int",
	"bsearch_custom(value: Variant, func: Callable, before: bool = true) -> int",
	"reverse()",
	"duplicate(deep: bool = false) -> Array",
	"duplicate_deep(deep_subresources_mode: int = 1) -> Array",
	"slice(begin: int, end: int = 2147483647, step: int = 1, deep: bool = false) -> Array",
	"filter(method: Callable) -> Array",
	"map(method: Callable) -> Array",
	"reduce(method: Callable, accum: Variant = null) -> Variant",
	"any(method: Callable) -> bool",
	"all(method: Callable) -> bool",
	"max() -> Variant",
	"min() -> Variant",
	"is_typed() -> bool",
	"is_same_typed(array: Array) -> bool",
	"get_typed_builtin() -> int",
	"get_typed_class_name() -> StringName",
	"get_typed_script() -> Variant",
	"make_read_only()",
	"is_read_only() -> bool",
};

// E stands for the element type, A for the array type itself.
const char *const PACKED_SHARED_SIGNATURES[] = {
	"size() -> int",
	"is_empty() -> bool",
	"push_back(value: E) -> bool",
	"append(value: E) -> bool",
	"append_array(array: A)",
	"remove_at(index: int)",
	"insert(at_index: int, value: E) -> int",
	"fill(value: E)",
	"resize(new_size: int) -> int",
	"clear()",
	"has(value: E) -> bool",
	"reverse()",
	"slice(begin: int, end: int = 2147483647) -> A",
	"to_byte_array() -> PackedByteArray",
	"sort()",
	"bsearch(value: E, before: bool = true) -> int",
	"duplicate() -> A",
	"find(value: E, from: int = 0) -> int",
	"rfind(value: E, from: int = -1) -> int",
	"count(value: E) -> int",
	"erase(value: E) -> bool",
};

const char *const BYTE_ARRAY_OWN_SIGNATURES[] = {
	"get_string_from_ascii() -> String",
	"get_string_from_utf8() -> String",
	"get_string_from_utf16() -> String",
	"get_string_from_utf32() -> String",
	"get_string_from_wchar() -> String",
	"get_string_from_multibyte_char(encoding: String = \"\") -> String",
	"hex_encode() -> String",
	"compress(compression_mode: int = 0) -> PackedByteArray",
	"decompress(buffer_size: int, compression_mode: int = 0) -> PackedByteArray",
	"decompress_dynamic(max_output_size: int, compression_mode: int = 0) -> PackedByteArray",
	"decode_u8(byte_offset: int) -> int",
	"decode_s8(byte_offset: int) -> int",
	"decode_u16(byte_offset: int) -> int",
	"decode_s16(byte_offset: int) -> int",
	"decode_u32(byte_offset: int) -> int",
	"decode_s32(byte_offset: int) -> int",
	"decode_u64(byte_offset: int) -> int",
	"decode_s64(byte_offset: int) -> int",
	"decode_half(byte_offset: int) -> float",
	"decode_float(byte_offset: int) -> float",
	"decode_double(byte_offset: int) -> float",
	"has_encoded_var(byte_offset: int, allow_objects: bool = false) -> bool",
	"decode_var(byte_offset: int, allow_objects: bool = false) -> Variant",
	"decode_var_size(byte_offset: int, allow_objects: bool = false) -> int",
	"to_int32_array() -> PackedInt32Array",
	"to_int64_array() -> PackedInt64Array",
	"to_float32_array() -> PackedFloat32Array",
	"to_float64_array() -> PackedFloat64Array",
	"to_vector2_array() -> PackedVector2Array",
	"to_vector3_array() -> PackedVector3Array",
	"to_vector4_array() -> PackedVector4Array",
	"to_color_array() -> PackedColorArray",
	"bswap16(offset: int = 0, count: int = -1)",
	"bswap32(offset: int = 0, count: int = -1)",
	"bswap64(offset: int = 0, count: int = -1)",
	"encode_u8(byte_offset: int, value: int)",
	"encode_s8(byte_offset: int, value: int)",
	"encode_u16(byte_offset: int, value: int)",
	"encode_s16(byte_offset: int, value: int)",
	"encode_u32(byte_offset: int, value: int)",
	"encode_s32(byte_offset: int, value: int)",
	"encode_u64(byte_offset: int, value: int)",
	"encode_s64(byte_offset: int, value: int)",
	"encode_half(byte_offset: int, value: float)",
	"encode_float(byte_offset: int, value: float)",
	"encode_double(byte_offset: int, value: float)",
	"encode_var(byte_offset: int, value: Variant, allow_objects: bool = false) -> int",
};

struct PackedType {
	Variant::Type type;
	const char *element;
};

const PackedType PACKED_TYPES[] = {
	{ Variant::PACKED_BYTE_ARRAY, "int" },
	{ Variant::PACKED_INT32_ARRAY, "int" },
	{ Variant::PACKED_INT64_ARRAY, "int" },
	{ Variant::PACKED_FLOAT32_ARRAY, "float" },
	{ Variant::PACKED_FLOAT64_ARRAY, "float" },
	{ Variant::PACKED_STRING_ARRAY, "String" },
	{ Variant::PACKED_VECTOR2_ARRAY, "Vector2" },
	{ Variant::PACKED_VECTOR3_ARRAY, "Vector3" },
	{ Variant::PACKED_COLOR_ARRAY, "Color" },
	{ Variant::PACKED_VECTOR4_ARRAY, "Vector4" },
};

std::string substitute(std::string p_text, const char *p_from, const std::string &p_to) {
	for (size_t at = p_text.find(p_from); at != std::string::npos; at = p_text.find(p_from, at + p_to.size())) {
		p_text.replace(at, strlen(p_from), p_to);
	}
	return p_text;
}

builtin_rows::TypeTable packed_table(const PackedType &p_packed) {
	const std::string array_name = builtin_rows::type_text(p_packed.type);
	builtin_rows::TypeTable t;
	t.type = p_packed.type;
	std::vector<std::string> generic = { "get(index: int) -> E", "set(index: int, value: E)" };
	for (const char *s : PACKED_SHARED_SIGNATURES) {
		if (p_packed.type == Variant::PACKED_BYTE_ARRAY && std::string(s).rfind("to_byte_array", 0) == 0) {
			continue;
		}
		generic.push_back(s);
	}
	for (const std::string &s : generic) {
		// Only whole-word E and A are placeholders.
		std::string row = substitute(substitute(s, ": E", std::string(": ") + p_packed.element), "-> E", std::string("-> ") + p_packed.element);
		row = substitute(substitute(row, ": A)", ": " + array_name + ")"), "-> A", "-> " + array_name);
		t.signatures.push_back(row);
	}
	t.not_const_methods = { "set", "push_back", "append", "append_array", "remove_at", "insert", "fill", "resize", "clear", "reverse", "sort", "erase" };
	if (p_packed.type == Variant::PACKED_BYTE_ARRAY) {
		for (const char *s : BYTE_ARRAY_OWN_SIGNATURES) {
			t.signatures.push_back(s);
			const std::string name = builtin_rows::name_of(s);
			if (name.rfind("bswap", 0) == 0 || name.rfind("encode_", 0) == 0) {
				t.not_const_methods.insert(name);
			}
		}
	}
	return t;
}

// Calls a method by name on p_base with the given arguments.
Variant call_method(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	r_error = Callable::CallError();
	p_base.call_named_method(p_method, ptrs.data(), int(ptrs.size()), ret, r_error);
	return ret;
}

Variant call_ok(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Callable::CallError ce;
	const Variant ret = call_method(p_base, p_method, p_args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

// A callable that sums its integer arguments.
Callable summing_callable() {
	return make_test_callable(std::make_shared<CallLog>());
}

} // namespace

TEST_F(ArrayMethodsTest, ArrayTableHoldsTheListedMethods) {
	builtin_rows::TypeTable t;
	t.type = Variant::ARRAY;
	t.signatures.assign(std::begin(ARRAY_SIGNATURES), std::end(ARRAY_SIGNATURES));
	t.not_const_methods = { "clear", "assign", "set", "push_back", "push_front", "append", "append_array", "resize", "insert", "remove_at", "fill", "erase", "pop_back", "pop_front", "pop_at", "sort", "sort_custom", "shuffle", "reverse", "make_read_only" };
	builtin_rows::expect_table(t);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::ARRAY), 51);
}

TEST_F(ArrayMethodsTest, PackedTablesHoldTheListedMethods) {
	for (const PackedType &p : PACKED_TYPES) {
		builtin_rows::expect_table(packed_table(p));
		EXPECT_EQ(Variant::get_builtin_method_count(p.type), p.type == Variant::PACKED_BYTE_ARRAY ? 69 : 23);
		EXPECT_EQ(Variant::has_builtin_method(p.type, "to_byte_array"), p.type != Variant::PACKED_BYTE_ARRAY);
	}
}

TEST_F(ArrayMethodsTest, CompatibilityRecordsAreFoundOnlyByHash) {
	// The signature hashes of the byte array's duplicate: current (const)
	// and the older non-const record.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::PACKED_BYTE_ARRAY, "duplicate"), 247621236u);
	const Vector<uint32_t> byte_compat = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_BYTE_ARRAY, "duplicate");
	ASSERT_EQ(byte_compat.size(), 1);
	EXPECT_EQ(byte_compat[0], 851781288u);

	for (const PackedType &p : PACKED_TYPES) {
		SCOPED_TRACE(builtin_rows::type_text(p.type));
		for (const char *name : { "duplicate", "bsearch" }) {
			SCOPED_TRACE(name);
			const uint32_t current = Variant::get_builtin_method_hash(p.type, name);
			const Vector<uint32_t> compat = Variant::get_builtin_method_compatibility_hashes(p.type, name);
			ASSERT_EQ(compat.size(), 1);
			EXPECT_NE(compat[0], current);
			EXPECT_TRUE(Variant::is_builtin_method_const(p.type, name));
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(p.type, name, current), Variant::get_ptr_builtin_method(p.type, name));
			EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(p.type, name, compat[0]), nullptr);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(p.type, name, current ^ compat[0] ^ 1u), nullptr);
		}
		// Listed once each.
		const std::vector<std::string> names = builtin_rows::registered_names(p.type);
		EXPECT_EQ(std::count(names.begin(), names.end(), "duplicate"), 1);
		EXPECT_EQ(std::count(names.begin(), names.end(), "bsearch"), 1);
	}
	// Signatures differ per element type, so the hashes do too.
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::PACKED_INT32_ARRAY, "duplicate"), Variant::get_builtin_method_hash(Variant::PACKED_INT64_ARRAY, "duplicate"));
}

TEST_F(ArrayMethodsTest, SliceDefaults) {
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::ARRAY, "slice"), 4);
	const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(Variant::ARRAY, "slice");
	ASSERT_EQ(defaults.size(), 3);
	EXPECT_EQ(defaults[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(defaults[0]), 2147483647);
	EXPECT_EQ(int64_t(defaults[1]), 1);
	EXPECT_EQ(defaults[2].get_type(), Variant::BOOL);
	EXPECT_FALSE(bool(defaults[2]));

	Variant a = array_of({ 1, 2, 3 });
	EXPECT_EQ(Array(call_ok(a, "slice", { 1 })), array_of({ 2, 3 }));
	EXPECT_EQ(Array(call_ok(a, "slice", { 1 })), Array(call_ok(a, "slice", { 1, 2147483647, 1, false })));
}

TEST_F(ArrayMethodsTest, GetAndSetTakeNoNegativeIndex) {
	Array arr = array_of({ "a", "b" });
	Variant a = arr;
	{
		ErrorCapture errors;
		EXPECT_EQ(call_ok(a, "get", { -1 }).get_type(), Variant::NIL);
		EXPECT_TRUE(errors.contains("Index p_index = -1 is out of bounds (p_instance->size() = 2)."));
		EXPECT_TRUE(errors.contains("at: func_Array_get ("));
	}
	{
		ErrorCapture errors;
		call_ok(a, "set", { 2, "x" });
		EXPECT_TRUE(errors.contains("Index p_index = 2 is out of bounds (p_instance->size() = 2)."));
		EXPECT_TRUE(errors.contains("at: func_Array_set ("));
	}
	EXPECT_EQ(arr, array_of({ "a", "b" }));
	EXPECT_EQ(String(call_ok(a, "get", { 1 })), "b");
	call_ok(a, "set", { 0, "z" });
	EXPECT_EQ(String(arr[0]), "z");

	// The typed-array test of the store still applies.
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	Variant t = typed;
	{
		ErrorCapture errors;
		call_ok(t, "set", { 0, "text" });
		EXPECT_GT(errors.count_reports(), 0u);
	}
	EXPECT_EQ(int64_t(typed[0]), 1);
}

TEST_F(ArrayMethodsTest, ArrayDefaultsReachTheOperations) {
	Variant a = array_of({ 1, 2, 2, 3 });
	// reduce without accum starts from the first element.
	EXPECT_EQ(int64_t(call_ok(a, "reduce", { summing_callable() })), 8);
	EXPECT_EQ(int64_t(call_ok(a, "reduce", { summing_callable(), 10 })), 18);
	EXPECT_EQ(int64_t(call_ok(a, "find", { 2 })), 1);
	EXPECT_EQ(int64_t(call_ok(a, "rfind", { 2 })), 2);
	EXPECT_EQ(int64_t(call_ok(a, "bsearch", { 2 })), 1);
	EXPECT_EQ(int64_t(call_ok(a, "bsearch", { 2, false })), 3);
	EXPECT_EQ(int64_t(call_ok(a, "resize", { 5 })), int64_t(OK));
	EXPECT_EQ(int64_t(call_ok(a, "insert", { 9, 0 })), int64_t(ERR_INVALID_PARAMETER));
	call_ok(a, "append", { 4 });
	EXPECT_EQ(int64_t(call_ok(a, "size")), 6);

	Array inner = array_of({ 1 });
	Variant outer = array_of({ inner });
	// duplicate() is shallow: the copy shares the nested array.
	const Array shallow = call_ok(outer, "duplicate");
	EXPECT_TRUE(Array(shallow[0]).shares_data_with(inner));
	const Array deep = call_ok(outer, "duplicate_deep");
	EXPECT_FALSE(Array(deep[0]).shares_data_with(inner));
	EXPECT_EQ(Array(deep[0]), inner);
}

TEST_F(ArrayMethodsTest, RfindPastTheEndDiffersBetweenArrayAndPackedArrays) {
	Variant arr = array_of({ 1, 2, 3 });
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(2);
	ints.push_back(3);
	Variant packed = ints;
	// Array clamps a start past the end to the last element ...
	EXPECT_EQ(int64_t(call_ok(arr, "rfind", { 3, 5 })), 2);
	// ... while a packed array finds nothing.
	EXPECT_EQ(int64_t(call_ok(packed, "rfind", { 3, 5 })), -1);
	EXPECT_EQ(int64_t(call_ok(packed, "rfind", { 3 })), 2);
	EXPECT_EQ(int64_t(call_ok(packed, "find", { 3 })), 2);
}

TEST_F(ArrayMethodsTest, PackedMethodsThroughTheTable) {
	PackedInt32Array ints;
	Variant v = ints;
	// push_back and append answer false when the element was added.
	EXPECT_FALSE(bool(call_ok(v, "push_back", { 5 })));
	EXPECT_FALSE(bool(call_ok(v, "append", { 7 })));
	EXPECT_EQ(int64_t(call_ok(v, "size")), 2);
	EXPECT_EQ(int64_t(call_ok(v, "get", { 1 })), 7);
	EXPECT_EQ(PackedInt32Array(call_ok(v, "slice", { 1 })).size(), 1);
	const PackedByteArray bytes = call_ok(v, "to_byte_array");
	ASSERT_EQ(bytes.size(), 8);
	EXPECT_EQ(bytes[0], 5);
	EXPECT_EQ(bytes[4], 7);
	EXPECT_TRUE(bool(call_ok(v, "has", { 7 })));
	EXPECT_EQ(int64_t(call_ok(v, "count", { 7 })), 1);
	EXPECT_TRUE(bool(call_ok(v, "erase", { 7 })));
	EXPECT_EQ(int64_t(call_ok(v, "size")), 1);

	PackedStringArray strings;
	strings.push_back("b");
	strings.push_back("a");
	Variant s = strings;
	call_ok(s, "sort");
	EXPECT_EQ(String(call_ok(s, "get", { 0 })), "a");
	EXPECT_EQ(int64_t(call_ok(s, "bsearch", { "b" })), 1);
	const PackedStringArray copy = call_ok(s, "duplicate");
	EXPECT_EQ(copy.size(), 2);
}

TEST_F(ArrayMethodsTest, ArgumentThatDoesNotConvertDoesNotRun) {
	// The call reports the first bad argument and leaves the array alone
	// rather than storing a zero converted from a value of the wrong type.
	PackedInt32Array ints;
	ints.push_back(9);
	Variant v = ints;
	Callable::CallError ce;
	call_method(v, "set", { Array(), Array() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::INT));
	EXPECT_EQ(PackedInt32Array(v)[0], 9);
}

TEST_F(ArrayMethodsTest, ByteArrayDefaults) {
	PackedByteArray bytes;
	for (uint8_t b : { 1, 2, 3, 4 }) {
		bytes.push_back(b);
	}
	Variant v = bytes;
	call_ok(v, "bswap16");
	const PackedByteArray swapped = v;
	EXPECT_EQ(swapped[0], 2);
	EXPECT_EQ(swapped[1], 1);
	EXPECT_EQ(swapped[2], 4);
	EXPECT_EQ(swapped[3], 3);

	// compress and decompress both default to mode 0.
	Variant packed = call_ok(v, "compress");
	const PackedByteArray restored = call_ok(packed, "decompress", { 4 });
	EXPECT_EQ(restored, swapped);

	EXPECT_EQ(int64_t(call_ok(v, "decode_u16", { 0 })), 0x0102);
	call_ok(v, "encode_u8", { 0, 0xFF });
	EXPECT_EQ(int64_t(call_ok(v, "decode_s8", { 0 })), -1);
	EXPECT_EQ(String(call_ok(v, "hex_encode")), "ff010403");
}

TEST_F(ArrayMethodsTest, ValidatedAndPointerForms) {
	// Array.get, validated: the index payload is read as is.
	Variant a = array_of({ "x", "y" });
	const Variant::ValidatedBuiltInMethod get = Variant::get_validated_builtin_method(Variant::ARRAY, "get");
	ASSERT_NE(get, nullptr);
	const Variant one = 1;
	const Variant *args[] = { &one };
	Variant ret;
	get(&a, args, 1, &ret);
	EXPECT_EQ(String(ret), "y");

	// The older duplicate of a packed array, found by its hash, runs the
	// same copy on native values.
	PackedInt32Array ints;
	ints.push_back(4);
	ints.push_back(5);
	const Vector<uint32_t> compat = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_INT32_ARRAY, "duplicate");
	ASSERT_EQ(compat.size(), 1);
	const Variant::PTRBuiltInMethod old_duplicate = Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_INT32_ARRAY, "duplicate", compat[0]);
	ASSERT_NE(old_duplicate, nullptr);
	PackedInt32Array copy;
	old_duplicate(&ints, nullptr, &copy, 0);
	EXPECT_EQ(copy, ints);

	// bsearch's older record takes the same native arguments.
	const Vector<uint32_t> bsearch_compat = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_INT32_ARRAY, "bsearch");
	ASSERT_EQ(bsearch_compat.size(), 1);
	const Variant::PTRBuiltInMethod old_bsearch = Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_INT32_ARRAY, "bsearch", bsearch_compat[0]);
	ASSERT_NE(old_bsearch, nullptr);
	const int64_t value = 5;
	const bool before = true;
	const void *ptr_args[] = { &value, &before };
	int64_t position = -1;
	old_bsearch(&ints, ptr_args, &position, 2);
	EXPECT_EQ(position, 1);
}
