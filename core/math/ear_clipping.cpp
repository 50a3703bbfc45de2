#include "core/math/ear_clipping.h"

#include "core/error_reporting/error_macros.h"

namespace {

// Corners must turn left by at least this much in strict mode, and may turn
// right by at most this much in relaxed mode.
constexpr real_t EAR_EPSILON = 0.00001f;

real_t cross(const Vector2 &p_a, const Vector2 &p_b) {
	return p_a.x * p_b.y - p_a.y * p_b.x;
}

// True when every corner lies on one line (or all corners are equal).
bool all_collinear(const Vector2 *p_c, int p_n) {
	int k = 1;
	while (k < p_n && p_c[k] == p_c[0]) {
		k++;
	}
	if (k == p_n) {
		return true;
	}
	const Vector2 dir = p_c[k] - p_c[0];
	for (int i = k + 1; i < p_n; i++) {
		if (cross(dir, p_c[i] - p_c[0]) != 0) {
			return false;
		}
	}
	return true;
}

} // namespace

real_t EarClipping::signed_area(const Vector<Vector2> &p_contour) {
	const int64_t n = p_contour.size();
	const Vector2 *c = p_contour.ptr();
	real_t area = 0;
	for (int64_t p = n - 1, i = 0; i < n; p = i++) {
		area += c[p].x * c[i].y - c[i].x * c[p].y;
	}
	return area * 0.5f;
}

bool EarClipping::point_in_triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_p, bool p_relaxed) {
	const real_t e1 = cross(p_c - p_b, p_p - p_b);
	const real_t e2 = cross(p_a - p_c, p_p - p_c);
	const real_t e3 = cross(p_b - p_a, p_p - p_a);
	if (p_relaxed) {
		return e1 > 0 && e2 > 0 && e3 > 0;
	}
	return e1 >= 0 && e2 >= 0 && e3 >= 0;
}

bool EarClipping::is_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const Vector<int> &p_working, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const int *v = p_working.ptr();
	const Vector2 &a = c[v[p_u]];
	const Vector2 &b = c[v[p_v]];
	const Vector2 &d = c[v[p_w]];
	const real_t turn = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
	if (p_relaxed ? turn < -EAR_EPSILON : turn < EAR_EPSILON) {
		return false;
	}
	for (int p = 0; p < p_nv; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		if (point_in_triangle(a, b, d, c[v[p]], p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool EarClipping::triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_indices) {
	const int64_t count = p_contour.size();
	if (count < 3) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(count > INT32_MAX, false, "Too many corners to triangulate.");
	const int n = int(count);
	// A polygon with all corners on one line has no area: the relaxed pass
	// would accept flat triangles and report success.
	if (all_collinear(p_contour.ptr(), n)) {
		return false;
	}
	// On failure the output goes back to what the caller gave, so no partial
	// triangulation is ever drawn.
	const int64_t original_size = r_indices.size();

	Vector<int> working;
	working.resize(n);
	int *w = working.ptrw();
	const bool ccw = signed_area(p_contour) > 0;
	for (int i = 0; i < n; i++) {
		w[i] = ccw ? i : n - 1 - i;
	}

	int nv = n;
	bool relaxed = false;
	int attempts = 2 * nv;
	int v = nv - 1;
	while (nv > 2) {
		if (attempts == 0) {
			if (relaxed) {
				r_indices.resize(original_size);
				return false;
			}
			relaxed = true;
			attempts = 2 * nv;
		} else {
			attempts--;
		}
		int u = v;
		if (u >= nv) {
			u = 0;
		}
		v = u + 1;
		if (v >= nv) {
			v = 0;
		}
		int next = v + 1;
		if (next >= nv) {
			next = 0;
		}
		if (is_ear(p_contour, u, v, next, nv, working, relaxed)) {
			r_indices.push_back(working[u]);
			r_indices.push_back(working[v]);
			r_indices.push_back(working[next]);
			working.remove_at(v);
			nv--;
			attempts = 2 * nv;
		}
	}
	return true;
}
