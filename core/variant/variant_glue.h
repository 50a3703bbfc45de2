// Glue between native values and the Variant world:
// - the typed forms Callable::call and Callable::bind, which pack native
//   values into Variants on the stack and use the pointer forms;
// - call_native_with_defaults, which calls a one-parameter native method with
//   Variant arguments, default values and argument checks;
// - make_variant_vector, a vector of Variants from native values;
// - vformat, message formatting with "%" placeholders.
//
// Packing: N values become N + 1 Variants on the stack (the extra one keeps
// the array non-empty when N is 0) and N pointers to them; everything is
// released on return, callees copy what they keep. Integers, enumerations and
// ObjectIDs become INT, reals FLOAT, C strings STRING, object pointers OBJECT,
// engine value types their own type. Each form is expanded per type list at
// build time; nothing is looked up by type at run time.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <type_traits>

template <typename... VarArgs>
Variant Callable::call(VarArgs... p_args) const {
	constexpr int N = int(sizeof...(p_args));
	const Variant args[N + 1] = { p_args..., Variant(0) };
	const Variant *argptrs[N + 1];
	for (int i = 0; i < N; i++) {
		argptrs[i] = &args[i];
	}
	Variant ret;
	CallError ce;
	callp(N == 0 ? nullptr : argptrs, N, ret, ce);
	return ret;
}

template <typename... VarArgs>
Callable Callable::bind(VarArgs... p_args) const {
	constexpr int N = int(sizeof...(p_args));
	const Variant args[N + 1] = { p_args..., Variant() };
	const Variant *argptrs[N + 1];
	for (int i = 0; i < N; i++) {
		argptrs[i] = &args[i];
	}
	return bindp(argptrs, N);
}

namespace variant_glue_detail {

// The Variant type a native parameter type is checked against.
template <typename T>
constexpr Variant::Type variant_type_of() {
	using U = std::remove_cvref_t<T>;
	if constexpr (std::is_same_v<U, bool>) {
		return Variant::BOOL;
	} else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
		return Variant::INT;
	} else if constexpr (std::is_floating_point_v<U>) {
		return Variant::FLOAT;
	} else if constexpr (std::is_same_v<U, String>) {
		return Variant::STRING;
	} else if constexpr (std::is_same_v<U, Vector2>) {
		return Variant::VECTOR2;
	} else if constexpr (std::is_same_v<U, Vector2i>) {
		return Variant::VECTOR2I;
	} else if constexpr (std::is_same_v<U, Vector3>) {
		return Variant::VECTOR3;
	} else if constexpr (std::is_same_v<U, Vector3i>) {
		return Variant::VECTOR3I;
	} else if constexpr (std::is_same_v<U, Vector4>) {
		return Variant::VECTOR4;
	} else if constexpr (std::is_same_v<U, Vector4i>) {
		return Variant::VECTOR4I;
	} else if constexpr (std::is_same_v<U, Color>) {
		return Variant::COLOR;
	} else if constexpr (std::is_same_v<U, StringName>) {
		return Variant::STRING_NAME;
	} else if constexpr (std::is_same_v<U, NodePath>) {
		return Variant::NODE_PATH;
	} else if constexpr (std::is_same_v<U, Variant>) {
		return Variant::NIL;
	} else {
		static_assert(sizeof(U) == 0, "No Variant type is known for this parameter type.");
	}
}

} // namespace variant_glue_detail

// Calls a native method that takes one parameter and returns bool, with the
// Variant arguments of a dynamic call and default values for the trailing
// parameter. Failures only fill r_error (no text) and leave r_ret untouched:
// more than one argument (a negative count counts as too many), too few
// values, or an argument that does not convert strictly to the parameter's
// type, in which case the method is not run either.
template <typename T, typename P>
void call_native_with_defaults(T *p_instance, bool (T::*p_method)(P), const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	using Arg = std::remove_cvref_t<P>;
	constexpr Variant::Type TYPE = variant_glue_detail::variant_type_of<Arg>();
	if (uint32_t(p_argcount) > 1) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	const int missing = 1 - p_argcount;
	const int defaults = int(p_defaults.size());
	if (missing > defaults) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	// Defaults fill the trailing parameters: the only parameter takes the last.
	const Variant &arg = p_argcount == 1 ? *p_args[0] : p_defaults[defaults - 1];
	r_error.error = Callable::CallError::CALL_OK;
	if constexpr (TYPE != Variant::NIL) {
		if (!Variant::can_convert_strict(arg.get_type(), TYPE)) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = TYPE;
			return;
		}
		r_ret = Variant(bool((p_instance->*p_method)(arg.operator Arg())));
	} else {
		r_ret = Variant(bool((p_instance->*p_method)(arg)));
	}
}

template <typename... VarArgs>
void Callable::call_deferred(VarArgs... p_args) const {
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	call_deferredp(sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
}

// A vector of exactly the given values, converted to Variants in order.
template <typename... VarArgs>
Vector<Variant> make_variant_vector(VarArgs... p_args) {
	return Vector<Variant>({ Variant(p_args)... });
}

// Formats p_text's "%" placeholders with the values (String::sprintf). A
// format that does not match the values is reported and gives an empty String.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs... p_args) {
	constexpr int N = int(sizeof...(p_args));
	const Variant args[N + 1] = { p_args..., Variant() };
	bool error = false;
	const String fmt = p_text.sprintf(Span<Variant>(args, N), &error);
	ERR_FAIL_COND_V_MSG(error, String(), "Formatting error in string \"" + p_text + "\": " + fmt + ".");
	return fmt;
}
