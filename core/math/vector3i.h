// Vector3i: the 3D integer vector (grid cells, voxel coordinates).
//
// Three signed 32-bit integers. Component arithmetic wraps in 32 bits; squared
// lengths are 64-bit, lengths are doubles. Division and remainder need
// non-zero divisors (the minimum divided by -1 wraps). Plain value: any
// thread, no allocation.
#pragma once

#include "core/math/math_funcs.h"

struct Vector3;

class String;
struct [[nodiscard]] Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3];
	};

	// p_axis must be 0 to 2.
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }
	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }

	// The last axis holding the smallest value.
	_FORCE_INLINE_ Axis min_axis_index() const {
		return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z);
	}
	// The first axis holding the largest value.
	_FORCE_INLINE_ Axis max_axis_index() const {
		return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X);
	}

	Vector3i min(const Vector3i &p_vector3i) const { return Vector3i(MIN(x, p_vector3i.x), MIN(y, p_vector3i.y), MIN(z, p_vector3i.z)); }
	Vector3i mini(int32_t p_scalar) const { return Vector3i(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar)); }
	Vector3i max(const Vector3i &p_vector3i) const { return Vector3i(MAX(x, p_vector3i.x), MAX(y, p_vector3i.y), MAX(z, p_vector3i.z)); }
	Vector3i maxi(int32_t p_scalar) const { return Vector3i(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar)); }

	// Each product widened to 64 bits before the sum; only a sum of squares
	// of components near the 32-bit minimum passes 2^63, and it wraps.
	int64_t length_squared() const { return wrapping_add(wrapping_add(int64_t(x) * x, int64_t(y) * y), int64_t(z) * z); }
	double length() const { return std::sqrt(static_cast<double>(length_squared())); }
	// The difference is taken in 32 bits (wrapping), its square in 64.
	int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	Vector3i abs() const {
		return Vector3i(x < 0 ? wrapping_neg(x) : x, y < 0 ? wrapping_neg(y) : y, z < 0 ? wrapping_neg(z) : z);
	}
	Vector3i sign() const { return Vector3i(SIGN(x), SIGN(y), SIGN(z)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const;
	Vector3i clampi(int32_t p_min, int32_t p_max) const;
	// Snapped in double precision, then truncated toward zero.
	Vector3i snapped(const Vector3i &p_step) const;
	Vector3i snappedi(int32_t p_step) const;

	Vector3i operator+(const Vector3i &p_v) const { return Vector3i(wrapping_add(x, p_v.x), wrapping_add(y, p_v.y), wrapping_add(z, p_v.z)); }
	Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	Vector3i operator-(const Vector3i &p_v) const { return Vector3i(wrapping_sub(x, p_v.x), wrapping_sub(y, p_v.y), wrapping_sub(z, p_v.z)); }
	Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	Vector3i operator*(const Vector3i &p_v) const { return Vector3i(wrapping_mul(x, p_v.x), wrapping_mul(y, p_v.y), wrapping_mul(z, p_v.z)); }
	Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	Vector3i operator/(const Vector3i &p_v) const { return Vector3i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y), Math::wrapping_div(z, p_v.z)); }
	Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	Vector3i operator%(const Vector3i &p_v) const { return Vector3i(Math::wrapping_mod(x, p_v.x), Math::wrapping_mod(y, p_v.y), Math::wrapping_mod(z, p_v.z)); }
	Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }

	Vector3i operator*(int32_t p_scalar) const { return Vector3i(wrapping_mul(x, p_scalar), wrapping_mul(y, p_scalar), wrapping_mul(z, p_scalar)); }
	Vector3i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	Vector3i operator/(int32_t p_scalar) const { return Vector3i(Math::wrapping_div(x, p_scalar), Math::wrapping_div(y, p_scalar), Math::wrapping_div(z, p_scalar)); }
	Vector3i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	Vector3i operator%(int32_t p_scalar) const { return Vector3i(Math::wrapping_mod(x, p_scalar), Math::wrapping_mod(y, p_scalar), Math::wrapping_mod(z, p_scalar)); }
	Vector3i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	Vector3i operator-() const { return Vector3i(wrapping_neg(x), wrapping_neg(y), wrapping_neg(z)); }

	bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }

	// Each component to the nearest float.
	// "(" components ")" joined by ", " as decimal integers.
	operator String() const;
	operator Vector3() const;

	constexpr Vector3i() :
			x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

_FORCE_INLINE_ Vector3i operator*(int32_t p_scalar, const Vector3i &p_vector) {
	return p_vector * p_scalar;
}
