#include "thirdparty/misc/fixed128.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

Fixed128 fx(double p_v) {
	return fixed_from_double(p_v);
}

} // namespace

TEST(Fixed128Arithmetic, Conversions) {
	const Fixed128 q = fx(-0.25);
	EXPECT_EQ(q.whole, -1);
	EXPECT_EQ(q.frac, 3 * (uint64_t(1) << 62));
	EXPECT_EQ(fixed_to_double(q), -0.25);
	EXPECT_EQ(fx(1e19).whole, INT64_MAX);
	EXPECT_EQ(fx(1e19).frac, ~uint64_t(0));
	EXPECT_EQ(fx(-1e19).whole, INT64_MIN);
	EXPECT_EQ(fx(-1e19).frac, 0u);
	EXPECT_EQ(fx(NAN).whole, 0);
	EXPECT_EQ(fixed_to_double(fixed_from_int(-7)), -7.0);
	for (double v : { 0.0, 1.5, -1.5, 123456.789, -0.0001220703125, 1e15 }) {
		EXPECT_EQ(fixed_to_double(fx(v)), v) << v;
	}
}

TEST(Fixed128Arithmetic, ArithmeticEdgeCases) {
	const Fixed128 tiny = { 1, 0 };
	const Fixed128 minus_tiny = fixed_negate(tiny);
	EXPECT_EQ(fixed_compare(fixed_mul(tiny, fx(0.5)), tiny), 0); // Half rounds up.
	EXPECT_EQ(fixed_compare(fixed_mul(minus_tiny, fx(0.5)), minus_tiny), 0);

	const Fixed128 max = fixed_div(fx(1), fx(0));
	EXPECT_EQ(max.whole, INT64_MAX);
	EXPECT_EQ(max.frac, ~uint64_t(0));
	EXPECT_EQ(fixed_div(fx(-1), fx(0)).whole, INT64_MIN);
	const Fixed128 third = fixed_div(fx(1), fx(3));
	EXPECT_EQ(third.whole, 0);
	EXPECT_EQ(third.frac, ~uint64_t(0) / 3);
	EXPECT_EQ(fixed_compare(fixed_div(fx(-1), fx(3)), fixed_negate(third)), 0);
	// Quotient beyond the range saturates.
	EXPECT_EQ(fixed_div(fx(1e18), fx(1e-3)).whole, INT64_MAX);

	EXPECT_EQ(fixed_compare(fx(-0.5), fx(0.25)), -1);
	EXPECT_EQ(fixed_compare(fx(0.25), fx(0.25)), 0);
	EXPECT_EQ(fixed_compare(fixed_add(fx(0.75), fx(-1.25)), fx(-0.5)), 0);
	EXPECT_EQ(fixed_compare(fixed_sub(fx(0.75), fx(1.25)), fx(-0.5)), 0);
	// Addition wraps.
	EXPECT_EQ(fixed_add(max, tiny).whole, INT64_MIN);
}

// Against long double on random operands that stay well within range.
TEST(Fixed128Arithmetic, MatchesLongDouble) {
	std::mt19937_64 rng(11);
	std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
	for (int i = 0; i < 2000; i++) {
		const double a = dist(rng), b = dist(rng);
		EXPECT_NEAR(fixed_to_double(fixed_mul(fx(a), fx(b))), double((long double)a * b), 1e-9 * std::fabs(a * b) + 1e-15);
		if (b != 0) {
			EXPECT_NEAR(fixed_to_double(fixed_div(fx(a), fx(b))), double((long double)a / b), 1e-12 * std::fabs(a / b) + 1e-15);
		}
	}
}
