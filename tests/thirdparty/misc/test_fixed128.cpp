#include "thirdparty/misc/fixed128.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using u128 = unsigned __int128;

constexpr uint64_t HALF = uint64_t(1) << 63;

Fixed128 fx(int64_t p_whole, uint64_t p_frac) {
	Fixed128 f;
	f.whole = p_whole;
	f.frac = p_frac;
	return f;
}

Fixed128 from_raw(u128 p_raw) {
	return fx(static_cast<int64_t>(static_cast<uint64_t>(p_raw >> 64)), static_cast<uint64_t>(p_raw));
}

u128 raw(const Fixed128 &p_f) {
	return (static_cast<u128>(static_cast<uint64_t>(p_f.whole)) << 64) | p_f.frac;
}

const Fixed128 MIN = fx(INT64_MIN, 0);
const Fixed128 MAX = fx(INT64_MAX, UINT64_MAX);

std::string text(const Fixed128 &p_f, const char *p_format = nullptr) {
	char buf[256];
	const int n = p_format ? fixed_to_text_formatted(p_f, buf, sizeof(buf), p_format) : fixed_to_text(p_f, buf, sizeof(buf));
	EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf));
	return buf;
}

void expect_fixed(const Fixed128 &p_got, int64_t p_whole, uint64_t p_frac) {
	EXPECT_EQ(p_got.whole, p_whole);
	EXPECT_EQ(p_got.frac, p_frac);
}

TEST(Fixed128, DoubleConversionKeepsTheFractionNonNegative) {
	const Fixed128 q = fixed_from_double(-0.25);
	expect_fixed(q, -1, 3 * (uint64_t(1) << 62));
	EXPECT_EQ(fixed_to_double(q), -0.25);
	expect_fixed(fixed_from_double(2.75), 2, 3 * (uint64_t(1) << 62));
	// Every double in range whose bits lie at or above 2^-64 comes back exactly.
	std::mt19937_64 rng(7);
	for (int i = 0; i < 2000; i++) {
		const double v = std::ldexp(static_cast<double>(static_cast<int64_t>(rng()) >> 11), static_cast<int>(rng() % 60) - 50);
		EXPECT_EQ(fixed_to_double(fixed_from_double(v)), v) << v;
	}
}

TEST(Fixed128, DoubleConversionSaturatesAndTreatsNanAsZero) {
	struct Case {
		double in;
		Fixed128 out;
	};
	const Case cases[] = {
		{ 1e19, MAX },
		{ -1e19, MIN },
		{ 9223372036854775808.0, MAX },
		{ -9223372036854775808.0, MIN },
		{ INFINITY, MAX },
		{ -INFINITY, MIN },
		{ NAN, fx(0, 0) },
		{ std::ldexp(1.0, -70), fx(0, 0) },
		{ -std::ldexp(1.0, -70), fx(0, 0) },
	};
	for (const Case &c : cases) {
		const Fixed128 got = fixed_from_double(c.in);
		EXPECT_EQ(fixed_compare(got, c.out), 0) << c.in;
	}
	EXPECT_EQ(fixed_to_double(MIN), -9223372036854775808.0);
	EXPECT_EQ(fixed_to_int(fixed_from_double(-2.5)), -2);
	EXPECT_EQ(fixed_to_int(fixed_from_double(2.5)), 2);
	EXPECT_EQ(fixed_to_int(fixed_from_int(-3)), -3);
}

TEST(Fixed128, TextReading) {
	struct Case {
		const char *in;
		int64_t whole;
		uint64_t frac;
		size_t end;
	};
	const Case cases[] = {
		{ "  -1.5", -2, HALF, 6 },
		{ "0x1.8", 1, HALF, 5 },
		{ "0X1.8", 1, HALF, 5 },
		{ "0.1", 0, UINT64_MAX / 10, 3 },
		{ "+42xyz", 42, 0, 3 },
		{ "\t\n\v\r 7", 7, 0, 6 },
		{ "\f7", 0, 0, 0 },
		{ "abc", 0, 0, 0 },
		{ "", 0, 0, 0 },
		{ "3.", 3, 0, 2 },
		{ "0xff", 255, 0, 4 },
		// Integer digits wrap modulo 2^64 and then read as the signed word.
		{ "18446744073709551617", 1, 0, 20 },
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		const Fixed128 f = fixed_from_text(c.in, &end);
		EXPECT_EQ(f.whole, c.whole) << c.in;
		EXPECT_EQ(f.frac, c.frac) << c.in;
		EXPECT_EQ(static_cast<size_t>(end - c.in), c.end) << c.in;
	}
	// Rounded down: 1/3 is never reached from above.
	EXPECT_EQ(fixed_from_text("0.333333333333333333333333333333").frac, UINT64_MAX / 3);
}

TEST(Fixed128, MultiplicationRoundsHalvesAwayFromZero) {
	const Fixed128 ulp = fx(0, 1);
	const Fixed128 half = fixed_from_double(0.5);
	expect_fixed(fixed_mul(ulp, half), 0, 1);
	expect_fixed(fixed_mul(fixed_negate(ulp), half), -1, UINT64_MAX);
	expect_fixed(fixed_mul(fixed_from_int(-3), fixed_from_double(2.5)), -8, HALF);
	// Wraps silently past the range.
	expect_fixed(fixed_mul(fixed_from_int(int64_t(1) << 62), fixed_from_int(4)), 0, 0);

	// Products of 32.32 values are exact: compare with the 128-bit product.
	std::mt19937_64 rng(11);
	for (int i = 0; i < 5000; i++) {
		const int64_t a = static_cast<int64_t>(rng()) >> 1;
		const int64_t b = static_cast<int64_t>(rng()) >> 1;
		const Fixed128 fa = from_raw(static_cast<u128>(static_cast<__int128>(a) << 32));
		const Fixed128 fb = from_raw(static_cast<u128>(static_cast<__int128>(b) << 32));
		const __int128 expected = static_cast<__int128>(a) * b;
		EXPECT_TRUE(raw(fixed_mul(fa, fb)) == static_cast<u128>(expected)) << a << " * " << b;
	}
}

TEST(Fixed128, DivisionTruncatesAndSaturates) {
	expect_fixed(fixed_div(fixed_from_int(1), fixed_from_int(0)), INT64_MAX, UINT64_MAX);
	expect_fixed(fixed_div(fixed_from_int(-1), fixed_from_int(0)), INT64_MIN, 0);
	const Fixed128 third = fixed_div(fixed_from_int(1), fixed_from_int(3));
	expect_fixed(third, 0, UINT64_MAX / 3);
	EXPECT_EQ(fixed_compare(fixed_div(fixed_from_int(-1), fixed_from_int(3)), fixed_negate(third)), 0);
	// A quotient beyond the range saturates, negated for a negative quotient.
	const Fixed128 tiny = fx(0, 1);
	EXPECT_EQ(fixed_compare(fixed_div(fixed_from_int(2), tiny), MAX), 0);
	EXPECT_EQ(fixed_compare(fixed_div(fixed_from_int(-2), tiny), fixed_negate(MAX)), 0);
	EXPECT_EQ(fixed_compare(fixed_div(MIN, fixed_from_int(1)), fixed_negate(MAX)), 0);
	expect_fixed(fixed_div(fixed_from_double(7.5), fixed_from_double(2.5)), 3, 0);

	// Narrow divisors take the word-by-word path, wide ones the bit loop:
	// scaling both operands by 2^k must not change the quotient.
	std::mt19937_64 rng(5);
	for (int i = 0; i < 2000; i++) {
		const u128 a = rng() >> 8;
		const u128 b = (rng() >> 8) | 1;
		const int k = 16 + static_cast<int>(rng() % 40);
		const Fixed128 q1 = fixed_div(from_raw(a), from_raw(b));
		const Fixed128 q2 = fixed_div(from_raw(a << k), from_raw(b << k));
		EXPECT_EQ(fixed_compare(q1, q2), 0);
		// floor(a * 2^64 / b) checked through its defining inequality.
		const u128 q = raw(q1);
		if (q != raw(MAX)) {
			const u128 lo = a << 64;
			EXPECT_TRUE(q * b <= lo && lo - q * b < b);
		}
	}
}

TEST(Fixed128, RemainderHasTheSignOfTheDividend) {
	const double cases[][3] = {
		{ 7.5, 2, 1.5 },
		{ -7.5, 2, -1.5 },
		{ 7.5, -2, 1.5 },
		{ -7.5, -2, -1.5 },
		{ 1, 0.75, 0.25 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(fixed_to_double(fixed_mod(fixed_from_double(c[0]), fixed_from_double(c[1]))), c[2]) << c[0] << " % " << c[1];
	}
	EXPECT_EQ(fixed_compare(fixed_mod(fixed_from_int(1), fixed_from_int(0)), MAX), 0);
	EXPECT_EQ(fixed_compare(fixed_mod(fixed_from_int(-1), fixed_from_int(0)), MIN), 0);
}

TEST(Fixed128, WrappingArithmeticAndBits) {
	EXPECT_EQ(fixed_compare(fixed_negate(MIN), MIN), 0);
	EXPECT_EQ(fixed_compare(fixed_add(MAX, fx(0, 1)), MIN), 0);
	EXPECT_EQ(fixed_compare(fixed_sub(MIN, fx(0, 1)), MAX), 0);
	expect_fixed(fixed_add(fx(0, UINT64_MAX), fx(0, 1)), 1, 0);
	expect_fixed(fixed_sub(fx(0, 0), fx(0, 1)), -1, UINT64_MAX);
	expect_fixed(fixed_abs(fixed_from_double(-0.25)), 0, uint64_t(1) << 62);
	expect_fixed(fixed_negative_abs(fixed_from_double(0.25)), -1, 3 * (uint64_t(1) << 62));
	expect_fixed(fixed_negative_abs(fixed_from_double(-0.25)), -1, 3 * (uint64_t(1) << 62));
	expect_fixed(fixed_not(fx(0, 0)), -1, UINT64_MAX);
	expect_fixed(fixed_and(fx(6, 5), fx(3, 4)), 2, 4);
	expect_fixed(fixed_or(fx(6, 5), fx(3, 4)), 7, 5);
	expect_fixed(fixed_xor(fx(6, 5), fx(3, 4)), 5, 1);
	expect_fixed(fixed_shift_left(fx(0, HALF), 1), 1, 0);
	expect_fixed(fixed_shift_left(fx(0, 1), 128 + 64), 1, 0);
	expect_fixed(fixed_shift_left(fx(1, 0), -64), 0, 0); // -64 is 64 modulo 128
	expect_fixed(fixed_shift_right(fx(-1, 0), 64), 0, UINT64_MAX);
	expect_fixed(fixed_shift_right_arithmetic(fx(-1, 0), 64), -1, UINT64_MAX);
	expect_fixed(fixed_shift_right_arithmetic(fx(-2, 0), 1), -1, 0);
	expect_fixed(fixed_shift_right_arithmetic(fx(4, 0), 1), 2, 0);
	expect_fixed(fixed_shift_right_arithmetic(fx(-4, 7), 0), -4, 7);
}

TEST(Fixed128, ComparisonAndRounding) {
	EXPECT_EQ(fixed_compare(fixed_from_double(-0.5), fixed_from_double(0.25)), -1);
	EXPECT_EQ(fixed_compare(fixed_from_double(0.25), fixed_from_double(-0.5)), 1);
	EXPECT_EQ(fixed_compare(fixed_from_double(0.75), fixed_from_double(0.75)), 0);
	EXPECT_TRUE(fixed_is_negative(fixed_from_double(-0.25)));
	EXPECT_FALSE(fixed_is_negative(fixed_from_int(0)));
	EXPECT_EQ(fixed_to_double(fixed_min(fixed_from_double(-0.5), fixed_from_double(0.25))), -0.5);
	EXPECT_EQ(fixed_to_double(fixed_max(fixed_from_double(-0.5), fixed_from_double(0.25))), 0.25);

	struct Case {
		double in, floor, ceil, round;
	};
	const Case cases[] = {
		{ 2.5, 2, 3, 3 },
		{ -2.5, -3, -2, -3 },
		{ -2.25, -3, -2, -2 },
		{ -2.75, -3, -2, -3 },
		{ -0.25, -1, 0, 0 },
		{ 2.25, 2, 3, 2 },
		{ 4, 4, 4, 4 },
	};
	for (const Case &c : cases) {
		const Fixed128 f = fixed_from_double(c.in);
		EXPECT_EQ(fixed_to_double(fixed_floor(f)), c.floor) << c.in;
		EXPECT_EQ(fixed_to_double(fixed_ceil(f)), c.ceil) << c.in;
		EXPECT_EQ(fixed_to_double(fixed_round(f)), c.round) << c.in;
	}
}

TEST(Fixed128, SquareRoots) {
	expect_fixed(fixed_sqrt(fixed_from_int(4)), 2, 0);
	EXPECT_EQ(fixed_compare(fixed_sqrt(fixed_from_int(-1)), MIN), 0);
	EXPECT_EQ(fixed_compare(fixed_rsqrt(fixed_from_int(-1)), MIN), 0);
	expect_fixed(fixed_sqrt(fixed_from_int(0)), 0, 0);
	expect_fixed(fixed_rsqrt(fixed_from_int(0)), 0, 0);
	const double values[] = { 2, 3, 10, 0.25, 0.001, 12345.678, 1e12, 4e18 };
	for (double v : values) {
		const double s = fixed_to_double(fixed_sqrt(fixed_from_double(v)));
		EXPECT_NEAR(s, std::sqrt(v), std::sqrt(v) * 1e-12) << v;
	}
	const double rvalues[] = { 1, 2, 4, 0.25, 10 };
	for (double v : rvalues) {
		const double r = fixed_to_double(fixed_rsqrt(fixed_from_double(v)));
		EXPECT_NEAR(r, 1 / std::sqrt(v), 1e-6) << v;
	}
}

TEST(Fixed128, TextWriting) {
	const Fixed128 third = fixed_div(fixed_from_int(1), fixed_from_int(3));
	const Fixed128 two_thirds = fixed_div(fixed_from_int(2), fixed_from_int(3));
	EXPECT_EQ(text(fixed_from_double(-1.5)), "-1.5");
	EXPECT_EQ(text(fixed_from_int(3)), "3");
	EXPECT_EQ(text(fixed_from_int(0)), "0");
	EXPECT_EQ(text(MIN), "-9223372036854775808");
	EXPECT_EQ(text(fixed_from_double(0.25)), "0.25");
	// Shortest form stops after 20 digits and rounds what is left.
	EXPECT_EQ(text(third), "0.33333333333333333332");
	EXPECT_EQ(text(two_thirds), "0.66666666666666666663");
	EXPECT_EQ(text(fx(0, 1)), "0.00000000000000000005");
	EXPECT_EQ(text(fx(0, UINT64_MAX)), "0.99999999999999999995");
	// Rounding carries through the nines into the integer part.
	EXPECT_EQ(text(fx(0, UINT64_MAX), ".3"), "1.000");

	struct Case {
		Fixed128 value;
		const char *format;
		const char *out;
	};
	const Case cases[] = {
		{ third, "%.2f", "0.33" },
		{ two_thirds, ".2", "0.67" },
		{ fixed_from_double(2.5), ".0", "3" },
		{ fixed_from_double(9.996), ".2", "10.00" },
		{ fixed_from_double(-9.996), ".2", "-10.00" },
		{ fixed_from_int(3), "#", "3." },
		{ fixed_from_double(1.5), "+", "+1.5" },
		{ fixed_from_double(1.5), " ", " 1.5" },
		{ fixed_from_double(-1.5), "+", "-1.5" },
		{ fixed_from_double(1.5), "8", "     1.5" },
		{ fixed_from_double(-1.5), "08", "-00001.5" },
		{ fixed_from_double(-1.5), "-8", "-1.5    " },
		{ fixed_from_double(-1.5), "-08", "-1.5    " },
		{ fixed_from_double(1.5), "+08.3", "+001.500" },
		{ fixed_from_double(1.5), "%0+8.3", "+001.500" },
		// A blank after '+' ends the reading: '+', no width, shortest digits.
		{ fixed_from_double(1.5), "+ 8.3", "+1.5" },
		{ fixed_from_double(1.5), ".3", "1.500" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(c.value, c.format), c.out) << c.format;
	}
	// Beyond 107 computed digits the rest of the precision is zeros.
	EXPECT_EQ(text(fixed_from_double(0.5), ".110"), "0.5" + std::string(109, '0'));
}

TEST(Fixed128, TextWritingTruncatesToTheBuffer) {
	char buf[4] = { 'x', 'x', 'x', 'x' };
	EXPECT_EQ(fixed_to_text(fixed_from_double(-123.5), buf, sizeof(buf)), 6);
	EXPECT_STREQ(buf, "-12");
	char one[1] = { 'x' };
	EXPECT_EQ(fixed_to_text(fixed_from_int(7), one, 1), 1);
	EXPECT_EQ(one[0], 0);
	EXPECT_EQ(fixed_to_text(fixed_from_int(7), nullptr, 0), 1);
}

TEST(Fixed128, TextRoundTrip) {
	std::mt19937_64 rng(3);
	for (int i = 0; i < 1000; i++) {
		// Twenty digits of a 64-bit fraction read back within one unit.
		const Fixed128 f = fx(static_cast<int64_t>(rng()) >> 20, rng());
		const Fixed128 back = fixed_from_text(text(f).c_str());
		const u128 d = raw(back) > raw(f) ? raw(back) - raw(f) : raw(f) - raw(back);
		EXPECT_TRUE(d <= 1) << text(f);
	}
}

} // namespace
