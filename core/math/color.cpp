#include "core/math/color.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/ustring.h"
#include "thirdparty/misc/ok_color.h"

#include <algorithm>
#include <cstring>

namespace {

// Scaled, rounded half away from zero, then only the low bits are kept: no
// clamping. NaN and values beyond the 32-bit range become the integer minimum,
// whose low bits are 0.
uint32_t channel_bits(real_t p_channel, real_t p_scale, uint32_t p_mask) {
	return static_cast<uint32_t>(float_to_int<int32_t>(std::round(p_channel * p_scale))) & p_mask;
}

uint32_t pack32(real_t p_c0, real_t p_c1, real_t p_c2, real_t p_c3) {
	uint32_t c = channel_bits(p_c0, 255.0f, 0xFF);
	c <<= 8;
	c |= channel_bits(p_c1, 255.0f, 0xFF);
	c <<= 8;
	c |= channel_bits(p_c2, 255.0f, 0xFF);
	c <<= 8;
	c |= channel_bits(p_c3, 255.0f, 0xFF);
	return c;
}

uint64_t pack64(real_t p_c0, real_t p_c1, real_t p_c2, real_t p_c3) {
	uint64_t c = channel_bits(p_c0, 65535.0f, 0xFFFF);
	c <<= 16;
	c |= channel_bits(p_c1, 65535.0f, 0xFFFF);
	c <<= 16;
	c |= channel_bits(p_c2, 65535.0f, 0xFFFF);
	c <<= 16;
	c |= channel_bits(p_c3, 65535.0f, 0xFFFF);
	return c;
}

uint32_t float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

float bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

struct NamedColor {
	const char *name;
	uint8_t r, g, b, a;
};

const NamedColor named_colors[] = {
#include "core/math/color_names.inc"
};

constexpr int NAMED_COLOR_COUNT = static_cast<int>(std::size(named_colors));
static_assert(NAMED_COLOR_COUNT == 146);

// An Okhsl component as the accessors give it: NaN as 0, else within [0, 1].
real_t ok_component(float p_value) {
	if (std::isnan(p_value)) {
		return 0.0f;
	}
	return CLAMP(p_value, 0.0f, 1.0f);
}

// Value of one hex digit, -1 for any other code point.
int hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

// A one-digit channel / 15 or a two-digit channel / 255; negative when a
// digit is not a hex digit.
float parse_channel(const String &p_code, int p_ofs, bool p_short) {
	if (p_short) {
		const int v = hex_digit(p_code[p_ofs]);
		return v < 0 ? -1.0f : static_cast<float>(v) / 15.0f;
	}
	const int hi = hex_digit(p_code[p_ofs]);
	const int lo = hex_digit(p_code[p_ofs + 1]);
	if (hi < 0 || lo < 0) {
		return -1.0f;
	}
	return static_cast<float>(hi * 16 + lo) / 255.0f;
}

// Longest table name, plus room for the terminator.
constexpr int NAME_KEY_SIZE = 24;

// A table name with its '_' removed; names compare by these keys.
struct NameKey {
	char text[NAME_KEY_SIZE] = {};
	int index = -1;
};

// The keys of all table entries, sorted, built once on first use. A
// function-local static, so concurrent first lookups wait for one builder.
struct NameIndex {
	NameKey keys[NAMED_COLOR_COUNT];

	NameIndex() {
		for (int i = 0; i < NAMED_COLOR_COUNT; i++) {
			int len = 0;
			for (const char *c = named_colors[i].name; *c; c++) {
				if (*c != '_') {
					CRASH_COND(len >= NAME_KEY_SIZE - 1);
					keys[i].text[len++] = *c;
				}
			}
			keys[i].index = i;
		}
		std::sort(keys, keys + NAMED_COLOR_COUNT, [](const NameKey &p_a, const NameKey &p_b) { return strcmp(p_a.text, p_b.text) < 0; });
	}

	int find(const char *p_key) const {
		const NameKey *end = keys + NAMED_COLOR_COUNT;
		const NameKey *it = std::lower_bound(keys, end, p_key, [](const NameKey &p_a, const char *p_k) { return strcmp(p_a.text, p_k) < 0; });
		if (it != end && strcmp(it->text, p_key) == 0) {
			return it->index;
		}
		return -1;
	}
};

const NameIndex &name_index() {
	static const NameIndex index;
	return index;
}

// Upper case of one code point as far as it can reach an ASCII letter: a-z,
// and the dotless i and long s, whose upper cases are I and S.
char32_t upper_to_ascii(char32_t p_char) {
	if (p_char >= 'a' && p_char <= 'z') {
		return p_char - ('a' - 'A');
	}
	if (p_char == 0x0131) {
		return 'I';
	}
	if (p_char == 0x017F) {
		return 'S';
	}
	return p_char;
}

} // namespace

uint32_t Color::to_rgba32() const {
	return pack32(r, g, b, a);
}

uint32_t Color::to_argb32() const {
	return pack32(a, r, g, b);
}

uint32_t Color::to_abgr32() const {
	return pack32(a, b, g, r);
}

uint64_t Color::to_rgba64() const {
	return pack64(r, g, b, a);
}

uint64_t Color::to_argb64() const {
	return pack64(a, r, g, b);
}

uint64_t Color::to_abgr64() const {
	return pack64(a, b, g, r);
}

real_t Color::get_h() const {
	real_t min = MIN(r, g);
	min = MIN(min, b);
	real_t max = MAX(r, g);
	max = MAX(max, b);

	const real_t delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	real_t h;
	if (r == max) {
		h = (g - b) / delta; // Between yellow and magenta.
	} else if (g == max) {
		h = 2 + (b - r) / delta; // Between cyan and yellow.
	} else {
		h = 4 + (r - g) / delta; // Between magenta and cyan.
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

real_t Color::get_s() const {
	real_t min = MIN(r, g);
	min = MIN(min, b);
	real_t max = MAX(r, g);
	max = MAX(max, b);
	const real_t delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

real_t Color::get_v() const {
	real_t max = MAX(r, g);
	max = MAX(max, b);
	return max;
}

void Color::set_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha) {
	a = p_alpha;
	if (p_s == 0.0f) {
		// Achromatic (grey).
		r = g = b = p_v;
		return;
	}

	// The sector and its fraction are found in double precision; the
	// remainder keeps the sign of h * 6.
	const double h6 = std::fmod(static_cast<double>(p_h) * 6.0, 6.0);
	const double sector = std::floor(h6);
	const int i = float_to_int<int>(sector);
	const real_t f = static_cast<real_t>(h6 - sector);
	const real_t p = p_v * (1.0f - p_s);
	const real_t q = p_v * (1.0f - p_s * f);
	const real_t t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default:
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

void Color::invert() {
	r = 1.0f - r;
	g = 1.0f - g;
	b = 1.0f - b;
}

Color Color::inverted() const {
	Color c = *this;
	c.invert();
	return c;
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	return Color(
		CLAMP(r, p_min.r, p_max.r),
		CLAMP(g, p_min.g, p_max.g),
		CLAMP(b, p_min.b, p_max.b),
		CLAMP(a, p_min.a, p_max.a));
}

Color Color::blend(const Color &p_over) const {
	Color res;
	const real_t sa = 1.0f - p_over.a;
	res.a = a * sa + p_over.a;
	if (res.a == 0) {
		return Color(0, 0, 0, 0);
	}
	res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
	res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
	res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
	return res;
}

namespace {

real_t srgb_channel_to_linear(real_t p_c) {
	if (p_c < 0.04045f) {
		return p_c * 0.07739938f; // 1 / 12.92
	}
	// The factor is 1 / 1.055.
	const real_t base = static_cast<real_t>((p_c + 0.055) * 0.9478672985781991);
	return std::pow(base, 2.4f);
}

real_t linear_channel_to_srgb(real_t p_c) {
	if (p_c < 0.0031308f) {
		return static_cast<real_t>(12.92 * p_c);
	}
	return static_cast<real_t>(1.055 * std::pow(p_c, 0.41666666f) - 0.055); // 1 / 2.4
}

} // namespace

Color Color::srgb_to_linear() const {
	return Color(srgb_channel_to_linear(r), srgb_channel_to_linear(g), srgb_channel_to_linear(b), a);
}

Color Color::linear_to_srgb() const {
	return Color(linear_channel_to_srgb(r), linear_channel_to_srgb(g), linear_channel_to_srgb(b), a);
}

uint32_t Color::to_rgbe9995() const {
	// The largest encodable value: a full 9-bit mantissa at the top exponent.
	const real_t max_value = 65408.0f;
	const real_t red = CLAMP(r, 0.0f, max_value);
	const real_t green = CLAMP(g, 0.0f, max_value);
	const real_t blue = CLAMP(b, 0.0f, max_value);

	// 2^-16 floors the exponent, so tiny colours encode as 0 mantissas.
	const real_t max_channel = MAX(MAX(MAX(red, green), blue), 1.0f / 65536.0f);

	// Adds the bias (15) to the exponent and half a step at the ninth mantissa
	// bit, then keeps the exponent alone: E = 2^(exponent + 15) rounded up
	// where the top nine bits would round over.
	const uint32_t exponent_bits = (float_bits(max_channel) + 0x07804000u) & 0x7F800000u;
	const real_t e = bits_float(exponent_bits);

	// Adding E shifts each channel's top nine significant bits, rounded, into
	// the low nine bits of the sum's bit pattern.
	const uint32_t red_bits = float_bits(red + e);
	const uint32_t green_bits = float_bits(green + e);
	const uint32_t blue_bits = float_bits(blue + e);

	return ((exponent_bits << 4) + 0x10000000u) | (blue_bits << 18) | (green_bits << 9) | (red_bits & 511u);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const real_t red = static_cast<real_t>(p_rgbe & 0x1ff);
	const real_t green = static_cast<real_t>((p_rgbe >> 9) & 0x1ff);
	const real_t blue = static_cast<real_t>((p_rgbe >> 18) & 0x1ff);
	const real_t exponent = static_cast<real_t>(p_rgbe >> 27);
	const real_t m = std::pow(2.0f, exponent - 15.0f - 9.0f);
	return Color(red * m, green * m, blue * m, 1.0f);
}

bool Color::is_equal_approx(const Color &p_color) const {
	return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return Math::is_same(r, p_color.r) && Math::is_same(g, p_color.g) && Math::is_same(b, p_color.b) && Math::is_same(a, p_color.a);
}

Color Color::hex(uint32_t p_hex) {
	const real_t a = static_cast<real_t>(p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const real_t b = static_cast<real_t>(p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const real_t g = static_cast<real_t>(p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const real_t r = static_cast<real_t>(p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	const real_t a = static_cast<real_t>(p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const real_t b = static_cast<real_t>(p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const real_t g = static_cast<real_t>(p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const real_t r = static_cast<real_t>(p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(static_cast<real_t>(p_r8) / 255.0f, static_cast<real_t>(p_g8) / 255.0f, static_cast<real_t>(p_b8) / 255.0f, static_cast<real_t>(p_a8) / 255.0f);
}

Color Color::from_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

void Color::set_ok_hsl(real_t p_h, real_t p_s, real_t p_l, real_t p_alpha) {
	const ok_color::RGB rgb = ok_color::okhsl_to_rgb({ p_h, p_s, p_l });
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp(Color(0, 0, 0, 0), Color(1, 1, 1, 1));
}

void Color::set_ok_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha) {
	const ok_color::RGB rgb = ok_color::okhsv_to_rgb({ p_h, p_s, p_v });
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp(Color(0, 0, 0, 0), Color(1, 1, 1, 1));
}

real_t Color::get_ok_hsl_h() const {
	return ok_component(ok_color::rgb_to_okhsl({ r, g, b }).h);
}

real_t Color::get_ok_hsl_s() const {
	return ok_component(ok_color::rgb_to_okhsl({ r, g, b }).s);
}

real_t Color::get_ok_hsl_l() const {
	return ok_component(ok_color::rgb_to_okhsl({ r, g, b }).l);
}

Color Color::from_ok_hsl(real_t p_h, real_t p_s, real_t p_l, real_t p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(real_t p_h, real_t p_s, real_t p_v, real_t p_alpha) {
	Color c;
	c.set_ok_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

int Color::get_named_color_count() {
	return NAMED_COLOR_COUNT;
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	const NamedColor &entry = named_colors[p_idx];
	return from_rgba8(entry.r, entry.g, entry.b, entry.a);
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return String(named_colors[p_idx].name);
}

int Color::find_named_color(const String &p_name) {
	// The name without spaces, '-', '_', '\'' and '.', upper-cased. Only an
	// all-ASCII result short enough to be a key can match.
	char key[NAME_KEY_SIZE];
	int len = 0;
	for (int i = 0; i < p_name.length(); i++) {
		const char32_t c = p_name[i];
		if (c == ' ' || c == '-' || c == '_' || c == '\'' || c == '.') {
			continue;
		}
		const char32_t upper = upper_to_ascii(c);
		if (upper == 0 || upper > 0x7F || len >= NAME_KEY_SIZE - 1) {
			return -1;
		}
		key[len++] = static_cast<char>(upper);
	}
	key[len] = 0;
	return name_index().find(key);
}

Color Color::named(const String &p_name) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return get_named_color(idx);
}

Color Color::named(const String &p_name, const Color &p_default) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		return p_default;
	}
	return get_named_color(idx);
}

Color Color::html(const String &p_rgba) {
	String color = p_rgba;
	if (color.length() == 0) {
		return Color();
	}
	if (color[0] == '#') {
		color = color.substr(1);
	}

	// Single-digit channels when the code is short.
	bool alpha = false;
	bool is_short = false;
	if (color.length() == 8) {
		alpha = true;
	} else if (color.length() == 6) {
		alpha = false;
	} else if (color.length() == 4) {
		alpha = true;
		is_short = true;
	} else if (color.length() == 3) {
		alpha = false;
		is_short = true;
	} else {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	const int step = is_short ? 1 : 2;
	const float r = parse_channel(color, 0, is_short);
	const float g = parse_channel(color, step, is_short);
	const float b = parse_channel(color, step * 2, is_short);
	const float a = alpha ? parse_channel(color, step * 3, is_short) : 1.0f;

	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	String color = p_color;
	if (color.length() == 0) {
		return false;
	}
	if (color[0] == '#') {
		color = color.substr(1);
	}
	const int len = color.length();
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (hex_digit(color[i]) < 0) {
			return false;
		}
	}
	return true;
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	return named(p_string, p_default);
}

String Color::to_html(bool p_alpha) const {
	static const char digits[] = "0123456789abcdef";
	char text[9];
	int len = 0;
	const real_t channels[4] = { r, g, b, a };
	const int count = p_alpha ? 4 : 3;
	for (int i = 0; i < count; i++) {
		// Rounded half away from zero, then limited; NaN ends up as 0.
		const int v = CLAMP(float_to_int<int32_t>(CLAMP(std::round(channels[i] * 255.0f), 0.0f, 255.0f)), 0, 255);
		text[len++] = digits[v >> 4];
		text[len++] = digits[v & 0xF];
	}
	text[len] = 0;
	return String(text);
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
