// The point of a segment (or of the whole line through it) nearest to a
// point, for Vector2 and Vector3 alike. A segment shorter than 1e-10 stands
// for its start point.
#pragma once

#include "core/math/math_defs.h"

template <typename V>
V closest_point_on_line(const V &p_point, const V &p_s1, const V &p_s2, bool p_capped) {
	const V p = p_point - p_s1;
	const V n = p_s2 - p_s1;
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_s1;
	}
	const real_t d = n.dot(p) / l2;
	if (p_capped) {
		if (d <= 0) {
			return p_s1;
		}
		if (d >= 1) {
			return p_s2;
		}
	}
	return p_s1 + n * d;
}
