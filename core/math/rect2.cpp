#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"

void Rect2::_report_negative_size(const char *p_function, const char *p_file, int p_line) {
	_err_print_error(p_function, p_file, p_line, "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.");
}

bool Rect2::is_equal_approx(const Rect2 &p_rect) const {
	return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::is_same(const Rect2 &p_rect) const {
	return position.is_same(p_rect.position) && size.is_same(p_rect.size);
}

bool Rect2::is_finite() const {
	return position.is_finite() && size.is_finite();
}

bool Rect2::intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos, Vector2 *r_normal) const {
	if (unlikely(_size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}

	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	for (int i = 0; i < 2; i++) {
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
		Vector2 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_pos) {
		*r_pos = p_from + (p_to - p_from) * min;
	}
	return true;
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	if (unlikely(_size_negative() || p_rect._size_negative())) {
		_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
	}

	// The other rectangle's corners, transformed.
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	// First the axes of this rectangle: some transformed corner must lie
	// strictly inside each of its four half-planes.
	bool found = false;
	for (const Vector2 &p : xf_points) {
		if (p.y > position.y) {
			found = true;
			break;
		}
	}
	if (!found) {
		return false;
	}

	found = false;
	for (const Vector2 &p : xf_points) {
		if (p.y < position.y + size.y) {
			found = true;
			break;
		}
	}
	if (!found) {
		return false;
	}

	found = false;
	for (const Vector2 &p : xf_points) {
		if (p.x > position.x) {
			found = true;
			break;
		}
	}
	if (!found) {
		return false;
	}

	found = false;
	for (const Vector2 &p : xf_points) {
		if (p.x < position.x + size.x) {
			found = true;
			break;
		}
	}
	if (!found) {
		return false;
	}

	// Then the two axes of the transform.
	const Vector2 own_points[4] = {
		position,
		Vector2(position.x + size.x, position.y),
		Vector2(position.x, position.y + size.y),
		Vector2(position.x + size.x, position.y + size.y),
	};
	for (int axis_index = 0; axis_index < 2; axis_index++) {
		const Vector2 axis = p_xform.columns[axis_index];

		real_t mina = axis.dot(own_points[0]);
		real_t maxa = mina;
		for (int i = 1; i < 4; i++) {
			const real_t d = axis.dot(own_points[i]);
			mina = MIN(mina, d);
			maxa = MAX(maxa, d);
		}

		real_t minb = axis.dot(xf_points[0]);
		real_t maxb = minb;
		for (int i = 1; i < 4; i++) {
			const real_t d = axis.dot(xf_points[i]);
			minb = MIN(minb, d);
			maxb = MAX(maxb, d);
		}

		if (mina > maxb) {
			return false;
		}
		if (minb > maxa) {
			return false;
		}
	}

	return true;
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}
