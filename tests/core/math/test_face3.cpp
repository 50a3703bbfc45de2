#include "core/math/face3.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

::testing::AssertionResult near(const Vector3 &p_got, const Vector3 &p_want, float p_tol = 1e-5f) {
	if ((p_got - p_want).length() <= p_tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got (" << p_got.x << ", " << p_got.y << ", " << p_got.z << ") want (" << p_want.x << ", " << p_want.y << ", " << p_want.z << ")";
}

// Right triangle in the z = 0 plane, counter-clockwise seen from +z.
const Face3 TRI(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));

TEST(Face3, PlaneAreaAndDegeneracy) {
	EXPECT_FALSE(TRI.is_degenerate());
	EXPECT_EQ(TRI.get_area(), 0.5f);
	EXPECT_TRUE(near(TRI.get_plane(COUNTERCLOCKWISE).normal, Vector3(0, 0, 1)));
	EXPECT_TRUE(near(TRI.get_plane(CLOCKWISE).normal, Vector3(0, 0, -1)));
	const Face3 lifted(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
	EXPECT_EQ(lifted.get_plane(COUNTERCLOCKWISE).d, 2.0f);
	EXPECT_EQ(lifted.get_plane(CLOCKWISE).d, -2.0f);

	const Face3 two_equal(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_TRUE(two_equal.is_degenerate());
	EXPECT_EQ(two_equal.get_area(), 0.0f);
	EXPECT_EQ(two_equal.get_plane().normal, Vector3());
	// Cross product squared 1e-12: below the threshold.
	EXPECT_TRUE(Face3(Vector3(), Vector3(1e-3f, 0, 0), Vector3(0, 1e-3f, 0)).is_degenerate());
	EXPECT_FALSE(Face3(Vector3(), Vector3(1e-2f, 0, 0), Vector3(0, 1e-2f, 0)).is_degenerate());
}

TEST(Face3, RayAndSegmentHits) {
	struct Case {
		const char *name;
		Vector3 from, dir;
		bool ray_hit;
		bool segment_hit; // segment from -> from + dir
		Vector3 point;
	};
	const Case cases[] = {
		{ "through the inside", Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -2), true, true, Vector3(0.25f, 0.25f, 0) },
		{ "from below", Vector3(0.25f, 0.25f, -1), Vector3(0, 0, 1), true, true, Vector3(0.25f, 0.25f, 0) },
		{ "segment too short", Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -0.5f), true, false, Vector3(0.25f, 0.25f, 0) },
		{ "segment ending on the triangle", Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1), true, true, Vector3(0.25f, 0.25f, 0) },
		{ "starting on the triangle", Vector3(0.25f, 0.25f, 0), Vector3(0, 0, 1), false, false, Vector3() },
		{ "parallel", Vector3(0.25f, 0.25f, 1), Vector3(1, 0, 0), false, false, Vector3() },
		{ "outside", Vector3(0.75f, 0.75f, 1), Vector3(0, 0, -2), false, false, Vector3() },
		{ "pointing away", Vector3(0.25f, 0.25f, 1), Vector3(0, 0, 1), false, false, Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 p(9, 9, 9);
		EXPECT_EQ(TRI.intersects_ray(c.from, c.dir, &p), c.ray_hit) << c.name;
		if (c.ray_hit) {
			EXPECT_TRUE(near(p, c.point)) << c.name;
		} else {
			EXPECT_EQ(p, Vector3(9, 9, 9)) << c.name;
		}
		Vector3 q(9, 9, 9);
		EXPECT_EQ(TRI.intersects_segment(c.from, c.from + c.dir, &q), c.segment_hit) << c.name;
		if (c.segment_hit) {
			EXPECT_TRUE(near(q, c.point)) << c.name;
		}
	}
	EXPECT_TRUE(TRI.intersects_ray(Vector3(0.1f, 0.1f, 1), Vector3(0, 0, -1)));
	EXPECT_FALSE(TRI.intersects_segment(Vector3(0.1f, 0.1f, 1), Vector3(0.1f, 0.1f, 1)));
}

TEST(Face3, ProjectRangeAppliesTheTransform) {
	real_t lo = 0, hi = 0;
	TRI.project_range(Vector3(1, 0, 0), Transform3D(Basis(), Vector3(5, 0, 0)), lo, hi);
	EXPECT_EQ(lo, 5.0f);
	EXPECT_EQ(hi, 6.0f);
	TRI.project_range(Vector3(1, 1, 0), Transform3D(), lo, hi);
	EXPECT_EQ(lo, 0.0f);
	EXPECT_EQ(hi, 1.0f);
}

TEST(Face3, OverlapsAabb) {
	struct Case {
		const char *name;
		AABB box;
		bool want;
	};
	const Case cases[] = {
		{ "around a corner", AABB(Vector3(-0.1f, -0.1f, -0.1f), Vector3(0.2f, 0.2f, 0.2f)), true },
		{ "around the middle", AABB(Vector3(0.2f, 0.2f, -1), Vector3(0.1f, 0.1f, 2)), true },
		{ "beyond the hypotenuse", AABB(Vector3(0.6f, 0.6f, -1), Vector3(0.3f, 0.3f, 2)), false },
		{ "above the plane", AABB(Vector3(0, 0, 0.5f), Vector3(1, 1, 1)), false },
		// Only touching the plane from above: no corner strictly below.
		{ "resting on the plane from above", AABB(Vector3(0.1f, 0.1f, 0), Vector3(0.2f, 0.2f, 1)), false },
		// Touching from below: corners above the clockwise plane (normal -z)
		// and one not above.
		{ "resting on the plane from below", AABB(Vector3(0.1f, 0.1f, -1), Vector3(0.2f, 0.2f, 1)), true },
		{ "far to the side", AABB(Vector3(5, 5, -1), Vector3(1, 1, 2)), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TRI.overlaps_aabb(c.box), c.want) << c.name;
	}
}

TEST(Face3, GetSupport) {
	Vector3 out[3];
	int count = -1;
	// Nearly along the clockwise normal: the whole face; limited by max.
	TRI.get_support(Vector3(0, 0.05f, -1).normalized(), Transform3D(), out, &count, 3);
	EXPECT_EQ(count, 3);
	TRI.get_support(Vector3(0, 0, -1), Transform3D(), out, &count, 2);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(out[0], TRI.points[0]);
	EXPECT_EQ(out[1], TRI.points[1]);

	// Perpendicular to edge 0-1 in the plane: that edge (the first qualifying
	// one, from point 0).
	count = -1;
	TRI.get_support(Vector3(0, -1, 0), Transform3D(), out, &count, 3);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(out[0], TRI.points[0]);
	EXPECT_EQ(out[1], TRI.points[1]);

	// Towards point 1: a single vertex, moved by the transform.
	TRI.get_support(Vector3(1, -0.5f, 0.3f).normalized(), Transform3D(Basis(), Vector3(0, 0, 10)), out, &count, 3);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(out[0], Vector3(1, 0, 10));

	// The direction is taken into the face's frame: a quarter turn about z
	// maps world -x onto the face's -y.
	Basis quarter;
	quarter.set_axis_angle(Vector3(0, 0, 1), float(Math_PI / 2));
	TRI.get_support(Vector3(1, 0, 0), Transform3D(quarter), out, &count, 3);
	EXPECT_EQ(count, 2);

	count = 7;
	TRI.get_support(Vector3(0, 0, -1), Transform3D(), out, &count, 0);
	EXPECT_EQ(count, 7);
}

TEST(Face3, ClosestPoint) {
	struct Case {
		Vector3 point, want;
	};
	const Case cases[] = {
		{ Vector3(0.25f, 0.25f, 3), Vector3(0.25f, 0.25f, 0) }, // inside the prism
		{ Vector3(1, 0, 0), Vector3(1, 0, 0) }, // a corner itself
		{ Vector3(-1, -1, 0), Vector3(0, 0, 0) },
		{ Vector3(2, -1, 1), Vector3(1, 0, 0) },
		{ Vector3(0.5f, -3, 0), Vector3(0.5f, 0, 0) },
		{ Vector3(-3, 0.5f, 0), Vector3(0, 0.5f, 0) },
		{ Vector3(1, 1, -2), Vector3(0.5f, 0.5f, 0) },
		{ Vector3(-1, 3, 0), Vector3(0, 1, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(TRI.get_closest_point_to(c.point), c.want)) << c.point.x << " " << c.point.y << " " << c.point.z;
	}

	// Brute force over a fine barycentric grid on a skewed triangle.
	const Face3 skew(Vector3(0.3f, -1, 2), Vector3(2, 0.5f, -1), Vector3(-1, 2, 0.5f));
	std::mt19937 rng(21);
	std::uniform_real_distribution<float> d(-4, 4);
	for (int k = 0; k < 50; k++) {
		const Vector3 p(d(rng), d(rng), d(rng));
		float best = 1e30f;
		for (int i = 0; i <= 200; i++) {
			for (int j = 0; i + j <= 200; j++) {
				const Vector3 q = skew.points[0] + (skew.points[1] - skew.points[0]) * (i / 200.0f) + (skew.points[2] - skew.points[0]) * (j / 200.0f);
				best = std::min(best, p.distance_to(q));
			}
		}
		EXPECT_NEAR(p.distance_to(skew.get_closest_point_to(p)), best, 2e-2f);
		EXPECT_LE(p.distance_to(skew.get_closest_point_to(p)), best + 1e-4f);
	}
}

TEST(Face3, ClosestPointOfDegenerateTriangleIsOnItsSides) {
	struct Case {
		Face3 face;
		Vector3 point, want;
	};
	const Case cases[] = {
		{ Face3(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 0, 0)), Vector3(1.5f, 3, 0), Vector3(1.5f, 0, 0) },
		{ Face3(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 4, 0)), Vector3(1, 5, 0), Vector3(0, 4, 0) },
		{ Face3(Vector3(1, 1, 1), Vector3(3, 1, 1), Vector3(3, 1, 1)), Vector3(2, 0, 1), Vector3(2, 1, 1) },
		{ Face3(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1)), Vector3(0, 0, 0), Vector3(1, 1, 1) },
	};
	for (const Case &c : cases) {
		const Vector3 got = c.face.get_closest_point_to(c.point);
		EXPECT_TRUE(got.is_finite());
		EXPECT_TRUE(near(got, c.want));
	}
}

TEST(Face3, RandomPointInsideStaysInside) {
	Math::seed(12345);
	const Face3 f(Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3));
	const Plane plane = f.get_plane();
	for (int i = 0; i < 200; i++) {
		const Vector3 p = f.random_point_inside();
		EXPECT_NEAR(plane.distance_to(p), 0.0f, 1e-5f);
		EXPECT_TRUE(near(f.get_closest_point_to(p), p, 1e-5f));
	}
}

float total_area(const Face3 *p_faces, int p_count) {
	float a = 0;
	for (int i = 0; i < p_count; i++) {
		a += p_faces[i].get_area();
	}
	return a;
}

TEST(Face3, SplitByPlane) {
	Face3 res[3];
	bool over[3];

	// Entirely above.
	ASSERT_EQ(TRI.split_by_plane(Plane(Vector3(0, 0, 1), -1), res, over), 1);
	EXPECT_TRUE(over[0]);

	// Cut through two edges: two faces on the side with two corners.
	const int n = TRI.split_by_plane(Plane(Vector3(1, 0, 0), 0.5f), res, over);
	ASSERT_EQ(n, 3);
	int above = 0;
	for (int i = 0; i < n; i++) {
		above += over[i];
		EXPECT_FALSE(res[i].is_degenerate());
		for (int k = 0; k < 3; k++) {
			const float x = res[i].points[k].x;
			EXPECT_TRUE(over[i] ? x >= 0.5f - 1e-6f : x <= 0.5f + 1e-6f) << i;
		}
	}
	EXPECT_EQ(above, 1);
	EXPECT_NEAR(total_area(res, n), TRI.get_area(), 1e-6f);
}

TEST(Face3, SplitThroughACornerOnThePlane) {
	Face3 res[3];
	bool over[3];
	// Corner 0 on the plane x = y, corner 1 below (over is y > x: no), corner
	// 2 above: one triangle per side, no repeated corner.
	{
		ErrorCapture errors;
		const int n = TRI.split_by_plane(Plane(Vector3(-1, 1, 0).normalized(), 0), res, over);
		ASSERT_EQ(n, 2);
		EXPECT_NE(over[0], over[1]);
		for (int i = 0; i < n; i++) {
			EXPECT_FALSE(res[i].is_degenerate()) << i;
		}
		EXPECT_NEAR(total_area(res, n), TRI.get_area(), 1e-6f);
		EXPECT_EQ(errors.count_reports(), 0);
	}
	// Corner 0 on the plane, the others above: the triangle itself only.
	{
		ErrorCapture errors;
		const int n = TRI.split_by_plane(Plane(Vector3(1, 1, 0).normalized(), 0), res, over);
		ASSERT_EQ(n, 1);
		EXPECT_TRUE(over[0]);
		EXPECT_NEAR(res[0].get_area(), TRI.get_area(), 1e-6f);
		EXPECT_EQ(errors.count_reports(), 0);
	}
	// An edge on the plane, the third corner below.
	{
		const int n = TRI.split_by_plane(Plane(Vector3(0, -1, 0), 0), res, over);
		ASSERT_EQ(n, 1);
		EXPECT_FALSE(over[0]);
	}
}

TEST(Face3, SplitRefusesDegenerateTriangles) {
	ErrorCapture errors;
	Face3 res[3];
	bool over[3];
	const Face3 flat(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
	EXPECT_EQ(flat.split_by_plane(Plane(Vector3(1, 0, 0), 0.5f), res, over), 0);
	EXPECT_TRUE(errors.contains("Condition \"is_degenerate()\" is true. Returning: 0"));
}

TEST(Face3, TextForm) {
	EXPECT_EQ(String(Face3(Vector3(1, 2, 3), Vector3(0, -0.5f, 3), Vector3(1.25f, 0, 0))), "(1.0, 2.0, 3.0), (0.0, -0.5, 3.0), (1.25, 0.0, 0.0)");
}

} // namespace
