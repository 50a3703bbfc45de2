// Bodies of the scalar math, typed math and random utility functions.
#include "core/variant/variant_utility.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"

#include <cmath>
#include <limits>

namespace {

// The stored decimal values; recomputing them from their formulas would
// change the last bit of some results.
constexpr double EPSILON = 0.00001;
constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double LN_TO_DB = 8.685889638065037;
constexpr double DB_TO_LN = 0.11512925464970228;
constexpr double MAX_FINITE = 1.7976931348623157e308;

// Tolerance follows the first value only; equal infinities match, NaN never.
bool approx_equal(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = EPSILON * std::fabs(p_a);
	if (tolerance < EPSILON) {
		tolerance = EPSILON;
	}
	return std::fabs(p_a - p_b) < tolerance;
}

double lerp_d(double p_from, double p_to, double p_weight) {
	return (p_to - p_from) * p_weight + p_from;
}

double cubic_d(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	const double w2 = p_weight * p_weight;
	const double w3 = w2 * p_weight;
	return 0.5 * ((p_from + p_from) + (p_to - p_pre) * p_weight + (2.0 * p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * w2 + (3.0 * p_from - p_pre - 3.0 * p_to + p_post) * w3);
}

double cubic_in_time_d(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	const double t = p_weight * p_to_t + 0.0;
	const double a1 = lerp_d(p_pre, p_from, p_pre_t != 0 ? (t - p_pre_t) / -p_pre_t : 0.0);
	const double a2 = lerp_d(p_from, p_to, p_to_t != 0 ? t / p_to_t : 0.5);
	const double a3 = lerp_d(p_to, p_post, p_post_t - p_to_t != 0 ? (t - p_to_t) / (p_post_t - p_to_t) : 1.0);
	const double b1 = lerp_d(a1, a2, p_to_t - p_pre_t != 0 ? (t - p_pre_t) / (p_to_t - p_pre_t) : 0.0);
	const double b2 = lerp_d(a2, a3, p_post_t != 0 ? t / p_post_t : 1.0);
	return lerp_d(b1, b2, p_to_t != 0 ? t / p_to_t : 0.5);
}

// Moves p_angle to within half a turn of p_reference.
double unwrap_angle(double p_angle, double p_reference) {
	const double diff = std::fmod(p_angle - p_reference, TAU);
	return p_reference + std::fmod(2.0 * diff, TAU) - diff;
}

// Remainder toward zero that never traps: x rem -1 is 0 for every x.
int64_t rem_wrapping(int64_t p_x, int64_t p_y) {
	return p_y == -1 ? 0 : p_x % p_y;
}

bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

bool is_component_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return true;
		default:
			return false;
	}
}

const char *X_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

Variant type_mismatch(Callable::CallError &r_error, int p_argument, Variant::Type p_expected, const Variant &p_result = Variant()) {
	r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
	return p_result;
}

enum class Rounding {
	FLOOR,
	CEIL,
	ROUND,
};

Variant round_components(const Variant &p_x, Rounding p_mode, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return p_x;
		case Variant::FLOAT: {
			const double x = p_x;
			return p_mode == Rounding::FLOOR ? std::floor(x) : (p_mode == Rounding::CEIL ? std::ceil(x) : std::round(x));
		}
		case Variant::VECTOR2: {
			const Vector2 v = p_x;
			return p_mode == Rounding::FLOOR ? v.floor() : (p_mode == Rounding::CEIL ? v.ceil() : v.round());
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_x;
			return p_mode == Rounding::FLOOR ? v.floor() : (p_mode == Rounding::CEIL ? v.ceil() : v.round());
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_x;
			return p_mode == Rounding::FLOOR ? v.floor() : (p_mode == Rounding::CEIL ? v.ceil() : v.round());
		}
		default:
			return type_mismatch(r_error, 0, Variant::NIL, String(X_MESSAGE));
	}
}

} // namespace

// --- Scalar math -------------------------------------------------------------------

double VariantUtilityFunctions::sin(double p_angle_rad) {
	return std::sin(p_angle_rad);
}
double VariantUtilityFunctions::cos(double p_angle_rad) {
	return std::cos(p_angle_rad);
}
double VariantUtilityFunctions::tan(double p_angle_rad) {
	return std::tan(p_angle_rad);
}
double VariantUtilityFunctions::sinh(double p_x) {
	return std::sinh(p_x);
}
double VariantUtilityFunctions::cosh(double p_x) {
	return std::cosh(p_x);
}
double VariantUtilityFunctions::tanh(double p_x) {
	return std::tanh(p_x);
}
double VariantUtilityFunctions::asin(double p_x) {
	return p_x < -1 ? -HALF_PI : (p_x > 1 ? HALF_PI : std::asin(p_x));
}
double VariantUtilityFunctions::acos(double p_x) {
	return p_x < -1 ? PI : (p_x > 1 ? 0.0 : std::acos(p_x));
}
double VariantUtilityFunctions::atan(double p_x) {
	return std::atan(p_x);
}
double VariantUtilityFunctions::atan2(double p_y, double p_x) {
	return std::atan2(p_y, p_x);
}
double VariantUtilityFunctions::asinh(double p_x) {
	return std::asinh(p_x);
}
double VariantUtilityFunctions::acosh(double p_x) {
	return p_x < 1 ? 0.0 : std::acosh(p_x);
}
double VariantUtilityFunctions::atanh(double p_x) {
	if (p_x <= -1) {
		return -std::numeric_limits<double>::infinity();
	}
	if (p_x >= 1) {
		return std::numeric_limits<double>::infinity();
	}
	return std::atanh(p_x);
}
double VariantUtilityFunctions::sqrt(double p_x) {
	return std::sqrt(p_x);
}
double VariantUtilityFunctions::fmod(double p_x, double p_y) {
	return std::fmod(p_x, p_y);
}
double VariantUtilityFunctions::fposmod(double p_x, double p_y) {
	double value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value + 0.0;
}
int64_t VariantUtilityFunctions::posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	int64_t value = rem_wrapping(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value = wrapping_add(value, p_y);
	}
	return value;
}
double VariantUtilityFunctions::floorf(double p_x) {
	return std::floor(p_x);
}
int64_t VariantUtilityFunctions::floori(double p_x) {
	return float_to_int<int64_t>(std::floor(p_x));
}
double VariantUtilityFunctions::ceilf(double p_x) {
	return std::ceil(p_x);
}
int64_t VariantUtilityFunctions::ceili(double p_x) {
	return float_to_int<int64_t>(std::ceil(p_x));
}
double VariantUtilityFunctions::roundf(double p_x) {
	return std::round(p_x);
}
int64_t VariantUtilityFunctions::roundi(double p_x) {
	return float_to_int<int64_t>(std::round(p_x));
}
double VariantUtilityFunctions::absf(double p_x) {
	return std::fabs(p_x);
}
int64_t VariantUtilityFunctions::absi(int64_t p_x) {
	return p_x < 0 ? wrapping_neg(p_x) : p_x;
}
double VariantUtilityFunctions::signf(double p_x) {
	return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0);
}
int64_t VariantUtilityFunctions::signi(int64_t p_x) {
	return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0);
}
double VariantUtilityFunctions::snappedf(double p_x, double p_step) {
	return Math::snapped(p_x, p_step);
}
int64_t VariantUtilityFunctions::snappedi(double p_x, int64_t p_step) {
	return float_to_int<int64_t>(Math::snapped(p_x, double(p_step)));
}
double VariantUtilityFunctions::pow(double p_base, double p_exp) {
	return std::pow(p_base, p_exp);
}
double VariantUtilityFunctions::log(double p_x) {
	return std::log(p_x);
}
double VariantUtilityFunctions::exp(double p_x) {
	return std::exp(p_x);
}
bool VariantUtilityFunctions::is_nan(double p_x) {
	return p_x != p_x;
}
bool VariantUtilityFunctions::is_inf(double p_x) {
	return std::fabs(p_x) > MAX_FINITE;
}
bool VariantUtilityFunctions::is_equal_approx(double p_a, double p_b) {
	return approx_equal(p_a, p_b);
}
bool VariantUtilityFunctions::is_zero_approx(double p_x) {
	return std::fabs(p_x) < EPSILON;
}
bool VariantUtilityFunctions::is_finite(double p_x) {
	return std::fabs(p_x) <= MAX_FINITE;
}

double VariantUtilityFunctions::ease(float p_x, float p_curve) {
	return Math::ease(double(p_x), double(p_curve));
}

int64_t VariantUtilityFunctions::step_decimals(float p_step) {
	static constexpr double THRESHOLDS[10] = {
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
	const float abs = std::fabs(p_step);
	const double decimals = double(abs) - double(float_to_int<int32_t>(abs));
	for (int i = 0; i < 10; i++) {
		if (decimals >= THRESHOLDS[i]) {
			return i;
		}
	}
	return 0;
}

double VariantUtilityFunctions::lerpf(double p_from, double p_to, double p_weight) {
	return lerp_d(p_from, p_to, p_weight);
}
double VariantUtilityFunctions::cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	return cubic_d(p_from, p_to, p_pre, p_post, p_weight);
}
double VariantUtilityFunctions::cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	const double from_rot = std::fmod(p_from, TAU);
	const double pre_rot = unwrap_angle(p_pre, from_rot);
	const double to_rot = unwrap_angle(p_to, from_rot);
	const double post_rot = unwrap_angle(p_post, to_rot);
	return cubic_d(from_rot, to_rot, pre_rot, post_rot, p_weight);
}
double VariantUtilityFunctions::cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	return cubic_in_time_d(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}
double VariantUtilityFunctions::cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	const double from_rot = std::fmod(p_from, TAU);
	const double pre_rot = unwrap_angle(p_pre, from_rot);
	const double to_rot = unwrap_angle(p_to, from_rot);
	const double post_rot = unwrap_angle(p_post, to_rot);
	return cubic_in_time_d(from_rot, to_rot, pre_rot, post_rot, p_weight, p_to_t, p_pre_t, p_post_t);
}
double VariantUtilityFunctions::bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double u = 1.0 - p_t;
	const double u2 = u * u;
	const double t2 = p_t * p_t;
	return p_start * u2 * u + p_control_1 * u2 * p_t * 3.0 + p_control_2 * u * t2 * 3.0 + p_end * t2 * p_t;
}
double VariantUtilityFunctions::bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double u = 1.0 - p_t;
	return (p_control_1 - p_start) * 3.0 * u * u + (p_control_2 - p_control_1) * 6.0 * u * p_t + (p_end - p_control_2) * 3.0 * p_t * p_t;
}
double VariantUtilityFunctions::angle_difference(double p_from, double p_to) {
	const double difference = std::fmod(p_to - p_from, TAU);
	return std::fmod(2.0 * difference, TAU) - difference;
}
double VariantUtilityFunctions::lerp_angle(double p_from, double p_to, double p_weight) {
	return angle_difference(p_from, p_to) * p_weight + p_from;
}
double VariantUtilityFunctions::inverse_lerp(double p_from, double p_to, double p_weight) {
	return (p_weight - p_from) / (p_to - p_from);
}
double VariantUtilityFunctions::remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
	return (p_value - p_istart) / (p_istop - p_istart) * (p_ostop - p_ostart) + p_ostart;
}
double VariantUtilityFunctions::smoothstep(double p_from, double p_to, double p_x) {
	if (p_from != p_to && !approx_equal(p_from, p_to)) {
		double s = (p_x - p_from) / (p_to - p_from);
		if (s < 0) {
			return 0;
		}
		s = 1.0 < s ? 1.0 : s;
		return (3.0 - (s + s)) * s * s;
	}
	if (p_to < p_from) {
		return p_x <= p_to ? 1.0 : 0.0;
	}
	return p_x <= p_from ? 0.0 : 1.0;
}
double VariantUtilityFunctions::move_toward(double p_from, double p_to, double p_delta) {
	const double diff = p_to - p_from;
	if (p_delta >= std::fabs(diff)) {
		return p_to;
	}
	const double step = diff > 0 ? p_delta : (diff < 0 ? -p_delta : p_delta * 0.0);
	return p_from + step;
}
double VariantUtilityFunctions::rotate_toward(double p_from, double p_to, double p_delta) {
	const double diff = angle_difference(p_from, p_to);
	const double magnitude = std::fabs(diff);
	double step;
	if (p_delta < magnitude - PI) {
		step = magnitude - PI;
	} else {
		step = magnitude < p_delta ? magnitude : p_delta;
	}
	return diff >= 0 ? p_from + step : p_from - step;
}
double VariantUtilityFunctions::deg_to_rad(double p_deg) {
	return p_deg * DEG_TO_RAD;
}
double VariantUtilityFunctions::rad_to_deg(double p_rad) {
	return p_rad * RAD_TO_DEG;
}
double VariantUtilityFunctions::linear_to_db(double p_linear) {
	return std::log(p_linear) * LN_TO_DB;
}
double VariantUtilityFunctions::db_to_linear(double p_db) {
	return std::exp(p_db * DB_TO_LN);
}

int64_t VariantUtilityFunctions::wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	const int64_t range = wrapping_sub(p_max, p_min);
	if (range == 0) {
		return p_min;
	}
	const int64_t shifted = rem_wrapping(wrapping_sub(p_value, p_min), range);
	return wrapping_add(p_min, rem_wrapping(wrapping_add(shifted, range), range));
}

double VariantUtilityFunctions::wrapf(double p_value, double p_min, double p_max) {
	const double range = p_max - p_min;
	if (std::fabs(range) < EPSILON) {
		return p_min;
	}
	const double result = p_value - range * std::floor((p_value - p_min) / range);
	if (approx_equal(result, p_max)) {
		return p_min;
	}
	return result;
}

int64_t VariantUtilityFunctions::maxi(int64_t p_a, int64_t p_b) {
	return p_b < p_a ? p_a : p_b;
}
double VariantUtilityFunctions::maxf(double p_a, double p_b) {
	return p_a > p_b ? p_a : p_b;
}
int64_t VariantUtilityFunctions::mini(int64_t p_a, int64_t p_b) {
	return p_a < p_b ? p_a : p_b;
}
double VariantUtilityFunctions::minf(double p_a, double p_b) {
	return p_a < p_b ? p_a : p_b;
}
int64_t VariantUtilityFunctions::clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}
double VariantUtilityFunctions::clampf(double p_value, double p_min, double p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}
int64_t VariantUtilityFunctions::nearest_po2(int64_t p_value) {
	uint64_t n = uint64_t(p_value) - 1;
	n |= n >> 1;
	n |= n >> 2;
	n |= n >> 4;
	n |= n >> 8;
	n |= n >> 16;
	n |= n >> 32;
	return int64_t(n + 1);
}
double VariantUtilityFunctions::pingpong(double p_value, double p_length) {
	if (p_length == 0) {
		return 0;
	}
	const double p = (p_value - p_length) / (p_length + p_length);
	return std::fabs((p - std::floor(p)) * p_length * 2.0 - p_length);
}

// --- Typed math ------------------------------------------------------------------------

Variant VariantUtilityFunctions::floor(const Variant &p_x, Callable::CallError &r_error) {
	return round_components(p_x, Rounding::FLOOR, r_error);
}
Variant VariantUtilityFunctions::ceil(const Variant &p_x, Callable::CallError &r_error) {
	return round_components(p_x, Rounding::CEIL, r_error);
}
Variant VariantUtilityFunctions::round(const Variant &p_x, Callable::CallError &r_error) {
	return round_components(p_x, Rounding::ROUND, r_error);
}

Variant VariantUtilityFunctions::abs(const Variant &p_x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT:
			return absi(int64_t(p_x));
		case Variant::FLOAT:
			return absf(double(p_x));
		case Variant::VECTOR2:
			return Vector2(p_x).abs();
		case Variant::VECTOR2I:
			return Vector2i(p_x).abs();
		case Variant::VECTOR3:
			return Vector3(p_x).abs();
		case Variant::VECTOR3I:
			return Vector3i(p_x).abs();
		case Variant::VECTOR4:
			return Vector4(p_x).abs();
		case Variant::VECTOR4I:
			return Vector4i(p_x).abs();
		default:
			return type_mismatch(r_error, 0, Variant::NIL, String(X_MESSAGE));
	}
}

Variant VariantUtilityFunctions::sign(const Variant &p_x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT:
			return signi(int64_t(p_x));
		case Variant::FLOAT:
			return signf(double(p_x));
		case Variant::VECTOR2:
			return Vector2(p_x).sign();
		case Variant::VECTOR2I:
			return Vector2i(p_x).sign();
		case Variant::VECTOR3:
			return Vector3(p_x).sign();
		case Variant::VECTOR3I:
			return Vector3i(p_x).sign();
		case Variant::VECTOR4:
			return Vector4(p_x).sign();
		case Variant::VECTOR4I:
			return Vector4i(p_x).sign();
		default:
			return type_mismatch(r_error, 0, Variant::NIL, String(X_MESSAGE));
	}
}

Variant VariantUtilityFunctions::snapped(const Variant &p_x, const Variant &p_step, Callable::CallError &r_error) {
	const Variant::Type x_type = p_x.get_type();
	if (!is_component_type(x_type)) {
		return type_mismatch(r_error, 0, Variant::NIL, String(X_MESSAGE));
	}
	const Variant::Type step_type = p_step.get_type();
	if (x_type != step_type && !(is_number(x_type) && is_number(step_type))) {
		if (!is_number(x_type)) {
			return type_mismatch(r_error, 1, x_type);
		}
		return type_mismatch(r_error, 1, Variant::NIL, String("Argument \"step\" must be \"int\" or \"float\"."));
	}
	r_error.error = Callable::CallError::CALL_OK;
	switch (step_type) {
		case Variant::INT:
			return float_to_int<int64_t>(Math::snapped(double(p_x), double(int64_t(p_step))));
		case Variant::FLOAT:
			return Math::snapped(double(p_x), double(p_step));
		case Variant::VECTOR2:
			return Vector2(p_x).snapped(Vector2(p_step));
		case Variant::VECTOR2I:
			return Vector2i(p_x).snapped(Vector2i(p_step));
		case Variant::VECTOR3:
			return Vector3(p_x).snapped(Vector3(p_step));
		case Variant::VECTOR3I:
			return Vector3i(p_x).snapped(Vector3i(p_step));
		case Variant::VECTOR4:
			return Vector4(p_x).snapped(Vector4(p_step));
		case Variant::VECTOR4I:
			return Vector4i(p_x).snapped(Vector4i(p_step));
		default:
			return Variant();
	}
}

Variant VariantUtilityFunctions::lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight, Callable::CallError &r_error) {
	const double weight = p_weight;
	const real_t w = real_t(weight);
	const Variant::Type type = p_from.get_type();
	switch (type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::COLOR:
		case Variant::QUATERNION:
		case Variant::BASIS:
		case Variant::TRANSFORM2D:
		case Variant::TRANSFORM3D:
			break;
		default:
			return type_mismatch(r_error, 0, Variant::NIL, String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\"."));
	}
	if (p_to.get_type() != type) {
		return type_mismatch(r_error, 1, type);
	}
	r_error.error = Callable::CallError::CALL_OK;
	switch (type) {
		case Variant::INT:
			return lerp_d(double(int64_t(p_from)), double(int64_t(p_to)), weight);
		case Variant::FLOAT:
			return lerp_d(double(p_from), double(p_to), weight);
		case Variant::VECTOR2:
			return Vector2(p_from).lerp(Vector2(p_to), w);
		case Variant::VECTOR3:
			return Vector3(p_from).lerp(Vector3(p_to), w);
		case Variant::VECTOR4:
			return Vector4(p_from).lerp(Vector4(p_to), w);
		case Variant::COLOR:
			return Color(p_from).lerp(Color(p_to), w);
		case Variant::QUATERNION:
			return Quaternion(p_from).slerp(Quaternion(p_to), w);
		case Variant::BASIS:
			return Basis(p_from).slerp(Basis(p_to), w);
		case Variant::TRANSFORM2D:
			return Transform2D(p_from).interpolate_with(Transform2D(p_to), w);
		case Variant::TRANSFORM3D:
			return Transform3D(p_from).interpolate_with(Transform3D(p_to), w);
		default:
			return Variant();
	}
}

Variant VariantUtilityFunctions::wrap(const Variant &p_value, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error) {
	const Variant::Type value_type = p_value.get_type();
	if (!is_number(value_type)) {
		return type_mismatch(r_error, 0, Variant::FLOAT);
	}
	if (!is_number(p_min.get_type())) {
		return type_mismatch(r_error, 1, value_type);
	}
	if (!is_number(p_max.get_type())) {
		return type_mismatch(r_error, 2, value_type);
	}
	r_error.error = Callable::CallError::CALL_OK;
	if (value_type == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
		// The whole 64 bits take part: narrowing the operands first would
		// wrap large values into another range.
		return wrapi(int64_t(p_value), int64_t(p_min), int64_t(p_max));
	}
	return wrapf(double(p_value), double(p_min), double(p_max));
}

namespace {

Variant pick_extreme(Variant::Operator p_op, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return Variant();
	}
	Variant base = *p_args[0];
	for (int i = 0; i < p_argcount; i++) {
		if (!is_number(p_args[i]->get_type())) {
			return type_mismatch(r_error, i, Variant::FLOAT);
		}
	}
	for (int i = 1; i < p_argcount; i++) {
		bool valid;
		Variant result;
		Variant::evaluate(p_op, base, *p_args[i], result, valid);
		if (!valid) {
			return type_mismatch(r_error, i, base.get_type());
		}
		if (result.booleanize()) {
			base = *p_args[i];
		}
	}
	r_error.error = Callable::CallError::CALL_OK;
	return base;
}

} // namespace

Variant VariantUtilityFunctions::max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return pick_extreme(Variant::OP_LESS, p_args, p_argcount, r_error);
}

Variant VariantUtilityFunctions::min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return pick_extreme(Variant::OP_GREATER, p_args, p_argcount, r_error);
}

Variant VariantUtilityFunctions::clamp(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error) {
	Variant value = p_x;
	Variant result;
	bool valid;
	Variant::evaluate(Variant::OP_LESS, value, p_min, result, valid);
	if (!valid) {
		return type_mismatch(r_error, 1, value.get_type());
	}
	if (result.booleanize()) {
		value = p_min;
	}
	Variant::evaluate(Variant::OP_GREATER, value, p_max, result, valid);
	if (!valid) {
		return type_mismatch(r_error, 2, value.get_type());
	}
	if (result.booleanize()) {
		value = p_max;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return value;
}

// --- Random numbers ---------------------------------------------------------------------

void VariantUtilityFunctions::randomize() {
	Math::randomize();
}

int64_t VariantUtilityFunctions::randi() {
	return int64_t(Math::rand());
}

double VariantUtilityFunctions::randf() {
	// Draws of 4294967168 and above round up to 2^32 in single precision;
	// they give the float just below 1 so the range stays half-open.
	const float value = float(Math::rand()) * (1.0f / 4294967296.0f);
	return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

int64_t VariantUtilityFunctions::randi_range(int64_t p_from, int64_t p_to) {
	constexpr int64_t I32_MIN = std::numeric_limits<int32_t>::min();
	constexpr int64_t I32_MAX = std::numeric_limits<int32_t>::max();
	if (p_from >= I32_MIN && p_from <= I32_MAX && p_to >= I32_MIN && p_to <= I32_MAX) {
		// Bounds that fit 32 bits keep the sequence of the 32-bit draw.
		return Math::random(int(p_from), int(p_to));
	}
	const int64_t low = MIN(p_from, p_to);
	const int64_t high = MAX(p_from, p_to);
	const uint64_t span = uint64_t(high) - uint64_t(low);
	const auto draw64 = []() {
		const uint64_t hi = Math::rand();
		return (hi << 32) | Math::rand();
	};
	if (span == UINT64_MAX) {
		return int64_t(uint64_t(low) + draw64());
	}
	// Rejection keeps every value of the span equally likely.
	const uint64_t bound = span + 1;
	const uint64_t threshold = (0 - bound) % bound;
	uint64_t r = draw64();
	while (r < threshold) {
		r = draw64();
	}
	return int64_t(uint64_t(low) + r % bound);
}

double VariantUtilityFunctions::randf_range(double p_from, double p_to) {
	return Math::random(p_from, p_to);
}

double VariantUtilityFunctions::randfn(double p_mean, double p_deviation) {
	return Math::randfn(p_mean, p_deviation);
}

void VariantUtilityFunctions::seed(int64_t p_seed) {
	Math::seed(uint64_t(p_seed));
}

PackedInt64Array VariantUtilityFunctions::rand_from_seed(int64_t p_seed) {
	RandomPCG generator(uint64_t(p_seed), RandomPCG::DEFAULT_INC);
	const uint32_t value = generator.rand();
	PackedInt64Array result;
	result.resize(2);
	result.write[0] = int64_t(value);
	result.write[1] = int64_t(generator.get_seed());
	return result;
}
