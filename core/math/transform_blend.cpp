#include "core/math/transform_blend.h"

#include <cmath>

void TransformBlend::blend_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction) {
	const real_t det_prev = p_prev.columns[0].x * p_prev.columns[1].y - p_prev.columns[0].y * p_prev.columns[1].x;
	const real_t det_curr = p_curr.columns[0].x * p_curr.columns[1].y - p_curr.columns[0].y * p_curr.columns[1].x;
	if ((det_prev >= 0) != (det_curr >= 0)) {
		// Blending through a flip would pass a degenerate basis.
		r_result.columns[0] = p_curr.columns[0];
		r_result.columns[1] = p_curr.columns[1];
		r_result.columns[2] = p_prev.columns[2].lerp(p_curr.columns[2], p_fraction);
		return;
	}
	r_result = p_prev.interpolate_with(p_curr, p_fraction);
}

void TransformBlend::blend_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	r_result.origin = p_prev.origin.lerp(p_curr.origin, p_fraction);
	blend_basis(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
}

void TransformBlend::blend_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, int p_method) {
	r_result.origin = p_prev.origin.lerp(p_curr.origin, p_fraction);
	blend_basis_with_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
}

void TransformBlend::blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	blend_basis_with_method(p_prev, p_curr, r_result, p_fraction, choose_method(p_prev, p_curr));
}

void TransformBlend::blend_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, int p_method) {
	switch (p_method) {
		case METHOD_SLERP:
			r_result = basis_slerp(p_prev, p_curr, p_fraction);
			break;
		case METHOD_SCALED_SLERP:
			basis_slerp_scaled(p_prev, p_curr, r_result, p_fraction);
			break;
		default:
			basis_lerp(p_prev, p_curr, r_result, p_fraction);
			break;
	}
}

TransformBlend::Method TransformBlend::choose_method(const Basis &p_prev, const Basis &p_curr) {
	Quaternion q0;
	Quaternion q1;
	const int prev_kind = classify_basis(p_prev, false, q0);
	if (prev_kind == 0) {
		return METHOD_LERP;
	}
	const int curr_kind = classify_basis(p_curr, false, q1);
	if (curr_kind == 0) {
		return METHOD_LERP;
	}
	if ((1 - std::fabs(q0.dot(q1))) <= static_cast<real_t>(CMP_EPSILON)) {
		return METHOD_LERP; // The same orientation, of either sign.
	}
	// A scale on either side needs the scaled blend: the plain one would drop
	// the previous basis' scale at once.
	if (prev_kind == 2 || curr_kind == 2) {
		return METHOD_SCALED_SLERP;
	}
	return METHOD_SLERP;
}

int TransformBlend::classify_basis(Basis p_basis, bool p_always_normalize, Quaternion &r_rotation) {
	bool scaled = false;
	const real_t unit_tolerance = static_cast<real_t>(UNIT_EPSILON);
	const real_t l[3] = {
		p_basis.get_column(0).length_squared(),
		p_basis.get_column(1).length_squared(),
		p_basis.get_column(2).length_squared(),
	};
	bool unit = !p_always_normalize;
	for (int i = 0; i < 3 && unit; i++) {
		unit = l[i] == 1 || std::fabs(l[i] - 1) < unit_tolerance;
	}
	if (!unit) {
		for (int i = 0; i < 3; i++) {
			if (l[i] < static_cast<real_t>(CMP_EPSILON)) {
				return 0;
			}
		}
		for (int i = 0; i < 3; i++) {
			p_basis.set_column(i, p_basis.get_column(i) / std::sqrt(l[i]));
		}
		scaled = true;
	}

	// A mirror (determinant near -1) is no rotation.
	const real_t det = p_basis.determinant();
	if (det != 1 && std::fabs(det - 1) >= 0.01f) {
		return 0;
	}
	if (!is_orthonormal(p_basis, 0.01f)) {
		return 0;
	}
	r_rotation = basis_to_quaternion(p_basis);
	if (!r_rotation.is_normalized()) {
		return 0;
	}
	return scaled ? 2 : 1;
}

void TransformBlend::basis_lerp(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	r_result = p_prev.lerp(p_curr, p_fraction);
	for (int n = 0; n < 3; n++) {
		if (r_result[n].length_squared() < 1e-8f) {
			r_result[n][n] = 0.0001f;
		}
	}
}

Basis TransformBlend::basis_slerp(const Basis &p_prev, const Basis &p_curr, real_t p_fraction) {
	const Quaternion q = quaternion_slerp(basis_to_quaternion(p_prev), basis_to_quaternion(p_curr), p_fraction);
	Basis b;
	b.set_quaternion(q);
	return b;
}

void TransformBlend::basis_slerp_scaled(Basis p_prev, Basis p_curr, Basis &r_result, real_t p_fraction) {
	const Vector3 scale_prev = orthonormalize_columns(p_prev);
	const Vector3 scale_curr = orthonormalize_columns(p_curr);
	r_result = basis_slerp(p_prev, p_curr, p_fraction).scaled_local(scale_prev.lerp(scale_curr, p_fraction));
}

Quaternion TransformBlend::basis_to_quaternion(const Basis &p_basis) {
	const Basis &m = p_basis;
	const real_t trace = m[0][0] + m[1][1] + m[2][2];
	real_t q[4];
	if (trace > 0) {
		const real_t s = std::sqrt(trace + 1);
		q[3] = s * 0.5f;
		const real_t r = 0.5f / s;
		q[0] = (m[2][1] - m[1][2]) * r;
		q[1] = (m[0][2] - m[2][0]) * r;
		q[2] = (m[1][0] - m[0][1]) * r;
	} else {
		const int i = m[1][1] > m[0][0] ? (m[2][2] > m[1][1] ? 2 : 1) : (m[2][2] > m[0][0] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		const real_t s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1);
		q[i] = s * 0.5f;
		const real_t c = 0.5f / s;
		q[3] = (m[k][j] - m[j][k]) * c;
		q[j] = (m[j][i] + m[i][j]) * c;
		q[k] = (m[k][i] + m[i][k]) * c;
	}
	return Quaternion(q[0], q[1], q[2], q[3]);
}

Quaternion TransformBlend::quaternion_slerp(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction) {
	Quaternion to = p_to;
	real_t c = p_from.dot(p_to);
	if (c < 0) {
		c = -c;
		to = -to;
	}
	real_t s0, s1;
	if ((1 - c) > static_cast<real_t>(CMP_EPSILON)) {
		const real_t omega = std::acos(c);
		const real_t sin_omega = std::sin(omega);
		s0 = std::sin((1 - p_fraction) * omega) / sin_omega;
		s1 = std::sin(p_fraction * omega) / sin_omega;
	} else {
		s0 = 1 - p_fraction;
		s1 = p_fraction;
	}
	return Quaternion(
		s0 * p_from.x + s1 * to.x,
		s0 * p_from.y + s1 * to.y,
		s0 * p_from.z + s1 * to.z,
		s0 * p_from.w + s1 * to.w);
}

Vector3 TransformBlend::orthonormalize_columns(Basis &r_basis) {
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	const real_t lx = normalize_in_place(x);
	y = y - x * x.dot(y);
	const real_t ly = normalize_in_place(y);
	// Both projections use z as it was, not the partly reduced vector.
	z = z - x * x.dot(z) - y * y.dot(z);
	const real_t lz = normalize_in_place(z);

	r_basis.set_columns(x, y, z);
	return Vector3(lx, ly, lz);
}

real_t TransformBlend::normalize_in_place(Vector3 &r_vec) {
	const real_t length_sq = r_vec.length_squared();
	if (length_sq == 0) {
		r_vec = Vector3();
		return 0;
	}
	const real_t length = std::sqrt(length_sq);
	r_vec /= length;
	return length;
}

bool TransformBlend::is_orthonormal(const Basis &p_basis, real_t p_tolerance) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const real_t p = p_basis[i].dot(p_basis[j]);
			const real_t target = (i == j) ? 1.0f : 0.0f;
			if (p != target && !(std::fabs(p - target) < p_tolerance)) {
				return false;
			}
		}
	}
	return true;
}

bool TransformBlend::is_orthogonal(const Basis &p_basis) {
	const Vector3 col0 = p_basis.get_column(0);
	const Vector3 col1 = p_basis.get_column(1);
	const Vector3 col2 = p_basis.get_column(2);

	Vector3 c = col0.cross(col1);
	if (normalize_in_place(c) < 0.001f) {
		return false;
	}
	if (c.dot(col2) < 0.9995f) {
		return false;
	}
	c = col1.cross(col2);
	if (normalize_in_place(c) < 0.001f) {
		return false;
	}
	return c.dot(col0) >= 0.9995f;
}

real_t TransformBlend::transform_checksum(const Transform3D &p_transform) {
	const Basis &m = p_transform.basis;
	const Vector3 &o = p_transform.origin;
	const real_t s0 = (m[0][0] + m[0][1]) + m[0][2];
	const real_t s1 = (m[1][0] + m[1][1]) + m[1][2];
	const real_t s2 = (m[2][1] + m[2][0]) + m[2][2];
	const real_t so = (o.x + o.y) + o.z;
	return (s1 + (so - s0)) - s2;
}
