#include "core/math/projection.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/ustring.h"

namespace {

real_t deg_to_rad(real_t p_degrees) {
	return p_degrees * static_cast<real_t>(Math_PI / 180.0);
}

// 180 / pi as a float: 57.295776.
real_t rad_to_deg(real_t p_radians) {
	return p_radians * static_cast<real_t>(180.0 / Math_PI);
}

} // namespace

real_t Projection::determinant() const {
	const Vector4 *c = columns;
	return c[0][3] * c[1][2] * c[2][1] * c[3][0] - c[0][2] * c[1][3] * c[2][1] * c[3][0] -
		   c[0][3] * c[1][1] * c[2][2] * c[3][0] + c[0][1] * c[1][3] * c[2][2] * c[3][0] +
		   c[0][2] * c[1][1] * c[2][3] * c[3][0] - c[0][1] * c[1][2] * c[2][3] * c[3][0] -
		   c[0][3] * c[1][2] * c[2][0] * c[3][1] + c[0][2] * c[1][3] * c[2][0] * c[3][1] +
		   c[0][3] * c[1][0] * c[2][2] * c[3][1] - c[0][0] * c[1][3] * c[2][2] * c[3][1] -
		   c[0][2] * c[1][0] * c[2][3] * c[3][1] + c[0][0] * c[1][2] * c[2][3] * c[3][1] +
		   c[0][3] * c[1][1] * c[2][0] * c[3][2] - c[0][1] * c[1][3] * c[2][0] * c[3][2] -
		   c[0][3] * c[1][0] * c[2][1] * c[3][2] + c[0][0] * c[1][3] * c[2][1] * c[3][2] +
		   c[0][1] * c[1][0] * c[2][3] * c[3][2] - c[0][0] * c[1][1] * c[2][3] * c[3][2] -
		   c[0][2] * c[1][1] * c[2][0] * c[3][3] + c[0][1] * c[1][2] * c[2][0] * c[3][3] +
		   c[0][2] * c[1][0] * c[2][1] * c[3][3] - c[0][0] * c[1][2] * c[2][1] * c[3][3] -
		   c[0][1] * c[1][0] * c[2][2] * c[3][3] + c[0][0] * c[1][1] * c[2][2] * c[3][3];
}

void Projection::set_identity() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = (i == j) ? 1 : 0;
		}
	}
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = 0;
		}
	}
}

void Projection::set_light_bias() {
	columns[0] = Vector4(0.5f, 0, 0, 0);
	columns[1] = Vector4(0, 0.5f, 0, 0);
	columns[2] = Vector4(0, 0, 0.5f, 0);
	columns[3] = Vector4(0.5f, 0.5f, 0.5f, 1);
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0] = Vector4(p_rect.size.x, 0, 0, 0);
	columns[1] = Vector4(0, p_rect.size.y, 0, 0);
	columns[2] = Vector4(0, 0, 1, 0);
	columns[3] = Vector4(p_rect.position.x, p_rect.position.y, 0, 1);
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	set_identity();
	columns[1][1] = p_flip_y ? -1 : 1;
	columns[2][2] = p_remap_z ? (p_reverse_z ? -0.5f : 0.5f) : (p_reverse_z ? -1.0f : 1.0f);
	columns[3][2] = p_remap_z ? 0.5f : 0.0f;
	columns[3][3] = 1;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}
	const real_t radians = deg_to_rad(p_fovy_degrees / 2.0f);
	const real_t delta_z = p_z_far - p_z_near;
	const real_t sine = std::sin(radians);
	if ((delta_z == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	const real_t cotangent = std::cos(radians) / sine;

	set_identity();
	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / delta_z;
	columns[2][3] = -1;
	columns[3][2] = p_z_near * -2 * p_z_far / delta_z;
	columns[3][3] = 0;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}
	const real_t ymax = p_z_near * std::tan(deg_to_rad(p_fovy_degrees / 2.0f));
	const real_t xmax = ymax * p_aspect;
	const real_t frustumshift = p_intraocular_dist * 0.5f * p_z_near / p_convergence_dist;

	real_t left, right, modeltranslation;
	switch (p_eye) {
		case 1: // Left eye.
			left = frustumshift - xmax;
			right = xmax + frustumshift;
			modeltranslation = p_intraocular_dist * 0.5f;
			break;
		case 2: // Right eye.
			left = -xmax - frustumshift;
			right = xmax - frustumshift;
			modeltranslation = -p_intraocular_dist * 0.5f;
			break;
		default: // Mono.
			left = -xmax;
			right = xmax;
			modeltranslation = 0;
			break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// Move the eye sideways.
	Projection cm;
	cm.columns[3][0] = modeltranslation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// Distances on the lens plane, as fractions of the lens distance.
	real_t f1 = p_intraocular_dist * 0.5f / p_display_to_lens;
	real_t f2 = (p_display_width - p_intraocular_dist) * 0.5f / p_display_to_lens;
	real_t f3 = p_display_width * 0.25f / p_display_to_lens;

	const real_t add = (f1 + f2) * (p_oversample - 1) * 0.5f;
	f1 += add;
	f2 += add;
	f3 = f3 * p_oversample / p_aspect;

	switch (p_eye) {
		case 1:
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
			break;
		case 2:
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
			break;
		default:
			break;
	}
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	set_identity();
	columns[0][0] = 2.0f / (p_right - p_left);
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[1][1] = 2.0f / (p_top - p_bottom);
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[2][2] = -2.0f / (p_zfar - p_znear);
	columns[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3][3] = 1;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size / 2, p_size / 2, -p_size / p_aspect / 2, p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	set_zero();
	columns[0][0] = 2 * p_near / (p_right - p_left);
	columns[1][1] = 2 * p_near / (p_top - p_bottom);
	columns[2][0] = (p_right + p_left) / (p_right - p_left);
	columns[2][1] = (p_top + p_bottom) / (p_top - p_bottom);
	columns[2][2] = -(p_far + p_near) / (p_far - p_near);
	columns[2][3] = -1;
	columns[3][2] = p_far * -2 * p_near / (p_far - p_near);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_frustum(p_offset.x - p_size / 2, p_offset.x + p_size / 2, p_offset.y - p_size / p_aspect / 2, p_offset.y + p_size / p_aspect / 2, p_near, p_far);
}

void Projection::scale_translate_to_fit(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;

	set_zero();
	columns[0][0] = 2 / (max.x - min.x);
	columns[3][0] = -(max.x + min.x) / (max.x - min.x);
	columns[1][1] = 2 / (max.y - min.y);
	columns[3][1] = -(max.y + min.y) / (max.y - min.y);
	columns[2][2] = 2 / (max.z - min.z);
	columns[3][2] = -(max.z + min.z) / (max.z - min.z);
	columns[3][3] = 1;
}

void Projection::adjust_perspective_znear(real_t p_new_znear) {
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;
	const real_t delta_z = zfar - znear;
	columns[2][2] = -(zfar + znear) / delta_z;
	columns[3][2] = znear * -2 * zfar / delta_z;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3][0] += p_offset.x;
	columns[3][1] += p_offset.y;
}

void Projection::flip_y() {
	for (int i = 0; i < 4; i++) {
		columns[1][i] = -columns[1][i];
	}
}

void Projection::make_scale(const Vector3 &p_scale) {
	set_identity();
	columns[0][0] = p_scale.x;
	columns[1][1] = p_scale.y;
	columns[2][2] = p_scale.z;
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.scale_translate_to_fit(p_aabb);
	return proj;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	return rad_to_deg(std::atan(p_aspect * std::tan(deg_to_rad(p_fovx) * 0.5f)) * 2.0f);
}

real_t Projection::get_z_far() const {
	return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

real_t Projection::get_z_near() const {
	return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

real_t Projection::get_aspect() const {
	return columns[1][1] / columns[0][0];
}

real_t Projection::get_fov() const {
	if (columns[2][0] == 0) {
		return rad_to_deg(2 * std::atan2(1.0f, columns[0][0]));
	}
	// Off-centre: the two side angles differ.
	return rad_to_deg(std::atan2(columns[2][0] + 1, columns[0][0]) - std::atan2(columns[2][0] - 1, columns[0][0]));
}

bool Projection::is_orthogonal() const {
	return columns[2][3] == 0;
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	// Row j is (columns[0][j], columns[1][j], columns[2][j], columns[3][j]);
	// each plane is row 3 plus or minus one of the others.
	int row;
	real_t sign;
	switch (p_plane) {
		case PLANE_NEAR:
			row = 2;
			sign = 1;
			break;
		case PLANE_FAR:
			row = 2;
			sign = -1;
			break;
		case PLANE_LEFT:
			row = 0;
			sign = 1;
			break;
		case PLANE_TOP:
			row = 1;
			sign = -1;
			break;
		case PLANE_RIGHT:
			row = 0;
			sign = -1;
			break;
		case PLANE_BOTTOM:
			row = 1;
			sign = 1;
			break;
		default:
			return Plane();
	}
	Plane plane;
	if (sign > 0) {
		plane = Plane(columns[0][3] + columns[0][row], columns[1][3] + columns[1][row], columns[2][3] + columns[2][row], columns[3][3] + columns[3][row]);
	} else {
		plane = Plane(columns[0][3] - columns[0][row], columns[1][3] - columns[1][row], columns[2][3] - columns[2][row], columns[3][3] - columns[3][row]);
	}
	plane.normal = -plane.normal;
	plane.normalize();
	return plane;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	planes.resize(6);
	Plane *w = planes.ptrw();
	if (w == nullptr) {
		return planes; // The allocation failed and was reported.
	}
	for (int i = 0; i < 6; i++) {
		w[i] = p_transform.xform(get_projection_plane(static_cast<Planes>(i)));
	}
	return planes;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	const Transform3D identity;
	Plane planes[6];
	for (int i = 0; i < 6; i++) {
		planes[i] = identity.xform(get_projection_plane(static_cast<Planes>(i)));
	}

	static const Planes intersections[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const Plane &a = planes[intersections[i][0]];
		const Plane &b = planes[intersections[i][1]];
		const Plane &c = planes[intersections[i][2]];
		const bool res = a.intersect_3(b, c, &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}
	return true;
}

Vector2 Projection::get_viewport_half_extents() const {
	const real_t w = columns[3][3] - get_z_near() * columns[2][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

Vector2 Projection::get_far_plane_half_extents() const {
	const real_t w = columns[3][3] - get_z_far() * columns[2][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

void Projection::invert() {
	// Rows of the matrix, each followed by the same row of the identity.
	real_t wtmp[4][8];
	real_t *r0 = wtmp[0];
	real_t *r1 = wtmp[1];
	real_t *r2 = wtmp[2];
	real_t *r3 = wtmp[3];
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			wtmp[i][j] = columns[j][i];
			wtmp[i][4 + j] = (i == j) ? 1 : 0;
		}
	}

	// Pivot on the largest value of column 0, compared from the bottom up;
	// rows swap only on a strictly larger value.
	if (std::fabs(r3[0]) > std::fabs(r2[0])) {
		SWAP(r3, r2);
	}
	if (std::fabs(r2[0]) > std::fabs(r1[0])) {
		SWAP(r2, r1);
	}
	if (std::fabs(r1[0]) > std::fabs(r0[0])) {
		SWAP(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);
	{
		const real_t m1 = r1[0] / r0[0];
		const real_t m2 = r2[0] / r0[0];
		const real_t m3 = r3[0] / r0[0];
		for (int k = 1; k < 8; k++) {
			const real_t s = r0[k];
			r1[k] -= m1 * s;
			r2[k] -= m2 * s;
			r3[k] -= m3 * s;
		}
	}

	if (std::fabs(r3[1]) > std::fabs(r2[1])) {
		SWAP(r3, r2);
	}
	if (std::fabs(r2[1]) > std::fabs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);
	{
		const real_t m2 = r2[1] / r1[1];
		const real_t m3 = r3[1] / r1[1];
		for (int k = 2; k < 8; k++) {
			r2[k] -= m2 * r1[k];
			r3[k] -= m3 * r1[k];
		}
	}

	if (std::fabs(r3[2]) > std::fabs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);
	{
		const real_t m3 = r3[2] / r2[2];
		for (int k = 3; k < 8; k++) {
			r3[k] -= m3 * r2[k];
		}
	}

	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution, each division a multiplication by the reciprocal.
	real_t s = 1.0f / r3[3];
	for (int k = 4; k < 8; k++) {
		r3[k] *= s;
	}

	real_t m2 = r2[3];
	s = 1.0f / r2[2];
	for (int k = 4; k < 8; k++) {
		r2[k] = s * (r2[k] - r3[k] * m2);
	}
	real_t m1 = r1[3];
	for (int k = 4; k < 8; k++) {
		r1[k] -= r3[k] * m1;
	}
	real_t m0 = r0[3];
	for (int k = 4; k < 8; k++) {
		r0[k] -= r3[k] * m0;
	}

	m1 = r1[2];
	s = 1.0f / r1[1];
	for (int k = 4; k < 8; k++) {
		r1[k] = s * (r1[k] - r2[k] * m1);
	}
	m0 = r0[2];
	for (int k = 4; k < 8; k++) {
		r0[k] -= r2[k] * m0;
	}

	m0 = r0[1];
	s = 1.0f / r0[0];
	for (int k = 4; k < 8; k++) {
		r0[k] = s * (r0[k] - r1[k] * m0);
	}

	real_t *rows[4] = { r0, r1, r2, r3 };
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[j][i] = rows[i][4 + j];
		}
	}
}

Projection Projection::inverse() const {
	Projection cm = *this;
	cm.invert();
	return cm;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;
	for (int i = 0; i < 4; i++) {
		// Column i of the product: this matrix applied to column i of the other.
		new_matrix.columns[i] = columns[0] * p_matrix.columns[i][0] + columns[1] * p_matrix.columns[i][1] + columns[2] * p_matrix.columns[i][2] + columns[3] * p_matrix.columns[i][3];
	}
	return new_matrix;
}

Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return columns[0] * p_vec4.x + columns[1] * p_vec4.y + columns[2] * p_vec4.z + columns[3] * p_vec4.w;
}

Vector4 Projection::xform_inv(const Vector4 &p_vec4) const {
	return Vector4(columns[0].dot(p_vec4), columns[1].dot(p_vec4), columns[2].dot(p_vec4), columns[3].dot(p_vec4));
}

Plane Projection::xform_plane(const Plane &p_plane) const {
	const Vector4 v = xform(Vector4(p_plane.normal.x, p_plane.normal.y, p_plane.normal.z, p_plane.d));
	return Plane(v.x, v.y, v.z, v.w);
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	const real_t width = 2 * (columns[3][3] - get_z_near() * columns[2][3]) / columns[0][0];
	return float_to_int<int>(p_for_pixel_width / width);
}

real_t Projection::get_lod_multiplier() const {
	return 2 / columns[0][0];
}

bool Projection::is_same(const Projection &p_cam) const {
	return columns[0].is_same(p_cam.columns[0]) && columns[1].is_same(p_cam.columns[1]) && columns[2].is_same(p_cam.columns[2]) && columns[3].is_same(p_cam.columns[3]);
}

bool Projection::operator==(const Projection &p_cam) const {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			if (columns[i][j] != p_cam.columns[i][j]) {
				return false;
			}
		}
	}
	return true;
}

Projection::operator Transform3D() const {
	Transform3D tr;
	for (int i = 0; i < 3; i++) {
		tr.basis.rows[i] = Vector3(columns[0][i], columns[1][i], columns[2][i]);
	}
	tr.origin = Vector3(columns[3][0], columns[3][1], columns[3][2]);
	return tr;
}

Projection::Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) :
	columns { p_x, p_y, p_z, p_w } {}

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	columns[0] = Vector4(b.rows[0][0], b.rows[1][0], b.rows[2][0], 0);
	columns[1] = Vector4(b.rows[0][1], b.rows[1][1], b.rows[2][1], 0);
	columns[2] = Vector4(b.rows[0][2], b.rows[1][2], b.rows[2][2], 0);
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
