#include "thirdparty/misc/fixed128.h"

#include <cmath>

namespace {

using u128 = unsigned __int128;

constexpr u128 U128_SIGN = static_cast<u128>(1) << 127;
constexpr u128 U128_MAX_POSITIVE = U128_SIGN - 1;

inline u128 to_bits(const Fixed128 &p_a) {
	return (static_cast<u128>(static_cast<uint64_t>(p_a.whole)) << 64) | p_a.frac;
}

inline Fixed128 from_bits(u128 p_bits) {
	Fixed128 r;
	r.frac = static_cast<uint64_t>(p_bits);
	r.whole = static_cast<int64_t>(static_cast<uint64_t>(p_bits >> 64));
	return r;
}

inline bool bits_negative(u128 p_bits) {
	return (p_bits & U128_SIGN) != 0;
}

inline u128 magnitude(u128 p_bits) {
	return bits_negative(p_bits) ? (0 - p_bits) : p_bits;
}

inline Fixed128 fixed_minimum() {
	return from_bits(U128_SIGN);
}

inline Fixed128 fixed_maximum() {
	return from_bits(U128_MAX_POSITIVE);
}

// Bits 64..191 of the 256-bit product, plus one when bit 63 is set. Built from
// four 64 x 64 -> 128 products.
u128 mul_magnitudes(u128 p_a, u128 p_b) {
	const uint64_t a0 = static_cast<uint64_t>(p_a);
	const uint64_t a1 = static_cast<uint64_t>(p_a >> 64);
	const uint64_t b0 = static_cast<uint64_t>(p_b);
	const uint64_t b1 = static_cast<uint64_t>(p_b >> 64);
	const u128 p00 = static_cast<u128>(a0) * b0;
	const u128 p01 = static_cast<u128>(a0) * b1;
	const u128 p10 = static_cast<u128>(a1) * b0;
	const u128 p11 = static_cast<u128>(a1) * b1;
	// Word 1 of the product with its carry into word 2.
	const u128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
	const uint64_t w1 = static_cast<uint64_t>(mid);
	// Words 2 and 3 (modulo 2^128: word 3's overflow is above bit 255 anyway,
	// and only words 1 and 2 are kept).
	const u128 high = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
	const u128 kept = (high << 64) | w1;
	const bool round_up = (static_cast<uint64_t>(p00) >> 63) != 0;
	return kept + (round_up ? 1 : 0);
}

// floor(p_a * 2^64 / p_b) for p_b != 0; sets r_overflow when the quotient is
// 2^127 or more.
u128 div_magnitudes(u128 p_a, u128 p_b, bool &r_overflow) {
	r_overflow = false;
	const uint64_t words[3] = { static_cast<uint64_t>(p_a >> 64), static_cast<uint64_t>(p_a), 0 };
	if ((p_b >> 64) == 0) {
		// Schoolbook long division by one 64-bit word: each step divides a
		// remainder below the divisor, followed by one word, by the divisor.
		const uint64_t d = static_cast<uint64_t>(p_b);
		u128 rem = 0;
		uint64_t q[3];
		for (int i = 0; i < 3; i++) {
			const u128 cur = (rem << 64) | words[i];
			q[i] = static_cast<uint64_t>(cur / d);
			rem = cur % d;
		}
		const u128 quotient = (static_cast<u128>(q[1]) << 64) | q[2];
		r_overflow = q[0] != 0 || quotient > U128_MAX_POSITIVE;
		return quotient;
	}
	// Wide divisor: the quotient is below 2^128; one restoring step per bit.
	// The remainder stays below the divisor, so a bit shifted out of it means
	// the shifted value exceeds the divisor.
	u128 rem = 0;
	u128 quotient = 0;
	for (int i = 191; i >= 0; i--) {
		const bool carry = (rem >> 127) != 0;
		const uint64_t bit = (words[2 - i / 64] >> (i % 64)) & 1;
		rem = (rem << 1) | bit;
		const bool take = carry || rem >= p_b;
		if (take) {
			rem -= p_b;
		}
		quotient = (quotient << 1) | (take ? 1 : 0);
	}
	r_overflow = quotient > U128_MAX_POSITIVE;
	return quotient;
}

inline u128 div_magnitudes_saturated(u128 p_a, u128 p_b) {
	bool overflow = false;
	const u128 q = div_magnitudes(p_a, p_b, overflow);
	return overflow ? U128_MAX_POSITIVE : q;
}

inline int highest_bit(uint64_t p_v) {
	return 63 - __builtin_clzll(p_v);
}

inline int leading_zeros(uint64_t p_v) {
	return p_v == 0 ? 64 : __builtin_clzll(p_v);
}

int digit_value(char p_c, int p_base) {
	int v = -1;
	if (p_c >= '0' && p_c <= '9') {
		v = p_c - '0';
	} else if (p_c >= 'a' && p_c <= 'f') {
		v = p_c - 'a' + 10;
	} else if (p_c >= 'A' && p_c <= 'F') {
		v = p_c - 'A' + 10;
	}
	return v < p_base ? v : -1;
}

// Appends characters while tracking the full length; stores at most the
// buffer's size - 1 characters.
struct TextSink {
	char *buffer;
	size_t size;
	size_t length = 0;

	void put(char p_c) {
		if (size > 0 && length < size - 1) {
			buffer[length] = p_c;
		}
		length++;
	}
	void put_n(char p_c, int p_count) {
		for (int i = 0; i < p_count; i++) {
			put(p_c);
		}
	}
	void finish() {
		if (size > 0) {
			buffer[length < size - 1 ? length : size - 1] = 0;
		}
	}
};

constexpr int MAX_COMPUTED_DIGITS = 107;
constexpr int MAX_SHORTEST_DIGITS = 20;

FixedTextOptions parse_text_format(const char *p_format) {
	FixedTextOptions o;
	const char *c = p_format;
	if (*c == '%') {
		c++;
	}
	bool plus_seen = false;
	for (;; c++) {
		if (*c == ' ') {
			if (plus_seen) {
				// A blank after '+' ends the reading with the '+' sign mode.
				o.sign_mode = 2;
				o.width = 0;
				o.precision = -1;
				return o;
			}
			o.sign_mode = 1;
		} else if (*c == '+') {
			plus_seen = true;
			o.sign_mode = 2;
		} else if (*c == '0') {
			o.zero_pad = true;
		} else if (*c == '-') {
			o.left_align = true;
		} else if (*c == '#') {
			o.force_point = true;
		} else {
			break;
		}
	}
	int width = 0;
	while (*c >= '0' && *c <= '9') {
		if (width < 100000000) {
			width = width * 10 + (*c - '0');
		}
		c++;
	}
	o.width = width;
	if (*c == '.') {
		c++;
		int precision = 0;
		while (*c >= '0' && *c <= '9') {
			if (precision < 100000000) {
				precision = precision * 10 + (*c - '0');
			}
			c++;
		}
		o.precision = precision;
	}
	return o;
}

} // namespace

Fixed128 fixed_from_int(int64_t p_value) {
	Fixed128 r;
	r.whole = p_value;
	r.frac = 0;
	return r;
}

Fixed128 fixed_from_double(double p_value) {
	if (std::isnan(p_value)) {
		return Fixed128();
	}
	if (p_value < -9223372036854775808.0) {
		return fixed_minimum();
	}
	if (p_value >= 9223372036854775808.0) {
		return fixed_maximum();
	}
	const double m = std::fabs(p_value);
	// m <= 2^63, which fits an unsigned 64-bit integer.
	const uint64_t whole = static_cast<uint64_t>(m);
	const uint64_t frac = static_cast<uint64_t>(std::ldexp(m - static_cast<double>(whole), 64));
	u128 bits = (static_cast<u128>(whole) << 64) | frac;
	if (p_value < 0) {
		bits = 0 - bits;
	}
	return from_bits(bits);
}

Fixed128 fixed_from_text(const char *p_text, const char **r_end) {
	const char *c = p_text;
	while (*c == '\t' || *c == '\n' || *c == '\v' || *c == '\r' || *c == ' ') {
		c++;
	}
	bool negative = false;
	if (*c == '-') {
		negative = true;
		c++;
	} else if (*c == '+') {
		c++;
	}
	int base = 10;
	if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
		base = 16;
		c += 2;
	}
	uint64_t whole = 0;
	for (int d; (d = digit_value(*c, base)) >= 0; c++) {
		whole = whole * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
	}
	uint64_t frac = 0;
	if (*c == '.') {
		c++;
		const char *first = c;
		while (digit_value(*c, base) >= 0) {
			c++;
		}
		// From the last digit back: each step is exact division of
		// (digit + frac / 2^64) by the base, rounded down.
		for (const char *d = c; d != first;) {
			d--;
			const u128 num = (static_cast<u128>(digit_value(*d, base)) << 64) | frac;
			frac = static_cast<uint64_t>(num / static_cast<u128>(base));
		}
	}
	if (r_end) {
		*r_end = c;
	}
	u128 bits = (static_cast<u128>(whole) << 64) | frac;
	if (negative) {
		bits = 0 - bits;
	}
	return from_bits(bits);
}

int64_t fixed_to_int(const Fixed128 &p_a) {
	if (p_a.whole < 0 && p_a.frac != 0) {
		return p_a.whole + 1;
	}
	return p_a.whole;
}

double fixed_to_double(const Fixed128 &p_a) {
	const u128 bits = to_bits(p_a);
	const bool negative = bits_negative(bits);
	const u128 mag = magnitude(bits);
	const double frac = std::ldexp(static_cast<double>(static_cast<uint64_t>(mag)), -64);
	const double result = frac + static_cast<double>(static_cast<uint64_t>(mag >> 64));
	return negative ? -result : result;
}

int fixed_to_text(const Fixed128 &p_a, char *r_buffer, size_t p_size) {
	return fixed_to_text_options(p_a, r_buffer, p_size, FixedTextOptions());
}

int fixed_to_text_options(const Fixed128 &p_a, char *r_buffer, size_t p_size, const FixedTextOptions &p_options) {
	const u128 bits = to_bits(p_a);
	const bool negative = bits_negative(bits);
	const u128 mag = magnitude(bits);
	uint64_t whole = static_cast<uint64_t>(mag >> 64);
	uint64_t frac = static_cast<uint64_t>(mag);

	char digits[MAX_COMPUTED_DIGITS];
	int count = 0;
	const int limit = p_options.precision >= 0 ? (p_options.precision < MAX_COMPUTED_DIGITS ? p_options.precision : MAX_COMPUTED_DIGITS) : MAX_SHORTEST_DIGITS;
	while (count < limit && (p_options.precision >= 0 || frac != 0)) {
		const u128 t = static_cast<u128>(frac) * 10;
		digits[count++] = static_cast<char>('0' + static_cast<int>(t >> 64));
		frac = static_cast<uint64_t>(t);
	}
	// Round half up on what is left, carrying through nines.
	if ((frac >> 63) != 0) {
		int i = count - 1;
		while (i >= 0 && digits[i] == '9') {
			digits[i] = '0';
			i--;
		}
		if (i >= 0) {
			digits[i]++;
		} else {
			whole++;
		}
	}
	const int padded_zeros = p_options.precision > MAX_COMPUTED_DIGITS ? p_options.precision - MAX_COMPUTED_DIGITS : 0;
	const bool point = count > 0 || padded_zeros > 0 || p_options.force_point;

	char int_digits[20];
	int int_count = 0;
	do {
		int_digits[int_count++] = static_cast<char>('0' + whole % 10);
		whole /= 10;
	} while (whole != 0);

	char sign = 0;
	if (negative) {
		sign = '-';
	} else if (p_options.sign_mode == 1) {
		sign = ' ';
	} else if (p_options.sign_mode == 2) {
		sign = '+';
	}
	const long long body = static_cast<long long>(int_count) + (point ? 1 : 0) + count + padded_zeros + (sign ? 1 : 0);
	const long long width = p_options.width > 0 ? p_options.width : 0;
	const int pad = body < width ? static_cast<int>(width - body) : 0;

	TextSink out { r_buffer, p_size };
	if (!p_options.left_align && !p_options.zero_pad) {
		out.put_n(' ', pad);
	}
	if (sign) {
		out.put(sign);
	}
	if (!p_options.left_align && p_options.zero_pad) {
		out.put_n('0', pad);
	}
	for (int i = int_count - 1; i >= 0; i--) {
		out.put(int_digits[i]);
	}
	if (point) {
		out.put('.');
	}
	for (int i = 0; i < count; i++) {
		out.put(digits[i]);
	}
	out.put_n('0', padded_zeros);
	if (p_options.left_align) {
		// Zeros after the digits would change the value: left alignment
		// always pads with blanks.
		out.put_n(' ', pad);
	}
	out.finish();
	return static_cast<int>(out.length);
}

int fixed_to_text_formatted(const Fixed128 &p_a, char *r_buffer, size_t p_size, const char *p_format) {
	return fixed_to_text_options(p_a, r_buffer, p_size, parse_text_format(p_format));
}

Fixed128 fixed_copy(const Fixed128 &p_a) {
	return p_a;
}

Fixed128 fixed_negate(const Fixed128 &p_a) {
	return from_bits(0 - to_bits(p_a));
}

Fixed128 fixed_abs(const Fixed128 &p_a) {
	return from_bits(magnitude(to_bits(p_a)));
}

Fixed128 fixed_negative_abs(const Fixed128 &p_a) {
	const u128 bits = to_bits(p_a);
	return from_bits(bits_negative(bits) ? bits : 0 - bits);
}

Fixed128 fixed_not(const Fixed128 &p_a) {
	return from_bits(~to_bits(p_a));
}

Fixed128 fixed_or(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) | to_bits(p_b));
}

Fixed128 fixed_and(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) & to_bits(p_b));
}

Fixed128 fixed_xor(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) ^ to_bits(p_b));
}

Fixed128 fixed_shift_left(const Fixed128 &p_a, int p_count) {
	return from_bits(to_bits(p_a) << (static_cast<unsigned>(p_count) & 127u));
}

Fixed128 fixed_shift_right(const Fixed128 &p_a, int p_count) {
	return from_bits(to_bits(p_a) >> (static_cast<unsigned>(p_count) & 127u));
}

Fixed128 fixed_shift_right_arithmetic(const Fixed128 &p_a, int p_count) {
	const unsigned n = static_cast<unsigned>(p_count) & 127u;
	const u128 bits = to_bits(p_a);
	u128 r = bits >> n;
	if (bits_negative(bits) && n != 0) {
		r |= ~static_cast<u128>(0) << (128 - n);
	}
	return from_bits(r);
}

Fixed128 fixed_add(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) + to_bits(p_b));
}

Fixed128 fixed_sub(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) - to_bits(p_b));
}

Fixed128 fixed_mul(const Fixed128 &p_a, const Fixed128 &p_b) {
	const u128 a = to_bits(p_a);
	const u128 b = to_bits(p_b);
	const u128 r = mul_magnitudes(magnitude(a), magnitude(b));
	return from_bits(bits_negative(a) != bits_negative(b) ? 0 - r : r);
}

Fixed128 fixed_div(const Fixed128 &p_a, const Fixed128 &p_b) {
	const u128 a = to_bits(p_a);
	const u128 b = to_bits(p_b);
	if (b == 0) {
		return bits_negative(a) ? fixed_minimum() : fixed_maximum();
	}
	const u128 q = div_magnitudes_saturated(magnitude(a), magnitude(b));
	return from_bits(bits_negative(a) != bits_negative(b) ? 0 - q : q);
}

Fixed128 fixed_mod(const Fixed128 &p_a, const Fixed128 &p_b) {
	const u128 a = to_bits(p_a);
	const u128 b = to_bits(p_b);
	if (b == 0) {
		return bits_negative(a) ? fixed_minimum() : fixed_maximum();
	}
	// |a| - |b| * trunc(|a| / |b|) is the remainder of the raw magnitudes;
	// b * q carries the sign of a, so the result does too.
	const u128 r = magnitude(a) % magnitude(b);
	return from_bits(bits_negative(a) ? 0 - r : r);
}

Fixed128 fixed_sqrt(const Fixed128 &p_a) {
	const u128 a = to_bits(p_a);
	if (bits_negative(a)) {
		return fixed_minimum();
	}
	if (a == 0) {
		return Fixed128();
	}
	u128 x;
	if (p_a.whole != 0) {
		x = a >> (highest_bit(static_cast<uint64_t>(p_a.whole)) / 2);
	} else {
		x = a << ((leading_zeros(p_a.frac) + 1) / 2);
	}
	for (int i = 0; i < 7; i++) {
		const u128 next = (x + div_magnitudes_saturated(a, x)) >> 1;
		if (next == x) {
			break;
		}
		x = next;
		if (x == 0) {
			break;
		}
	}
	return from_bits(x);
}

Fixed128 fixed_rsqrt(const Fixed128 &p_a) {
	const u128 a = to_bits(p_a);
	if (bits_negative(a)) {
		return fixed_minimum();
	}
	if (a == 0) {
		return Fixed128();
	}
	// 2^e as a 64.64 value is bit 64 + e.
	int e;
	if (p_a.whole != 0) {
		e = leading_zeros(static_cast<uint64_t>(p_a.whole)) / 2 - 32;
	} else {
		e = leading_zeros(p_a.frac) / 2;
	}
	u128 x = static_cast<u128>(1) << (64 + e);
	const u128 h = a >> 1;
	const u128 three_halves = (static_cast<u128>(1) << 64) | (static_cast<u128>(1) << 63);
	for (int i = 0; i < 7; i++) {
		const u128 next = mul_magnitudes(x, three_halves - mul_magnitudes(mul_magnitudes(x, x), h));
		if (next == x) {
			break;
		}
		x = next;
	}
	return from_bits(x);
}

int fixed_compare(const Fixed128 &p_a, const Fixed128 &p_b) {
	if (p_a.whole != p_b.whole) {
		return p_a.whole < p_b.whole ? -1 : 1;
	}
	if (p_a.frac != p_b.frac) {
		return p_a.frac < p_b.frac ? -1 : 1;
	}
	return 0;
}

bool fixed_is_negative(const Fixed128 &p_a) {
	return p_a.whole < 0;
}

Fixed128 fixed_min(const Fixed128 &p_a, const Fixed128 &p_b) {
	return fixed_compare(p_a, p_b) <= 0 ? p_a : p_b;
}

Fixed128 fixed_max(const Fixed128 &p_a, const Fixed128 &p_b) {
	return fixed_compare(p_a, p_b) >= 0 ? p_a : p_b;
}

Fixed128 fixed_floor(const Fixed128 &p_a) {
	return fixed_from_int(p_a.whole);
}

Fixed128 fixed_ceil(const Fixed128 &p_a) {
	const uint64_t w = static_cast<uint64_t>(p_a.whole) + (p_a.frac != 0 ? 1u : 0u);
	return fixed_from_int(static_cast<int64_t>(w));
}

Fixed128 fixed_round(const Fixed128 &p_a) {
	constexpr uint64_t HALF = uint64_t(1) << 63;
	const bool up = p_a.frac > HALF || (p_a.frac == HALF && p_a.whole >= 0);
	const uint64_t w = static_cast<uint64_t>(p_a.whole) + (up ? 1u : 0u);
	return fixed_from_int(static_cast<int64_t>(w));
}
