#include "core/math/random_pcg.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/math_defs.h"
#include "core/os/os.h"

#include <cmath>

double RandomPCG::randd() {
	const uint32_t proto_exp_offset = rand();
	if (unlikely(proto_exp_offset == 0)) {
		return 0;
	}
	// The high word is drawn before the low one.
	const uint64_t hi = rand();
	const uint64_t lo = rand();
	const uint64_t significand = (hi << 32) | lo | 0x8000000000000001ULL;
	return std::ldexp(static_cast<double>(significand), -64 - __builtin_clz(proto_exp_offset));
}

float RandomPCG::randf() {
	const uint32_t proto_exp_offset = rand();
	if (unlikely(proto_exp_offset == 0)) {
		return 0;
	}
	const uint32_t significand = rand() | 0x80000001U;
	return std::ldexp(static_cast<float>(significand), -32 - __builtin_clz(proto_exp_offset));
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
	double u1 = randd();
	if (u1 < CMP_EPSILON) {
		u1 += CMP_EPSILON; // The logarithm must never see 0.
	}
	const double u2 = randd();
	return std::sqrt(-2.0 * std::log(u1)) * std::cos(Math_TAU * u2) * p_deviation + p_mean;
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float u1 = randf();
	if (static_cast<double>(u1) < CMP_EPSILON) {
		u1 = static_cast<float>(static_cast<double>(u1) + CMP_EPSILON);
	}
	const float u2 = randf();
	const float ln_u1 = std::log(u1);
	const float cos_u2 = std::cos(u2 * static_cast<float>(Math_TAU));
	return static_cast<float>(std::sqrt(-2.0 * ln_u1) * cos_u2 * p_deviation + p_mean);
}

int RandomPCG::random(int p_from, int p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	const int lo = MIN(p_from, p_to);
	const int hi = MAX(p_from, p_to);
	const uint32_t diff = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
	if (diff == UINT32_MAX) {
		return wrapping_add(lo, static_cast<int>(rand()));
	}
	return static_cast<int>(static_cast<uint32_t>(lo) + rand(diff + 1));
}

void RandomPCG::randomize() {
	// The clock is read before the tick counter.
	const OS *os = OS::get_singleton();
	const uint64_t time = float_to_int<uint64_t>(os->get_unix_time());
	const uint64_t ticks = os->get_ticks_usec();
	seed((time + ticks) * pcg.state + DEFAULT_INC);
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	const int64_t count = p_weights.size();
	const float *weights = p_weights.ptr();
	float sum = 0.0f;
	for (int64_t i = 0; i < count; i++) {
		sum += weights[i];
	}
	float remaining = randf() * sum;
	for (int64_t i = 0; i < count; i++) {
		remaining -= weights[i];
		if (remaining < 0) {
			return i;
		}
	}
	// Rounding, or weights that never bring the rest below 0: fall back to the
	// last index that can be chosen at all.
	for (int64_t i = count - 1; i >= 0; i--) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
