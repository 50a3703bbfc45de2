// Polygon partitioner: splitting polygons (outer outlines with holes) into
// triangles, convex parts or y-monotone parts.
//
// Polygons are `PartitionPolygon` records travelling in a `List`; outer
// outlines are counter-clockwise with the hole flag clear, holes clockwise with
// it set. Every operation of `PolygonPartitioner` appends copies to a caller
// given output list (never clearing it) and returns 1 on success or 0 on
// failure; a failure prints nothing and may leave parts already appended.
// The geometric predicates are exact float tests with no tolerance.
//
// Threads: no shared state; each call owns its working arrays and lists.
// Costs: ear clipping and hole merging are quadratic in the point count, the
// optimal triangulation and optimal convex partition cubic; the monotone
// partition is O(n log n).
#pragma once

#include "core/math/vector2.h"
#include "core/templates/list.h"
#include "core/templates/rb_set.h"

#include <cstdint>

enum PolygonWinding {
	WINDING_CW = -1,
	WINDING_NONE = 0,
	WINDING_CCW = 1,
};

// A polygon owning a plain array of its points (null when it has none).
class PartitionPolygon {
	Vector2 *points = nullptr;
	int32_t num_points = 0;
	bool hole = false;

public:
	PartitionPolygon() = default;
	PartitionPolygon(const PartitionPolygon &p_src);
	PartitionPolygon &operator=(const PartitionPolygon &p_src);
	~PartitionPolygon();

	// Frees the old points, clears the hole flag and makes p_count points (0, 0).
	void ResetPoints(int32_t p_count);
	void ReleasePoints();
	void MakeTriangle(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);

	int32_t GetNumPoints() const { return num_points; }
	// p_index must lie in 0 .. count - 1.
	Vector2 &PointAt(int32_t p_index) { return points[p_index]; }
	const Vector2 &PointAt(int32_t p_index) const { return points[p_index]; }
	Vector2 *PointArray() { return points; }
	const Vector2 *PointArray() const { return points; }
	bool HoleFlag() const { return hole; }
	void MarkHole(bool p_hole) { hole = p_hole; }

	// Sign of the shoelace sum; WINDING_NONE for collinear or empty polygons.
	PolygonWinding Winding() const;
	// Reverses the point order only when the polygon has a definite winding
	// that differs from p_winding.
	void SetWinding(PolygonWinding p_winding);
	void ReversePoints();
};

typedef List<PartitionPolygon> PartitionPolygonList;

class PolygonPartitioner {
public:
	// Working record of ear clipping and of the optimal convex partition.
	struct ClipVertex {
		bool active = false;
		bool convex = false;
		bool ear = false;
		Vector2 position;
		double angle = 0.0; // Cosine of the corner angle; larger is sharper.
		ClipVertex *previous = nullptr;
		ClipVertex *next = nullptr;
	};

	struct VertexPair {
		int32_t first = 0;
		int32_t second = 0;
	};

	struct TriangulationState {
		bool visible = false;
		double weight = 0.0;
		int32_t best_vertex = -1;
	};

	struct ConvexPartitionState {
		bool visible = false;
		int32_t weight = 0;
		List<VertexPair> pairs; // Newest first; both indices fall towards the back.
	};

	enum SweepVertexKind {
		SWEEP_REGULAR = 0,
		SWEEP_START = 1,
		SWEEP_END = 2,
		SWEEP_SPLIT = 3,
		SWEEP_MERGE = 4,
	};

	struct SweepVertex {
		Vector2 position;
		int32_t previous = 0;
		int32_t next = 0;
	};

	// The edge from vertex `index` to its next vertex. `index` takes no part
	// in the order, so it may change while the edge is in the sweep tree.
	struct SweepEdge {
		mutable int32_t index = 0;
		Vector2 p1;
		Vector2 p2;
	};

	struct SweepEdgeLess {
		static bool compare(const SweepEdge &p_a, const SweepEdge &p_b);
	};

	typedef RBSet<SweepEdge, SweepEdgeLess> SweepTree;

	// Shared predicates (float arithmetic, no tolerance).
	static bool TurnsLeft(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);
	static bool TurnsRight(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);
	// Points on an edge or a corner of a counter-clockwise triangle are inside.
	static bool InTriangle(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p);
	static bool InsideCone(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p);
	static bool InsideCone(const ClipVertex *p_vertex, const Vector2 &p_p);
	// Segments sharing an end point never cross; touching or collinear overlap does.
	static bool SegmentsCross(const Vector2 &p_a1, const Vector2 &p_a2, const Vector2 &p_b1, const Vector2 &p_b2);
	static Vector2 UnitDirection(const Vector2 &p_v);
	static double PointDistance(const Vector2 &p_p1, const Vector2 &p_p2);

	// Joins every hole into the outer polygon around it. Returns 0, leaving the
	// output untouched, when a hole has no visible outer vertex to its right.
	int MergeHoles(const PartitionPolygonList &p_input, PartitionPolygonList &r_output);

	// One counter-clockwise polygon without holes into count - 2 triangles.
	int TriangulateEarClipping(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles);
	// MergeHoles, then the one-polygon form on each merged polygon.
	int TriangulateEarClipping(const PartitionPolygonList &p_input, PartitionPolygonList &r_triangles);

	// Ear clipping, then removal of every diagonal whose removal keeps both
	// corners convex.
	int ConvexPartitionByDiagonals(const PartitionPolygon &p_polygon, PartitionPolygonList &r_parts);
	int ConvexPartitionByDiagonals(const PartitionPolygonList &p_input, PartitionPolygonList &r_parts);

	// Triangulation of least total inner diagonal length.
	int TriangulateOptimal(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles);

	// Fewest convex parts of one counter-clockwise polygon without holes,
	// each listed in increasing vertex index. 0 for triangles and for
	// clockwise or degenerate input.
	int ConvexPartitionOptimal(const PartitionPolygon &p_polygon, PartitionPolygonList &r_parts);

	// Downward sweep into y-monotone pieces. Outer polygons must be
	// counter-clockwise and holes clockwise; the hole flag is not read.
	int PartitionMonotone(const PartitionPolygonList &p_input, PartitionPolygonList &r_pieces);
	// One y-monotone polygon into n - 2 triangles; 0 when it is not monotone.
	int TriangulateMonotonePiece(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles);
	int TriangulateMonotoneList(const PartitionPolygonList &p_input, PartitionPolygonList &r_triangles);
	int TriangulateMonotoneList(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles);

private:
	struct MonotoneSweep;

	struct OptimalTable;

	void UpdateEarState(ClipVertex *p_vertex, const ClipVertex *p_vertices, int32_t p_count);
	void UpdateVertexConvexity(ClipVertex *p_vertex);
	void OfferDiagonalPair(OptimalTable &r_table, int32_t p_a, int32_t p_b, int32_t p_weight, int32_t p_i, int32_t p_j);
	void CombineAtReflexStart(OptimalTable &r_table, int32_t p_i, int32_t p_j, int32_t p_k);
	void CombineAtReflexEnd(OptimalTable &r_table, int32_t p_i, int32_t p_j, int32_t p_k);
	// Splits the vertex ring along the diagonal p_index1 - p_index2; false
	// when the vertex array has no room for the two new vertices.
	bool SplitRing(MonotoneSweep &r_sweep, int32_t p_index1, int32_t p_index2);
};
