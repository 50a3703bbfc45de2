#include "core/math/geometry_2d.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

Vector<Vector2> vec(std::initializer_list<Vector2> p_list) {
	Vector<Vector2> r;
	for (const Vector2 &v : p_list) {
		r.push_back(v);
	}
	return r;
}

std::vector<Vector2> all(const Vector<Vector2> &p_v) {
	return std::vector<Vector2>(p_v.ptr(), p_v.ptr() + p_v.size());
}

TEST(Geometry2D, ConvexHullSmallCases) {
	struct Case {
		const char *name;
		Vector<Vector2> points;
		std::vector<Vector2> want;
	};
	const Case cases[] = {
		{ "none", vec({}), {} },
		{ "one", vec({ Vector2(3, 4) }), { Vector2(3, 4) } },
		{ "two", vec({ Vector2(5, 1), Vector2(1, 2) }), { Vector2(1, 2), Vector2(5, 1), Vector2(1, 2) } },
		// Square corners plus the centre, shuffled: counter-clockwise from the
		// lowest x (then lowest y), closed with the first corner.
		{ "square and centre", vec({ Vector2(1, 1), Vector2(0, 1), Vector2(0.5f, 0.5f), Vector2(1, 0), Vector2(0, 0) }), { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0) } },
		// Points on the edges are dropped.
		{ "collinear on edges", vec({ Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(2, 2), Vector2(2, 1), Vector2(0, 2) }), { Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2), Vector2(0, 0) } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(all(Geometry2D::convex_hull(c.points)), c.want) << c.name;
	}
}

TEST(Geometry2D, ConvexHullOfRandomPointsContainsThemAll) {
	std::mt19937 rng(4);
	std::uniform_real_distribution<float> d(-10, 10);
	Vector<Vector2> pts;
	for (int i = 0; i < 300; i++) {
		pts.push_back(Vector2(d(rng), d(rng)));
	}
	const std::vector<Vector2> hull = all(Geometry2D::convex_hull(pts));
	ASSERT_GE(hull.size(), 4u);
	EXPECT_EQ(hull.front(), hull.back());
	for (size_t i = 0; i + 1 < hull.size(); i++) {
		const Vector2 edge = hull[i + 1] - hull[i];
		for (int k = 0; k < pts.size(); k++) {
			// Every point on the left of (or on) every edge: counter-clockwise.
			EXPECT_GE(edge.cross(pts[k] - hull[i]), -1e-4f);
		}
	}
}

TEST(Geometry2D, PointInPolygon) {
	const Vector<Vector2> square = vec({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	// An L shape: the notch is outside.
	const Vector<Vector2> ell = vec({ Vector2(0, 0), Vector2(3, 0), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3) });
	struct Case {
		const char *name;
		const Vector<Vector2> *polygon;
		Vector2 point;
		bool want;
	};
	const Case cases[] = {
		{ "centre", &square, Vector2(1, 1), true },
		{ "outside", &square, Vector2(3, 1), false },
		{ "on an edge", &square, Vector2(2, 1), true },
		{ "on a corner", &square, Vector2(0, 0), true },
		{ "below", &square, Vector2(1, -0.5f), false },
		{ "in the foot", &ell, Vector2(2.5f, 0.5f), true },
		{ "in the notch", &ell, Vector2(2, 2), false },
		{ "in the stem", &ell, Vector2(0.5f, 2.5f), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::is_point_in_polygon(c.point, *c.polygon), c.want) << c.name;
	}
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0.5f, 0), vec({ Vector2(0, 0), Vector2(1, 0) })));
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), vec({})));
}

} // namespace
