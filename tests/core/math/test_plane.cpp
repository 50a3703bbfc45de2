#include "core/math/plane.h"
#include "core/string/ustring.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float INFf = std::numeric_limits<float>::infinity();

TEST(Plane, PointQueries) {
	const Plane p(Vector3(0, 1, 0), 2);
	EXPECT_EQ(p.distance_to(Vector3(5, 3, 5)), 1.0f);
	EXPECT_EQ(p.distance_to(Vector3(5, -3, 5)), -5.0f);
	EXPECT_EQ(p.project(Vector3(5, 3, 5)), Vector3(5, 2, 5));
	EXPECT_EQ(p.get_center(), Vector3(0, 2, 0));
	EXPECT_TRUE(p.has_point(Vector3(0, 2.5f, 0), 0.5f)); // closed
	EXPECT_FALSE(p.has_point(Vector3(0, 2.5f, 0), 0.4f));
	EXPECT_TRUE(p.has_point(Vector3(7, 2, -7)));
	EXPECT_FALSE(p.is_point_over(Vector3(0, 2, 0))); // strict
	EXPECT_TRUE(p.is_point_over(Vector3(0, 2.001f, 0)));
	// A longer normal scales the distances.
	EXPECT_EQ(Plane(Vector3(0, 2, 0), 2).distance_to(Vector3(0, 3, 0)), 4.0f);
	EXPECT_EQ((-p).normal, Vector3(0, -1, 0));
	EXPECT_EQ((-p).d, -2.0f);
}

TEST(Plane, Normalize) {
	const struct {
		Plane in, out;
	} cases[] = {
		{ Plane(Vector3(0, 0, 2), 4), Plane(Vector3(0, 0, 1), 2) },
		{ Plane(Vector3(3, 4, 0), 10), Plane(Vector3(0.6f, 0.8f, 0), 2) },
		{ Plane(), Plane() },
		{ Plane(Vector3(), 5), Plane() }, // zero normal: the zero plane
	};
	for (const auto &c : cases) {
		const Plane n = c.in.normalized();
		EXPECT_TRUE(n.is_equal_approx(c.out)) << n.normal.x << " " << n.normal.y << " " << n.normal.z << " " << n.d;
		Plane m = c.in;
		m.normalize();
		EXPECT_TRUE(m.is_same(n));
	}
}

TEST(Plane, AnyPerpendicularNormal) {
	const struct {
		Vector3 normal, perpendicular;
	} cases[] = {
		{ Vector3(1, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(-1, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(0, 0, 1), Vector3(1, 0, 0) },
		{ Vector3(0, 1, 0), Vector3(1, 0, 0) },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(Plane(c.normal, 1).get_any_perpendicular_normal().is_equal_approx(c.perpendicular));
	}
	const Vector3 n = Vector3(1, 2, 3).normalized();
	const Vector3 perp = Plane(n, 0).get_any_perpendicular_normal();
	EXPECT_NEAR(perp.dot(n), 0.0f, 1e-6);
	EXPECT_NEAR(perp.length(), 1.0f, 1e-6);
	EXPECT_EQ(Plane().get_any_perpendicular_normal(), Vector3(1, 0, 0));
}

TEST(Plane, IntersectThree) {
	const Plane x(Vector3(1, 0, 0), 1), y(Vector3(0, 1, 0), 2), z(Vector3(0, 0, 1), 3);
	Vector3 point;
	ASSERT_TRUE(x.intersect_3(y, z, &point));
	EXPECT_TRUE(point.is_equal_approx(Vector3(1, 2, 3)));
	EXPECT_TRUE(x.intersect_3(y, z)); // no output wanted

	// Two parallel planes among three: no point, output untouched.
	Vector3 untouched(7, 7, 7);
	EXPECT_FALSE(x.intersect_3(Plane(Vector3(1, 0, 0), 5), z, &untouched));
	EXPECT_EQ(untouched, Vector3(7, 7, 7));
	// Three planes through one line.
	EXPECT_FALSE(x.intersect_3(Plane(Vector3(1, 1, 0).normalized(), 0), Plane(Vector3(0, 1, 0), 0), &untouched));

	// Tilted planes agree with the distances.
	const Plane a(Vector3(1, 1, 0).normalized(), 1), b(Vector3(0, 1, 1).normalized(), 2), c(Vector3(1, 0, 1).normalized(), -1);
	ASSERT_TRUE(a.intersect_3(b, c, &point));
	EXPECT_NEAR(a.distance_to(point), 0, 1e-5);
	EXPECT_NEAR(b.distance_to(point), 0, 1e-5);
	EXPECT_NEAR(c.distance_to(point), 0, 1e-5);
}

TEST(Plane, IntersectsRay) {
	const Plane p(Vector3(0, 1, 0), 0);
	const struct {
		Vector3 from, dir;
		bool hit;
		Vector3 point;
	} cases[] = {
		{ Vector3(1, 5, 2), Vector3(0, -1, 0), true, Vector3(1, 0, 2) },  // over, towards
		{ Vector3(1, 5, 2), Vector3(0, 1, 0), false, Vector3() },		  // over, away
		{ Vector3(1, -5, 2), Vector3(0, 1, 0), true, Vector3(1, 0, 2) },  // under, towards
		{ Vector3(1, 5, 2), Vector3(1, 0.000001f, 0), false, Vector3() }, // parallel
		{ Vector3(0, 2, 0), Vector3(1, -1, 0), true, Vector3(2, 0, 0) },
		{ Vector3(0, 0, 0), Vector3(0, 1, 0), true, Vector3(0, 0, 0) }, // starting on the plane
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto &c = cases[i];
		Vector3 point(9, 9, 9);
		EXPECT_EQ(p.intersects_ray(c.from, c.dir, &point), c.hit) << i;
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << i;
		} else {
			EXPECT_EQ(point, Vector3(9, 9, 9)) << i;
		}
	}
}

TEST(Plane, IntersectsSegment) {
	const Plane p(Vector3(0, 1, 0), 0);
	const struct {
		Vector3 begin, end;
		bool hit;
		Vector3 point;
	} cases[] = {
		{ Vector3(0, 1, 0), Vector3(0, -1, 0), true, Vector3(0, 0, 0) },
		{ Vector3(0, 2, 0), Vector3(0, 0, 0), true, Vector3(0, 0, 0) }, // ends on the plane
		{ Vector3(0, 0, 0), Vector3(0, 3, 0), true, Vector3(0, 0, 0) }, // begins on the plane
		{ Vector3(0, 2, 0), Vector3(0, 0.01f, 0), false, Vector3() },	// stops short
		{ Vector3(0, 2, 0), Vector3(0, 1, 0), false, Vector3() },
		{ Vector3(0, 1, 0), Vector3(5, 1, 0), false, Vector3() }, // parallel
		{ Vector3(-2, 1, 0), Vector3(2, -3, 0), true, Vector3(-1, 0, 0) },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto &c = cases[i];
		Vector3 point(9, 9, 9);
		EXPECT_EQ(p.intersects_segment(c.begin, c.end, &point), c.hit) << i;
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << i;
		}
	}
}

TEST(Plane, Comparisons) {
	const Plane p(Vector3(0, 1, 0), 5);
	EXPECT_TRUE(p.is_equal_approx_any_side(-p));
	EXPECT_FALSE(p.is_equal_approx(-p));
	EXPECT_TRUE(p.is_equal_approx(Plane(Vector3(0, 1.000001f, 0), 5.00001f)));
	EXPECT_FALSE(p.is_equal_approx_any_side(Plane(Vector3(0, -1, 0), 5)));
	const Plane n(Vector3(0, 1, 0), NaNf);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_FALSE(Plane(Vector3(INFf, 0, 0), 0).is_finite());
	EXPECT_TRUE(p.is_finite());
}

TEST(Plane, TextForm) {
	// The distance has no trailing ".0"; the normal's components do.
	EXPECT_EQ(String(Plane(Vector3(0, 1, 0), 5)), "[N: (0.0, 1.0, 0.0), D: 5]");
	EXPECT_EQ(String(Plane(Vector3(1, 0, 0), -2.5f)), "[N: (1.0, 0.0, 0.0), D: -2.5]");
}

} // namespace
