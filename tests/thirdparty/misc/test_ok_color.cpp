#include "thirdparty/misc/ok_color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ok_color;

bool finite(const RGB &p_c) {
	return std::isfinite(p_c.r) && std::isfinite(p_c.g) && std::isfinite(p_c.b);
}

::testing::AssertionResult near_rgb(const RGB &p_got, const RGB &p_want, float p_tolerance) {
	if (std::fabs(p_got.r - p_want.r) <= p_tolerance && std::fabs(p_got.g - p_want.g) <= p_tolerance && std::fabs(p_got.b - p_want.b) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got (" << p_got.r << ", " << p_got.g << ", " << p_got.b << ") want (" << p_want.r << ", " << p_want.g << ", " << p_want.b << ")";
}

TEST(OkColor, OklabOfKnownColours) {
	// Reference values of the published definition (sRGB primaries and white,
	// linear light).
	const struct {
		RGB linear;
		Lab lab;
	} cases[] = {
		{ { 1, 1, 1 }, { 1.0f, 0.0f, 0.0f } },
		{ { 1, 0, 0 }, { 0.627955f, 0.224863f, 0.125846f } },
		{ { 0, 1, 0 }, { 0.866440f, -0.233888f, 0.179498f } },
		{ { 0, 0, 1 }, { 0.452014f, -0.032457f, -0.311528f } },
	};
	for (const auto &c : cases) {
		const Lab lab = linear_to_oklab(c.linear);
		EXPECT_NEAR(lab.L, c.lab.L, 1e-4);
		EXPECT_NEAR(lab.a, c.lab.a, 1e-4);
		EXPECT_NEAR(lab.b, c.lab.b, 1e-4);
		EXPECT_TRUE(near_rgb(oklab_to_linear(lab), c.linear, 1e-5f));
	}
}

TEST(OkColor, MaxSaturationReachesTheGamutEdge) {
	// At the returned saturation the clipping channel is 0 and the others
	// stay non-negative, for hues all the way round (each of the three
	// polynomial regions included).
	for (int i = 0; i < 64; i++) {
		const float h = 6.2831855f * static_cast<float>(i) / 64.0f;
		const float a = std::cos(h);
		const float b = std::sin(h);
		const float S = max_saturation(a, b);
		const RGB rgb = oklab_to_linear({ 1, S * a, S * b });
		const float lowest = std::fmin(rgb.r, std::fmin(rgb.g, rgb.b));
		EXPECT_NEAR(lowest, 0.0f, 2e-3f) << "hue step " << i;
		const Cusp cusp = find_cusp(a, b);
		EXPECT_GT(cusp.L, 0.0f);
		EXPECT_LT(cusp.L, 1.0f);
		EXPECT_GT(cusp.C, 0.0f);
	}
}

TEST(OkColor, OkhslOfPureRed) {
	const HSL hsl = rgb_to_okhsl({ 1, 0, 0 });
	EXPECT_NEAR(hsl.h, 29.23f / 360.0f, 1e-3);
	EXPECT_NEAR(hsl.s, 1.0f, 2e-3);
	EXPECT_NEAR(hsl.l, 0.568f, 1e-3);
}

TEST(OkColor, OkhslEndsAndGreys) {
	const float hues[] = { 0.0f, 0.1f, 0.5f, 0.77f, -0.3f };
	const float sats[] = { 0.0f, 0.5f, 0.8f, 1.0f };
	for (float h : hues) {
		for (float s : sats) {
			EXPECT_TRUE(near_rgb(okhsl_to_rgb({ h, s, 1 }), { 1, 1, 1 }, 0));
			EXPECT_TRUE(near_rgb(okhsl_to_rgb({ h, s, 0 }), { 0, 0, 0 }, 0));
		}
		// Saturation 0 gives a grey whatever the hue.
		const RGB grey = okhsl_to_rgb({ h, 0, 0.4f });
		EXPECT_TRUE(near_rgb(grey, { grey.r, grey.r, grey.r }, 1e-5f));
	}
	const HSL black = rgb_to_okhsl({ 0, 0, 0 });
	EXPECT_EQ(black.h, 0.0f);
	EXPECT_EQ(black.s, 0.0f);
	EXPECT_EQ(black.l, 0.0f);
}

TEST(OkColor, GreysHaveNoNaN) {
	// Greys whose chroma rounds to exactly 0 once gave NaN hue and saturation.
	for (float v : { 1.0f, 0.5f, 0.25f, 0.01f, 0.001f }) {
		const HSL hsl = rgb_to_okhsl({ v, v, v });
		EXPECT_FALSE(std::isnan(hsl.h)) << v;
		EXPECT_FALSE(std::isnan(hsl.s)) << v;
		EXPECT_NEAR(hsl.s, 0.0f, 1e-3) << v;
		EXPECT_TRUE(near_rgb(okhsl_to_rgb(hsl), { v, v, v }, 1e-3f)) << v;
	}
	const HSL zero_chroma = rgb_to_okhsl({ 1, 1, 1 });
	EXPECT_NEAR(zero_chroma.l, 1.0f, 1e-4);
}

TEST(OkColor, OkhslRoundTrip) {
	const RGB colours[] = {
		{ 1, 0, 0 },
		{ 0, 1, 0 },
		{ 0, 0, 1 },
		{ 1, 1, 0 },
		{ 0.2f, 0.4f, 0.6f },
		{ 0.9f, 0.3f, 0.5f },
		{ 0.05f, 0.02f, 0.01f },
		{ 0.5f, 0.5f, 0.4f },
	};
	for (const RGB &c : colours) {
		const HSL hsl = rgb_to_okhsl(c);
		EXPECT_GE(hsl.h, 0.0f);
		EXPECT_LT(hsl.h, 1.0f);
		EXPECT_TRUE(near_rgb(okhsl_to_rgb(hsl), c, 2e-3f));
	}
}

TEST(OkColor, HueIsPeriodic) {
	EXPECT_TRUE(near_rgb(okhsl_to_rgb({ 0.5f, 0.7f, 0.6f }), okhsl_to_rgb({ 1.5f, 0.7f, 0.6f }), 1e-4f));
	EXPECT_TRUE(near_rgb(okhsv_to_rgb({ 0.25f, 0.7f, 0.6f }), okhsv_to_rgb({ -0.75f, 0.7f, 0.6f }), 1e-4f));
}

TEST(OkColor, Okhsv) {
	// Value 0 is black whatever the hue and saturation (once NaN).
	for (float s : { 0.0f, 0.5f, 1.0f }) {
		const RGB black = okhsv_to_rgb({ 0.3f, s, 0 });
		EXPECT_TRUE(near_rgb(black, { 0, 0, 0 }, 0));
	}
	EXPECT_TRUE(near_rgb(okhsv_to_rgb({ 0.3f, 0, 1 }), { 1, 1, 1 }, 1e-4f));
	// Full saturation and value lie on the gamut edge: the largest channel is
	// 1 and the smallest about 0.
	for (float h : { 0.0f, 0.08f, 0.3f, 0.6f, 0.9f }) {
		const RGB c = okhsv_to_rgb({ h, 1, 1 });
		ASSERT_TRUE(finite(c));
		EXPECT_NEAR(std::fmax(c.r, std::fmax(c.g, c.b)), 1.0f, 2e-3) << h;
		EXPECT_NEAR(std::fmin(c.r, std::fmin(c.g, c.b)), 0.0f, 5e-3) << h;
	}
	// The hue of red in Okhsv is the same as in Okhsl.
	EXPECT_TRUE(near_rgb(okhsv_to_rgb({ 29.23f / 360.0f, 1, 1 }), { 1, 0, 0 }, 5e-3f));
}

TEST(OkColor, ChromaBoundsAreOrdered) {
	for (float L : { 0.2f, 0.5f, 0.8f }) {
		for (int i = 0; i < 8; i++) {
			const float h = 6.2831855f * static_cast<float>(i) / 8.0f;
			const ChromaBounds cs = chroma_bounds(L, std::cos(h), std::sin(h));
			EXPECT_GT(cs.C_0, 0.0f);
			EXPECT_LT(cs.C_mid, cs.C_max) << L << " " << i;
			// C_max lies on the gamut edge.
			const RGB edge = oklab_to_linear({ L, cs.C_max * std::cos(h), cs.C_max * std::sin(h) });
			const float lowest = std::fmin(edge.r, std::fmin(edge.g, edge.b));
			const float highest = std::fmax(edge.r, std::fmax(edge.g, edge.b));
			EXPECT_TRUE(std::fabs(lowest) < 2e-3f || std::fabs(highest - 1.0f) < 2e-3f) << L << " " << i << ": " << lowest << " " << highest;
		}
	}
}

} // namespace
