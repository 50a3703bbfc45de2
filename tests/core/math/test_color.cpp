#include "core/math/color.h"

#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct Channels {
	float c[4];
	float operator[](int i) const { return c[i]; }
};
Channels parts(const Color &p_c) {
	return { { p_c.r, p_c.g, p_c.b, p_c.a } };
}
#define EXPECT_COLOR(m_c, m_r, m_g, m_b, m_a) EXPECT_VEC4(parts(m_c), m_r, m_g, m_b, m_a)

TEST(Color, DefaultIsOpaqueBlack) {
	EXPECT_COLOR(Color(), 0, 0, 0, 1);
	EXPECT_COLOR(Color(2, -1, 0.5f, 3), 2, -1, 0.5f, 3); // Never clamped.
}

TEST(Color, TextForm) {
	EXPECT_EQ(text(Color(1, 0.5f, 0, 1)), "(1.0, 0.5, 0.0, 1.0)");
	EXPECT_EQ(text(Color(0.123456f, -2, 0.00004f, 1)), "(0.1235, -2.0, 0.0, 1.0)");
}

TEST(Color, PackingRoundsAndWraps) {
	const Color c(1, 0.5f, 0, 1);
	EXPECT_EQ(c.to_rgba32(), 0xFF8000FFu); // 127.5 rounds to 128.
	EXPECT_EQ(c.to_argb32(), 0xFFFF8000u);
	EXPECT_EQ(c.to_abgr32(), 0xFF0080FFu);
	EXPECT_EQ(c.to_rgba64(), 0xFFFF8000'0000FFFFull);
	EXPECT_EQ(c.to_argb64(), 0xFFFFFFFF'80000000ull);
	EXPECT_EQ(c.to_abgr64(), 0xFFFF0000'8000FFFFull);

	// No clamping: 1.5 * 255 = 382.5 rounds to 383, whose low byte is 127;
	// -1/255 gives -1, stored as 255.
	EXPECT_EQ(Color(1.5f, 0, 0, 0).to_argb32(), 0x007F0000u);
	EXPECT_EQ(Color(-1.0f / 255.0f, 0, 0, 0).to_rgba32(), 0xFF000000u);
	EXPECT_EQ(Color(0, 0, 0, 2).to_rgba64(), 0xFFFEull);
	// NaN and huge channels pack as 0.
	EXPECT_EQ(Color(NaN, 1, 1e30f, 1).to_rgba32(), 0x00FF00FFu);
}

TEST(Color, Unpacking) {
	EXPECT_COLOR(Color::hex(0xFF8000FF), 1, 128.0f / 255.0f, 0, 1);
	EXPECT_TRUE(Color::hex(0xFF8000FF).is_equal_approx(Color(1, 0.50196f, 0, 1)));
	EXPECT_COLOR(Color::hex64(0xFFFF000000000000ull), 1, 0, 0, 0);
	EXPECT_COLOR(Color::hex64(0x0000FFFF00008000ull), 0, 1, 0, 32768.0f / 65535.0f);
	EXPECT_COLOR(Color::from_rgba8(255, 0, 510, -255), 1, 0, 2, -1);
	// A packed colour unpacks to itself within a byte step.
	const Color c(0.2f, 0.4f, 0.6f, 0.8f);
	EXPECT_EQ(Color::hex(c.to_rgba32()).to_rgba32(), c.to_rgba32());
	EXPECT_EQ(Color::hex64(c.to_rgba64()).to_rgba64(), c.to_rgba64());
}

TEST(Color, Hsv) {
	EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 1).get_h(), 0.0f);
	EXPECT_EQ(Color(0, 0, 0, 1).get_s(), 0.0f);
	EXPECT_FLOAT_EQ(Color(1, 0, 1, 1).get_h(), 5.0f / 6.0f);
	EXPECT_FLOAT_EQ(Color(0, 0, 1, 1).get_h(), 2.0f / 3.0f);
	EXPECT_FLOAT_EQ(Color(1, 1, 0, 1).get_h(), 1.0f / 6.0f);
	EXPECT_EQ(Color(0.2f, 0.8f, 0.4f, 1).get_v(), 0.8f);
	EXPECT_FLOAT_EQ(Color(0.2f, 0.8f, 0.4f, 1).get_s(), 0.75f);

	// s = 0 is grey whatever the hue.
	EXPECT_COLOR(Color::from_hsv(0.3f, 0, 0.7f, 0.5f), 0.7f, 0.7f, 0.7f, 0.5f);
	// Hue 1 behaves as hue 0.
	EXPECT_COLOR(Color::from_hsv(1, 1, 1, 1), 1, 0, 0, 1);
	EXPECT_COLOR(Color::from_hsv(0, 1, 1, 1), 1, 0, 0, 1);
	// A slightly negative hue lands in the last sector, like hue + 1.
	EXPECT_TRUE(Color::from_hsv(-0.05f, 1, 1, 1).is_equal_approx(Color::from_hsv(0.95f, 1, 1, 1)));
	// Every sector, round trip through get_h/get_s/get_v.
	for (int i = 0; i < 12; i++) {
		const float h = i / 12.0f + 0.01f;
		const Color c = Color::from_hsv(h, 0.6f, 0.9f, 1);
		EXPECT_NEAR(c.get_h(), h, 1e-5f) << i;
		EXPECT_NEAR(c.get_s(), 0.6f, 1e-5f) << i;
		EXPECT_NEAR(c.get_v(), 0.9f, 1e-6f) << i;
	}
	// A NaN hue does not crash.
	(void)Color::from_hsv(NaN, 1, 1, 1);
}

TEST(Color, TransferFunctions) {
	// The branch tests are strict at both thresholds.
	const float below = std::nextafter(0.04045f, 0.0f);
	EXPECT_EQ(Color(below, 0, 1, 0.3f).srgb_to_linear().r, below * 0.07739938f);
	EXPECT_EQ(Color(0.04045f, 0, 0, 1).srgb_to_linear().r, std::pow(static_cast<float>((0.04045f + 0.055) * 0.9478672985781991), 2.4f));
	EXPECT_EQ(Color(0.0031308f, 0, 0, 1).linear_to_srgb().r, static_cast<float>(1.055 * std::pow(0.0031308f, 0.41666666f) - 0.055));
	EXPECT_EQ(Color(0.001f, 0, 0, 1).linear_to_srgb().r, static_cast<float>(12.92 * 0.001f));
	EXPECT_EQ(Color(0, 0, 1, 0.3f).srgb_to_linear().a, 0.3f);
	EXPECT_EQ(Color(0, 0, 1, 0.3f).linear_to_srgb().a, 0.3f);
	EXPECT_NEAR(Color(0.5f, 0, 1, 1).srgb_to_linear().r, 0.21404f, 1e-5f);
	for (float v : { 0.0f, 0.002f, 0.1f, 0.5f, 0.9f, 1.0f }) {
		EXPECT_NEAR(Color(v, v, v, 1).srgb_to_linear().linear_to_srgb().r, v, 1e-5f) << v;
	}
}

TEST(Color, ComponentOperations) {
	const Color c(0.2f, 0.4f, 0.6f, 0.8f);
	EXPECT_COLOR(c * 0.5f, 0.1f, 0.2f, 0.3f, 0.4f); // Alpha too.
	EXPECT_COLOR(c.darkened(0.5f), 0.1f, 0.2f, 0.3f, 0.8f);
	EXPECT_COLOR(Color(0, 0.5f, 1, 0.1f).lightened(0.5f), 0.5f, 0.75f, 1, 0.1f);
	EXPECT_COLOR(Color(0, 0, 0, 0).lerp(Color(1, 2, 3, 4), 0.5f), 0.5f, 1, 1.5f, 2);
	EXPECT_COLOR(Color(0.25f, 1, 0, 0.5f).inverted(), 0.75f, 0, 1, 0.5f);
	Color i(0.25f, 1, 0, 0.5f);
	i.invert();
	EXPECT_COLOR(i, 0.75f, 0, 1, 0.5f);
	EXPECT_COLOR(Color(-1, 2, 0.5f, NaN).clamp(Color(0, 0, 0, 0), Color(1, 1, 1, 1)), 0, 1, 0.5f, NaN);
	EXPECT_FLOAT_EQ(Color(1, 1, 1, 1).get_luminance(), 1.0f);
	EXPECT_EQ(Color(0, 1, 0, 1).get_luminance(), 0.7152f);

	EXPECT_COLOR(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), 0.5f, 0, 0.5f, 1);
	EXPECT_COLOR(Color(1, 0, 0, 0).blend(Color(0, 1, 0, 0)), 0, 0, 0, 0);
	EXPECT_COLOR(Color(1, 0, 0, 0.5f).blend(Color(0, 0, 1, 1)), 0, 0, 1, 1);

	EXPECT_TRUE(Color(1, 0, 0, NaN) != Color(1, 0, 0, NaN));
	EXPECT_FALSE(Color(1, 0, 0, 1) != Color(1, 0, 0, 1));
	EXPECT_TRUE(Color(1, 0, 0, NaN).is_same(Color(1, 0, 0, NaN)));
	EXPECT_FALSE(Color(1, 0, 0, NaN).is_equal_approx(Color(1, 0, 0, NaN)));
	EXPECT_TRUE(Color(1, 0, 0, 1).is_equal_approx(Color(1.000009f, 0, 0, 1)));
}

TEST(Color, SharedExponentFormat) {
	EXPECT_COLOR(Color::from_rgbe9995(15u << 27), 0, 0, 0, 1);
	EXPECT_COLOR(Color::from_rgbe9995((24u << 27) | 1u), 1, 0, 0, 1);
	EXPECT_COLOR(Color::from_rgbe9995((24u << 27) | (3u << 9) | (5u << 18)), 0, 3, 5, 1);
	// Red 1: exponent 16 with mantissa 256.
	EXPECT_EQ(Color(1, 0, 0, 1).to_rgbe9995(), (16u << 27) | 256u);
	EXPECT_EQ(Color(0, 0, 0, 1).to_rgbe9995() & 0x07FFFFFFu, 0u);

	// Clamped to [0, 65408], then round trip within the 9-bit precision of the
	// largest channel.
	EXPECT_COLOR(Color::from_rgbe9995(Color(1e9f, -3, 0, 1).to_rgbe9995()), 65408, 0, 0, 1);
	const Color samples[] = { Color(1, 0.5f, 0.25f, 1), Color(0.1f, 0.2f, 0.3f, 1), Color(100, 3, 0.5f, 1), Color(0.001f, 0.002f, 0.0005f, 1) };
	for (const Color &c : samples) {
		const Color back = Color::from_rgbe9995(c.to_rgbe9995());
		const float step = MAX(MAX(c.r, c.g), c.b) / 256.0f;
		EXPECT_NEAR(back.r, c.r, step);
		EXPECT_NEAR(back.g, c.g, step);
		EXPECT_NEAR(back.b, c.b, step);
		EXPECT_EQ(back.a, 1.0f);
	}
}

} // namespace
