#include "core/math/vector3i.h"
#include "core/math/vector3.h"

#include "tests/core/math/vector_expect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Vector3i, LengthsAreWideAndDoubles) {
	EXPECT_EQ(Vector3i(1, 2, 3).distance_to(Vector3i(4, 6, 3)), 5.0);
	EXPECT_EQ(Vector3i(46341, 46341, 46341).length_squared(), 3LL * 46341 * 46341);
	EXPECT_EQ(Vector3i(1, 2, 3).distance_squared_to(Vector3i(4, 6, 3)), 25);
	EXPECT_EQ(Vector3i(INT_MIN, 0, 0).distance_squared_to(Vector3i(INT_MAX, 0, 0)), 1);
	EXPECT_EQ(Vector3i(2, 3, 6).length(), 7.0);
}

TEST(Vector3i, ComponentRules) {
	EXPECT_EQ(Vector3i(INT_MIN, -5, 5).abs(), Vector3i(INT_MIN, 5, 5));
	EXPECT_EQ(Vector3i(-9, 0, 4).sign(), Vector3i(-1, 0, 1));
	EXPECT_EQ(Vector3i(7, -7, 3).snappedi(2), Vector3i(8, -6, 4));
	EXPECT_EQ(Vector3i(7, -7, 3).snapped(Vector3i(5, 0, 1)), Vector3i(5, -7, 3));
	EXPECT_EQ(Vector3i(4, 10, 4).clampi(5, 3), Vector3i(5, 3, 5));
	EXPECT_EQ(Vector3i(-1, 9, 2).clamp(Vector3i(0, 0, 0), Vector3i(5, 5, 5)), Vector3i(0, 5, 2));
	EXPECT_EQ(Vector3i(1, 5, 3).min(Vector3i(2, 3, 3)), Vector3i(1, 3, 3));
	EXPECT_EQ(Vector3i(1, 5, 3).maxi(4), Vector3i(4, 5, 4));
	EXPECT_EQ(Vector3i(1, 2, 2).max_axis_index(), Vector3i::AXIS_Y);
	EXPECT_EQ(Vector3i(1, 1, 2).min_axis_index(), Vector3i::AXIS_Y);
	EXPECT_EQ(Vector3i(0, 0, 0).min_axis_index(), Vector3i::AXIS_Z);
	EXPECT_EQ(Vector3i(0, 0, 0).max_axis_index(), Vector3i::AXIS_X);
}

TEST(Vector3i, TextForm) {
	EXPECT_EQ(text(Vector3i(1, -2, 0)), "(1, -2, 0)");
}

TEST(Vector3i, ArithmeticWrapsAndConverts) {
	EXPECT_EQ(Vector3i(INT_MAX, 0, INT_MIN) + Vector3i(1, 0, -1), Vector3i(INT_MIN, 0, INT_MAX));
	EXPECT_EQ(Vector3i(INT_MIN, 4, 9) / -1, Vector3i(INT_MIN, -4, -9));
	EXPECT_EQ(Vector3i(INT_MIN, 4, 9) % Vector3i(-1, 3, 5), Vector3i(0, 1, 4));
	EXPECT_EQ(-Vector3i(INT_MIN, 1, 0), Vector3i(INT_MIN, -1, 0));
	const Vector3 v = Vector3i(16777217, -3, 0);
	EXPECT_VEC3(v, 16777216, -3, 0);
}

} // namespace
