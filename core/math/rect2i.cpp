#include "core/math/rect2i.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/ustring.h"

namespace {

const char *const NEGATIVE_SIZE = "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.";

bool has_negative_size(const Rect2i &p_rect) {
	return p_rect.size.x < 0 || p_rect.size.y < 0;
}

} // namespace

#define REPORT_NEGATIVE_SIZE(m_cond)                                       \
	if (unlikely(m_cond)) {                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, NEGATIVE_SIZE); \
	} else                                                                  \
		((void)0)

bool Rect2i::intersects(const Rect2i &p_rect) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));
	if (position.x >= (p_rect.position + p_rect.size).x) {
		return false;
	}
	if ((position + size).x <= p_rect.position.x) {
		return false;
	}
	if (position.y >= (p_rect.position + p_rect.size).y) {
		return false;
	}
	if ((position + size).y <= p_rect.position.y) {
		return false;
	}
	return true;
}

bool Rect2i::encloses(const Rect2i &p_rect) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));
	const Vector2i end = position + size;
	const Vector2i p_end = p_rect.position + p_rect.size;
	return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
			(p_end.x <= end.x) && (p_end.y <= end.y);
}

Rect2i Rect2i::intersection(const Rect2i &p_rect) const {
	Rect2i new_rect = p_rect;
	if (!intersects(new_rect)) {
		return Rect2i();
	}
	new_rect.position = position.max(p_rect.position);
	const Vector2i end = position + size;
	const Vector2i p_rect_end = p_rect.position + p_rect.size;
	new_rect.size = end.min(p_rect_end) - new_rect.position;
	return new_rect;
}

Rect2i Rect2i::merge(const Rect2i &p_rect) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this) || has_negative_size(p_rect));
	Rect2i new_rect;
	new_rect.position = position.min(p_rect.position);
	new_rect.size = (position + size).max(p_rect.position + p_rect.size) - new_rect.position;
	return new_rect;
}

bool Rect2i::has_point(const Vector2i &p_point) const {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this));
	if (p_point.x < position.x) {
		return false;
	}
	if (p_point.y < position.y) {
		return false;
	}
	const Vector2i end = position + size;
	if (p_point.x >= end.x) {
		return false;
	}
	if (p_point.y >= end.y) {
		return false;
	}
	return true;
}

Rect2i Rect2i::grow(int32_t p_amount) const {
	Rect2i g = *this;
	g.position -= Vector2i(p_amount, p_amount);
	g.size += Vector2i(p_amount, p_amount) * 2;
	return g;
}

Rect2i Rect2i::grow_side(Side p_side, int32_t p_amount) const {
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

Rect2i Rect2i::grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
	Rect2i g = *this;
	g.position -= Vector2i(p_left, p_top);
	g.size += Vector2i(wrapping_add(p_left, p_right), wrapping_add(p_top, p_bottom));
	return g;
}

Rect2i Rect2i::expand(const Vector2i &p_vector) const {
	Rect2i r = *this;
	r.expand_to(p_vector);
	return r;
}

void Rect2i::expand_to(const Vector2i &p_vector) {
	REPORT_NEGATIVE_SIZE(has_negative_size(*this));
	const Vector2i begin = position.min(p_vector);
	const Vector2i end = (position + size).max(p_vector);
	position = begin;
	size = end - begin;
}

Rect2i Rect2i::abs() const {
	return Rect2i(position + size.mini(0), size.abs());
}

Vector2i Rect2i::get_support(const Vector2i &p_direction) const {
	Vector2i support = position;
	if (p_direction.x > 0) {
		support.x = wrapping_add(support.x, size.x);
	}
	if (p_direction.y > 0) {
		support.y = wrapping_add(support.y, size.y);
	}
	return support;
}

Rect2i::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
