// Rect2: the float axis-aligned rectangle (bounds, culling, picking).
//
// A position and a size; the far corner is position + size. Sizes are
// expected to be non-negative: the tests that depend on it (overlap,
// containment, point tests, merging, growing to a point) report a negative
// size as an error and then compute with the given values. Plain value: any
// thread, no allocation.
#pragma once

#include "core/math/vector2.h"

class String;
struct Rect2i;
struct Transform2D;

// Sides of a rectangle, for grow_side. The fixed underlying type keeps any
// integer a valid value (unknown sides leave the rectangle unchanged).
enum Side : int {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

struct [[nodiscard]] Rect2 {
	Vector2 position;
	Vector2 size;

	real_t get_area() const { return size.x * size.y; }
	Vector2 get_center() const { return position + size * 0.5f; }
	bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// Open test (touching rectangles do not overlap) unless p_include_borders.
	bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const;
	// Slab clipping of the segment. On a hit, r_pos is the entry point and
	// r_normal the outward normal of the entered side ((0, 0) when the segment
	// starts inside).
	bool intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos = nullptr, Vector2 *r_normal = nullptr) const;
	// Separating-axis test of this rectangle against p_rect transformed by
	// p_xform. Rectangles that only touch do not intersect.
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;
	// Closed containment: equal edges count as enclosed.
	bool encloses(const Rect2 &p_rect) const;
	// The overlap, or the all-zero rectangle when the open test fails.
	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	// Half-open: a point on the right or bottom edge is outside.
	bool has_point(const Vector2 &p_point) const;

	bool is_equal_approx(const Rect2 &p_rect) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Rect2 &p_rect) const;
	bool is_finite() const;

	Rect2 grow(real_t p_amount) const;
	Rect2 grow_side(Side p_side, real_t p_amount) const;
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const;
	Rect2 expand(const Vector2 &p_vector) const;
	void expand_to(const Vector2 &p_vector);
	// The same area with a non-negative size.
	Rect2 abs() const;
	// Per axis the position side, or the far side where p_direction > 0.
	Vector2 get_support(const Vector2 &p_direction) const;

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: " position ", S: " size "]".
	operator String() const;
	// Position and size each truncated toward zero.
	operator Rect2i() const;

	constexpr Rect2() = default;
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
		position(Vector2(p_x, p_y)), size(Vector2(p_width, p_height)) {}
	constexpr Rect2(const Vector2 &p_pos, const Vector2 &p_size) :
		position(p_pos), size(p_size) {}
};
