#include "core/math/projection.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/rotation_expect.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr float PI = 3.14159265358979f;

::testing::AssertionResult projection_near(const Projection &p_got, const Projection &p_want, float p_tol) {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			if (!(std::fabs(p_got[i][j] - p_want[i][j]) <= p_tol)) {
				return ::testing::AssertionFailure() << "element [" << i << "][" << j << "]: got " << p_got[i][j] << ", expected " << p_want[i][j];
			}
		}
	}
	return ::testing::AssertionSuccess();
}

Projection from_rows(const float (&p_rows)[4][4]) {
	Projection p;
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			p[j][i] = p_rows[i][j];
		}
	}
	return p;
}

TEST(Projection, DefaultIsIdentityAndMapsColumnVectors) {
	const Projection p;
	EXPECT_EQ(p, Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	const Projection m = from_rows({ { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 }, { 13, 14, 15, 16 } });
	EXPECT_VEC4(m.xform(Vector4(1, 0, 0, 1)), 5, 13, 21, 29);
	EXPECT_VEC4(m.xform_inv(Vector4(1, 0, 0, 1)), 14, 16, 18, 20);
	const Plane pl = m.xform_plane(Plane(1, 0, 0, 1));
	EXPECT_VEC3(pl.normal, 5, 13, 21);
	EXPECT_EQ(pl.d, 29.0f);

	Projection z = m;
	z.set_zero();
	EXPECT_EQ(z, Projection(Vector4(), Vector4(), Vector4(), Vector4()));
	z.set_identity();
	EXPECT_EQ(z, Projection());
}

TEST(Projection, DeterminantAndProduct) {
	const Projection ms[] = {
		Projection(),
		from_rows({ { 2, 0, 1, 3 }, { 1, 4, 0, -1 }, { 0, 2, 5, 1 }, { 3, 1, 1, 2 } }),
		from_rows({ { 0.5f, -1, 2, 0 }, { 3, 0.25f, -2, 1 }, { 1, 1, 1, 1 }, { -1, 2, 0, 4 } }),
		Projection::create_perspective(70, 1.5f, 0.1f, 100),
	};
	for (const Projection &a : ms) {
		// Reference determinant by cofactor expansion in double.
		double m[4][4];
		for (int i = 0; i < 4; i++) {
			for (int j = 0; j < 4; j++) {
				m[i][j] = a[j][i];
			}
		}
		auto det3 = [&](int r0, int r1, int r2, int c0, int c1, int c2) {
			return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) - m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) + m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
		};
		const double ref = m[0][0] * det3(1, 2, 3, 1, 2, 3) - m[0][1] * det3(1, 2, 3, 0, 2, 3) + m[0][2] * det3(1, 2, 3, 0, 1, 3) - m[0][3] * det3(1, 2, 3, 0, 1, 2);
		EXPECT_NEAR(a.determinant(), ref, 1e-4 * std::max(1.0, std::fabs(ref)));

		for (const Projection &b : ms) {
			// (a * b) applied to v is a applied to (b applied to v).
			const Vector4 v(0.5f, -2, 1, 1);
			const Vector4 l = (a * b).xform(v), r = a.xform(b.xform(v));
			for (int i = 0; i < 4; i++) {
				EXPECT_NEAR(l[i], r[i], 1e-3f * std::max(1.0f, std::fabs(r[i])));
			}
		}
	}
}

TEST(Projection, PerspectiveQueries) {
	ReportRecorder rec;
	const Projection p = Projection::create_perspective(90, 1, 1, 101, false);
	EXPECT_FLOAT_EQ(p.get_z_near(), 1);
	EXPECT_NEAR(p.get_z_far(), 101, 1e-3f);
	EXPECT_FLOAT_EQ(p.get_fov(), 90);
	EXPECT_FLOAT_EQ(p.get_aspect(), 1);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_VEC2(p.get_viewport_half_extents(), 1, 1);
	EXPECT_NEAR(p.get_far_plane_half_extents().x, 101, 1e-3f);
	// The near plane is 2 units wide.
	EXPECT_EQ(p.get_pixels_per_meter(1000), 500);
	EXPECT_FLOAT_EQ(p.get_lod_multiplier(), 2);

	// A horizontal angle with flip_fov: the same camera at aspect 2 has a
	// narrower vertical angle.
	const Projection wide = Projection::create_perspective(90, 2, 1, 101, true);
	EXPECT_FLOAT_EQ(wide.get_fov(), 90);
	EXPECT_FLOAT_EQ(Projection::get_fovy(90, 0.5f), 2 * std::atan(0.5f) * 180 / PI);
	EXPECT_FLOAT_EQ(Projection::get_fovy(90, 1), 90);

	// The near plane can move; the far one stays.
	const Projection q = p.perspective_znear_adjusted(5);
	EXPECT_FLOAT_EQ(q.get_z_near(), 5);
	EXPECT_NEAR(q.get_z_far(), 101, 1e-3f);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Projection, DegeneratePerspectiveKeepsTheMatrix) {
	const struct {
		float fovy, aspect, znear, zfar;
	} cases[] = {
		{ 90, 1, 5, 5 },  // zero depth range
		{ 0, 1, 1, 10 },  // zero sine
		{ 90, 0, 1, 10 }, // zero aspect
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		Projection p = Projection::create_orthogonal(-1, 1, -1, 1, 0, 10);
		const Projection before = p;
		p.set_perspective(c.fovy, c.aspect, c.znear, c.zfar);
		EXPECT_EQ(p, before);
		EXPECT_EQ(Projection::create_perspective(c.fovy, c.aspect, c.znear, c.zfar), Projection());
		EXPECT_TRUE(rec.reports.empty());
	}
}

TEST(Projection, OrthogonalAndFit) {
	const Projection o = Projection::create_orthogonal(-1, 1, -1, 1, 0, 10);
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_EQ(o.get_z_near(), 0.0f);
	EXPECT_FLOAT_EQ(o.get_z_far(), 10);
	EXPECT_VEC4(o.xform(Vector4(1, -1, -10, 1)), 1, -1, 1, 1);

	// Sized form: the size is the height unless flip_fov makes it the width.
	const Projection a = Projection::create_orthogonal_aspect(4, 2, 1, 5);
	EXPECT_VEC4(a.xform(Vector4(4, 2, -1, 1)), 1, 1, -1, 1);
	const Projection b = Projection::create_orthogonal_aspect(4, 2, 1, 5, true);
	EXPECT_VEC4(b.xform(Vector4(2, 1, -1, 1)), 1, 1, -1, 1);

	AABB box;
	box.position = Vector3(-2, 0, 1);
	box.size = Vector3(4, 2, 8);
	const Projection f = Projection::create_fit_aabb(box);
	EXPECT_VEC4(f.xform(Vector4(-2, 0, 1, 1)), -1, -1, -1, 1);
	EXPECT_VEC4(f.xform(Vector4(2, 2, 9, 1)), 1, 1, 1, 1);
}

TEST(Projection, Frustum) {
	const Projection f = Projection::create_frustum(-1, 3, -1, 1, 1, 10);
	EXPECT_FLOAT_EQ(f.get_z_near(), 1);
	EXPECT_FLOAT_EQ(f.get_z_far(), 10);
	// Off-centre: the horizontal angle adds the two unequal sides.
	EXPECT_FLOAT_EQ(f.get_fov(), (std::atan(1.0f) + std::atan(3.0f)) * 180 / PI);
	// The near-plane corner (3, 1, -1) maps to (1, 1) after the divide.
	const Vector4 c = f.xform(Vector4(3, 1, -1, 1));
	EXPECT_FLOAT_EQ(c.x / c.w, 1);
	EXPECT_FLOAT_EQ(c.y / c.w, 1);
	EXPECT_FLOAT_EQ(c.z / c.w, -1);

	const Projection s = Projection::create_frustum_aspect(2, 2, Vector2(1, 0), 1, 10);
	EXPECT_TRUE(projection_near(s, Projection::create_frustum(-1, 3, -1, 1, 1, 10), 1e-6f));
}

TEST(Projection, FrustumRejectsEmptyRanges) {
	const struct {
		float l, r, b, t, n, f;
		const char *error;
	} cases[] = {
		{ 1, 1, -1, 1, 1, 10, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 1, -1, 1, 10, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 10, 10, "Condition \"p_far <= p_near\" is true." },
		// All three wrong: the first check reports.
		{ 2, 1, 2, 1, 2, 1, "Condition \"p_right <= p_left\" is true." },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_EQ(Projection::create_frustum(c.l, c.r, c.b, c.t, c.n, c.f), Projection());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].function, "set_frustum");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/projection");
	}
	// NaN bounds pass the checks.
	ReportRecorder rec;
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(Projection::create_frustum(nan, 1, -1, 1, 1, 10) == Projection());
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Projection, StereoAndHeadMounted) {
	ReportRecorder rec;
	const Projection mono = Projection::create_perspective(90, 1, 1, 101);
	const Projection centred = Projection::create_perspective_hmd(90, 1, 1, 101, false, 0, 0.06f, 10);
	EXPECT_TRUE(projection_near(centred, mono, 1e-6f));
	const Projection left = Projection::create_perspective_hmd(90, 1, 1, 101, false, 1, 0.06f, 10);
	const Projection right = Projection::create_perspective_hmd(90, 1, 1, 101, false, 2, 0.06f, 10);
	// The eyes mirror each other: their off-centre terms and translations
	// have opposite signs.
	EXPECT_GT(left[2][0], 0);
	EXPECT_FLOAT_EQ(right[2][0], -left[2][0]);
	EXPECT_FLOAT_EQ(right[3][0], -left[3][0]);
	// columns[3] += translation * columns[0].
	EXPECT_FLOAT_EQ(left[3][0], 0.03f * left[0][0]);

	const Projection hmd_l = Projection::create_for_hmd(1, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	const Projection hmd_r = Projection::create_for_hmd(2, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	EXPECT_FLOAT_EQ(hmd_l.get_z_near(), 0.1f);
	EXPECT_FLOAT_EQ(hmd_r[2][0], -hmd_l[2][0]);
	EXPECT_EQ(Projection::create_for_hmd(3, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100), Projection());
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Projection, SmallBuilders) {
	const Projection d = Projection::create_depth_correction(true);
	EXPECT_EQ(d[1][1], -1.0f);
	EXPECT_EQ(d[2][2], -0.5f);
	EXPECT_EQ(d[3][2], 0.5f);
	EXPECT_EQ(d[3][3], 1.0f);
	const struct {
		bool flip, reverse, remap;
		float c11, c22, c32;
	} depth[] = {
		{ false, false, false, 1, 1, 0 },
		{ false, true, false, 1, -1, 0 },
		{ false, false, true, 1, 0.5f, 0.5f },
		{ true, true, true, -1, -0.5f, 0.5f },
	};
	for (const auto &c : depth) {
		Projection p = Projection::create_perspective(60, 1, 1, 2);
		p.set_depth_correction(c.flip, c.reverse, c.remap);
		Projection want;
		want[1][1] = c.c11;
		want[2][2] = c.c22;
		want[3][2] = c.c32;
		EXPECT_EQ(p, want);
	}

	Projection bias;
	bias.set_light_bias();
	EXPECT_VEC4(bias.xform(Vector4(-1, 1, -1, 1)), 0, 1, 0, 1);

	Rect2 r;
	r.position = Vector2(0.5f, 0.25f);
	r.size = Vector2(0.5f, 0.25f);
	EXPECT_VEC4(Projection::create_light_atlas_rect(r).xform(Vector4(1, 1, 0.3f, 1)), 1, 0.5f, 0.3f, 1);

	const Projection p = Projection::create_perspective(60, 1, 1, 2);
	const Projection j = p.jitter_offseted(Vector2(0.25f, -0.5f));
	EXPECT_EQ(j[3][0], p[3][0] + 0.25f);
	EXPECT_EQ(j[3][1], p[3][1] - 0.5f);
	const Projection fy = p.flipped_y();
	EXPECT_VEC4(fy[1], -p[1].x, -p[1].y, -p[1].z, -p[1].w);
	Projection s;
	s.make_scale(Vector3(2, 3, 4));
	EXPECT_VEC4(s.xform(Vector4(1, 1, 1, 1)), 2, 3, 4, 1);
}

TEST(Projection, TransformConversions) {
	const Transform3D t(Basis(Vector3(0, 0.6f, 0.8f), 0.9f).scaled(Vector3(1, 2, 3)), Vector3(4, 5, 6));
	const Projection p(t);
	const Vector3 v(1, -2, 0.5f);
	const Vector4 h = p.xform(Vector4(v.x, v.y, v.z, 1));
	EXPECT_VEC3_NEAR(Vector3(h.x, h.y, h.z), t.xform(v), 1e-5f);
	EXPECT_EQ(h.w, 1.0f);
	EXPECT_EQ(Transform3D(p), t);
}

TEST(Projection, InverseUndoesTheMatrix) {
	const Projection ms[] = {
		Projection::create_perspective(75, 1.7f, 0.05f, 4000),
		Projection::create_orthogonal(-3, 5, -2, 2, -1, 50),
		Projection::create_frustum(-1, 3, -1, 1, 1, 10),
		Projection(Transform3D(Basis(Vector3(1, 0, 0), 0.3f).scaled(Vector3(2, 2, 2)), Vector3(1, 2, 3))),
		// Zero in the top-left corner: the first pivot needs a row swap.
		from_rows({ { 0, 1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 2 }, { 0, 0, 3, 1 } }),
		from_rows({ { 2, 0, 1, 3 }, { 1, 4, 0, -1 }, { 0, 2, 5, 1 }, { 3, 1, 1, 2 } }),
	};
	for (const Projection &m : ms) {
		ReportRecorder rec;
		EXPECT_TRUE(projection_near(m * m.inverse(), Projection(), 1e-3f));
		Projection i = m;
		i.invert();
		EXPECT_EQ(i, m.inverse());
		EXPECT_TRUE(rec.reports.empty());
	}
}

TEST(Projection, SingularInverseReportsEachPivot) {
	const struct {
		Projection m;
		const char *error;
	} cases[] = {
		{ Projection(Vector4(), Vector4(), Vector4(), Vector4()), "Condition \"0.0 == r0[0]\" is true." },
		{ from_rows({ { 1, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } }), "Condition \"0.0 == r1[1]\" is true." },
		{ from_rows({ { 1, 2, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 1 } }), "Condition \"0.0 == r2[2]\" is true." },
		{ from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 1, 1, 1, 0 } }), "Condition \"0.0 == r3[3]\" is true." },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_TRUE(c.m.inverse().is_same(c.m));
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].function, "invert");
	}
}

TEST(Projection, PlanesOfAPerspective) {
	const Projection p = Projection::create_perspective(90, 1, 1, 101);
	const struct {
		Projection::Planes index;
		Vector3 normal;
		float d;
	} cases[] = {
		{ Projection::PLANE_NEAR, Vector3(0, 0, 1), -1 },
		{ Projection::PLANE_FAR, Vector3(0, 0, -1), 101 },
		{ Projection::PLANE_LEFT, Vector3(-std::sqrt(0.5f), 0, std::sqrt(0.5f)), 0 },
		{ Projection::PLANE_TOP, Vector3(0, std::sqrt(0.5f), std::sqrt(0.5f)), 0 },
		{ Projection::PLANE_RIGHT, Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)), 0 },
		{ Projection::PLANE_BOTTOM, Vector3(0, -std::sqrt(0.5f), std::sqrt(0.5f)), 0 },
	};
	for (const auto &c : cases) {
		const Plane pl = p.get_projection_plane(c.index);
		EXPECT_VEC3_NEAR(pl.normal, c.normal, 1e-6f) << c.index;
		EXPECT_NEAR(pl.d, c.d, 1e-4f) << c.index;
	}
	for (int bad : { 6, -1 }) {
		const Plane z = p.get_projection_plane(Projection::Planes(bad));
		EXPECT_VEC3(z.normal, 0, 0, 0);
		EXPECT_EQ(z.d, 0.0f);
	}

	// Through a transform: points inside the moved frustum are under every
	// plane, points behind the camera are not.
	const Transform3D cam(Basis(Vector3(0, 1, 0), PI / 2), Vector3(10, 0, 0));
	const Vector<Plane> planes = p.get_projection_planes(cam);
	ASSERT_EQ(planes.size(), 6);
	const Vector3 inside = cam.xform(Vector3(0.5f, -0.5f, -50));
	const Vector3 behind = cam.xform(Vector3(0, 0, 5));
	bool behind_outside = false;
	for (int i = 0; i < 6; i++) {
		EXPECT_FALSE(planes[i].is_point_over(inside)) << i;
		behind_outside = behind_outside || planes[i].is_point_over(behind);
	}
	EXPECT_TRUE(behind_outside);
}

TEST(Projection, Endpoints) {
	const Projection p = Projection::create_perspective(90, 2, 1, 101);
	Vector3 pts[8];
	ASSERT_TRUE(p.get_endpoints(Transform3D(), pts));
	for (int i = 0; i < 8; i++) {
		const float depth = i < 4 ? 101 : 1;
		EXPECT_NEAR(pts[i].z, -depth, 1e-3f * depth) << i;
		// Order: left before right, top before bottom.
		EXPECT_NEAR(pts[i].x, ((i & 2) ? 2 : -2) * depth, 1e-3f * depth) << i;
		EXPECT_NEAR(pts[i].y, ((i & 1) ? -1 : 1) * depth, 1e-3f * depth) << i;
	}
	// The corners go through the transform.
	const Transform3D moved(Basis(), Vector3(0, 0, 7));
	Vector3 moved_pts[8];
	ASSERT_TRUE(p.get_endpoints(moved, moved_pts));
	EXPECT_VEC3_NEAR(moved_pts[5], pts[5] + Vector3(0, 0, 7), 1e-4f);

	// A degenerate matrix has no corners: reported, false.
	ReportRecorder rec;
	Vector3 none[8];
	EXPECT_FALSE(Projection(Vector4(), Vector4(), Vector4(), Vector4()).get_endpoints(Transform3D(), none));
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!res\" is true. Returning: false");
	EXPECT_EQ(rec.reports[0].function, "get_endpoints");
}

TEST(Projection, PixelsPerMeterOutOfRange) {
	// A zero matrix gives NaN: the conversion is defined (int minimum).
	EXPECT_EQ(Projection(Vector4(), Vector4(), Vector4(), Vector4()).get_pixels_per_meter(1000), INT_MIN);
	// A huge scale overflows int.
	Projection p = Projection::create_perspective(90, 1, 1, 101);
	p[0][0] = 1e30f;
	EXPECT_EQ(p.get_pixels_per_meter(1000), INT_MIN);
}

TEST(Projection, ComparisonsAndNaN) {
	Projection p;
	p[2][1] = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(p.is_same(p));
	EXPECT_FALSE(p == p);
	EXPECT_TRUE(p != p);
	EXPECT_TRUE(Projection().is_same(Projection()));
}

} // namespace
