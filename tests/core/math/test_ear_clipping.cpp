#include "core/math/ear_clipping.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

Vector<Vector2> contour(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

std::vector<int> to_std(const Vector<int> &p_v) {
	return std::vector<int>(p_v.ptr(), p_v.ptr() + p_v.size());
}

double tri_area(const Vector2 &a, const Vector2 &b, const Vector2 &c) {
	return ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
}

} // namespace

TEST(EarClipping, KnownTriangulations) {
	struct Case {
		const char *name;
		Vector<Vector2> points;
		std::vector<int> indices;
	};
	const Case cases[] = {
		{ "ccw triangle", contour({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), { 2, 0, 1 } },
		{ "cw triangle", contour({ { 0, 0 }, { 0, 1 }, { 1, 0 } }), { 0, 2, 1 } },
		{ "square", contour({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }), { 3, 0, 1, 1, 2, 3 } },
		{ "repeated corner", contour({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 1 }, { 0, 1 } }), { 4, 0, 1, 1, 2, 3, 3, 4, 1 } },
	};
	for (const Case &c : cases) {
		Vector<int> out;
		EXPECT_TRUE(EarClipping::triangulate(c.points, out)) << c.name;
		EXPECT_EQ(to_std(out), c.indices) << c.name;
	}
}

TEST(EarClipping, FailuresLeaveTheOutputAsItWas) {
	Vector<int> out;
	out.push_back(42);
	// Too few corners.
	EXPECT_FALSE(EarClipping::triangulate(contour({ { 0, 0 }, { 1, 0 } }), out));
	EXPECT_FALSE(EarClipping::triangulate(Vector<Vector2>(), out));
	// Bow-tie: one triangle would be found before the pass gets stuck.
	EXPECT_FALSE(EarClipping::triangulate(contour({ { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } }), out));
	// All corners on one line: no area, so no flat "success".
	EXPECT_FALSE(EarClipping::triangulate(contour({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), out));
	EXPECT_FALSE(EarClipping::triangulate(contour({ { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 } }), out));
	EXPECT_EQ(to_std(out), (std::vector<int> { 42 }));

	// Success appends after what is there.
	EXPECT_TRUE(EarClipping::triangulate(contour({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), out));
	EXPECT_EQ(to_std(out), (std::vector<int> { 42, 2, 0, 1 }));
}

TEST(EarClipping, SignedArea) {
	EXPECT_FLOAT_EQ(EarClipping::signed_area(contour({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } })), 1.0f);
	EXPECT_FLOAT_EQ(EarClipping::signed_area(contour({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } })), -1.0f);
	EXPECT_EQ(EarClipping::signed_area(Vector<Vector2>()), 0.0f);
}

TEST(EarClipping, PointInTriangleStrictAndRelaxed) {
	const Vector2 a(0, 0), b(2, 0), c(0, 2);
	EXPECT_TRUE(EarClipping::point_in_triangle(a, b, c, Vector2(1, 0), false));
	EXPECT_FALSE(EarClipping::point_in_triangle(a, b, c, Vector2(1, 0), true));
	EXPECT_TRUE(EarClipping::point_in_triangle(a, b, c, Vector2(0.5f, 0.5f), true));
	EXPECT_FALSE(EarClipping::point_in_triangle(a, b, c, Vector2(2, 2), false));
}

// Random star polygons in both windings: n - 2 triangles, each
// counter-clockwise, summing to the polygon's area.
TEST(EarClipping, RandomStarsCoverTheirArea) {
	std::mt19937 rng(2024);
	std::uniform_real_distribution<float> radius(0.2f, 1.0f);
	for (int round = 0; round < 60; round++) {
		const int n = 3 + round % 30;
		Vector<Vector2> pts;
		for (int i = 0; i < n; i++) {
			const double a = 2 * M_PI * i / n;
			const float r = radius(rng);
			pts.push_back(Vector2(float(r * std::cos(a)), float(r * std::sin(a))));
		}
		if (round % 2) {
			pts.reverse();
		}
		Vector<int> out;
		ASSERT_TRUE(EarClipping::triangulate(pts, out)) << round;
		ASSERT_EQ(out.size(), 3 * (n - 2));
		double sum = 0;
		for (int t = 0; t < n - 2; t++) {
			const double area = tri_area(pts[out[3 * t]], pts[out[3 * t + 1]], pts[out[3 * t + 2]]);
			EXPECT_GT(area, 0) << round;
			sum += area;
		}
		EXPECT_NEAR(sum, std::abs(EarClipping::signed_area(pts)), 1e-4) << round;
	}
}
