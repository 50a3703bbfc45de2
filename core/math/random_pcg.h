// The engine's seeded random generator: a PCG32 stream plus the seed it was
// started from, with the derived draws (unit floats, normal values, ranges,
// weighted indices).
//
// A RandomPCG is a plain value of four 64-bit words; copying it copies the
// sequence. `get_seed` always answers the starting seed, never the current
// state. Nothing is locked: a generator must not be drawn from by two threads
// at once. Every draw is a few integer steps and allocates nothing.
#pragma once

#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "thirdparty/misc/pcg.h"

class RandomPCG {
	pcg32_random_t pcg;
	uint64_t start_seed;
	// The stream value seeding passes on; PCG32 makes it odd.
	uint64_t stream_inc;

public:
	static constexpr uint64_t DEFAULT_SEED = 0xa7323897838d73dbULL;
	static constexpr uint64_t DEFAULT_INC = 0x14057b7ef767814fULL;

	constexpr RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC) :
			start_seed(p_seed), stream_inc(p_inc) {
		seed(p_seed);
	}

	// Reseeds from the clock and the current state; the stream stays. Needs
	// the OS object.
	void randomize();
	// Restarts the current stream at p_seed.
	constexpr void seed(uint64_t p_seed) {
		start_seed = p_seed;
		pcg32_seed(&pcg, start_seed, stream_inc);
	}
	uint64_t get_seed() const { return start_seed; }

	// The LCG state word alone; the seed and the stream stay.
	void set_state(uint64_t p_state) { pcg.state = p_state; }
	uint64_t get_state() const { return pcg.state; }

	uint32_t rand() { return pcg32_next(&pcg); }
	// A value in [0, p_bound); p_bound must not be 0.
	uint32_t rand(uint32_t p_bound) { return pcg32_bounded(&pcg, p_bound); }

	// Uniform in [0, 1]: the exponent is drawn geometrically from one number
	// and the significand from the next ones, so every representable value in
	// range can come out. 1.0 is reachable through rounding.
	double randd();
	float randf();

	// Normally distributed (the cosine form of the two-uniform transform).
	double randfn(double p_mean, double p_deviation);
	float randfn(float p_mean, float p_deviation);

	// Uniform between the bounds, which need not be ordered.
	double random(double p_from, double p_to) { return (p_to - p_from) * randd() + p_from; }
	float random(float p_from, float p_to) { return (p_to - p_from) * randf() + p_from; }
	// Uniform integer with both bounds included, in either order; equal bounds
	// draw nothing.
	int random(int p_from, int p_to);

	// An index chosen with probability proportional to its weight, or -1 when
	// no weight is positive (or, with a report, when there are no weights).
	int64_t rand_weighted(const Vector<float> &p_weights);
};
