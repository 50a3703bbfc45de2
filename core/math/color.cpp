#include "core/math/color.h"

#include "core/string/ustring.h"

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

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
