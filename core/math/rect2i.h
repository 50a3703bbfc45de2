// Rect2i: the integer axis-aligned rectangle (pixel regions, grid regions).
//
// A position and a size as Vector2i; the far corner is position + size, and
// all arithmetic wraps in 32 bits. Sizes are expected to be non-negative: the
// tests that depend on it report a negative size as an error and then compute
// with the given values. Plain value: any thread, no allocation.
#pragma once

#include "core/math/rect2.h"
#include "core/math/vector2i.h"

struct [[nodiscard]] Rect2i {
	Vector2i position;
	Vector2i size;

	// 32-bit product, wrapping.
	int32_t get_area() const { return wrapping_mul(size.x, size.y); }
	// The half size truncates toward zero.
	Vector2i get_center() const { return position + size / 2; }
	bool has_area() const { return size.x > 0 && size.y > 0; }

	// Open test: touching rectangles do not overlap.
	bool intersects(const Rect2i &p_rect) const;
	// Closed containment: equal edges count as enclosed.
	bool encloses(const Rect2i &p_rect) const;
	// The overlap, or the all-zero rectangle when they do not intersect.
	Rect2i intersection(const Rect2i &p_rect) const;
	Rect2i merge(const Rect2i &p_rect) const;
	// Half-open: a point on the right or bottom edge is outside.
	bool has_point(const Vector2i &p_point) const;

	Rect2i grow(int32_t p_amount) const;
	Rect2i grow_side(Side p_side, int32_t p_amount) const;
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const;
	Rect2i expand(const Vector2i &p_vector) const;
	// Grows to hold the point, with no extra unit at the far end.
	void expand_to(const Vector2i &p_vector);
	// The same area with a non-negative size (-2147483648 stays negative).
	Rect2i abs() const;
	Vector2i get_support(const Vector2i &p_direction) const;

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: " position ", S: " size "]".
	operator String() const;
	operator Rect2() const { return Rect2(Vector2(position), Vector2(size)); }

	constexpr Rect2i() = default;
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(Vector2i(p_x, p_y)), size(Vector2i(p_width, p_height)) {}
	constexpr Rect2i(const Vector2i &p_pos, const Vector2i &p_size) :
			position(p_pos), size(p_size) {}
};
