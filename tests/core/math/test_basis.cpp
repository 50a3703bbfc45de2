#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/rotation_expect.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

float deg(float p_degrees) {
	return p_degrees * PI / 180.0f;
}

// Reference product in double precision.
Basis product_reference(const Basis &p_a, const Basis &p_b) {
	Basis r;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			double s = 0;
			for (int k = 0; k < 3; k++) {
				s += double(p_a[i][k]) * double(p_b[k][j]);
			}
			r[i][j] = float(s);
		}
	}
	return r;
}

// A few general matrices: rotations, scales, shears and mirrors.
std::vector<Basis> sample_matrices() {
	return {
		Basis(),
		Basis(2, 0, 0, 0, 3, 0, 0, 0, 4),
		Basis(1, 2, 3, 0, 1, 4, 5, 6, 0),
		Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1),
		Basis(Vector3(0, 0.6f, 0.8f), 1.1f).scaled(Vector3(1, 2, 0.5f)),
		Basis(0.5f, 1, 0, 0, 1, 0, 0, 0.25f, 2),
	};
}

TEST(Basis, DefaultIsIdentityAndColumnsAreAxes) {
	const Basis b;
	EXPECT_EQ(b, Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
	const Basis m(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_VEC3(m.get_column(0), 1, 4, 7);
	EXPECT_VEC3(m.get_column(2), 3, 6, 9);
	// Constructed from columns: each vector becomes a column, not a row.
	const Basis c(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9));
	EXPECT_EQ(c, m);
	EXPECT_VEC3(m.xform(Vector3(1, 0, 0)), 1, 4, 7);
	EXPECT_VEC3(m.xform_inv(Vector3(1, 0, 0)), 1, 2, 3);
	EXPECT_EQ(m.tdoty(Vector3(1, 1, 1)), 15.0f);
	EXPECT_EQ(m.determinant(), 0.0f);
	EXPECT_EQ(Basis(2, 0, 0, 0, 3, 0, 0, 0, 4).determinant(), 24.0f);
	EXPECT_EQ(m.transposed(), Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

TEST(Basis, ProductComposesTransforms) {
	const std::vector<Basis> ms = sample_matrices();
	const Vector3 v(0.3f, -1.2f, 2.5f);
	for (const Basis &a : ms) {
		for (const Basis &b : ms) {
			const Basis ab = a * b;
			EXPECT_BASIS_NEAR(ab, product_reference(a, b), 1e-5f);
			EXPECT_VEC3_NEAR(ab.xform(v), a.xform(b.xform(v)), 1e-4f);
		}
	}
	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) + Basis(), Basis(2, 2, 3, 4, 6, 6, 7, 8, 10));
	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) * 2.0f, Basis(2, 4, 6, 8, 10, 12, 14, 16, 18));
	EXPECT_EQ(Basis().lerp(Basis(3, 0, 0, 0, 3, 0, 0, 0, 3), 0.5f), Basis(2, 0, 0, 0, 2, 0, 0, 0, 2));
}

TEST(Basis, InverseUndoesTheMatrix) {
	for (const Basis &m : sample_matrices()) {
		if (m.determinant() == 0) {
			continue;
		}
		EXPECT_BASIS_NEAR(m * m.inverse(), Basis(), 1e-5f);
		EXPECT_BASIS_NEAR(m.inverse() * m, Basis(), 1e-5f);
	}
	// No tolerance on the determinant: a tiny scale still inverts.
	ReportRecorder rec;
	Basis tiny(1e-20f, 0, 0, 0, 1, 0, 0, 0, 1);
	tiny.invert();
	EXPECT_FLOAT_EQ(tiny[0][0], 1e20f);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Basis, SingularInverseReportsAndKeepsTheMatrix) {
	const Basis singular[] = {
		Basis(0, 0, 0, 0, 0, 0, 0, 0, 0),
		Basis(1, 2, 3, 2, 4, 6, 0, 0, 1),
	};
	for (const Basis &m : singular) {
		ReportRecorder rec;
		Basis b = m;
		b.invert();
		EXPECT_TRUE(b.is_same(m));
		EXPECT_TRUE(m.inverse().is_same(m));
		ASSERT_EQ(rec.reports.size(), 2u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"det == 0\" is true.");
		EXPECT_EQ(rec.reports[0].function, "invert");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/basis");
	}
}

TEST(Basis, ScaleFamily) {
	// Singular: no sign, so no scale.
	EXPECT_VEC3(Basis(1, 0, 0, 0, 0, 0, 0, 0, 1).get_scale(), 0, 0, 0);
	// A mirror reports all three components negative.
	const Basis mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_VEC3(mirror.get_scale(), -1, -1, -1);
	EXPECT_VEC3(mirror.get_scale_abs(), 1, 1, 1);
	// Columns versus rows: a shear tells them apart.
	const Basis shear(1, 1, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_VEC3_NEAR(shear.get_scale(), Vector3(1, std::sqrt(2.0f), 1));
	EXPECT_VEC3_NEAR(shear.get_scale_global(), Vector3(std::sqrt(2.0f), 1, 1));
	EXPECT_FLOAT_EQ(shear.get_uniform_scale(), (std::sqrt(2.0f) + 2) / 3);

	// scale multiplies rows (after), scale_local columns (before).
	const Basis m(1, 2, 3, 4, 5, 6, 7, 8, 10);
	EXPECT_EQ(m.scaled(Vector3(1, 2, 3)), Basis(1, 2, 3, 8, 10, 12, 21, 24, 30));
	EXPECT_EQ(m.scaled_local(Vector3(1, 2, 3)), Basis(1, 4, 9, 4, 10, 18, 7, 16, 30));
	EXPECT_EQ(m.scaled(Vector3(1, 2, 3)), Basis::from_scale(Vector3(1, 2, 3)) * m);
	EXPECT_EQ(m.scaled_local(Vector3(1, 2, 3)), m * Basis::from_scale(Vector3(1, 2, 3)));

	Basis d(1, 2, 3, 4, 5, 6, 7, 8, 9);
	d.set_diagonal(Vector3(4, 5, 6));
	EXPECT_EQ(d, Basis(4, 0, 0, 0, 5, 0, 0, 0, 6));
}

TEST(Basis, ScaledOrthogonal) {
	const Basis rot(Vector3(0, 0, 1), 0.7f);
	const Basis sheared(1, 0.5f, 0, 0, 1, 0, 0, 0, 2);
	for (const Basis &m : { rot, sheared, Basis(2, 0, 0, 0, 3, 0, 0, 0, 4) }) {
		// The unit scale changes nothing, bit for bit.
		EXPECT_TRUE(m.scaled_orthogonal(Vector3(1, 1, 1)).is_same(m)) << basis_text(m);
	}
	// The scale is given in the parent frame: on a diagonal basis it scales
	// the columns, on a rotation the scale offset is carried into the
	// rotation's own frame first.
	EXPECT_TRUE(Basis(2, 0, 0, 0, 3, 0, 0, 0, 4).scaled_orthogonal(Vector3(1, 2, 3)).is_equal_approx(Basis(2, 0, 0, 0, 6, 0, 0, 0, 12)));
	const Basis r = rot.scaled_orthogonal(Vector3(2, 3, 4));
	const double c = std::cos(0.7), s = std::sin(0.7);
	EXPECT_VEC3_NEAR(r.get_scale(), Vector3(float(1 + c * 1 + s * 2), float(1 - s * 1 + c * 2), 4), 1e-5f);
	EXPECT_TRUE(r.orthonormalized().is_equal_approx(rot));
	Basis in_place = rot;
	in_place.scale_orthogonal(Vector3(2, 3, 4));
	EXPECT_TRUE(in_place.is_same(r));
}

TEST(Basis, OrthonormalizeAndOrthogonalize) {
	const Basis m(2, 1, 0, 0, 3, 1, 0, 0.5f, 4);
	const Basis o = m.orthonormalized();
	EXPECT_TRUE(o.is_orthonormal());
	// Gram-Schmidt keeps the direction of column 0.
	EXPECT_VEC3_NEAR(o.get_column(0), m.get_column(0).normalized());

	// A zero column stays zero and does not stop the others.
	const Basis z = Basis(0, 3, 0, 0, 0, 0, 0, 0, 2).orthonormalized();
	EXPECT_VEC3(z.get_column(0), 0, 0, 0);
	EXPECT_VEC3(z.get_column(1), 1, 0, 0);
	EXPECT_VEC3(z.get_column(2), 0, 0, 1);

	// orthogonalize keeps the column lengths and the directions of the axes,
	// also for a mirrored basis (whose scale reads negative).
	const Basis sheared_mirror(-2, 1, 0, 0, 3, 0, 0, 0, 1);
	const Basis g = sheared_mirror.orthogonalized();
	EXPECT_TRUE(g.is_orthogonal());
	EXPECT_LT(g.determinant(), 0);
	EXPECT_VEC3_NEAR(g.get_scale(), sheared_mirror.get_scale());
	EXPECT_VEC3_NEAR(g.get_column(0), Vector3(-2, 0, 0));
	EXPECT_GT(g.get_column(1).dot(sheared_mirror.get_column(1)), 0);
	// A singular basis keeps its non-zero columns' lengths.
	const Basis flat = Basis(2, 0, 0, 0, 3, 0, 0, 0, 0).orthogonalized();
	EXPECT_VEC3_NEAR(flat.get_scale_abs(), Vector3(2, 3, 0));
}

TEST(Basis, Predicates) {
	const Basis rot(Vector3(0.6f, 0.8f, 0), 0.9f);
	const struct {
		const char *name;
		Basis m;
		bool orthogonal, orthonormal, conformal, diagonal, symmetric, rotation;
	} cases[] = {
		{ "identity", Basis(), true, true, true, true, true, true },
		{ "rotation", rot, true, true, true, false, false, true },
		// Uniform scale 2: conformal, but the determinant is 8.
		{ "rotation x2", rot.scaled(Vector3(2, 2, 2)), true, false, true, false, false, false },
		{ "diag(1,2,3)", Basis(1, 0, 0, 0, 2, 0, 0, 0, 3), true, false, false, true, true, false },
		{ "mirror", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), true, true, true, true, true, false },
		{ "shear", Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), false, false, false, false, false, false },
		// Determinant 1.0009 is within 0.001 of 1; 1.0011 is not.
		{ "det 1.0009", Basis::from_scale(Vector3(1, 1, 1.0009f)), true, false, false, true, true, false },
		{ "det 1.0003", Basis::from_scale(Vector3(1.0001f, 1.0001f, 1.0001f)), true, false, true, true, true, true },
		{ "det 1.0011 uniform", Basis::from_scale(Vector3(1.00036f, 1.00036f, 1.00036f)), true, false, true, true, true, false },
		// Tolerance 0.00001 taken from |m[0][1]|.
		{ "near symmetric", Basis(1, 1, 0, 1.000005f, 1, 0, 0, 0, 1), false, false, false, false, true, false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.m.is_orthogonal(), c.orthogonal) << c.name;
		EXPECT_EQ(c.m.is_orthonormal(), c.orthonormal) << c.name;
		EXPECT_EQ(c.m.is_conformal(), c.conformal) << c.name;
		EXPECT_EQ(c.m.is_diagonal(), c.diagonal) << c.name;
		EXPECT_EQ(c.m.is_symmetric(), c.symmetric) << c.name;
		EXPECT_EQ(c.m.is_rotation(), c.rotation) << c.name;
	}
	// The determinant limit itself, on a conformal basis.
	const float s9 = std::cbrt(1.0009f), s11 = std::cbrt(1.0011f);
	EXPECT_TRUE(Basis::from_scale(Vector3(s9, s9, s9)).is_rotation());
	EXPECT_FALSE(Basis::from_scale(Vector3(s11, s11, s11)).is_rotation());
}

TEST(Basis, ComparisonsAndFiniteness) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Basis b = a;
	b[2][2] = 9.00005f;
	EXPECT_TRUE(a.is_equal_approx(b));
	EXPECT_FALSE(a == b);
	b[2][2] = 9.001f;
	EXPECT_FALSE(a.is_equal_approx(b));

	Basis n = a;
	n[1][0] = NaN;
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(a.is_finite());
	n[1][0] = std::numeric_limits<float>::infinity();
	EXPECT_FALSE(n.is_finite());
}

TEST(Basis, DiagonalizeFindsEigenvalues) {
	const Basis symmetric(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 1);
	Basis m = symmetric;
	const Basis rot = m.diagonalize();
	EXPECT_TRUE(m.is_diagonal()) << basis_text(m);
	EXPECT_TRUE(rot.is_orthonormal());
	// rows of rot are eigenvectors: rot * A * rot^T is the diagonal result.
	EXPECT_BASIS_NEAR(rot * symmetric * rot.transposed(), m, 1e-4f);
	// The trace is kept.
	EXPECT_NEAR(m[0][0] + m[1][1] + m[2][2], 8.0f, 1e-4f);

	// Equal diagonal entries take the 45 degree rotation: one step clears
	// the only off-diagonal pair.
	Basis equal(1, 1, 0, 1, 1, 0, 0, 0, 5);
	const Basis rot45 = equal.diagonalize();
	EXPECT_BASIS_NEAR(rot45, Basis(0.70710677f, -0.70710677f, 0, 0.70710677f, 0.70710677f, 0, 0, 0, 1), 1e-6f);
	EXPECT_BASIS_NEAR(equal, Basis(0, 0, 0, 0, 2, 0, 0, 0, 5), 1e-6f);

	// Already diagonal: no iteration, identity returned, receiver unchanged.
	Basis diag(3, 0, 0, 0, -1, 0, 0, 0, 2);
	EXPECT_EQ(diag.diagonalize(), Basis());
	EXPECT_EQ(diag, Basis(3, 0, 0, 0, -1, 0, 0, 0, 2));
}

TEST(Basis, DiagonalizeStopsOnTheIterationLimit) {
	// Entries this large leave rounding residue far above the 1e-10 goal, so
	// only the iteration limit ends the loop.
	Basis big(1e10f, 3e9f, 1e9f, 3e9f, 2e10f, 5e9f, 1e9f, 5e9f, 4e10f);
	const Basis rot = big.diagonalize();
	EXPECT_TRUE(rot.is_finite());
	EXPECT_TRUE(big.is_finite());
}

TEST(Basis, DiagonalizeRefusesNonSymmetric) {
	ReportRecorder rec;
	Basis m(1, 2, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_EQ(m.diagonalize(), Basis());
	EXPECT_EQ(m, Basis(1, 2, 0, 0, 1, 0, 0, 0, 1));
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!is_symmetric()\" is true. Returning: Basis()");
	EXPECT_EQ(rec.reports[0].function, "diagonalize");
}

TEST(Basis, RotrefPosscaleDecomposition) {
	const Basis rot(Vector3(0, 1, 0), 0.5f);
	Basis rotref;
	const Vector3 s = rot.scaled_local(Vector3(2, 3, 4)).rotref_posscale_decomposition(rotref);
	EXPECT_VEC3_NEAR(s, Vector3(2, 3, 4), 1e-5f);
	EXPECT_BASIS_NEAR(rotref, rot, 1e-6f);

	// A mirror puts the sign into rotref and keeps the scale positive.
	const Basis mirrored = Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1).scaled_local(Vector3(2, 2, 2));
	EXPECT_VEC3_NEAR(mirrored.rotref_posscale_decomposition(rotref), Vector3(2, 2, 2));
	EXPECT_BASIS_NEAR(rotref, Basis(1, 0, 0, 0, -1, 0, 0, 0, -1));

	const struct {
		Basis m;
		const char *error;
	} failures[] = {
		{ Basis(1, 0, 0, 0, 0, 0, 0, 0, 1), "Condition \"determinant() == 0\" is true. Returning: Vector3()" },
		{ Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), "Condition \"!m.is_diagonal()\" is true. Returning: Vector3()" },
	};
	for (const auto &f : failures) {
		ReportRecorder rec;
		Basis out(9, 9, 9, 9, 9, 9, 9, 9, 9);
		EXPECT_VEC3(f.m.rotref_posscale_decomposition(out), 0, 0, 0);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, f.error);
		EXPECT_EQ(out, Basis(9, 9, 9, 9, 9, 9, 9, 9, 9));
	}
}

// --- Rotations ---

TEST(BasisRotation, QuaternionRoundTrip) {
	const Quaternion qs[] = {
		Quaternion(),
		Quaternion(Vector3(1, 0, 0), 0.5f),
		Quaternion(Vector3(0, 0.6f, 0.8f), 2.0f),
		Quaternion(Vector3(0, 1, 0), PI), // trace -1: the largest-diagonal branch
		Quaternion(Vector3(1, 0, 0), PI),
		Quaternion(Vector3(0, 0, 1), 3.0f),
		Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
	};
	for (const Quaternion &q : qs) {
		const Basis b(q);
		EXPECT_TRUE(b.is_rotation());
		EXPECT_TRUE(same_rotation(b.get_quaternion(), q, 2e-6f)) << q.x << " " << q.y << " " << q.z << " " << q.w;
		// The matrix rotates vectors the way the quaternion does.
		const Vector3 v(1, -2, 0.5f);
		EXPECT_VEC3_NEAR(b.xform(v), q.xform(v), 1e-5f);
	}
	// 2 / |q|^2 removes the length.
	EXPECT_EQ(Basis(Quaternion(0, 0, 0, 2)), Basis());
	EXPECT_BASIS_NEAR(Basis(Quaternion(0, 0, 3, 3)), Basis(Vector3(0, 0, 1), PI / 2), 1e-6f);
	// The zero quaternion divides by zero.
	EXPECT_FALSE(Basis(Quaternion(0, 0, 0, 0)).is_finite());
}

TEST(BasisRotation, QuaternionOfAScaledBasis) {
	const Basis rot(Vector3(0, 0.6f, 0.8f), 1.2f);
	const Basis scaled = rot.scaled(Vector3(2, 2, 2));
	{
		ReportRecorder rec;
		EXPECT_EQ(scaled.get_quaternion(), Quaternion());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"!is_rotation()\" is true. Returning: Quaternion()");
		EXPECT_EQ(rec.reports[0].function, "get_quaternion");
		EXPECT_EQ(rec.reports[0].message, "Basis " + std::string(String(scaled).utf8().get_data()) + " must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");
	}
	ReportRecorder rec;
	EXPECT_TRUE(same_rotation(scaled.get_rotation_quaternion(), Quaternion(rot), 1e-6f));
	// A mirror gives the rotation of its negation.
	const Basis mirrored = rot * Basis(-1, 0, 0, 0, -1, 0, 0, 0, -1);
	EXPECT_TRUE(same_rotation(mirrored.get_rotation_quaternion(), Quaternion(rot), 1e-6f));
	Vector3 axis;
	float angle;
	scaled.get_rotation_axis_angle(axis, angle);
	EXPECT_VEC3_NEAR(axis, Vector3(0, 0.6f, 0.8f), 1e-5f);
	EXPECT_NEAR(angle, 1.2f, 1e-5f);
	// The local form reads the transposed basis: same axis, negated angle of
	// the inverse rotation, which is the same rotation.
	scaled.get_rotation_axis_angle_local(axis, angle);
	EXPECT_VEC3_NEAR(axis, Vector3(0, -0.6f, -0.8f), 1e-5f);
	EXPECT_NEAR(angle, -1.2f, 1e-5f);
	EXPECT_VEC3_NEAR(scaled.get_rotation_euler(), rot.get_euler(), 1e-5f);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(BasisRotation, AxisAngle) {
	const struct {
		Vector3 axis;
		float angle;
	} cases[] = {
		{ Vector3(1, 0, 0), 0.3f },
		{ Vector3(0, 0.6f, -0.8f), 2.5f },
		{ Vector3(0.48f, 0.6f, 0.64f), 1.0f },
		{ Vector3(0, 0, 1), 3.0f },
	};
	for (const auto &c : cases) {
		const Basis b(c.axis, c.angle);
		EXPECT_TRUE(b.is_rotation());
		// The axis is fixed, and a perpendicular vector turns by the angle.
		EXPECT_VEC3_NEAR(b.xform(c.axis), c.axis, 1e-6f);
		const Vector3 perp = c.axis.get_any_perpendicular();
		EXPECT_NEAR(perp.angle_to(b.xform(perp)), c.angle, 1e-5f);
		Vector3 axis;
		float angle;
		b.get_axis_angle(axis, angle);
		EXPECT_VEC3_NEAR(axis, c.axis, 1e-5f);
		EXPECT_NEAR(angle, c.angle, 1e-5f);
	}

	Vector3 axis;
	float angle;
	Basis().get_axis_angle(axis, angle);
	EXPECT_VEC3(axis, 0, 1, 0);
	EXPECT_EQ(angle, 0.0f);
	// Half turns are symmetric matrices.
	const struct {
		Vector3 axis;
	} half_turns[] = { { Vector3(1, 0, 0) }, { Vector3(0, 1, 0) }, { Vector3(0, 0, 1) }, { Vector3(0.6f, 0.8f, 0) } };
	for (const auto &h : half_turns) {
		Basis(h.axis, PI).get_axis_angle(axis, angle);
		EXPECT_EQ(angle, 3.14159274f);
		EXPECT_VEC3_NEAR(axis, h.axis, 1e-3f);
	}
}

TEST(BasisRotation, AxisAngleNeedsAUnitAxis) {
	{
		// Squared length 1.0008 passes the unit test.
		ReportRecorder rec;
		Basis b;
		b.set_axis_angle(Vector3(0, 0, 1.0004f), PI / 2);
		EXPECT_NE(b, Basis());
		EXPECT_TRUE(rec.reports.empty());
	}
	ReportRecorder rec;
	Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
	b.set_axis_angle(Vector3(0, 0, 2), 1);
	EXPECT_EQ(b, Basis(1, 2, 3, 4, 5, 6, 7, 8, 9));
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!p_axis.is_normalized()\" is true.");
	EXPECT_EQ(rec.reports[0].message, "The axis Vector3 (0.0, 0.0, 2.0) must be normalized.");
	EXPECT_EQ(rec.reports[0].function, "set_axis_angle");
	// The axis constructor keeps the identity.
	EXPECT_EQ(Basis(Vector3(0, 0, 2), 1), Basis());
}

const EulerOrder ALL_ORDERS[] = { EulerOrder::XYZ, EulerOrder::XZY, EulerOrder::YXZ, EulerOrder::YZX, EulerOrder::ZXY, EulerOrder::ZYX };

// The order's letters as elementary rotations, multiplied in double.
Basis euler_reference(const Vector3 &p_e, EulerOrder p_order) {
	auto rx = [](double a) { return Basis(1, 0, 0, 0, float(std::cos(a)), float(-std::sin(a)), 0, float(std::sin(a)), float(std::cos(a))); };
	auto ry = [](double a) { return Basis(float(std::cos(a)), 0, float(std::sin(a)), 0, 1, 0, float(-std::sin(a)), 0, float(std::cos(a))); };
	auto rz = [](double a) { return Basis(float(std::cos(a)), float(-std::sin(a)), 0, float(std::sin(a)), float(std::cos(a)), 0, 0, 0, 1); };
	const Basis x = rx(p_e.x), y = ry(p_e.y), z = rz(p_e.z);
	switch (p_order) {
		case EulerOrder::XYZ:
			return product_reference(product_reference(x, y), z);
		case EulerOrder::XZY:
			return product_reference(product_reference(x, z), y);
		case EulerOrder::YXZ:
			return product_reference(product_reference(y, x), z);
		case EulerOrder::YZX:
			return product_reference(product_reference(y, z), x);
		case EulerOrder::ZXY:
			return product_reference(product_reference(z, x), y);
		default:
			return product_reference(product_reference(z, y), x);
	}
}

TEST(BasisRotation, EulerRoundTripInEveryOrder) {
	const Vector3 angles[] = {
		Vector3(0.1f, 0.2f, 0.3f),
		Vector3(-1.2f, 0.7f, 2.9f),
		Vector3(2.5f, -1.4f, -3.0f),
		Vector3(0, 1.5f, 0),
		Vector3(-0.4f, 0, 1.1f),
	};
	for (EulerOrder order : ALL_ORDERS) {
		// The middle letter's axis is the one limited to (-pi/2, pi/2).
		for (const Vector3 &e : angles) {
			const Basis b = Basis::from_euler(e, order);
			EXPECT_BASIS_NEAR(b, euler_reference(e, order), 2e-6f) << int(order);
			const Basis again = Basis::from_euler(b.get_euler(order), order);
			EXPECT_BASIS_NEAR(again, b, 2e-6f) << int(order);
		}
	}
	// Inside the ranges the angles themselves come back (YXZ: x is middle).
	const Vector3 e(0.4f, -2.0f, 1.3f);
	EXPECT_VEC3_NEAR(Basis::from_euler(e).get_euler(), e, 2e-6f);
	const Vector3 e_xyz(-2.0f, 0.4f, 1.3f);
	EXPECT_VEC3_NEAR(Basis::from_euler(e_xyz, EulerOrder::XYZ).get_euler(EulerOrder::XYZ), e_xyz, 2e-6f);
}

TEST(BasisRotation, EulerGimbalLock) {
	// YXZ with x = pi/2: z is folded into y.
	const Basis b = Basis::from_euler(Vector3(PI / 2, 0.3f, 0.2f), EulerOrder::YXZ);
	const Vector3 e = b.get_euler(EulerOrder::YXZ);
	EXPECT_EQ(e.x, 1.57079637f);
	EXPECT_EQ(e.z, 0.0f);
	EXPECT_BASIS_NEAR(Basis::from_euler(e, EulerOrder::YXZ), b, 2e-6f);

	// Every order, both signs of the middle angle: the rebuilt matrix is the
	// same rotation and the fixed angle is exactly +-pi/2.
	const int middle_axis[] = { 1, 2, 0, 2, 0, 1 };
	for (EulerOrder order : ALL_ORDERS) {
		for (float sign : { 1.0f, -1.0f }) {
			Vector3 in(0.3f, -0.5f, 0.7f);
			in[middle_axis[int(order)]] = sign * PI / 2;
			const Basis m = Basis::from_euler(in, order);
			const Vector3 out = m.get_euler(order);
			EXPECT_EQ(std::fabs(out[middle_axis[int(order)]]), 1.57079637f) << int(order);
			EXPECT_BASIS_NEAR(Basis::from_euler(out, order), m, 2e-6f) << int(order);
		}
	}

	// The threshold is 1 - 2.4e-7: an element of about 0.999995 still takes the
	// general formulas and keeps its own angles.
	const Vector3 near_lock(1.5676f, 0.3f, 0.1f);
	const Basis n = Basis::from_euler(near_lock, EulerOrder::YXZ);
	ASSERT_GT(-n[1][2], 0.99999f);
	ASSERT_LT(-n[1][2], 0.99999976f);
	const Vector3 got = n.get_euler(EulerOrder::YXZ);
	EXPECT_NE(got.x, 1.57079637f);
	EXPECT_NE(got.z, 0.0f);
}

TEST(BasisRotation, EulerSingleAxisKeepsItsSimplestForm) {
	// XYZ of a pure 150 degree turn about y: not (-pi, 30 deg, -pi).
	const Vector3 e = Basis(Vector3(0, 1, 0), deg(150)).get_euler(EulerOrder::XYZ);
	EXPECT_EQ(e.x, 0.0f);
	EXPECT_NEAR(e.y, deg(150), 1e-6f);
	EXPECT_EQ(e.z, 0.0f);
	// YXZ does the same for a pure turn about x.
	const Vector3 f = Basis(Vector3(1, 0, 0), deg(150)).get_euler(EulerOrder::YXZ);
	EXPECT_NEAR(f.x, deg(150), 1e-6f);
	EXPECT_EQ(f.y, 0.0f);
	EXPECT_EQ(f.z, 0.0f);
}

TEST(BasisRotation, EulerRejectsUnknownOrders) {
	for (int bad : { 6, -1, 100 }) {
		ReportRecorder rec;
		Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
		b.set_euler(Vector3(1, 2, 3), EulerOrder(bad));
		EXPECT_EQ(b, Basis(1, 2, 3, 4, 5, 6, 7, 8, 9));
		EXPECT_VEC3(Basis(Vector3(1, 0, 0), 1).get_euler(EulerOrder(bad)), 0, 0, 0);
		ASSERT_EQ(rec.reports.size(), 2u);
		EXPECT_EQ(rec.reports[0].error, "Method/function failed.");
		EXPECT_EQ(rec.reports[0].message, "Invalid Euler order parameter.");
		EXPECT_EQ(rec.reports[1].error, "Method/function failed. Returning: Vector3()");
		EXPECT_EQ(rec.reports[1].message, "Invalid parameter for get_euler(order)");
	}
}

TEST(BasisRotation, GlobalAndLocalRotation) {
	const Basis start = Basis(Vector3(1, 0, 0), 0.5f).scaled_local(Vector3(1, 2, 3));
	const Basis r(Vector3(0, 1, 0), 0.8f);
	EXPECT_EQ(start.rotated(Vector3(0, 1, 0), 0.8f), r * start);
	EXPECT_EQ(start.rotated_local(Vector3(0, 1, 0), 0.8f), start * r);
	EXPECT_EQ(start.rotated(Quaternion(Vector3(0, 1, 0), 0.8f)), Basis(Quaternion(Vector3(0, 1, 0), 0.8f)) * start);
	EXPECT_EQ(start.rotated(Vector3(0.1f, 0.2f, 0.3f), EulerOrder::ZXY), Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f), EulerOrder::ZXY) * start);
	Basis m = start;
	m.rotate_local(Vector3(0, 1, 0), 0.8f);
	EXPECT_EQ(m, start * r);
	EXPECT_NE(start * r, r * start);

	// The scale setters are R * S.
	Basis s;
	s.set_axis_angle_scale(Vector3(0, 1, 0), 0.8f, Vector3(1, 2, 3));
	EXPECT_EQ(s, r * Basis::from_scale(Vector3(1, 2, 3)));
	s.set_euler_scale(Vector3(0.1f, 0.2f, 0.3f), Vector3(1, 2, 3));
	EXPECT_EQ(s, Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)) * Basis::from_scale(Vector3(1, 2, 3)));
	s.set_quaternion_scale(Quaternion(Vector3(0, 1, 0), 0.8f), Vector3(1, 2, 3));
	EXPECT_VEC3_NEAR(s.get_scale(), Vector3(1, 2, 3), 1e-6f);
}

TEST(BasisRotation, RotateToAlign) {
	const struct {
		const char *name;
		Vector3 start, end;
	} cases[] = {
		{ "quarter turn", Vector3(1, 0, 0), Vector3(0, 1, 0) },
		{ "perpendicular, non-unit", Vector3(0, 0, 3), Vector3(1, 1, 0) },
		{ "obtuse", Vector3(0.6f, 0.8f, 0), Vector3(-0.8f, 0, 0.6f) },
		// Opposite directions still turn start into end (half turn).
		{ "opposite x", Vector3(1, 0, 0), Vector3(-2, 0, 0) },
		{ "opposite diagonal", Vector3(1, 1, 1), Vector3(-1, -1, -1) },
		{ "opposite tiny", Vector3(0, 1e-6f, 0), Vector3(0, -1, 0) },
	};
	const Basis start_basis = Basis(Vector3(0, 0.6f, 0.8f), 0.4f);
	for (const auto &c : cases) {
		ReportRecorder rec;
		Basis b = start_basis;
		b.rotate_to_align(c.start, c.end);
		EXPECT_TRUE(b.is_rotation()) << c.name;
		// The receiver was rotated in the parent frame by R with R start ~ end.
		const Basis r = b * start_basis.inverse();
		EXPECT_VEC3_NEAR(r.xform(c.start.normalized()), c.end.normalized(), 2e-5f) << c.name;
		EXPECT_TRUE(rec.reports.empty()) << c.name;
	}
	// Same direction or zero input: unchanged.
	for (const auto &same : { std::pair { Vector3(1, 2, 3), Vector3(2, 4, 6) }, std::pair { Vector3(), Vector3(1, 0, 0) }, std::pair { Vector3(1, 0, 0), Vector3() } }) {
		Basis b = start_basis;
		b.rotate_to_align(same.first, same.second);
		EXPECT_EQ(b, start_basis);
	}
}

TEST(BasisRotation, LookingAt) {
	ReportRecorder rec;
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0)), Basis());
	EXPECT_BASIS_NEAR(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true), Basis(Vector3(0, 1, 0), PI), 1e-6f);
	// -Z looks at the target, +Y leans towards up.
	const Vector3 target(1, 2, -3), up(0, 1, 0);
	const Basis b = Basis::looking_at(target, up);
	EXPECT_TRUE(b.is_rotation());
	EXPECT_VEC3_NEAR(b.xform(Vector3(0, 0, -1)), target.normalized(), 1e-6f);
	EXPECT_GT(b.get_column(1).dot(up), 0);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(BasisRotation, LookingAtFailures) {
	{
		ReportRecorder rec;
		const Basis b = Basis::looking_at(Vector3(0, 2, 0), Vector3(0, 1, 0));
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		EXPECT_TRUE(b.is_rotation());
		EXPECT_VEC3_NEAR(b.xform(Vector3(0, 0, -1)), Vector3(0, 1, 0), 1e-6f);
	}
	const struct {
		Vector3 target, up;
		const char *error, *message;
	} cases[] = {
		{ Vector3(0, 0, 1e-6f), Vector3(0, 1, 0), "Condition \"p_target.is_zero_approx()\" is true. Returning: Basis()", "The target vector can't be zero." },
		{ Vector3(0, 0, 1), Vector3(), "Condition \"p_up.is_zero_approx()\" is true. Returning: Basis()", "The up vector can't be zero." },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_EQ(Basis::looking_at(c.target, c.up), Basis());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].message, c.message);
	}
}

TEST(BasisRotation, Slerp) {
	const Basis a;
	const Basis b(Vector3(0, 1, 0), PI / 2);
	EXPECT_BASIS_NEAR(a.slerp(b, 0.5f), Basis(Vector3(0, 1, 0), PI / 4), 1e-6f);
	EXPECT_BASIS_NEAR(a.slerp(b, 0), a, 1e-6f);
	EXPECT_BASIS_NEAR(a.slerp(b, 1), b, 1e-6f);

	// A non-rotation reports; its rotation counts as the identity while the
	// row lengths still blend.
	ReportRecorder rec;
	const Basis s = a.slerp(Basis::from_scale(Vector3(3, 3, 3)), 0.5f);
	EXPECT_EQ(rec.reports.size(), 1u);
	EXPECT_BASIS_NEAR(s, Basis::from_scale(Vector3(2, 2, 2)), 1e-6f);
}

TEST(BasisRotation, SphericalHarmonicsRotation) {
	const float coeffs[9] = { 0.9f, 0.2f, -0.4f, 0.7f, 0.1f, -0.3f, 0.5f, 0.25f, -0.6f };
	float c[9];
	std::copy(coeffs, coeffs + 9, c);
	Basis().rotate_spherical_harmonics(c);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(c[i], coeffs[i], 2e-6f) << i;
	}

	// A rotation keeps the energy of each band and leaves band 0 alone; a
	// turn and its inverse bring the coefficients back.
	auto band_energy = [](const float *p, int from, int to) {
		double e = 0;
		for (int i = from; i < to; i++) {
			e += double(p[i]) * p[i];
		}
		return e;
	};
	const Basis rots[] = { Basis(Vector3(0, 1, 0), 0.7f), Basis(Vector3(0.48f, 0.6f, 0.64f), 2.1f), Basis::from_euler(Vector3(0.3f, -1.1f, 2.0f)) };
	for (const Basis &r : rots) {
		std::copy(coeffs, coeffs + 9, c);
		r.rotate_spherical_harmonics(c);
		EXPECT_EQ(c[0], coeffs[0]);
		EXPECT_NEAR(band_energy(c, 1, 4), band_energy(coeffs, 1, 4), 1e-5);
		EXPECT_NEAR(band_energy(c, 4, 9), band_energy(coeffs, 4, 9), 1e-5);
		r.inverse().rotate_spherical_harmonics(c);
		for (int i = 0; i < 9; i++) {
			EXPECT_NEAR(c[i], coeffs[i], 1e-5f) << i;
		}
	}
}

} // namespace
