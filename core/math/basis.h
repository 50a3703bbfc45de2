// Basis: the 3x3 float matrix that is the linear part of every 3D transform
// (rotation, scale and shear), with its rotation vocabulary (quaternions,
// axis and angle, Euler angles in six orders, looking-at, spherical blends).
//
// Stored as three row vectors; element (i, j) is rows[i][j]. Column j is the
// image of unit axis j, so "axes" and "columns" mean the same thing. Any nine
// floats are allowed; no operation checks for NaN or infinity.
//
// Failed preconditions (singular matrix, non-unit axis, non-rotation basis,
// unknown Euler order) are reported through the error macros; the operation
// then returns its documented fallback or leaves the receiver unchanged.
// Messages that would show the offending value print without it until the
// string layer provides text forms of the math types.
//
// Forms: imperative verbs (invert, rotate, scale) change the receiver, past
// participles (inverse, rotated, scaled) return a changed copy, and _local
// forms act in the basis' own frame (right multiplication).
//
// Plain value: no allocation, no shared state, any thread. Every operation is
// a fixed, small amount of float arithmetic except diagonalize (at most 1024
// Jacobi rotations).
#pragma once

#include "core/math/vector3.h"

struct Quaternion;

// Rotation orders; the letters read left to right as the matrix product, so
// the last letter's rotation applies first. Stored and passed as an integer.
enum class EulerOrder : int {
	XYZ = 0,
	XZY = 1,
	YXZ = 2,
	YZX = 3,
	ZXY = 4,
	ZYX = 5,
};

class String;

struct [[nodiscard]] Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1),
	};

	// p_row must be 0 to 2.
	_FORCE_INLINE_ const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	_FORCE_INLINE_ Vector3 &operator[](int p_row) { return rows[p_row]; }

	// --- Structure and arithmetic ---

	// Inverts in place; an exactly zero determinant is reported and leaves the
	// receiver unchanged (a nearly singular matrix is inverted).
	void invert();
	// Copy inverted with invert(); on a zero determinant, a copy of the receiver.
	Basis inverse() const;
	void transpose();
	Basis transposed() const;

	_FORCE_INLINE_ real_t determinant() const;

	_FORCE_INLINE_ Vector3 get_column(int p_index) const {
		return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]);
	}
	_FORCE_INLINE_ void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	_FORCE_INLINE_ void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}

	// Dot product of column 0, 1 or 2 with a vector.
	_FORCE_INLINE_ real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	_FORCE_INLINE_ real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	_FORCE_INLINE_ real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	// The matrix applied to a vector, and its transpose applied to a vector.
	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_v) const {
		return Vector3(rows[0].dot(p_v), rows[1].dot(p_v), rows[2].dot(p_v));
	}
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_v) const {
		return Vector3(tdotx(p_v), tdoty(p_v), tdotz(p_v));
	}

	_FORCE_INLINE_ bool operator==(const Basis &p_matrix) const;
	// "[X: col0, Y: col1, Z: col2]", each column in the Vector3 text form.
	operator String() const;
	_FORCE_INLINE_ bool operator!=(const Basis &p_matrix) const { return !(*this == p_matrix); }

	_FORCE_INLINE_ Basis operator*(const Basis &p_matrix) const;
	_FORCE_INLINE_ void operator*=(const Basis &p_matrix) { *this = *this * p_matrix; }
	_FORCE_INLINE_ Basis operator+(const Basis &p_matrix) const;
	_FORCE_INLINE_ void operator+=(const Basis &p_matrix) { *this = *this + p_matrix; }
	_FORCE_INLINE_ Basis operator-(const Basis &p_matrix) const;
	_FORCE_INLINE_ void operator-=(const Basis &p_matrix) { *this = *this - p_matrix; }
	_FORCE_INLINE_ Basis operator*(real_t p_val) const;
	_FORCE_INLINE_ void operator*=(real_t p_val) { *this = *this * p_val; }

	// Element-wise a + (b - a) * weight.
	Basis lerp(const Basis &p_to, real_t p_weight) const;

	bool is_equal_approx(const Basis &p_basis) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Basis &p_basis) const;
	bool is_finite() const;

	// --- Orthonormalisation and scale ---

	// Gram-Schmidt on the columns; a degenerate column becomes zero.
	void orthonormalize();
	Basis orthonormalized() const;
	// Orthonormalises but keeps the column lengths; a mirror stays a mirror.
	void orthogonalize();
	Basis orthogonalized() const;

	static Basis from_scale(const Vector3 &p_scale);
	void set_diagonal(const Vector3 &p_diag);

	// Rows multiplied by the components: a scale applied after the basis.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	// Columns multiplied by the components: a scale applied before the basis.
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;
	// Scale of a possibly sheared basis along its own orthonormal frame.
	void scale_orthogonal(const Vector3 &p_scale);
	Basis scaled_orthogonal(const Vector3 &p_scale) const;

	// Mean length of the rows.
	real_t get_uniform_scale() const;
	// Lengths of the columns.
	Vector3 get_scale_abs() const;
	// sign(determinant) times the lengths of the rows.
	Vector3 get_scale_global() const;
	// sign(determinant) times the lengths of the columns: (0, 0, 0) for a
	// singular basis, all negative for a mirrored one.
	Vector3 get_scale() const;
	// Splits into an orthogonal part (written to r_rotref, with the sign of the
	// scale) and the positive scale it returns; (0, 0, 0) with a report when
	// the basis is singular or not a rotation times a scale.
	Vector3 rotref_posscale_decomposition(Basis &r_rotref) const;

	// --- Predicates (columns; tolerance 1e-5) ---

	bool is_orthogonal() const;
	bool is_orthonormal() const;
	bool is_conformal() const;
	bool is_diagonal() const;
	bool is_symmetric() const;
	// Conformal with a determinant within 0.001 of 1.
	bool is_rotation() const;

	// Jacobi eigen-decomposition of a symmetric matrix: the receiver becomes
	// (nearly) diagonal with the eigenvalues on the diagonal and the returned
	// rotation holds the eigenvectors in its rows. A matrix that is not
	// symmetric is reported, left unchanged, and the identity returned.
	Basis diagonalize();

	// --- Rotations ---

	// Rotation matrix of q, scaled by 2 / |q|^2 so that any non-zero q gives a
	// pure rotation; the zero quaternion gives non-finite elements.
	void set_quaternion(const Quaternion &p_quaternion);
	// Quaternion of a rotation basis; anything else is reported and gives the
	// identity quaternion.
	Quaternion get_quaternion() const;
	// The quaternion of the rotation part of a scaled or mirrored basis.
	Quaternion get_rotation_quaternion() const;

	// Rotation by p_angle radians about a unit axis; a non-unit axis is
	// reported and leaves the receiver unchanged.
	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);
	// Axis and angle of a rotation basis (not checked: a scaled basis gives
	// meaningless but finite output).
	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void get_rotation_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void get_rotation_axis_angle_local(Vector3 &r_axis, real_t &r_angle) const;

	// An unknown order is reported and leaves the receiver unchanged.
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
	// Euler angles of a rotation basis (not checked); an unknown order is
	// reported and gives (0, 0, 0).
	Vector3 get_euler(EulerOrder p_order = EulerOrder::YXZ) const;
	Vector3 get_rotation_euler(EulerOrder p_order = EulerOrder::YXZ) const;

	// Rotation in the parent frame (left multiplication).
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
	Basis rotated(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ) const;
	void rotate(const Quaternion &p_quaternion);
	Basis rotated(const Quaternion &p_quaternion) const;
	// Rotation in the basis' own frame (right multiplication).
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;

	// A diagonal scale followed by the rotation: R * S.
	void set_axis_angle_scale(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale);
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EulerOrder::YXZ);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);

	// Rotates the receiver so that direction p_start turns into p_end. Equal
	// directions and zero input leave it unchanged; opposite directions turn
	// it half way round an axis perpendicular to p_start.
	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);

	// Rotation whose -Z axis (or +Z with p_use_model_front) points along
	// p_target, with +Y towards p_up. A zero target or up is reported and gives
	// the identity; parallel target and up warn and use a perpendicular of up.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Spherical blend of the rotations with linearly blended row lengths.
	// Either basis not being a rotation is reported (its rotation counts as
	// the identity).
	Basis slerp(const Basis &p_to, real_t p_weight) const;

	// Rotates nine second-order spherical-harmonic coefficients in place.
	void rotate_spherical_harmonics(real_t r_coeffs[9]) const;

	// --- Construction ---

	Basis(const Quaternion &p_quaternion);
	// Identity when the axis is not unit length (reported).
	Basis(const Vector3 &p_axis, real_t p_angle);

	constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) :
		rows { Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz) } {}
	// From the three columns (the X, Y and Z axes).
	constexpr Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) :
		rows { Vector3(p_x_axis.x, p_y_axis.x, p_z_axis.x), Vector3(p_x_axis.y, p_y_axis.y, p_z_axis.y), Vector3(p_x_axis.z, p_y_axis.z, p_z_axis.z) } {}

	constexpr Basis() {}
};

_FORCE_INLINE_ real_t Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
		   rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
		   rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
}

_FORCE_INLINE_ bool Basis::operator==(const Basis &p_matrix) const {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (rows[i][j] != p_matrix.rows[i][j]) {
				return false;
			}
		}
	}
	return true;
}

_FORCE_INLINE_ Basis Basis::operator*(const Basis &p_matrix) const {
	// Element (i, j) is row i dotted with column j, summed over k in order.
	return Basis(
		p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
		p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
		p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
}

_FORCE_INLINE_ Basis Basis::operator+(const Basis &p_matrix) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i] + p_matrix.rows[i];
	}
	return b;
}

_FORCE_INLINE_ Basis Basis::operator-(const Basis &p_matrix) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i] - p_matrix.rows[i];
	}
	return b;
}

_FORCE_INLINE_ Basis Basis::operator*(real_t p_val) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i] * p_val;
	}
	return b;
}
