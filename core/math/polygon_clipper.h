// PolygonClipper: the one adapter between Geometry2D's polygon set operations
// and the integer polygon clipping library.
//
// Coordinates are scaled to integers (2^17 for the two-path booleans, 2^7 for
// the list union, 10^5 for offsets) and rounded; results are scaled back and
// narrowed to float. The library keeps collinear points. Outer boundaries
// come back with signed area >= 0 (counter-clockwise with y up), holes with
// negative area. Ring order and start vertices are the library's.
//
// A coordinate that is not a number or beyond the library's range after
// scaling is reported: the booleans and offsets then return an empty result,
// and the list union leaves out just the polygons that hold such coordinates.
// The library reports internal failures with C++ exceptions; this adapter's
// source is the only engine file built with them, and it catches every one,
// reports it and returns an empty result.
//
// Stateless; any thread. Costs are the library's: O((n + k) log n) for n
// edges and k intersections.
#pragma once

#include "core/math/geometry_2d.h"

class PolygonClipper {
public:
	static Vector<Vector<Point2>> boolean(Geometry2D::PolyBooleanOperation p_operation, const Vector<Point2> &p_a, const Vector<Point2> &p_b, bool p_a_is_open);
	static Vector<Vector<Point2>> offset(const Vector<Point2> &p_path, real_t p_delta, Geometry2D::PolyJoinType p_join, Geometry2D::PolyEndType p_end);
	// Non-zero union of every polygon, simplified with epsilon 0.01, split by
	// orientation. The outputs are replaced only after the input is read, so
	// they may be the input itself.
	static void merge(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes);

	// Removes, while the smallest distance of a vertex from the line through
	// its two current neighbours is below p_epsilon, the vertex with that
	// smallest distance; closed paths of fewer than 4 points stay as they are
	// and no path drops below 3 points. Exposed for tests.
	static Vector<Point2> simplify_closed(const Vector<Point2> &p_path, double p_epsilon);
};
