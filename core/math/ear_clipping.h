// EarClipping: triangulation of one simple polygon (no holes) into index
// triples by cutting off ears, with a relaxed second pass that accepts nearly
// flat ears when the strict pass gets stuck.
//
// Stateless; any thread. Cost: O(n) per attempt and up to O(n^3) overall.
#pragma once

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class EarClipping {
public:
	// Half the sum of cross products of consecutive corners, accumulated in
	// float; positive for counter-clockwise order with y up, 0 when empty.
	static real_t signed_area(const Vector<Vector2> &p_contour);

	// Appends three input indices per triangle to r_indices (nothing is
	// cleared). False, with r_indices as it was, for fewer than 3 corners, for
	// corners that all lie on one line, and when no ear is found even in
	// relaxed mode.
	static bool triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_indices);

	// Not relaxed: edges and corners count as inside; relaxed: only the interior.
	static bool point_in_triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_p, bool p_relaxed);
	static bool is_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const Vector<int> &p_working, bool p_relaxed);
};
