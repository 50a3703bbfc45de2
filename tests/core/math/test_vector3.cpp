#include "core/math/vector3.h"
#include "core/math/basis.h"
#include "core/math/vector3i.h"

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

TEST(Vector3, MeasuresAndProducts) {
	const Vector3 v(1, 2, 2);
	EXPECT_EQ(v.length(), 3.0f);
	EXPECT_EQ(v.length_squared(), 9.0f);
	EXPECT_EQ(v.distance_to(Vector3(1, 2, 5)), 3.0f);
	EXPECT_EQ(v.distance_squared_to(Vector3(0, 0, 0)), 9.0f);
	EXPECT_EQ(v.dot(Vector3(3, -1, 0.5f)), 2.0f);
	EXPECT_VEC3(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), 0, 0, 1);
	EXPECT_VEC3(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), -3, 6, -3);
	EXPECT_VEC3(Vector3(2, -4, 0).inverse(), 0.5f, -0.25f, INF);
	EXPECT_VEC3(Vector3(-0.0f, -1, NaN).abs(), 0, 1, NaN);
	EXPECT_VEC3(Vector3(0, 0, 0).normalized(), 0, 0, 0);
	EXPECT_VEC3(v.normalized(), 1.0f / 3, 2.0f / 3, 2.0f / 3);
	EXPECT_VEC3(Vector3(0, 0, 0).direction_to(Vector3(0, -5, 0)), 0, -1, 0);
	EXPECT_TRUE(Vector3(0, 0, std::sqrt(1.0009f)).is_normalized());
	EXPECT_FALSE(Vector3(0, 0, std::sqrt(1.0011f)).is_normalized());
}

TEST(Vector3, AxisIndicesBreakTiesByPosition) {
	const struct {
		Vector3 v;
		Vector3::Axis max_axis, min_axis;
	} cases[] = {
		{ Vector3(1, 2, 2), Vector3::AXIS_Y, Vector3::AXIS_X },
		{ Vector3(1, 1, 2), Vector3::AXIS_Z, Vector3::AXIS_Y },
		{ Vector3(0, 0, 0), Vector3::AXIS_X, Vector3::AXIS_Z },
		{ Vector3(3, 1, 3), Vector3::AXIS_X, Vector3::AXIS_Y },
		{ Vector3(-1, 5, -1), Vector3::AXIS_Y, Vector3::AXIS_Z },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis) << c.v.x << " " << c.v.y << " " << c.v.z;
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis) << c.v.x << " " << c.v.y << " " << c.v.z;
	}
}

TEST(Vector3, Angles) {
	const Vector3 x(1, 0, 0), y(0, 1, 0);
	EXPECT_NEAR(x.angle_to(y), PI / 2, 1e-6f);
	EXPECT_NEAR(x.signed_angle_to(y, Vector3(0, 0, 1)), PI / 2, 1e-6f);
	EXPECT_NEAR(x.signed_angle_to(y, Vector3(0, 0, -1)), -PI / 2, 1e-6f);
	EXPECT_GT(x.signed_angle_to(y, Vector3(1, 0, 0)), 0); // A zero dot keeps it positive.
	EXPECT_NEAR(x.angle_to(Vector3(-2, 0, 0)), PI, 1e-6f);
}

TEST(Vector3, RotationAboutAnAxis) {
	ReportRecorder rec;
	const Vector3 r = Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), PI / 2);
	EXPECT_NEAR(r.x, 0, 1e-6f);
	EXPECT_NEAR(r.y, 1, 1e-6f);
	// An axis with squared length 1.0008 is accepted.
	Vector3 v(0, 1, 0);
	v.rotate(Vector3(0, 0, 1.0004f), PI);
	EXPECT_NEAR(v.y, -1, 1e-3f);
	EXPECT_TRUE(rec.reports.empty());

	const Vector3 same = Vector3(1, 0, 0).rotated(Vector3(0, 0, 2), PI / 2);
	EXPECT_VEC3(same, 1, 0, 0);
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!p_axis.is_normalized()\" is true.");
	EXPECT_EQ(rec.reports[0].function, "set_axis_angle");
	EXPECT_EQ(rec.reports[0].message, "The axis Vector3 (0.0, 0.0, 2.0) must be normalized.");
	EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/basis");
}

TEST(Vector3, Slerp) {
	// Opposite vectors have no rotation axis: lerp.
	EXPECT_VEC3(Vector3(1, 0, 0).slerp(Vector3(-2, 0, 0), 0.5f), -0.5f, 0, 0);
	EXPECT_VEC3(Vector3(0, 0, 0).slerp(Vector3(4, 0, 8), 0.25f), 1, 0, 2);
	EXPECT_VEC3(Vector3(1, 1, 1).slerp(Vector3(2, 2, 2), 0.5f), 1.5f, 1.5f, 1.5f);
	const Vector3 h = Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f);
	EXPECT_NEAR(h.length(), 1.5f, 1e-6f);
	EXPECT_NEAR(h.x, h.y, 1e-6f);
	EXPECT_EQ(h.z, 0.0f);
}

TEST(Vector3, ComponentRules) {
	EXPECT_VEC3(Vector3(-0.5f, 2.5f, -2.5f).floor(), -1, 2, -3);
	EXPECT_VEC3(Vector3(-0.5f, 2.5f, -2.5f).ceil(), -0.0f, 3, -2);
	EXPECT_VEC3(Vector3(-0.5f, 2.5f, -2.5f).round(), -1, 3, -3);
	EXPECT_VEC3(Vector3(-3, 0, NaN).sign(), -1, 0, 0);
	EXPECT_VEC3(Vector3(-1, 5, 3).posmod(3), 2, 2, 0);
	EXPECT_VEC3(Vector3(-1, 1, 1).posmodv(Vector3(3, -3, 0)), 2, -2, NaN);
	EXPECT_VEC3(Vector3(1.26f, -1.25f, 7).snappedf(0.5f), 1.5f, -1, 7);
	EXPECT_VEC3(Vector3(7, 7, -2.5f).snapped(Vector3(5, 0, 1)), 5, 7, -2);
	Vector3 s(1.26f, -1.25f, 7);
	s.snapf(0.5f);
	EXPECT_VEC3(s, 1.5f, -1, 7);
	s.snap(Vector3(1, 1, 0));
	EXPECT_VEC3(s, 2, -1, 7);
	EXPECT_VEC3(Vector3(4, 10, 4).clampf(5, 3), 5, 3, 5);
	EXPECT_VEC3(Vector3(-1, 9, NaN).clamp(Vector3(0, 0, 0), Vector3(5, 5, 5)), 0, 5, NaN);
	EXPECT_VEC3(Vector3(1, 5, NaN).min(Vector3(2, 3, 4)), 1, 3, 4);
	EXPECT_VEC3(Vector3(1, 5, NaN).maxf(3), 3, 5, 3);

	EXPECT_FALSE(Vector3(100000, 0, 0).is_equal_approx(Vector3(100001, 0, 0)));
	EXPECT_TRUE(Vector3(100001, 0, 0).is_equal_approx(Vector3(100000, 0, 0)));
	EXPECT_FALSE(Vector3(0, 0, NaN).is_equal_approx(Vector3(0, 0, NaN)));
	EXPECT_TRUE(Vector3(0, 0, NaN).is_same(Vector3(0, 0, NaN)));
	EXPECT_TRUE(Vector3(0.000009f, 0, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector3(0, 0, -0.00001f).is_zero_approx());
	EXPECT_FALSE(Vector3(0, INF, 0).is_finite());
	EXPECT_TRUE(Vector3(0, -3.4028235e38f, 0).is_finite());
}

TEST(Vector3, InterpolationAndLengthControl) {
	const Vector3 pre(0, 0, 0), a(1, 10, -1), b(2, 20, -2), post(3, 30, -3);
	EXPECT_VEC3(a.lerp(b, 0.5f), 1.5f, 15, -1.5f);
	EXPECT_VEC3(a.cubic_interpolate(b, pre, post, 0.5f), 1.5f, 15, -1.5f);
	EXPECT_VEC3(a.cubic_interpolate_in_time(b, pre, post, 0.5f, 1, -1, 2), 1.5f, 15, -1.5f);
	EXPECT_VEC3(Vector3().bezier_interpolate(Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), 0.5f), 0.5f, 0.75f, 0);
	EXPECT_VEC3(Vector3().bezier_derivative(Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), 0.5f), 1.5f, 0, 0);

	EXPECT_VEC3(Vector3(0, 3, 4).limit_length(1), 0, 0.6f, 0.8f);
	EXPECT_VEC3(Vector3(0, 0.3f, 0.4f).limit_length(), 0, 0.3f, 0.4f);
	EXPECT_VEC3(Vector3(0, 0, 0).move_toward(Vector3(0, 10, 0), 3), 0, 3, 0);
	EXPECT_VEC3(Vector3(0, 0, 0).move_toward(Vector3(0, 10, 0), 30), 0, 10, 0);
	EXPECT_VEC3(Vector3(2, 3, 4).project(Vector3(0, 0, 2)), 0, 0, 4);
}

TEST(Vector3, SlideReflectBounceAndPerpendicular) {
	const Vector3 n(0, 1, 0);
	EXPECT_VEC3(Vector3(3, -2, 1).slide(n), 3, 0, 1);
	EXPECT_VEC3(Vector3(3, -2, 1).reflect(n), -3, -2, -1);
	EXPECT_VEC3(Vector3(3, -2, 1).bounce(n), 3, 2, 1);

	const struct {
		const char *function;
		Vector3 (Vector3::*op)(const Vector3 &) const;
		float sign;
	} cases[] = {
		{ "slide", &Vector3::slide, 1 },
		{ "reflect", &Vector3::reflect, 1 },
		{ "reflect", &Vector3::bounce, -1 },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_VEC3((Vector3(1, 1, 1).*c.op)(Vector3(0, 2, 0)), 0.0f * c.sign, 0.0f * c.sign, 0.0f * c.sign);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, "Condition \"!p_normal.is_normalized()\" is true. Returning: Vector3()");
		EXPECT_EQ(rec.reports[0].message, "The normal Vector3 (0.0, 2.0, 0.0) must be normalized.");
	}

	// Crossed with X when x is the smallest magnitude, else with Y.
	EXPECT_VEC3(Vector3(0, 0, 1).get_any_perpendicular(), 0, 1, 0);
	EXPECT_VEC3(Vector3(0, 3, 0).get_any_perpendicular(), 0, 0, -1);
	EXPECT_VEC3(Vector3(2, 0, 0).get_any_perpendicular(), 0, 0, 1);
	const Vector3 p = Vector3(1, 2, 3).get_any_perpendicular();
	EXPECT_NEAR(p.dot(Vector3(1, 2, 3)), 0, 1e-6f);
	EXPECT_TRUE(p.is_normalized());

	ReportRecorder rec;
	EXPECT_VEC3(Vector3(0, 0.000001f, 0).get_any_perpendicular(), 0, 0, 0);
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(rec.reports[0].message, "The Vector3 must not be zero.");
}

TEST(Vector3, OctahedronEncoding) {
	EXPECT_VEC2(Vector3(0, 0, 1).octahedron_encode(), 0.5f, 0.5f);
	EXPECT_VEC2(Vector3(0, 0, -1).octahedron_encode(), 1, 1);
	EXPECT_VEC2(Vector3(1, 0, 0).octahedron_encode(), 1, 0.5f);
	EXPECT_VEC2(Vector3(0, -1, 0).octahedron_encode(), 0.5f, 0);
	EXPECT_VEC3(Vector3::octahedron_decode(Vector2(0.5f, 0.5f)), 0, 0, 1);
	EXPECT_VEC3(Vector3::octahedron_decode(Vector2(1, 1)), 0, 0, -1);
	EXPECT_VEC3(Vector3::octahedron_decode(Vector2(0, 0.5f)), -1, 0, 0);
	const Vector2 nan = Vector3(0, 0, 0).octahedron_encode();
	EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y));

	// Round trip over the sphere.
	for (int i = 0; i < 64; i++) {
		const float th = i * 0.3f, ph = i * 0.17f - 5.0f;
		const Vector3 d(std::cos(th) * std::cos(ph), std::sin(ph), std::sin(th) * std::cos(ph));
		const Vector3 back = Vector3::octahedron_decode(d.octahedron_encode());
		EXPECT_NEAR(back.x, d.x, 1e-5f);
		EXPECT_NEAR(back.y, d.y, 1e-5f);
		EXPECT_NEAR(back.z, d.z, 1e-5f);
	}

	// The tangent form keeps the sign in the half of [0, 1] the y lies in.
	EXPECT_VEC2(Vector3(0, 0, 1).octahedron_tangent_encode(-1), 0.5f, 0.25f);
	EXPECT_VEC2(Vector3(0, 0, 1).octahedron_tangent_encode(1), 0.5f, 0.75f);
	float sign = 0;
	EXPECT_VEC3(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.25f), &sign), 0, 0, 1);
	EXPECT_EQ(sign, -1.0f);
	EXPECT_VEC3(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.75f), &sign), 0, 0, 1);
	EXPECT_EQ(sign, 1.0f);
	// y = 0 is lifted off 0, so the encoded y never lies at 0.5.
	const Vector2 t = Vector3(0, -1, 0).octahedron_tangent_encode(-1);
	EXPECT_LT(t.y, 0.5f);
	EXPECT_EQ(t.y, 1.0f - (1.0f / 32767.0f * 0.5f + 0.5f));
	(void)Vector3::octahedron_tangent_decode(t, &sign);
	EXPECT_EQ(sign, -1.0f);
}

TEST(Vector3, OuterProduct) {
	const Basis b = Vector3(1, 2, 3).outer(Vector3(4, 5, -6));
	EXPECT_VEC3(b.rows[0], 4, 5, -6);
	EXPECT_VEC3(b.rows[1], 8, 10, -12);
	EXPECT_VEC3(b.rows[2], 12, 15, -18);
}

TEST(Vector3, TextForm) {
	EXPECT_EQ(text(Vector3(0, -0.5f, 3)), "(0.0, -0.5, 3.0)");
}

TEST(Vector3, ConversionToIntegers) {
	EXPECT_EQ(Vector3i(Vector3(1.9f, -1.9f, 0.5f)), Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(Vector3(NaN, INF, -3e9f)), Vector3i(INT_MIN, INT_MIN, INT_MIN));
}

} // namespace
