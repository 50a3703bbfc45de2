// Vector3: the 3D float vector (positions, directions, normals, scales).
//
// Three 32-bit floats, any value allowed. The component rules (approximate
// comparison, rounding, remainder, snapping, clamping, interpolation,
// normalisation) are those of Vector2, applied to each component. Only slide,
// reflect, bounce, get_any_perpendicular and rotations about a non-unit axis
// report errors. Plain value: any thread, no allocation.
#pragma once

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"

struct Vector3i;

class String;
struct Basis;

struct [[nodiscard]] Vector3 {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
		};
		real_t coord[3];
	};

	// p_axis must be 0 to 2.
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }
	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }

	// The last axis holding the smallest value.
	_FORCE_INLINE_ Axis min_axis_index() const {
		return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z);
	}
	// The first axis holding the largest value.
	_FORCE_INLINE_ Axis max_axis_index() const {
		return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X);
	}

	Vector3 min(const Vector3 &p_vector3) const { return Vector3(MIN(x, p_vector3.x), MIN(y, p_vector3.y), MIN(z, p_vector3.z)); }
	Vector3 minf(real_t p_scalar) const { return Vector3(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar)); }
	Vector3 max(const Vector3 &p_vector3) const { return Vector3(MAX(x, p_vector3.x), MAX(y, p_vector3.y), MAX(z, p_vector3.z)); }
	Vector3 maxf(real_t p_scalar) const { return Vector3(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar)); }

	_FORCE_INLINE_ real_t length() const;
	_FORCE_INLINE_ real_t length_squared() const;

	// Divides by the length; the zero vector stays zero without a report.
	_FORCE_INLINE_ void normalize();
	_FORCE_INLINE_ Vector3 normalized() const;
	_FORCE_INLINE_ bool is_normalized() const;
	// (1 / x, 1 / y, 1 / z) without a check for zero.
	_FORCE_INLINE_ Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
	Vector3 limit_length(real_t p_len = 1.0) const;

	// Snapping in double precision per component, in place.
	void snap(const Vector3 &p_step);
	void snapf(real_t p_step);
	Vector3 snapped(const Vector3 &p_step) const;
	Vector3 snappedf(real_t p_step) const;

	// Rotation by p_angle radians about a unit axis; with a non-unit axis the
	// rotation is reported and not applied.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;

	_FORCE_INLINE_ Vector3 lerp(const Vector3 &p_to, real_t p_weight) const;
	_FORCE_INLINE_ Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	_FORCE_INLINE_ Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const;
	_FORCE_INLINE_ Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	_FORCE_INLINE_ Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;
	_FORCE_INLINE_ Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;

	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const;

	// The outer product: row i is this[i] * p_with.
	Basis outer(const Vector3 &p_with) const;

	// Octahedral unit-vector encoding into [0, 1]^2. Encoding the zero vector
	// gives NaN.
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// As octahedron_encode, with the sign of p_sign kept in which half of
	// [0, 1] the second component lies.
	Vector2 octahedron_tangent_encode(float p_sign) const;
	static Vector3 octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign);

	_FORCE_INLINE_ Vector3 cross(const Vector3 &p_with) const;
	_FORCE_INLINE_ real_t dot(const Vector3 &p_with) const;

	// The sign bit cleared: -0 becomes +0, NaN stays NaN.
	_FORCE_INLINE_ Vector3 abs() const { return Vector3(std::fabs(x), std::fabs(y), std::fabs(z)); }
	Vector3 floor() const { return Vector3(std::floor(x), std::floor(y), std::floor(z)); }
	Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3 ceil() const { return Vector3(std::ceil(x), std::ceil(y), std::ceil(z)); }
	Vector3 round() const { return Vector3(std::round(x), std::round(y), std::round(z)); }
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const;
	Vector3 clampf(real_t p_min, real_t p_max) const;

	_FORCE_INLINE_ real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	_FORCE_INLINE_ real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }

	Vector3 posmod(real_t p_mod) const;
	Vector3 posmodv(const Vector3 &p_modv) const;
	// No check: projecting onto the zero vector gives NaN components.
	Vector3 project(const Vector3 &p_to) const;

	// Unsigned, 0 to pi.
	_FORCE_INLINE_ real_t angle_to(const Vector3 &p_to) const;
	// angle_to, negative when the rotation runs clockwise about p_axis.
	_FORCE_INLINE_ real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const;
	_FORCE_INLINE_ Vector3 direction_to(const Vector3 &p_to) const;

	// p_normal must be unit length; otherwise an error report and (0, 0, 0).
	Vector3 slide(const Vector3 &p_normal) const;
	Vector3 bounce(const Vector3 &p_normal) const;
	Vector3 reflect(const Vector3 &p_normal) const;

	// A unit vector perpendicular to this one; reports and gives (0, 0, 0) for
	// an approximately zero vector.
	Vector3 get_any_perpendicular() const;

	bool is_equal_approx(const Vector3 &p_v) const;
	bool is_zero_approx() const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Vector3 &p_v) const;
	bool is_finite() const;

	Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	Vector3 &operator+=(const Vector3 &p_v) {
		x += p_v.x;
		y += p_v.y;
		z += p_v.z;
		return *this;
	}
	Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	Vector3 &operator-=(const Vector3 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		z -= p_v.z;
		return *this;
	}
	Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	Vector3 &operator*=(const Vector3 &p_v) {
		*this = *this * p_v;
		return *this;
	}
	Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	Vector3 &operator/=(const Vector3 &p_v) {
		*this = *this / p_v;
		return *this;
	}
	Vector3 operator*(real_t p_scalar) const { return Vector3(x * p_scalar, y * p_scalar, z * p_scalar); }
	Vector3 &operator*=(real_t p_scalar) {
		*this = *this * p_scalar;
		return *this;
	}
	Vector3 operator/(real_t p_scalar) const { return Vector3(x / p_scalar, y / p_scalar, z / p_scalar); }
	Vector3 &operator/=(real_t p_scalar) {
		*this = *this / p_scalar;
		return *this;
	}
	Vector3 operator-() const { return Vector3(-x, -y, -z); }

	bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }

	// Each component truncated toward zero; NaN and values outside the 32-bit
	// range give the integer minimum.
	// "(" components ")" joined by ", ", each written with a trailing ".0"
	// when whole.
	operator String() const;
	operator Vector3i() const;

	constexpr Vector3() :
			x(0), y(0), z(0) {}
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

_FORCE_INLINE_ Vector3 operator*(real_t p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}

_FORCE_INLINE_ Vector3 Vector3::cross(const Vector3 &p_with) const {
	return Vector3(
			(y * p_with.z) - (z * p_with.y),
			(z * p_with.x) - (x * p_with.z),
			(x * p_with.y) - (y * p_with.x));
}

_FORCE_INLINE_ real_t Vector3::dot(const Vector3 &p_with) const {
	return x * p_with.x + y * p_with.y + z * p_with.z;
}

_FORCE_INLINE_ real_t Vector3::length() const {
	return std::sqrt(x * x + y * y + z * z);
}

_FORCE_INLINE_ real_t Vector3::length_squared() const {
	return x * x + y * y + z * z;
}

_FORCE_INLINE_ void Vector3::normalize() {
	const real_t lengthsq = length_squared();
	if (lengthsq != 0) {
		const real_t length = std::sqrt(lengthsq);
		x /= length;
		y /= length;
		z /= length;
	}
}

_FORCE_INLINE_ Vector3 Vector3::normalized() const {
	Vector3 v = *this;
	v.normalize();
	return v;
}

_FORCE_INLINE_ bool Vector3::is_normalized() const {
	const real_t l = length_squared();
	return l == 1.0f || std::fabs(l - 1.0f) < static_cast<real_t>(UNIT_EPSILON);
}

_FORCE_INLINE_ real_t Vector3::angle_to(const Vector3 &p_to) const {
	return std::atan2(cross(p_to).length(), dot(p_to));
}

_FORCE_INLINE_ real_t Vector3::signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
	const Vector3 cross_to = cross(p_to);
	const real_t unsigned_angle = std::atan2(cross_to.length(), dot(p_to));
	const real_t sign = cross_to.dot(p_axis);
	return (sign < 0) ? -unsigned_angle : unsigned_angle;
}

_FORCE_INLINE_ Vector3 Vector3::direction_to(const Vector3 &p_to) const {
	Vector3 ret(p_to.x - x, p_to.y - y, p_to.z - z);
	ret.normalize();
	return ret;
}

_FORCE_INLINE_ Vector3 Vector3::lerp(const Vector3 &p_to, real_t p_weight) const {
	return Vector3(
			Math::lerp(x, p_to.x, p_weight),
			Math::lerp(y, p_to.y, p_weight),
			Math::lerp(z, p_to.z, p_weight));
}

_FORCE_INLINE_ Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		// A zero vector has no direction to turn.
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	const real_t axis_length_sq = axis.length_squared();
	if (unlikely(axis_length_sq == 0.0f)) {
		// Parallel or opposite: no single rotation axis.
		return lerp(p_to, p_weight);
	}
	const real_t axis_length = std::sqrt(axis_length_sq);
	axis /= axis_length;
	const real_t angle = std::atan2(axis_length, dot(p_to));
	const real_t start_length = std::sqrt(start_length_sq);
	const real_t result_length = Math::lerp(start_length, std::sqrt(end_length_sq), p_weight);
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

_FORCE_INLINE_ Vector3 Vector3::cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const {
	return Vector3(
			Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
			Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
			Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight));
}

_FORCE_INLINE_ Vector3 Vector3::cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return Vector3(
			Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
			Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
			Math::cubic_interpolate_in_time(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
}

_FORCE_INLINE_ Vector3 Vector3::bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	return Vector3(
			Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
			Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
			Math::bezier_interpolate(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
}

_FORCE_INLINE_ Vector3 Vector3::bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	return Vector3(
			Math::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
			Math::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
			Math::bezier_derivative(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
}
