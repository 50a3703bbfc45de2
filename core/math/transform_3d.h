// Transform3D: the 3D affine transform every node, camera, body and render
// instance carries: a Basis (rotation, scale, shear) followed by a translation.
//
// Twelve floats, no invariant. A point v maps to basis.xform(v) + origin.
// Composition: (A * B) applied to v is A applied to (B applied to v). The plain
// rotated/scaled/translated forms act in the parent frame (left
// multiplication), the _local forms in the transform's own frame (right
// multiplication). invert/inverse assume a rotation basis; affine_invert and
// affine_inverse handle any invertible basis.
//
// Failed preconditions (singular basis, target at the origin, eye at the
// target, zero or parallel look directions) are reported through the error
// macros and leave a documented fallback.
//
// Plain value: no allocation, no shared state, any thread; every operation is
// a fixed, small amount of float arithmetic.
#pragma once

#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

class String;

struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	// A true inverse only for rotation bases: the transposed basis.
	void invert();
	Transform3D inverse() const;
	// The inverse of any invertible basis. A singular basis is reported and
	// leaves the whole transform unchanged.
	void affine_invert();
	Transform3D affine_inverse() const;

	// Rotation about the parent's origin (the origin turns too); a non-unit
	// axis is reported and rotates nothing.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Rotation in the transform's own frame; the origin stays.
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	void rotate_basis(const Vector3 &p_axis, real_t p_angle);

	// A copy whose basis looks from the origin at p_target (see
	// Basis::looking_at). A target at the origin is reported and gives the
	// identity transform.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	// Places the transform at p_eye looking at p_target; an eye at the target
	// is reported and leaves the transform unchanged.
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Scale in the parent frame: the basis rows and the origin.
	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	// Scale in the own frame: the basis columns; the origin stays.
	Transform3D scaled_local(const Vector3 &p_scale) const;
	void scale_basis(const Vector3 &p_scale);

	// Moves the origin along the transform's own axes.
	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz);
	void translate_local(const Vector3 &p_translation);
	Transform3D translated(const Vector3 &p_translation) const;
	Transform3D translated_local(const Vector3 &p_translation) const;

	void orthonormalize();
	Transform3D orthonormalized() const;
	void orthogonalize();
	Transform3D orthogonalized() const;

	bool is_equal_approx(const Transform3D &p_transform) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Transform3D &p_transform) const;
	bool is_finite() const;

	bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
	bool operator!=(const Transform3D &p_transform) const { return !(*this == p_transform); }
	// "[X: col0, Y: col1, Z: col2, O: origin]" in the Vector3 text form.
	operator String() const;

	void operator*=(const Transform3D &p_transform);
	Transform3D operator*(const Transform3D &p_transform) const;

	// Blends scale and origin linearly and the rotation spherically.
	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_c) const;

	// A point through the transform, and back through a rotation-only one.
	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const;
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const;
	// A plane through the transform: its normal stays unit length (a zero
	// normal stays zero) also under non-uniform scale. A singular basis is
	// reported by its inversion.
	Plane xform(const Plane &p_plane) const;

	Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
		basis(p_basis), origin(p_origin) {}
	Transform3D() = default;
};

_FORCE_INLINE_ Vector3 Transform3D::xform(const Vector3 &p_vector) const {
	return Vector3(
		basis[0].dot(p_vector) + origin.x,
		basis[1].dot(p_vector) + origin.y,
		basis[2].dot(p_vector) + origin.z);
}

_FORCE_INLINE_ Vector3 Transform3D::xform_inv(const Vector3 &p_vector) const {
	return basis.xform_inv(p_vector - origin);
}
