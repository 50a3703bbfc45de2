#include "core/math/color.h"
#include "core/string/ustring.h"

#include "tests/core/math/report_recorder.h"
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
	EXPECT_EQ(text(Color::hex(0xff8000ff)), "(1.0, 0.502, 0.0, 1.0)");
	EXPECT_EQ(text(Color(100, 0, 0, 0.99999f)), "(100.0, 0.0, 0.0, 1.0)");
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

TEST(Color, OkhslAndOkhsv) {
	const Color red(1, 0, 0, 1);
	EXPECT_NEAR(red.get_ok_hsl_h(), 29.23f / 360.0f, 1e-3);
	EXPECT_NEAR(red.get_ok_hsl_s(), 1.0f, 2e-3);
	EXPECT_NEAR(red.get_ok_hsl_l(), 0.568f, 1e-3);

	// Back again, and the setters clamp all four channels, alpha included.
	const Color back = Color::from_ok_hsl(red.get_ok_hsl_h(), red.get_ok_hsl_s(), red.get_ok_hsl_l(), 1.5f);
	EXPECT_NEAR(back.r, 1.0f, 2e-3);
	EXPECT_NEAR(back.g, 0.0f, 2e-3);
	EXPECT_NEAR(back.b, 0.0f, 2e-3);
	EXPECT_EQ(back.a, 1.0f);
	EXPECT_GE(back.g, 0.0f);
	EXPECT_LE(back.r, 1.0f);
	EXPECT_EQ(Color::from_ok_hsl(0.3f, 0.5f, 0.5f, -2).a, 0.0f);

	Color c(9, 9, 9, 9);
	c.set_ok_hsl(0.7f, 0.4f, 1, 0.25f);
	EXPECT_COLOR(c, 1, 1, 1, 0.25f);
	c.set_ok_hsv(0.7f, 0.4f, 0, 0.5f);
	EXPECT_COLOR(c, 0, 0, 0, 0.5f);
	const Color v = Color::from_ok_hsv(29.23f / 360.0f, 1, 1, 1);
	EXPECT_NEAR(v.r, 1.0f, 5e-3);
	EXPECT_NEAR(v.g, 0.0f, 5e-3);

	// Greys and black: hue and saturation 0, never NaN.
	for (float g : { 0.0f, 0.5f, 1.0f }) {
		const Color grey(g, g, g, 1);
		EXPECT_EQ(grey.get_ok_hsl_h(), 0.0f) << g;
		EXPECT_EQ(grey.get_ok_hsl_s(), 0.0f) << g;
	}
	EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 1).get_ok_hsl_l(), Color(0.5f, 0.5f, 0.5f, 0).get_ok_hsl_l());
	// Overbright and NaN channels: limited to [0, 1], NaN as 0.
	EXPECT_EQ(Color(4, 4, 4, 1).get_ok_hsl_l(), 1.0f);
	EXPECT_EQ(Color(NaN, 0, 0, 1).get_ok_hsl_h(), 0.0f);
	EXPECT_EQ(Color(NaN, 0, 0, 1).get_ok_hsl_l(), 0.0f);
}

TEST(Color, NamedColorTable) {
	EXPECT_EQ(Color::get_named_color_count(), 146);
	const struct {
		int index;
		int r, g, b, a;
	} rows[] = {
		{ 0, 240, 248, 255, 255 },	 // ALICE_BLUE
		{ 7, 0, 0, 0, 255 },		 // BLACK
		{ 50, 190, 190, 190, 255 },	 // GRAY (X11)
		{ 51, 0, 255, 0, 255 },		 // GREEN (X11)
		{ 80, 176, 48, 96, 255 },	 // MAROON (X11)
		{ 112, 160, 32, 240, 255 },	 // PURPLE (X11)
		{ 113, 102, 51, 153, 255 },	 // REBECCA_PURPLE
		{ 134, 255, 255, 255, 0 },	 // TRANSPARENT
		{ 137, 128, 128, 128, 255 }, // WEB_GRAY
		{ 138, 0, 128, 0, 255 },	 // WEB_GREEN
		{ 139, 128, 0, 0, 255 },	 // WEB_MAROON
		{ 140, 128, 0, 128, 255 },	 // WEB_PURPLE
		{ 145, 154, 205, 50, 255 },	 // YELLOW_GREEN
	};
	for (const auto &row : rows) {
		const Color c = Color::get_named_color(row.index);
		EXPECT_COLOR(c, row.r / 255.0f, row.g / 255.0f, row.b / 255.0f, row.a / 255.0f);
	}
	// Only TRANSPARENT is not opaque.
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		EXPECT_EQ(Color::get_named_color(i).a, i == 134 ? 0.0f : 1.0f) << i;
	}
}

TEST(Color, NamedColorBadIndex) {
	const struct {
		int index;
		const char *text;
	} cases[] = {
		{ 146, "Index p_idx = 146 is out of bounds (get_named_color_count() = 146)." },
		{ -1, "Index p_idx = -1 is out of bounds (get_named_color_count() = 146)." },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_COLOR(Color::get_named_color(c.index), 0, 0, 0, 1);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, c.text);
		EXPECT_EQ(rec.reports[0].function, "get_named_color");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/color");
	}
}

TEST(Color, HtmlCodes) {
	const struct {
		const char32_t *code;
		float r, g, b, a;
	} valid[] = {
		{ U"#FF8000", 1, 128 / 255.0f, 0, 1 },
		{ U"ff8000", 1, 128 / 255.0f, 0, 1 },
		{ U"#ff8000ff", 1, 128 / 255.0f, 0, 1 },
		{ U"#f80", 1, 8 / 15.0f, 0, 1 },
		{ U"abc", 10 / 15.0f, 11 / 15.0f, 12 / 15.0f, 1 },
		{ U"#ABCD", 10 / 15.0f, 11 / 15.0f, 12 / 15.0f, 13 / 15.0f },
		{ U"#00000000", 0, 0, 0, 0 },
	};
	for (const auto &c : valid) {
		ReportRecorder rec;
		const String code(c.code);
		EXPECT_TRUE(Color::html_is_valid(code));
		EXPECT_COLOR(Color::html(code), c.r, c.g, c.b, c.a);
		EXPECT_TRUE(rec.reports.empty());
	}

	// The empty code gives opaque black without a report.
	ReportRecorder rec;
	EXPECT_COLOR(Color::html(String()), 0, 0, 0, 1);
	EXPECT_FALSE(Color::html_is_valid(String()));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Color, BadHtmlCodes) {
	const char *length_error = "Method/function failed. Returning: Color()";
	const struct {
		const char32_t *code;
		const char *error;
		const char *message;
	} cases[] = {
		{ U"#", length_error, "Invalid color code: #." },
		{ U"12345", length_error, "Invalid color code: 12345." },
		{ U"#12345", length_error, "Invalid color code: #12345." },
		{ U"#1234567", length_error, "Invalid color code: #1234567." },
		{ U"##abc", "Condition \"r < 0.0f\" is true. Returning: Color()", "Invalid color code: ##abc." },
		{ U"#1g0000", "Condition \"r < 0.0f\" is true. Returning: Color()", "Invalid color code: #1g0000." },
		{ U"#00zz00", "Condition \"g < 0.0f\" is true. Returning: Color()", "Invalid color code: #00zz00." },
		{ U"#0000 0", "Condition \"b < 0.0f\" is true. Returning: Color()", "Invalid color code: #0000 0." },
		{ U"fff-", "Condition \"a < 0.0f\" is true. Returning: Color()", "Invalid color code: fff-." },
		// U+0141 has the low byte of 'A' but is not a digit.
		{ U"\u0141BC", "Condition \"r < 0.0f\" is true. Returning: Color()", nullptr },
		// Bad digits in two channels: the first one is reported.
		{ U"xyz", "Condition \"r < 0.0f\" is true. Returning: Color()", "Invalid color code: xyz." },
	};
	for (const auto &c : cases) {
		const String code(c.code);
		EXPECT_FALSE(Color::html_is_valid(code));
		ReportRecorder rec;
		EXPECT_COLOR(Color::html(code), 0, 0, 0, 1);
		ASSERT_EQ(rec.reports.size(), 1u) << c.error;
		EXPECT_EQ(rec.reports[0].error, c.error);
		if (c.message) {
			EXPECT_EQ(rec.reports[0].message, c.message);
		}
		EXPECT_EQ(rec.reports[0].function, "html");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/color");
	}
}

TEST(Color, ToHtml) {
	const struct {
		Color c;
		bool alpha;
		const char *html;
	} cases[] = {
		{ Color(1, 0, 0.5f, 1), true, "ff0080ff" },
		{ Color(2, -1, 0, 1), false, "ff0000" },
		{ Color(1, 0.5f, 0, 0.5f), true, "ff800080" },
		{ Color(NaN, 0, 0, 1), false, "000000" },
		{ Color(1e30f, -1e30f, 0.0019f, 0), true, "ff000000" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.c.to_html(c.alpha), c.html);
	}
	// Round trip through the text.
	const Color c = Color::from_rgba8(12, 34, 56, 78);
	EXPECT_COLOR(Color::html(c.to_html()), c.r, c.g, c.b, c.a);
}

TEST(Color, NamesAndFromString) {
	const struct {
		const char32_t *name;
		int index;
	} finds[] = {
		{ U"ALICE_BLUE", 0 },
		{ U"alice blue", 0 },
		{ U"Alice-Blue", 0 },
		{ U"alice.blue", 0 },
		{ U"a'l i_c-e.BLUE", 0 },
		{ U"aliceblue", 0 },
		{ U"YELLOW_GREEN", 145 },
		{ U"web gray", 137 },
		{ U"Gray", 50 },
		{ U"Grey", -1 },
		{ U"", -1 },
		{ U"ALICE_BLUEX", -1 },
		{ U"sea green", 120 },
		{ U"seashell", 121 },
		// Letters whose upper case is ASCII count as those letters.
		{ U"\u0131vory", 57 },
		{ U"\u017Fnow", 127 },
		{ U"\u00e9lice blue", -1 },
		{ U"averyveryveryveryverylongname", -1 },
	};
	for (const auto &c : finds) {
		EXPECT_EQ(Color::find_named_color(String(c.name)), c.index) << String(c.name).utf8().get_data();
	}
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		EXPECT_EQ(Color::find_named_color(Color::get_named_color_name(i)), i) << i;
	}
	EXPECT_EQ(Color::get_named_color_name(0), "ALICE_BLUE");
	EXPECT_EQ(Color::get_named_color_name(134), "TRANSPARENT");

	{
		ReportRecorder rec;
		EXPECT_TRUE(Color::get_named_color_name(146).is_empty());
		EXPECT_TRUE(Color::get_named_color_name(-1).is_empty());
		ASSERT_EQ(rec.reports.size(), 2u);
		EXPECT_EQ(rec.reports[0].error, "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).");
		EXPECT_EQ(rec.reports[0].function, "get_named_color_name");
	}
	{
		ReportRecorder rec;
		EXPECT_COLOR(Color::named("Gray"), 190 / 255.0f, 190 / 255.0f, 190 / 255.0f, 1);
		EXPECT_COLOR(Color::named("web gray"), 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
		EXPECT_TRUE(rec.reports.empty());
		EXPECT_COLOR(Color::named("Grey"), 0, 0, 0, 1);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Method/function failed. Returning: Color()");
		EXPECT_EQ(rec.reports[0].message, "Invalid color name: Grey.");
		EXPECT_EQ(rec.reports[0].function, "named");
	}

	ReportRecorder rec;
	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_COLOR(Color::named("Grey", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_COLOR(Color::from_string("aqua", fallback), 0, 1, 1, 1);
	EXPECT_COLOR(Color::from_string("#00ffff", fallback), 0, 1, 1, 1);
	EXPECT_COLOR(Color::from_string("no such colour", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_COLOR(Color::from_string("#12345", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
	// "abc" is a valid code, so it is read as #abc, not looked up as a name.
	EXPECT_COLOR(Color::from_string("abc", fallback), 10 / 15.0f, 11 / 15.0f, 12 / 15.0f, 1);
	EXPECT_COLOR(Color::from_string("transparent", fallback), 1, 1, 1, 0);
	EXPECT_TRUE(rec.reports.empty());
}

} // namespace
