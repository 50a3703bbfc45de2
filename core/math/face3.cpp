#include "core/math/face3.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/math_funcs.h"

namespace {

const real_t EPSILON = real_t(CMP_EPSILON);
const real_t EPSILON2 = real_t(CMP_EPSILON2);

// The vector text form: "(x, y, z)", components with a trailing ".0" when
// whole.
String vector_text(const Vector3 &p_v) {
	return "(" + String::num_real(p_v.x, true) + ", " + String::num_real(p_v.y, true) + ", " + String::num_real(p_v.z, true) + ")";
}

Vector3 closest_on_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	const Vector3 ab = p_b - p_a;
	const real_t len2 = ab.length_squared();
	if (len2 <= 0) {
		return p_a;
	}
	return p_a + ab * CLAMP((p_point - p_a).dot(ab) / len2, real_t(0), real_t(1));
}

} // namespace

bool Face3::is_degenerate() const {
	const Vector3 normal = (points[0] - points[1]).cross(points[0] - points[2]);
	return normal.length_squared() < EPSILON2;
}

Plane Face3::get_plane(ClockDirection p_dir) const {
	const Vector3 normal = (p_dir == CLOCKWISE ? (points[0] - points[2]).cross(points[0] - points[1]) : (points[0] - points[1]).cross(points[0] - points[2])).normalized();
	return Plane(normal, normal.dot(points[0]));
}

real_t Face3::get_area() const {
	return (points[0] - points[1]).cross(points[0] - points[2]).length() * 0.5f;
}

Vector3 Face3::random_point_inside() const {
	real_t a = real_t(Math::random(0.0, 1.0));
	real_t b = real_t(Math::random(0.0, 1.0));
	if (a > b) {
		SWAP(a, b);
	}
	return points[0] * a + points[1] * (b - a) + points[2] * (1.0f - b);
}

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	const Vector3 e1 = points[1] - points[0];
	const Vector3 e2 = points[2] - points[0];
	const Vector3 h = p_dir.cross(e2);
	const real_t a = e1.dot(h);
	if (std::fabs(a) < EPSILON) {
		return false;
	}
	const real_t f = 1.0f / a;
	const Vector3 s = p_from - points[0];
	const real_t u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * p_dir.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	const real_t t = f * e2.dot(q);
	if (t > EPSILON) {
		if (r_intersection) {
			*r_intersection = p_from + p_dir * t;
		}
		return true;
	}
	return false;
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection) const {
	const Vector3 rel = p_to - p_from;
	const Vector3 e1 = points[1] - points[0];
	const Vector3 e2 = points[2] - points[0];
	const Vector3 h = rel.cross(e2);
	const real_t a = e1.dot(h);
	if (std::fabs(a) < EPSILON) {
		return false;
	}
	const real_t f = 1.0f / a;
	const Vector3 s = p_from - points[0];
	const real_t u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * rel.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	const real_t t = f * e2.dot(q);
	if (t > EPSILON && t <= 1.0f) {
		if (r_intersection) {
			*r_intersection = p_from + rel * t;
		}
		return true;
	}
	return false;
}

void Face3::project_range(const Vector3 &p_normal, const Transform3D &p_transform, real_t &r_min, real_t &r_max) const {
	for (int i = 0; i < 3; i++) {
		const real_t d = p_normal.dot(p_transform.xform(points[i]));
		if (i == 0 || d > r_max) {
			r_max = d;
		}
		if (i == 0 || d < r_min) {
			r_min = d;
		}
	}
}

bool Face3::overlaps_aabb(const AABB &p_aabb) const {
	if (!p_aabb.intersects_plane(get_plane(CLOCKWISE))) {
		return false;
	}

	for (int axis = 0; axis < 3; axis++) {
		const real_t lo = MIN(MIN(points[0][axis], points[1][axis]), points[2][axis]);
		const real_t hi = MAX(MAX(points[0][axis], points[1][axis]), points[2][axis]);
		if (p_aabb.position[axis] > hi || lo > p_aabb.position[axis] + p_aabb.size[axis]) {
			return false;
		}
	}

	const Vector3 edge_norms[3] = {
		points[0] - points[1],
		points[1] - points[2],
		points[2] - points[0],
	};
	const Vector3 half = p_aabb.size * 0.5f;
	const Vector3 center = p_aabb.position + half;
	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		p_aabb.get_edge(i, from, to);
		const Vector3 e1 = from - to;
		for (int j = 0; j < 3; j++) {
			Vector3 axis = e1.cross(edge_norms[j]);
			if (axis.length_squared() < 0.0001f) {
				continue;
			}
			axis.normalize();
			const real_t c = center.dot(axis);
			const real_t r = std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
			real_t tri_min, tri_max;
			project_range(axis, Transform3D(), tri_min, tri_max);
			if (c + r < tri_min || c - r > tri_max) {
				return false;
			}
		}
	}
	return true;
}

void Face3::get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const {
	if (p_max <= 0) {
		return;
	}
	const Vector3 n = p_transform.basis.xform_inv(p_normal);

	if (double(get_plane(CLOCKWISE).normal.dot(n)) > 0.98) {
		*p_count = MIN(3, p_max);
		for (int i = 0; i < *p_count; i++) {
			p_vertices[i] = p_transform.xform(points[i]);
		}
		return;
	}

	int vert_support_idx = -1;
	real_t support_max = 0;
	for (int i = 0; i < 3; i++) {
		const real_t d = n.dot(points[i]);
		if (i == 0 || d > support_max) {
			support_max = d;
			vert_support_idx = i;
		}
	}

	for (int i = 0; i < 3; i++) {
		const int next = (i + 1) % 3;
		if (i != vert_support_idx && next != vert_support_idx) {
			continue;
		}
		const Vector3 dir = (points[i] - points[next]).normalized();
		if (double(std::fabs(dir.dot(n))) < 0.05) {
			*p_count = MIN(2, p_max);
			for (int j = 0; j < *p_count; j++) {
				p_vertices[j] = p_transform.xform(points[(i + j) % 3]);
			}
			return;
		}
	}

	*p_count = 1;
	p_vertices[0] = p_transform.xform(points[vert_support_idx]);
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	const Vector3 edge0 = points[1] - points[0];
	const Vector3 edge1 = points[2] - points[0];
	const Vector3 v0 = points[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	if (!(det > 0)) {
		// A triangle without area (two corners equal, or all on one line)
		// has no inside: the nearest point of its sides is the answer, where
		// the region rule would divide by zero.
		const Vector3 candidates[3] = {
			closest_on_segment(p_point, points[0], points[1]),
			closest_on_segment(p_point, points[1], points[2]),
			closest_on_segment(p_point, points[2], points[0]),
		};
		int best = 0;
		for (int i = 1; i < 3; i++) {
			if (p_point.distance_squared_to(candidates[i]) < p_point.distance_squared_to(candidates[best])) {
				best = i;
			}
		}
		return candidates[best];
	}

	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = CLAMP(-d / a, 0.0f, 1.0f);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = CLAMP(-e / c, 0.0f, 1.0f);
				}
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			s = CLAMP(-d / a, 0.0f, 1.0f);
			t = 0.0f;
		} else {
			const real_t inv_det = 1.0f / det;
			s *= inv_det;
			t *= inv_det;
		}
	} else {
		if (s < 0.0f) {
			const real_t tmp0 = b + d;
			const real_t tmp1 = c + e;
			if (tmp1 > tmp0) {
				const real_t numer = tmp1 - tmp0;
				const real_t denom = a - 2 * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1 - s;
			} else {
				t = CLAMP(-e / c, 0.0f, 1.0f);
				s = 0.0f;
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				const real_t numer = c + e - b - d;
				const real_t denom = a - 2 * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1 - s;
			} else {
				s = CLAMP(-d / a, 0.0f, 1.0f);
				t = 0.0f;
			}
		} else {
			const real_t numer = c + e - b - d;
			const real_t denom = a - 2 * b + c;
			s = CLAMP(numer / denom, 0.0f, 1.0f);
			t = 1.0f - s;
		}
	}

	return points[0] + s * edge0 + t * edge1;
}

int Face3::split_by_plane(const Plane &p_plane, Face3 r_res[3], bool r_is_point_over[3]) const {
	ERR_FAIL_COND_V(is_degenerate(), 0);

	Vector3 above[4];
	int above_count = 0;
	Vector3 below[4];
	int below_count = 0;

	for (int i = 0; i < 3; i++) {
		if (p_plane.has_point(points[i], EPSILON)) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = points[i];
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = points[i];
			continue;
		}

		if (p_plane.is_point_over(points[i])) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = points[i];
		} else {
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = points[i];
		}

		// An edge ending on the plane has its crossing at that corner, which
		// is already on both sides: testing it would add the corner twice.
		const Vector3 &next = points[(i + 1) % 3];
		if (p_plane.has_point(next, EPSILON)) {
			continue;
		}
		Vector3 inters;
		if (p_plane.intersects_segment(points[i], next, &inters)) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = inters;
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = inters;
		}
	}

	ERR_FAIL_COND_V(above_count >= 4 && below_count >= 4, 0);

	int polygons_created = 0;
	if (above_count >= 3) {
		r_res[polygons_created] = Face3(above[0], above[1], above[2]);
		r_is_point_over[polygons_created] = true;
		polygons_created++;
		if (above_count == 4) {
			r_res[polygons_created] = Face3(above[2], above[3], above[0]);
			r_is_point_over[polygons_created] = true;
			polygons_created++;
		}
	}
	if (below_count >= 3) {
		r_res[polygons_created] = Face3(below[0], below[1], below[2]);
		r_is_point_over[polygons_created] = false;
		polygons_created++;
		if (below_count == 4) {
			r_res[polygons_created] = Face3(below[2], below[3], below[0]);
			r_is_point_over[polygons_created] = false;
			polygons_created++;
		}
	}
	return polygons_created;
}

Face3::operator String() const {
	return vector_text(points[0]) + ", " + vector_text(points[1]) + ", " + vector_text(points[2]);
}
