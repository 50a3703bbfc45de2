// Geometry2D: static 2D geometry functions with no state; any thread may call
// them at once as long as it does not change the input vectors meanwhile.
//
// Polygons are Vector<Point2> in path order, implicitly closed. The polygon
// set operations (booleans, offsets, merging a list) go through the clipping
// library adapter (polygon_clipper.h); with y up, outlines come back
// counter-clockwise (signed area >= 0) and holes clockwise. Results agree
// geometrically with the library's, not vertex for vertex.
#pragma once

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"

typedef Vector2 Point2;
typedef Vector2i Point2i;
typedef Vector2i Size2i;

class Geometry2D {
public:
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
	// width of 0 or less is reported and gives an empty result.
	static Vector<Vector3i> skyline_pack_rects(const Vector<Vector2i> &p_sizes, const Size2i &p_atlas_size);

	// Three indices into p_points per triangle.
	static Vector<int> triangulate_delaunay(const Vector<Vector2> &p_points);

	static Vector<Vector<Point2>> _polygon_boolean(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open = false);
	static Vector<Vector<Point2>> _polygon_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);
};
