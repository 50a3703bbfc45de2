#include "thirdparty/misc/pcg.h"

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
