#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_fieldwise.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

// Target components 1, 2, 3 ...; source components 11, 12, 13 ... in the
// same order, so a wrong mapping shows as a wrong number in a wrong place.
Projection projection(float p_base) {
	return Projection(Vector4(p_base + 1, p_base + 2, p_base + 3, p_base + 4), Vector4(p_base + 5, p_base + 6, p_base + 7, p_base + 8),
		Vector4(p_base + 9, p_base + 10, p_base + 11, p_base + 12), Vector4(p_base + 13, p_base + 14, p_base + 15, p_base + 16));
}

Basis basis(float p_base) {
	return Basis(p_base + 1, p_base + 2, p_base + 3, p_base + 4, p_base + 5, p_base + 6, p_base + 7, p_base + 8, p_base + 9);
}

std::string text(const Variant &p_value) {
	return std::string(p_value.operator String().utf8().get_data());
}

} // namespace

TEST(Fieldwise, CopiesTheNamedComponent) {
	const struct {
		Variant target, source;
		const char *field;
		Variant expected;
	} cases[] = {
		{ Vector2(1, 2), Vector2(5, 6), "y", Vector2(1, 6) },
		{ Vector2(1, 2), Vector2(5, 6), "x", Vector2(5, 2) },
		{ Vector2i(1, 2), Vector2i(5, 6), "y", Vector2i(1, 6) },
		{ Rect2(0, 0, 10, 10), Rect2(1, 2, 3, 4), "h", Rect2(0, 0, 10, 4) },
		{ Rect2(0, 0, 10, 10), Rect2(1, 2, 3, 4), "w", Rect2(0, 0, 3, 10) },
		{ Rect2(0, 0, 10, 10), Rect2(1, 2, 3, 4), "y", Rect2(0, 2, 10, 10) },
		{ Rect2i(0, 0, 10, 10), Rect2i(1, 2, 3, 4), "w", Rect2i(0, 0, 3, 10) },
		{ Rect2i(0, 0, 10, 10), Rect2i(1, 2, 3, 4), "x", Rect2i(1, 0, 10, 10) },
		{ Vector3(1, 2, 3), Vector3(11, 12, 13), "z", Vector3(1, 2, 13) },
		{ Vector3i(1, 2, 3), Vector3i(11, 12, 13), "y", Vector3i(1, 12, 3) },
		{ Transform2D(1, 2, 3, 4, 5, 6), Transform2D(11, 12, 13, 14, 15, 16), "xy", Transform2D(1, 12, 3, 4, 5, 6) },
		{ Transform2D(1, 2, 3, 4, 5, 6), Transform2D(11, 12, 13, 14, 15, 16), "yx", Transform2D(1, 2, 13, 4, 5, 6) },
		{ Transform2D(1, 2, 3, 4, 5, 6), Transform2D(11, 12, 13, 14, 15, 16), "oy", Transform2D(1, 2, 3, 4, 5, 16) },
		{ Vector4(1, 2, 3, 4), Vector4(11, 12, 13, 14), "w", Vector4(1, 2, 3, 14) },
		{ Vector4i(1, 2, 3, 4), Vector4i(11, 12, 13, 14), "z", Vector4i(1, 2, 13, 4) },
		{ Plane(1, 2, 3, 4), Plane(11, 12, 13, 14), "d", Plane(1, 2, 3, 14) },
		{ Plane(1, 2, 3, 4), Plane(11, 12, 13, 14), "y", Plane(1, 12, 3, 4) },
		{ Quaternion(1, 2, 3, 4), Quaternion(11, 12, 13, 14), "w", Quaternion(1, 2, 3, 14) },
		{ Quaternion(1, 2, 3, 4), Quaternion(11, 12, 13, 14), "x", Quaternion(11, 2, 3, 4) },
		{ AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), AABB(Vector3(11, 12, 13), Vector3(14, 15, 16)), "pz", AABB(Vector3(1, 2, 13), Vector3(4, 5, 6)) },
		{ AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), AABB(Vector3(11, 12, 13), Vector3(14, 15, 16)), "sy", AABB(Vector3(1, 2, 3), Vector3(4, 15, 6)) },
		{ basis(0), basis(10), "xy", Basis(1, 12, 3, 4, 5, 6, 7, 8, 9) },
		{ basis(0), basis(10), "zx", Basis(1, 2, 3, 4, 5, 6, 17, 8, 9) },
		{ Transform3D(basis(0), Vector3(10, 11, 12)), Transform3D(basis(10), Vector3(20, 21, 22)), "yz",
			Transform3D(Basis(1, 2, 3, 4, 5, 16, 7, 8, 9), Vector3(10, 11, 12)) },
		{ Transform3D(basis(0), Vector3(10, 11, 12)), Transform3D(basis(10), Vector3(20, 21, 22)), "zo",
			Transform3D(basis(0), Vector3(10, 11, 22)) },
		{ projection(0), projection(10), "yw", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 18), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)) },
		{ projection(0), projection(10), "xo", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(23, 14, 15, 16)) },
		{ projection(0), projection(10), "wo", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 26)) },
		// Names of another type, wrong case, empty: the target as it was.
		{ Vector2(1, 2), Vector2(5, 6), "X", Vector2(1, 2) },
		{ Vector2(1, 2), Vector2(5, 6), "", Vector2(1, 2) },
		{ Vector2(1, 2), Vector2(5, 6), "z", Vector2(1, 2) },
		{ Rect2(0, 0, 10, 10), Rect2(1, 2, 3, 4), "px", Rect2(0, 0, 10, 10) },
		{ basis(0), basis(10), "xo", basis(0) },
		{ Transform2D(1, 2, 3, 4, 5, 6), Transform2D(11, 12, 13, 14, 15, 16), "xo", Transform2D(1, 2, 3, 4, 5, 6) },
		{ Projection(), projection(10), "xyz", Projection() },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		const Variant result = fieldwise_assign(c.target, c.source, c.field);
		EXPECT_EQ(result.get_type(), c.target.get_type()) << c.field;
		EXPECT_TRUE(result.hash_compare(c.expected)) << Variant::get_type_name(c.target.get_type()).utf8().get_data() << " " << c.field << ": " << text(result);
		EXPECT_EQ(errors.count_reports(), 0u) << c.field;
	}
}

TEST(Fieldwise, AxisMeaningOfTheNames) {
	// Transform2D "xy" is the y of the X axis; Basis "xy" is row 0, column 1,
	// that is the x of the Y axis.
	const Transform2D t = fieldwise_assign(Transform2D(), Transform2D(0, 7, 0, 0, 0, 0), "xy");
	EXPECT_EQ(t.columns[0], Vector2(1, 7));
	const Basis b = fieldwise_assign(Basis(), Basis(0, 7, 0, 0, 0, 0, 0, 0, 0), "xy");
	EXPECT_EQ(b.get_column(1), Vector3(7, 1, 0));
	EXPECT_EQ(b.get_column(0), Vector3(1, 0, 0));
}

TEST(Fieldwise, MismatchedOrUnsupportedTypesGiveTheTarget) {
	{
		ErrorCapture errors;
		const Variant result = fieldwise_assign(Vector2(1, 2), Vector3(5, 6, 7), "x");
		EXPECT_TRUE(result.hash_compare(Vector2(1, 2)));
		EXPECT_TRUE(errors.contains("ERROR: Condition \"p_target.get_type() != p_source.get_type()\" is true. Returning: p_target"));
		EXPECT_TRUE(errors.contains("fieldwise_assign"));
		EXPECT_TRUE(errors.contains("core/math/math_fieldwise"));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	// Same shape, different types: still refused.
	{
		ErrorCapture errors;
		EXPECT_TRUE(fieldwise_assign(Vector2(1, 2), Vector2i(5, 6), "x").hash_compare(Vector2(1, 2)));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	const struct {
		Variant target, source;
	} unsupported[] = {
		{ Color(0.1f, 0.2f, 0.3f, 1), Color(1, 1, 1, 1) },
		{ 1, 2 },
		{ 1.5, 2.5 },
		{ "a", "b" },
		{ Variant(), Variant() },
	};
	for (const auto &c : unsupported) {
		ErrorCapture errors;
		const Variant result = fieldwise_assign(c.target, c.source, "x");
		EXPECT_TRUE(result.hash_compare(c.target)) << text(result);
		EXPECT_TRUE(errors.contains("ERROR: Method/function failed. Returning: p_target"));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
}
