// Geometry2D: static 2D routines shared by shapes, polygons and script
// helpers: the convex hull of a point set and the point-in-polygon test.
//
// Stateless: any thread. convex_hull sorts a copy (O(n log n)) and returns a
// new array; is_point_in_polygon is O(n) and allocates nothing. Tolerances
// are CMP_EPSILON.
//
// Polygon sets, decomposition, packing and Delaunay (second section): any
// thread may call them at once as long as it does not change the input
// vectors meanwhile. Polygons are Vector<Point2> in path order, implicitly
// closed. The polygon set operations (booleans, offsets, merging a list) go
// through the clipping library adapter (polygon_clipper.h); with y up,
// outlines come back counter-clockwise (signed area >= 0) and holes
// clockwise. Results agree geometrically with the library's, not vertex for
// vertex.
#pragma once

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"

typedef Vector2 Point2;
typedef Vector2i Point2i;
typedef Vector2i Size2i;

class Geometry2D {
	// By x, then y.
	struct _XYOrder {
		_FORCE_INLINE_ bool operator()(const Vector2 &p_a, const Vector2 &p_b) const {
			return p_a.x == p_b.x ? p_a.y < p_b.y : p_a.x < p_b.x;
		}
	};

	_FORCE_INLINE_ static real_t _cross(const Vector2 &p_o, const Vector2 &p_a, const Vector2 &p_b) {
		return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
	}

	// Whether segment A-B crosses segment C-D, and where (on A-B).
	static bool _segment_crossing(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
		const Vector2 b = p_to_a - p_from_a;
		const real_t len2 = b.dot(b);
		if (!(len2 > 0)) {
			return false;
		}
		const Vector2 w = b / len2;
		Vector2 c = p_from_b - p_from_a;
		Vector2 d = p_to_b - p_from_a;
		// Into the frame of A-B: A at 0, B at (1, 0).
		c = Vector2(c.x * w.x + c.y * w.y, c.y * w.x - c.x * w.y);
		d = Vector2(d.x * w.x + d.y * w.y, d.y * w.x - d.x * w.y);

		const real_t eps = real_t(CMP_EPSILON);
		if ((c.y < -eps && d.y < -eps) || (c.y > eps && d.y > eps)) {
			return false;
		}
		// Parallel to A-B.
		if (Math::is_equal_approx(c.y, d.y)) {
			return false;
		}
		const real_t pos = d.x + (c.x - d.x) * d.y / (d.y - c.y);
		if (pos < 0 || pos > 1) {
			return false;
		}
		if (r_result) {
			*r_result = p_from_a + b * pos;
		}
		return true;
	}

public:
	// Counter-clockwise (x right, y up), starting at the lowest x (then
	// lowest y) and ending with that point again; points on hull edges are
	// dropped. No points give none, one point itself, two points P0, P1, P0.
	static Vector<Vector2> convex_hull(Vector<Vector2> p_points) {
		const int64_t n = p_points.size();
		int64_t k = 0;
		Vector<Vector2> hull;
		if (hull.resize(2 * n) != OK) {
			return Vector<Vector2>();
		}
		p_points.sort_custom<_XYOrder>();
		const Vector2 *points = p_points.ptr();
		Vector2 *h = hull.ptrw();

		for (int64_t i = 0; i < n; i++) {
			while (k >= 2 && _cross(h[k - 2], h[k - 1], points[i]) <= 0) {
				k--;
			}
			h[k++] = points[i];
		}
		for (int64_t i = n - 2, t = k + 1; i >= 0; i--) {
			while (k >= t && _cross(h[k - 2], h[k - 1], points[i]) <= 0) {
				k--;
			}
			h[k++] = points[i];
		}

		hull.resize(k);
		return hull;
	}

	// Even-odd rule against a far point beyond the polygon's bounds; a point
	// on an edge is inside; fewer than 3 points contain nothing.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
		const int64_t c = p_polygon.size();
		if (c < 3) {
			return false;
		}
		const Vector2 *p = p_polygon.ptr();
		Vector2 further_away(-1e20, -1e20);
		Vector2 further_away_opposite(1e20, 1e20);
		for (int64_t i = 0; i < c; i++) {
			further_away.x = MAX(p[i].x, further_away.x);
			further_away.y = MAX(p[i].y, further_away.y);
			further_away_opposite.x = MIN(p[i].x, further_away_opposite.x);
			further_away_opposite.y = MIN(p[i].y, further_away_opposite.y);
		}
		// Odd factors keep the test ray off the polygon's vertices in the
		// usual cases.
		further_away += (further_away - further_away_opposite) * Vector2(1.221313f, 1.512312f);

		int intersections = 0;
		for (int64_t i = 0; i < c; i++) {
			const Vector2 &v1 = p[i];
			const Vector2 &v2 = p[(i + 1) % c];
			Vector2 res;
			if (_segment_crossing(v1, v2, p_point, further_away, &res)) {
				if (res.is_equal_approx(p_point)) {
					return true;
				}
				intersections++;
			}
		}
		return (intersections & 1) != 0;
	}

	// ---- Points, segments, lines and triangles ----

	static bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
		return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
	}
	// Parameter (0 at p_from, 1 at p_to) of the first boundary crossing,
	// entering before leaving; -1 when the segment never reaches the
	// boundary or has no length.
	static real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// The crossing point of two segments (taken on the first). False for a
	// zero-length first segment, parallel segments, and a second segment
	// wholly on one side of the first.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
		return _segment_crossing(p_from_a, p_to_a, p_from_b, p_to_b, r_result);
	}
	// Lines through a point along a direction; false when (nearly) parallel.
	static bool line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result);
	// A segment shorter than 1e-10 stands for its start point.
	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_s1, const Vector2 &p_s2);
	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_s1, const Vector2 &p_s2);
	// The nearest pair (r_c1 on p1-q1, r_c2 on p2-q2) and its distance.
	static real_t get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2);
	// The same side of all three edges, either winding; a point on an edge
	// counts only when the other two tests agree.
	static bool point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c);
	// False for fewer than 3 points.
	static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
	// Three indices per triangle by ear clipping; empty when it fails.
	static Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon);
	// Every cell from p_from to p_to, both included; when both axes move
	// equally far the walk steps along y.
	static Vector<Point2i> bresenham_line(const Point2i &p_from, const Point2i &p_to);

	// ---- Polygon sets, decomposition, packing, Delaunay ----

	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};
	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};
	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	// Two-polygon booleans (closed subject): union, a minus b, intersection,
	// exclusive-or. Operation values outside 1..3 act as union.
	static Vector<Vector<Point2>> merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	static Vector<Vector<Point2>> clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	static Vector<Vector<Point2>> intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	static Vector<Vector<Point2>> exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	// Open pieces of the polyline outside, respectively inside, the polygon.
	static Vector<Vector<Point2>> clip_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon);
	static Vector<Vector<Point2>> intersect_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon);
	// Positive delta grows, negative shrinks. Join values outside 1..2 act as
	// square, end values outside 1..4 as polygon.
	static Vector<Vector<Point2>> offset_polygon(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = JOIN_SQUARE);
	// END_POLYGON is refused with a report and an empty result.
	static Vector<Vector<Point2>> offset_polyline(const Vector<Point2> &p_polyline, real_t p_delta, PolyJoinType p_join_type = JOIN_SQUARE, PolyEndType p_end_type = END_SQUARE);
	// Non-zero union of every polygon, split into outlines (area >= 0) and
	// holes; the outputs are replaced only after the input has been read.
	static void merge_polygon_list(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes);

	// Convex pieces, counter-clockwise, of outlines with holes (either winding
	// accepted). A failed partition is reported and gives an empty result.
	static Vector<Vector<Point2>> decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_outlines, const Vector<Vector<Point2>> &p_holes);
	static Vector<Vector<Point2>> decompose_polygon_in_convex(const Vector<Point2> &p_polygon);

	// Packs every rectangle, choosing the squarest of the power-of-two-wide
	// trials up to 4096. Invalid input is reported and leaves the outputs as
	// they were.
	static void make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size);
	// Skyline packing into a fixed atlas: (x, y, 1) per packed size, in input
	// order, or (2147483647, 2147483647, 0) when it did not fit. An atlas
	// width of 0 or less is reported and gives an empty result; sizes with a
	// negative side are reported and left unpacked.
	static Vector<Vector3i> skyline_pack_rects(const Vector<Vector2i> &p_sizes, const Size2i &p_atlas_size);

	// Three indices into p_points per triangle.
	static Vector<int> triangulate_delaunay(const Vector<Vector2> &p_points);

	static Vector<Vector<Point2>> _polygon_boolean(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open = false);
	static Vector<Vector<Point2>> _polygon_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);
};
