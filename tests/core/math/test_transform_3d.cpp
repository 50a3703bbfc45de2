#include "core/math/quaternion.h"
#include "core/math/transform_3d.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/rotation_expect.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float PI = 3.14159265358979f;

::testing::AssertionResult transform_near(const Transform3D &p_got, const Transform3D &p_want, float p_tol = 1e-5f) {
	::testing::AssertionResult b = basis_near(p_got.basis, p_want.basis, p_tol);
	if (!b) {
		return b;
	}
	return vec3_near(p_got.origin, p_want.origin, p_tol);
}

#define EXPECT_TRANSFORM_NEAR(m_got, m_want, ...) EXPECT_TRUE(transform_near(m_got, m_want, ##__VA_ARGS__))

const Transform3D SAMPLES[] = {
	Transform3D(),
	Transform3D(Basis(), Vector3(1, 2, 3)),
	Transform3D(Basis(Vector3(0, 0.6f, 0.8f), 1.1f), Vector3(-4, 0.5f, 2)),
	Transform3D(Basis(Vector3(1, 0, 0), 0.4f).scaled(Vector3(2, 0.5f, 3)), Vector3(0, 0, -7)),
	Transform3D(Basis(1, 0.5f, 0, 0, 1, 0, 0.25f, 0, 2), Vector3(3, 3, 3)),
};

TEST(Transform3D, DefaultIsIdentityAndPointsMap) {
	const Transform3D t;
	EXPECT_EQ(t.basis, Basis());
	EXPECT_VEC3(t.origin, 0, 0, 0);
	const Transform3D m(Basis(1, 2, 3, 4, 5, 6, 7, 8, 10), Vector3(1, -1, 2));
	// Row i of the basis dotted with the point, plus the origin.
	EXPECT_VEC3(m.xform(Vector3(1, 0, 2)), 8, 15, 29);
	const Transform3D r(Basis(Vector3(0, 0, 1), 0.7f), Vector3(1, 2, 3));
	EXPECT_VEC3_NEAR(r.xform_inv(r.xform(Vector3(4, 5, 6))), Vector3(4, 5, 6), 1e-5f);
}

TEST(Transform3D, CompositionAppliesTheRightOperandFirst) {
	const Vector3 v(0.5f, -1, 2);
	for (const Transform3D &a : SAMPLES) {
		for (const Transform3D &b : SAMPLES) {
			EXPECT_VEC3_NEAR((a * b).xform(v), a.xform(b.xform(v)), 1e-4f);
			Transform3D c = a;
			c *= b;
			EXPECT_EQ(c, a * b);
		}
	}
}

TEST(Transform3D, Inverses) {
	for (const Transform3D &t : SAMPLES) {
		EXPECT_TRANSFORM_NEAR(t * t.affine_inverse(), Transform3D(), 1e-5f);
		EXPECT_TRANSFORM_NEAR(t.affine_inverse() * t, Transform3D(), 1e-5f);
	}
	// inverse transposes: right for rotations, wrong for scaled bases.
	const Transform3D rot = SAMPLES[2];
	EXPECT_TRANSFORM_NEAR(rot * rot.inverse(), Transform3D(), 1e-5f);
	const Transform3D scaled = SAMPLES[3];
	EXPECT_FALSE((scaled * scaled.inverse()).is_equal_approx(Transform3D()));
	Transform3D in_place = rot;
	in_place.invert();
	EXPECT_EQ(in_place, rot.inverse());
	in_place = scaled;
	in_place.affine_invert();
	EXPECT_EQ(in_place, scaled.affine_inverse());
}

TEST(Transform3D, SingularAffineInverseKeepsTheBasisAndMovesTheOrigin) {
	// The basis is reported and kept; the origin is still replaced by the
	// (kept) basis applied to -origin.
	const struct {
		Transform3D t;
		Vector3 origin;
	} cases[] = {
		{ Transform3D(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), Vector3(1, 2, 3)), Vector3(0, 0, 0) },
		{ Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, 0), Vector3(-5, 6, 7)), Vector3(5, -6, 0) },
		{ Transform3D(Basis(2, 0, 0, 0, 0, 0, 0, 0, 3), Vector3(1, 1, 1)), Vector3(-2, 0, -3) },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		Transform3D u = c.t;
		u.affine_invert();
		EXPECT_TRUE(u.basis.is_same(c.t.basis));
		EXPECT_TRUE(u.origin.is_same(c.origin)) << u.origin.x << " " << u.origin.y << " " << u.origin.z;
		EXPECT_TRUE(c.t.affine_inverse().is_same(u));
		ASSERT_EQ(rec.reports.size(), 2u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"det == 0\" is true.");
		EXPECT_EQ(rec.reports[0].function, "invert");
	}
}

TEST(Transform3D, RotationGlobalAndLocal) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	// About the parent's origin the origin turns; locally it stays.
	const Transform3D g = t.rotated(Vector3(0, 1, 0), PI / 2);
	EXPECT_VEC3_NEAR(g.origin, Vector3(0, 0, -1), 1e-6f);
	EXPECT_BASIS_NEAR(g.basis, Basis(Vector3(0, 1, 0), PI / 2));
	const Transform3D l = t.rotated_local(Vector3(0, 1, 0), PI / 2);
	EXPECT_VEC3(l.origin, 1, 0, 0);
	EXPECT_BASIS_NEAR(l.basis, Basis(Vector3(0, 1, 0), PI / 2));

	const Transform3D s = SAMPLES[3];
	const Basis r(Vector3(0, 0, 1), 0.6f);
	EXPECT_EQ(s.rotated(Vector3(0, 0, 1), 0.6f), Transform3D(r * s.basis, r.xform(s.origin)));
	EXPECT_EQ(s.rotated_local(Vector3(0, 0, 1), 0.6f), Transform3D(s.basis * r, s.origin));
	Transform3D m = s;
	m.rotate(Vector3(0, 0, 1), 0.6f);
	EXPECT_EQ(m, s.rotated(Vector3(0, 0, 1), 0.6f));
	m = s;
	m.rotate_basis(Vector3(0, 0, 1), 0.6f);
	EXPECT_EQ(m, Transform3D(r * s.basis, s.origin));

	// A non-unit axis is reported and rotates nothing.
	ReportRecorder rec;
	EXPECT_EQ(s.rotated(Vector3(0, 0, 2), 0.6f), s);
	EXPECT_EQ(rec.reports.size(), 1u);
}

TEST(Transform3D, ScaleAndTranslate) {
	const Transform3D t(Basis(Vector3(0, 1, 0), PI / 2), Vector3(1, 2, 3));
	// Parent frame: the origin moves by the plain offset.
	EXPECT_VEC3(t.translated(Vector3(0, 0, 1)).origin, 1, 2, 4);
	// Own frame: by the basis' Z column.
	EXPECT_VEC3_NEAR(t.translated_local(Vector3(0, 0, 1)).origin, Vector3(1, 2, 3) + t.basis.get_column(2));
	Transform3D u = t;
	u.translate_local(0, 0, 1);
	EXPECT_EQ(u, t.translated_local(Vector3(0, 0, 1)));

	const Vector3 s(2, 3, 4);
	EXPECT_EQ(t.scaled(s), Transform3D(t.basis.scaled(s), Vector3(2, 6, 12)));
	EXPECT_EQ(t.scaled_local(s), Transform3D(t.basis.scaled_local(s), t.origin));
	u = t;
	u.scale(s);
	EXPECT_EQ(u, t.scaled(s));
	u = t;
	u.scale_basis(s);
	EXPECT_EQ(u, Transform3D(t.basis.scaled(s), t.origin));
	// scaled is a parent-frame scale: it applies after the transform.
	const Vector3 v(1, -2, 0.5f);
	EXPECT_VEC3_NEAR(t.scaled(s).xform(v), t.xform(v) * s, 1e-5f);
	EXPECT_VEC3_NEAR(t.scaled_local(s).xform(v), t.xform(v * s), 1e-5f);
}

TEST(Transform3D, OrthonormalizeKeepsTheOrigin) {
	const Transform3D t(Basis(2, 1, 0, 0, 3, 0, 0, 0, 1), Vector3(5, 6, 7));
	EXPECT_TRUE(t.orthonormalized().basis.is_orthonormal());
	EXPECT_VEC3(t.orthonormalized().origin, 5, 6, 7);
	EXPECT_TRUE(t.orthogonalized().basis.is_orthogonal());
	EXPECT_VEC3_NEAR(t.orthogonalized().basis.get_scale(), t.basis.get_scale());
	Transform3D u = t;
	u.orthonormalize();
	EXPECT_EQ(u, t.orthonormalized());
	u = t;
	u.orthogonalize();
	EXPECT_EQ(u, t.orthogonalized());
}

TEST(Transform3D, LookingAt) {
	ReportRecorder rec;
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 1, 1));
	const Transform3D l = t.looking_at(Vector3(1, 1, -5));
	EXPECT_EQ(l.basis, Basis());
	EXPECT_VEC3(l.origin, 1, 1, 1);
	Transform3D s;
	s.set_look_at(Vector3(0, 0, 5), Vector3(0, 0, 0));
	EXPECT_VEC3(s.origin, 0, 0, 5);
	EXPECT_VEC3_NEAR(s.basis.xform(Vector3(0, 0, -1)), Vector3(0, 0, -1));
	s.set_look_at(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0), true);
	EXPECT_VEC3_NEAR(s.basis.xform(Vector3(0, 0, 1)), Vector3(0, 0, -1));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Transform3D, LookingAtFailures) {
	{
		// A target at the origin gives the identity, origin included.
		ReportRecorder rec;
		const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3));
		EXPECT_EQ(t.looking_at(Vector3(1, 2, 3.000001f)), Transform3D());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"origin.is_equal_approx(p_target)\" is true. Returning: Transform3D()");
		EXPECT_EQ(rec.reports[0].message, "The transform's origin and target can't be equal.");
	}
	ReportRecorder rec;
	const Transform3D before(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	Transform3D t = before;
	t.set_look_at(Vector3(4, 4, 4), Vector3(4, 4, 4));
	EXPECT_EQ(t, before);
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"p_eye.is_equal_approx(p_target)\" is true.");
	EXPECT_EQ(rec.reports[0].message, "The eye and target vectors can't be equal.");
	EXPECT_EQ(rec.reports[0].function, "set_look_at");
}

TEST(Transform3D, InterpolateWith) {
	const Transform3D a(Basis(Vector3(0, 1, 0), 0.2f).scaled_local(Vector3(1, 2, 3)), Vector3(0, 0, 0));
	const Transform3D b(Basis(Vector3(0, 1, 0), 1.0f).scaled_local(Vector3(3, 2, 1)), Vector3(4, -2, 8));
	// The ends recompose the transforms.
	EXPECT_TRANSFORM_NEAR(a.interpolate_with(b, 0), a, 2e-6f);
	EXPECT_TRANSFORM_NEAR(a.interpolate_with(b, 1), b, 2e-6f);
	// Half way: half the rotation, the mean scale and the mean origin.
	const Transform3D m = a.interpolate_with(b, 0.5f);
	EXPECT_TRANSFORM_NEAR(m, Transform3D(Basis(Vector3(0, 1, 0), 0.6f).scaled_local(Vector3(2, 2, 2)), Vector3(2, -1, 4)), 2e-6f);
	// A mirrored pair keeps its mirror.
	const Transform3D mirror(Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3());
	EXPECT_TRANSFORM_NEAR(mirror.interpolate_with(mirror, 0.5f), mirror, 2e-6f);
}

TEST(Transform3D, PlanesKeepUnitNormals) {
	const Plane p(Vector3(0, 1, 0), 2); // y = 2
	const Transform3D moved(Basis(), Vector3(0, 3, 0));
	const Plane q = moved.xform(p);
	EXPECT_VEC3(q.normal, 0, 1, 0);
	EXPECT_FLOAT_EQ(q.d, 5);

	// Non-uniform scale: the normal stays unit and points stay on the plane.
	const Transform3D t(Basis(Vector3(0, 0, 1), 0.5f).scaled_local(Vector3(1, 4, 0.5f)), Vector3(1, -2, 3));
	const Plane slanted = Plane(Vector3(1, 1, 0).normalized(), 1.5f);
	const Plane r = t.xform(slanted);
	EXPECT_NEAR(r.normal.length(), 1, 1e-6f);
	const Vector3 on_plane[] = { slanted.get_center(), slanted.get_center() + Vector3(0, 0, 3), slanted.get_center() + Vector3(1, -1, 0) };
	for (const Vector3 &pt : on_plane) {
		EXPECT_NEAR(r.distance_to(t.xform(pt)), 0, 1e-5f);
	}
	// A zero normal stays zero.
	EXPECT_VEC3(t.xform(Plane()).normal, 0, 0, 0);
}

TEST(Transform3D, ComparisonsAndFiniteness) {
	const Transform3D t = SAMPLES[2];
	Transform3D u = t;
	u.origin.x += 1e-6f;
	EXPECT_TRUE(t.is_equal_approx(u));
	EXPECT_FALSE(t == u);
	EXPECT_TRUE(t != u);
	u.origin.x = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(u.is_finite());
	EXPECT_TRUE(u.is_same(u));
	EXPECT_FALSE(u == u);
	EXPECT_TRUE(t.is_finite());
}

} // namespace
