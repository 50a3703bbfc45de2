// Color: the RGBA colour of 32-bit floats used by rendering, the GUI, images
// and scripts.
//
// Channels are nominally in [0, 1] but never clamped on construction or
// arithmetic (overbright and negative values stay). The default colour is
// opaque black. Packing scales by 255 or 65535, rounds half away from zero and
// keeps the low bits without clamping, so out-of-range channels wrap; NaN
// packs as 0. The named-colour table and its lookup index are constant once
// built (the index on first lookup, under the thread-safe initialisation of a
// local static). Plain value: any thread; only text results allocate.
#pragma once

#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Color {
	real_t r = 0;
	real_t g = 0;
	real_t b = 0;
	real_t a = 1;

	// One byte per channel, the first-named channel in the top byte.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	// One 16-bit word per channel, the first-named channel in the top word.
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;

	// HSV hue in [0, 1), saturation and value.
	real_t get_h() const;
	real_t get_s() const;
	real_t get_v() const;
	void set_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha);

	// Okhsl and Okhsv (perceptual hue in turns, saturation, lightness or
	// value): all four channels, alpha included, end up clamped to [0, 1].
	void set_ok_hsl(real_t p_h, real_t p_s, real_t p_l, real_t p_alpha);
	void set_ok_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha);
	// Okhsl components of r, g, b, clamped to [0, 1]; NaN gives 0.
	real_t get_ok_hsl_h() const;
	real_t get_ok_hsl_s() const;
	real_t get_ok_hsl_l() const;

	// 0.2126 r + 0.7152 g + 0.0722 b.
	_FORCE_INLINE_ real_t get_luminance() const {
		return 0.2126f * r + 0.7152f * g + 0.0722f * b;
	}

	void invert();
	Color inverted() const;
	// Each channel between the channels of p_min and p_max, lower bound first.
	Color clamp(const Color &p_min, const Color &p_max) const;

	// All four channels, alpha included; the weight is not clamped.
	_FORCE_INLINE_ Color lerp(const Color &p_to, real_t p_weight) const {
		return Color(Math::lerp(r, p_to.r, p_weight), Math::lerp(g, p_to.g, p_weight),
			Math::lerp(b, p_to.b, p_weight), Math::lerp(a, p_to.a, p_weight));
	}
	// r, g, b scaled by (1 - amount); alpha kept.
	_FORCE_INLINE_ Color darkened(real_t p_amount) const {
		return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a);
	}
	// r, g, b moved towards 1 by amount; alpha kept.
	_FORCE_INLINE_ Color lightened(real_t p_amount) const {
		return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a);
	}
	// p_over composited on top of this colour; two fully transparent colours
	// give (0, 0, 0, 0).
	Color blend(const Color &p_over) const;

	// The sRGB transfer function and its inverse on r, g, b; alpha kept.
	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	// Shared-exponent RGB: 9-bit mantissas (red in the low bits), a 5-bit
	// exponent with bias 15 in the top bits; channels clamp to [0, 65408].
	uint32_t to_rgbe9995() const;
	static Color from_rgbe9995(uint32_t p_rgbe);

	bool is_equal_approx(const Color &p_color) const;
	// Exact comparison in which NaN equals NaN.
	bool is_same(const Color &p_color) const;

	// Bytes r, g, b, a from the top, each / 255.
	static Color hex(uint32_t p_hex);
	// Words r, g, b, a from the top, each / 65535.
	static Color hex64(uint64_t p_hex);
	// Each / 255 without a range test.
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8);
	static Color from_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha);

	static Color from_ok_hsl(real_t p_h, real_t p_s, real_t p_l, real_t p_alpha);
	static Color from_ok_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha);

	// HTML-style codes: an optional '#', then 3, 4, 6 or 8 hex digits (r, g,
	// b and optionally a; one digit per channel / 15, two / 255). A bad code
	// reports and gives Color(); the empty code gives Color() silently.
	static Color html(const String &p_rgba);
	// Whether html() accepts the code; never reports.
	static bool html_is_valid(const String &p_color);
	// Lower-case hex digits without '#', channels rounded and limited to
	// [0, 255] (NaN as 0).
	String to_html(bool p_alpha = true) const;

	// The fixed table of named colours, alphabetical by name, addressed by
	// index from scripts. A bad index reports and gives Color() or "".
	static int get_named_color_count();
	static Color get_named_color(int p_idx);
	static String get_named_color_name(int p_idx);
	// Spaces, '-', '_', '\'' and '.' are ignored and case does not matter
	// ("alice blue", "Alice-Blue"); -1 when there is no such colour.
	static int find_named_color(const String &p_name);
	// An unknown name reports and gives Color().
	static Color named(const String &p_name);
	// An unknown name gives p_default without a report.
	static Color named(const String &p_name, const Color &p_default);
	// An HTML code when html_is_valid(), else a name, else p_default.
	static Color from_string(const String &p_string, const Color &p_default);

	// "(r, g, b, a)", each with up to 4 decimals.
	operator String() const;

	bool operator==(const Color &p_color) const { return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a; }
	// Any channel differs; a NaN channel always differs.
	bool operator!=(const Color &p_color) const { return r != p_color.r || g != p_color.g || b != p_color.b || a != p_color.a; }
	// All four channels, alpha included.
	Color operator*(real_t p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }

	constexpr Color() = default;
	constexpr Color(real_t p_r, real_t p_g, real_t p_b, real_t p_a) :
		r(p_r), g(p_g), b(p_b), a(p_a) {}
};
