// Vector2i: the 2D integer vector (grid cells, pixel positions and sizes).
//
// Two signed 32-bit integers. Component arithmetic wraps in 32 bits; squared
// lengths are 64-bit so they never overflow, lengths are doubles. Division and
// remainder need non-zero divisors (the minimum divided by -1 wraps). Plain value: any thread, no allocation.
#pragma once

#include "core/math/math_funcs.h"

struct Vector2;

class String;
struct [[nodiscard]] Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
		};
		int32_t coord[2];
	};

	// p_axis must be 0 or 1.
	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	_FORCE_INLINE_ Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	_FORCE_INLINE_ Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }

	Vector2i min(const Vector2i &p_vector2i) const { return Vector2i(MIN(x, p_vector2i.x), MIN(y, p_vector2i.y)); }
	Vector2i mini(int32_t p_scalar) const { return Vector2i(MIN(x, p_scalar), MIN(y, p_scalar)); }
	Vector2i max(const Vector2i &p_vector2i) const { return Vector2i(MAX(x, p_vector2i.x), MAX(y, p_vector2i.y)); }
	Vector2i maxi(int32_t p_scalar) const { return Vector2i(MAX(x, p_scalar), MAX(y, p_scalar)); }

	// Each product widened to 64 bits before the sum; only a sum of squares
	// of components near the 32-bit minimum passes 2^63, and it wraps.
	int64_t length_squared() const { return wrapping_add(int64_t(x) * x, int64_t(y) * y); }
	double length() const { return std::sqrt(static_cast<double>(length_squared())); }
	// The difference is taken in 32 bits (wrapping), its square in 64.
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	Vector2i operator+(const Vector2i &p_v) const { return Vector2i(wrapping_add(x, p_v.x), wrapping_add(y, p_v.y)); }
	void operator+=(const Vector2i &p_v) { *this = *this + p_v; }
	Vector2i operator-(const Vector2i &p_v) const { return Vector2i(wrapping_sub(x, p_v.x), wrapping_sub(y, p_v.y)); }
	void operator-=(const Vector2i &p_v) { *this = *this - p_v; }
	Vector2i operator*(const Vector2i &p_v1) const { return Vector2i(wrapping_mul(x, p_v1.x), wrapping_mul(y, p_v1.y)); }
	Vector2i operator*(int32_t p_rvalue) const { return Vector2i(wrapping_mul(x, p_rvalue), wrapping_mul(y, p_rvalue)); }
	void operator*=(int32_t p_rvalue) { *this = *this * p_rvalue; }
	void operator*=(const Vector2i &p_rvalue) { *this = *this * p_rvalue; }
	Vector2i operator/(const Vector2i &p_v1) const { return Vector2i(Math::wrapping_div(x, p_v1.x), Math::wrapping_div(y, p_v1.y)); }
	Vector2i operator/(int32_t p_rvalue) const { return Vector2i(Math::wrapping_div(x, p_rvalue), Math::wrapping_div(y, p_rvalue)); }
	void operator/=(int32_t p_rvalue) { *this = *this / p_rvalue; }
	void operator/=(const Vector2i &p_rvalue) { *this = *this / p_rvalue; }
	Vector2i operator%(const Vector2i &p_v1) const { return Vector2i(Math::wrapping_mod(x, p_v1.x), Math::wrapping_mod(y, p_v1.y)); }
	Vector2i operator%(int32_t p_rvalue) const { return Vector2i(Math::wrapping_mod(x, p_rvalue), Math::wrapping_mod(y, p_rvalue)); }
	void operator%=(int32_t p_rvalue) { *this = *this % p_rvalue; }
	void operator%=(const Vector2i &p_rvalue) { *this = *this % p_rvalue; }
	Vector2i operator-() const { return Vector2i(wrapping_neg(x), wrapping_neg(y)); }

	bool operator==(const Vector2i &p_vec2) const { return x == p_vec2.x && y == p_vec2.y; }
	bool operator!=(const Vector2i &p_vec2) const { return x != p_vec2.x || y != p_vec2.y; }

	real_t aspect() const { return static_cast<real_t>(x) / static_cast<real_t>(y); }
	Vector2i sign() const { return Vector2i(SIGN(x), SIGN(y)); }
	// -2147483648 stays -2147483648.
	Vector2i abs() const { return Vector2i(x < 0 ? wrapping_neg(x) : x, y < 0 ? wrapping_neg(y) : y); }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const;
	Vector2i clampi(int32_t p_min, int32_t p_max) const;
	// Snapped in double precision, then truncated toward zero.
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const;

	// Each component to the nearest float.
	// "(" components ")" joined by ", " as decimal integers.
	operator String() const;
	operator Vector2() const;

	constexpr Vector2i() :
			x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}
};

_FORCE_INLINE_ Vector2i operator*(int32_t p_scalar, const Vector2i &p_vector) {
	return p_vector * p_scalar;
}
