// TransformBlend: stateless blends of the previous and the current physics
// tick's transforms by a fraction in [0, 1], so objects can be drawn between
// two fixed steps.
//
// The 3D blend inspects both bases and picks one of three methods: a linear
// blend of the nine elements (for anything that is not a rotation, possibly
// with per-axis scale, and for an unchanged rotation), a spherical blend of
// the rotations, or a spherical blend of the rotations of the orthonormalised
// bases with a linear blend of the axis lengths (when either basis carries a
// scale). The helpers the blends are made of are public so callers can reuse
// them; none of them reports an error.
//
// No state and no allocation: any thread, at any time.
#pragma once

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"

class TransformBlend {
public:
	// Any other value passed as a method blends linearly.
	enum Method {
		METHOD_LERP = 0,
		METHOD_SLERP = 1,
		METHOD_SCALED_SLERP = 2,
	};

	// A change of mirroring (one determinant negative, the other not, NaN
	// counting as negative) snaps to the current basis and blends only the
	// origin; otherwise Transform2D::interpolate_with.
	static void blend_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction);

	static void blend_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	static void blend_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, int p_method);
	static void blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
	static void blend_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, int p_method);

	// METHOD_LERP unless both bases are rotations (after normalising their
	// axes) of different orientation; then METHOD_SCALED_SLERP when either
	// basis needed its axes normalised, else METHOD_SLERP.
	static Method choose_method(const Basis &p_prev, const Basis &p_curr);

	// 0: not a rotation; 1: a rotation as it is; 2: a rotation once its
	// columns are normalised (always the case with p_always_normalize). The
	// rotation is written to r_rotation when the basis gets that far.
	static int classify_basis(Basis p_basis, bool p_always_normalize, Quaternion &r_rotation);

	// Element-wise blend; a row that comes out (nearly) zero gets 0.0001 on
	// its diagonal element so the basis never loses a whole row.
	static void basis_lerp(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
	static Basis basis_slerp(const Basis &p_prev, const Basis &p_curr, real_t p_fraction);
	static void basis_slerp_scaled(Basis p_prev, Basis p_curr, Basis &r_result, real_t p_fraction);

	// No check that the basis is a rotation: a scaled basis gives a non-unit
	// quaternion.
	static Quaternion basis_to_quaternion(const Basis &p_basis);
	// The shorter way round; no normalisation of inputs or result.
	static Quaternion quaternion_slerp(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction);

	// Gram-Schmidt on the columns in place; returns their former lengths.
	static Vector3 orthonormalize_columns(Basis &r_basis);
	// Returns the former length; the zero vector stays zero.
	static real_t normalize_in_place(Vector3 &r_vec);
	// Rows pairwise orthogonal and of unit length within p_tolerance (tested
	// on the products of the rows); NaN fails.
	static bool is_orthonormal(const Basis &p_basis, real_t p_tolerance);
	// Right-handed and orthogonal, judged from normalised cross products.
	static bool is_orthogonal(const Basis &p_basis);

	// A cheap sum of the twelve values, evaluated in a fixed order.
	static real_t transform_checksum(const Transform3D &p_transform);
};
