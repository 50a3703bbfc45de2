// Exact comparison helpers for the vector tests: components compared bit for
// bit, so that -0 differs from +0 and NaN matches NaN.
#pragma once

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

inline bool same_bits(float p_a, float p_b) {
	if (std::isnan(p_a) && std::isnan(p_b)) {
		return true;
	}
	uint32_t a, b;
	std::memcpy(&a, &p_a, 4);
	std::memcpy(&b, &p_b, 4);
	return a == b;
}

template <typename V, int N>
::testing::AssertionResult components_are(const V &p_v, const float (&p_expected)[N]) {
	std::ostringstream got;
	bool ok = true;
	for (int i = 0; i < N; i++) {
		got << (i ? ", " : "(") << p_v[i];
		ok = ok && same_bits(p_v[i], p_expected[i]);
	}
	got << ")";
	if (ok) {
		return ::testing::AssertionSuccess();
	}
	std::ostringstream want;
	for (int i = 0; i < N; i++) {
		want << (i ? ", " : "(") << p_expected[i];
	}
	want << ")";
	return ::testing::AssertionFailure() << "got " << got.str() << ", expected " << want.str();
}

inline std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

#define EXPECT_VEC2(m_v, m_x, m_y) EXPECT_TRUE(components_are(m_v, { float(m_x), float(m_y) }))
#define EXPECT_VEC3(m_v, m_x, m_y, m_z) EXPECT_TRUE(components_are(m_v, { float(m_x), float(m_y), float(m_z) }))
#define EXPECT_VEC4(m_v, m_x, m_y, m_z, m_w) EXPECT_TRUE(components_are(m_v, { float(m_x), float(m_y), float(m_z), float(m_w) }))
