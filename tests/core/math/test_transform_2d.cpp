#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();
constexpr real_t PI = static_cast<real_t>(Math_PI);

::testing::AssertionResult approx(const Transform2D &p_got, const Transform2D &p_want) {
	if (p_got.is_equal_approx(p_want)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got [(" << p_got[0].x << ", " << p_got[0].y << "), (" << p_got[1].x << ", " << p_got[1].y << "), (" << p_got[2].x << ", " << p_got[2].y
										 << ")] want [(" << p_want[0].x << ", " << p_want[0].y << "), (" << p_want[1].x << ", " << p_want[1].y << "), (" << p_want[2].x << ", " << p_want[2].y << ")]";
}

::testing::AssertionResult approx(const Vector2 &p_got, const Vector2 &p_want) {
	if (p_got.is_equal_approx(p_want)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got (" << p_got.x << ", " << p_got.y << ") want (" << p_want.x << ", " << p_want.y << ")";
}

TEST(Transform2D, ConstructionAndMapping) {
	const Transform2D identity;
	EXPECT_EQ(identity, Transform2D(1, 0, 0, 1, 0, 0));
	EXPECT_EQ(identity.xform(Vector2(3, 4)), Vector2(3, 4));

	const Transform2D rot(PI / 2, Vector2(10, 0));
	EXPECT_TRUE(approx(rot.xform(Vector2(1, 0)), Vector2(10, 1)));
	EXPECT_TRUE(approx(rot.basis_xform(Vector2(1, 0)), Vector2(0, 1)));
	EXPECT_TRUE(approx(rot.basis_xform_inv(Vector2(0, 1)), Vector2(1, 0)));

	// Rotation, scale, skew and position: the Y axis turns by rotation + skew.
	const Transform2D full(0.3f, Vector2(2, 3), 0.2f, Vector2(5, 6));
	EXPECT_EQ(full.columns[0], Vector2(std::cos(0.3f) * 2, std::sin(0.3f) * 2));
	EXPECT_EQ(full.columns[1], Vector2(-std::sin(0.3f + 0.2f) * 3, std::cos(0.3f + 0.2f) * 3));
	EXPECT_EQ(full.get_origin(), Vector2(5, 6));
	EXPECT_NEAR(full.get_rotation(), 0.3f, 1e-6);
	EXPECT_NEAR(full.get_skew(), 0.2f, 1e-5);
	EXPECT_TRUE(approx(full.get_scale(), Vector2(2, 3)));
}

TEST(Transform2D, Composition) {
	const Transform2D a(0.5f, Vector2(1, 2));
	const Transform2D b = Transform2D(-1.2f, Vector2(2, 0.5f), 0.1f, Vector2(-3, 4));
	const Vector2 p(0.7f, -2.5f);
	EXPECT_TRUE(approx((a * b).xform(p), a.xform(b.xform(p))));

	Transform2D c = a;
	c *= b;
	EXPECT_EQ(c, a * b);

	// Parent frame turns the origin, own frame keeps it.
	const Transform2D t(0, Vector2(1, 0));
	EXPECT_TRUE(approx(t.rotated(PI / 2).get_origin(), Vector2(0, 1)));
	EXPECT_TRUE(approx(t.rotated_local(PI / 2).get_origin(), Vector2(1, 0)));
	Transform2D r = t;
	r.rotate(PI / 2);
	EXPECT_EQ(r, t.rotated(PI / 2));

	// scale() acts in the parent frame (origin scaled too), scaled_local not.
	const Transform2D s(0, Vector2(1, 1));
	EXPECT_EQ(s.scaled(Vector2(2, 3)), Transform2D(2, 0, 0, 3, 2, 3));
	EXPECT_EQ(s.scaled_local(Vector2(2, 3)), Transform2D(2, 0, 0, 3, 1, 1));
	Transform2D sb = s;
	sb.scale_basis(Vector2(2, 3));
	EXPECT_EQ(sb, Transform2D(2, 0, 0, 3, 1, 1));

	const Transform2D rot(PI / 2, Vector2(1, 1));
	EXPECT_TRUE(approx(rot.translated(Vector2(1, 0)).get_origin(), Vector2(2, 1)));
	EXPECT_TRUE(approx(rot.translated_local(Vector2(1, 0)).get_origin(), Vector2(1, 2)));
	Transform2D tl = rot;
	tl.translate_local(1, 0);
	EXPECT_EQ(tl, rot.translated_local(Vector2(1, 0)));
	EXPECT_EQ(rot.untranslated().get_origin(), Vector2());
}

TEST(Transform2D, Inverses) {
	// A scaled transform: affine_inverse inverts it, inverse (transpose) does not.
	const Transform2D t(2, 0, 0, 4, 2, 4);
	EXPECT_TRUE(approx(t.affine_inverse(), Transform2D(0.5f, 0, 0, 0.25f, -1, -1)));
	EXPECT_FALSE(t.inverse().is_equal_approx(t.affine_inverse()));
	EXPECT_TRUE(approx(t.inverse(), Transform2D(2, 0, 0, 4, -4, -16)));

	// For a rotation both agree.
	const Transform2D rot(0.7f, Vector2(3, -2));
	EXPECT_TRUE(approx(rot.inverse(), rot.affine_inverse()));
	EXPECT_TRUE(approx(rot * rot.inverse(), Transform2D()));

	const Transform2D skewed(0.4f, Vector2(1.5f, -0.5f), 0.3f, Vector2(7, 8));
	EXPECT_TRUE(approx(skewed * skewed.affine_inverse(), Transform2D()));
	EXPECT_TRUE(approx(skewed.affine_inverse().xform(skewed.xform(Vector2(1, 2))), Vector2(1, 2)));
}

TEST(Transform2D, SingularInverseReportsAndLeavesTransform) {
	const Transform2D singular(1, 2, 2, 4, 5, 6); // determinant 0
	ReportRecorder rec;
	Transform2D t = singular;
	t.affine_invert();
	EXPECT_TRUE(t.is_same(singular)); // origin not rewritten either
	EXPECT_TRUE(singular.affine_inverse().is_same(singular));
	ASSERT_EQ(rec.reports.size(), 2u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"det == 0\" is true.");
	EXPECT_EQ(rec.reports[0].function, "affine_invert");
	EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/transform_2d");
}

TEST(Transform2D, ScaleAndRotationDecomposition) {
	const struct {
		Transform2D t;
		Vector2 scale;
	} cases[] = {
		{ Transform2D(), Vector2(1, 1) },
		{ Transform2D(2, 0, 0, 3, 0, 0), Vector2(2, 3) },
		{ Transform2D(2, 0, 0, -3, 0, 0), Vector2(2, -3) }, // flipped: negative Y scale
		{ Transform2D(1, 0, 2, 0, 0, 0), Vector2(1, 0) },	// determinant 0: Y scale 0
		{ Transform2D(0, 0, 0, 0, 0, 0), Vector2(0, 0) },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(approx(c.t.get_scale(), c.scale));
	}

	Transform2D t;
	t.set_scale(Vector2(2, -3));
	t.set_rotation(0.8f);
	EXPECT_TRUE(approx(t.get_scale(), Vector2(2, -3)));
	EXPECT_NEAR(t.get_rotation(), 0.8f, 1e-6);

	Transform2D s(0.5f, Vector2(1, 1));
	s.set_scale(Vector2(4, 5));
	EXPECT_TRUE(approx(s.get_scale(), Vector2(4, 5)));
	EXPECT_NEAR(s.get_rotation(), 0.5f, 1e-6);
}

TEST(Transform2D, Skew) {
	EXPECT_EQ(Transform2D().get_skew(), 0.0f);
	Transform2D t;
	t.set_skew(0.5f);
	EXPECT_NEAR(t.get_skew(), 0.5f, 1e-6);
	EXPECT_NEAR(t.columns[1].length(), 1.0f, 1e-6);

	// Flipped transforms keep their flip and Y length.
	Transform2D f(0.2f, Vector2(1, -2), 0, Vector2());
	f.set_skew(-0.3f);
	EXPECT_NEAR(f.get_skew(), -0.3f, 1e-5);
	EXPECT_TRUE(approx(f.get_scale(), Vector2(1, -2)));

	// Columns just past parallel give +-pi/2 instead of NaN.
	const Transform2D parallel(1, 0, 1, 0, 0, 0);
	EXPECT_FALSE(std::isnan(parallel.get_skew()));
}

TEST(Transform2D, Orthonormalize) {
	const Transform2D t(2, 0, 1, 3, 5, 6);
	const Transform2D o = t.orthonormalized();
	EXPECT_TRUE(approx(o, Transform2D(1, 0, 0, 1, 5, 6)));
	Transform2D z(0, 0, 0, 2, 1, 1);
	z.orthonormalize(); // a zero X axis stays zero
	EXPECT_TRUE(approx(z, Transform2D(0, 0, 0, 1, 1, 1)));
}

TEST(Transform2D, IsConformal) {
	const struct {
		Transform2D t;
		bool conformal;
	} cases[] = {
		{ Transform2D(), true },
		{ Transform2D(0.7f, Vector2(3, 3), 0, Vector2(1, 2)), true },
		{ Transform2D(0.7f, Vector2(3, -3), 0, Vector2()), true }, // mirrored
		{ Transform2D(0, Vector2(1, 2), 0, Vector2()), false },
		{ Transform2D(0.3f, Vector2(1, 1), 0.2f, Vector2()), false }, // skewed
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.t.is_conformal(), c.conformal);
	}
}

TEST(Transform2D, LookingAt) {
	const Transform2D t(0.3f, Vector2(2, 3), 0, Vector2(1, 1));
	const Transform2D look = t.looking_at(Vector2(1, 5));
	EXPECT_NEAR(look.get_rotation(), PI / 2, 1e-5);
	EXPECT_EQ(look.get_origin(), Vector2(1, 1));
	EXPECT_TRUE(approx(look.get_scale(), Vector2(1, 1)));

	// A singular receiver reports once and still returns a finite result.
	ReportRecorder rec;
	const Transform2D singular(0, 0, 0, 0, 1, 1);
	EXPECT_TRUE(singular.looking_at(Vector2(2, 2)).get_origin().is_equal_approx(Vector2(1, 1)));
	EXPECT_EQ(rec.reports.size(), 1u);
}

TEST(Transform2D, Interpolation) {
	const Transform2D a(0.2f, Vector2(1, 1), 0, Vector2(0, 0));
	const Transform2D b(1.2f, Vector2(3, 5), 0.4f, Vector2(10, -10));
	EXPECT_TRUE(approx(a.interpolate_with(b, 0), a));
	EXPECT_TRUE(approx(a.interpolate_with(b, 1), b));
	const Transform2D mid = a.interpolate_with(b, 0.5f);
	EXPECT_NEAR(mid.get_rotation(), 0.7f, 1e-5);
	EXPECT_NEAR(mid.get_skew(), 0.2f, 1e-5);
	EXPECT_TRUE(approx(mid.get_scale(), Vector2(2, 3)));
	EXPECT_TRUE(approx(mid.get_origin(), Vector2(5, -5)));

	// The shorter way round: from 3 to -3 radians passes through pi.
	const Transform2D c(3.0f, Vector2());
	const Transform2D d(-3.0f, Vector2());
	EXPECT_NEAR(std::fabs(c.interpolate_with(d, 0.5f).get_rotation()), PI, 1e-5);

	// Exactly one mirrored: the other basis at once, the origin interpolated.
	const Transform2D flipped(1, 0, 0, -1, 4, 4);
	const Transform2D jump = Transform2D().interpolate_with(flipped, 0.25f);
	EXPECT_EQ(jump.columns[0], flipped.columns[0]);
	EXPECT_EQ(jump.columns[1], flipped.columns[1]);
	EXPECT_EQ(jump.columns[2], Vector2(1, 1));
	// Both mirrored: decomposed as usual.
	const Transform2D flipped2(0.5f, Vector2(1, -1), 0, Vector2());
	EXPECT_TRUE(approx(flipped.interpolate_with(flipped2, 0), flipped.interpolate_decomposed(flipped2, 0)));
}

TEST(Transform2D, ComparisonsWithNaN) {
	const Transform2D n(NaNf, 0, 0, 1, 0, 0);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(Transform2D().is_finite());
	EXPECT_TRUE(Transform2D().is_equal_approx(Transform2D(1.000001f, 0, 0, 1, 0.000001f, 0)));
	EXPECT_FALSE(Transform2D().is_equal_approx(Transform2D(1.001f, 0, 0, 1, 0, 0)));
}

TEST(Transform2D, TextForm) {
	EXPECT_EQ(String(Transform2D(1, 0, 0, 1, 1, 2)), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (1.0, 2.0)]");
	EXPECT_EQ(String(Transform2D(2, 0.5f, -1, 3, 0, 0)), "[X: (2.0, 0.5), Y: (-1.0, 3.0), O: (0.0, 0.0)]");
}

} // namespace
