// PCG32: a 64-bit linear congruential state with the xorshift-high,
// random-rotation output step, giving 32 bits per step.
//
// The state pair is a plain value: copying it copies the sequence. `inc` is
// always odd once seeded. Nothing is locked; one state must not be stepped
// from two threads at once. Each step is one 64-bit multiply and add.
#pragma once

#include <cstdint>

struct pcg32_random_t {
	uint64_t state = 0;
	uint64_t inc = 0;
};

// The next 32-bit output; advances the state. Inline and constexpr so that
// generators seeded during static initialisation are constant-initialised.
constexpr uint32_t pcg32_next(pcg32_random_t *r_rng) {
	const uint64_t old = r_rng->state;
	r_rng->state = old * 6364136223846793005ULL + (r_rng->inc | 1);
	const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
	const uint32_t rot = static_cast<uint32_t>(old >> 59u);
	return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

// Starts the sequence `p_sequence` at position `p_initial_state`.
constexpr void pcg32_seed(pcg32_random_t *r_rng, uint64_t p_initial_state, uint64_t p_sequence) {
	r_rng->state = 0U;
	r_rng->inc = (p_sequence << 1u) | 1u;
	pcg32_next(r_rng);
	r_rng->state += p_initial_state;
	pcg32_next(r_rng);
}

// A value in [0, p_bound) without modulo bias; p_bound must not be 0.
uint32_t pcg32_bounded(pcg32_random_t *r_rng, uint32_t p_bound);
