#include "core/math/transform_2d.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/ustring.h"

namespace {

// The float nearest pi / 2.
constexpr real_t HALF_PI = static_cast<real_t>(Math_PI * 0.5);

// Arc cosine with the argument limited to [-1, 1], so rounding just past the
// range gives 0 or pi instead of NaN.
real_t safe_acos(real_t p_x) {
	if (p_x < -1.0f) {
		return static_cast<real_t>(Math_PI);
	}
	if (p_x > 1.0f) {
		return 0.0f;
	}
	return std::acos(p_x);
}

} // namespace

void Transform2D::invert() {
	// Transposing the basis inverts it only when it is a pure rotation.
	SWAP(columns[0][1], columns[1][0]);
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::affine_invert() {
	const real_t det = determinant();
	ERR_FAIL_COND(det == 0);
	const real_t idet = 1.0f / det;

	SWAP(columns[0][0], columns[1][1]);
	columns[0] *= Vector2(idet, -idet);
	columns[1] *= Vector2(-idet, idet);

	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.affine_invert();
	return inv;
}

void Transform2D::rotate(real_t p_angle) {
	*this = rotated(p_angle);
}

real_t Transform2D::get_skew() const {
	const real_t det = determinant();
	return safe_acos(columns[0].normalized().dot(Math::sign(det) * columns[1].normalized())) - HALF_PI;
}

void Transform2D::set_skew(real_t p_angle) {
	const real_t det = determinant();
	columns[1] = Math::sign(det) * columns[0].rotated(HALF_PI + p_angle).normalized() * columns[1].length();
}

real_t Transform2D::get_rotation() const {
	return std::atan2(columns[0].y, columns[0].x);
}

void Transform2D::set_rotation(real_t p_rot) {
	const Vector2 scale = get_scale();
	const real_t cr = std::cos(p_rot);
	const real_t sr = std::sin(p_rot);
	columns[0][0] = cr;
	columns[0][1] = sr;
	columns[1][0] = -sr;
	columns[1][1] = cr;
	set_scale(scale);
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_pos) {
	const real_t cr = std::cos(p_rot);
	const real_t sr = std::sin(p_rot);
	columns[0][0] = cr;
	columns[0][1] = sr;
	columns[1][0] = -sr;
	columns[1][1] = cr;
	columns[2] = p_pos;
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_pos) {
	columns[0][0] = std::cos(p_rot) * p_scale.x;
	columns[1][1] = std::cos(p_rot + p_skew) * p_scale.y;
	columns[1][0] = -std::sin(p_rot + p_skew) * p_scale.y;
	columns[0][1] = std::sin(p_rot) * p_scale.x;
	columns[2] = p_pos;
}

Vector2 Transform2D::get_scale() const {
	const real_t det_sign = Math::sign(determinant());
	return Vector2(columns[0].length(), det_sign * columns[1].length());
}

void Transform2D::set_scale(const Vector2 &p_scale) {
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

void Transform2D::scale(const Vector2 &p_scale) {
	scale_basis(p_scale);
	columns[2] *= p_scale;
}

void Transform2D::scale_basis(const Vector2 &p_scale) {
	columns[0][0] *= p_scale.x;
	columns[0][1] *= p_scale.y;
	columns[1][0] *= p_scale.x;
	columns[1][1] *= p_scale.y;
}

void Transform2D::translate_local(real_t p_tx, real_t p_ty) {
	translate_local(Vector2(p_tx, p_ty));
}

void Transform2D::translate_local(const Vector2 &p_translation) {
	columns[2] += basis_xform(p_translation);
}

void Transform2D::orthonormalize() {
	// Gram-Schmidt: keep the X direction, make Y perpendicular to it.
	Vector2 x = columns[0];
	Vector2 y = columns[1];

	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();

	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

bool Transform2D::is_conformal() const {
	// Non-flipped case.
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	// Flipped case.
	if (Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0])) {
		return true;
	}
	return false;
}

bool Transform2D::is_equal_approx(const Transform2D &p_transform) const {
	return columns[0].is_equal_approx(p_transform.columns[0]) && columns[1].is_equal_approx(p_transform.columns[1]) && columns[2].is_equal_approx(p_transform.columns[2]);
}

bool Transform2D::is_same(const Transform2D &p_transform) const {
	return columns[0].is_same(p_transform.columns[0]) && columns[1].is_same(p_transform.columns[1]) && columns[2].is_same(p_transform.columns[2]);
}

bool Transform2D::is_finite() const {
	return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite();
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D return_trans = Transform2D(get_rotation(), get_origin());
	const Vector2 target_position = affine_inverse().xform(p_target);
	return_trans.set_rotation(return_trans.get_rotation() + (target_position * get_scale()).angle());
	return return_trans;
}

bool Transform2D::operator==(const Transform2D &p_transform) const {
	for (int i = 0; i < 3; i++) {
		if (columns[i] != p_transform.columns[i]) {
			return false;
		}
	}
	return true;
}

bool Transform2D::operator!=(const Transform2D &p_transform) const {
	return !(*this == p_transform);
}

void Transform2D::operator*=(const Transform2D &p_transform) {
	// The origin and both axes are all mapped with the old basis.
	columns[2] = xform(p_transform.columns[2]);

	const real_t x0 = tdotx(p_transform.columns[0]);
	const real_t x1 = tdoty(p_transform.columns[0]);
	const real_t y0 = tdotx(p_transform.columns[1]);
	const real_t y1 = tdoty(p_transform.columns[1]);

	columns[0][0] = x0;
	columns[0][1] = x1;
	columns[1][0] = y0;
	columns[1][1] = y1;
}

Transform2D Transform2D::operator*(const Transform2D &p_transform) const {
	Transform2D t = *this;
	t *= p_transform;
	return t;
}

Transform2D Transform2D::scaled(const Vector2 &p_scale) const {
	Transform2D copy = *this;
	copy.scale(p_scale);
	return copy;
}

Transform2D Transform2D::scaled_local(const Vector2 &p_scale) const {
	return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]);
}

Transform2D Transform2D::untranslated() const {
	Transform2D copy = *this;
	copy.columns[2] = Vector2();
	return copy;
}

Transform2D Transform2D::translated(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + p_offset);
}

Transform2D Transform2D::translated_local(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset));
}

Transform2D Transform2D::rotated(real_t p_angle) const {
	// Parent frame: the origin turns too.
	return Transform2D(p_angle, Vector2()) * (*this);
}

Transform2D Transform2D::rotated_local(real_t p_angle) const {
	// Own frame: the origin stays.
	return (*this) * Transform2D(p_angle, Vector2());
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_c) const {
	const real_t det = determinant();
	const real_t other_det = p_transform.determinant();
	if ((det < 0) != (other_det < 0)) {
		// A mirrored and an unmirrored basis have no rotation path between
		// them: take the other basis and move the origin only.
		const Vector2 origin = columns[2] + (p_transform.columns[2] - columns[2]) * p_c;
		return Transform2D(p_transform.columns[0], p_transform.columns[1], origin);
	}
	return interpolate_decomposed(p_transform, p_c);
}

Transform2D Transform2D::interpolate_decomposed(const Transform2D &p_transform, real_t p_c) const {
	const Vector2 origin = columns[2] + (p_transform.columns[2] - columns[2]) * p_c;
	const real_t skew = Math::lerp_angle(get_skew(), p_transform.get_skew(), p_c);
	const Vector2 from_scale = get_scale();
	const Vector2 scale = from_scale + (p_transform.get_scale() - from_scale) * p_c;
	const real_t rotation = Math::lerp_angle(get_rotation(), p_transform.get_rotation(), p_c);
	return Transform2D(rotation, scale, skew, origin);
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}
