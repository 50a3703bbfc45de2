#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/rotation_expect.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float PI = 3.14159265358979f;

const Quaternion SAMPLES[] = {
	Quaternion(),
	Quaternion(Vector3(1, 0, 0), 0.5f),
	Quaternion(Vector3(0, 0.6f, 0.8f), 2.0f),
	Quaternion(Vector3(0.48f, 0.6f, 0.64f), -1.3f),
	Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
};

TEST(Quaternion, DefaultIsIdentity) {
	const Quaternion q;
	EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
	EXPECT_EQ(q.length(), 1.0f);
	EXPECT_VEC3(q.xform(Vector3(1, 2, 3)), 1, 2, 3);
	EXPECT_EQ(Quaternion(1, 2, 3, 4).dot(Quaternion(1, 1, 1, 1)), 10.0f);
	EXPECT_EQ(-Quaternion(1, 2, 3, 4), Quaternion(-1, -2, -3, -4));
	EXPECT_EQ(Quaternion(1, 2, 3, 4) * 2.0f, Quaternion(2, 4, 6, 8));
	EXPECT_EQ(Quaternion(2, 4, 6, 8) / 2.0f, Quaternion(1, 2, 3, 4));
	EXPECT_EQ(Quaternion(1, 2, 3, 4) + Quaternion(1, 1, 1, 1), Quaternion(2, 3, 4, 5));
}

TEST(Quaternion, ProductComposesRotations) {
	const Vector3 v(0.3f, -1.1f, 2.0f);
	for (const Quaternion &a : SAMPLES) {
		for (const Quaternion &b : SAMPLES) {
			// (a * b) rotates by b first, like the matrix product.
			EXPECT_BASIS_NEAR(Basis(a * b), Basis(a) * Basis(b), 2e-6f);
			EXPECT_VEC3_NEAR((a * b).xform(v), a.xform(b.xform(v)), 1e-5f);
			Quaternion c = a;
			c *= b;
			EXPECT_EQ(c, a * b);
		}
	}
	// Unit axes: i * j = k.
	EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
}

TEST(Quaternion, UnitLengthTest) {
	const struct {
		Quaternion q;
		bool unit;
	} cases[] = {
		{ Quaternion(), true },
		{ Quaternion(0, 0, 0, 1.0004f), true }, // squared length 1.0008
		{ Quaternion(0, 0, 0, 1.001f), false },
		{ Quaternion(0.5f, 0.5f, 0.5f, 0.5f), true },
		{ Quaternion(0, 0, 0, 0), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.q.is_normalized(), c.unit) << c.q.w;
	}
	EXPECT_QUAT_NEAR(Quaternion(0, 3, 0, 4).normalized(), Quaternion(0, 0.6f, 0, 0.8f), 1e-7f);
	// No guard: the zero quaternion becomes NaN, without a report.
	ReportRecorder rec;
	Quaternion z(0, 0, 0, 0);
	z.normalize();
	EXPECT_TRUE(std::isnan(z.x) && std::isnan(z.w));
	EXPECT_TRUE(rec.reports.empty());
	EXPECT_FALSE(z.is_finite());
	EXPECT_TRUE(z.is_same(z));
	EXPECT_TRUE(Quaternion(1, 2, 3, 4).is_equal_approx(Quaternion(1, 2, 3, 4.00003f)));
	EXPECT_FALSE(Quaternion(1, 2, 3, 4).is_equal_approx(Quaternion(1, 2, 3.001f, 4)));
}

TEST(Quaternion, InverseNeedsAUnitQuaternion) {
	for (const Quaternion &q : SAMPLES) {
		EXPECT_QUAT_NEAR(q * q.inverse(), Quaternion(), 1e-6f);
	}
	ReportRecorder rec;
	EXPECT_EQ(Quaternion(0, 0, 0, 2).inverse(), Quaternion());
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!is_normalized()\" is true. Returning: Quaternion()");
	EXPECT_EQ(rec.reports[0].message, "The quaternion (0, 0, 0, 2) must be normalized.");
	EXPECT_EQ(rec.reports[0].function, "inverse");
	EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/quaternion");
}

TEST(Quaternion, AxisAngle) {
	const Quaternion q(Vector3(0, 1, 0), PI / 2);
	EXPECT_QUAT_NEAR(q, Quaternion(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)), 1e-7f);
	for (const Quaternion &s : SAMPLES) {
		if (s == Quaternion()) {
			continue;
		}
		// get_axis and get_angle rebuild the same quaternion.
		EXPECT_QUAT_NEAR(Quaternion(s.get_axis(), s.get_angle()), s, 2e-6f);
	}
	EXPECT_EQ(Quaternion().get_angle(), 0.0f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1).get_angle(), 6.28318548f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1.0001f).get_angle(), 6.28318548f);
	EXPECT_EQ(Quaternion(0, 0, 0, 1.0001f).get_angle(), 0.0f);
	// Near the identity the axis is the raw vector part.
	EXPECT_VEC3(Quaternion().get_axis(), 0, 0, 0);
	EXPECT_VEC3(Quaternion(1e-6f, 0, 0, 0.999995f).get_axis(), 1e-6f, 0, 0);

	ReportRecorder rec;
	EXPECT_EQ(Quaternion(Vector3(0, 0, 2), 1), Quaternion());
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!p_axis.is_normalized()\" is true.");
	EXPECT_EQ(rec.reports[0].message, "The axis Vector3 (0.0, 0.0, 2.0) must be normalized.");
	EXPECT_EQ(rec.reports[0].function, "Quaternion");
}

TEST(Quaternion, LogAndExp) {
	EXPECT_EQ(Quaternion(0, 0, 0, 5).exp(), Quaternion());
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	for (const Quaternion &q : SAMPLES) {
		if (std::fabs(q.w) > 0.99999f) {
			continue;
		}
		EXPECT_QUAT_NEAR(q.log().exp(), q, 2e-6f);
		EXPECT_EQ(q.log().w, 0.0f);
	}
	// log is axis times angle.
	const Quaternion l = Quaternion(Vector3(0, 0, 1), 1.5f).log();
	EXPECT_QUAT_NEAR(l, Quaternion(0, 0, 1.5f, 0), 1e-6f);
}

TEST(Quaternion, EulerMatchesTheBasis) {
	const Vector3 angles[] = { Vector3(0.1f, 0.2f, 0.3f), Vector3(-1.2f, 2.9f, 0.7f), Vector3(1.5f, -3.0f, -2.5f), Vector3() };
	for (const Vector3 &e : angles) {
		const Quaternion q = Quaternion::from_euler(e);
		EXPECT_TRUE(q.is_normalized());
		EXPECT_BASIS_NEAR(Basis(q), Basis::from_euler(e, EulerOrder::YXZ), 2e-6f);
		for (EulerOrder order : { EulerOrder::XYZ, EulerOrder::YXZ, EulerOrder::ZYX }) {
			EXPECT_VEC3_NEAR(q.get_euler(order), Basis(q).get_euler(order), 1e-6f);
		}
	}
	ReportRecorder rec;
	EXPECT_VEC3(Quaternion(0, 0, 0, 2).get_euler(), 0, 0, 0);
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!is_normalized()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(rec.reports[0].message, "The quaternion (0, 0, 0, 2) must be normalized.");
}

TEST(Quaternion, AngleTo) {
	const Quaternion a(Vector3(0, 1, 0), 0.3f);
	const Quaternion b(Vector3(0, 1, 0), 1.0f);
	EXPECT_NEAR(a.angle_to(b), 0.7f, 1e-5f);
	// q and -q are the same rotation.
	EXPECT_NEAR(a.angle_to(-b), 0.7f, 1e-5f);
	// Rounding pushing 2 d^2 - 1 above 1 gives exactly 0.
	EXPECT_EQ(a.angle_to(a * 1.0001f), 0.0f);
}

TEST(QuaternionInterpolation, Slerp) {
	const Quaternion a(Vector3(0, 0, 1), 0.2f);
	const Quaternion b(Vector3(0, 0, 1), 1.4f);
	const struct {
		float weight, angle;
	} cases[] = { { 0, 0.2f }, { 0.25f, 0.5f }, { 0.5f, 0.8f }, { 1, 1.4f }, { 1.5f, 2.0f } };
	for (const auto &c : cases) {
		EXPECT_QUAT_NEAR(a.slerp(b, c.weight), Quaternion(Vector3(0, 0, 1), c.angle), 2e-6f) << c.weight;
	}
	// Towards -b it still takes the shorter way.
	EXPECT_QUAT_NEAR(a.slerp(-b, 0.5f), Quaternion(Vector3(0, 0, 1), 0.8f), 2e-6f);
	// q to -q: no rotation at all, for any weight.
	for (float w : { 0.0f, 0.3f, 0.5f, 1.0f }) {
		EXPECT_QUAT_NEAR(a.slerp(-a, w), a, 1e-6f) << w;
	}
	// Nearly equal: the linear blend, not renormalised.
	const Quaternion n(0, 0, 0.002f, std::sqrt(1 - 0.002f * 0.002f));
	const Quaternion lin = Quaternion().slerp(n, 0.5f);
	EXPECT_EQ(lin, Quaternion() * 0.5f + n * 0.5f);
}

TEST(QuaternionInterpolation, SlerpniKeepsTheDirectPath) {
	const Quaternion a;
	// dot(a, b) = -0.5: slerp goes the short way (via -b), slerpni the long way.
	const Quaternion b(0, 0, std::sqrt(0.75f), -0.5f);
	const Quaternion shortway = a.slerp(b, 0.5f);
	const Quaternion longway = a.slerpni(b, 0.5f);
	EXPECT_NEAR(Quaternion().angle_to(shortway), Quaternion().angle_to(b) / 2, 1e-5f);
	EXPECT_GT(Quaternion().angle_to(longway), Quaternion().angle_to(shortway) + 0.5f);
	EXPECT_QUAT_NEAR(a.slerpni(b, 0), a, 1e-6f);
	EXPECT_QUAT_NEAR(a.slerpni(b, 1), b, 1e-6f);
	// |dot| above 0.9999 returns the receiver.
	const Quaternion q(Vector3(1, 0, 0), 0.4f);
	EXPECT_EQ(q.slerpni(-q, 0.5f), q);
	EXPECT_EQ(q.slerpni(Quaternion(Vector3(1, 0, 0), 0.41f), 0.5f), q);
}

TEST(QuaternionInterpolation, RefusesNonUnitEnds) {
	using Interp = Quaternion (Quaternion::*)(const Quaternion &, real_t) const;
	const struct {
		Interp fn;
		const char *function;
	} fns[] = { { &Quaternion::slerp, "slerp" }, { &Quaternion::slerpni, "slerpni" } };
	const Quaternion unit(Vector3(0, 1, 0), 1), bad(0, 0, 0, 2);
	for (const auto &f : fns) {
		{
			ReportRecorder rec;
			EXPECT_EQ((bad.*f.fn)(unit, 0.5f), Quaternion());
			ASSERT_EQ(rec.reports.size(), 1u);
			EXPECT_EQ(rec.reports[0].error, "Condition \"!is_normalized()\" is true. Returning: Quaternion()");
			EXPECT_EQ(rec.reports[0].message, "The start quaternion (0, 0, 0, 2) must be normalized.");
			EXPECT_EQ(rec.reports[0].function, f.function);
		}
		ReportRecorder rec;
		EXPECT_EQ((unit.*f.fn)(bad, 0.5f), Quaternion());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"!p_to.is_normalized()\" is true. Returning: Quaternion()");
		EXPECT_EQ(rec.reports[0].message, "The end quaternion (0, 0, 0, 2) must be normalized.");
	}
	for (int which = 0; which < 2; which++) {
		ReportRecorder rec;
		const Quaternion &from = which ? unit : bad;
		const Quaternion &to = which ? bad : unit;
		EXPECT_EQ(from.spherical_cubic_interpolate(to, unit, unit, 0.5f), Quaternion());
		EXPECT_EQ(from.spherical_cubic_interpolate_in_time(to, unit, unit, 0.5f, 1, -1, 2), Quaternion());
		ASSERT_EQ(rec.reports.size(), 2u);
		const char *error = which ? "Condition \"!p_b.is_normalized()\" is true. Returning: Quaternion()" : "Condition \"!is_normalized()\" is true. Returning: Quaternion()";
		EXPECT_EQ(rec.reports[0].error, error);
		EXPECT_EQ(rec.reports[1].error, error);
		EXPECT_EQ(rec.reports[1].function, "spherical_cubic_interpolate_in_time");
		const char *message = which ? "The end quaternion (0, 0, 0, 2) must be normalized." : "The start quaternion (0, 0, 0, 2) must be normalized.";
		EXPECT_EQ(rec.reports[0].message, message);
		EXPECT_EQ(rec.reports[1].message, message);
	}
}

TEST(QuaternionInterpolation, SphericalCubicHitsTheKeys) {
	const Quaternion a(Vector3(0, 1, 0), 0.3f);
	const Quaternion b(Vector3(0.6f, 0.8f, 0), 1.2f);
	const Quaternion pre_a(Vector3(1, 0, 0), -0.7f);
	const Quaternion post_b = -Quaternion(Vector3(0, 0, 1), 2.0f); // a negated key
	ReportRecorder rec;
	EXPECT_TRUE(same_rotation(a.spherical_cubic_interpolate(b, pre_a, post_b, 0), a, 2e-6f));
	EXPECT_TRUE(same_rotation(a.spherical_cubic_interpolate(b, pre_a, post_b, 1), b, 2e-6f));
	EXPECT_TRUE(same_rotation(a.spherical_cubic_interpolate_in_time(b, pre_a, post_b, 0, 1, -1, 2), a, 2e-6f));
	EXPECT_TRUE(same_rotation(a.spherical_cubic_interpolate_in_time(b, pre_a, post_b, 1, 1, -1, 2), b, 2e-6f));

	// Keys on one great circle, evenly spaced: the curve stays on it.
	const Vector3 axis(0, 0, 1);
	const Quaternion mid = Quaternion(axis, 0).spherical_cubic_interpolate(Quaternion(axis, 1), Quaternion(axis, -1), Quaternion(axis, 2), 0.5f);
	EXPECT_TRUE(same_rotation(mid, Quaternion(axis, 0.5f), 2e-6f));
	const Quaternion mid_t = Quaternion(axis, 0).spherical_cubic_interpolate_in_time(Quaternion(axis, 1), Quaternion(axis, -1), Quaternion(axis, 2), 0.5f, 1, -1, 2);
	EXPECT_TRUE(same_rotation(mid_t, Quaternion(axis, 0.5f), 2e-6f));

	// Zero key times pick fixed fractions instead of dividing by zero.
	const Quaternion z = a.spherical_cubic_interpolate_in_time(b, pre_a, post_b, 0.5f, 0, 0, 0);
	EXPECT_TRUE(z.is_finite());
	EXPECT_TRUE(z.is_normalized());
	EXPECT_TRUE(rec.reports.empty());
}

TEST(QuaternionShortestArc, TurnsOneDirectionIntoTheOther) {
	const float h = std::sqrt(0.5f);
	const struct {
		const char *name;
		Vector3 from, to;
		Quaternion expected;
	} exact[] = {
		{ "quarter turn about z", Vector3(1, 0, 0), Vector3(0, 1, 0), Quaternion(0, 0, h, h) },
		{ "same direction", Vector3(1, 0, 0), Vector3(3, 0, 0), Quaternion() },
		// Opposite: a half turn about get_any_perpendicular of the start.
		{ "opposite z", Vector3(0, 0, 1), Vector3(0, 0, -1), Quaternion(0, 1, 0, 0) },
		{ "opposite x", Vector3(1, 0, 0), Vector3(-1, 0, 0), Quaternion(0, 0, 1, 0) },
	};
	for (const auto &c : exact) {
		EXPECT_QUAT_NEAR(Quaternion(c.from, c.to), c.expected, 1e-7f) << c.name;
	}
	// Nearly opposite directions lose precision in 1 + d, so their
	// tolerance is wider.
	const struct {
		Vector3 from, to;
		float tolerance;
	} general[] = {
		{ Vector3(1, 2, 3), Vector3(-3, 0.5f, 2), 2e-6f },
		{ Vector3(0.2f, -0.9f, 0.1f), Vector3(0.21f, -0.9f, 0.1f), 2e-6f },
		{ Vector3(0, 0, 5), Vector3(0.001f, 0, -1), 1e-4f },
		{ Vector3(1, 1, 1), Vector3(-1, -1, -1.001f), 1e-3f },
	};
	for (const auto &c : general) {
		const Quaternion q(c.from, c.to);
		EXPECT_TRUE(q.is_normalized());
		EXPECT_VEC3_NEAR(q.xform(c.from.normalized()), c.to.normalized(), c.tolerance);
	}
}

TEST(QuaternionShortestArc, RefusesZeroVectors) {
	for (const auto &pair : { std::pair { Vector3(), Vector3(1, 0, 0) }, std::pair { Vector3(1, 0, 0), Vector3(0, 1e-6f, 0) } }) {
		ReportRecorder rec;
		EXPECT_EQ(Quaternion(pair.first, pair.second), Quaternion());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"p_v0.is_zero_approx() || p_v1.is_zero_approx()\" is true.");
		EXPECT_EQ(rec.reports[0].message, "The vectors must not be zero.");
		EXPECT_EQ(rec.reports[0].function, "Quaternion");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/quaternion");
	}
}

} // namespace
