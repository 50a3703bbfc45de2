#include "core/math/fixed128.h"

#include <cmath>

namespace {

typedef unsigned __int128 u128;

u128 to_bits(const Fixed128 &p_a) {
	return (u128(uint64_t(p_a.whole)) << 64) | p_a.frac;
}

Fixed128 from_bits(u128 p_bits) {
	Fixed128 r;
	r.frac = uint64_t(p_bits);
	r.whole = int64_t(uint64_t(p_bits >> 64));
	return r;
}

bool is_negative(const Fixed128 &p_a) {
	return p_a.whole < 0;
}

u128 magnitude(const Fixed128 &p_a) {
	const u128 bits = to_bits(p_a);
	return is_negative(p_a) ? u128(0) - bits : bits;
}

const Fixed128 FIXED_MAX = { ~uint64_t(0), INT64_MAX };
const Fixed128 FIXED_MIN = { 0, INT64_MIN };

} // namespace

Fixed128 fixed_from_int(int64_t p_value) {
	Fixed128 r;
	r.whole = p_value;
	return r;
}

Fixed128 fixed_from_double(double p_value) {
	if (std::isnan(p_value)) {
		return Fixed128();
	}
	constexpr double TWO_63 = 9223372036854775808.0;
	constexpr double TWO_64 = 18446744073709551616.0;
	if (p_value < -TWO_63) {
		return FIXED_MIN;
	}
	if (p_value >= TWO_63) {
		return FIXED_MAX;
	}
	const double m = std::fabs(p_value);
	const double whole = std::trunc(m);
	// m - whole is exact; scaling by 2^64 is exact; the value is below 2^64.
	const uint64_t frac = uint64_t((m - whole) * TWO_64);
	const u128 bits = (u128(uint64_t(whole)) << 64) | frac;
	return from_bits(p_value < 0 ? u128(0) - bits : bits);
}

double fixed_to_double(const Fixed128 &p_a) {
	constexpr double TWO_M64 = 1.0 / 18446744073709551616.0;
	if (!is_negative(p_a)) {
		return double(p_a.frac) * TWO_M64 + double(p_a.whole);
	}
	const u128 m = magnitude(p_a);
	return -(double(uint64_t(m)) * TWO_M64 + double(uint64_t(m >> 64)));
}

Fixed128 fixed_negate(const Fixed128 &p_a) {
	return from_bits(u128(0) - to_bits(p_a));
}

Fixed128 fixed_add(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) + to_bits(p_b));
}

Fixed128 fixed_sub(const Fixed128 &p_a, const Fixed128 &p_b) {
	return from_bits(to_bits(p_a) - to_bits(p_b));
}

Fixed128 fixed_mul(const Fixed128 &p_a, const Fixed128 &p_b) {
	const bool negative = is_negative(p_a) != is_negative(p_b);
	const u128 a = magnitude(p_a);
	const u128 b = magnitude(p_b);
	const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64);
	const uint64_t b0 = uint64_t(b), b1 = uint64_t(b >> 64);
	// 256-bit product in 64-bit limbs p0..p3; bits 64..191 are kept.
	const u128 t00 = u128(a0) * b0;
	const u128 t01 = u128(a0) * b1;
	const u128 t10 = u128(a1) * b0;
	const u128 t11 = u128(a1) * b1;
	const u128 mid = (t00 >> 64) + uint64_t(t01) + uint64_t(t10);
	const uint64_t p1 = uint64_t(mid);
	const u128 high = (mid >> 64) + (t01 >> 64) + (t10 >> 64) + t11;
	const uint64_t p2 = uint64_t(high);
	u128 result = (u128(p2) << 64) | p1;
	if (uint64_t(t00) >> 63) {
		result += 1;
	}
	return from_bits(negative ? u128(0) - result : result);
}

Fixed128 fixed_div(const Fixed128 &p_a, const Fixed128 &p_b) {
	const u128 b = magnitude(p_b);
	if (b == 0) {
		return is_negative(p_a) ? FIXED_MIN : FIXED_MAX;
	}
	const bool negative = is_negative(p_a) != is_negative(p_b);
	const u128 a = magnitude(p_a);
	// Restoring division of the 192-bit a * 2^64 by b.
	const uint64_t dividend[3] = { 0, uint64_t(a), uint64_t(a >> 64) };
	u128 remainder = 0;
	u128 quotient = 0;
	bool saturated = false;
	for (int bit = 191; bit >= 0; bit--) {
		const bool carry = (remainder >> 127) != 0;
		remainder = (remainder << 1) | ((dividend[bit / 64] >> (bit % 64)) & 1);
		if (carry || remainder >= b) {
			remainder -= b;
			if (bit >= 127) {
				saturated = true;
			} else {
				quotient |= u128(1) << bit;
			}
		}
	}
	Fixed128 q = saturated ? FIXED_MAX : from_bits(quotient);
	return negative ? fixed_negate(q) : q;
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
