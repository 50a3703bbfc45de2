// Approximate comparison helpers for the rotation and transform tests: a
// tolerance per element, with the values printed on failure.
#pragma once

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

inline std::string basis_text(const Basis &p_b) {
	std::ostringstream s;
	for (int i = 0; i < 3; i++) {
		s << (i ? " | " : "[") << p_b[i].x << ", " << p_b[i].y << ", " << p_b[i].z;
	}
	s << "]";
	return s.str();
}

inline ::testing::AssertionResult basis_near(const Basis &p_got, const Basis &p_want, float p_tol = 1e-5f) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (!(std::fabs(p_got[i][j] - p_want[i][j]) <= p_tol)) {
				return ::testing::AssertionFailure() << "got " << basis_text(p_got) << ", expected " << basis_text(p_want);
			}
		}
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vec3_near(const Vector3 &p_got, const Vector3 &p_want, float p_tol = 1e-5f) {
	for (int i = 0; i < 3; i++) {
		if (!(std::fabs(p_got[i] - p_want[i]) <= p_tol)) {
			return ::testing::AssertionFailure() << "got (" << p_got.x << ", " << p_got.y << ", " << p_got.z << "), expected (" << p_want.x << ", " << p_want.y << ", " << p_want.z << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult quat_near(const Quaternion &p_got, const Quaternion &p_want, float p_tol = 1e-5f) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_got[i] - p_want[i]) <= p_tol)) {
			return ::testing::AssertionFailure() << "got (" << p_got.x << ", " << p_got.y << ", " << p_got.z << ", " << p_got.w << "), expected (" << p_want.x << ", " << p_want.y << ", " << p_want.z << ", " << p_want.w << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

// The same rotation: q or -q.
inline ::testing::AssertionResult same_rotation(const Quaternion &p_got, const Quaternion &p_want, float p_tol = 1e-5f) {
	if (quat_near(p_got, p_want, p_tol) || quat_near(p_got, -p_want, p_tol)) {
		return ::testing::AssertionSuccess();
	}
	return quat_near(p_got, p_want, p_tol);
}

#define EXPECT_BASIS_NEAR(m_got, m_want, ...) EXPECT_TRUE(basis_near(m_got, m_want, ##__VA_ARGS__))
#define EXPECT_VEC3_NEAR(m_got, m_want, ...) EXPECT_TRUE(vec3_near(m_got, m_want, ##__VA_ARGS__))
#define EXPECT_QUAT_NEAR(m_got, m_want, ...) EXPECT_TRUE(quat_near(m_got, m_want, ##__VA_ARGS__))
