#include "thirdparty/misc/pcg.h"

namespace {
constexpr uint64_t PCG32_MULTIPLIER = 6364136223846793005ULL;
} // namespace

uint32_t pcg32_next(pcg32_random_t *r_rng) {
	const uint64_t old = r_rng->state;
	r_rng->state = old * PCG32_MULTIPLIER + (r_rng->inc | 1);
	const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
	const uint32_t rot = static_cast<uint32_t>(old >> 59u);
	return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

void pcg32_seed(pcg32_random_t *r_rng, uint64_t p_initial_state, uint64_t p_sequence) {
	r_rng->state = 0U;
	r_rng->inc = (p_sequence << 1u) | 1u;
	pcg32_next(r_rng);
	r_rng->state += p_initial_state;
	pcg32_next(r_rng);
}

uint32_t pcg32_bounded(pcg32_random_t *r_rng, uint32_t p_bound) {
	// (2^32 - bound) % bound: the raw values below it would bias the remainder.
	const uint32_t threshold = (0u - p_bound) % p_bound;
	for (;;) {
		const uint32_t r = pcg32_next(r_rng);
		if (r >= threshold) {
			return r % p_bound;
		}
	}
}
