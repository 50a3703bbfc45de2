// BowyerWatson2D: Delaunay triangulation of a 2D point set by inserting the
// points one at a time into a large enclosing triangle and re-filling the
// cavity each insertion opens.
//
// Stateless; any thread. All arithmetic is 32-bit float with no tolerance and
// no spatial index, so the cost is quadratic in the point count: meant for
// small sets such as blend-space points. Triangle index order carries no
// orientation guarantee.
#pragma once

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class BowyerWatson2D {
public:
	struct CircumTriangle {
		int32_t points[3] = {};
		Vector2 circumcenter;
		float circumradius_squared = 0.0f;
	};

	struct BoundaryEdge {
		int32_t points[2] = {};
		bool duplicate = false;

		BoundaryEdge() = default;
		// Stored with the smaller index first.
		BoundaryEdge(int32_t p_a, int32_t p_b) {
			points[0] = MIN(p_a, p_b);
			points[1] = MAX(p_a, p_b);
		}
	};

	// The triangle (a, b, c) with its circumcircle. Collinear points give a
	// circle that is not finite.
	static CircumTriangle make_triangle(const Vector<Vector2> &p_points, int32_t p_a, int32_t p_b, int32_t p_c);

	// Triangles whose indices are all below p_points.size(). Empty for fewer
	// than three points. Flat triangles (collinear corners, whose circle is not
	// finite) are left out of the result.
	static Vector<CircumTriangle> build_triangles(const Vector<Vector2> &p_points);
};
