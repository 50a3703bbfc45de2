// Quaternion: the rotation quaternion of 3D transforms, animation blending and
// physics.
//
// Four 32-bit floats x, y, z (vector part) and w (scalar part); the default is
// the identity (0, 0, 0, 1). Rotations expect unit quaternions: a quaternion
// counts as unit when its squared length is within 0.001 of 1. Operations that
// need one (inverse, get_euler, the interpolations) report any other and
// return the identity; normalize has no guard (the zero quaternion becomes
// NaN). Messages that would show the offending value print without it until
// the string layer provides text forms of the math types.
//
// Plain value: no allocation, no shared state, any thread. Every operation is
// a fixed, small amount of float arithmetic.
#pragma once

#include "core/math/basis.h"
#include "core/math/vector3.h"

class String;

struct [[nodiscard]] Quaternion {
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t components[4];
	};

	// p_idx must be 0 to 3.
	_FORCE_INLINE_ real_t &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const real_t &operator[](int p_idx) const { return components[p_idx]; }

	_FORCE_INLINE_ real_t length_squared() const { return dot(*this); }
	real_t length() const;
	// Multiplies by 1 / length; no guard for zero.
	void normalize();
	Quaternion normalized() const;
	// Squared length within 0.001 of 1.
	bool is_normalized() const;
	bool is_equal_approx(const Quaternion &p_quaternion) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Quaternion &p_quaternion) const;
	bool is_finite() const;
	// The conjugate of a unit quaternion; anything else is reported and gives
	// the identity.
	Quaternion inverse() const;
	Quaternion log() const;
	// Exponential of the vector part (w is ignored).
	Quaternion exp() const;
	_FORCE_INLINE_ real_t dot(const Quaternion &p_q) const;
	real_t angle_to(const Quaternion &p_to) const;

	// Unit quaternion to Euler angles through its basis.
	Vector3 get_euler(EulerOrder p_order = EulerOrder::YXZ) const;
	// Rotation of the Euler angles in the order YXZ.
	static Quaternion from_euler(const Vector3 &p_euler);

	// The shorter way round; the result is not renormalised.
	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	// No shortcut through the sign flip: towards -q it takes the long way.
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	// Catmull-Rom through pre_a, this, b and post_b in logarithmic space.
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	// The same with the keys placed at the given times (this one at 0).
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	// The axis (not normalised near the identity) and the angle in [0, 2 pi].
	Vector3 get_axis() const;
	real_t get_angle() const;

	// q * v * q^-1 for a unit quaternion.
	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_v) const;

	_FORCE_INLINE_ void operator+=(const Quaternion &p_q);
	_FORCE_INLINE_ void operator-=(const Quaternion &p_q);
	_FORCE_INLINE_ void operator*=(real_t p_s);
	_FORCE_INLINE_ void operator/=(real_t p_s);
	_FORCE_INLINE_ Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	_FORCE_INLINE_ Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	_FORCE_INLINE_ Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	_FORCE_INLINE_ Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	_FORCE_INLINE_ Quaternion operator/(real_t p_s) const { return Quaternion(x / p_s, y / p_s, z / p_s, w / p_s); }

	// The quaternion product: (this * q) rotates by q first, then by this.
	_FORCE_INLINE_ void operator*=(const Quaternion &p_q);
	_FORCE_INLINE_ Quaternion operator*(const Quaternion &p_q) const;

	_FORCE_INLINE_ bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	// "(x, y, z, w)", numbers without a forced ".0": the identity is (0, 0, 0, 1).
	operator String() const;
	_FORCE_INLINE_ bool operator!=(const Quaternion &p_q) const { return x != p_q.x || y != p_q.y || z != p_q.z || w != p_q.w; }

	constexpr Quaternion() :
		x(0), y(0), z(0), w(1) {}
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
		x(p_x), y(p_y), z(p_z), w(p_w) {}

	// Rotation of p_angle radians about a unit axis; a non-unit axis is
	// reported and gives the identity.
	Quaternion(const Vector3 &p_axis, real_t p_angle);

	// The rotation of a rotation basis (see Basis::get_quaternion).
	Quaternion(const Basis &p_basis);

	// The shortest-arc rotation turning the direction of p_v0 into that of
	// p_v1; opposite directions give a half turn about a perpendicular of
	// p_v0. A zero vector is reported and gives the identity.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);
};

_FORCE_INLINE_ real_t Quaternion::dot(const Quaternion &p_q) const {
	return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w;
}

_FORCE_INLINE_ void Quaternion::operator+=(const Quaternion &p_q) {
	x += p_q.x;
	y += p_q.y;
	z += p_q.z;
	w += p_q.w;
}

_FORCE_INLINE_ void Quaternion::operator-=(const Quaternion &p_q) {
	x -= p_q.x;
	y -= p_q.y;
	z -= p_q.z;
	w -= p_q.w;
}

_FORCE_INLINE_ void Quaternion::operator*=(real_t p_s) {
	x *= p_s;
	y *= p_s;
	z *= p_s;
	w *= p_s;
}

_FORCE_INLINE_ void Quaternion::operator/=(real_t p_s) {
	x /= p_s;
	y /= p_s;
	z /= p_s;
	w /= p_s;
}

_FORCE_INLINE_ void Quaternion::operator*=(const Quaternion &p_q) {
	const real_t xx = w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y;
	const real_t yy = w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z;
	const real_t zz = w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x;
	w = w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z;
	x = xx;
	y = yy;
	z = zz;
}

_FORCE_INLINE_ Quaternion Quaternion::operator*(const Quaternion &p_q) const {
	Quaternion r = *this;
	r *= p_q;
	return r;
}

_FORCE_INLINE_ Vector3 Quaternion::xform(const Vector3 &p_v) const {
	const Quaternion q = *this * Quaternion(p_v.x, p_v.y, p_v.z, 0) * Quaternion(-x, -y, -z, w);
	return Vector3(q.x, q.y, q.z);
}

_FORCE_INLINE_ Quaternion operator*(real_t p_real, const Quaternion &p_quaternion) {
	return p_quaternion * p_real;
}
