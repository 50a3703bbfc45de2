// AABB: the axis-aligned 3D box of meshes, visual instances, physics shapes
// and culling structures.
//
// position is the minimum corner and size the extent; end = position + size is
// derived. A negative size is never normalised implicitly (abs() does it on
// request): the queries that depend on a positive size report it and then
// compute with the values as they are (NaN sizes do not count as negative).
// Corners are numbered by three bits (4 selects end.x, 2 end.y, 1 end.z);
// edges 0-3 run round the bottom face, 4-7 round the top, 8-11 are vertical.
// Plain value: any thread, no allocation.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

class String;

struct [[nodiscard]] AABB {
	Vector3 position;
	Vector3 size;

	// Signed product of the three sizes, x * y * z in that order.
	real_t get_volume() const { return size.x * size.y * size.z; }
	_FORCE_INLINE_ bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
	_FORCE_INLINE_ bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }

	const Vector3 &get_position() const { return position; }
	void set_position(const Vector3 &p_pos) { position = p_pos; }
	const Vector3 &get_size() const { return size; }
	void set_size(const Vector3 &p_size) { size = p_size; }
	Vector3 get_end() const { return position + size; }
	void set_end(const Vector3 &p_end) { size = p_end - position; }

	bool operator==(const AABB &p_rval) const { return position == p_rval.position && size == p_rval.size; }
	bool operator!=(const AABB &p_rval) const { return position != p_rval.position || size != p_rval.size; }

	bool is_equal_approx(const AABB &p_aabb) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const AABB &p_aabb) const;
	bool is_finite() const;

	// Strict overlap: boxes that only share a face do not intersect.
	_FORCE_INLINE_ bool intersects(const AABB &p_aabb) const;
	// The other box inside this one; faces may touch.
	_FORCE_INLINE_ bool encloses(const AABB &p_aabb) const;

	AABB merge(const AABB &p_with) const;
	void merge_with(const AABB &p_aabb);
	// The overlap; the all-zero box when the boxes are apart, a zero-thickness
	// box when they only touch.
	AABB intersection(const AABB &p_aabb) const;

	// Segment from p_from to p_to; r_normal is the face it enters through,
	// (0, 0, 0) when it starts inside.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// Ray from p_from along p_dir; r_inside is always written. When the origin
	// is inside, r_intersection_point is the entry point behind it.
	bool find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;

	// Corners strictly over the plane and others not over it.
	_FORCE_INLINE_ bool intersects_plane(const Plane &p_plane) const;

	// Closed: points on the faces are inside.
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point) const;
	_FORCE_INLINE_ Vector3 get_support(const Vector3 &p_direction) const;

	// Ties go to the earlier axis.
	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	_FORCE_INLINE_ real_t get_longest_axis_size() const;

	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	_FORCE_INLINE_ real_t get_shortest_axis_size() const;

	// No check: a negative p_by can make the size negative.
	AABB grow(real_t p_by) const;

	// Edge p_edge (0 to 11) as an ordered pair; a bad index reports and
	// leaves both outputs as they were.
	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;
	// Corner p_point (0 to 7); a bad index reports and gives (0, 0, 0).
	_FORCE_INLINE_ Vector3 get_endpoint(int p_point) const;

	AABB expand(const Vector3 &p_vector) const;
	_FORCE_INLINE_ void expand_to(const Vector3 &p_vector);

	_FORCE_INLINE_ AABB abs() const {
		return AABB(position + size.minf(0), size.abs());
	}

	_FORCE_INLINE_ Vector3 get_center() const { return position + (size * 0.5f); }

	// "[P: (x, y, z), S: (x, y, z)]".
	operator String() const;

	AABB() = default;
	AABB(const Vector3 &p_pos, const Vector3 &p_size) :
		position(p_pos),
		size(p_size) {
	}

private:
	_FORCE_INLINE_ bool _size_negative() const { return size.x < 0.0f || size.y < 0.0f || size.z < 0.0f; }
	// Out of line so the inline tests stay small; reported under the caller's
	// name and file.
	static void _report_negative_size(const char *p_function, const char *p_file, int p_line);
};

inline bool AABB::intersects(const AABB &p_aabb) const {
	if (unlikely(_size_negative() || p_aabb._size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}
	if (position.x >= (p_aabb.position.x + p_aabb.size.x)) {
		return false;
	}
	if ((position.x + size.x) <= p_aabb.position.x) {
		return false;
	}
	if (position.y >= (p_aabb.position.y + p_aabb.size.y)) {
		return false;
	}
	if ((position.y + size.y) <= p_aabb.position.y) {
		return false;
	}
	if (position.z >= (p_aabb.position.z + p_aabb.size.z)) {
		return false;
	}
	if ((position.z + size.z) <= p_aabb.position.z) {
		return false;
	}
	return true;
}

inline bool AABB::encloses(const AABB &p_aabb) const {
	if (unlikely(_size_negative() || p_aabb._size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;

	return (
		(src_min.x <= dst_min.x) &&
		(src_max.x >= dst_max.x) &&
		(src_min.y <= dst_min.y) &&
		(src_max.y >= dst_max.y) &&
		(src_min.z <= dst_min.z) &&
		(src_max.z >= dst_max.z));
}

Vector3 AABB::get_support(const Vector3 &p_direction) const {
	Vector3 support = position;
	if (p_direction.x > 0.0f) {
		support.x += size.x;
	}
	if (p_direction.y > 0.0f) {
		support.y += size.y;
	}
	if (p_direction.z > 0.0f) {
		support.z += size.z;
	}
	return support;
}

Vector3 AABB::get_endpoint(int p_point) const {
	switch (p_point) {
		case 0:
			return Vector3(position.x, position.y, position.z);
		case 1:
			return Vector3(position.x, position.y, position.z + size.z);
		case 2:
			return Vector3(position.x, position.y + size.y, position.z);
		case 3:
			return Vector3(position.x, position.y + size.y, position.z + size.z);
		case 4:
			return Vector3(position.x + size.x, position.y, position.z);
		case 5:
			return Vector3(position.x + size.x, position.y, position.z + size.z);
		case 6:
			return Vector3(position.x + size.x, position.y + size.y, position.z);
		case 7:
			return Vector3(position.x + size.x, position.y + size.y, position.z + size.z);
	}
	ERR_FAIL_V(Vector3());
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	const Vector3 points[8] = {
		Vector3(position.x, position.y, position.z),
		Vector3(position.x, position.y, position.z + size.z),
		Vector3(position.x, position.y + size.y, position.z),
		Vector3(position.x, position.y + size.y, position.z + size.z),
		Vector3(position.x + size.x, position.y, position.z),
		Vector3(position.x + size.x, position.y, position.z + size.z),
		Vector3(position.x + size.x, position.y + size.y, position.z),
		Vector3(position.x + size.x, position.y + size.y, position.z + size.z),
	};

	bool over = false;
	bool under = false;
	for (const Vector3 &point : points) {
		if (p_plane.distance_to(point) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return under && over;
}

bool AABB::has_point(const Vector3 &p_point) const {
	if (unlikely(_size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}
	if (p_point.x < position.x) {
		return false;
	}
	if (p_point.y < position.y) {
		return false;
	}
	if (p_point.z < position.z) {
		return false;
	}
	if (p_point.x > position.x + size.x) {
		return false;
	}
	if (p_point.y > position.y + size.y) {
		return false;
	}
	if (p_point.z > position.z + size.z) {
		return false;
	}
	return true;
}

inline void AABB::expand_to(const Vector3 &p_vector) {
	if (unlikely(_size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}
	Vector3 begin = position;
	Vector3 end = position + size;

	if (p_vector.x < begin.x) {
		begin.x = p_vector.x;
	}
	if (p_vector.y < begin.y) {
		begin.y = p_vector.y;
	}
	if (p_vector.z < begin.z) {
		begin.z = p_vector.z;
	}

	if (p_vector.x > end.x) {
		end.x = p_vector.x;
	}
	if (p_vector.y > end.y) {
		end.y = p_vector.y;
	}
	if (p_vector.z > end.z) {
		end.z = p_vector.z;
	}

	position = begin;
	size = end - begin;
}

real_t AABB::get_longest_axis_size() const {
	real_t max_size = size.x;
	if (size.y > max_size) {
		max_size = size.y;
	}
	if (size.z > max_size) {
		max_size = size.z;
	}
	return max_size;
}

real_t AABB::get_shortest_axis_size() const {
	real_t min_size = size.x;
	if (size.y < min_size) {
		min_size = size.y;
	}
	if (size.z < min_size) {
		min_size = size.z;
	}
	return min_size;
}
