// ConvexHull: the exact 3D convex hull of a point cloud as a convex mesh
// record; HalfEdgeHull: the same hull flattened into half-edge arrays.
//
// Hull vertices lie on the quantisation lattice of the builder (about box
// size / 10216 per axis), not exactly at the input points. Faces are convex
// polygons (coplanar triangles are merged), listed with outward planes.
// Stateless: any thread; each call allocates its working storage and keeps
// nothing. O(n log n).
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/math/geometry_3d.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class HalfEdgeHull {
public:
	// Half-edges come in twin pairs: even position, then its twin.
	struct Edge {
		// Offset to the next half-edge around the same source vertex.
		int32_t next = 0;
		// Offset to the twin: +1 or -1.
		int32_t reverse = 0;
		int32_t target_vertex = 0;

		const Edge *get_next_edge_of_vertex() const { return this + next; }
		const Edge *get_reverse_edge() const { return this + reverse; }
		// Walks a face counter-clockwise as seen from outside.
		const Edge *get_next_edge_of_face() const { return get_reverse_edge()->get_next_edge_of_vertex(); }
		int32_t get_source_vertex() const { return get_reverse_edge()->target_vertex; }
	};

	LocalVector<Vector3> vertices;
	LocalVector<Edge> edges;
	// One half-edge index per face.
	LocalVector<int32_t> faces;

	// Fills the arrays. With p_shrink > 0 every face is moved inward by that
	// distance (limited to p_shrink_clamp times the smallest distance of a
	// face from the centre when p_shrink_clamp > 0). Returns the distance
	// used, 0 without shrinking, or a negative value when the shrink failed
	// (the arrays are then empty). Non-finite points, or points too far apart
	// for a finite bounding box, are reported and give empty arrays.
	real_t compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp);
};

class ConvexHull {
public:
	// Overwrites r_mesh. FAILED for no points, for non-finite points and for
	// points that are all on one line (a hull without faces; reported); a
	// single distinct point gives one vertex and OK.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh);
};
