#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float INFf = std::numeric_limits<float>::infinity();

TEST(MathFuncs, StepDecimals) {
	const struct {
		double step;
		int decimals;
	} cases[] = {
		{ 0.25, 1 }, { 0.01, 2 }, { 0.001, 3 }, { 1.0, 0 }, { 2.5, 1 }, { 0.1, 1 },
		{ -0.05, 2 }, { 0.0, 0 }, { 1e-9, 9 }, { 1e-12, 0 }, { 0.99995, 0 },
		{ 1e10, 0 }, { 1e10 + 0.5, 0 }, { NaN, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.decimals) << c.step;
	}
	EXPECT_EQ(Math::range_step_decimals(0.0), 16);
	EXPECT_EQ(Math::range_step_decimals(-1.0), 16);
	EXPECT_EQ(Math::range_step_decimals(1e-14), 16);
	EXPECT_EQ(Math::range_step_decimals(0.01), 2);
}

TEST(MathFuncs, Snapped) {
	const struct {
		double value, step, result;
	} cases[] = {
		{ 7, 5, 5 }, { 7.5, 5, 10 }, { -2.5, 1, -2 }, { 7, 0, 7 }, { 7, -0.0, 7 },
		{ 1.26, 0.5, 1.5 }, { -1.25, 0.5, -1.0 }, { 3, -2, 2 }, { 5, -2, 4 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Math::snapped(c.value, c.step), c.result) << c.value << " " << c.step;
	}
	EXPECT_TRUE(std::isnan(Math::snapped(1.0, NaN)));
}

TEST(MathFuncs, Ease) {
	const struct {
		double x, c, result;
	} cases[] = {
		{ 0.3, 0, 0 }, { 0.9, 0, 0 }, { 2, 1, 1 }, { -1, 1, 0 }, { 0.5, -2, 0.5 },
		{ 0.5, 2, 0.25 }, { 0.25, 0.5, 1 - 0.5625 }, { 0.25, -2, 0.125 }, { 0.75, -2, 0.875 },
		{ 0.5, NaN, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_DOUBLE_EQ(Math::ease(c.x, c.c), c.result) << c.x << " " << c.c;
	}
}

TEST(MathFuncs, LargerPrime) {
	const struct {
		uint32_t val, prime;
	} cases[] = {
		{ 0, 5 }, { 4, 5 }, { 5, 13 }, { 12, 13 }, { 13, 23 }, { 1000, 1543 },
		{ 805306457, 1610612741 }, { 1610612740, 1610612741 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Math::larger_prime(c.val), c.prime) << c.val;
	}
	for (uint32_t past : { 1610612741u, 0xFFFFFFFFu }) {
		ReportRecorder rec;
		EXPECT_EQ(Math::larger_prime(past), 0u);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Condition \"primes[idx] == 0\" is true. Returning: 0");
		EXPECT_EQ(rec.reports[0].function, "larger_prime");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/math_funcs");
	}
}

TEST(MathFuncs, ApproximateEqualityIsRelativeToTheFirstValue) {
	const struct {
		float a, b;
		bool equal;
	} cases[] = {
		{ 1.0f, 1.0f, true },
		{ 0.0f, 0.000009f, true },
		{ 0.0f, 0.00001f, false }, // Strict.
		{ 100000.0f, 100001.0f, false }, // Tolerance 1.0, difference 1.0.
		{ 100001.0f, 100000.0f, true }, // Tolerance 1.00001.
		{ INFf, INFf, true },
		{ INFf, -INFf, false },
		{ NaNf, NaNf, false },
		{ -0.0f, 0.0f, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.equal) << c.a << " " << c.b;
	}
	EXPECT_TRUE(Math::is_same(NaNf, NaNf));
	EXPECT_TRUE(Math::is_same(-0.0f, 0.0f));
	EXPECT_FALSE(Math::is_same(1.0f, NaNf));
	EXPECT_TRUE(Math::is_zero_approx(-0.000009f));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_FALSE(Math::is_zero_approx(NaNf));
	EXPECT_TRUE(Math::is_finite(3.4028235e38f));
	EXPECT_FALSE(Math::is_finite(INFf));
	EXPECT_FALSE(Math::is_finite(NaNf));
}

TEST(MathFuncs, PositiveRemainder) {
	const struct {
		float v, m, result;
	} cases[] = {
		{ -1, 5, 4 }, { -1, 3, 2 }, { 1, -3, -2 }, { 5, 3, 2 }, { 3, 3, 0 }, { -3, 3, 0 },
		{ -6, -3, 0 }, { 7.5f, 2, 1.5f },
	};
	for (const auto &c : cases) {
		const float r = Math::fposmod(c.v, c.m);
		EXPECT_EQ(r, c.result) << c.v << " " << c.m;
		EXPECT_FALSE(std::signbit(r) && r == 0) << "negative zero for " << c.v << " " << c.m;
	}
	EXPECT_TRUE(std::isnan(Math::fposmod(1, 0)));
	EXPECT_TRUE(std::isnan(Math::fposmod(INFf, 3)));
	EXPECT_TRUE(std::isnan(Math::fposmod(NaNf, 3)));
}

TEST(MathFuncs, Interpolation) {
	EXPECT_EQ(Math::lerp(2.0f, 4.0f, 0.5f), 3.0f);
	EXPECT_EQ(Math::lerp(2.0f, 4.0f, 2.0f), 6.0f); // Not clamped.
	// Catmull-Rom ends meet the inner points; a line stays a line.
	EXPECT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.0f), 1.0f);
	EXPECT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 1.0f), 2.0f);
	EXPECT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.5f), 1.5f);
	EXPECT_EQ(Math::cubic_interpolate(0.0f, 1.0f, 0.0f, 0.0f, 0.5f), 0.5625f);
	// With unit time steps the timed form agrees with the plain one at the ends
	// and in the middle for evenly spaced points.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.5f, 1.0f, -1.0f, 2.0f), 1.5f);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.0f, 1.0f, -1.0f, 2.0f), 1.0f);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 1.0f, 1.0f, -1.0f, 2.0f), 2.0f);
	// All times 0: the zero-span fallbacks give fixed weights and no NaN.
	const float z = Math::cubic_interpolate_in_time(1.0f, 3.0f, 0.0f, 5.0f, 0.5f, 0.0f, 0.0f, 0.0f);
	EXPECT_FALSE(std::isnan(z));
	EXPECT_EQ(z, 2.5f); // a1 = 0, a2 = 2, a3 = 5, b1 = 0, b2 = 5, lerp(0, 5, 0.5).

	EXPECT_EQ(Math::bezier_interpolate(0.0f, 1.0f, 2.0f, 3.0f, 0.5f), 1.5f);
	EXPECT_EQ(Math::bezier_interpolate(4.0f, 1.0f, 2.0f, 3.0f, 0.0f), 4.0f);
	EXPECT_EQ(Math::bezier_interpolate(4.0f, 1.0f, 2.0f, 3.0f, 1.0f), 3.0f);
	EXPECT_EQ(Math::bezier_derivative(0.0f, 1.0f, 2.0f, 3.0f, 0.5f), 3.0f);
	EXPECT_EQ(Math::bezier_derivative(0.0f, 1.0f, 1.0f, 0.0f, 0.0f), 3.0f);

	// Angles take the short way round.
	EXPECT_NEAR(Math::lerp_angle(0.1f, 6.2f, 0.5f), 0.1f + (6.2f - 6.2831853f - 0.1f) * 0.5f, 1e-5f);
	EXPECT_NEAR(Math::lerp_angle(0.0f, 1.0f, 0.5f), 0.5f, 1e-6f);
}

TEST(MathFuncs, ProcessWideGenerator) {
	Math::seed(77);
	const uint32_t a = Math::rand();
	const double r = Math::random(1.0, 2.0);
	Math::seed(77);
	EXPECT_EQ(Math::rand(), a);
	EXPECT_EQ(Math::random(1.0, 2.0), r);
	EXPECT_EQ(Math::default_rand.get_seed(), 77u);

	for (int i = 0; i < 200; i++) {
		const int v = Math::random(-3, 3);
		ASSERT_GE(v, -3);
		ASSERT_LE(v, 3);
		const float f = Math::randf();
		ASSERT_GE(f, 0.0f);
		ASSERT_LE(f, 1.0f);
	}

	// randf scales the raw draw: a draw at or above 0xFFFFFF80 rounds to 1.0.
	RandomPCG probe = Math::default_rand;
	const uint32_t raw = probe.rand();
	EXPECT_EQ(Math::randf(), static_cast<float>(raw) * (1.0f / 4294967296.0f));
	Math::default_rand.set_state(0);
	EXPECT_EQ(Math::randf(), 0.0f);
	Math::seed(RandomPCG::DEFAULT_SEED);
}

TEST(MathFuncs, RandFromSeedAdvancesTheCallersSeed) {
	uint64_t s1 = 1234;
	uint64_t s2 = 1234;
	const uint32_t a = Math::rand_from_seed(&s1);
	EXPECT_EQ(Math::rand_from_seed(&s2), a); // Same seed, same number.
	EXPECT_EQ(s1, s2);
	EXPECT_NE(s1, 1234u); // The seed moves on...
	const uint32_t b = Math::rand_from_seed(&s1);
	EXPECT_NE(a, b); // ...so the next call gives another number.

	RandomPCG ref(1234);
	EXPECT_EQ(a, ref.rand());

	// The process-wide generator is not touched.
	const uint64_t state = Math::default_rand.get_state();
	Math::rand_from_seed(&s1);
	EXPECT_EQ(Math::default_rand.get_state(), state);
}

} // namespace
