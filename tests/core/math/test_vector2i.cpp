#include "core/math/vector2i.h"
#include "core/math/vector2.h"

#include "tests/core/math/vector_expect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Vector2i, LengthsAreWideAndDoubles) {
	EXPECT_EQ(Vector2i(65536, 65536).length_squared(), 8589934592LL);
	EXPECT_EQ(Vector2i(INT_MIN, INT_MAX).length_squared(), 4611686018427387904LL + 4611686014132420609LL);
	EXPECT_EQ(Vector2i(INT_MIN, INT_MIN).length_squared(), INT64_MIN); // Wraps.
	EXPECT_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	// The difference is taken in 32 bits.
	EXPECT_EQ(Vector2i(INT_MIN, 0).distance_squared_to(Vector2i(INT_MAX, 0)), 1);
	EXPECT_EQ(Vector2i(3, 4).aspect(), 0.75f);
}

TEST(Vector2i, ComponentRules) {
	EXPECT_EQ(Vector2i(INT_MIN, -5).abs(), Vector2i(INT_MIN, 5));
	EXPECT_EQ(Vector2i(-9, 0).sign(), Vector2i(-1, 0));
	EXPECT_EQ(Vector2i(7, -7).snappedi(2), Vector2i(8, -6));
	EXPECT_EQ(Vector2i(7, -7).snapped(Vector2i(5, 0)), Vector2i(5, -7));
	EXPECT_EQ(Vector2i(-7, 7).snappedi(-2), Vector2i(-8, 6));
	EXPECT_EQ(Vector2i(4, 10).clampi(5, 3), Vector2i(5, 3));
	EXPECT_EQ(Vector2i(-1, 9).clamp(Vector2i(0, 0), Vector2i(5, 5)), Vector2i(0, 5));
	EXPECT_EQ(Vector2i(1, 5).min(Vector2i(2, 3)), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).maxi(3), Vector2i(3, 5));
	EXPECT_EQ(Vector2i(1, 5).mini(3), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(2, 2).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(2, 2).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(1, 2).max_axis_index(), Vector2i::AXIS_Y);
	// A snap beyond the 32-bit range truncates to the minimum.
	EXPECT_EQ(Vector2i(INT_MAX, 0).snappedi(1 << 30), Vector2i(INT_MIN, 0));
}

TEST(Vector2i, ArithmeticWraps) {
	EXPECT_EQ(Vector2i(INT_MAX, INT_MIN) + Vector2i(1, -1), Vector2i(INT_MIN, INT_MAX));
	EXPECT_EQ(Vector2i(INT_MIN, 3) - Vector2i(1, 5), Vector2i(INT_MAX, -2));
	EXPECT_EQ(Vector2i(65536, 3) * 65536, Vector2i(0, 196608));
	EXPECT_EQ(-Vector2i(INT_MIN, 1), Vector2i(INT_MIN, -1));
	EXPECT_EQ(Vector2i(INT_MIN, 7) / -1, Vector2i(INT_MIN, -7));
	EXPECT_EQ(Vector2i(INT_MIN, 7) % -1, Vector2i(0, 0));
	EXPECT_EQ(Vector2i(-7, 7) / Vector2i(2, 2), Vector2i(-3, 3));
	EXPECT_EQ(Vector2i(-7, 7) % 3, Vector2i(-1, 1));
}

TEST(Vector2i, TextForm) {
	EXPECT_EQ(text(Vector2i(3, -4)), "(3, -4)");
	EXPECT_EQ(text(Vector2i(INT_MIN, INT_MAX)), "(-2147483648, 2147483647)");
}

TEST(Vector2i, ConversionToFloats) {
	const Vector2 v = Vector2i(3, -4);
	EXPECT_VEC2(v, 3, -4);
	const Vector2 big = Vector2i(16777217, -16777219);
	EXPECT_VEC2(big, 16777216, -16777220); // Round to nearest even.
}

} // namespace
