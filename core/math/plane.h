// Plane: the infinite 3D plane of frustum culling, clipping, convex shapes and
// picking.
//
// The set of points p with normal . p = d; the side the normal points to is
// "over" the plane. The normal need not be unit length: distances then scale
// with its length. The default plane is all zero. Ray, segment and
// three-plane tests use a 1e-5 tolerance and report nothing.
// Plain value: any thread, no allocation.
#pragma once

#include "core/math/vector3.h"

class String;

struct [[nodiscard]] Plane {
	Vector3 normal;
	real_t d = 0;

	void set_normal(const Vector3 &p_normal) { normal = p_normal; }
	_FORCE_INLINE_ const Vector3 &get_normal() const { return normal; }

	// Divides normal and d by the normal's length; a zero normal gives the zero
	// plane.
	void normalize();
	Plane normalized() const;

	// The point of the plane nearest the origin.
	_FORCE_INLINE_ Vector3 get_center() const { return normal * d; }
	Vector3 get_any_perpendicular_normal() const;

	_FORCE_INLINE_ bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	_FORCE_INLINE_ real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	// Closed: a point exactly p_tolerance away counts.
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point, real_t p_tolerance = CMP_EPSILON) const {
		const real_t dist = std::fabs(normal.dot(p_point) - d);
		return dist <= p_tolerance;
	}

	// False when the three normals are nearly coplanar; r_result is then not
	// written.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// False when the ray is parallel to the plane or starts beyond it.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection = nullptr) const;

	_FORCE_INLINE_ Vector3 project(const Vector3 &p_point) const {
		return p_point - normal * distance_to(p_point);
	}

	Plane operator-() const { return Plane(-normal, -d); }
	bool is_equal_approx(const Plane &p_plane) const;
	// Also true against the same plane with normal and d negated.
	bool is_equal_approx_any_side(const Plane &p_plane) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Plane &p_plane) const;
	bool is_finite() const;

	// "[N: (x, y, z), D: d]"; an integral d prints without ".0".
	operator String() const;

	_FORCE_INLINE_ bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	_FORCE_INLINE_ bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	Plane() = default;
	_FORCE_INLINE_ Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) :
		normal(p_a, p_b, p_c),
		d(p_d) {}
	_FORCE_INLINE_ Plane(const Vector3 &p_normal, real_t p_d = 0.0) :
		normal(p_normal),
		d(p_d) {}
};
