#include "core/math/aabb.h"

#include "core/string/ustring.h"

void AABB::_report_negative_size(const char *p_function, const char *p_file, int p_line) {
	_err_print_error(p_function, p_file, p_line, "AABB size is negative, this is not supported. Use AABB.abs() to get an AABB with a positive size.");
}

bool AABB::is_equal_approx(const AABB &p_aabb) const {
	return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
}

bool AABB::is_same(const AABB &p_aabb) const {
	return position.is_same(p_aabb.position) && size.is_same(p_aabb.size);
}

bool AABB::is_finite() const {
	return position.is_finite() && size.is_finite();
}

void AABB::merge_with(const AABB &p_aabb) {
	if (unlikely(_size_negative() || p_aabb._size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}
	// Empty boxes are not special: merging with the zero box also encloses
	// the origin.
	const Vector3 beg_1 = position;
	const Vector3 beg_2 = p_aabb.position;
	const Vector3 end_1 = size + beg_1;
	const Vector3 end_2 = p_aabb.size + beg_2;

	Vector3 min, max;
	min.x = (beg_1.x < beg_2.x) ? beg_1.x : beg_2.x;
	min.y = (beg_1.y < beg_2.y) ? beg_1.y : beg_2.y;
	min.z = (beg_1.z < beg_2.z) ? beg_1.z : beg_2.z;

	max.x = (end_1.x > end_2.x) ? end_1.x : end_2.x;
	max.y = (end_1.y > end_2.y) ? end_1.y : end_2.y;
	max.z = (end_1.z > end_2.z) ? end_1.z : end_2.z;

	position = min;
	size = max - min;
}

AABB AABB::merge(const AABB &p_with) const {
	AABB aabb = *this;
	aabb.merge_with(p_with);
	return aabb;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	if (unlikely(_size_negative() || p_aabb._size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;

	Vector3 min, max;

	if (src_min.x > dst_max.x || src_max.x < dst_min.x) {
		return AABB();
	} else {
		min.x = (src_min.x > dst_min.x) ? src_min.x : dst_min.x;
		max.x = (src_max.x < dst_max.x) ? src_max.x : dst_max.x;
	}

	if (src_min.y > dst_max.y || src_max.y < dst_min.y) {
		return AABB();
	} else {
		min.y = (src_min.y > dst_min.y) ? src_min.y : dst_min.y;
		max.y = (src_max.y < dst_max.y) ? src_max.y : dst_max.y;
	}

	if (src_min.z > dst_max.z || src_max.z < dst_min.z) {
		return AABB();
	} else {
		min.z = (src_min.z > dst_min.z) ? src_min.z : dst_min.z;
		max.z = (src_max.z < dst_max.z) ? src_max.z : dst_max.z;
	}

	return AABB(min, max - min);
}

bool AABB::find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	if (unlikely(_size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}

	const Vector3 end = position + size;
	real_t tmin = -1e20;
	real_t tmax = 1e20;
	int axis = 0;

	// Make sure r_inside is always initialized, to prevent reading an
	// uninitialized value in the client code.
	r_inside = false;

	for (int i = 0; i < 3; i++) {
		if (p_dir[i] == 0) {
			// Parallel to this slab: the origin must lie within it.
			if ((p_from[i] < position[i]) || (p_from[i] > end[i])) {
				return false;
			}
		} else {
			real_t t1 = (position[i] - p_from[i]) / p_dir[i];
			real_t t2 = (end[i] - p_from[i]) / p_dir[i];

			if (t1 > t2) {
				SWAP(t1, t2);
			}
			if (t1 >= tmin) {
				tmin = t1;
				axis = i;
			}
			if (t2 < tmax) {
				if (t2 < 0) {
					return false;
				}
				tmax = t2;
			}
			if (tmin > tmax) {
				return false;
			}
		}
	}

	r_inside = tmin < 0;

	if (r_intersection_point) {
		*r_intersection_point = p_from + p_dir * tmin;

		// Snap the entry coordinate onto the face exactly.
		(*r_intersection_point)[axis] = (p_dir[axis] >= 0) ? position[axis] : end[axis];
	}

	if (r_normal) {
		*r_normal = Vector3();
		(*r_normal)[axis] = (p_dir[axis] >= 0) ? -1 : 1;
	}

	return true;
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	if (unlikely(_size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}

	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	for (int i = 0; i < 3; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = position[i];
		const real_t box_end = box_begin + size[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	if (r_normal) {
		Vector3 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}

	if (r_intersection_point) {
		*r_intersection_point = p_from + (p_to - p_from) * min;
	}

	return true;
}

Vector3 AABB::get_longest_axis() const {
	Vector3 axis(1, 0, 0);
	real_t max_size = size.x;

	if (size.y > max_size) {
		axis = Vector3(0, 1, 0);
		max_size = size.y;
	}
	if (size.z > max_size) {
		axis = Vector3(0, 0, 1);
	}
	return axis;
}

int AABB::get_longest_axis_index() const {
	return size.z > MAX(size.x, size.y) ? 2 : (size.y > size.x ? 1 : 0);
}

Vector3 AABB::get_shortest_axis() const {
	Vector3 axis(1, 0, 0);
	real_t min_size = size.x;

	if (size.y < min_size) {
		axis = Vector3(0, 1, 0);
		min_size = size.y;
	}
	if (size.z < min_size) {
		axis = Vector3(0, 0, 1);
	}
	return axis;
}

int AABB::get_shortest_axis_index() const {
	return MIN(size.x, size.y) > size.z ? 2 : (size.x > size.y ? 1 : 0);
}

AABB AABB::expand(const Vector3 &p_vector) const {
	AABB aabb = *this;
	aabb.expand_to(p_vector);
	return aabb;
}

AABB AABB::grow(real_t p_by) const {
	AABB aabb = *this;
	aabb.position.x -= p_by;
	aabb.position.y -= p_by;
	aabb.position.z -= p_by;
	aabb.size.x += 2.0f * p_by;
	aabb.size.y += 2.0f * p_by;
	aabb.size.z += 2.0f * p_by;
	return aabb;
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_INDEX(p_edge, 12);
	const Vector3 p = position;
	const Vector3 e = position + size;
	// Edges 0-3 round the bottom face (y = p.y), 4-7 round the top face,
	// 8-11 the vertical edges.
	switch (p_edge) {
		case 0: {
			r_from = Vector3(e.x, p.y, p.z);
			r_to = Vector3(p.x, p.y, p.z);
		} break;
		case 1: {
			r_from = Vector3(e.x, p.y, e.z);
			r_to = Vector3(e.x, p.y, p.z);
		} break;
		case 2: {
			r_from = Vector3(p.x, p.y, e.z);
			r_to = Vector3(e.x, p.y, e.z);
		} break;
		case 3: {
			r_from = Vector3(p.x, p.y, p.z);
			r_to = Vector3(p.x, p.y, e.z);
		} break;
		case 4: {
			r_from = Vector3(p.x, e.y, p.z);
			r_to = Vector3(e.x, e.y, p.z);
		} break;
		case 5: {
			r_from = Vector3(e.x, e.y, p.z);
			r_to = Vector3(e.x, e.y, e.z);
		} break;
		case 6: {
			r_from = Vector3(e.x, e.y, e.z);
			r_to = Vector3(p.x, e.y, e.z);
		} break;
		case 7: {
			r_from = Vector3(p.x, e.y, e.z);
			r_to = Vector3(p.x, e.y, p.z);
		} break;
		case 8: {
			r_from = Vector3(p.x, p.y, e.z);
			r_to = Vector3(p.x, e.y, e.z);
		} break;
		case 9: {
			r_from = Vector3(p.x, p.y, p.z);
			r_to = Vector3(p.x, e.y, p.z);
		} break;
		case 10: {
			r_from = Vector3(e.x, p.y, p.z);
			r_to = Vector3(e.x, e.y, p.z);
		} break;
		case 11: {
			r_from = Vector3(e.x, p.y, e.z);
			r_to = Vector3(e.x, e.y, e.z);
		} break;
	}
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
