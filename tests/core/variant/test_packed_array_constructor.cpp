#include "core/variant/dictionary.h"
#include "core/variant/packed_array_constructor.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

} // namespace

TEST(PackedArrayConstructor, ConvertsEveryElementAndKeepsTheCount) {
	const Variant source = Array{ 1, 2.7, "x", Variant(), Vector2(1, 2) };
	const Variant *args[1] = { &source };

	Variant result;
	Callable::CallError ce;
	VariantConstructorToPackedInt32Array::construct(result, args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(result.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(text(result), "[1, 2, 0, 0, 0]");

	Variant strings;
	VariantConstructorToPackedStringArray::validated_construct(&strings, args);
	EXPECT_EQ(strings.get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(PackedStringArray(strings).size(), 5);

	PackedColorArray colors;
	const Array color_source = { Color(1, 0, 0, 1), "x-not-a-colour-at-all" };
	const void *ptr_args[1] = { &color_source };
	ErrorCapture errors;
	VariantConstructorToPackedColorArray::ptr_construct(&colors, ptr_args);
	ASSERT_EQ(colors.size(), 2);
	EXPECT_EQ(colors[0], Color(1, 0, 0, 1));

	const Variant empty = Array();
	const Variant *empty_args[1] = { &empty };
	Variant floats;
	VariantConstructorToPackedFloat64Array::validated_construct(&floats, empty_args);
	EXPECT_EQ(floats.get_type(), Variant::PACKED_FLOAT64_ARRAY);
	EXPECT_TRUE(PackedFloat64Array(floats).is_empty());
	EXPECT_EQ(VariantConstructorToPackedByteArray::get_argument_type(0), Variant::ARRAY);
	EXPECT_EQ(VariantConstructorToPackedVector4Array::get_base_type(), Variant::PACKED_VECTOR4_ARRAY);
}

TEST(PackedArrayConstructor, WrongArgumentsAnswerThroughTheCallError) {
	const Variant dictionary = Dictionary();
	const Variant *args[1] = { &dictionary };
	Variant result = 5;
	Callable::CallError ce;
	VariantConstructorToPackedByteArray::construct(result, args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::ARRAY));
	EXPECT_EQ(int(result), 5); // Left as it was.

	const Variant number = 3;
	const Variant *nil_args[1] = { &number };
	Callable::CallError nil_ce;
	Variant object = "old";
	VariantConstructorNilObject::construct(object, nil_args, nil_ce);
	EXPECT_EQ(nil_ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(nil_ce.expected, int(Variant::NIL));
	EXPECT_EQ(object.get_type(), Variant::OBJECT); // Set anyway.
	EXPECT_TRUE(ObjectID(object).is_null());

	Object *raw = reinterpret_cast<Object *>(uintptr_t(0x1000));
	VariantConstructorNilObject::ptr_construct(&raw, nullptr);
	EXPECT_EQ(raw, nullptr);
}
