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

	// Three indices into p_points per triangle.
	static Vector<int> triangulate_delaunay(const Vector<Vector2> &p_points);
};
