// Vector4i: the 4D integer vector.
//
// Four signed 32-bit integers. Component arithmetic wraps in 32 bits; squared
// lengths are 64-bit, lengths are doubles. Division and remainder need
// non-zero divisors (the minimum divided by -1 wraps). Plain value: any
// thread, no allocation.
#pragma once

#include "core/math/math_funcs.h"

struct Vector4;

class String;
struct [[nodiscard]] Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4];
	};

	// p_axis must be 0 to 3.
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }
	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }

	// The first axis holding the largest value.
	Axis max_axis_index() const;
	// The last axis holding the smallest value.
	Axis min_axis_index() const;

	Vector4i min(const Vector4i &p_vector4i) const { return Vector4i(MIN(x, p_vector4i.x), MIN(y, p_vector4i.y), MIN(z, p_vector4i.z), MIN(w, p_vector4i.w)); }
	Vector4i mini(int32_t p_scalar) const { return Vector4i(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar), MIN(w, p_scalar)); }
	Vector4i max(const Vector4i &p_vector4i) const { return Vector4i(MAX(x, p_vector4i.x), MAX(y, p_vector4i.y), MAX(z, p_vector4i.z), MAX(w, p_vector4i.w)); }
	Vector4i maxi(int32_t p_scalar) const { return Vector4i(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar), MAX(w, p_scalar)); }

	// Each product widened to 64 bits before the sum; only a sum of squares
	// of components near the 32-bit minimum passes 2^63, and it wraps.
	int64_t length_squared() const { return wrapping_add(wrapping_add(wrapping_add(int64_t(x) * x, int64_t(y) * y), int64_t(z) * z), int64_t(w) * w); }
	double length() const { return std::sqrt(static_cast<double>(length_squared())); }
	// The difference is taken in 32 bits (wrapping), its square in 64.
	int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	Vector4i abs() const {
		return Vector4i(x < 0 ? wrapping_neg(x) : x, y < 0 ? wrapping_neg(y) : y, z < 0 ? wrapping_neg(z) : z, w < 0 ? wrapping_neg(w) : w);
	}
	Vector4i sign() const { return Vector4i(SIGN(x), SIGN(y), SIGN(z), SIGN(w)); }
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const;
	Vector4i clampi(int32_t p_min, int32_t p_max) const;
	// Snapped in double precision, then truncated toward zero.
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;

	Vector4i operator+(const Vector4i &p_v) const { return Vector4i(wrapping_add(x, p_v.x), wrapping_add(y, p_v.y), wrapping_add(z, p_v.z), wrapping_add(w, p_v.w)); }
	Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	Vector4i operator-(const Vector4i &p_v) const { return Vector4i(wrapping_sub(x, p_v.x), wrapping_sub(y, p_v.y), wrapping_sub(z, p_v.z), wrapping_sub(w, p_v.w)); }
	Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	Vector4i operator*(const Vector4i &p_v) const { return Vector4i(wrapping_mul(x, p_v.x), wrapping_mul(y, p_v.y), wrapping_mul(z, p_v.z), wrapping_mul(w, p_v.w)); }
	Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	Vector4i operator/(const Vector4i &p_v) const { return Vector4i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y), Math::wrapping_div(z, p_v.z), Math::wrapping_div(w, p_v.w)); }
	Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	Vector4i operator%(const Vector4i &p_v) const { return Vector4i(Math::wrapping_mod(x, p_v.x), Math::wrapping_mod(y, p_v.y), Math::wrapping_mod(z, p_v.z), Math::wrapping_mod(w, p_v.w)); }
	Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }

	Vector4i operator*(int32_t p_scalar) const { return Vector4i(wrapping_mul(x, p_scalar), wrapping_mul(y, p_scalar), wrapping_mul(z, p_scalar), wrapping_mul(w, p_scalar)); }
	Vector4i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	Vector4i operator/(int32_t p_scalar) const { return Vector4i(Math::wrapping_div(x, p_scalar), Math::wrapping_div(y, p_scalar), Math::wrapping_div(z, p_scalar), Math::wrapping_div(w, p_scalar)); }
	Vector4i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	Vector4i operator%(int32_t p_scalar) const { return Vector4i(Math::wrapping_mod(x, p_scalar), Math::wrapping_mod(y, p_scalar), Math::wrapping_mod(z, p_scalar), Math::wrapping_mod(w, p_scalar)); }
	Vector4i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	Vector4i operator-() const { return Vector4i(wrapping_neg(x), wrapping_neg(y), wrapping_neg(z), wrapping_neg(w)); }

	bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	bool operator!=(const Vector4i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }

	// Each component to the nearest float.
	// "(" components ")" joined by ", " as decimal integers.
	operator String() const;
	operator Vector4() const;

	constexpr Vector4i() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Each component truncated toward zero; NaN and values outside the 32-bit
	// range give the integer minimum.
	explicit Vector4i(const Vector4 &p_vec4);
};

_FORCE_INLINE_ Vector4i operator*(int32_t p_scalar, const Vector4i &p_vector) {
	return p_vector * p_scalar;
}
