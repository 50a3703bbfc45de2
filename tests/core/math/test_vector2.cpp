#include "core/math/vector2.h"
#include "core/math/vector2i.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float PI = 3.14159265358979f;

TEST(Vector2, MeasuresAndProducts) {
	const Vector2 v(3, 4);
	EXPECT_EQ(v.length(), 5.0f);
	EXPECT_EQ(v.length_squared(), 25.0f);
	EXPECT_EQ(v.distance_to(Vector2(0, 0)), 5.0f);
	EXPECT_EQ(v.distance_squared_to(Vector2(1, 1)), 13.0f);
	EXPECT_EQ(v.dot(Vector2(2, -1)), 2.0f);
	EXPECT_EQ(v.cross(Vector2(2, -1)), -11.0f);
	EXPECT_EQ(v.aspect(), 0.75f);
	EXPECT_EQ(Vector2(1, 0).aspect(), INF); // No check.
	EXPECT_VEC2(v.orthogonal(), 4, -3);
	EXPECT_VEC2(v.abs(), 3, 4);
	EXPECT_VEC2(Vector2(-0.0f, -NaN).abs(), 0, NaN);
	EXPECT_FALSE(std::signbit(Vector2(-0.0f, 1).abs().x));
	EXPECT_VEC2(v * Vector2(2, 3), 6, 12);
	EXPECT_VEC2(v / 2.0f, 1.5, 2);
	EXPECT_VEC2(2.0f * v, 6, 8);
	EXPECT_VEC2(-v, -3, -4);
	EXPECT_EQ(v[0], 3.0f);
	EXPECT_EQ(v[1], 4.0f);
	EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2));
	EXPECT_TRUE(Vector2(NaN, 2) != Vector2(NaN, 2));
}

TEST(Vector2, NormalisationLeavesZeroAndUsesTheSquaredLengthTolerance) {
	ReportRecorder rec;
	EXPECT_VEC2(Vector2(0, 0).normalized(), 0, 0);
	EXPECT_VEC2(Vector2(3, 4).normalized(), 0.6f, 0.8f);
	Vector2 v(0, -2);
	v.normalize();
	EXPECT_VEC2(v, 0, -1);
	EXPECT_VEC2(Vector2(1, 1).direction_to(Vector2(4, 5)), 0.6f, 0.8f);
	EXPECT_VEC2(Vector2(1, 1).direction_to(Vector2(1, 1)), 0, 0);
	EXPECT_TRUE(rec.reports.empty());

	EXPECT_TRUE(Vector2(1, 0).is_normalized());
	EXPECT_TRUE(Vector2(std::sqrt(1.0009f), 0).is_normalized());
	EXPECT_FALSE(Vector2(std::sqrt(1.0011f), 0).is_normalized());
	EXPECT_TRUE(Vector2(std::sqrt(0.9991f), 0).is_normalized());
	EXPECT_FALSE(Vector2(std::sqrt(0.9989f), 0).is_normalized());
	EXPECT_FALSE(Vector2(NaN, 0).is_normalized());
}

TEST(Vector2, ComparisonRules) {
	// The tolerance scales with this vector's component only.
	EXPECT_FALSE(Vector2(100000, 0).is_equal_approx(Vector2(100001, 0)));
	EXPECT_TRUE(Vector2(100001, 0).is_equal_approx(Vector2(100000, 0)));
	EXPECT_TRUE(Vector2(1, 2).is_equal_approx(Vector2(1.000009f, 2)));
	EXPECT_FALSE(Vector2(1, 2).is_equal_approx(Vector2(1, 2.0001f)));
	EXPECT_TRUE(Vector2(INF, 0).is_equal_approx(Vector2(INF, 0)));
	EXPECT_FALSE(Vector2(1, NaN).is_equal_approx(Vector2(1, NaN)));
	EXPECT_TRUE(Vector2(1, NaN).is_same(Vector2(1, NaN)));
	EXPECT_FALSE(Vector2(1, NaN).is_same(Vector2(1, 0)));
	EXPECT_TRUE(Vector2(-0.0f, 0).is_same(Vector2(0, 0)));

	EXPECT_TRUE(Vector2(0.000009f, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector2(0.00001f, 0).is_zero_approx());
	EXPECT_TRUE(Vector2(3.4028235e38f, -3.4028235e38f).is_finite());
	EXPECT_FALSE(Vector2(INF, 0).is_finite());
	EXPECT_FALSE(Vector2(0, NaN).is_finite());
}

TEST(Vector2, RoundingRules) {
	EXPECT_VEC2(Vector2(-0.5f, 0.5f).floor(), -1, 0);
	EXPECT_VEC2(Vector2(-0.5f, 0.5f).ceil(), -0.0f, 1); // Sign of zero kept.
	EXPECT_VEC2(Vector2(-2.5f, 2.5f).round(), -3, 3);
	EXPECT_VEC2(Vector2(-0.4f, 0.4f).round(), -0.0f, 0);
	EXPECT_VEC2(Vector2(1e10f, -8388609.0f).floor(), 1e10f, -8388609.0f);
	EXPECT_VEC2(Vector2(INF, NaN).ceil(), INF, NaN);
	EXPECT_VEC2(Vector2(3, -0.0f).sign(), 1, 0);
	EXPECT_VEC2(Vector2(-7, NaN).sign(), -1, 0);
}

TEST(Vector2, PositiveRemainder) {
	EXPECT_VEC2(Vector2(-1, 5).posmod(3), 2, 2);
	EXPECT_VEC2(Vector2(1, -5).posmod(-3), -2, -2);
	EXPECT_VEC2(Vector2(3, 0).posmod(3), 0, 0); // +0, never -0.
	EXPECT_VEC2(Vector2(-3, -0.0f).posmod(3), 0, 0);
	EXPECT_VEC2(Vector2(1, 2).posmod(0), NaN, NaN);
	EXPECT_VEC2(Vector2(-1, 7).posmodv(Vector2(3, -4)), 2, -1);
	EXPECT_VEC2(Vector2(INF, 1).posmodv(Vector2(3, NaN)), NaN, NaN);
}

TEST(Vector2, Snapping) {
	EXPECT_VEC2(Vector2(1.26f, -1.25f).snappedf(0.5f), 1.5, -1.0);
	EXPECT_VEC2(Vector2(-2.5f, 2.5f).snappedf(1), -2, 3); // Halfway goes up.
	EXPECT_VEC2(Vector2(1.26f, -1.25f).snappedf(0), 1.26f, -1.25f);
	EXPECT_VEC2(Vector2(7, 7).snapped(Vector2(5, 0)), 5, 7);
	EXPECT_VEC2(Vector2(1, 2).snappedf(NaN), NaN, NaN);
	// The multiple is formed in double precision and rounded once.
	EXPECT_VEC2(Vector2(0.3f, 0.7f).snappedf(0.1f), float(3 * double(0.1f)), float(7 * double(0.1f)));
}

TEST(Vector2, ClampMinMax) {
	EXPECT_VEC2(Vector2(4, 10).clampf(5, 3), 5, 3); // Lower bound first.
	EXPECT_VEC2(Vector2(NaN, 1).clampf(0, 0.5f), NaN, 0.5f);
	EXPECT_VEC2(Vector2(-1, 9).clamp(Vector2(0, 0), Vector2(5, 5)), 0, 5);
	EXPECT_VEC2(Vector2(1, 5).min(Vector2(2, 3)), 1, 3);
	EXPECT_VEC2(Vector2(1, 5).max(Vector2(2, 3)), 2, 5);
	// A failed comparison takes the other operand.
	EXPECT_VEC2(Vector2(NaN, 1).minf(0), 0, 0);
	EXPECT_VEC2(Vector2(NaN, 1).maxf(3), 3, 3);
	EXPECT_VEC2(Vector2(1, 2).minf(NaN), NaN, NaN);
	EXPECT_VEC2(Vector2(-0.0f, 0).min(Vector2(0, -0.0f)), 0, -0.0f);

	const struct {
		Vector2 v;
		Vector2::Axis max_axis, min_axis;
	} cases[] = {
		{ Vector2(2, 2), Vector2::AXIS_X, Vector2::AXIS_Y },
		{ Vector2(1, 2), Vector2::AXIS_Y, Vector2::AXIS_X },
		{ Vector2(3, -2), Vector2::AXIS_X, Vector2::AXIS_Y },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis);
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis);
	}
}

TEST(Vector2, AnglesAndRotation) {
	EXPECT_EQ(Vector2(0, 1).angle(), std::atan2(1.0f, 0.0f));
	EXPECT_NEAR(Vector2(-1, 0).angle(), PI, 1e-6f);
	EXPECT_VEC2(Vector2::from_angle(0), 1, 0);
	EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, 1)), PI / 2, 1e-6f);
	EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, -3)), -PI / 2, 1e-6f);
	EXPECT_NEAR(Vector2(1, 1).angle_to_point(Vector2(1, 3)), PI / 2, 1e-6f);
	const Vector2 r = Vector2(2, 0).rotated(PI / 2);
	EXPECT_NEAR(r.x, 0, 1e-6f);
	EXPECT_NEAR(r.y, 2, 1e-6f);
	const float s = std::sin(0.3f), c = std::cos(0.3f);
	EXPECT_VEC2(Vector2(1.5f, -2).rotated(0.3f), 1.5f * c - -2.0f * s, 1.5f * s + -2.0f * c);
}

TEST(Vector2, Interpolation) {
	EXPECT_VEC2(Vector2(1, 2).lerp(Vector2(3, 6), 0.5f), 2, 4);
	EXPECT_VEC2(Vector2(1, 2).lerp(Vector2(3, 6), 2), 5, 10); // Not clamped.

	// slerp turns the direction and moves the length linearly.
	const Vector2 h = Vector2(1, 0).slerp(Vector2(0, 2), 0.5f);
	EXPECT_NEAR(h.length(), 1.5f, 1e-6f);
	EXPECT_NEAR(h.angle(), PI / 4, 1e-6f);
	EXPECT_VEC2(Vector2(0, 0).slerp(Vector2(4, 2), 0.25f), 1, 0.5f);
	EXPECT_VEC2(Vector2(4, 2).slerp(Vector2(0, 0), 0.25f), 3, 1.5f);

	const Vector2 pre(0, 0), a(1, 10), b(2, 20), post(3, 30);
	EXPECT_VEC2(a.cubic_interpolate(b, pre, post, 0), 1, 10);
	EXPECT_VEC2(a.cubic_interpolate(b, pre, post, 1), 2, 20);
	EXPECT_VEC2(a.cubic_interpolate(b, pre, post, 0.5f), 1.5f, 15);
	EXPECT_VEC2(a.cubic_interpolate_in_time(b, pre, post, 0.5f, 1, -1, 2), 1.5f, 15);
	EXPECT_VEC2(a.cubic_interpolate_in_time(b, pre, post, 0, 1, -1, 2), 1, 10);

	const Vector2 start(0, 0), c1(0, 1), c2(1, 1), end(1, 0);
	EXPECT_VEC2(start.bezier_interpolate(c1, c2, end, 0), 0, 0);
	EXPECT_VEC2(start.bezier_interpolate(c1, c2, end, 1), 1, 0);
	EXPECT_VEC2(start.bezier_interpolate(c1, c2, end, 0.5f), 0.5f, 0.75f);
	EXPECT_VEC2(start.bezier_derivative(c1, c2, end, 0), 0, 3);
	EXPECT_VEC2(start.bezier_derivative(c1, c2, end, 0.5f), 1.5f, 0);
}

TEST(Vector2, LengthControl) {
	EXPECT_VEC2(Vector2(3, 4).limit_length(1), 0.6f, 0.8f);
	EXPECT_VEC2(Vector2(0.3f, 0.4f).limit_length(1), 0.3f, 0.4f);
	EXPECT_VEC2(Vector2(0, 0).limit_length(1), 0, 0);
	EXPECT_VEC2(Vector2(3, 4).limit_length(-5), -3, -4); // Opposite way.

	EXPECT_VEC2(Vector2(0, 0).move_toward(Vector2(10, 0), 3), 3, 0);
	EXPECT_VEC2(Vector2(0, 0).move_toward(Vector2(10, 0), 20), 10, 0);
	EXPECT_VEC2(Vector2(0, 0).move_toward(Vector2(10, 0), 10), 10, 0);
	EXPECT_VEC2(Vector2(0, 0).move_toward(Vector2(10, 0), -2), -2, 0);
	EXPECT_VEC2(Vector2(5, 5).move_toward(Vector2(5.000001f, 5), 0), 5.000001f, 5);

	EXPECT_VEC2(Vector2(2, 3).project(Vector2(4, 0)), 2, 0);
	EXPECT_VEC2(Vector2(2, 3).project(Vector2(0, 0)), NaN, NaN);
}

TEST(Vector2, SlideReflectBounce) {
	const Vector2 n(0, 1);
	EXPECT_VEC2(Vector2(3, -2).slide(n), 3, 0);
	EXPECT_VEC2(Vector2(3, -2).reflect(n), -3, -2);
	EXPECT_VEC2(Vector2(3, -2).bounce(n), 3, 2);

	const struct {
		const char *function;
		Vector2 (Vector2::*op)(const Vector2 &) const;
		float sign;
	} cases[] = {
		{ "slide", &Vector2::slide, 1 },
		{ "reflect", &Vector2::reflect, 1 },
		{ "reflect", &Vector2::bounce, -1 },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		const Vector2 r = (Vector2(1, 1).*c.op)(Vector2(0, 2));
		EXPECT_VEC2(r, 0.0f * c.sign, 0.0f * c.sign);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, "Condition \"!p_normal.is_normalized()\" is true. Returning: Vector2()");
		EXPECT_EQ(rec.reports[0].message, "The normal Vector2 (0.0, 2.0) must be normalized.");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/vector2");
	}
}

TEST(Vector2, TextForm) {
	EXPECT_EQ(text(Vector2(1, 2.5f)), "(1.0, 2.5)");
	EXPECT_EQ(text(Vector2(-0.25f, 100)), "(-0.25, 100.0)");
	EXPECT_EQ(text(Vector2(NaN, -INF)), "(nan, -inf)");
}

TEST(Vector2, ConversionToIntegers) {
	EXPECT_EQ(Vector2i(Vector2(1.9f, -1.9f)), Vector2i(1, -1));
	EXPECT_EQ(Vector2i(Vector2(-0.5f, 2147483520.0f)), Vector2i(0, 2147483520));
	// Outside the range and NaN: the integer minimum.
	EXPECT_EQ(Vector2i(Vector2(NaN, 3e9f)), Vector2i(INT_MIN, INT_MIN));
	EXPECT_EQ(Vector2i(Vector2(-INF, -2147483648.0f)), Vector2i(INT_MIN, INT_MIN));
}

} // namespace
