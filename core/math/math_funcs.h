// Scalar math of the engine: the component rules the vector and colour types
// share (approximate comparison, rounding, positive remainder, snapping,
// interpolation), the step and easing helpers, the hash-table prime sizes, and
// the process-wide random generator behind Math::rand and its wrappers.
//
// Float forms compute in single precision unless a comment says otherwise; the
// evaluation order is fixed so results are the same on every build (the build
// forbids contracting a multiply and an add). Nothing here allocates.
//
// Threads: the scalar functions are pure. The process-wide generator is not
// locked, so only one thread may draw from it at a time.
#pragma once

#include "core/math/math_defs.h"
#include "core/typedefs.h"

#include <cfloat>
#include <cmath>

class RandomPCG;

namespace Math {

// The process-wide generator, seeded with the default seed and stream during
// static initialisation, so its sequence is the same on every run until seeded.
extern RandomPCG default_rand;

_FORCE_INLINE_ bool is_nan(float p_val) { return std::isnan(p_val); }
_FORCE_INLINE_ bool is_nan(double p_val) { return std::isnan(p_val); }

// Equal, or closer than max(CMP_EPSILON, CMP_EPSILON * |a|). The tolerance
// follows a alone, so the test is not symmetric for large values.
_FORCE_INLINE_ bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true; // Also equal infinities.
	}
	float tolerance = static_cast<float>(CMP_EPSILON) * std::fabs(p_a);
	if (tolerance < static_cast<float>(CMP_EPSILON)) {
		tolerance = static_cast<float>(CMP_EPSILON);
	}
	return std::fabs(p_a - p_b) < tolerance;
}

_FORCE_INLINE_ bool is_zero_approx(float p_val) {
	return std::fabs(p_val) < static_cast<float>(CMP_EPSILON);
}

// Exact equality in which two NaNs are the same value.
_FORCE_INLINE_ bool is_same(float p_a, float p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

// Magnitude at most the largest float: NaN and the infinities fail.
_FORCE_INLINE_ bool is_finite(float p_val) {
	return std::fabs(p_val) <= FLT_MAX;
}

// Remainder with the sign of the modulus; -0 comes out as +0. A zero modulus
// or an infinite value gives NaN.
_FORCE_INLINE_ float fposmod(float p_x, float p_y) {
	float value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}

// 1, -1, or 0 (zero of either sign and NaN give +0).
_FORCE_INLINE_ float sign(float p_val) {
	return p_val > 0 ? 1.0f : (p_val < 0 ? -1.0f : 0.0f);
}

// from + (to - from) * weight, evaluated as (to - from) * weight + from;
// the weight is not clamped.
_FORCE_INLINE_ float lerp(float p_from, float p_to, float p_weight) {
	return (p_to - p_from) * p_weight + p_from;
}

// Interpolates angles along the shorter way round.
_FORCE_INLINE_ float lerp_angle(float p_from, float p_to, float p_weight) {
	const float tau = static_cast<float>(Math_TAU);
	const float difference = std::fmod(p_to - p_from, tau);
	const float distance = std::fmod(2.0f * difference, tau) - difference;
	return p_from + distance * p_weight;
}

// Catmull-Rom through p_pre, p_from, p_to, p_post at p_weight in [0, 1].
_FORCE_INLINE_ float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
	const float w2 = p_weight * p_weight;
	const float w3 = p_weight * p_weight * p_weight;
	return 0.5f * (2.0f * p_from + (p_to - p_pre) * p_weight + (2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * w2 + (3.0f * p_from - p_pre - 3.0f * p_to + p_post) * w3);
}

// The same four points placed at the times p_pre_t, 0, p_to_t and p_post_t
// (Barry-Goldman pyramid); a zero time span picks a fixed weight.
_FORCE_INLINE_ float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight, float p_to_t, float p_pre_t, float p_post_t) {
	const float t = p_to_t * p_weight + 0.0f;
	const float w1 = p_pre_t == 0 ? 0.0f : (t - p_pre_t) / (0.0f - p_pre_t);
	const float w2 = p_to_t == 0 ? 0.5f : t / p_to_t;
	const float w3 = p_post_t - p_to_t == 0 ? 1.0f : (t - p_to_t) / (p_post_t - p_to_t);
	const float w4 = p_to_t - p_pre_t == 0 ? 0.0f : (t - p_pre_t) / (p_to_t - p_pre_t);
	const float w5 = p_post_t == 0 ? 1.0f : t / p_post_t;
	const float a1 = lerp(p_pre, p_from, w1);
	const float a2 = lerp(p_from, p_to, w2);
	const float a3 = lerp(p_to, p_post, w3);
	const float b1 = lerp(a1, a2, w4);
	const float b2 = lerp(a2, a3, w5);
	return lerp(b1, b2, w2);
}

// Cubic Bezier from p_start through the two control points to p_end.
_FORCE_INLINE_ float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	const float u = 1.0f - p_t;
	const float u2 = u * u;
	const float u3 = u * u * u;
	const float t2 = p_t * p_t;
	const float t3 = p_t * p_t * p_t;
	return p_start * u3 + 3.0f * p_control_1 * u2 * p_t + 3.0f * p_control_2 * u * t2 + p_end * t3;
}

_FORCE_INLINE_ float bezier_derivative(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	const float u = 1.0f - p_t;
	const float u2 = u * u;
	const float t2 = p_t * p_t;
	return 3.0f * (p_control_1 - p_start) * u2 + 6.0f * (p_control_2 - p_control_1) * u * p_t + 3.0f * (p_end - p_control_2) * t2;
}

// Integer quotient and remainder that wrap like the other component
// arithmetic: the minimum divided by -1 is the minimum (remainder 0) instead
// of a trap. The divisor must not be 0.
_FORCE_INLINE_ int32_t wrapping_div(int32_t p_a, int32_t p_b) {
	return p_b == -1 ? wrapping_neg(p_a) : p_a / p_b;
}
_FORCE_INLINE_ int32_t wrapping_mod(int32_t p_a, int32_t p_b) {
	return p_b == -1 ? 0 : p_a % p_b;
}

// floor(value / step + 0.5) * step in double precision; a zero step (either
// sign) returns the value, a NaN step counts as non-zero. Halfway values go
// towards positive infinity.
double snapped(double p_value, double p_step);

// Number of decimals a step needs (0 to 9).
int step_decimals(double p_step);
// As step_decimals, but 16 for a zero, negative or tiny step.
int range_step_decimals(double p_step);

// The easing curve: x is limited to [0, 1]; c > 0 eases in (c >= 1) or out
// (c < 1), c < 0 eases in and out, c = 0 (or NaN) gives 0.
double ease(double p_x, double p_c);

// The smallest table prime above p_val, or 0 with an error report past the
// table's last prime (1610612741).
uint32_t larger_prime(uint32_t p_val);

// The process-wide generator.
void seed(uint64_t p_seed);
void randomize();
uint32_t rand();
// rand() as a float times 2^-32: 1.0 is reachable through rounding.
float randf();
double randfn(double p_mean, double p_deviation);
double random(double p_from, double p_to);
float random(float p_from, float p_to);
int random(int p_from, int p_to);

// One draw of a generator started at *r_seed with the default stream. The
// generator's state after the draw is written back, so calling again with the
// same variable continues the sequence; the same seed value always yields the
// same number.
uint32_t rand_from_seed(uint64_t *r_seed);

} // namespace Math
