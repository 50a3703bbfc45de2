// Projection: the 4x4 float matrix of camera and light projections
// (perspective, orthogonal, off-centre and stereo frusta, depth correction,
// shadow-atlas and light-bias matrices), with the queries that read near and
// far distances, field of view, the six frustum planes and the frustum's
// corners back out of a matrix.
//
// Stored as four column vectors; columns[i][j] is row j of column i, and the
// matrix maps v to columns[0] * v.x + columns[1] * v.y + columns[2] * v.z +
// columns[3] * v.w. The default is the identity. Any sixteen floats are
// allowed. Every create_ builder starts from the identity and applies its
// set_ form; a set_ form that rejects its arguments leaves the matrix as it
// was (so create_ then returns the identity).
//
// Plain value: no allocation except the plane list of get_projection_planes,
// no shared state, any thread; every operation is a fixed, small amount of
// float arithmetic.
#pragma once

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/templates/vector.h"

class String;

struct [[nodiscard]] Projection {
	enum Planes : int {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM
	};

	Vector4 columns[4] = {
		Vector4(1, 0, 0, 0),
		Vector4(0, 1, 0, 0),
		Vector4(0, 0, 1, 0),
		Vector4(0, 0, 0, 1),
	};

	// p_axis must be 0 to 3.
	_FORCE_INLINE_ const Vector4 &operator[](int p_axis) const { return columns[p_axis]; }
	_FORCE_INLINE_ Vector4 &operator[](int p_axis) { return columns[p_axis]; }

	// The full 4x4 determinant (24 products).
	real_t determinant() const;
	void set_identity();
	void set_zero();
	// Maps [-1, 1] to [0, 1] on every axis.
	void set_light_bias();
	// Maps [0, 1]^2 into the given rectangle of a shadow atlas.
	void set_light_atlas_rect(const Rect2 &p_rect);
	// The engine's clip space to the rendering back-end's: y flipped, depth
	// reversed and/or remapped to [0, 1].
	void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);

	// A zero depth range, zero aspect or zero field of view leaves the matrix
	// as it was, without a report. With p_flip_fov the angle is horizontal.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	// One eye of a stereo pair: 1 left, 2 right, anything else centred.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	// A head-mounted display's eye (1 or 2; any other leaves the matrix).
	void set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	// No argument check: equal bounds give infinities.
	void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	// Reports and leaves the matrix when right <= left, top <= bottom or
	// far <= near (NaN bounds pass).
	void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	void set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	// The box mapped onto [-1, 1]^3.
	void scale_translate_to_fit(const AABB &p_aabb);
	// Moves the near plane of a perspective matrix, keeping the far one.
	void adjust_perspective_znear(real_t p_new_znear);
	void add_jitter_offset(const Vector2 &p_offset);
	// Negates column 1.
	void flip_y();
	void make_scale(const Vector3 &p_scale);

	static Projection create_depth_correction(bool p_flip_y);
	static Projection create_light_atlas_rect(const Rect2 &p_rect);
	static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	static Projection create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	static Projection create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	static Projection create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	static Projection create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	static Projection create_fit_aabb(const AABB &p_aabb);
	Projection perspective_znear_adjusted(real_t p_new_znear) const;
	Projection jitter_offseted(const Vector2 &p_offset) const;
	Projection flipped_y() const;

	// The vertical field of view, in degrees, of a horizontal one.
	static real_t get_fovy(real_t p_fovx, real_t p_aspect);

	real_t get_z_far() const;
	real_t get_z_near() const;
	real_t get_aspect() const;
	// Horizontal field of view in degrees.
	real_t get_fov() const;
	bool is_orthogonal() const;

	// The six planes in Planes order, each mapped through p_transform.
	Vector<Plane> get_projection_planes(const Transform3D &p_transform) const;
	// One plane in the matrix's own space; an index outside the six gives
	// the zero plane.
	Plane get_projection_plane(Planes p_plane) const;

	// The eight frustum corners (far then near; left then right; top then
	// bottom) mapped through p_transform. False, with a report, when three
	// planes do not meet; corners found before that are already written.
	bool get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const;
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;

	// Gaussian elimination with partial pivoting. A zero pivot is reported and
	// leaves the matrix as it was (inverse then returns a copy).
	void invert();
	Projection inverse() const;

	Projection operator*(const Projection &p_matrix) const;

	Vector4 xform(const Vector4 &p_vec4) const;
	// The transpose applied to the vector.
	Vector4 xform_inv(const Vector4 &p_vec4) const;
	// The plane read as (normal, d).
	Plane xform_plane(const Plane &p_plane) const;

	// Pixels per world unit at the near plane across p_for_pixel_width; a
	// result out of the int range (or NaN) gives the int minimum.
	int get_pixels_per_meter(int p_for_pixel_width) const;
	real_t get_lod_multiplier() const;

	// Exact comparison in which NaN equals NaN.
	bool is_same(const Projection &p_cam) const;
	bool operator==(const Projection &p_cam) const;
	bool operator!=(const Projection &p_cam) const { return !(*this == p_cam); }
	// "[X: col0, Y: col1, Z: col2, W: col3]" in the Vector4 text form.
	operator String() const;

	// The affine part; the fourth row is dropped.
	operator Transform3D() const;

	Projection() = default;
	Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w);
	Projection(const Transform3D &p_transform);
};
