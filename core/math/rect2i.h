// Rect2i: the integer axis-aligned rectangle of grid regions, pixel areas and
// atlas cells.
//
// position is the minimum corner and size the extent; end = position + size.
// All arithmetic is 32-bit and wraps on overflow. As with Rect2, tests that
// depend on a positive size report a negative one and then compute with the
// values as they are; abs() normalises on request (the absolute value of the
// 32-bit minimum stays the minimum). Plain value: any thread, no allocation.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/math/rect2.h"
#include "core/math/vector2i.h"

struct [[nodiscard]] Rect2i {
	Vector2i position;
	Vector2i size;

	const Vector2i &get_position() const { return position; }
	void set_position(const Vector2i &p_position) { position = p_position; }
	const Vector2i &get_size() const { return size; }
	void set_size(const Vector2i &p_size) { size = p_size; }
	Vector2i get_end() const { return position + size; }
	void set_end(const Vector2i &p_end) { size = p_end - position; }

	// 32-bit product, wrapping.
	int32_t get_area() const { return wrapping_mul(size.x, size.y); }
	bool has_area() const { return size.x > 0 && size.y > 0; }
	// The halving truncates toward zero.
	Vector2i get_center() const { return position + (size / 2); }

	Vector2i get_support(const Vector2i &p_direction) const {
		Vector2i support = position;
		if (p_direction.x > 0) {
			support.x = wrapping_add(support.x, size.x);
		}
		if (p_direction.y > 0) {
			support.y = wrapping_add(support.y, size.y);
		}
		return support;
	}

	// Open test: touching edges do not overlap.
	inline bool intersects(const Rect2i &p_rect) const {
		if (unlikely(_size_negative() || p_rect._size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		if (position.x >= wrapping_add(p_rect.position.x, p_rect.size.x)) {
			return false;
		}
		if (wrapping_add(position.x, size.x) <= p_rect.position.x) {
			return false;
		}
		if (position.y >= wrapping_add(p_rect.position.y, p_rect.size.y)) {
			return false;
		}
		if (wrapping_add(position.y, size.y) <= p_rect.position.y) {
			return false;
		}
		return true;
	}

	// The overlap, or the all-zero rectangle when intersects() fails.
	inline Rect2i intersection(const Rect2i &p_rect) const {
		Rect2i new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2i();
		}
		new_rect.position = p_rect.position.max(position);
		const Vector2i p_rect_end = p_rect.position + p_rect.size;
		const Vector2i end = position + size;
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	inline bool encloses(const Rect2i &p_rect) const {
		if (unlikely(_size_negative() || p_rect._size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				(wrapping_add(p_rect.position.x, p_rect.size.x) <= wrapping_add(position.x, size.x)) &&
				(wrapping_add(p_rect.position.y, p_rect.size.y) <= wrapping_add(position.y, size.y));
	}

	inline Rect2i merge(const Rect2i &p_rect) const {
		if (unlikely(_size_negative() || p_rect._size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		Rect2i new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = (p_rect.position + p_rect.size).max(position + size);
		new_rect.size = new_rect.size - new_rect.position;
		return new_rect;
	}

	// Half-open: a point on the right or bottom edge is outside.
	inline bool has_point(const Vector2i &p_point) const {
		if (unlikely(_size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= wrapping_add(position.x, size.x)) {
			return false;
		}
		if (p_point.y >= wrapping_add(position.y, size.y)) {
			return false;
		}
		return true;
	}

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	Rect2i grow(int32_t p_amount) const {
		Rect2i g = *this;
		g.position = g.position - Vector2i(p_amount, p_amount);
		const int32_t twice = wrapping_add(p_amount, p_amount);
		g.size = g.size + Vector2i(twice, twice);
		return g;
	}

	// Any other side value gives an unchanged copy.
	inline Rect2i grow_side(Side p_side, int32_t p_amount) const {
		return grow_individual((SIDE_LEFT == p_side) ? p_amount : 0,
				(SIDE_TOP == p_side) ? p_amount : 0,
				(SIDE_RIGHT == p_side) ? p_amount : 0,
				(SIDE_BOTTOM == p_side) ? p_amount : 0);
	}

	inline Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
		Rect2i g = *this;
		g.position = g.position - Vector2i(p_left, p_top);
		g.size = g.size + Vector2i(wrapping_add(p_left, p_right), wrapping_add(p_top, p_bottom));
		return g;
	}

	inline Rect2i expand(const Vector2i &p_vector) const {
		Rect2i r = *this;
		r.expand_to(p_vector);
		return r;
	}

	// No extra unit is added at the end: the point ends up on the far edge,
	// which has_point() counts as outside.
	inline void expand_to(const Vector2i &p_vector) {
		if (unlikely(_size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		Vector2i begin = position;
		Vector2i end = position + size;
		if (p_vector.x < begin.x) {
			begin.x = p_vector.x;
		}
		if (p_vector.y < begin.y) {
			begin.y = p_vector.y;
		}
		if (p_vector.x > end.x) {
			end.x = p_vector.x;
		}
		if (p_vector.y > end.y) {
			end.y = p_vector.y;
		}
		position = begin;
		size = end - begin;
	}

	inline Rect2i abs() const {
		return Rect2i(position + size.mini(0), size.abs());
	}

	operator Rect2() const { return Rect2(Vector2(position), Vector2(size)); }

	constexpr Rect2i() = default;
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(Vector2i(p_x, p_y)),
			size(Vector2i(p_width, p_height)) {}
	constexpr Rect2i(const Vector2i &p_pos, const Vector2i &p_size) :
			position(p_pos),
			size(p_size) {}

private:
	_FORCE_INLINE_ bool _size_negative() const { return size.x < 0 || size.y < 0; }
	static void _report_negative_size(const char *p_function, const char *p_file, int p_line);
};
