#include "core/math/rect2.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

namespace {

const char *const NEGATIVE_SIZE = "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.";

bool has_negative_size(const Rect2 &p_rect) {
	return p_rect.size.x < 0 || p_rect.size.y < 0;
}

} // namespace

#define REPORT_NEGATIVE_SIZE(m_cond)                                       \
	if (unlikely(m_cond)) {                                                \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, NEGATIVE_SIZE); \
	} else                                                                 \
		((void)0)

bool Rect2::intersects(const Rect2 &p_rect, bool p_include_borders) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));
	if (p_include_borders) {
		if (position.x > (p_rect.position.x + p_rect.size.x)) {
			return false;
		}
		if ((position.x + size.x) < p_rect.position.x) {
			return false;
		}
		if (position.y > (p_rect.position.y + p_rect.size.y)) {
			return false;
		}
		if ((position.y + size.y) < p_rect.position.y) {
			return false;
		}
	} else {
		if (position.x >= (p_rect.position.x + p_rect.size.x)) {
			return false;
		}
		if ((position.x + size.x) <= p_rect.position.x) {
			return false;
		}
		if (position.y >= (p_rect.position.y + p_rect.size.y)) {
			return false;
		}
		if ((position.y + size.y) <= p_rect.position.y) {
			return false;
		}
	}
	return true;
}

bool Rect2::intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos, Vector2 *r_normal) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this));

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
			csign = -1.0f;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0f;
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

bool Rect2::encloses(const Rect2 &p_rect) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));
	return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
		   ((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
		   ((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
}

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	Rect2 new_rect = p_rect;
	if (!intersects(new_rect)) {
		return Rect2();
	}
	new_rect.position = position.max(p_rect.position);
	const Vector2 end = position + size;
	const Vector2 p_rect_end = p_rect.position + p_rect.size;
	new_rect.size = end.min(p_rect_end) - new_rect.position;
	return new_rect;
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));
	Rect2 new_rect;
	new_rect.position = position.min(p_rect.position);
	new_rect.size = (position + size).max(p_rect.position + p_rect.size) - new_rect.position;
	return new_rect;
}

bool Rect2::has_point(const Vector2 &p_point) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this));
	if (p_point.x < position.x) {
		return false;
	}
	if (p_point.y < position.y) {
		return false;
	}
	if (p_point.x >= (position.x + size.x)) {
		return false;
	}
	if (p_point.y >= (position.y + size.y)) {
		return false;
	}
	return true;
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

Rect2 Rect2::grow(real_t p_amount) const {
	Rect2 g = *this;
	g.position.x -= p_amount;
	g.position.y -= p_amount;
	g.size.x += p_amount + p_amount;
	g.size.y += p_amount + p_amount;
	return g;
}

Rect2 Rect2::grow_side(Side p_side, real_t p_amount) const {
	switch (p_side) {
		case SIDE_LEFT:
			return grow_individual(p_amount, 0, 0, 0);
		case SIDE_TOP:
			return grow_individual(0, p_amount, 0, 0);
		case SIDE_RIGHT:
			return grow_individual(0, 0, p_amount, 0);
		case SIDE_BOTTOM:
			return grow_individual(0, 0, 0, p_amount);
	}
	return *this;
}

Rect2 Rect2::grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
	Rect2 g = *this;
	g.position.x -= p_left;
	g.position.y -= p_top;
	g.size.x += p_left + p_right;
	g.size.y += p_top + p_bottom;
	return g;
}

Rect2 Rect2::expand(const Vector2 &p_vector) const {
	Rect2 r = *this;
	r.expand_to(p_vector);
	return r;
}

void Rect2::expand_to(const Vector2 &p_vector) {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this));
	const Vector2 begin = position.min(p_vector);
	const Vector2 end = (position + size).max(p_vector);
	position = begin;
	size = end - begin;
}

Rect2 Rect2::abs() const {
	return Rect2(position + size.minf(0), size.abs());
}

Vector2 Rect2::get_support(const Vector2 &p_direction) const {
	Vector2 support = position;
	if (p_direction.x > 0.0f) {
		support.x += size.x;
	}
	if (p_direction.y > 0.0f) {
		support.y += size.y;
	}
	return support;
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));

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

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
