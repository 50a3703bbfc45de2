#include "core/math/vector4i.h"
#include "core/math/vector4.h"

#include "tests/core/math/vector_expect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Vector4i, LengthsAreWideAndDoubles) {
	EXPECT_EQ(Vector4i(46341, 46341, 46341, 46341).length_squared(), 4LL * 46341 * 46341);
	EXPECT_EQ(Vector4i(1, 2, 2, 4).length(), 5.0);
	EXPECT_EQ(Vector4i(0, 0, 0, 0).distance_to(Vector4i(1, 2, 2, 4)), 5.0);
	EXPECT_EQ(Vector4i(0, 0, 0, INT_MIN).distance_squared_to(Vector4i(0, 0, 0, INT_MAX)), 1);
}

TEST(Vector4i, ComponentRules) {
	EXPECT_EQ(Vector4i(-7, 7, 0, 1).snappedi(2), Vector4i(-6, 8, 0, 2));
	EXPECT_EQ(Vector4i(-7, 7, 0, 1).snapped(Vector4i(2, 0, 5, 3)), Vector4i(-6, 7, 0, 0));
	EXPECT_EQ(Vector4i(INT_MIN, -5, 5, 0).abs(), Vector4i(INT_MIN, 5, 5, 0));
	EXPECT_EQ(Vector4i(INT_MIN, -5, 5, 0).sign(), Vector4i(-1, -1, 1, 0));
	EXPECT_EQ(Vector4i(4, 10, 4, 3).clampi(5, 3), Vector4i(5, 3, 5, 5));
	EXPECT_EQ(Vector4i(-1, 9, 2, 2).clamp(Vector4i(0, 0, 0, 3), Vector4i(5, 5, 5, 5)), Vector4i(0, 5, 2, 3));
	EXPECT_EQ(Vector4i(1, 5, 3, 0).min(Vector4i(2, 3, 3, 1)), Vector4i(1, 3, 3, 0));
	EXPECT_EQ(Vector4i(1, 5, 3, 0).max(Vector4i(2, 3, 3, 1)), Vector4i(2, 5, 3, 1));
	EXPECT_EQ(Vector4i(1, 5, 3, 0).mini(2), Vector4i(1, 2, 2, 0));
	EXPECT_EQ(Vector4i(1, 5, 3, 0).maxi(2), Vector4i(2, 5, 3, 2));
}

TEST(Vector4i, TextForm) {
	EXPECT_EQ(text(Vector4i(1, -2, 0, 40)), "(1, -2, 0, 40)");
}

TEST(Vector4i, ArithmeticWrapsAndConverts) {
	EXPECT_EQ(Vector4i(INT_MAX, 0, 0, INT_MIN) + Vector4i(1, 0, 0, -1), Vector4i(INT_MIN, 0, 0, INT_MAX));
	EXPECT_EQ(Vector4i(INT_MIN, 4, 9, -9) / -1, Vector4i(INT_MIN, -4, -9, 9));
	EXPECT_EQ(Vector4i(INT_MIN, 4, 9, -9) % -1, Vector4i(0, 0, 0, 0));
	EXPECT_EQ(Vector4i(65536, 1, 2, 3) * Vector4i(65536, 1, 2, 3), Vector4i(0, 1, 4, 9));
	const Vector4 v = Vector4i(16777217, -3, 0, 1);
	EXPECT_VEC4(v, 16777216, -3, 0, 1);
}

} // namespace
