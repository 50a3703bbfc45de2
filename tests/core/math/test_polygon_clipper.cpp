#include "core/math/geometry_2d.h"
#include "core/math/polygon_clipper.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The clipping library's results agree with the described operations
// geometrically, not vertex for vertex: these tests compare areas, ring
// counts, orientation and containment.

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

Path rect(float x0, float y0, float x1, float y1) {
	return path({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } });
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

double total_area(const Paths &ps) {
	double a = 0;
	for (int64_t i = 0; i < ps.size(); i++) {
		a += area(ps[i]);
	}
	return a;
}

double length(const Path &p) {
	double l = 0;
	for (int64_t i = 1; i < p.size(); i++) {
		l += std::hypot(double(p[i].x) - p[i - 1].x, double(p[i].y) - p[i - 1].y);
	}
	return l;
}

bool inside(const Path &p, Point2 q) {
	bool in = false;
	for (int64_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
		if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
			in = !in;
		}
	}
	return in;
}

// Filled under the even-odd reading of all rings.
bool covered(const Paths &ps, Point2 q) {
	int n = 0;
	for (int64_t i = 0; i < ps.size(); i++) {
		n += inside(ps[i], q) ? 1 : 0;
	}
	return n % 2 == 1;
}

int count_negative(const Paths &ps) {
	int n = 0;
	for (int64_t i = 0; i < ps.size(); i++) {
		n += area(ps[i]) < 0 ? 1 : 0;
	}
	return n;
}

} // namespace

TEST(PolygonClipper, TwoPolygonBooleans) {
	const Path a = rect(0, 0, 2, 2);
	const Path b = rect(1, 1, 3, 3);

	const Paths disjoint = Geometry2D::merge_polygons(a, rect(5, 5, 6, 6));
	EXPECT_EQ(disjoint.size(), 2);
	EXPECT_NEAR(total_area(disjoint), 5.0, 1e-4);

	const Paths merged = Geometry2D::merge_polygons(a, b);
	ASSERT_EQ(merged.size(), 1);
	EXPECT_NEAR(area(merged[0]), 7.0, 1e-4);
	EXPECT_TRUE(covered(merged, Point2(2.5f, 2.5f)));
	EXPECT_FALSE(covered(merged, Point2(2.5f, 0.5f)));

	const Paths clipped = Geometry2D::clip_polygons(a, b);
	ASSERT_EQ(clipped.size(), 1);
	EXPECT_NEAR(area(clipped[0]), 3.0, 1e-4);
	EXPECT_FALSE(covered(clipped, Point2(1.5f, 1.5f)));

	const Paths intersected = Geometry2D::intersect_polygons(a, b);
	ASSERT_EQ(intersected.size(), 1);
	EXPECT_NEAR(area(intersected[0]), 1.0, 1e-4);
	EXPECT_TRUE(covered(intersected, Point2(1.5f, 1.5f)));

	const Paths excluded = Geometry2D::exclude_polygons(a, b);
	EXPECT_EQ(excluded.size(), 2);
	EXPECT_NEAR(total_area(excluded), 6.0, 1e-4);
	EXPECT_FALSE(covered(excluded, Point2(1.5f, 1.5f)));
	EXPECT_TRUE(covered(excluded, Point2(0.5f, 0.5f)));
	EXPECT_TRUE(covered(excluded, Point2(2.5f, 2.5f)));

	// A square with a smaller one cut out: an outline and a negative hole.
	const Paths ring = Geometry2D::clip_polygons(rect(0, 0, 4, 4), rect(1, 1, 3, 3));
	ASSERT_EQ(ring.size(), 2);
	EXPECT_EQ(count_negative(ring), 1);
	EXPECT_NEAR(total_area(ring), 12.0, 1e-4);
	EXPECT_FALSE(covered(ring, Point2(2, 2)));
	EXPECT_TRUE(covered(ring, Point2(0.5f, 2)));

	// Fractional coordinates survive the integer scaling closely.
	const Paths fine = Geometry2D::intersect_polygons(rect(0.1f, 0.1f, 0.3f, 0.3f), rect(0.2f, 0.2f, 0.4f, 0.4f));
	ASSERT_EQ(fine.size(), 1);
	EXPECT_NEAR(area(fine[0]), 0.01, 1e-5);

	// Degenerate paths go to the library as they are.
	const Paths with_empty = Geometry2D::merge_polygons(Path(), a);
	ASSERT_EQ(with_empty.size(), 1);
	EXPECT_NEAR(area(with_empty[0]), 4.0, 1e-4);
	EXPECT_TRUE(Geometry2D::intersect_polygons(path({ { 0, 0 }, { 1, 1 } }), a).is_empty());
	EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(path({ { 1, 1 } }), a).is_empty());

	// An operation value outside the enumeration acts as union.
	const Paths fallback = Geometry2D::_polygon_boolean(Geometry2D::PolyBooleanOperation(7), a, b);
	ASSERT_EQ(fallback.size(), 1);
	EXPECT_NEAR(area(fallback[0]), 7.0, 1e-4);
}

TEST(PolygonClipper, PolylinesAgainstPolygon) {
	const Path square = rect(0, 0, 2, 2);
	const Path line = path({ { -1, 1 }, { 3, 1 } });

	const Paths in = Geometry2D::intersect_polyline_with_polygon(line, square);
	ASSERT_EQ(in.size(), 1);
	EXPECT_NEAR(length(in[0]), 2.0, 1e-4);
	const float mid_x = (in[0][0].x + in[0][in[0].size() - 1].x) / 2;
	EXPECT_NEAR(mid_x, 1.0, 1e-4);

	const Paths out = Geometry2D::clip_polyline_with_polygon(line, square);
	ASSERT_EQ(out.size(), 2);
	EXPECT_NEAR(length(out[0]) + length(out[1]), 2.0, 1e-4);
	for (int i = 0; i < 2; i++) {
		EXPECT_FALSE(inside(square, (out[i][0] + out[i][out[i].size() - 1]) / 2));
	}

	const Path inner = path({ { 0.5f, 0.5f }, { 1.5f, 0.5f }, { 1.5f, 1.5f } });
	const Paths whole = Geometry2D::intersect_polyline_with_polygon(inner, square);
	ASSERT_EQ(whole.size(), 1);
	EXPECT_NEAR(length(whole[0]), 2.0, 1e-4);
	EXPECT_EQ(whole[0].size(), 3);
	EXPECT_TRUE(Geometry2D::clip_polyline_with_polygon(inner, square).is_empty());
}

TEST(PolygonClipper, Offsets) {
	const Path unit = rect(0, 0, 1, 1);
	const Paths miter = Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_MITER);
	const Paths round = Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_ROUND);
	const Paths square = Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_SQUARE);
	ASSERT_EQ(miter.size(), 1);
	ASSERT_EQ(round.size(), 1);
	ASSERT_EQ(square.size(), 1);
	// Sharp corners: the 3x3 square. Arcs: 1 + 4 + pi, closely, as the arc
	// tolerance is a quarter of a scaled unit.
	EXPECT_NEAR(area(miter[0]), 9.0, 1e-4);
	EXPECT_NEAR(area(round[0]), 5.0 + M_PI, 1e-3);
	EXPECT_GT(round[0].size(), 1000);
	// Square corners are cut off: between the arcs and the sharp corners.
	EXPECT_GT(area(square[0]), area(round[0]) + 0.01);
	EXPECT_LT(area(square[0]), 9.0 - 0.01);
	EXPECT_TRUE(covered(square, Point2(-0.5f, 0.5f)));
	EXPECT_FALSE(covered(square, Point2(-0.95f, -0.95f)));

	// A join value outside the enumeration acts as square.
	const Paths fallback = Geometry2D::offset_polygon(unit, 1, Geometry2D::PolyJoinType(5));
	ASSERT_EQ(fallback.size(), 1);
	EXPECT_NEAR(area(fallback[0]), area(square[0]), 1e-6);

	// Shrinking: by a bit, and past nothing.
	const Paths shrunk = Geometry2D::offset_polygon(rect(0, 0, 4, 4), -1, Geometry2D::JOIN_MITER);
	ASSERT_EQ(shrunk.size(), 1);
	EXPECT_NEAR(area(shrunk[0]), 4.0, 1e-4);
	EXPECT_TRUE(Geometry2D::offset_polygon(unit, -1).is_empty());

	// Delta 0 gives the input back.
	const Paths same = Geometry2D::offset_polygon(unit, 0);
	ASSERT_EQ(same.size(), 1);
	EXPECT_EQ(same[0], unit);

	// A two-point line with round ends becomes a stadium.
	const Paths stadium = Geometry2D::offset_polyline(path({ { 0, 0 }, { 10, 0 } }), 1, Geometry2D::JOIN_ROUND, Geometry2D::END_ROUND);
	ASSERT_EQ(stadium.size(), 1);
	EXPECT_NEAR(area(stadium[0]), 20.0 + M_PI, 1e-3);
	const Paths butt = Geometry2D::offset_polyline(path({ { 0, 0 }, { 10, 0 } }), 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT);
	ASSERT_EQ(butt.size(), 1);
	EXPECT_NEAR(area(butt[0]), 20.0, 1e-4);

	// An end value outside the enumeration treats the path as a polygon.
	const Paths as_polygon = Geometry2D::offset_polyline(unit, 1, Geometry2D::JOIN_MITER, Geometry2D::PolyEndType(9));
	ASSERT_EQ(as_polygon.size(), 1);
	EXPECT_NEAR(area(as_polygon[0]), 9.0, 1e-4);

	ErrorCapture errors;
	ReportRecorder recorder;
	EXPECT_TRUE(Geometry2D::offset_polyline(path({ { 0, 0 }, { 10, 0 } }), 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_POLYGON).is_empty());
	ASSERT_EQ(recorder.reports.size(), 1u);
	EXPECT_EQ(recorder.reports[0].error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(recorder.reports[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_EQ(ReportRecorder::stem(recorder.reports[0].file), "core/math/geometry_2d");
}

TEST(PolygonClipper, MergePolygonList) {
	struct Case {
		const char *name;
		Paths input;
		int outlines;
		int holes;
		double area;
	};
	Paths overlapping;
	overlapping.push_back(rect(0, 0, 2, 2));
	overlapping.push_back(rect(1, 1, 3, 3));
	Paths opposite;
	opposite.push_back(rect(0, 0, 4, 4));
	opposite.push_back(reversed(rect(1, 1, 3, 3)));
	Paths same_way;
	same_way.push_back(rect(0, 0, 4, 4));
	same_way.push_back(rect(1, 1, 3, 3));
	const Case cases[] = {
		{ "overlapping", overlapping, 1, 0, 7.0 },
		{ "opposite windings cancel", opposite, 1, 1, 12.0 },
		{ "same winding stays filled", same_way, 1, 0, 16.0 },
		{ "empty", Paths(), 0, 0, 0.0 },
	};
	for (const Case &c : cases) {
		Paths outlines, holes;
		outlines.push_back(rect(9, 9, 10, 10)); // Replaced, not appended to.
		Geometry2D::merge_polygon_list(c.input, outlines, holes);
		EXPECT_EQ(outlines.size(), c.outlines) << c.name;
		EXPECT_EQ(holes.size(), c.holes) << c.name;
		EXPECT_EQ(count_negative(outlines), 0) << c.name;
		EXPECT_EQ(count_negative(holes), c.holes) << c.name;
		EXPECT_NEAR(total_area(outlines) + total_area(holes), c.area, 1e-3) << c.name;
	}

	// The input vector may be an output too.
	Paths shared = overlapping;
	Paths holes;
	Geometry2D::merge_polygon_list(shared, shared, holes);
	ASSERT_EQ(shared.size(), 1);
	EXPECT_NEAR(area(shared[0]), 7.0, 1e-3);

	// A vertex less than 0.01 off its neighbours' line is simplified away;
	// one further off stays.
	Paths bumps;
	bumps.push_back(path({ { 0, 0 }, { 1, 0.005f }, { 2, 0 }, { 2, 2 }, { 1, 2.1f }, { 0, 2 } }));
	Paths out, no_holes;
	Geometry2D::merge_polygon_list(bumps, out, no_holes);
	ASSERT_EQ(out.size(), 1);
	EXPECT_EQ(out[0].size(), 5);
}

TEST(PolygonClipper, SimplifyClosed) {
	// Fewer than 4 points: untouched, however flat.
	const Path flat = path({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
	EXPECT_EQ(PolygonClipper::simplify_closed(flat, 0.01), flat);
	// Collinear runs collapse; the result never drops below 3 points.
	const Path runs = path({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 3, 1 }, { 3, 2 }, { 0, 2 }, { 0, 1 } });
	const Path simplified = PolygonClipper::simplify_closed(runs, 0.01);
	EXPECT_EQ(simplified, path({ { 0, 0 }, { 3, 0 }, { 3, 2 }, { 0, 2 } }));
	const Path line = path({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } });
	EXPECT_EQ(PolygonClipper::simplify_closed(line, 0.01).size(), 3);
}

// Coordinates the library cannot hold are reported instead of silently
// dropping whole path lists.
TEST(PolygonClipper, OutOfRangeCoordinatesAreReported) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Path huge = rect(0, 0, 1e30f, 1e30f);
	const Path with_nan = path({ { 0, 0 }, { nan, 0 }, { 1, 1 } });
	for (const Path &bad : { huge, with_nan }) {
		ErrorCapture errors;
		EXPECT_TRUE(Geometry2D::merge_polygons(bad, rect(0, 0, 1, 1)).is_empty());
		EXPECT_TRUE(Geometry2D::clip_polygons(rect(0, 0, 1, 1), bad).is_empty());
		EXPECT_TRUE(Geometry2D::offset_polygon(bad, 1).is_empty());
		EXPECT_EQ(errors.count_reports(), 3);
	}
	ErrorCapture errors;
	EXPECT_TRUE(Geometry2D::offset_polygon(rect(0, 0, 1, 1), std::numeric_limits<float>::infinity()).is_empty());
	EXPECT_EQ(errors.count_reports(), 1);

	// The list union keeps every polygon it can hold.
	Paths list;
	list.push_back(rect(0, 0, 2, 2));
	list.push_back(huge);
	list.push_back(rect(1, 1, 3, 3));
	Paths outlines, holes;
	ErrorCapture merge_errors;
	Geometry2D::merge_polygon_list(list, outlines, holes);
	EXPECT_EQ(merge_errors.count_reports(), 1);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_NEAR(area(outlines[0]), 7.0, 1e-3);

	// Large but representable coordinates still work.
	const Paths big = Geometry2D::intersect_polygons(rect(0, 0, 1e12f, 1e12f), rect(5e11f, 5e11f, 2e12f, 2e12f));
	ASSERT_EQ(big.size(), 1);
	EXPECT_NEAR(area(big[0]) / 2.5e23, 1.0, 1e-5);
}
