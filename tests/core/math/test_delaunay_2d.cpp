#include "core/math/delaunay_2d.h"
#include "core/math/geometry_2d.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

Vector<Vector2> points_of(const std::vector<Vector2> &p_pts) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_pts) {
		v.push_back(p);
	}
	return v;
}

double area2(const Vector2 &a, const Vector2 &b, const Vector2 &c) {
	return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Area of the convex hull (monotone chain), computed independently.
double hull_area(std::vector<Vector2> p_pts) {
	std::sort(p_pts.begin(), p_pts.end(), [](const Vector2 &a, const Vector2 &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
	std::vector<Vector2> h(2 * p_pts.size());
	size_t k = 0;
	for (size_t i = 0; i < p_pts.size(); i++) {
		while (k >= 2 && area2(h[k - 2], h[k - 1], p_pts[i]) <= 0) {
			k--;
		}
		h[k++] = p_pts[i];
	}
	for (size_t i = p_pts.size() - 1, t = k + 1; i > 0; i--) {
		while (k >= t && area2(h[k - 2], h[k - 1], p_pts[i - 1]) <= 0) {
			k--;
		}
		h[k++] = p_pts[i - 1];
	}
	double a = 0;
	for (size_t i = 0; i + 1 < k; i++) {
		a += double(h[i].x) * h[i + 1].y - double(h[i + 1].x) * h[i].y;
	}
	return a / 2;
}

// Strictly inside the circumcircle of (a, b, c), in double precision.
double incircle(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
	if (area2(a, b, c) < 0) {
		std::swap(b, c);
	}
	const double adx = a.x - d.x, ady = a.y - d.y;
	const double bdx = b.x - d.x, bdy = b.y - d.y;
	const double cdx = c.x - d.x, cdy = c.y - d.y;
	return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

} // namespace

TEST(Delaunay2D, SmallInputs) {
	for (int n = 0; n < 3; n++) {
		std::vector<Vector2> pts(n, Vector2(1, 1));
		for (int i = 0; i < n; i++) {
			pts[i] = Vector2(float(i), float(i * i));
		}
		EXPECT_TRUE(Geometry2D::triangulate_delaunay(points_of(pts)).is_empty()) << n;
	}
	const Vector<int> one = Geometry2D::triangulate_delaunay(points_of({ { 0, 0 }, { 1, 0 }, { 0, 1 } }));
	ASSERT_EQ(one.size(), 3);
	std::vector<int> sorted(one.ptr(), one.ptr() + 3);
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(sorted, (std::vector<int> { 0, 1, 2 }));

	// All points equal: the enclosing triangle itself is degenerate.
	EXPECT_TRUE(Geometry2D::triangulate_delaunay(points_of({ { 2, 2 }, { 2, 2 }, { 2, 2 } })).is_empty());
}

TEST(Delaunay2D, SquareGivesTwoTrianglesCoveringIt) {
	const std::vector<Vector2> sq = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
	const Vector<int> idx = Geometry2D::triangulate_delaunay(points_of(sq));
	ASSERT_EQ(idx.size(), 6);
	double sum = 0;
	for (int t = 0; t < 2; t++) {
		sum += std::abs(area2(sq[idx[3 * t]], sq[idx[3 * t + 1]], sq[idx[3 * t + 2]])) / 2;
	}
	EXPECT_DOUBLE_EQ(sum, 1.0);
}

// Random sets: every circumcircle empty, no flat triangle, indices in range,
// areas adding up to the convex hull's.
TEST(Delaunay2D, RandomSetsAreDelaunay) {
	std::mt19937 rng(4242);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	for (int round = 0; round < 10; round++) {
		std::vector<Vector2> pts;
		const int n = 10 + round * 8;
		for (int i = 0; i < n; i++) {
			pts.push_back(Vector2(coord(rng), coord(rng)));
		}
		const Vector<BowyerWatson2D::CircumTriangle> tris = BowyerWatson2D::build_triangles(points_of(pts));
		double sum = 0;
		for (int64_t t = 0; t < tris.size(); t++) {
			const int *ix = tris[t].points;
			for (int k = 0; k < 3; k++) {
				ASSERT_GE(ix[k], 0);
				ASSERT_LT(ix[k], n);
			}
			const double a = std::abs(area2(pts[ix[0]], pts[ix[1]], pts[ix[2]])) / 2;
			EXPECT_GT(a, 0);
			sum += a;
			for (int p = 0; p < n; p++) {
				if (p == ix[0] || p == ix[1] || p == ix[2]) {
					continue;
				}
				EXPECT_LE(incircle(pts[ix[0]], pts[ix[1]], pts[ix[2]], pts[p]), 1e-3) << round << " t" << t << " p" << p;
			}
		}
		EXPECT_NEAR(sum, hull_area(pts), 1e-3 * hull_area(pts)) << round;
	}
}

TEST(Delaunay2D, CollinearAndDuplicatePoints) {
	// Collinear runs make no flat triangle in the result.
	const std::vector<Vector2> pts = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 1.5f, 1 } };
	const Vector<int> idx = Geometry2D::triangulate_delaunay(points_of(pts));
	ASSERT_EQ(idx.size() % 3, 0);
	ASSERT_FALSE(idx.is_empty());
	double sum = 0;
	for (int64_t t = 0; t < idx.size() / 3; t++) {
		const double a = std::abs(area2(pts[idx[3 * t]], pts[idx[3 * t + 1]], pts[idx[3 * t + 2]])) / 2;
		EXPECT_GT(a, 0);
		sum += a;
	}
	EXPECT_NEAR(sum, 1.5, 1e-6);

	// A point equal to an earlier one opens no cavity and is in no triangle.
	const Vector<int> dup = Geometry2D::triangulate_delaunay(points_of({ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 0 } }));
	ASSERT_EQ(dup.size(), 3);
	for (int i = 0; i < 3; i++) {
		EXPECT_NE(dup[i], 3);
	}
}

// A point just above the base of a triangle: the flat triangle under it has a
// circle far larger than the points' extent, which a finite enclosing
// triangle would reach into and drop from the hull.
TEST(Delaunay2D, NearlyFlatHullTrianglesAreKept) {
	for (float eps : { 0.05f, 0.005f, 0.001f, 0.0001f }) {
		const std::vector<Vector2> pts = { { 0, 0 }, { 10, 0 }, { 5, 3 }, { 5, eps } };
		const Vector<int> idx = Geometry2D::triangulate_delaunay(points_of(pts));
		double sum = 0;
		for (int64_t t = 0; t < idx.size() / 3; t++) {
			sum += std::abs(area2(pts[idx[3 * t]], pts[idx[3 * t + 1]], pts[idx[3 * t + 2]])) / 2;
		}
		EXPECT_EQ(idx.size(), 9) << eps;
		EXPECT_NEAR(sum, 15.0, 1e-9) << eps;
	}
}

// Grid points put later points exactly on the limit lines of triangles with
// two enclosing corners (rows and columns through earlier points); the
// result must still cover the grid's square exactly once.
TEST(Delaunay2D, GridsAreCoveredOnce) {
	for (int size = 2; size <= 6; size++) {
		std::vector<Vector2> pts;
		for (int y = 0; y < size; y++) {
			for (int x = 0; x < size; x++) {
				pts.push_back(Vector2(float(x), float(y)));
			}
		}
		for (int order = 0; order < 2; order++) {
			if (order == 1) {
				std::mt19937 rng(size);
				std::shuffle(pts.begin(), pts.end(), rng);
			}
			const Vector<int> idx = Geometry2D::triangulate_delaunay(points_of(pts));
			double sum = 0;
			for (int64_t t = 0; t < idx.size() / 3; t++) {
				const double a = std::abs(area2(pts[idx[3 * t]], pts[idx[3 * t + 1]], pts[idx[3 * t + 2]])) / 2;
				EXPECT_GT(a, 0);
				sum += a;
			}
			EXPECT_EQ(idx.size() / 3, 2 * (size - 1) * (size - 1)) << size << " " << order;
			EXPECT_DOUBLE_EQ(sum, double((size - 1) * (size - 1))) << size << " " << order;
		}
	}
}
