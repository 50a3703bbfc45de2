#include "core/math/basis.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/ustring.h"
#include "core/math/quaternion.h"

namespace {

// Elements this close to +-1 put an Euler decomposition into gimbal lock
// (1 - 2.4e-7 as a float, four steps below 1).
constexpr real_t EULER_THRESHOLD = 0.99999976f;
constexpr real_t HALF_PI = static_cast<real_t>(Math_PI) / 2;
constexpr real_t SQRT12 = 0.70710677f;

// acos limited to its domain: pi below -1, 0 above 1.
real_t safe_acos(real_t p_x) {
	if (p_x < -1) {
		return static_cast<real_t>(Math_PI);
	}
	if (p_x > 1) {
		return 0;
	}
	return std::acos(p_x);
}

} // namespace

// --- Structure and arithmetic ---

void Basis::invert() {
	const real_t co[3] = {
		rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0],
	};
	const real_t det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	ERR_FAIL_COND(det == 0);
	const real_t s = 1.0f / det;
	*this = Basis(
		co[0] * s, (rows[2][1] * rows[0][2] - rows[2][2] * rows[0][1]) * s, (rows[1][2] * rows[0][1] - rows[1][1] * rows[0][2]) * s,
		co[1] * s, (rows[2][2] * rows[0][0] - rows[2][0] * rows[0][2]) * s, (rows[0][2] * rows[1][0] - rows[1][2] * rows[0][0]) * s,
		co[2] * s, (rows[2][0] * rows[0][1] - rows[2][1] * rows[0][0]) * s, (rows[1][1] * rows[0][0] - rows[1][0] * rows[0][1]) * s);
}

Basis Basis::inverse() const {
	Basis b = *this;
	b.invert();
	return b;
}

void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis b = *this;
	b.transpose();
	return b;
}

Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
	}
	return b;
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_same(const Basis &p_basis) const {
	return rows[0].is_same(p_basis.rows[0]) && rows[1].is_same(p_basis.rows[1]) && rows[2].is_same(p_basis.rows[2]);
}

bool Basis::is_finite() const {
	return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite();
}

// --- Orthonormalisation and scale ---

void Basis::orthonormalize() {
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	// Both projections use z as it was, not the partly reduced vector.
	z = z - x * x.dot(z) - y * y.dot(z);
	z.normalize();
	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis b = *this;
	b.orthonormalize();
	return b;
}

void Basis::orthogonalize() {
	// The column lengths without the determinant's sign: orthonormalize keeps
	// a mirror, so a negative scale would mirror it back and reverse every
	// axis, and a zero determinant would collapse all three.
	const Vector3 s = get_scale_abs();
	orthonormalize();
	scale_local(s);
}

Basis Basis::orthogonalized() const {
	Basis b = *this;
	b.orthogonalize();
	return b;
}

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

void Basis::set_diagonal(const Vector3 &p_diag) {
	*this = from_scale(p_diag);
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale(p_scale);
	return b;
}

void Basis::scale_local(const Vector3 &p_scale) {
	for (int i = 0; i < 3; i++) {
		rows[i] *= p_scale;
	}
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale_local(p_scale);
	return b;
}

void Basis::scale_orthogonal(const Vector3 &p_scale) {
	*this = scaled_orthogonal(p_scale);
}

Basis Basis::scaled_orthogonal(const Vector3 &p_scale) const {
	Basis m = *this;
	Vector3 s = p_scale - Vector3(1, 1, 1);
	const bool sign = std::signbit(s.x + s.y + s.z);
	const Basis b = m.orthonormalized();
	s = b.xform_inv(s);
	Vector3 dots;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			dots[j] += s[i] * std::fabs(m.get_column(i).normalized().dot(b.get_column(j)));
		}
	}
	if (sign != std::signbit(dots.x + dots.y + dots.z)) {
		dots = -dots;
	}
	m.scale_local(Vector3(1, 1, 1) + dots);
	return m;
}

real_t Basis::get_uniform_scale() const {
	return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

Vector3 Basis::get_scale_abs() const {
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_scale_global() const {
	const real_t det_sign = Math::sign(determinant());
	return det_sign * Vector3(rows[0].length(), rows[1].length(), rows[2].length());
}

Vector3 Basis::get_scale() const {
	const real_t det_sign = Math::sign(determinant());
	return det_sign * get_scale_abs();
}

Vector3 Basis::rotref_posscale_decomposition(Basis &r_rotref) const {
	// The reported condition texts name the result "rotref".
	Basis &rotref = r_rotref;
	ERR_FAIL_COND_V(determinant() == 0, Vector3());
	const Basis m = transposed() * (*this);
	ERR_FAIL_COND_V(!m.is_diagonal(), Vector3());
	const Vector3 s = get_scale();
	rotref = *this * Basis::from_scale(s.inverse());
	ERR_FAIL_COND_V(!rotref.is_orthogonal(), Vector3());
	return s.abs();
}

// --- Predicates ---

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), 1) && Math::is_equal_approx(y.length_squared(), 1) && Math::is_equal_approx(z.length_squared(), 1) &&
		   Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const real_t x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
		   Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_diagonal() const {
	return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) &&
		   Math::is_zero_approx(rows[1][0]) && Math::is_zero_approx(rows[1][2]) &&
		   Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

bool Basis::is_symmetric() const {
	return Math::is_equal_approx(rows[0][1], rows[1][0]) && Math::is_equal_approx(rows[0][2], rows[2][0]) && Math::is_equal_approx(rows[1][2], rows[2][1]);
}

bool Basis::is_rotation() const {
	const real_t det = determinant();
	return is_conformal() && (det == 1 || std::fabs(det - 1) < static_cast<real_t>(UNIT_EPSILON));
}

Basis Basis::diagonalize() {
	ERR_FAIL_COND_V(!is_symmetric(), Basis());

	const int ite_max = 1024;
	real_t off_matrix_norm_2 = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];
	int ite = 0;
	Basis acc_rot;
	while (off_matrix_norm_2 > static_cast<real_t>(CMP_EPSILON2) && ite < ite_max) {
		ite++;
		const real_t el01_2 = rows[0][1] * rows[0][1];
		const real_t el02_2 = rows[0][2] * rows[0][2];
		const real_t el12_2 = rows[1][2] * rows[1][2];
		// The largest off-diagonal element; strict comparisons send ties to
		// (0, 1) and (0, 2).
		int i, j;
		if (el01_2 > el02_2) {
			if (el12_2 > el01_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (el12_2 > el02_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		real_t c, s;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			c = SQRT12;
			s = SQRT12;
		} else {
			const real_t angle = 0.5f * std::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
			c = std::cos(angle);
			s = std::sin(angle);
		}

		Basis rot;
		rot.rows[i][i] = c;
		rot.rows[j][j] = c;
		rot.rows[j][i] = s;
		rot.rows[i][j] = -s;

		off_matrix_norm_2 -= rows[i][j] * rows[i][j];
		*this = rot * *this * rot.transposed();
		acc_rot = rot * acc_rot;
	}
	return acc_rot;
}

// --- Rotations ---

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	const real_t d = p_quaternion.length_squared();
	const real_t s = 2.0f / d;
	const real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	*this = Basis(
		1.0f - (yy + zz), xy - wz, xz + wy,
		xy + wz, 1.0f - (xx + zz), yz - wx,
		xz - wy, yz + wx, 1.0f - (xx + yy));
}

Quaternion Basis::get_quaternion() const {
	ERR_FAIL_COND_V_MSG(!is_rotation(), Quaternion(), "Basis " + String(*this) + " must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");

	const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t temp[4];
	if (trace > 0) {
		const real_t r = std::sqrt(trace + 1.0f);
		temp[3] = r * 0.5f;
		const real_t f = 0.5f / r;
		temp[0] = (rows[2][1] - rows[1][2]) * f;
		temp[1] = (rows[0][2] - rows[2][0]) * f;
		temp[2] = (rows[1][0] - rows[0][1]) * f;
	} else {
		const int i = rows[0][0] < rows[1][1]
						  ? (rows[1][1] < rows[2][2] ? 2 : 1)
						  : (rows[0][0] < rows[2][2] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		const real_t r = std::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = r * 0.5f;
		const real_t f = 0.5f / r;
		temp[3] = (rows[k][j] - rows[j][k]) * f;
		temp[j] = (rows[j][i] + rows[i][j]) * f;
		temp[k] = (rows[k][i] + rows[i][k]) * f;
	}
	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

namespace {

// The orthonormalised rotation part, with a mirror folded into a rotation.
Basis rotation_part(Basis p_m) {
	p_m.orthonormalize();
	if (p_m.determinant() < 0) {
		p_m = p_m * -1.0f;
	}
	return p_m;
}

} // namespace

Quaternion Basis::get_rotation_quaternion() const {
	return rotation_part(*this).get_quaternion();
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + String(p_axis) + " must be normalized.");
	const Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	const real_t cosine = std::cos(p_angle);
	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	const real_t sine = std::sin(p_angle);
	const real_t t = 1.0f - cosine;

	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	const real_t epsilon = static_cast<real_t>(CMP_EPSILON);
	if (std::fabs(rows[0][1] - rows[1][0]) < epsilon && std::fabs(rows[0][2] - rows[2][0]) < epsilon && std::fabs(rows[1][2] - rows[2][1]) < epsilon) {
		// A symmetric rotation matrix is the identity or a half turn.
		if (is_diagonal() && std::fabs(rows[0][0] + rows[1][1] + rows[2][2] - 3) < 3 * CMP_EPSILON) {
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		r_angle = static_cast<real_t>(Math_PI);
		const real_t xx = (rows[0][0] + 1) * 0.5f;
		const real_t yy = (rows[1][1] + 1) * 0.5f;
		const real_t zz = (rows[2][2] + 1) * 0.5f;
		const real_t xy = (rows[0][1] + rows[1][0]) * 0.25f;
		const real_t xz = (rows[0][2] + rows[2][0]) * 0.25f;
		const real_t yz = (rows[1][2] + rows[2][1]) * 0.25f;
		if ((xx > yy) && (xx > zz)) {
			if (xx < CMP_EPSILON) {
				r_axis = Vector3(0, SQRT12, SQRT12);
			} else {
				const real_t x = std::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if (yy < CMP_EPSILON) {
				r_axis = Vector3(SQRT12, 0, SQRT12);
			} else {
				const real_t y = std::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if (zz < CMP_EPSILON) {
				r_axis = Vector3(SQRT12, SQRT12, 0);
			} else {
				const real_t z = std::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		return;
	}

	const real_t a = rows[2][1] - rows[1][2];
	const real_t b = rows[0][2] - rows[2][0];
	const real_t c = rows[1][0] - rows[0][1];
	real_t s = std::sqrt(a * a + b * b + c * c);
	if (std::fabs(s) < epsilon) {
		s = 1;
	}
	r_axis = Vector3(a / s, b / s, c / s);
	r_angle = safe_acos((rows[0][0] + rows[1][1] + rows[2][2] - 1) * 0.5f);
}

void Basis::get_rotation_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	rotation_part(*this).get_axis_angle(r_axis, r_angle);
}

void Basis::get_rotation_axis_angle_local(Vector3 &r_axis, real_t &r_angle) const {
	rotation_part(transposed()).get_axis_angle(r_axis, r_angle);
	r_angle = -r_angle;
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t c = std::cos(p_euler.x);
	real_t s = std::sin(p_euler.x);
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);
	c = std::cos(p_euler.y);
	s = std::sin(p_euler.y);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);
	c = std::cos(p_euler.z);
	s = std::sin(p_euler.z);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EulerOrder::XYZ:
			*this = xmat * ymat * zmat;
			break;
		case EulerOrder::XZY:
			*this = xmat * zmat * ymat;
			break;
		case EulerOrder::YXZ:
			*this = ymat * xmat * zmat;
			break;
		case EulerOrder::YZX:
			*this = ymat * zmat * xmat;
			break;
		case EulerOrder::ZXY:
			*this = zmat * xmat * ymat;
			break;
		case EulerOrder::ZYX:
			*this = zmat * ymat * xmat;
			break;
		default:
			ERR_FAIL_MSG("Invalid Euler order parameter.");
	}
}

Basis Basis::from_euler(const Vector3 &p_euler, EulerOrder p_order) {
	Basis b;
	b.set_euler(p_euler, p_order);
	return b;
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// Each order reads one element e: |e| at or above the threshold is gimbal
	// lock, where one angle is fixed at +-pi/2 and another at 0.
	const real_t t = EULER_THRESHOLD;
	switch (p_order) {
		case EulerOrder::XYZ: {
			const real_t e = rows[0][2];
			if (e >= t) {
				return Vector3(std::atan2(rows[2][1], rows[1][1]), HALF_PI, 0);
			}
			if (e <= -t) {
				return Vector3(std::atan2(rows[2][1], rows[1][1]), -HALF_PI, 0);
			}
			if (rows[1][0] == 0 && rows[0][1] == 0 && rows[1][2] == 0 && rows[2][1] == 0 && rows[1][1] == 1) {
				// A pure rotation about y keeps its simplest form.
				return Vector3(0, std::atan2(rows[0][2], rows[0][0]), 0);
			}
			return Vector3(std::atan2(-rows[1][2], rows[2][2]), std::asin(e), std::atan2(-rows[0][1], rows[0][0]));
		}
		case EulerOrder::XZY: {
			const real_t e = rows[0][1];
			if (e >= t) {
				return Vector3(-std::atan2(rows[1][2], rows[2][2]), 0, -HALF_PI);
			}
			if (e <= -t) {
				return Vector3(-std::atan2(rows[1][2], rows[2][2]), 0, HALF_PI);
			}
			return Vector3(std::atan2(rows[2][1], rows[1][1]), std::atan2(rows[0][2], rows[0][0]), std::asin(-e));
		}
		case EulerOrder::YXZ: {
			const real_t e = rows[1][2];
			if (e >= t) {
				return Vector3(-HALF_PI, -std::atan2(rows[0][1], rows[0][0]), 0);
			}
			if (e <= -t) {
				return Vector3(HALF_PI, std::atan2(rows[0][1], rows[0][0]), 0);
			}
			if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
				// A pure rotation about x keeps its simplest form.
				return Vector3(std::atan2(-e, rows[1][1]), 0, 0);
			}
			return Vector3(std::asin(-e), std::atan2(rows[0][2], rows[2][2]), std::atan2(rows[1][0], rows[1][1]));
		}
		case EulerOrder::YZX: {
			const real_t e = rows[1][0];
			if (e >= t) {
				return Vector3(std::atan2(rows[2][1], rows[2][2]), 0, HALF_PI);
			}
			if (e <= -t) {
				return Vector3(std::atan2(rows[2][1], rows[2][2]), 0, -HALF_PI);
			}
			return Vector3(std::atan2(-rows[1][2], rows[1][1]), std::atan2(-rows[2][0], rows[0][0]), std::asin(e));
		}
		case EulerOrder::ZXY: {
			const real_t e = rows[2][1];
			if (e >= t) {
				return Vector3(HALF_PI, std::atan2(rows[0][2], rows[0][0]), 0);
			}
			if (e <= -t) {
				return Vector3(-HALF_PI, std::atan2(rows[0][2], rows[0][0]), 0);
			}
			return Vector3(std::asin(e), std::atan2(-rows[2][0], rows[2][2]), std::atan2(-rows[0][1], rows[1][1]));
		}
		case EulerOrder::ZYX: {
			const real_t e = rows[2][0];
			if (e >= t) {
				return Vector3(0, -HALF_PI, -std::atan2(rows[0][1], rows[1][1]));
			}
			if (e <= -t) {
				return Vector3(0, HALF_PI, -std::atan2(rows[0][1], rows[1][1]));
			}
			return Vector3(std::atan2(rows[2][1], rows[2][2]), std::asin(-e), std::atan2(rows[1][0], rows[0][0]));
		}
		default:
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
	}
}

Vector3 Basis::get_rotation_euler(EulerOrder p_order) const {
	return rotation_part(*this).get_euler(p_order);
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate(const Vector3 &p_euler, EulerOrder p_order) {
	*this = rotated(p_euler, p_order);
}

Basis Basis::rotated(const Vector3 &p_euler, EulerOrder p_order) const {
	return from_euler(p_euler, p_order) * (*this);
}

void Basis::rotate(const Quaternion &p_quaternion) {
	*this = rotated(p_quaternion);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

void Basis::set_axis_angle_scale(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale) {
	set_diagonal(p_scale);
	rotate(p_axis, p_angle);
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	set_diagonal(p_scale);
	rotate(p_euler, p_order);
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	set_diagonal(p_scale);
	rotate(p_quaternion);
}

void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	Vector3 axis = p_start_direction.cross(p_end_direction);
	const real_t dot = p_start_direction.dot(p_end_direction);
	if (axis.length_squared() == 0) {
		// Parallel directions or zero input need no turn. Opposite directions
		// have no unique axis, but any perpendicular one turns start into end.
		if (!(dot < 0)) {
			return;
		}
		axis = p_start_direction.normalized().get_any_perpendicular();
		*this = Basis(axis, static_cast<real_t>(Math_PI)) * (*this);
		return;
	}
	axis.normalize();
	const real_t angle = std::acos(CLAMP(dot, -1.0f, 1.0f));
	*this = Basis(axis, angle) * (*this);
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_V_MSG(p_target.is_zero_approx(), Basis(), "The target vector can't be zero.");
	ERR_FAIL_COND_V_MSG(p_up.is_zero_approx(), Basis(), "The up vector can't be zero.");
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	const Vector3 v_y = v_z.cross(v_x);
	Basis b;
	b.set_columns(v_x, v_y, v_z);
	return b;
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	const Quaternion from(*this);
	const Quaternion to(p_to);
	Basis b(from.slerp(to, p_weight));
	for (int i = 0; i < 3; i++) {
		b.rows[i] *= Math::lerp(rows[i].length(), p_to.rows[i].length(), p_weight);
	}
	return b;
}

void Basis::rotate_spherical_harmonics(real_t r_coeffs[9]) const {
	const real_t *c = r_coeffs;
	const Vector3 *m = rows;

	const real_t band1[3] = {
		m[1][1] * c[1] - m[1][2] * c[2] + m[1][0] * c[3],
		-m[2][1] * c[1] + m[2][2] * c[2] - m[2][0] * c[3],
		m[0][1] * c[1] - m[0][2] * c[2] + m[0][0] * c[3],
	};

	// sqrt(3) one float step up.
	const real_t s_c4_div_c3 = 1.7320509f;
	const real_t g0 = c[7] + 2 * c[8] - c[5];
	const real_t g1 = s_c4_div_c3 * c[6] + c[4] + c[7] + c[8];
	const real_t g2 = c[4];
	const real_t g3 = -c[7];
	const real_t g4 = -c[5];

	const real_t sa = m[0][0] + m[0][1];
	const real_t sb = m[0][0] + m[0][2];
	const real_t sc = m[0][1] + m[0][2];
	const real_t sp = m[1][1] + m[1][2];
	const real_t sq = m[1][0] + m[1][2];
	const real_t sr = m[1][0] + m[1][1];
	const real_t ss = m[2][1] + m[2][2];
	const real_t st = m[2][0] + m[2][2];
	const real_t su = m[2][0] + m[2][1];

	const real_t two_thirds = 0.6666667f;
	const real_t one_third = 0.33333334f;
	const real_t band2[5] = {
		sp * g4 * sc + sq * g3 * sb + sr * g2 * sa + m[1][2] * m[0][2] * g1 + m[1][0] * m[0][0] * g0,
		-(ss * g4 * sp + st * g3 * sq + su * g2 * sr + m[2][2] * m[1][2] * g1 + m[2][0] * m[1][0] * g0),
		0.8660254f * ((ss * ss - two_thirds) * g4 + (st * st - two_thirds) * g3 + (su * su - two_thirds) * g2 + (m[2][2] * m[2][2] - one_third) * g1 + (m[2][0] * m[2][0] - one_third) * g0),
		-(ss * g4 * sc + st * g3 * sb + su * g2 * sa + m[2][2] * m[0][2] * g1 + m[2][0] * m[0][0] * g0),
		0.50000006f * (g4 * (sc * sc - sp * sp) + g3 * (sb * sb - sq * sq) + g2 * (sa * sa - sr * sr) + g1 * (m[0][2] * m[0][2] - m[1][2] * m[1][2]) + g0 * (m[0][0] * m[0][0] - m[1][0] * m[1][0])),
	};

	for (int i = 0; i < 3; i++) {
		r_coeffs[1 + i] = band1[i];
	}
	for (int i = 0; i < 5; i++) {
		r_coeffs[4 + i] = band2[i];
	}
}

// --- Construction ---

Basis::Basis(const Quaternion &p_quaternion) {
	set_quaternion(p_quaternion);
}

Basis::Basis(const Vector3 &p_axis, real_t p_angle) {
	set_axis_angle(p_axis, p_angle);
}

Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
