#include "thirdparty/misc/pcg.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t first_output(uint64_t p_initial_state, uint64_t p_sequence) {
	pcg32_random_t rng;
	pcg32_seed(&rng, p_initial_state, p_sequence);
	return pcg32_next(&rng);
}
// Seeding and stepping work at compile time, which lets generators built
// during static initialisation be constant-initialised.
static_assert(first_output(42u, 54u) == 0xa15c02b7u);

TEST(Pcg32, MatchesThePublishedReferenceSequence) {
	// The reference generator's demo output for initial state 42, sequence 54.
	pcg32_random_t rng;
	pcg32_seed(&rng, 42u, 54u);
	const uint32_t expected[] = { 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e };
	for (uint32_t e : expected) {
		EXPECT_EQ(pcg32_next(&rng), e);
	}
	EXPECT_EQ(rng.inc, (54u << 1u) | 1u);
}

TEST(Pcg32, StateZeroOutputsZeroAndStepsByTheIncrement) {
	pcg32_random_t rng;
	rng.state = 0;
	rng.inc = 7;
	EXPECT_EQ(pcg32_next(&rng), 0u);
	EXPECT_EQ(rng.state, 7u);
	// An even increment is used as if odd.
	rng.state = 0;
	rng.inc = 6;
	pcg32_next(&rng);
	EXPECT_EQ(rng.state, 7u);
}

TEST(Pcg32, BoundedStaysBelowTheBoundAndSkipsBiasedValues) {
	pcg32_random_t rng;
	pcg32_seed(&rng, 1, 1);
	for (uint32_t bound : { 1u, 2u, 3u, 7u, 1000u, 0x80000001u, 0xFFFFFFFFu }) {
		for (int i = 0; i < 200; i++) {
			EXPECT_LT(pcg32_bounded(&rng, bound), bound);
		}
	}

	// Bound 0x80000001: threshold (2^32 - b) % b = 0x7FFFFFFF, so raw values
	// below it are dropped and the draw takes more than one step. Replay the
	// raw stream to find how many steps the bounded draw used.
	const uint32_t bound = 0x80000001u;
	pcg32_seed(&rng, 5, 5);
	pcg32_random_t replay = rng;
	const uint32_t got = pcg32_bounded(&rng, bound);
	uint32_t raw;
	do {
		raw = pcg32_next(&replay);
	} while (raw < 0x7FFFFFFFu);
	EXPECT_EQ(got, raw % bound);
	EXPECT_EQ(rng.state, replay.state);
}

} // namespace
