#include "core/variant/variant_utility.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_glue.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// --- Argument and result encodings -----------------------------------------------

template <typename T>
struct UtilityArg;

template <>
struct UtilityArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static double from_variant(const Variant &p_v) { return double(p_v); }
	static double from_ptr(const void *p_ptr) { return *static_cast<const double *>(p_ptr); }
};
// Single-precision parameters arrive as doubles and are narrowed.
template <>
struct UtilityArg<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static float from_variant(const Variant &p_v) { return float(p_v); }
	static float from_ptr(const void *p_ptr) { return float(*static_cast<const double *>(p_ptr)); }
};
template <>
struct UtilityArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static int64_t from_variant(const Variant &p_v) { return int64_t(p_v); }
	static int64_t from_ptr(const void *p_ptr) { return *static_cast<const int64_t *>(p_ptr); }
};
template <>
struct UtilityArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static String from_variant(const Variant &p_v) { return String(p_v); }
	static const String &from_ptr(const void *p_ptr) { return *static_cast<const String *>(p_ptr); }
};
template <>
struct UtilityArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static PackedByteArray from_variant(const Variant &p_v) { return PackedByteArray(p_v); }
	static const PackedByteArray &from_ptr(const void *p_ptr) { return *static_cast<const PackedByteArray *>(p_ptr); }
};
// An untyped parameter: passed through, never tested or converted.
template <>
struct UtilityArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static const Variant &from_variant(const Variant &p_v) { return p_v; }
	static const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
};

template <typename T>
struct UtilityResult {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static void to_variant(Variant *r_ret, T &&p_value) { *r_ret = Variant(std::move(p_value)); }
	static void to_ptr(void *r_ret, T &&p_value) { *static_cast<T *>(r_ret) = std::move(p_value); }
};
template <>
struct UtilityResult<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static void to_variant(Variant *r_ret, Variant &&p_value) { *r_ret = std::move(p_value); }
	static void to_ptr(void *r_ret, Variant &&p_value) { *static_cast<Variant *>(r_ret) = std::move(p_value); }
};
#define UTILITY_RESULT(m_type, m_code)                                                                  \
	template <>                                                                                         \
	struct UtilityResult<m_type> {                                                                      \
		static constexpr Variant::Type TYPE = Variant::m_code;                                          \
		static void to_variant(Variant *r_ret, m_type &&p_value) { *r_ret = Variant(std::move(p_value)); } \
		static void to_ptr(void *r_ret, m_type &&p_value) { *static_cast<m_type *>(r_ret) = std::move(p_value); } \
	}
UTILITY_RESULT(double, FLOAT);
UTILITY_RESULT(int64_t, INT);
UTILITY_RESULT(String, STRING);
UTILITY_RESULT(::RID, RID);
UTILITY_RESULT(PackedByteArray, PACKED_BYTE_ARRAY);
UTILITY_RESULT(PackedInt64Array, PACKED_INT64_ARRAY);
#undef UTILITY_RESULT
// One byte, written as 0 or 1.
template <>
struct UtilityResult<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static void to_variant(Variant *r_ret, bool &&p_value) { *r_ret = Variant(p_value); }
	static void to_ptr(void *r_ret, bool &&p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};
template <>
struct UtilityResult<Object *> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static void to_variant(Variant *r_ret, Object *&&p_value) { *r_ret = Variant(p_value); }
	static void to_ptr(void *r_ret, Object *&&p_value) { *static_cast<Object **>(r_ret) = p_value; }
};

template <typename T>
using ArgOf = UtilityArg<std::remove_cv_t<std::remove_reference_t<T>>>;

// --- Binding classes ---------------------------------------------------------------
// Each supplies the three forms, the argument types and the constants the
// registry copies into the record.

// Fixed argument count; F is R(P...) or, with ERR, R(P..., Callable::CallError &).
template <auto F, UtilityFunctionCategory CATEGORY, bool ERR, typename Sig = decltype(F)>
struct FixedBind;

template <auto F, UtilityFunctionCategory CATEGORY, bool ERR, typename R, typename... P>
struct FixedBind<F, CATEGORY, ERR, R (*)(P...)> {
	// Without ERR every parameter is an argument; with it the last is the record.
	static constexpr int RAW_COUNT = sizeof...(P);
	static constexpr int argcount = ERR ? RAW_COUNT - 1 : RAW_COUNT;
	static constexpr bool is_vararg = false;
	static constexpr bool has_return_value = !std::is_void_v<R>;
	static constexpr UtilityFunctionCategory category = CATEGORY;
	static constexpr Variant::Type return_type = [] {
		if constexpr (std::is_void_v<R>) {
			return Variant::NIL;
		} else {
			return UtilityResult<R>::TYPE;
		}
	}();

	template <size_t I>
	using Param = std::tuple_element_t<I, std::tuple<P...>>;

	template <size_t... I>
	static constexpr auto _types(std::index_sequence<I...>) {
		struct Table {
			Variant::Type t[sizeof...(I) + 1];
		};
		return Table{ { ArgOf<Param<I>>::TYPE..., Variant::NIL } };
	}
	static constexpr auto TYPES = _types(std::make_index_sequence<size_t(argcount)>());

	static Variant::Type get_argument_type(int p_arg) {
		return (p_arg >= 0 && p_arg < argcount) ? TYPES.t[p_arg] : Variant::NIL;
	}

	template <typename Conv, size_t... I>
	static void _run(Variant *r_ret, Callable::CallError &r_error, Conv p_conv, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<R>) {
			if constexpr (ERR) {
				F(p_conv.template get<I>()..., r_error);
			} else {
				F(p_conv.template get<I>()...);
			}
		} else {
			if constexpr (ERR) {
				UtilityResult<R>::to_variant(r_ret, F(p_conv.template get<I>()..., r_error));
			} else {
				UtilityResult<R>::to_variant(r_ret, F(p_conv.template get<I>()...));
			}
		}
	}

	struct FromVariants {
		const Variant **args;
		template <size_t I>
		decltype(auto) get() const { return ArgOf<Param<I>>::from_variant(*args[I]); }
	};
	struct FromPointers {
		const void **args;
		template <size_t I>
		decltype(auto) get() const { return ArgOf<Param<I>>::from_ptr(args[I]); }
	};

	static void call(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		for (int i = argcount - 1; i >= 0; i--) {
			const Variant::Type expected = TYPES.t[i];
			if (expected != Variant::NIL && !Variant::can_convert_strict(p_args[i]->get_type(), expected)) {
				r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
				r_error.argument = i;
				r_error.expected = expected;
			}
		}
		_run(r_ret, r_error, FromVariants{ p_args }, std::make_index_sequence<size_t(argcount)>());
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int) {
		Callable::CallError ce;
		_run(r_ret, ce, FromVariants{ p_args }, std::make_index_sequence<size_t(argcount)>());
	}

	template <size_t... I>
	static void _run_ptr(void *r_ret, const void **p_args, std::index_sequence<I...>) {
		[[maybe_unused]] const FromPointers conv{ p_args };
		[[maybe_unused]] Callable::CallError ce;
		if constexpr (std::is_void_v<R>) {
			if constexpr (ERR) {
				F(conv.template get<I>()..., ce);
			} else {
				F(conv.template get<I>()...);
			}
		} else {
			if constexpr (ERR) {
				UtilityResult<R>::to_ptr(r_ret, F(conv.template get<I>()..., ce));
			} else {
				UtilityResult<R>::to_ptr(r_ret, F(conv.template get<I>()...));
			}
		}
	}

	static void ptrcall(void *r_ret, const void **p_args, int) {
		_run_ptr(r_ret, p_args, std::make_index_sequence<size_t(argcount)>());
	}
};

// Variable argument count; F is R(const Variant **, int, Callable::CallError &).
// The body tests the count itself.
template <auto F, UtilityFunctionCategory CATEGORY, int DECLARED_COUNT, typename Sig = decltype(F)>
struct VarargBind;

template <auto F, UtilityFunctionCategory CATEGORY, int DECLARED_COUNT, typename R>
struct VarargBind<F, CATEGORY, DECLARED_COUNT, R (*)(const Variant **, int, Callable::CallError &)> {
	static constexpr int argcount = DECLARED_COUNT;
	static constexpr bool is_vararg = true;
	static constexpr bool has_return_value = !std::is_void_v<R>;
	static constexpr UtilityFunctionCategory category = CATEGORY;
	static constexpr Variant::Type return_type = [] {
		if constexpr (std::is_void_v<R>) {
			return Variant::NIL;
		} else {
			return UtilityResult<R>::TYPE;
		}
	}();

	static Variant::Type get_argument_type(int) { return Variant::NIL; }

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (std::is_void_v<R>) {
			F(p_args, p_argcount, r_error);
		} else {
			UtilityResult<R>::to_variant(r_ret, F(p_args, p_argcount, r_error));
		}
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError ce;
		call(r_ret, p_args, p_argcount, ce);
	}

	// The arguments are copied so the body sees an ordinary argument array;
	// short lists stay on the stack.
	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
		constexpr int INLINE_ARGS = 8;
		const int count = MAX(p_argcount, 0);
		if (count <= INLINE_ARGS) {
			Variant copies[INLINE_ARGS];
			const Variant *pointers[INLINE_ARGS];
			for (int i = 0; i < count; i++) {
				copies[i] = *static_cast<const Variant *>(p_args[i]);
				pointers[i] = &copies[i];
			}
			_ptr_run(r_ret, pointers, count);
			return;
		}
		LocalVector<Variant> copies;
		LocalVector<const Variant *> pointers;
		copies.resize(uint32_t(count));
		pointers.resize(uint32_t(count));
		for (int i = 0; i < count; i++) {
			copies[uint32_t(i)] = *static_cast<const Variant *>(p_args[i]);
			pointers[uint32_t(i)] = &copies[uint32_t(i)];
		}
		_ptr_run(r_ret, pointers.ptr(), count);
	}

	static void _ptr_run(void *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError ce;
		if constexpr (std::is_void_v<R>) {
			F(p_argcount ? p_args : nullptr, p_argcount, ce);
		} else {
			UtilityResult<R>::to_ptr(r_ret, F(p_argcount ? p_args : nullptr, p_argcount, ce));
		}
	}
};

// --- The table -----------------------------------------------------------------------

AHashMap<StringName, UtilityFunctionRecord> utility_function_table;
LocalVector<StringName> utility_function_names;

const UtilityFunctionRecord *find_record(const StringName &p_name) {
	return utility_function_table.getptr(p_name);
}

template <typename T>
void register_utility_function(const String &p_name, const Vector<String> &argnames) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	const StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionRecord bfi;
	bfi.call_form = T::call;
	bfi.validated_form = T::validated_call;
	bfi.ptr_form = T::ptrcall;
	bfi.argnames = argnames;
	bfi.argcount = T::argcount;
	bfi.is_vararg = T::is_vararg;
	if (!bfi.is_vararg) {
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}
	bfi.argument_type_of = T::get_argument_type;
	bfi.return_type = T::return_type;
	bfi.category = T::category;
	bfi.has_return_value = T::has_return_value;

	utility_function_table.insert(sname, bfi);
	utility_function_names.push_back(sname);
}

} // namespace

// --- Queries -------------------------------------------------------------------------

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (unlikely(!bfi->is_vararg && p_argcount != bfi->argcount)) {
		r_error.error = p_argcount < bfi->argcount ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}
	bfi->call_form(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return find_record(p_name) != nullptr;
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->validated_form : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->ptr_form : nullptr;
}

UtilityFunctionCategory Variant::get_utility_function_category(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->category : UtilityFunctionCategory::math;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->argument_type_of(p_arg) : Variant::NIL;
}

String Variant::get_utility_function_argument_name(const StringName &p_name, int p_arg) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	if (!bfi) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_arg, bfi->argnames.size(), String());
	ERR_FAIL_COND_V(bfi->is_vararg, String());
	return bfi->argnames[p_arg];
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->has_return_value : false;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	return bfi ? bfi->is_vararg : false;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = find_record(p_name);
	ERR_FAIL_NULL_V(bfi, 0);

	uint32_t hash = hash_murmur3_word(bfi->is_vararg, HASH_MURMUR3_DEFAULT_SEED);
	hash = hash_murmur3_word(bfi->has_return_value, hash);
	if (bfi->has_return_value) {
		hash = hash_murmur3_word(uint32_t(bfi->return_type), hash);
	}
	hash = hash_murmur3_word(uint32_t(bfi->argcount), hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_word(uint32_t(bfi->argument_type_of(i)), hash);
	}
	return hash_murmur3_finalize(hash);
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionRecord *bfi = find_record(p_name);
	if (!bfi) {
		return info;
	}
	info.name = p_name;
	if (bfi->has_return_value && bfi->return_type == Variant::NIL) {
		info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	info.return_info.type = bfi->return_type;
	if (bfi->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		PropertyInfo arg;
		arg.type = bfi->argument_type_of(i);
		arg.name = bfi->argnames[i];
		info.arguments.push_back(arg);
	}
	return info;
}

void Variant::get_utility_function_list(List<StringName> *r_functions) {
	for (uint32_t i = 0; i < utility_function_names.size(); i++) {
		r_functions->push_back(utility_function_names[i]);
	}
}

int Variant::get_utility_function_count() {
	return int(utility_function_names.size());
}

void Variant::unregister_utility_functions() {
	// The table keeps its storage for a later registration.
	utility_function_table.clear();
	utility_function_names = LocalVector<StringName>();
}

// --- Catalogue -------------------------------------------------------------------------

namespace {

using U = VariantUtilityFunctions;
constexpr UtilityFunctionCategory MATH = UtilityFunctionCategory::math;
constexpr UtilityFunctionCategory RANDOM = UtilityFunctionCategory::random;
constexpr UtilityFunctionCategory GENERAL = UtilityFunctionCategory::general;

} // namespace

// FUNC: typed arguments only; FUNCE: the body also takes the error record;
// VARARG: any number of untyped arguments, with the declared count.
#define FUNC(m_name, m_category, ...) \
	register_utility_function<FixedBind<&U::m_name, m_category, false>>(#m_name, Vector<String>({ __VA_ARGS__ }))
#define FUNCE(m_name, m_category, ...) \
	register_utility_function<FixedBind<&U::m_name, m_category, true>>(#m_name, Vector<String>({ __VA_ARGS__ }))
#define FUNC0(m_name, m_category) \
	register_utility_function<FixedBind<&U::m_name, m_category, false>>(#m_name, Vector<String>())
#define VARARG(m_name, m_category, m_count) \
	register_utility_function<VarargBind<&U::m_name, m_category, m_count>>(#m_name, Vector<String>())

void Variant::register_utility_functions() {
	FUNC(sin, MATH, "angle_rad");
	FUNC(cos, MATH, "angle_rad");
	FUNC(tan, MATH, "angle_rad");
	FUNC(sinh, MATH, "x");
	FUNC(cosh, MATH, "x");
	FUNC(tanh, MATH, "x");
	FUNC(asin, MATH, "x");
	FUNC(acos, MATH, "x");
	FUNC(atan, MATH, "x");
	FUNC(atan2, MATH, "y", "x");
	FUNC(asinh, MATH, "x");
	FUNC(acosh, MATH, "x");
	FUNC(atanh, MATH, "x");
	FUNC(sqrt, MATH, "x");
	FUNC(fmod, MATH, "x", "y");
	FUNC(fposmod, MATH, "x", "y");
	FUNC(posmod, MATH, "x", "y");
	FUNCE(floor, MATH, "x");
	FUNC(floorf, MATH, "x");
	FUNC(floori, MATH, "x");
	FUNCE(ceil, MATH, "x");
	FUNC(ceilf, MATH, "x");
	FUNC(ceili, MATH, "x");
	FUNCE(round, MATH, "x");
	FUNC(roundf, MATH, "x");
	FUNC(roundi, MATH, "x");
	FUNCE(abs, MATH, "x");
	FUNC(absf, MATH, "x");
	FUNC(absi, MATH, "x");
	FUNCE(sign, MATH, "x");
	FUNC(signf, MATH, "x");
	FUNC(signi, MATH, "x");
	FUNCE(snapped, MATH, "x", "step");
	FUNC(snappedf, MATH, "x", "step");
	FUNC(snappedi, MATH, "x", "step");
	FUNC(pow, MATH, "base", "exp");
	FUNC(log, MATH, "x");
	FUNC(exp, MATH, "x");
	FUNC(is_nan, MATH, "x");
	FUNC(is_inf, MATH, "x");
	FUNC(is_equal_approx, MATH, "a", "b");
	FUNC(is_zero_approx, MATH, "x");
	FUNC(is_finite, MATH, "x");
	FUNC(ease, MATH, "x", "curve");
	FUNC(step_decimals, MATH, "x");
	FUNCE(lerp, MATH, "from", "to", "weight");
	FUNC(lerpf, MATH, "from", "to", "weight");
	FUNC(cubic_interpolate, MATH, "from", "to", "pre", "post", "weight");
	FUNC(cubic_interpolate_angle, MATH, "from", "to", "pre", "post", "weight");
	FUNC(cubic_interpolate_in_time, MATH, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	FUNC(cubic_interpolate_angle_in_time, MATH, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	FUNC(bezier_interpolate, MATH, "start", "control_1", "control_2", "end", "t");
	FUNC(bezier_derivative, MATH, "start", "control_1", "control_2", "end", "t");
	FUNC(angle_difference, MATH, "from", "to");
	FUNC(lerp_angle, MATH, "from", "to", "weight");
	FUNC(inverse_lerp, MATH, "from", "to", "weight");
	FUNC(remap, MATH, "value", "istart", "istop", "ostart", "ostop");
	FUNC(smoothstep, MATH, "from", "to", "x");
	FUNC(move_toward, MATH, "from", "to", "delta");
	FUNC(rotate_toward, MATH, "from", "to", "delta");
	FUNC(deg_to_rad, MATH, "deg");
	FUNC(rad_to_deg, MATH, "rad");
	FUNC(linear_to_db, MATH, "lin");
	FUNC(db_to_linear, MATH, "db");
	FUNCE(wrap, MATH, "value", "min", "max");
	FUNC(wrapi, MATH, "value", "min", "max");
	FUNC(wrapf, MATH, "value", "min", "max");
	VARARG(max, MATH, 2);
	FUNC(maxi, MATH, "a", "b");
	FUNC(maxf, MATH, "a", "b");
	VARARG(min, MATH, 2);
	FUNC(mini, MATH, "a", "b");
	FUNC(minf, MATH, "a", "b");
	FUNCE(clamp, MATH, "value", "min", "max");
	FUNC(clampi, MATH, "value", "min", "max");
	FUNC(clampf, MATH, "value", "min", "max");
	FUNC(nearest_po2, MATH, "value");
	FUNC(pingpong, MATH, "value", "length");

	FUNC0(randomize, RANDOM);
	FUNC0(randi, RANDOM);
	FUNC0(randf, RANDOM);
	FUNC(randi_range, RANDOM, "from", "to");
	FUNC(randf_range, RANDOM, "from", "to");
	FUNC(randfn, RANDOM, "mean", "deviation");
	FUNC(seed, RANDOM, "base");
	FUNC(rand_from_seed, RANDOM, "seed");

	FUNCE(weakref, GENERAL, "obj");
	FUNC(_typeof, GENERAL, "variable");
	FUNC(type_convert, GENERAL, "variant", "type");
	VARARG(str, GENERAL, 1);
	FUNC(error_string, GENERAL, "error");
	FUNC(type_string, GENERAL, "type");
	VARARG(print, GENERAL, 1);
	VARARG(print_rich, GENERAL, 1);
	VARARG(printerr, GENERAL, 1);
	VARARG(printt, GENERAL, 1);
	VARARG(prints, GENERAL, 1);
	VARARG(printraw, GENERAL, 1);
	VARARG(print_verbose, GENERAL, 1);
	VARARG(push_error, GENERAL, 1);
	VARARG(push_warning, GENERAL, 1);
	FUNC(var_to_str, GENERAL, "variable");
	FUNC(str_to_var, GENERAL, "string");
	FUNC(var_to_bytes, GENERAL, "variable");
	FUNC(bytes_to_var, GENERAL, "bytes");
	FUNC(var_to_bytes_with_objects, GENERAL, "variable");
	FUNC(bytes_to_var_with_objects, GENERAL, "bytes");
	FUNC(hash, GENERAL, "variable");
	FUNC(instance_from_id, GENERAL, "instance_id");
	FUNC(is_instance_id_valid, GENERAL, "id");
	FUNC(is_instance_valid, GENERAL, "instance");
	FUNC0(rid_allocate_id, GENERAL);
	FUNC(rid_from_int64, GENERAL, "base");
	FUNC(is_same, GENERAL, "a", "b");
}

#undef FUNC
#undef FUNCE
#undef FUNC0
#undef VARARG
