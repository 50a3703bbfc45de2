#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/vector_expect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(Vector4, MeasuresAndNormalisation) {
	const Vector4 v(1, 2, 2, 4);
	EXPECT_EQ(v.length(), 5.0f);
	EXPECT_EQ(v.length_squared(), 25.0f);
	EXPECT_EQ(v.dot(Vector4(1, 1, 1, -1)), 1.0f);
	EXPECT_EQ(v.distance_to(Vector4(1, 2, 2, 0)), 4.0f);
	EXPECT_EQ(v.distance_squared_to(Vector4(0, 2, 2, 4)), 1.0f);
	EXPECT_VEC4(v.normalized(), 0.2f, 0.4f, 0.4f, 0.8f);
	EXPECT_VEC4(Vector4(0, 0, 0, 0).normalized(), 0, 0, 0, 0);
	EXPECT_VEC4(Vector4(0, 0, 0, 1).direction_to(Vector4(0, 0, 0, -2)), 0, 0, 0, -1);
	EXPECT_FALSE(Vector4(2, 0, 0, 0).is_normalized());
	EXPECT_TRUE(Vector4(0.9998f, 0, 0, 0).is_normalized());
	EXPECT_VEC4(Vector4(2, -4, 0, 1).inverse(), 0.5f, -0.25f, INF, 1);
	EXPECT_VEC4(Vector4(-0.0f, -1, NaN, 2).abs(), 0, 1, NaN, 2);
}

TEST(Vector4, AxisIndicesBreakTiesByPosition) {
	const struct {
		Vector4 v;
		Vector4::Axis max_axis, min_axis;
	} cases[] = {
		{ Vector4(1, 3, 3, 2), Vector4::AXIS_Y, Vector4::AXIS_X },
		{ Vector4(2, 1, 1, 1), Vector4::AXIS_X, Vector4::AXIS_W },
		{ Vector4(0, 0, 0, 0), Vector4::AXIS_X, Vector4::AXIS_W },
		{ Vector4(0, 1, -1, 5), Vector4::AXIS_W, Vector4::AXIS_Z },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis);
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis);
		const Vector4i vi(c.v);
		EXPECT_EQ(int(vi.max_axis_index()), int(c.max_axis));
		EXPECT_EQ(int(vi.min_axis_index()), int(c.min_axis));
	}
}

TEST(Vector4, ComponentRules) {
	EXPECT_VEC4(Vector4(2.5f, -2.5f, 0.5f, -0.5f).round(), 3, -3, 1, -1);
	EXPECT_VEC4(Vector4(2.5f, -2.5f, 0.5f, -0.5f).floor(), 2, -3, 0, -1);
	EXPECT_VEC4(Vector4(2.5f, -2.5f, 0.5f, -0.5f).ceil(), 3, -2, 1, -0.0f);
	EXPECT_VEC4(Vector4(-1, -1, -1, -1).posmod(3), 2, 2, 2, 2);
	EXPECT_VEC4(Vector4(-1, 1, 1, 5).posmodv(Vector4(3, -3, 0, 1)), 2, -2, NaN, 0);
	EXPECT_VEC4(Vector4(-3, 0, NaN, 0.1f).sign(), -1, 0, 0, 1);
	EXPECT_VEC4(Vector4(1.26f, -1.25f, 7, -2.5f).snappedf(0.5f), 1.5f, -1, 7, -2.5f);
	EXPECT_VEC4(Vector4(1.26f, -1.25f, 7, -2.5f).snapped(Vector4(0.5f, 0, 5, 1)), 1.5f, -1.25f, 5, -2);
	Vector4 s(1.26f, -1.25f, 7, -2.5f);
	s.snapf(1);
	EXPECT_VEC4(s, 1, -1, 7, -2);
	s.snap(Vector4(2, 2, 2, 0));
	EXPECT_VEC4(s, 2, 0, 8, -2);
	EXPECT_VEC4(Vector4(4, 10, NaN, 4).clampf(5, 3), 5, 3, NaN, 5);
	EXPECT_VEC4(Vector4(-1, 9, 2, 2).clamp(Vector4(0, 0, 0, 3), Vector4(5, 5, 5, 5)), 0, 5, 2, 3);
	EXPECT_VEC4(Vector4(1, 5, NaN, 0).min(Vector4(2, 3, 4, -0.0f)), 1, 3, 4, -0.0f);
	EXPECT_VEC4(Vector4(1, 5, NaN, 0).maxf(3), 3, 5, 3, 3);
	EXPECT_VEC4(Vector4(1, 5, 2, 0).minf(2), 1, 2, 2, 0);

	EXPECT_TRUE(Vector4(100001, 0, 0, 0).is_equal_approx(Vector4(100000, 0, 0, 0)));
	EXPECT_FALSE(Vector4(100000, 0, 0, 0).is_equal_approx(Vector4(100001, 0, 0, 0)));
	EXPECT_FALSE(Vector4(0, 0, 0, NaN).is_equal_approx(Vector4(0, 0, 0, NaN)));
	EXPECT_TRUE(Vector4(0, 0, 0, NaN).is_same(Vector4(0, 0, 0, NaN)));
	EXPECT_TRUE(Vector4(0, 0, 0.000009f, 0).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, 0, 0.00001f).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, 0, -INF).is_finite());
	EXPECT_TRUE(Vector4(0, 0, 0, 1).is_finite());
}

TEST(Vector4, Interpolation) {
	const Vector4 pre(0, 0, 0, 0), a(1, 10, -1, 4), b(2, 20, -2, 8), post(3, 30, -3, 12);
	EXPECT_VEC4(a.lerp(b, 0.5f), 1.5f, 15, -1.5f, 6);
	EXPECT_VEC4(a.cubic_interpolate(b, pre, post, 0), 1, 10, -1, 4);
	EXPECT_VEC4(a.cubic_interpolate(b, pre, post, 1), 2, 20, -2, 8);
	EXPECT_VEC4(a.cubic_interpolate(b, pre, post, 0.5f), 1.5f, 15, -1.5f, 6);
	EXPECT_VEC4(a.cubic_interpolate_in_time(b, pre, post, 0.5f, 1, -1, 2), 1.5f, 15, -1.5f, 6);
}

TEST(Vector4, TextForm) {
	EXPECT_EQ(text(Vector4(1, 2, 3, 4.5f)), "(1.0, 2.0, 3.0, 4.5)");
}

TEST(Vector4, ArithmeticAndConversion) {
	Vector4 v(1, 2, 3, 4);
	v += Vector4(1, 1, 1, 1);
	v *= 2;
	EXPECT_VEC4(v, 4, 6, 8, 10);
	v /= Vector4(2, 3, 4, 5);
	EXPECT_VEC4(v, 2, 2, 2, 2);
	EXPECT_VEC4(-v, -2, -2, -2, -2);
	EXPECT_VEC4(0.5f * v, 1, 1, 1, 1);
	EXPECT_TRUE(Vector4(1, 2, 3, NaN) != Vector4(1, 2, 3, NaN));
	EXPECT_EQ(Vector4i(Vector4(1.9f, -1.9f, 0.5f, -0.5f)), Vector4i(1, -1, 0, 0));
	EXPECT_EQ(Vector4i(Vector4(NaN, INF, 3e9f, -0.0f)), Vector4i(INT_MIN, INT_MIN, INT_MIN, 0));
	const Vector4i through_operator = Vector4(7.7f, -7.7f, 0, 1);
	EXPECT_EQ(through_operator, Vector4i(7, -7, 0, 1));
}

} // namespace
