// Face3: one triangle in 3D (three corners, any values; degenerate triangles
// are allowed and handled by each query).
//
// The tests compare lengths, determinants and plane distances with CMP_EPSILON
// and squared lengths with CMP_EPSILON2. Only split_by_plane reports errors.
// Plain value: any thread; only the text form allocates.
#pragma once

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/string/ustring.h"

struct [[nodiscard]] Face3 {
	Vector3 points[3];

	// Squared cross product of two sides below CMP_EPSILON2.
	bool is_degenerate() const;
	// Unit normal (zero for a degenerate triangle) and distance through
	// vertex 0; CLOCKWISE is the clockwise-seen-from-the-normal winding.
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
	real_t get_area() const;
	// Uniform in the triangle, from the process-wide random generator.
	Vector3 random_point_inside() const;

	// Hits strictly in front of the origin (t > CMP_EPSILON); rays parallel
	// to the plane miss.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
	// Hits with CMP_EPSILON < t <= 1: a segment ending on the triangle hits.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection = nullptr) const;

	void project_range(const Vector3 &p_normal, const Transform3D &p_transform, real_t &r_min, real_t &r_max) const;
	// Separating-axis test; the box must straddle the triangle's plane.
	bool overlaps_aabb(const AABB &p_aabb) const;
	// The face, an edge or a vertex furthest along p_normal (after
	// p_transform), at most p_max points.
	void get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const;
	// Degenerate triangles give the nearest point of their sides.
	Vector3 get_closest_point_to(const Vector3 &p_point) const;

	// Cuts the triangle by the plane into at most 3 faces, each flagged with
	// the side it lies on (true: over). Corners on the plane belong to both
	// sides. Returns the number of faces; a degenerate triangle is reported
	// and gives 0.
	int split_by_plane(const Plane &p_plane, Face3 r_res[3], bool r_is_point_over[3]) const;

	operator String() const;

	Face3() = default;
	Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) {
		points[0] = p_v1;
		points[1] = p_v2;
		points[2] = p_v3;
	}
};
