#include "core/math/geometry_2d.h"

#include "tests/core/math/report_recorder.h"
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

namespace {

using Path = Vector<Point2>;
using Paths = Vector<Vector<Point2>>;

Path path(std::initializer_list<Point2> p_points) {
	Path p;
	for (const Point2 &q : p_points) {
		p.push_back(q);
	}
	return p;
}

Path reversed(Path p) {
	p.reverse();
	return p;
}

double area(const Path &p) {
	double a = 0;
	for (int64_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
		a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
	}
	return a / 2;
}

bool convex_ccw(const Path &p) {
	for (int64_t i = 0; i < p.size(); i++) {
		const Point2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
		if ((double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x) < 0) {
			return false;
		}
	}
	return true;
}

Vector<Size2i> sizes(std::initializer_list<Size2i> p_sizes) {
	Vector<Size2i> v;
	for (const Size2i &s : p_sizes) {
		v.push_back(s);
	}
	return v;
}

} // namespace

TEST(Geometry2DDecompose, ConvexPieces) {
	const Path quad = path({ { 0, 0 }, { 2, 0 }, { 3, 2 }, { 0, 1 } });
	const Paths one = Geometry2D::decompose_polygon_in_convex(quad);
	ASSERT_EQ(one.size(), 1);
	EXPECT_EQ(one[0], quad);
	// Clockwise input comes back counter-clockwise.
	const Paths flipped = Geometry2D::decompose_polygon_in_convex(reversed(quad));
	ASSERT_EQ(flipped.size(), 1);
	EXPECT_GT(area(flipped[0]), 0);

	const Path l_shape = path({ { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } });
	for (const Path &input : { l_shape, reversed(l_shape) }) {
		const Paths pieces = Geometry2D::decompose_polygon_in_convex(input);
		ASSERT_GE(pieces.size(), 2);
		double sum = 0;
		for (int64_t i = 0; i < pieces.size(); i++) {
			EXPECT_TRUE(convex_ccw(pieces[i]));
			sum += area(pieces[i]);
		}
		EXPECT_DOUBLE_EQ(sum, 3.0);
	}

	// Outline and hole, each in either winding.
	const Path outer = path({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } });
	const Path hole = path({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } });
	for (int variant = 0; variant < 4; variant++) {
		Paths outlines, holes;
		outlines.push_back(variant & 1 ? reversed(outer) : outer);
		holes.push_back(variant & 2 ? reversed(hole) : hole);
		const Paths pieces = Geometry2D::decompose_many_polygons_in_convex(outlines, holes);
		ASSERT_FALSE(pieces.is_empty()) << variant;
		double sum = 0;
		for (int64_t i = 0; i < pieces.size(); i++) {
			EXPECT_TRUE(convex_ccw(pieces[i])) << variant;
			sum += area(pieces[i]);
		}
		EXPECT_DOUBLE_EQ(sum, 12.0) << variant;
	}
}

TEST(Geometry2DDecompose, FailureIsReportedWithEmptyResult) {
	ReportRecorder recorder;
	ErrorCapture errors;
	EXPECT_TRUE(Geometry2D::decompose_polygon_in_convex(path({ { 0, 0 }, { 1, 1 } })).is_empty());
	ASSERT_EQ(recorder.reports.size(), 1u);
	EXPECT_EQ(recorder.reports[0].error, "Convex decomposing failed!");
	EXPECT_EQ(recorder.reports[0].function, "decompose_many_polygons_in_convex");
	EXPECT_EQ(ReportRecorder::stem(recorder.reports[0].file), "core/math/geometry_2d");
}

TEST(Geometry2DAtlas, MakeAtlasChoosesTheSquarestTrial) {
	Vector<Point2i> positions;
	Size2i size;
	Geometry2D::make_atlas(sizes({ { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 } }), positions, size);
	EXPECT_EQ(size, Size2i(4, 4));
	ASSERT_EQ(positions.size(), 4);
	// Four distinct 2x2 cells of the 4x4 atlas.
	std::vector<Point2i> seen;
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(positions[i].x % 2, 0);
		EXPECT_EQ(positions[i].y % 2, 0);
		EXPECT_LT(positions[i].x, 4);
		EXPECT_LT(positions[i].y, 4);
		for (const Point2i &p : seen) {
			EXPECT_NE(p, positions[i]);
		}
		seen.push_back(positions[i]);
	}

	Geometry2D::make_atlas(sizes({ { 3, 5 } }), positions, size);
	EXPECT_EQ(size, Size2i(3, 5));
	ASSERT_EQ(positions.size(), 1);
	EXPECT_EQ(positions[0], Point2i(0, 0));
}

// Random rectangles: no two placed rectangles overlap, and all lie within
// the reported size.
TEST(Geometry2DAtlas, MakeAtlasRandomRectanglesDoNotOverlap) {
	std::mt19937 rng(31337);
	std::uniform_int_distribution<int> dim(1, 40);
	for (int round = 0; round < 10; round++) {
		Vector<Size2i> rects;
		for (int i = 0; i < 30 + round * 10; i++) {
			rects.push_back(Size2i(dim(rng), dim(rng)));
		}
		Vector<Point2i> pos;
		Size2i size;
		Geometry2D::make_atlas(rects, pos, size);
		ASSERT_EQ(pos.size(), rects.size());
		for (int64_t i = 0; i < rects.size(); i++) {
			EXPECT_GE(pos[i].x, 0);
			EXPECT_GE(pos[i].y, 0);
			EXPECT_LE(pos[i].x + rects[i].x, size.x);
			EXPECT_LE(pos[i].y + rects[i].y, size.y);
			for (int64_t j = 0; j < i; j++) {
				const bool apart = pos[i].x + rects[i].x <= pos[j].x || pos[j].x + rects[j].x <= pos[i].x ||
						pos[i].y + rects[i].y <= pos[j].y || pos[j].y + rects[j].y <= pos[i].y;
				EXPECT_TRUE(apart) << round << ": " << i << " and " << j;
			}
		}
	}
}

TEST(Geometry2DAtlas, MakeAtlasRefusesInvalidInput) {
	struct Case {
		Vector<Size2i> rects;
		const char *error;
	};
	const Case cases[] = {
		{ Vector<Size2i>(), "Condition \"p_rects.is_empty()\" is true." },
		{ sizes({ { 2, 2 }, { 0, 3 } }), "Condition \"p_rects[i].width <= 0\" is true." },
		{ sizes({ { 2, -1 } }), "Condition \"p_rects[i].height <= 0\" is true." },
		// Wider than any trial: reported instead of choosing from nothing.
		{ sizes({ { 5000, 1 } }), "Condition \"widest > (1 << (ATLAS_TRIAL_COUNT - 1))\" is true." },
	};
	for (const Case &c : cases) {
		Vector<Point2i> positions;
		positions.push_back(Point2i(7, 7));
		Size2i size(9, 9);
		ReportRecorder recorder;
		ErrorCapture errors;
		Geometry2D::make_atlas(c.rects, positions, size);
		ASSERT_EQ(recorder.reports.size(), 1u) << c.error;
		EXPECT_EQ(recorder.reports[0].error, c.error);
		EXPECT_EQ(positions.size(), 1);
		EXPECT_EQ(positions[0], Point2i(7, 7));
		EXPECT_EQ(size, Size2i(9, 9));
	}
}

TEST(Geometry2DAtlas, SkylinePacking) {
	Vector<Vector2i> two;
	two.push_back(Vector2i(4, 4));
	two.push_back(Vector2i(4, 4));
	const Vector<Vector3i> r = Geometry2D::skyline_pack_rects(two, Size2i(4, 4));
	ASSERT_EQ(r.size(), 2);
	const Vector3i unpacked(2147483647, 2147483647, 0);
	EXPECT_TRUE((r[0] == Vector3i(0, 0, 1) && r[1] == unpacked) || (r[1] == Vector3i(0, 0, 1) && r[0] == unpacked));

	// Zero-size rectangles count as packed at the origin.
	Vector<Vector2i> zero;
	zero.push_back(Vector2i(0, 3));
	EXPECT_EQ(Geometry2D::skyline_pack_rects(zero, Size2i(4, 4))[0], Vector3i(0, 0, 1));

	// Random sizes: packed ones lie inside the atlas and do not overlap.
	std::mt19937 rng(5);
	std::uniform_int_distribution<int> dim(1, 30);
	Vector<Vector2i> many;
	for (int i = 0; i < 80; i++) {
		many.push_back(Vector2i(dim(rng), dim(rng)));
	}
	const Vector<Vector3i> packed = Geometry2D::skyline_pack_rects(many, Size2i(128, 128));
	ASSERT_EQ(packed.size(), many.size());
	int packed_count = 0;
	for (int64_t i = 0; i < many.size(); i++) {
		if (!packed[i].z) {
			EXPECT_EQ(packed[i], unpacked);
			continue;
		}
		packed_count++;
		EXPECT_LE(packed[i].x + many[i].x, 128);
		EXPECT_LE(packed[i].y + many[i].y, 128);
		for (int64_t j = 0; j < i; j++) {
			if (!packed[j].z) {
				continue;
			}
			const bool apart = packed[i].x + many[i].x <= packed[j].x || packed[j].x + many[j].x <= packed[i].x ||
					packed[i].y + many[i].y <= packed[j].y || packed[j].y + many[j].y <= packed[i].y;
			EXPECT_TRUE(apart) << i << " and " << j;
		}
	}
	EXPECT_GT(packed_count, 10);

	// Negative sizes are reported and left unpacked; the others still pack.
	Vector<Vector2i> mixed;
	mixed.push_back(Vector2i(-2, 3));
	mixed.push_back(Vector2i(2, 2));
	{
		ErrorCapture errors;
		const Vector<Vector3i> r_mixed = Geometry2D::skyline_pack_rects(mixed, Size2i(4, 4));
		EXPECT_EQ(errors.count_reports(), 1u);
		ASSERT_EQ(r_mixed.size(), 2);
		EXPECT_EQ(r_mixed[0], unpacked);
		EXPECT_EQ(r_mixed[1], Vector3i(0, 0, 1));
	}

	// The packer divides by the atlas width: 0 or less is refused.
	for (int width : { 0, -3 }) {
		ReportRecorder recorder;
		ErrorCapture errors;
		EXPECT_TRUE(Geometry2D::skyline_pack_rects(two, Size2i(width, 4)).is_empty());
		ASSERT_EQ(recorder.reports.size(), 1u);
		EXPECT_EQ(recorder.reports[0].error, "Condition \"p_atlas_size.x <= 0\" is true. Returning: result");
	}
}
