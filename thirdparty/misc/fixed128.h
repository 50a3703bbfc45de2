// Fixed128: signed 64.64 fixed-point number of 128 bits. The value is the
// two's-complement integer `whole`:`frac` divided by 2^64; `frac` is never
// negative, so -0.25 is whole -1, frac 0.75 (3 * 2^62). Range -2^63 (the
// minimum) to 2^63 - 2^-64 (the maximum); those two are the saturation values.
//
// Plain value type with free operations that never report: addition,
// subtraction, negation, multiplication and the shifts wrap on overflow;
// conversion from double, division, remainder and the square roots saturate.
// Text conversion uses '.' as the decimal point in both directions.
//
// Stateless: any thread, no allocation. Every operation is a handful of
// 64-bit word operations; division of a 192-bit dividend by a divisor wider
// than 64 bits runs one step per quotient bit.
#pragma once

#include <cstddef>
#include <cstdint>

struct Fixed128 {
	uint64_t frac = 0;
	int64_t whole = 0;
};
static_assert(sizeof(Fixed128) == 16);

// Options of the text writer. `sign_mode`: 0 none, 1 a blank before
// non-negative values, 2 a '+'. A negative `width` counts as 0. A negative
// `precision` writes as many fraction digits as needed (at most 20).
struct FixedTextOptions {
	int sign_mode = 0;
	int width = 0;
	int precision = -1;
	bool zero_pad = false;
	bool force_point = false;
	bool left_align = false;
};

Fixed128 fixed_from_int(int64_t p_value);
// Saturates below -2^63 and at or above 2^63; NaN gives zero. Fraction bits
// below 2^-64 are dropped (toward zero).
Fixed128 fixed_from_double(double p_value);
// Skips blanks, tab, line feed, vertical tab and carriage return, then reads
// an optional sign, an optional "0x"/"0X" (base 16), integer digits (wrapping
// modulo 2^64) and a fraction after '.', rounded down to a multiple of 2^-64.
// Text without digits gives zero. `r_end`, when given, receives the first
// character after the digits read.
Fixed128 fixed_from_text(const char *p_text, const char **r_end = nullptr);
// Integer part truncated toward zero.
int64_t fixed_to_int(const Fixed128 &p_a);
double fixed_to_double(const Fixed128 &p_a);

// Text writers: store at most p_size - 1 characters and a terminating zero
// (nothing when p_size is 0) and return the length of the whole text, which
// may exceed what was stored.
int fixed_to_text(const Fixed128 &p_a, char *r_buffer, size_t p_size);
int fixed_to_text_options(const Fixed128 &p_a, char *r_buffer, size_t p_size, const FixedTextOptions &p_options);
// Reads the options from a printf-like specification: an optional '%', flags
// ' ', '+', '0', '-', '#' in any order, width digits, then '.' and precision.
int fixed_to_text_formatted(const Fixed128 &p_a, char *r_buffer, size_t p_size, const char *p_format);

Fixed128 fixed_copy(const Fixed128 &p_a);
// Two's complement; the minimum stays the minimum.
Fixed128 fixed_negate(const Fixed128 &p_a);
Fixed128 fixed_abs(const Fixed128 &p_a);
Fixed128 fixed_negative_abs(const Fixed128 &p_a);

Fixed128 fixed_not(const Fixed128 &p_a);
Fixed128 fixed_or(const Fixed128 &p_a, const Fixed128 &p_b);
Fixed128 fixed_and(const Fixed128 &p_a, const Fixed128 &p_b);
Fixed128 fixed_xor(const Fixed128 &p_a, const Fixed128 &p_b);
// Shift counts are taken modulo 128.
Fixed128 fixed_shift_left(const Fixed128 &p_a, int p_count);
Fixed128 fixed_shift_right(const Fixed128 &p_a, int p_count);
Fixed128 fixed_shift_right_arithmetic(const Fixed128 &p_a, int p_count);

Fixed128 fixed_add(const Fixed128 &p_a, const Fixed128 &p_b);
Fixed128 fixed_sub(const Fixed128 &p_a, const Fixed128 &p_b);
// Product rounded half away from zero; bits above the range are lost.
Fixed128 fixed_mul(const Fixed128 &p_a, const Fixed128 &p_b);
// Quotient truncated toward zero. A zero divisor gives the minimum for a
// negative dividend, else the maximum; a quotient beyond the range gives the
// maximum, negated when the quotient is negative.
Fixed128 fixed_div(const Fixed128 &p_a, const Fixed128 &p_b);
// a - b * q with q the integer quotient truncated toward zero (so the result
// has the sign of a); a zero divisor saturates as fixed_div.
Fixed128 fixed_mod(const Fixed128 &p_a, const Fixed128 &p_b);
// A negative argument gives the minimum; zero gives zero.
Fixed128 fixed_sqrt(const Fixed128 &p_a);
Fixed128 fixed_rsqrt(const Fixed128 &p_a);

// -1, 0 or 1.
int fixed_compare(const Fixed128 &p_a, const Fixed128 &p_b);
bool fixed_is_negative(const Fixed128 &p_a);
Fixed128 fixed_min(const Fixed128 &p_a, const Fixed128 &p_b);
Fixed128 fixed_max(const Fixed128 &p_a, const Fixed128 &p_b);
// Toward negative infinity.
Fixed128 fixed_floor(const Fixed128 &p_a);
Fixed128 fixed_ceil(const Fixed128 &p_a);
// Nearest integer, halves away from zero.
Fixed128 fixed_round(const Fixed128 &p_a);
