#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();

struct Outcome {
	Variant value;
	bool valid = false;
};

Outcome eval(Variant::Operator p_op, const Variant &p_a, const Variant &p_b = Variant()) {
	Outcome r;
	Variant::evaluate(p_op, p_a, p_b, r.value, r.valid);
	return r;
}

// The native value behind a Variant, as the pointer form takes it. Objects
// are passed through r_object (their native value is the pointer).
void *native(Variant &p_v, Object *&r_object) {
	switch (p_v.get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::OBJECT:
			r_object = p_v.get_validated_object();
			return &r_object;
		case Variant::TRANSFORM2D:
			return VariantInternal::get<Transform2D>(&p_v);
		case Variant::AABB:
			return VariantInternal::get<AABB>(&p_v);
		case Variant::BASIS:
			return VariantInternal::get<Basis>(&p_v);
		case Variant::TRANSFORM3D:
			return VariantInternal::get<Transform3D>(&p_v);
		case Variant::PROJECTION:
			return VariantInternal::get<Projection>(&p_v);
		case Variant::PACKED_BYTE_ARRAY:
			return VariantInternal::get<PackedByteArray>(&p_v);
		case Variant::PACKED_INT32_ARRAY:
			return VariantInternal::get<PackedInt32Array>(&p_v);
		case Variant::PACKED_INT64_ARRAY:
			return VariantInternal::get<PackedInt64Array>(&p_v);
		case Variant::PACKED_FLOAT32_ARRAY:
			return VariantInternal::get<PackedFloat32Array>(&p_v);
		case Variant::PACKED_FLOAT64_ARRAY:
			return VariantInternal::get<PackedFloat64Array>(&p_v);
		case Variant::PACKED_STRING_ARRAY:
			return VariantInternal::get<PackedStringArray>(&p_v);
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantInternal::get<PackedVector2Array>(&p_v);
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantInternal::get<PackedVector3Array>(&p_v);
		case Variant::PACKED_COLOR_ARRAY:
			return VariantInternal::get<PackedColorArray>(&p_v);
		case Variant::PACKED_VECTOR4_ARRAY:
			return VariantInternal::get<PackedVector4Array>(&p_v);
		default:
			// Every other type lives at the start of the payload.
			return VariantInternal::get<int64_t>(&p_v);
	}
}

// A result Variant of the same value that shares nothing writable with p_v
// (packed arrays in Variants share their record between copies).
Variant unshared_copy(const Variant &p_v) {
	switch (p_v.get_type()) {
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray(p_v));
		case Variant::PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array(p_v));
		case Variant::PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array(p_v));
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array(p_v));
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array(p_v));
		case Variant::PACKED_STRING_ARRAY:
			return Variant(PackedStringArray(p_v));
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array(p_v));
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array(p_v));
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray(p_v));
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array(p_v));
		case Variant::ARRAY:
			// Array copies share one record.
			return Variant(Array());
		default:
			return p_v;
	}
}

Array typed_int_array(std::initializer_list<int> p_values) {
	Array a;
	a.set_typed(Variant::INT, StringName(), Variant());
	for (int v : p_values) {
		a.push_back(v);
	}
	return a;
}

// Answers reads of one property, "size".
class Holder : public Object {
	VXCLASS(Holder, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("size")) {
			r_ret = 3;
			return true;
		}
		return false;
	}
};

class VariantOpTest : public testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

} // namespace

// --- The table ---------------------------------------------------------------------

TEST_F(VariantOpTest, AddingAnIntAndAFloatGivesAFloat) {
	const Outcome r = eval(Variant::OP_ADD, 1, 2.5);
	EXPECT_TRUE(r.valid);
	EXPECT_EQ(r.value.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(r.value), 3.5);
}

TEST_F(VariantOpTest, RegisteredCombinationsPerOperator) {
	// In enumeration order.
	const int expected[Variant::OP_MAX] = { 119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 85, 4, 1, 1, 1, 1, 1, 1, 24, 25, 24, 39, 100 };

	int total = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		int count = 0;
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator o = Variant::Operator(op);
				const Variant::Type ta = Variant::Type(a);
				const Variant::Type tb = Variant::Type(b);
				const bool validated = Variant::get_validated_operator_evaluator(o, ta, tb) != nullptr;
				const bool ptr = Variant::get_ptr_operator_evaluator(o, ta, tb) != nullptr;
				const Variant::Type ret = Variant::get_operator_return_type(o, ta, tb);
				// All cells of a combination are filled together.
				EXPECT_EQ(validated, ptr) << op << " " << a << " " << b;
				EXPECT_EQ(validated, ret != Variant::NIL) << op << " " << a << " " << b;
				count += validated;
			}
		}
		EXPECT_EQ(count, expected[op]) << str(Variant::get_operator_name(Variant::Operator(op)));
		total += count;
	}
	EXPECT_EQ(total, 771);
}

TEST_F(VariantOpTest, ResultTypesAndUnregisteredPairs) {
	struct Case {
		Variant::Operator op;
		Variant::Type a, b, result;
	} cases[] = {
		{ Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::FLOAT, Variant::VECTOR2 },
		{ Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR4I, Variant::VECTOR4 },
		{ Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR3I, Variant::VECTOR3I },
		{ Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::FLOAT, Variant::VECTOR3 },
		{ Variant::OP_MULTIPLY, Variant::VECTOR2, Variant::TRANSFORM2D, Variant::VECTOR2 },
		{ Variant::OP_MULTIPLY, Variant::TRANSFORM3D, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR3_ARRAY },
		{ Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME, Variant::STRING },
		{ Variant::OP_EQUAL, Variant::NIL, Variant::PACKED_VECTOR4_ARRAY, Variant::BOOL },
		{ Variant::OP_IN, Variant::NIL, Variant::DICTIONARY, Variant::BOOL },
		{ Variant::OP_POWER, Variant::INT, Variant::INT, Variant::INT },
		{ Variant::OP_POWER, Variant::INT, Variant::FLOAT, Variant::FLOAT },
		// Not registered: no implicit conversion of operands.
		{ Variant::OP_MULTIPLY, Variant::FLOAT, Variant::TRANSFORM2D, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::PROJECTION, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::PLANE, Variant::INT, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::AABB, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_LESS, Variant::FLOAT, Variant::BOOL, Variant::NIL },
		{ Variant::OP_LESS_EQUAL, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_ADD, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_ADD, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_ADD, Variant::STRING, Variant::INT, Variant::NIL },
		{ Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MODULE, Variant::VECTOR2, Variant::VECTOR2, Variant::NIL },
		{ Variant::OP_AND, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_XOR, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_OR, Variant::NIL, Variant::NIL, Variant::BOOL },
		{ Variant::OP_NOT, Variant::NIL, Variant::NIL, Variant::BOOL },
		{ Variant::OP_NEGATE, Variant::BOOL, Variant::NIL, Variant::NIL },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_operator_return_type(c.op, c.a, c.b), c.result)
				<< str(Variant::get_operator_name(c.op)) << " " << c.a << " " << c.b;
	}
}

TEST_F(VariantOpTest, OperatorNames) {
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_EQUAL)), "==");
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_NEGATE)), "unary-");
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_POSITIVE)), "unary+");
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_BIT_OR)), "|");
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_POWER)), "**");
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_IN)), "in");

	ErrorCapture errors;
	EXPECT_EQ(str(Variant::get_operator_name(Variant::OP_MAX)), "");
	EXPECT_TRUE(errors.contains("Index p_op = 25 is out of bounds (OP_MAX = 25)."));
}

TEST_F(VariantOpTest, IndicesOutsideTheTableAreReported) {
	ErrorCapture errors;
	Variant result("kept");
	bool valid = true;
	Variant::evaluate(Variant::OP_MAX, 1, 2, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(str(result), "kept");
	EXPECT_TRUE(errors.contains("Index p_op = 25 is out of bounds (Variant::OP_MAX = 25)."));

	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::VARIANT_MAX, Variant::INT), Variant::NIL);
	EXPECT_TRUE(errors.contains("Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::VARIANT_MAX), nullptr);
	EXPECT_TRUE(errors.contains("Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
	EXPECT_EQ(Variant::get_ptr_operator_evaluator(Variant::OP_MAX, Variant::INT, Variant::INT), nullptr);
	EXPECT_EQ(errors.count_reports(), 4);
}

TEST_F(VariantOpTest, UnregisteredCombinationReleasesTheResult) {
	ErrorCapture errors;
	Variant result("held before");
	bool valid = true;
	Variant::evaluate(Variant::OP_ADD, 1, true, result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST_F(VariantOpTest, In) {
	Array a;
	a.push_back(5);
	bool valid = false;
	EXPECT_TRUE(Variant(a).in(5, &valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(Variant(a).in(6, &valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(Variant(Array()).in(Variant(), &valid));

	valid = true;
	EXPECT_FALSE(Variant(3).in(3, &valid));
	EXPECT_FALSE(valid);
}

// --- Results -------------------------------------------------------------------

TEST_F(VariantOpTest, ResultTable) {
	Object *object = memnew(Object);
	Object *other = memnew(Object);
	Object *gone = memnew(Object);
	const Variant live(object);
	const Variant live_other(other);
	const Variant freed(gone);
	memdelete(gone);
	Object *gone_too = memnew(Object);
	const Variant freed_too(gone_too);
	memdelete(gone_too);
	const Variant null_object(static_cast<const Object *>(nullptr));

	struct Case {
		const char *what;
		Variant::Operator op;
		Variant a, b;
		bool valid;
		Variant expected;
	};
	const Variant none;
	const std::vector<Case> cases = {
		// Integer division and modulo: truncation toward zero, remainder with
		// the dividend's sign, MIN / -1 wraps instead of trapping.
		{ "7 / 2", Variant::OP_DIVIDE, 7, 2, true, 3 },
		{ "-7 / 2", Variant::OP_DIVIDE, -7, 2, true, -3 },
		{ "-7 % 2", Variant::OP_MODULE, -7, 2, true, -1 },
		{ "7 % -2", Variant::OP_MODULE, 7, -2, true, 1 },
		{ "5 / 0", Variant::OP_DIVIDE, 5, 0, false, "Division by zero error" },
		{ "5 % 0", Variant::OP_MODULE, 5, 0, false, "Modulo by zero error" },
		{ "5.0 / 0", Variant::OP_DIVIDE, 5.0, 0, true, INF },
		{ "0.0 / 0.0", Variant::OP_DIVIDE, 0.0, 0.0, true, NaN },
		{ "MIN / -1", Variant::OP_DIVIDE, I64_MIN, -1, true, I64_MIN },
		{ "MIN % -1", Variant::OP_MODULE, I64_MIN, -1, true, 0 },
		{ "MAX + 1", Variant::OP_ADD, I64_MAX, 1, true, I64_MIN },
		{ "MIN - 1", Variant::OP_SUBTRACT, I64_MIN, 1, true, I64_MAX },
		{ "MIN * -1", Variant::OP_MULTIPLY, I64_MIN, -1, true, I64_MIN },
		{ "-MIN", Variant::OP_NEGATE, I64_MIN, none, true, I64_MIN },
		// Int vectors: per component in 32 bits; an INT divisor keeps its low
		// 32 bits.
		{ "v2i / (2, 0)", Variant::OP_DIVIDE, Vector2i(4, 6), Vector2i(2, 0), false, "Division by zero error" },
		{ "v2i / 2.0", Variant::OP_DIVIDE, Vector2i(4, 6), 2.0, true, Vector2(2, 3) },
		{ "v2i / 0.0", Variant::OP_DIVIDE, Vector2i(1, 1), 0.0, false, "Division by zero error" },
		{ "v2i / NaN", Variant::OP_DIVIDE, Vector2i(1, 1), NaN, true, Vector2(NaN, NaN) },
		{ "v2 / 0.0", Variant::OP_DIVIDE, Vector2(1, 1), 0.0, true, Vector2(INF, INF) },
		{ "v2i * 2^32+1", Variant::OP_MULTIPLY, Vector2i(1, 2), int64_t(4294967297LL), true, Vector2i(1, 2) },
		{ "v2i / 2^32", Variant::OP_DIVIDE, Vector2i(1, 2), int64_t(4294967296LL), false, "Division by zero error" },
		{ "v3i % 2^32", Variant::OP_MODULE, Vector3i(1, 2, 3), int64_t(4294967296LL), false, "Modulo by zero error" },
		{ "v2i MIN / -1", Variant::OP_DIVIDE, Vector2i(I32_MIN, 7), Vector2i(-1, 2), true, Vector2i(I32_MIN, 3) },
		{ "v4i % v4i", Variant::OP_MODULE, Vector4i(-7, 7, I32_MIN, 9), Vector4i(2, -2, -1, 4), true, Vector4i(-1, 1, 0, 1) },
		{ "v3i * 2.5", Variant::OP_MULTIPLY, Vector3i(1, 2, 3), 2.5, true, Vector3(2.5, 5, 7.5) },
		{ "-v2i", Variant::OP_NEGATE, Vector2i(I32_MIN, 3), none, true, Vector2i(I32_MIN, -3) },
		// Shifts: counts modulo 64, negative operands refused.
		{ "1 << 64", Variant::OP_SHIFT_LEFT, 1, 64, true, 1 },
		{ "1 << 65", Variant::OP_SHIFT_LEFT, 1, 65, true, 2 },
		{ "1 << 63", Variant::OP_SHIFT_LEFT, 1, 63, true, I64_MIN },
		{ "3 << 63", Variant::OP_SHIFT_LEFT, 3, 63, true, I64_MIN },
		{ "1 << -1", Variant::OP_SHIFT_LEFT, 1, -1, false, "Invalid operands for bit shifting. Only positive operands are supported." },
		{ "-1 >> 1", Variant::OP_SHIFT_RIGHT, -1, 1, false, "Invalid operands for bit shifting. Only positive operands are supported." },
		{ "0 << 3", Variant::OP_SHIFT_LEFT, 0, 3, true, 0 },
		{ "256 >> 68", Variant::OP_SHIFT_RIGHT, 256, 68, true, 16 },
		{ "6 & 3", Variant::OP_BIT_AND, 6, 3, true, 2 },
		{ "6 | 3", Variant::OP_BIT_OR, 6, 3, true, 7 },
		{ "6 ^ 3", Variant::OP_BIT_XOR, 6, 3, true, 5 },
		{ "~0", Variant::OP_BIT_NEGATE, 0, none, true, -1 },
		// Power: INT ** INT exact in 64 bits.
		{ "2 ** 10", Variant::OP_POWER, 2, 10, true, 1024 },
		{ "2 ** -1", Variant::OP_POWER, 2, -1, true, 0 },
		{ "-1 ** -3", Variant::OP_POWER, -1, -3, true, -1 },
		{ "3 ** 39", Variant::OP_POWER, 3, 39, true, int64_t(4052555153018976267LL) },
		{ "(-2) ** 63", Variant::OP_POWER, -2, 63, true, I64_MIN },
		{ "2 ** 64", Variant::OP_POWER, 2, 64, true, I64_MIN },
		{ "2 ** 0.5", Variant::OP_POWER, 2, 0.5, true, std::sqrt(2.0) },
		// Floats and mixed numbers.
		{ "int / float", Variant::OP_DIVIDE, 1, 4.0, true, 0.25 },
		{ "float - int", Variant::OP_SUBTRACT, 1.5, 2, true, -0.5 },
		{ "-float", Variant::OP_NEGATE, 0.0, none, true, -0.0 },
		{ "+float", Variant::OP_POSITIVE, 2.5, none, true, 2.5 },
		// Comparisons: INT with INT exactly, INT with FLOAT through double.
		{ "1 == 1.0", Variant::OP_EQUAL, 1, 1.0, true, true },
		{ "1 < 1.5", Variant::OP_LESS, 1, 1.5, true, true },
		{ "2^53+1 == 2^53 (float)", Variant::OP_EQUAL, int64_t(9007199254740993LL), 9007199254740992.0, true, true },
		{ "2^53+1 > 2^53", Variant::OP_GREATER, int64_t(9007199254740993LL), int64_t(9007199254740992LL), true, true },
		{ "NaN == NaN", Variant::OP_EQUAL, NaN, NaN, true, false },
		{ "NaN != NaN", Variant::OP_NOT_EQUAL, NaN, NaN, true, true },
		{ "NaN < 1", Variant::OP_LESS, NaN, 1, true, false },
		{ "NaN >= 1", Variant::OP_GREATER_EQUAL, NaN, 1, true, false },
		{ "0.0 == -0.0", Variant::OP_EQUAL, 0.0, -0.0, true, true },
		{ "true < false", Variant::OP_LESS, true, false, true, false },
		{ "false < true", Variant::OP_LESS, false, true, true, true },
		{ "v2 (1,5) < (1,7)", Variant::OP_LESS, Vector2(1, 5), Vector2(1, 7), true, true },
		{ "v2 (1,7) <= (1,7)", Variant::OP_LESS_EQUAL, Vector2(1, 7), Vector2(1, 7), true, true },
		{ "v2 (2,0) < (1,9)", Variant::OP_LESS, Vector2(2, 0), Vector2(1, 9), true, false },
		{ "v2 (NaN,0) > (1,0)", Variant::OP_GREATER, Vector2(NaN, 0), Vector2(1, 0), true, false },
		{ "v4i >= by last", Variant::OP_GREATER_EQUAL, Vector4i(1, 2, 3, 4), Vector4i(1, 2, 3, 4), true, true },
		{ "v3i > by first", Variant::OP_GREATER, Vector3i(2, 0, 0), Vector3i(1, 9, 9), true, true },
		{ "\"abc\" < \"abd\"", Variant::OP_LESS, "abc", "abd", true, true },
		{ "\"\" < \"a\"", Variant::OP_LESS, "", "a", true, true },
		{ "name by text", Variant::OP_LESS, StringName("apple"), StringName("banana"), true, true },
		{ "name <= itself", Variant::OP_LESS_EQUAL, StringName("apple"), StringName("apple"), true, true },
		{ "RID unsigned", Variant::OP_LESS, RID::from_uint64(1), RID::from_uint64(uint64_t(1) << 63), true, true },
		{ "String == StringName", Variant::OP_EQUAL, "x", StringName("x"), true, true },
		{ "StringName != String", Variant::OP_NOT_EQUAL, StringName("x"), "y", true, true },
		{ "[1] < [2]", Variant::OP_LESS, Array(Variant({ 1 })), Array(Variant({ 2 })), true, true },
		// Packed equality: bytes for numbers, IEEE for vectors.
		{ "f64 [NaN] == [NaN]", Variant::OP_EQUAL, PackedFloat64Array({ NaN }), PackedFloat64Array({ NaN }), true, true },
		{ "f32 [0] == [-0]", Variant::OP_EQUAL, PackedFloat32Array({ 0.0f }), PackedFloat32Array({ -0.0f }), true, false },
		{ "v2 [NaN] == [NaN]", Variant::OP_EQUAL, PackedVector2Array({ Vector2(NaN, 0) }), PackedVector2Array({ Vector2(NaN, 0) }), true, false },
		{ "empty == empty", Variant::OP_EQUAL, PackedInt32Array(), PackedInt32Array({ 1 }).slice(0, 0), true, true },
		{ "sizes differ", Variant::OP_NOT_EQUAL, PackedStringArray({ "a" }), PackedStringArray({ "a", "b" }), true, true },
		// NIL and objects.
		{ "nil == 0", Variant::OP_EQUAL, none, 0, true, false },
		{ "array != nil", Variant::OP_NOT_EQUAL, Array(), none, true, true },
		{ "nil == nil", Variant::OP_EQUAL, none, none, true, true },
		{ "nil != nil", Variant::OP_NOT_EQUAL, none, none, true, false },
		{ "nil == freed", Variant::OP_EQUAL, none, freed, true, true },
		{ "null == nil", Variant::OP_EQUAL, null_object, none, true, true },
		{ "live != nil", Variant::OP_NOT_EQUAL, live, none, true, true },
		{ "freed == freed", Variant::OP_EQUAL, freed, freed_too, true, true },
		{ "freed == null", Variant::OP_EQUAL, freed, null_object, true, true },
		{ "live == live", Variant::OP_EQUAL, live, Variant(object), true, true },
		{ "live != other", Variant::OP_NOT_EQUAL, live, live_other, true, true },
		// Logic.
		{ "NaN and true", Variant::OP_AND, NaN, true, true, true },
		{ "NaN or false", Variant::OP_OR, NaN, false, true, true },
		{ "NaN xor false", Variant::OP_XOR, NaN, false, true, true },
		{ "not NaN", Variant::OP_NOT, NaN, none, true, false },
		{ "nil or nil", Variant::OP_OR, none, none, true, false },
		{ "nil or 2", Variant::OP_OR, none, 2, true, true },
		{ "live and 1", Variant::OP_AND, live, 1, true, true },
		{ "freed or 0", Variant::OP_OR, freed, 0.0, true, false },
		{ "true xor live", Variant::OP_XOR, true, live, true, false },
		{ "not freed", Variant::OP_NOT, freed, none, true, true },
		{ "not live", Variant::OP_NOT, live, none, true, false },
		{ "not nil", Variant::OP_NOT, none, none, true, true },
		{ "not identity quaternion", Variant::OP_NOT, Quaternion(), none, true, true },
		{ "not Color(0,0,0,1)", Variant::OP_NOT, Color(0, 0, 0, 1), none, true, true },
		{ "not Color(0,0,0,0)", Variant::OP_NOT, Color(0, 0, 0, 0), none, true, false },
		{ "not identity 2D", Variant::OP_NOT, Transform2D(), none, true, true },
		{ "not identity projection", Variant::OP_NOT, Projection(), none, true, true },
		{ "not \"\"", Variant::OP_NOT, "", none, true, true },
		{ "not empty name", Variant::OP_NOT, StringName(), none, true, true },
		{ "not [0]", Variant::OP_NOT, Array(Variant({ 0 })), none, true, false },
		{ "not {}", Variant::OP_NOT, Dictionary(), none, true, true },
		{ "not empty packed", Variant::OP_NOT, PackedByteArray(), none, true, true },
		{ "not -0.0", Variant::OP_NOT, -0.0, none, true, true },
		// Containment.
		{ "ab in cab", Variant::OP_IN, "ab", "cab", true, true },
		{ "name in text", Variant::OP_IN, StringName("x"), "abc", true, false },
		{ "300 in bytes [44]", Variant::OP_IN, 300, PackedByteArray({ 44 }), true, true },
		{ "1.9 in int32 [1]", Variant::OP_IN, 1.9, PackedInt32Array({ 1 }), true, true },
		{ "-1.9 in int64 [-1]", Variant::OP_IN, -1.9, PackedInt64Array({ -1 }), true, true },
		{ "NaN in f64 [NaN]", Variant::OP_IN, NaN, PackedFloat64Array({ NaN }), true, false },
		{ "1 in f32 [1]", Variant::OP_IN, 1, PackedFloat32Array({ 1.0f }), true, true },
		{ "name in strings", Variant::OP_IN, StringName("b"), PackedStringArray({ "a", "b" }), true, true },
		{ "color in colors", Variant::OP_IN, Color(1, 0, 0, 1), PackedColorArray({ Color(1, 0, 0, 1) }), true, true },
		{ "2 in [1, 2]", Variant::OP_IN, 2, Array(Variant({ 1, 2 })), true, true },
		{ "nil in []", Variant::OP_IN, none, Array(), true, false },
		// Concatenation.
		{ "string + name", Variant::OP_ADD, "a", StringName("b"), true, "ab" },
		{ "bytes + bytes", Variant::OP_ADD, PackedByteArray({ 1 }), PackedByteArray({ 2, 3 }), true, PackedByteArray({ 1, 2, 3 }) },
		// Colours, quaternions, matrices.
		{ "-color", Variant::OP_NEGATE, Color(0.25, 0.5, 0.75, 1), none, true, Color(0.75, 0.5, 0.25, 0) },
		{ "color / color", Variant::OP_DIVIDE, Color(1, 1, 1, 1), Color(2, 4, 1, 0.5), true, Color(0.5, 0.25, 1, 2) },
		{ "color * 2", Variant::OP_MULTIPLY, Color(0.25, 0.5, 1, 1), 2, true, Color(0.5, 1, 2, 2) },
		{ "-plane", Variant::OP_NEGATE, Plane(Vector3(0, 1, 0), 3), none, true, Plane(Vector3(0, -1, 0), -3) },
		{ "quat / 2", Variant::OP_DIVIDE, Quaternion(2, 4, 6, 8), 2, true, Quaternion(1, 2, 3, 4) },
		{ "2D * 2 scales origin", Variant::OP_MULTIPLY, Transform2D(1, 0, 0, 1, 3, 4), 2.0, true, Transform2D(2, 0, 0, 2, 6, 8) },
		{ "3D / 2 scales origin", Variant::OP_DIVIDE, Transform3D(Basis(), Vector3(2, 4, 6)), 2, true, Transform3D(Basis() * 0.5f, Vector3(1, 2, 3)) },
		{ "2D * v2", Variant::OP_MULTIPLY, Transform2D(0, -1, 1, 0, 10, 20), Vector2(1, 0), true, Vector2(10, 19) },
		{ "v2 * 2D", Variant::OP_MULTIPLY, Vector2(10, 19), Transform2D(0, -1, 1, 0, 10, 20), true, Vector2(1, 0) },
		{ "2D * rect", Variant::OP_MULTIPLY, Transform2D(0, 1, -1, 0, 0, 0), Rect2(1, 2, 3, 4), true, Rect2(-6, 1, 4, 3) },
		{ "3D * aabb", Variant::OP_MULTIPLY, Transform3D(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(1, 1, 1)), AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)), true, AABB(Vector3(-2, 2, 4), Vector3(1, 1, 1)) },
		{ "aabb * 3D", Variant::OP_MULTIPLY, AABB(Vector3(-2, 2, 4), Vector3(1, 1, 1)), Transform3D(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(1, 1, 1)), true, AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)) },
		{ "3D * plane", Variant::OP_MULTIPLY, Transform3D(Basis(), Vector3(0, 5, 0)), Plane(Vector3(0, 1, 0), 1), true, Plane(Vector3(0, 1, 0), 6) },
		{ "plane * 3D", Variant::OP_MULTIPLY, Plane(Vector3(0, 1, 0), 6), Transform3D(Basis(), Vector3(0, 5, 0)), true, Plane(Vector3(0, 1, 0), 1) },
		{ "basis * v3", Variant::OP_MULTIPLY, Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 0, 0), true, Vector3(1, 4, 7) },
		{ "v3 * basis", Variant::OP_MULTIPLY, Vector3(1, 0, 0), Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), true, Vector3(1, 2, 3) },
		{ "projection * v4", Variant::OP_MULTIPLY, Projection(), Vector4(1, 2, 3, 4), true, Vector4(1, 2, 3, 4) },
		{ "2D * packed", Variant::OP_MULTIPLY, Transform2D(1, 0, 0, 1, 1, 1), PackedVector2Array({ Vector2(1, 2) }), true, PackedVector2Array({ Vector2(2, 3) }) },
	};

	for (const Case &c : cases) {
		Variant result("stale");
		bool valid = !c.valid;
		Variant::evaluate(c.op, c.a, c.b, result, valid);
		EXPECT_EQ(valid, c.valid) << c.what;
		EXPECT_EQ(result.get_type(), c.expected.get_type()) << c.what;
		EXPECT_TRUE(result.hash_compare(c.expected)) << c.what << ": " << str(result.stringify());
	}

	memdelete(object);
	memdelete(other);
}

TEST_F(VariantOpTest, QuaternionRotationNeedsANormalizedQuaternion) {
	const Quaternion quarter(0, 0, std::sin(Math_PI / 4), std::cos(Math_PI / 4));
	Outcome r = eval(Variant::OP_MULTIPLY, quarter, Vector3(1, 0, 0));
	EXPECT_TRUE(r.valid);
	EXPECT_TRUE(Vector3(r.value).is_equal_approx(Vector3(0, 1, 0)));
	r = eval(Variant::OP_MULTIPLY, Vector3(0, 1, 0), quarter);
	EXPECT_TRUE(Vector3(r.value).is_equal_approx(Vector3(1, 0, 0)));

	ErrorCapture errors;
	r = eval(Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 2), Vector3(1, 2, 3));
	EXPECT_TRUE(r.valid);
	EXPECT_EQ(Vector3(r.value), Vector3(1, 2, 3));
	EXPECT_TRUE(errors.contains("The quaternion (0, 0, 0, 2) must be normalized."));
	EXPECT_EQ(errors.count_reports(), 1);
}

TEST_F(VariantOpTest, ArrayConcatenationKeepsSharedTyping) {
	const Array ints = typed_int_array({ 1, 2 });
	Outcome r = eval(Variant::OP_ADD, ints, typed_int_array({ 3 }));
	ASSERT_TRUE(r.valid);
	Array joined = r.value;
	EXPECT_EQ(joined.size(), 3);
	EXPECT_TRUE(joined.is_typed());
	EXPECT_EQ(joined.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(int(joined[2]), 3);
	EXPECT_FALSE(joined.shares_data_with(ints));

	Array untyped;
	untyped.push_back("x");
	r = eval(Variant::OP_ADD, ints, untyped);
	joined = r.value;
	EXPECT_FALSE(joined.is_typed());
	EXPECT_EQ(joined.size(), 3);
	EXPECT_EQ(str(joined[2]), "x");
}

TEST_F(VariantOpTest, PackedConcatenationLeavesTheOperandsAlone) {
	const PackedInt32Array left({ 1, 2 });
	const Variant a(left);
	const Outcome r = eval(Variant::OP_ADD, a, PackedInt32Array({ 3 }));
	EXPECT_EQ(PackedInt32Array(r.value).size(), 3);
	EXPECT_EQ(PackedInt32Array(a).size(), 2);
}

TEST_F(VariantOpTest, PropertyNamesInObjects) {
	Holder *holder = memnew(Holder);
	const Variant live(holder);
	EXPECT_TRUE(live.in("size"));
	EXPECT_TRUE(live.in(StringName("size")));
	EXPECT_FALSE(live.in("colour"));

	Variant::PTROperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	const String name("size");
	Object *pointer = holder;
	bool found = false;
	ptr(&name, &pointer, &found);
	EXPECT_TRUE(found);
	pointer = nullptr;
	ptr(&name, &pointer, &found);
	EXPECT_FALSE(found);

	memdelete(holder);
	ErrorCapture errors;
	const Outcome r = eval(Variant::OP_IN, "size", live);
	EXPECT_FALSE(r.valid);
	EXPECT_EQ(str(r.value), "Invalid base object for 'in'");
	EXPECT_EQ(errors.count_reports(), 0);

	Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);
	const Variant key(StringName("size"));
	Variant result = true;
	validated(&key, &live, &result);
	EXPECT_FALSE(bool(result));
	ASSERT_EQ(errors.count_reports(), 1);
	EXPECT_EQ(errors.lines()[0], "ERROR: Invalid base object for 'in'.");
	EXPECT_TRUE(errors.contains("validated_evaluate (core/variant/variant_op."));
}

TEST_F(VariantOpTest, StringFormatting) {
	Array two;
	two.push_back(1);
	two.push_back(2.5);
	Object *object = memnew(Object);
	const Variant freed(object);
	memdelete(object);
	struct Case {
		Variant format, values;
		bool valid;
		const char *expected;
	} cases[] = {
		{ "n=%d", 3, true, "n=3" },
		{ StringName("%s|%s"), two, true, "1|2.5" },
		{ "%s", Variant(), true, "<null>" },
		{ "%s", freed, true, "<Object#null>" },
		{ "%d and %d", 3, false, "not enough arguments for format string" },
		{ "plain", Array(), true, "plain" },
	};
	for (const Case &c : cases) {
		const Outcome r = eval(Variant::OP_MODULE, c.format, c.values);
		EXPECT_EQ(r.valid, c.valid) << str(c.format);
		EXPECT_EQ(r.value.get_type(), Variant::STRING);
		EXPECT_EQ(str(r.value), c.expected) << str(c.format);
	}

	// The validated form keeps the format text on an error and reports it; the
	// pointer form gives the error text silently.
	ErrorCapture errors;
	const Variant format("%d and %d");
	const Variant three(3);
	Variant result = String();
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT)(&format, &three, &result);
	EXPECT_EQ(str(result), "%d and %d");
	ASSERT_EQ(errors.count_reports(), 1);
	EXPECT_EQ(errors.lines()[0], "ERROR: String formatting error: not enough arguments for format string.");
	EXPECT_TRUE(errors.contains("validated_evaluate (core/variant/variant_op."));

	const String format_text("%d and %d");
	const int64_t value = 3;
	String text;
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT)(&format_text, &value, &text);
	EXPECT_EQ(str(text), "not enough arguments for format string");
	EXPECT_EQ(errors.count_reports(), 1);
}

TEST_F(VariantOpTest, DictionaryContainmentLooksAtKeys) {
	Dictionary d;
	d.set(Variant(), 1);
	d.set("key", Variant());
	EXPECT_TRUE(Variant(d).in(Variant()));
	EXPECT_TRUE(Variant(d).in("key"));
	EXPECT_FALSE(Variant(d).in(1));
}

TEST_F(VariantOpTest, ResultStorageIsReusedForTheSameType) {
	// A pooled result keeps its block when it already has the result type.
	Variant result = Transform2D();
	const Transform2D *block = VariantInternal::get<Transform2D>(&result);
	bool valid = false;
	Variant::evaluate(Variant::OP_MULTIPLY, Transform2D(1, 0, 0, 1, 2, 3), 2, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(VariantInternal::get<Transform2D>(&result), block);
	EXPECT_EQ(Transform2D(result), Transform2D(2, 0, 0, 2, 4, 6));

	// An operand may be the result.
	Variant x = 5;
	Variant::evaluate(Variant::OP_ADD, x, x, x, valid);
	EXPECT_EQ(int64_t(x), 10);
}

// --- The three forms ---------------------------------------------------------------

TEST_F(VariantOpTest, UncheckedFormsNeverTrap) {
	// Zero divisors and MIN / -1 give defined values; shifts take the count
	// modulo 64 and a right shift keeps the sign.
	struct Case {
		Variant::Operator op;
		Variant a, b, expected;
	} cases[] = {
		{ Variant::OP_DIVIDE, 5, 0, 0 },
		{ Variant::OP_MODULE, 5, 0, 0 },
		{ Variant::OP_DIVIDE, I64_MIN, -1, I64_MIN },
		{ Variant::OP_MODULE, I64_MIN, -1, 0 },
		{ Variant::OP_DIVIDE, Vector2i(4, 6), Vector2i(0, 2), Vector2i(0, 3) },
		{ Variant::OP_MODULE, Vector3i(4, 6, I32_MIN), Vector3i(0, 4, -1), Vector3i(0, 2, 0) },
		{ Variant::OP_DIVIDE, Vector4i(4, 6, 8, 10), int64_t(4294967296LL), Vector4i() },
		{ Variant::OP_SHIFT_RIGHT, -8, 1, -4 },
		{ Variant::OP_SHIFT_LEFT, 1, -1, I64_MIN },
		{ Variant::OP_SHIFT_RIGHT, I64_MIN, 127, -1 },
	};
	for (const Case &c : cases) {
		const Variant::Type ta = c.a.get_type();
		const Variant::Type tb = c.b.get_type();
		Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(c.op, ta, tb);
		Variant::PTROperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(c.op, ta, tb);
		ASSERT_NE(validated, nullptr);
		ASSERT_NE(ptr, nullptr);

		Variant result = unshared_copy(c.expected);
		result.zero();
		validated(&c.a, &c.b, &result);
		EXPECT_TRUE(result.hash_compare(c.expected)) << str(c.a.stringify()) << " " << str(Variant::get_operator_name(c.op)) << " " << str(c.b.stringify());

		Variant a = c.a;
		Variant b = c.b;
		Object *oa = nullptr;
		Object *ob = nullptr;
		Object *oret = nullptr;
		Variant ptr_result = unshared_copy(c.expected);
		ptr_result.zero();
		ptr(native(a, oa), native(b, ob), native(ptr_result, oret));
		EXPECT_TRUE(ptr_result.hash_compare(c.expected)) << str(c.a.stringify()) << " " << str(Variant::get_operator_name(c.op)) << " " << str(c.b.stringify());
	}
}

// Every registered combination over a few values per type: the validated and
// pointer forms give what the generic form gives whenever it succeeds.
TEST_F(VariantOpTest, ThreeFormsAgreeOnEveryRegisteredCombination) {
	ErrorCapture errors;
	Object *object = memnew(Object);
	Array array;
	array.push_back(1);
	array.push_back("two");
	Dictionary dictionary;
	dictionary.set(1, "one");
	const Quaternion rotation(0, 0, std::sin(Math_PI / 8), std::cos(Math_PI / 8));
	const Basis rotated(0, -1, 0, 1, 0, 0, 0, 0, 1);

	const std::vector<std::vector<Variant>> samples = {
		{ Variant() },
		{ true, false },
		{ int64_t(7), int64_t(-3), I64_MIN },
		{ 2.5, -0.0, NaN },
		{ "cab", "ab", "%s", "%s-%s" },
		{ Vector2(1, 2), Vector2(-3, 0.5) },
		{ Vector2i(4, -6), Vector2i(I32_MIN, 3) },
		{ Rect2(1, 2, 3, 4) },
		{ Rect2i(1, 2, 3, 4) },
		{ Vector3(1, 2, 3), Vector3(0, 0, 0) },
		{ Vector3i(7, -8, 9) },
		{ Transform2D(0, 1, -1, 0, 5, 6) },
		{ Vector4(1, 2, 3, 4) },
		{ Vector4i(1, -2, 3, -4) },
		{ Plane(Vector3(0, 1, 0), 2) },
		{ rotation, Quaternion() },
		{ AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ rotated },
		{ Transform3D(rotated, Vector3(1, 2, 3)) },
		{ Projection() },
		{ Color(0.25, 0.5, 0.75, 1) },
		{ StringName("ab"), StringName(), StringName("%s"), StringName("%s-%s") },
		{ NodePath("a/b") },
		{ RID::from_uint64(5) },
		{ Variant(object), Variant(static_cast<const Object *>(nullptr)) },
		{ Callable(ObjectID(uint64_t(5)), "m") },
		{ Signal(ObjectID(uint64_t(5)), "s") },
		{ dictionary },
		{ array, Array() },
		{ PackedByteArray({ 1, 44 }) },
		{ PackedInt32Array({ 7, -3 }) },
		{ PackedInt64Array({ 7 }) },
		{ PackedFloat32Array({ 2.5f }) },
		{ PackedFloat64Array({ 2.5, NaN }) },
		{ PackedStringArray({ "ab" }) },
		{ PackedVector2Array({ Vector2(1, 2) }) },
		{ PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ PackedColorArray({ Color(0.25, 0.5, 0.75, 1) }) },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
	};
	ASSERT_EQ(samples.size(), size_t(Variant::VARIANT_MAX));

	int compared = 0;
	std::vector<std::string> never_valid;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int ta = 0; ta < Variant::VARIANT_MAX; ta++) {
			for (int tb = 0; tb < Variant::VARIANT_MAX; tb++) {
				const Variant::Operator o = Variant::Operator(op);
				Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(o, Variant::Type(ta), Variant::Type(tb));
				if (!validated) {
					continue;
				}
				Variant::PTROperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(o, Variant::Type(ta), Variant::Type(tb));
				const Variant::Type ret_type = Variant::get_operator_return_type(o, Variant::Type(ta), Variant::Type(tb));
				const int compared_before = compared;
				for (const Variant &sa : samples[ta]) {
					for (const Variant &sb : samples[tb]) {
						const Outcome generic = eval(o, sa, sb);
						if (!generic.valid) {
							continue;
						}
						const std::string what = std::to_string(op) + " " + std::to_string(ta) + " " + std::to_string(tb) + ": " + str(sa.stringify()) + ", " + str(sb.stringify());
						ASSERT_EQ(generic.value.get_type(), ret_type) << what;

						Variant result = unshared_copy(generic.value);
						result.zero();
						validated(&sa, &sb, &result);
						EXPECT_TRUE(result.hash_compare(generic.value)) << what;

						Variant a = sa;
						Variant b = sb;
						Object *oa = nullptr;
						Object *ob = nullptr;
						Object *oret = nullptr;
						Variant ptr_result = unshared_copy(generic.value);
						ptr_result.zero();
						ptr(native(a, oa), native(b, ob), native(ptr_result, oret));
						EXPECT_TRUE(ptr_result.hash_compare(generic.value)) << what;
						compared++;
					}
				}
				if (compared == compared_before) {
					never_valid.push_back(std::to_string(op) + " " + std::to_string(ta) + " " + std::to_string(tb));
				}
			}
		}
	}
	// Every combination succeeded on some sample pair.
	EXPECT_TRUE(never_valid.empty()) << never_valid.size() << " combinations, first " << never_valid[0];
	memdelete(object);
}
