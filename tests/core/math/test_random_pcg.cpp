#include "core/math/random_pcg.h"

#include "core/math/math_funcs.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr uint64_t PCG_MULT = 6364136223846793005ULL;

// The stream increment a generator built with the default stream uses.
constexpr uint64_t DEFAULT_STREAM = (RandomPCG::DEFAULT_INC << 1u) | 1u;

// A state whose next raw output is p_out: the rotation bits (59..63) are 0 and
// bits 27..58 of state ^ (state >> 18) spell the output. p_low fills the free
// bits 0..26.
uint64_t state_with_output(uint32_t p_out, uint32_t p_low) {
	uint64_t s = 0;
	for (int i = 58; i >= 0; i--) {
		uint64_t bit;
		if (i >= 27) {
			const uint64_t above = i + 18 <= 58 ? (s >> (i + 18)) & 1u : 0u;
			bit = ((p_out >> (i - 27)) & 1u) ^ above;
		} else {
			bit = (p_low >> i) & 1u;
		}
		s |= bit << i;
	}
	return s;
}

uint64_t mult_inverse() {
	uint64_t x = PCG_MULT; // Correct to 3 bits; each step doubles that.
	for (int i = 0; i < 6; i++) {
		x *= 2 - PCG_MULT * x;
	}
	return x;
}

uint64_t previous_state(uint64_t p_state) {
	return (p_state - DEFAULT_STREAM) * mult_inverse();
}

// A generator whose next two raw outputs are "top bit set" and p_second.
RandomPCG generator_before(uint32_t p_second) {
	RandomPCG g;
	for (uint32_t low = 0;; low++) {
		g.set_state(previous_state(state_with_output(p_second, low)));
		RandomPCG probe = g;
		if (probe.rand() & 0x80000000u) {
			return g;
		}
	}
}

TEST(RandomPCG, SameSeedGivesSameSequenceAndSeedIsKept) {
	RandomPCG a(1234);
	RandomPCG b(1234);
	for (int i = 0; i < 50; i++) {
		ASSERT_EQ(a.rand(), b.rand());
	}
	EXPECT_EQ(a.get_seed(), 1234u);
	EXPECT_DOUBLE_EQ(a.randd(), b.randd());
	EXPECT_FLOAT_EQ(a.randf(), b.randf());

	// seed() restarts the same stream.
	RandomPCG c(99);
	const uint32_t first = c.rand();
	c.rand();
	c.seed(99);
	EXPECT_EQ(c.rand(), first);
	EXPECT_EQ(c.get_seed(), 99u);

	// Another stream with the same seed differs.
	RandomPCG d(1234, 7);
	RandomPCG e(1234);
	EXPECT_NE(d.rand(), e.rand());
}

TEST(RandomPCG, SeedingFollowsTheCoreSeedingOfItsStream) {
	RandomPCG g(42, 54);
	pcg32_random_t ref;
	pcg32_seed(&ref, 42, 54);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(g.rand(), pcg32_next(&ref));
	}
	// The default generator: default seed on the default stream.
	RandomPCG def;
	pcg32_seed(&ref, 0xa7323897838d73dbULL, 0x14057b7ef767814fULL);
	EXPECT_EQ(def.rand(), pcg32_next(&ref));
	EXPECT_EQ(def.get_seed(), 12047754176567800795ULL);
}

TEST(RandomPCG, StateRoundTripReplaysTheSequence) {
	RandomPCG g(5);
	g.rand();
	const uint64_t state = g.get_state();
	const uint32_t a = g.rand();
	const uint32_t b = g.rand();
	g.set_state(state);
	EXPECT_EQ(g.rand(), a);
	EXPECT_EQ(g.rand(), b);
	EXPECT_EQ(g.get_seed(), 5u); // set_state leaves the seed alone.
}

TEST(RandomPCG, UnitDrawsUseOneDrawWhenTheFirstIsZero) {
	RandomPCG g;
	g.set_state(0); // Output 0.
	EXPECT_EQ(g.randd(), 0.0);
	EXPECT_EQ(g.get_state(), DEFAULT_STREAM); // One step from 0.
	g.set_state(0);
	EXPECT_EQ(g.randf(), 0.0f);
	EXPECT_EQ(g.get_state(), DEFAULT_STREAM);
}

TEST(RandomPCG, UnitDrawsCountTheirDraws) {
	RandomPCG g(77);
	for (int i = 0; i < 20; i++) {
		RandomPCG probe = g;
		const bool zero = probe.rand() == 0;
		RandomPCG d = g;
		d.randd();
		RandomPCG steps = g;
		for (int k = 0; k < (zero ? 1 : 3); k++) {
			steps.rand();
		}
		EXPECT_EQ(d.get_state(), steps.get_state());
		RandomPCG f = g;
		f.randf();
		RandomPCG fsteps = g;
		for (int k = 0; k < (zero ? 1 : 2); k++) {
			fsteps.rand();
		}
		EXPECT_EQ(f.get_state(), fsteps.get_state());
		g.rand();
	}
}

TEST(RandomPCG, RandfIsTheScaledSignificandAndReachesOne) {
	// First draw with its top bit set (scale 2^-32), second all ones: the
	// significand rounds up to 2^32 and the result is exactly 1.
	RandomPCG g = generator_before(0xFFFFFFFFu);
	EXPECT_EQ(g.randf(), 1.0f);

	// Second draw 0: the significand is 0x80000001, which rounds to 2^31.
	g = generator_before(0u);
	EXPECT_EQ(g.randf(), 0.5f);

	// A smaller first draw halves the scale per leading zero bit.
	g = generator_before(0x12345678u);
	RandomPCG probe = g;
	const uint32_t p = probe.rand();
	const uint32_t m = probe.rand() | 0x80000001u;
	EXPECT_EQ(g.randf(), std::ldexp(static_cast<float>(m), -32 - __builtin_clz(p)));

	for (int i = 0; i < 1000; i++) {
		const float f = g.randf();
		ASSERT_GE(f, 0.0f);
		ASSERT_LE(f, 1.0f);
		const double d = g.randd();
		ASSERT_GE(d, 0.0);
		ASSERT_LE(d, 1.0);
	}
}

TEST(RandomPCG, IntegerRange) {
	RandomPCG g(3);
	// Equal bounds draw nothing.
	const uint64_t state = g.get_state();
	EXPECT_EQ(g.random(5, 5), 5);
	EXPECT_EQ(g.get_state(), state);

	// Reversed bounds, both included.
	std::set<int> seen;
	for (int i = 0; i < 500; i++) {
		const int v = g.random(9, 3);
		ASSERT_GE(v, 3);
		ASSERT_LE(v, 9);
		seen.insert(v);
	}
	EXPECT_EQ(seen.size(), 7u);

	// The full 32-bit range is one raw draw plus the lower bound, wrapping.
	RandomPCG copy = g;
	const uint32_t raw = copy.rand();
	EXPECT_EQ(g.random(INT_MIN, INT_MAX), static_cast<int>(raw + 0x80000000u));
	EXPECT_EQ(g.get_state(), copy.get_state());

	// A span one short of that uses the bounded draw.
	for (int i = 0; i < 100; i++) {
		const int v = g.random(INT_MIN + 1, INT_MAX);
		ASSERT_GT(v, INT_MIN);
	}
	std::set<int> neg;
	for (int i = 0; i < 200; i++) {
		neg.insert(g.random(-2, -1));
	}
	EXPECT_EQ(neg, (std::set<int>{ -2, -1 }));
}

TEST(RandomPCG, FloatRanges) {
	RandomPCG g(11);
	for (int i = 0; i < 500; i++) {
		const float f = g.random(2.0f, -3.0f);
		ASSERT_LE(f, 2.0f);
		ASSERT_GE(f, -3.0f);
		const double d = g.random(10.0, 20.0);
		ASSERT_GE(d, 10.0);
		ASSERT_LE(d, 20.0);
	}
	// (to - from) * randf + from.
	RandomPCG a(12);
	RandomPCG b(12);
	EXPECT_EQ(a.random(1.5f, 4.0f), (4.0f - 1.5f) * b.randf() + 1.5f);
}

TEST(RandomPCG, NormalDraws) {
	RandomPCG g(2024);
	// A deviation of 0 gives the mean exactly.
	EXPECT_EQ(g.randfn(3.5f, 0.0f), 3.5f);
	EXPECT_EQ(g.randfn(-2.25, 0.0), -2.25);

	// Moments of many draws.
	const int n = 20000;
	double sum = 0, sum2 = 0, fsum = 0, fsum2 = 0;
	for (int i = 0; i < n; i++) {
		const double d = g.randfn(0.0, 1.0);
		sum += d;
		sum2 += d * d;
		const float f = g.randfn(10.0f, 2.0f);
		fsum += f;
		fsum2 += (f - 10.0) * (f - 10.0);
	}
	EXPECT_NEAR(sum / n, 0.0, 0.05);
	EXPECT_NEAR(std::sqrt(sum2 / n), 1.0, 0.05);
	EXPECT_NEAR(fsum / n, 10.0, 0.1);
	EXPECT_NEAR(std::sqrt(fsum2 / n), 2.0, 0.1);

	// u1 is drawn before u2; both from the float draw in the float form.
	RandomPCG a(8);
	RandomPCG b(8);
	float u1 = b.randf();
	if (static_cast<double>(u1) < 1e-5) {
		u1 = static_cast<float>(static_cast<double>(u1) + 1e-5);
	}
	const float u2 = b.randf();
	const double expected = std::sqrt(-2.0 * std::log(u1)) * std::cos(u2 * 6.2831855f) * 1.5 + 0.25;
	EXPECT_EQ(a.randfn(0.25f, 1.5f), static_cast<float>(expected));
	EXPECT_EQ(a.get_state(), b.get_state());
}

TEST(RandomPCG, WeightedDraws) {
	RandomPCG g(6);
	for (int i = 0; i < 200; i++) {
		ASSERT_EQ(g.rand_weighted(Vector<float>{ 0.0f, 1.0f }), 1);
		ASSERT_EQ(g.rand_weighted(Vector<float>{ 1.0f }), 0);
		ASSERT_EQ(g.rand_weighted(Vector<float>{ 0.0f, 0.0f }), -1);
		ASSERT_EQ(g.rand_weighted(Vector<float>{ 0.0f, 0.0f, 0.0f }), -1);
	}
	// Proportions follow the weights.
	int counts[3] = {};
	for (int i = 0; i < 30000; i++) {
		counts[g.rand_weighted(Vector<float>{ 1.0f, 2.0f, 7.0f })]++;
	}
	EXPECT_NEAR(counts[0] / 30000.0, 0.1, 0.02);
	EXPECT_NEAR(counts[1] / 30000.0, 0.2, 0.02);
	EXPECT_NEAR(counts[2] / 30000.0, 0.7, 0.02);

	// Negative weights take part in the sum; the fallback picks the last
	// positive weight when the rest never drops below 0.
	EXPECT_EQ(g.rand_weighted(Vector<float>{ 1.0f, -5.0f }), 0);
	EXPECT_EQ(g.rand_weighted(Vector<float>{ 2.0f, -1.0f, 0.0f }), 0);
}

TEST(RandomPCG, RandomizeSeedsFromTheClockAndTheState) {
	TestOS *os = TestOS::get();
	const double saved_time = os->unix_time;
	os->unix_time = 1700000000.75; // Truncated to whole seconds.
	const uint64_t ticks = os->get_ticks_usec();

	RandomPCG g(5, 77);
	g.rand();
	const uint64_t state = g.get_state();
	g.randomize();
	const uint64_t expected = (1700000000ULL + ticks) * state + 0x14057b7ef767814fULL;
	EXPECT_EQ(g.get_seed(), expected);
	// The stream is kept: the same seed on the same stream replays it.
	RandomPCG same(expected, 77);
	EXPECT_EQ(g.rand(), same.rand());

	// Another state at the same moment gives another seed.
	RandomPCG h(6, 77);
	h.randomize();
	EXPECT_NE(h.get_seed(), expected);

	// The process-wide generator.
	const uint64_t global_state = Math::default_rand.get_state();
	Math::randomize();
	EXPECT_EQ(Math::default_rand.get_seed(), (1700000000ULL + ticks) * global_state + 0x14057b7ef767814fULL);
	Math::seed(RandomPCG::DEFAULT_SEED);
	os->unix_time = saved_time;
}

TEST(RandomPCG, WeightedDrawOfNothingReportsAndDrawsNothing) {
	RandomPCG g(6);
	const uint64_t state = g.get_state();
	ReportRecorder rec;
	EXPECT_EQ(g.rand_weighted(Vector<float>()), -1);
	EXPECT_EQ(g.get_state(), state);
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(rec.reports[0].message, "Weights array is empty.");
	EXPECT_EQ(rec.reports[0].function, "rand_weighted");
	EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/random_pcg");
}

} // namespace
