// Fixed128: signed 64.64 fixed-point number of 128 bits (two's complement of
// `whole`:`frac` divided by 2^64; `frac` is never negative, so -0.25 is
// whole -1, frac 0.75). Range -2^63 .. 2^63 - 2^-64; those two are the
// saturation values.
//
// Plain value type; the operations are free functions without state or
// reports. Addition, subtraction, negation and multiplication wrap on
// overflow; conversion from double and division saturate.
//
// Only the operations the 3D Delaunay builder needs are here so far:
// conversions from and to double, negation, addition, subtraction, rounded
// multiplication, truncating division and comparison. The text forms,
// rounding, bit operations, shifts and square roots are not built yet.
#pragma once

#include <cstdint>

struct Fixed128 {
	uint64_t frac = 0;
	int64_t whole = 0;
};

Fixed128 fixed_from_int(int64_t p_value);
// Saturates outside the range; NaN gives zero.
Fixed128 fixed_from_double(double p_value);
double fixed_to_double(const Fixed128 &p_a);
Fixed128 fixed_negate(const Fixed128 &p_a);
Fixed128 fixed_add(const Fixed128 &p_a, const Fixed128 &p_b);
Fixed128 fixed_sub(const Fixed128 &p_a, const Fixed128 &p_b);
// Product rounded half away from zero; bits beyond the range are lost.
Fixed128 fixed_mul(const Fixed128 &p_a, const Fixed128 &p_b);
// Quotient truncated toward zero; a zero divisor or a quotient beyond the
// range gives the maximum (negated for a negative quotient; the minimum for
// a negative dividend over zero).
Fixed128 fixed_div(const Fixed128 &p_a, const Fixed128 &p_b);
// -1, 0 or 1.
int fixed_compare(const Fixed128 &p_a, const Fixed128 &p_b);
