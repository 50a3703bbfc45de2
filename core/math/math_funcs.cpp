#include "core/math/math_funcs.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/random_pcg.h"
#include "core/templates/hash_map.h"

namespace Math {

// Constant-initialised, so it is ready before any other static initialiser.
constinit RandomPCG default_rand(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);

double snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = std::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

int step_decimals(double p_step) {
	static const int MAXN = 10;
	static const double sd[MAXN] = {
		// Each just under a power of ten, so that a step such as 0.1, stored
		// slightly below its decimal value, still counts.
		0.9999,
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999,
	};

	const double abs = std::fabs(p_step);
	// Steps beyond the 32-bit range (and NaN) truncate to the minimum, which
	// leaves a large fraction and so 0 decimals.
	const double decs = abs - float_to_int<int32_t>(abs);
	for (int i = 0; i < MAXN; i++) {
		if (decs >= sd[i]) {
			return i;
		}
	}
	return 0;
}

int range_step_decimals(double p_step) {
	if (p_step < 0.0000000000001) {
		return 16; // The most decimals number text writes.
	}
	return step_decimals(p_step);
}

double ease(double p_x, double p_c) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_c > 0) {
		if (p_c < 1.0) {
			return 1.0 - std::pow(1.0 - p_x, 1.0 / p_c);
		}
		return std::pow(p_x, p_c);
	}
	if (p_c < 0) {
		// Ease in and out.
		if (p_x < 0.5) {
			return std::pow(p_x * 2.0, -p_c) * 0.5;
		}
		return (1.0 - std::pow(1.0 - (p_x - 0.5) * 2.0, -p_c)) * 0.5 + 0.5;
	}
	return 0; // No ease (raw).
}

uint32_t larger_prime(uint32_t p_val) {
	// The same prime sequence as the hash tables' sizes.
	for (uint32_t idx = 0; idx < HASH_TABLE_SIZE_MAX; idx++) {
		if (hash_table_primes[idx] > p_val) {
			return hash_table_primes[idx];
		}
	}
	// Past the last prime, at the sequence's end mark.
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"primes[idx] == 0\" is true. Returning: 0");
	return 0;
}

void seed(uint64_t p_seed) {
	default_rand.seed(p_seed);
}

void randomize() {
	default_rand.randomize();
}

uint32_t rand() {
	return default_rand.rand();
}

float randf() {
	return static_cast<float>(rand()) * (1.0f / 4294967296.0f);
}

double randfn(double p_mean, double p_deviation) {
	return default_rand.randfn(p_mean, p_deviation);
}

double random(double p_from, double p_to) {
	return default_rand.random(p_from, p_to);
}

float random(float p_from, float p_to) {
	return default_rand.random(p_from, p_to);
}

int random(int p_from, int p_to) {
	return default_rand.random(p_from, p_to);
}

uint32_t rand_from_seed(uint64_t *r_seed) {
	RandomPCG rng(*r_seed, RandomPCG::DEFAULT_INC);
	const uint32_t r = rng.rand();
	// Writing back the starting seed would hand the caller the same number on
	// every call; the state after the draw continues the sequence instead.
	*r_seed = rng.get_state();
	return r;
}

} // namespace Math
