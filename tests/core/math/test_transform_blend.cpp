#include "core/math/transform_blend.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/rotation_expect.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float PI = 3.14159265358979f;

const Basis ROT90 = Basis(Vector3(0, 1, 0), PI / 2);

TEST(TransformBlend, ChooseMethod) {
	const struct {
		const char *name;
		Basis prev, curr;
		TransformBlend::Method method;
	} cases[] = {
		{ "same rotation", Basis(), Basis(), TransformBlend::METHOD_LERP },
		{ "same rotation, opposite quaternion sign", ROT90, ROT90 * Basis(Vector3(0, 1, 0), 2 * PI), TransformBlend::METHOD_LERP },
		{ "two rotations", Basis(), ROT90, TransformBlend::METHOD_SLERP },
		{ "scaled current", Basis(), ROT90.scaled(Vector3(2, 2, 2)), TransformBlend::METHOD_SCALED_SLERP },
		// A scale on the previous side alone still needs the scaled blend.
		{ "scaled previous", ROT90.scaled(Vector3(2, 2, 2)), Basis(), TransformBlend::METHOD_SCALED_SLERP },
		{ "non-uniform scale", Basis::from_scale(Vector3(1, 2, 3)), ROT90, TransformBlend::METHOD_SCALED_SLERP },
		{ "degenerate column", Basis(1, 0, 0, 0, 0.001f, 0, 0, 0, 1), ROT90, TransformBlend::METHOD_LERP },
		{ "mirror", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), ROT90, TransformBlend::METHOD_LERP },
		{ "mirror current", ROT90, Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), TransformBlend::METHOD_LERP },
		{ "shear", Basis(1, 0.5f, 0, 0, 1, 0, 0, 0, 1), ROT90, TransformBlend::METHOD_LERP },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(TransformBlend::choose_method(c.prev, c.curr), c.method) << c.name;
	}
}

TEST(TransformBlend, ScaledPreviousKeepsItsScaleWhileBlending) {
	const Basis prev = ROT90.scaled(Vector3(2, 2, 2));
	const Basis curr;
	Basis half;
	TransformBlend::blend_basis(prev, curr, half, 0.5f);
	// Half the rotation and half way between the scales, not a jump to 1.
	EXPECT_BASIS_NEAR(half, Basis(Vector3(0, 1, 0), PI / 4).scaled(Vector3(1.5f, 1.5f, 1.5f)), 1e-5f);
	Basis start;
	TransformBlend::blend_basis(prev, curr, start, 0);
	EXPECT_BASIS_NEAR(start, prev, 1e-5f);
}

TEST(TransformBlend, ClassifyBasis) {
	const struct {
		const char *name;
		Basis b;
		bool always;
		int kind;
		Quaternion q;
	} cases[] = {
		{ "identity", Basis(), false, 1, Quaternion() },
		{ "identity, always normalised", Basis(), true, 2, Quaternion() },
		{ "uniform scale", Basis::from_scale(Vector3(2, 2, 2)), false, 2, Quaternion() },
		{ "axis within 0.001", Basis::from_scale(Vector3(1, 1, 1.0004f)), false, 1, Quaternion() },
		{ "rotation", ROT90, false, 1, Quaternion(Vector3(0, 1, 0), PI / 2) },
		{ "tiny column", Basis::from_scale(Vector3(1, 0.003f, 1)), false, 0, Quaternion() },
		{ "mirror", Basis::from_scale(Vector3(-1, 1, 1)), false, 0, Quaternion() },
		{ "shear", Basis(1, 0.2f, 0, 0, 1, 0, 0, 0, 1), false, 0, Quaternion() },
	};
	for (const auto &c : cases) {
		Quaternion q(9, 9, 9, 9);
		EXPECT_EQ(TransformBlend::classify_basis(c.b, c.always, q), c.kind) << c.name;
		if (c.kind != 0) {
			// Kind 1 keeps the basis as it is, so its quaternion may be a
			// little off unit length.
			EXPECT_QUAT_NEAR(q, c.q, 1e-4f) << c.name;
		}
	}
}

TEST(TransformBlend, BasisLerpGuardsZeroRows) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Basis out;
	TransformBlend::basis_lerp(a, a * -1.0f, out, 0.5f);
	EXPECT_EQ(out, Basis(0.0001f, 0, 0, 0, 0.0001f, 0, 0, 0, 0.0001f));
	// Only the zero row is patched.
	TransformBlend::basis_lerp(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Basis(3, 0, 0, 0, -1, 0, 0, 0, 3), out, 0.5f);
	EXPECT_EQ(out, Basis(2, 0, 0, 0, 0.0001f, 0, 0, 0, 2));
	// Any unknown method blends linearly.
	TransformBlend::blend_basis_with_method(Basis(), ROT90, out, 0.5f, 7);
	EXPECT_EQ(out, Basis().lerp(ROT90, 0.5f));
}

TEST(TransformBlend, Slerps) {
	EXPECT_BASIS_NEAR(TransformBlend::basis_slerp(Basis(), ROT90, 0.5f), Basis(Vector3(0, 1, 0), PI / 4), 1e-6f);
	Basis out;
	TransformBlend::basis_slerp_scaled(Basis(), Basis::from_scale(Vector3(3, 3, 3)), out, 0.5f);
	EXPECT_BASIS_NEAR(out, Basis::from_scale(Vector3(2, 2, 2)), 1e-6f);
	TransformBlend::basis_slerp_scaled(Basis::from_scale(Vector3(1, 2, 3)), ROT90.scaled_local(Vector3(3, 2, 1)), out, 0.5f);
	EXPECT_BASIS_NEAR(out, Basis(Vector3(0, 1, 0), PI / 4).scaled_local(Vector3(2, 2, 2)), 1e-5f);

	const Quaternion q(Vector3(0.6f, 0.8f, 0), 0.7f);
	for (float f : { 0.0f, 0.4f, 1.0f }) {
		EXPECT_QUAT_NEAR(TransformBlend::quaternion_slerp(q, -q, f), q, 1e-6f) << f;
	}
	EXPECT_QUAT_NEAR(TransformBlend::quaternion_slerp(Quaternion(), Quaternion(Vector3(0, 0, 1), 1), 0.5f), Quaternion(Vector3(0, 0, 1), 0.5f), 1e-6f);
}

TEST(TransformBlend, BasisToQuaternionMatchesTheBasis) {
	for (const Basis &b : { Basis(), ROT90, Basis(Vector3(1, 0, 0), PI), Basis(Vector3(0, 0, 1), 3.0f), Basis(Vector3(0.48f, 0.6f, 0.64f), 2.2f) }) {
		EXPECT_EQ(TransformBlend::basis_to_quaternion(b), b.get_quaternion());
	}
	// No check: a scaled basis gives a non-unit quaternion.
	EXPECT_FALSE(TransformBlend::basis_to_quaternion(Basis::from_scale(Vector3(4, 4, 4))).is_normalized());
}

TEST(TransformBlend, OrthonormalizeColumns) {
	Basis b(3, 1, 0, 0, 2, 0, 0, 0, 0.5f);
	const Vector3 lengths = TransformBlend::orthonormalize_columns(b);
	// Column 1 is (1, 2, 0): its length after removing the x part is 2.
	EXPECT_VEC3_NEAR(lengths, Vector3(3, 2, 0.5f), 1e-6f);
	EXPECT_TRUE(b.is_orthonormal());

	Basis z(0, 1, 0, 0, 0, 1, 0, 0, 0);
	const Vector3 zl = TransformBlend::orthonormalize_columns(z);
	EXPECT_EQ(zl.x, 0.0f);
	EXPECT_VEC3(z.get_column(0), 0, 0, 0);
	EXPECT_VEC3(z.get_column(1), 1, 0, 0);

	Vector3 v(3, 4, 0);
	EXPECT_EQ(TransformBlend::normalize_in_place(v), 5.0f);
	EXPECT_VEC3_NEAR(v, Vector3(0.6f, 0.8f, 0));
	Vector3 zero;
	EXPECT_EQ(TransformBlend::normalize_in_place(zero), 0.0f);
	EXPECT_VEC3(zero, 0, 0, 0);
}

TEST(TransformBlend, OrthogonalityTests) {
	EXPECT_TRUE(TransformBlend::is_orthonormal(ROT90, 0.01f));
	EXPECT_FALSE(TransformBlend::is_orthonormal(Basis::from_scale(Vector3(1, 1, 1.1f)), 0.01f));
	Basis n;
	n[1][1] = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(TransformBlend::is_orthonormal(n, 0.01f));

	EXPECT_TRUE(TransformBlend::is_orthogonal(ROT90));
	EXPECT_TRUE(TransformBlend::is_orthogonal(Basis::from_scale(Vector3(2, 3, 4))));
	EXPECT_FALSE(TransformBlend::is_orthogonal(Basis::from_scale(Vector3(-1, 1, 1))));
	EXPECT_FALSE(TransformBlend::is_orthogonal(Basis(1, 1, 0, 0, 1, 0, 0, 0, 1)));
	EXPECT_FALSE(TransformBlend::is_orthogonal(Basis::from_scale(Vector3(1, 0, 1))));
}

TEST(TransformBlend, Blend3D) {
	const Transform3D prev(Basis(), Vector3(0, 0, 0));
	const Transform3D curr(ROT90, Vector3(2, 4, -6));
	Transform3D out;
	TransformBlend::blend_3d(prev, curr, out, 0.25f);
	EXPECT_VEC3(out.origin, 0.5f, 1, -1.5f);
	EXPECT_BASIS_NEAR(out.basis, Basis(Vector3(0, 1, 0), PI / 8), 1e-6f);
	TransformBlend::blend_3d_with_method(prev, curr, out, 0.25f, TransformBlend::METHOD_LERP);
	EXPECT_EQ(out.basis, Basis().lerp(ROT90, 0.25f));
	EXPECT_VEC3(out.origin, 0.5f, 1, -1.5f);
}

TEST(TransformBlend, Blend2D) {
	const Transform2D prev(0.2f, Vector2(1, 1));
	const Transform2D curr(0.6f, Vector2(3, -1));
	Transform2D out;
	TransformBlend::blend_2d(prev, curr, out, 0.5f);
	EXPECT_EQ(out, prev.interpolate_with(curr, 0.5f));

	// A mirrored previous basis: the current basis is taken as it is and only
	// the origin blends.
	const Transform2D mirrored(Vector2(-1, 0), Vector2(0, 1), Vector2(0, 0));
	TransformBlend::blend_2d(mirrored, curr, out, 0.5f);
	EXPECT_EQ(out.columns[0], curr.columns[0]);
	EXPECT_EQ(out.columns[1], curr.columns[1]);
	EXPECT_VEC2(out.columns[2], 1.5f, -0.5f);
	// A NaN determinant counts as negative.
	const Transform2D nan(Vector2(std::numeric_limits<float>::quiet_NaN(), 0), Vector2(0, 1), Vector2(0, 0));
	TransformBlend::blend_2d(nan, curr, out, 0.5f);
	EXPECT_EQ(out.columns[0], curr.columns[0]);
}

TEST(TransformBlend, Checksum) {
	// Worked by hand: s0 = 6, s1 = 15, s2 = 24, so = 3; (15 + (3 - 6)) - 24.
	EXPECT_EQ(TransformBlend::transform_checksum(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(0, 1, 2))), -12.0f);
	// The fixed order shows in rounding: near 1e8 floats are 8 apart, so
	// (1e8 + 3) + 3 stays 1e8 while 1e8 + (3 + 3) would become 1e8 + 8.
	EXPECT_EQ(TransformBlend::transform_checksum(Transform3D(Basis(1e8f, 3, 3, 0, 0, 0, 0, 0, 0), Vector3(1e8f, 0, 0))), 0.0f);
}

} // namespace
