// Rect2: the float axis-aligned rectangle of bounds, culling and picking.
//
// position is the minimum corner and size the extent; end = position + size is
// derived. Sizes are expected to be non-negative but are never normalised
// implicitly (abs() does it on request): the tests that depend on a positive
// size report a negative one as an error and then compute with the values as
// they are. NaN sizes do not count as negative.
// Plain value: any thread, no allocation, no shared state besides the report.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/math/vector2.h"

struct Rect2i;
struct Transform2D;

// The sides grow_side() names.
enum Side {
	SIDE_LEFT = 0,
	SIDE_TOP = 1,
	SIDE_RIGHT = 2,
	SIDE_BOTTOM = 3,
};

struct [[nodiscard]] Rect2 {
	Vector2 position;
	Vector2 size;

	const Vector2 &get_position() const { return position; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	const Vector2 &get_size() const { return size; }
	void set_size(const Vector2 &p_size) { size = p_size; }
	Vector2 get_end() const { return position + size; }
	void set_end(const Vector2 &p_end) { size = p_end - position; }

	real_t get_area() const { return size.x * size.y; }
	bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
	Vector2 get_center() const { return position + size * 0.5f; }

	// Per axis position, plus size where the direction is > 0.
	Vector2 get_support(const Vector2 &p_direction) const {
		Vector2 support = position;
		if (p_direction.x > 0.0f) {
			support.x += size.x;
		}
		if (p_direction.y > 0.0f) {
			support.y += size.y;
		}
		return support;
	}

	// Open test (touching edges do not overlap) unless p_include_borders.
	inline bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
		if (unlikely(_size_negative() || p_rect._size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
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

	// The overlap; all zero when the open intersects() test fails (touching
	// rectangles included).
	inline Rect2 intersection(const Rect2 &p_rect) const {
		Rect2 new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2();
		}
		new_rect.position = p_rect.position.max(position);
		const Vector2 p_rect_end = p_rect.position + p_rect.size;
		const Vector2 end = position + size;
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	// Closed containment: equal edges count as enclosed.
	inline bool encloses(const Rect2 &p_rect) const {
		if (unlikely(_size_negative() || p_rect._size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
				((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}

	inline Rect2 merge(const Rect2 &p_rect) const {
		if (unlikely(_size_negative() || p_rect._size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		Rect2 new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = (p_rect.position + p_rect.size).max(position + size);
		new_rect.size = new_rect.size - new_rect.position;
		return new_rect;
	}

	// Half-open: a point on the right or bottom edge is outside.
	inline bool has_point(const Vector2 &p_point) const {
		if (unlikely(_size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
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

	bool is_equal_approx(const Rect2 &p_rect) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Rect2 &p_rect) const;
	bool is_finite() const;

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	inline Rect2 grow(real_t p_amount) const {
		Rect2 g = *this;
		g.position.x -= p_amount;
		g.position.y -= p_amount;
		g.size.x += p_amount + p_amount;
		g.size.y += p_amount + p_amount;
		return g;
	}

	// Any other side value gives an unchanged copy.
	inline Rect2 grow_side(Side p_side, real_t p_amount) const {
		Rect2 g = *this;
		g = g.grow_individual((SIDE_LEFT == p_side) ? p_amount : 0,
				(SIDE_TOP == p_side) ? p_amount : 0,
				(SIDE_RIGHT == p_side) ? p_amount : 0,
				(SIDE_BOTTOM == p_side) ? p_amount : 0);
		return g;
	}

	inline Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
		Rect2 g = *this;
		g.position.x -= p_left;
		g.position.y -= p_top;
		g.size.x += p_left + p_right;
		g.size.y += p_top + p_bottom;
		return g;
	}

	inline Rect2 expand(const Vector2 &p_vector) const {
		Rect2 r = *this;
		r.expand_to(p_vector);
		return r;
	}

	inline void expand_to(const Vector2 &p_vector) {
		if (unlikely(_size_negative())) {
			_report_negative_size(FUNCTION_STR, __FILE__, __LINE__);
		}
		Vector2 begin = position;
		Vector2 end = position + size;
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

	// Position moved by the negative part of size, size made non-negative.
	inline Rect2 abs() const {
		return Rect2(position + size.minf(0.0f), size.abs());
	}

	// Slab clipping of the segment; the out position is where it enters and
	// the out normal the face it enters through ((0, 0) when it starts inside).
	bool intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos = nullptr, Vector2 *r_normal = nullptr) const;

	// Separating-axis test of this rectangle against p_rect transformed by
	// p_xform. Rectangles that only touch do not intersect.
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	// Each vector truncated toward zero as Vector2 to Vector2i does.
	operator Rect2i() const;

	constexpr Rect2() = default;
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
			position(Vector2(p_x, p_y)),
			size(Vector2(p_width, p_height)) {}
	constexpr Rect2(const Vector2 &p_pos, const Vector2 &p_size) :
			position(p_pos),
			size(p_size) {}

private:
	_FORCE_INLINE_ bool _size_negative() const { return size.x < 0.0f || size.y < 0.0f; }
	// Out of line so the inline tests stay small; reported under the caller's name.
	static void _report_negative_size(const char *p_function, const char *p_file, int p_line);
};
