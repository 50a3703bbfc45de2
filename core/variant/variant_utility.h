// The global utility functions (sin, lerp, randi, print, str, ...): one
// process-wide table from interned name to UtilityFunctionRecord, filled once
// at start-up by Variant::register_utility_functions in a fixed order and
// emptied by Variant::unregister_utility_functions at shutdown. In between it
// is only read, without locks, from any thread.
//
// Every function has three calling forms that run the same body:
// - the checked form tests each typed argument with can_convert_strict (from
//   the last to the first, so the lowest bad index is the one reported),
//   converts it anyway and runs; it never tests the argument count, which
//   Variant::call_utility_function does for fixed-count functions;
// - the validated form trusts its caller completely (errors a body reports
//   are dropped);
// - the pointer form reads raw values (float = double, int = int64_t, bool =
//   one byte, Object = pointer, an untyped parameter = Variant) and assigns
//   the result into existing storage.
//
// Queries by name cost one probe of the table; the signature hash is
// recomputed on each request. The bodies are also callable directly as
// VariantUtilityFunctions members.
//
// Section index: registry record; function bodies (scalar math, typed math,
// random numbers, general functions).
#pragma once

#include "core/templates/vector.h"
#include "core/variant/variant.h"

class Object;

struct UtilityFunctionRecord {
	typedef void (*CallForm)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentTypeOf)(int p_arg);

	CallForm call_form = nullptr;
	Variant::ValidatedUtilityFunction validated_form = nullptr;
	Variant::PTRUtilityFunction ptr_form = nullptr;
	// Empty for a function with a variable argument count.
	Vector<String> argnames;
	bool is_vararg = false;
	bool has_return_value = false;
	// Declared count; a variable-count function declares 1 (2 for max, min).
	int32_t argcount = 0;
	// NIL for an untyped parameter and for any index outside the declared ones.
	ArgumentTypeOf argument_type_of = nullptr;
	// NIL both for "any value" (has_return_value set) and for no result.
	Variant::Type return_type = Variant::NIL;
	UtilityFunctionCategory category = UtilityFunctionCategory::math;
};

// Function bodies. Scalar math works in double precision on 64-bit values,
// integer arithmetic wraps; the typed math functions dispatch on the Variant
// type and report bad arguments through r_error (the result is then NIL or a
// message String); the random functions share Math's process-wide generator.
struct VariantUtilityFunctions {
	// --- Scalar math ---
	static double sin(double p_angle_rad);
	static double cos(double p_angle_rad);
	static double tan(double p_angle_rad);
	static double sinh(double p_x);
	static double cosh(double p_x);
	static double tanh(double p_x);
	static double asin(double p_x);
	static double acos(double p_x);
	static double atan(double p_x);
	static double atan2(double p_y, double p_x);
	static double asinh(double p_x);
	static double acosh(double p_x);
	static double atanh(double p_x);
	static double sqrt(double p_x);
	static double fmod(double p_x, double p_y);
	static double fposmod(double p_x, double p_y);
	// Reports and returns 0 for p_y == 0.
	static int64_t posmod(int64_t p_x, int64_t p_y);
	static double floorf(double p_x);
	static int64_t floori(double p_x);
	static double ceilf(double p_x);
	static int64_t ceili(double p_x);
	static double roundf(double p_x);
	static int64_t roundi(double p_x);
	static double absf(double p_x);
	static int64_t absi(int64_t p_x);
	static double signf(double p_x);
	static int64_t signi(int64_t p_x);
	static double snappedf(double p_x, double p_step);
	static int64_t snappedi(double p_x, int64_t p_step);
	static double pow(double p_base, double p_exp);
	static double log(double p_x);
	static double exp(double p_x);
	static bool is_nan(double p_x);
	static bool is_inf(double p_x);
	static bool is_equal_approx(double p_a, double p_b);
	static bool is_zero_approx(double p_x);
	static bool is_finite(double p_x);
	// Both arguments are rounded to single precision first.
	static double ease(float p_x, float p_curve);
	static int64_t step_decimals(float p_step);
	static double lerpf(double p_from, double p_to, double p_weight);
	static double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight);
	static double cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight);
	static double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t);
	static double cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t);
	static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double angle_difference(double p_from, double p_to);
	static double lerp_angle(double p_from, double p_to, double p_weight);
	static double inverse_lerp(double p_from, double p_to, double p_weight);
	static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop);
	static double smoothstep(double p_from, double p_to, double p_x);
	static double move_toward(double p_from, double p_to, double p_delta);
	static double rotate_toward(double p_from, double p_to, double p_delta);
	static double deg_to_rad(double p_deg);
	static double rad_to_deg(double p_rad);
	static double linear_to_db(double p_linear);
	static double db_to_linear(double p_db);
	// Any range, -1 and the full 64-bit span included, works without a trap.
	static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double wrapf(double p_value, double p_min, double p_max);
	static int64_t maxi(int64_t p_a, int64_t p_b);
	static double maxf(double p_a, double p_b);
	static int64_t mini(int64_t p_a, int64_t p_b);
	static double minf(double p_a, double p_b);
	static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double clampf(double p_value, double p_min, double p_max);
	static int64_t nearest_po2(int64_t p_value);
	static double pingpong(double p_value, double p_length);

	// --- Typed math (any numeric or vector Variant) ---
	static Variant floor(const Variant &p_x, Callable::CallError &r_error);
	static Variant ceil(const Variant &p_x, Callable::CallError &r_error);
	static Variant round(const Variant &p_x, Callable::CallError &r_error);
	static Variant abs(const Variant &p_x, Callable::CallError &r_error);
	static Variant sign(const Variant &p_x, Callable::CallError &r_error);
	static Variant snapped(const Variant &p_x, const Variant &p_step, Callable::CallError &r_error);
	static Variant lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight, Callable::CallError &r_error);
	// Ints wrap in 64 bits; any float among the three gives wrapf.
	static Variant wrap(const Variant &p_value, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error);
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static Variant clamp(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error);

	// --- Random numbers ---
	static void randomize();
	static int64_t randi();
	// In [0, 1): a draw that would round up to 1.0 gives the float below it.
	static double randf();
	// Both bounds included, in either order, over the whole 64-bit range.
	static int64_t randi_range(int64_t p_from, int64_t p_to);
	static double randf_range(double p_from, double p_to);
	static double randfn(double p_mean, double p_deviation);
	static void seed(int64_t p_seed);
	// [draw, seed] from a private generator; the global one is untouched.
	static PackedInt64Array rand_from_seed(int64_t p_seed);

	// --- General ---
	static Variant weakref(const Variant &p_obj, Callable::CallError &r_error);
	static int64_t _typeof(const Variant &p_variant);
	static Variant type_convert(const Variant &p_variant, int64_t p_type);
	static String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static String error_string(int64_t p_error);
	static String type_string(int64_t p_type);
	static void print(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void print_verbose(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static String var_to_str(const Variant &p_var);
	// Text from anywhere: an Object(...) form is refused (the text could
	// create any class and set its properties); a parse error is reported
	// and gives NIL.
	static Variant str_to_var(const String &p_var);
	// Through the installed binary value encoding: an empty array / NIL on
	// failure, also while none is installed.
	static PackedByteArray var_to_bytes(const Variant &p_var);
	static Variant bytes_to_var(const PackedByteArray &p_arr);
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_var);
	static Variant bytes_to_var_with_objects(const PackedByteArray &p_arr);
	static int64_t hash(const Variant &p_arr);
	static Object *instance_from_id(int64_t p_id);
	static bool is_instance_id_valid(int64_t p_id);
	static bool is_instance_valid(const Variant &p_instance);
	static int64_t rid_allocate_id();
	static ::RID rid_from_int64(int64_t p_base);
	static bool is_same(const Variant &p_a, const Variant &p_b);
};
