// Transform2D: the 2D affine transform of canvas items, 2D nodes, bodies and
// cameras.
//
// Three Vector2 columns: columns[0] is the X axis, columns[1] the Y axis and
// columns[2] the origin; six floats and no other state. A point p maps to
// columns[0] * p.x + columns[1] * p.y + columns[2]. Imperative forms (invert,
// rotate, scale) change the receiver; participle forms (inverse, rotated,
// scaled) return a copy; _local forms act in the transform's own frame.
// Only affine_invert reports (a zero determinant), then leaves the receiver as
// it was. Plain value: any thread, no allocation.
#pragma once

#include "core/math/vector2.h"

class String;

struct [[nodiscard]] Transform2D {
	Vector2 columns[3] = {
		Vector2(1, 0),
		Vector2(0, 1),
		Vector2(0, 0),
	};

	_FORCE_INLINE_ real_t tdotx(const Vector2 &p_v) const { return columns[0].x * p_v.x + columns[1].x * p_v.y; }
	_FORCE_INLINE_ real_t tdoty(const Vector2 &p_v) const { return columns[0].y * p_v.x + columns[1].y * p_v.y; }

	const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }
	Vector2 &operator[](int p_idx) { return columns[p_idx]; }

	// Transposes the basis and maps the origin back: the inverse of a pure
	// rotation only.
	void invert();
	Transform2D inverse() const;

	// General inverse; a zero determinant reports and changes nothing.
	void affine_invert();
	Transform2D affine_inverse() const;

	void set_rotation(real_t p_rot);
	real_t get_rotation() const;
	real_t get_skew() const;
	void set_skew(real_t p_angle);
	void rotate(real_t p_angle);

	void scale(const Vector2 &p_scale);
	void scale_basis(const Vector2 &p_scale);
	void translate_local(real_t p_tx, real_t p_ty);
	void translate_local(const Vector2 &p_translation);

	real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }

	// The Y scale carries the sign of the determinant.
	Vector2 get_scale() const;
	void set_scale(const Vector2 &p_scale);

	_FORCE_INLINE_ const Vector2 &get_origin() const { return columns[2]; }
	_FORCE_INLINE_ void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

	Transform2D scaled(const Vector2 &p_scale) const;
	Transform2D scaled_local(const Vector2 &p_scale) const;
	Transform2D translated(const Vector2 &p_offset) const;
	Transform2D translated_local(const Vector2 &p_offset) const;
	Transform2D rotated(real_t p_angle) const;
	Transform2D rotated_local(real_t p_angle) const;

	Transform2D untranslated() const;

	void orthonormalize();
	Transform2D orthonormalized() const;
	// Rotation with uniform scale, mirrored or not.
	bool is_conformal() const;

	bool is_equal_approx(const Transform2D &p_transform) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Transform2D &p_transform) const;
	bool is_finite() const;

	// Same origin, rotated so that +X points at p_target, unit scale.
	Transform2D looking_at(const Vector2 &p_target) const;

	bool operator==(const Transform2D &p_transform) const;
	bool operator!=(const Transform2D &p_transform) const;

	void operator*=(const Transform2D &p_transform);
	Transform2D operator*(const Transform2D &p_transform) const;

	// Interpolates rotation, skew, scale and origin; when exactly one of the
	// two transforms is mirrored, the result jumps to the other's basis.
	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_c) const;
	Transform2D interpolate_decomposed(const Transform2D &p_transform, real_t p_c) const;

	// "[X: (..), Y: (..), O: (..)]".
	operator String() const;

	_FORCE_INLINE_ Vector2 basis_xform(const Vector2 &p_vec) const;
	_FORCE_INLINE_ Vector2 basis_xform_inv(const Vector2 &p_vec) const;
	_FORCE_INLINE_ Vector2 xform(const Vector2 &p_vec) const;

	Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) {
		columns[0] = Vector2(p_xx, p_xy);
		columns[1] = Vector2(p_yx, p_yy);
		columns[2] = Vector2(p_ox, p_oy);
	}

	Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) {
		columns[0] = p_x;
		columns[1] = p_y;
		columns[2] = p_origin;
	}

	Transform2D(real_t p_rot, const Vector2 &p_pos);
	Transform2D(real_t p_rot, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_pos);

	Transform2D() = default;
};

Vector2 Transform2D::basis_xform(const Vector2 &p_vec) const {
	return Vector2(tdotx(p_vec), tdoty(p_vec));
}

Vector2 Transform2D::basis_xform_inv(const Vector2 &p_vec) const {
	return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec));
}

Vector2 Transform2D::xform(const Vector2 &p_vec) const {
	return Vector2(tdotx(p_vec), tdoty(p_vec)) + columns[2];
}
