// Constants and enumerations of the value types, as registered at start-up.
#include "core/variant/variant_call.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<String> names_of(const List<StringName> &p_list) {
	std::vector<String> out;
	for (const List<StringName>::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(E->get());
	}
	return out;
}

} // namespace

TEST(BuiltinConstants, CountsPerType) {
	struct Case {
		Variant::Type type;
		int count;
	};
	const Case cases[] = {
		{ Variant::COLOR, 146 },
		{ Variant::VECTOR3, 15 },
		{ Variant::VECTOR3I, 10 },
		{ Variant::VECTOR2I, 8 },
		{ Variant::VECTOR2, 7 },
		{ Variant::VECTOR4I, 4 },
		{ Variant::BASIS, 4 },
		{ Variant::TRANSFORM3D, 4 },
		{ Variant::VECTOR4, 3 },
		{ Variant::TRANSFORM2D, 3 },
		{ Variant::PLANE, 3 },
		{ Variant::PROJECTION, 2 },
		{ Variant::QUATERNION, 1 },
		{ Variant::STRING, 0 },
		{ Variant::RECT2, 0 },
		{ Variant::NIL, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_constants_count_for_type(c.type), c.count) << Variant::get_type_name(c.type).utf8().get_data();
	}
	ErrorCapture errors;
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::VARIANT_MAX), -1);
	EXPECT_TRUE(errors.contains("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
}

TEST(BuiltinConstants, ValuesAndMisses) {
	struct Case {
		Variant::Type type;
		const char *name;
		Variant value;
	};
	const real_t inf = INFINITY;
	const Case cases[] = {
		{ Variant::VECTOR3, "ZERO", Vector3() },
		{ Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0) },
		{ Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1) },
		{ Variant::VECTOR2, "UP", Vector2(0, -1) },
		{ Variant::VECTOR2, "INF", Vector2(inf, inf) },
		{ Variant::VECTOR2I, "MIN", Vector2i(INT32_MIN, INT32_MIN) },
		{ Variant::VECTOR4I, "MAX", Vector4i(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX) },
		{ Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0) },
		{ Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3()) },
		{ Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0) },
		{ Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1) },
		{ Variant::COLOR, "ALICE_BLUE", Color::get_named_color(0) },
	};
	for (const Case &c : cases) {
		bool valid = false;
		const Variant value = Variant::get_constant_value(c.type, c.name, &valid);
		EXPECT_TRUE(valid) << c.name;
		EXPECT_EQ(value, c.value) << c.name;
	}

	// A miss gives -1 (0 for a bad type): only the flag is reliable.
	bool valid = true;
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "NOPE", &valid), Variant(-1));
	EXPECT_FALSE(valid);
	ErrorCapture errors;
	valid = true;
	EXPECT_EQ(Variant::get_constant_value(Variant::VARIANT_MAX, "ZERO", &valid), Variant(0));
	EXPECT_FALSE(valid);

	Projection zero;
	zero.set_zero();
	EXPECT_EQ(Variant::get_constant_value(Variant::PROJECTION, "ZERO"), Variant(zero));
}

TEST(BuiltinConstants, EnumerationsAreNotConstants) {
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "AXIS_X"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "AXIS_X"), StringName("Axis"));
	EXPECT_TRUE(Variant::has_enum(Variant::VECTOR3, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::COLOR, "Axis"));

	struct Case {
		Variant::Type type;
		const char *enumeration, *member;
		int value;
		bool valid;
	};
	const Case cases[] = {
		{ Variant::VECTOR3, "Axis", "AXIS_X", 0, true },
		{ Variant::VECTOR3, "Axis", "AXIS_W", -1, false },
		{ Variant::VECTOR4I, "Axis", "AXIS_W", 3, true },
		{ Variant::PROJECTION, "Planes", "PLANE_BOTTOM", 5, true },
		{ Variant::PROJECTION, "Axis", "AXIS_X", -1, false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(Variant::get_enum_value(c.type, c.enumeration, c.member, &valid), c.value) << c.member;
		EXPECT_EQ(valid, c.valid) << c.member;
	}
}

TEST(BuiltinConstants, ListsAppendInRegistrationOrder) {
	List<StringName> list;
	list.push_back("kept");
	Variant::get_constants_for_type(Variant::TRANSFORM3D, &list);
	EXPECT_EQ(names_of(list), (std::vector<String>{ "kept", "IDENTITY", "FLIP_X", "FLIP_Y", "FLIP_Z" }));

	List<StringName> enums;
	Variant::get_enums_for_type(Variant::PROJECTION, &enums);
	Variant::get_enums_for_type(Variant::COLOR, &enums);
	EXPECT_EQ(names_of(enums), (std::vector<String>{ "Planes" }));

	List<StringName> members;
	Variant::get_enumerations_for_enum(Variant::VECTOR2, "Axis", &members);
	Variant::get_enumerations_for_enum(Variant::VECTOR2, "Planes", &members);
	EXPECT_EQ(names_of(members), (std::vector<String>{ "AXIS_X", "AXIS_Y" }));

	List<StringName> colors;
	Variant::get_constants_for_type(Variant::COLOR, &colors);
	EXPECT_EQ(colors.front()->get(), StringName("ALICE_BLUE"));
}

// Registration rules, on freshly created tables; the engine's tables are
// rebuilt afterwards.
class BuiltinConstantRegistration : public ::testing::Test {
protected:
	void SetUp() override {
		unregister_builtin_method_tables();
		create_builtin_method_tables();
	}
	void TearDown() override {
		unregister_builtin_method_tables();
		register_builtin_method_tables();
	}
};

TEST_F(BuiltinConstantRegistration, MembersAreUniquePerType) {
	add_enum_constant(Variant::VECTOR2, "Axis", "AXIS_X", 0);
	add_enum_constant(Variant::VECTOR2, "Axis", "AXIS_Y", 1);
	{
		ErrorCapture errors;
		add_enum_constant(Variant::VECTOR2, "Other", "AXIS_X", 7);
		EXPECT_TRUE(errors.contains("Condition \"enum_data[p_type].value_to_enum.has(p_enumeration_name)\" is true."));
	}
	{
		ErrorCapture errors;
		add_enum_constant(Variant::VECTOR2, "Other", "Axis", 7);
		EXPECT_TRUE(errors.contains("Condition \"enum_data[p_type].value.has(p_enumeration_name)\" is true."));
	}
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR2, "Other"));
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2, "Axis", "AXIS_X"), 0);

	// The same member name in another type is fine.
	ErrorCapture errors;
	add_enum_constant(Variant::VECTOR2I, "Other", "AXIS_X", 7);
	EXPECT_EQ(errors.count_reports(), 0);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2I, "Other", "AXIS_X"), 7);

	// A value constant registered twice keeps the later value and is listed
	// twice.
	add_value_constant(Variant::VECTOR2, "TWICE", 1);
	add_value_constant(Variant::VECTOR2, "TWICE", 2);
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR2, "TWICE"), Variant(2));
	List<StringName> list;
	Variant::get_constants_for_type(Variant::VECTOR2, &list);
	EXPECT_EQ(list.size(), 2);
}
