#include "core/math/quaternion.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/ustring.h"

#include <cmath>

real_t Quaternion::length() const {
	return std::sqrt(length_squared());
}

void Quaternion::normalize() {
	*this *= 1.0f / length();
}

Quaternion Quaternion::normalized() const {
	return *this * (1.0f / length());
}

bool Quaternion::is_normalized() const {
	const real_t l = length_squared();
	return l == 1 || std::fabs(l - 1) < static_cast<real_t>(UNIT_EPSILON);
}

bool Quaternion::is_equal_approx(const Quaternion &p_quaternion) const {
	return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
}

bool Quaternion::is_same(const Quaternion &p_quaternion) const {
	return Math::is_same(x, p_quaternion.x) && Math::is_same(y, p_quaternion.y) && Math::is_same(z, p_quaternion.z) && Math::is_same(w, p_quaternion.w);
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

Quaternion Quaternion::inverse() const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The quaternion " + String(*this) + " must be normalized.");
	return Quaternion(-x, -y, -z, w);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	const real_t d = dot(p_to);
	const real_t c = d * d * 2 - 1;
	// 2 d^2 - 1 cannot fall below -1; rounding can push it above 1.
	return c > 1 ? 0 : std::acos(c);
}

Vector3 Quaternion::get_axis() const {
	if (std::fabs(w) > 1 - CMP_EPSILON) {
		return Vector3(x, y, z);
	}
	const real_t r = 1.0f / std::sqrt(1 - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	if (w < -1) {
		return 2 * static_cast<real_t>(Math_PI);
	}
	if (w > 1) {
		return 0;
	}
	return 2 * std::acos(w);
}

Quaternion Quaternion::log() const {
	const Vector3 src_v = get_axis() * get_angle();
	return Quaternion(src_v.x, src_v.y, src_v.z, 0);
}

Quaternion Quaternion::exp() const {
	Vector3 src_v(x, y, z);
	const real_t theta = src_v.length();
	src_v.normalize();
	if (theta < CMP_EPSILON || !src_v.is_normalized()) {
		return Quaternion();
	}
	return Quaternion(src_v, theta);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Vector3(0, 0, 0), "The quaternion " + String(*this) + " must be normalized.");
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	// R = Y(y) * X(x) * Z(z).
	const real_t half_a1 = p_euler.y * 0.5f;
	const real_t half_a2 = p_euler.x * 0.5f;
	const real_t half_a3 = p_euler.z * 0.5f;

	const real_t cos_a1 = std::cos(half_a1);
	const real_t sin_a1 = std::sin(half_a1);
	const real_t cos_a2 = std::cos(half_a2);
	const real_t sin_a2 = std::sin(half_a2);
	const real_t cos_a3 = std::cos(half_a3);
	const real_t sin_a3 = std::sin(half_a3);

	return Quaternion(
		sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
		sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
		-sin_a1 * sin_a2 * cos_a3 + cos_a1 * cos_a2 * sin_a3,
		sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion " + String(p_to) + " must be normalized.");

	Quaternion to1;
	real_t cosom = dot(p_to);
	if (cosom < 0) {
		// The shorter way round.
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	real_t scale0, scale1;
	if ((1 - cosom) > static_cast<real_t>(CMP_EPSILON)) {
		const real_t omega = std::acos(cosom);
		const real_t sinom = std::sin(omega);
		// The start weight's angle and sine run in double precision.
		scale0 = static_cast<real_t>(std::sin((1.0 - p_weight) * omega) / sinom);
		scale1 = std::sin(p_weight * omega) / sinom;
	} else {
		// Nearly equal: a linear blend, not renormalised.
		scale0 = 1 - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
		scale0 * x + scale1 * to1.x,
		scale0 * y + scale1 * to1.y,
		scale0 * z + scale1 * to1.z,
		scale0 * w + scale1 * to1.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion " + String(p_to) + " must be normalized.");

	const Quaternion &from = *this;
	const real_t d = from.dot(p_to);
	if (std::fabs(d) > 0.9999f) {
		return from;
	}
	const real_t theta = std::acos(d);
	const real_t sin_t = 1.0f / std::sin(theta);
	const real_t new_factor = std::sin(p_weight * theta) * sin_t;
	const real_t inv_factor = std::sin((1.0f - p_weight) * theta) * sin_t;
	return Quaternion(
		inv_factor * from.x + new_factor * p_to.x,
		inv_factor * from.y + new_factor * p_to.y,
		inv_factor * from.z + new_factor * p_to.z,
		inv_factor * from.w + new_factor * p_to.w);
}

namespace {

// The four keys of a spherical cubic, re-expressed as the rotations of their
// bases (one sign per rotation) and then flipped onto the shorter paths.
struct CubicKeys {
	Quaternion from, pre, to, post;
};

CubicKeys align_cubic_keys(const Quaternion &p_a, const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b) {
	CubicKeys k;
	k.from = Basis(p_a).get_rotation_quaternion();
	k.pre = Basis(p_pre_a).get_rotation_quaternion();
	k.to = Basis(p_b).get_rotation_quaternion();
	k.post = Basis(p_post_b).get_rotation_quaternion();

	if (std::signbit(k.from.dot(k.pre))) {
		k.pre = -k.pre;
	}
	const bool flip2 = std::signbit(k.from.dot(k.to));
	if (flip2) {
		k.to = -k.to;
	}
	// With "to" flipped, a zero dot also flips "post", so the two stay on one
	// side.
	if (flip2 ? k.to.dot(k.post) <= 0 : std::signbit(k.to.dot(k.post))) {
		k.post = -k.post;
	}
	return k;
}

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_b.is_normalized(), Quaternion(), "The end quaternion " + String(p_b) + " must be normalized.");

	const CubicKeys k = align_cubic_keys(*this, p_b, p_pre_a, p_post_b);

	// Blend in the space of "from".
	Quaternion ln_from = Quaternion(0, 0, 0, 0);
	Quaternion ln_to = (k.from.inverse() * k.to).log();
	Quaternion ln_pre = (k.from.inverse() * k.pre).log();
	Quaternion ln_post = (k.from.inverse() * k.post).log();
	Quaternion ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate(ln_from.x, ln_to.x, ln_pre.x, ln_post.x, p_weight);
	ln.y = Math::cubic_interpolate(ln_from.y, ln_to.y, ln_pre.y, ln_post.y, p_weight);
	ln.z = Math::cubic_interpolate(ln_from.z, ln_to.z, ln_pre.z, ln_post.z, p_weight);
	const Quaternion q1 = k.from * ln.exp();

	// Blend in the space of "to".
	ln_from = (k.to.inverse() * k.from).log();
	ln_to = Quaternion(0, 0, 0, 0);
	ln_pre = (k.to.inverse() * k.pre).log();
	ln_post = (k.to.inverse() * k.post).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate(ln_from.x, ln_to.x, ln_pre.x, ln_post.x, p_weight);
	ln.y = Math::cubic_interpolate(ln_from.y, ln_to.y, ln_pre.y, ln_post.y, p_weight);
	ln.z = Math::cubic_interpolate(ln_from.z, ln_to.z, ln_pre.z, ln_post.z, p_weight);
	const Quaternion q2 = k.to * ln.exp();

	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_b.is_normalized(), Quaternion(), "The end quaternion " + String(p_b) + " must be normalized.");

	const CubicKeys k = align_cubic_keys(*this, p_b, p_pre_a, p_post_b);

	Quaternion ln_from = Quaternion(0, 0, 0, 0);
	Quaternion ln_to = (k.from.inverse() * k.to).log();
	Quaternion ln_pre = (k.from.inverse() * k.pre).log();
	Quaternion ln_post = (k.from.inverse() * k.post).log();
	Quaternion ln = Quaternion(0, 0, 0, 0);
	for (int i = 0; i < 3; i++) {
		ln[i] = Math::cubic_interpolate_in_time(ln_from[i], ln_to[i], ln_pre[i], ln_post[i], p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	}
	const Quaternion q1 = k.from * ln.exp();

	ln_from = (k.to.inverse() * k.from).log();
	ln_to = Quaternion(0, 0, 0, 0);
	ln_pre = (k.to.inverse() * k.pre).log();
	ln_post = (k.to.inverse() * k.post).log();
	ln = Quaternion(0, 0, 0, 0);
	for (int i = 0; i < 3; i++) {
		ln[i] = Math::cubic_interpolate_in_time(ln_from[i], ln_to[i], ln_pre[i], ln_post[i], p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	}
	const Quaternion q2 = k.to * ln.exp();

	return q1.slerp(q2, p_weight);
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) :
	x(0), y(0), z(0), w(1) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + String(p_axis) + " must be normalized.");
	const real_t d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
		return;
	}
	const real_t sin_angle = std::sin(p_angle * 0.5f);
	const real_t cos_angle = std::cos(p_angle * 0.5f);
	const real_t s = sin_angle / d;
	x = p_axis.x * s;
	y = p_axis.y * s;
	z = p_axis.z * s;
	w = cos_angle;
}

Quaternion::Quaternion(const Basis &p_basis) {
	*this = p_basis.get_quaternion();
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) :
	x(0), y(0), z(0), w(1) {
	ERR_FAIL_COND_MSG(p_v0.is_zero_approx() || p_v1.is_zero_approx(), "The vectors must not be zero.");
	const Vector3 n0 = p_v0.normalized();
	const Vector3 n1 = p_v1.normalized();
	const real_t d = n0.dot(n1);
	if (std::fabs(d) > 0.99999976f) {
		if (d >= 0) {
			return; // Same direction.
		}
		// Opposite directions: a half turn about any perpendicular axis.
		const Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		const Vector3 c = n0.cross(n1);
		const real_t s = std::sqrt((1.0f + d) * 2.0f);
		const real_t rs = 1.0f / s;
		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
	normalize();
}

Quaternion::operator String() const {
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}
