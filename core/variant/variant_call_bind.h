// Binding wrappers of the built-in methods: one variadic template per calling
// form turns a native operation into the three entry points of a
// BuiltinMethodInfo (checked call, validated call, pointer call) and its
// argument-type function.
//
// Forms:
// - method:   a member function of the value's native type, run on the value
//             in place (bind_method). When the member belongs to another
//             type (String operations of StringName), the receiver is first
//             converted into a temporary of that type (bind_converted); only
//             operations that leave their receiver alone are bound that way.
// - function: R f(Native *self, args...) run on the value in place
//             (bind_function); constness is given at registration.
// - static:   R f(args...), no receiver (bind_static).
// - vararg:   void f(Variant *base, const Variant **args, int count,
//             Variant &r_ret, Callable::CallError &r_error); it checks its
//             own arguments (bind_vararg).
//
// The count check, default filling, strict type check and error fields of
// the checked call live in one non-template function
// (builtin_call_detail::prepare_call); the templates hold only
// convert-and-invoke code. A checked call whose argument fails the strict
// type check records CALL_INVALID_ARGUMENT for the lowest failing index and
// does not run the method: running it with zero values would silently
// overwrite data (set([], []) would clear element 0).
//
// Representations: the checked call converts through BindTraits; the
// validated call reads and writes Variant payloads directly (ints as 64-bit,
// floats as doubles, bool as one byte) without looking at type tags; the
// pointer call uses BindTraits' pointer encoding (vararg pointer calls take
// Variants for every argument).
//
// Stateless; any thread. Include only from the table files.
#pragma once

#include "core/object/bind_traits.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

namespace builtin_call_detail {

template <typename T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

// Count check, default filling and strict type check of a checked call.
// Fills r_args with p_expected argument pointers (caller's first, then the
// trailing defaults). False when the method must not run; r_error says why.
bool prepare_call(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, int p_expected, const Variant::Type *p_types, const Variant **r_args, Callable::CallError &r_error);

// One argument-type table per parameter list, shared by every binding with
// that list.
template <typename... A>
struct ArgumentTypes {
	static constexpr int COUNT = int(sizeof...(A));
	static constexpr Variant::Type TYPES[sizeof...(A) > 0 ? sizeof...(A) : 1] = { BindTraitsOf<A>::VARIANT_TYPE... };
	static Variant::Type get(int p_arg) {
		return uint32_t(p_arg) < uint32_t(COUNT) ? TYPES[p_arg] : Variant::NIL;
	}
};

// A vararg binding answers the type of its fixed parameter for every index.
template <typename... Fixed>
struct VarargArgumentType {
	static Variant::Type get(int) {
		if constexpr (sizeof...(Fixed) == 0) {
			return Variant::NIL;
		} else {
			return ArgumentTypes<Fixed...>::TYPES[0];
		}
	}
};

template <typename T>
inline constexpr bool IS_NUMBER_LIKE = std::is_integral_v<T> || std::is_enum_v<T>;

// Argument read from a Variant payload whose type is already right.
template <typename P>
_FORCE_INLINE_ decltype(auto) payload_arg(const Variant *p_v) {
	using N = Bare<P>;
	if constexpr (std::is_same_v<N, bool>) {
		return *reinterpret_cast<const uint8_t *>(VariantInternal::get<bool>(p_v)) != 0;
	} else if constexpr (IS_NUMBER_LIKE<N>) {
		return N(*VariantInternal::get<int64_t>(p_v));
	} else if constexpr (std::is_floating_point_v<N>) {
		return N(*VariantInternal::get<double>(p_v));
	} else if constexpr (std::is_same_v<N, Variant>) {
		return static_cast<const Variant &>(*p_v);
	} else if constexpr (std::is_pointer_v<N>) {
		return Object::cast_to<std::remove_pointer_t<N>>(p_v->get_validated_object());
	} else {
		return static_cast<const N &>(*VariantInternal::get<N>(p_v));
	}
}

// Result written into a Variant payload that already holds the result type.
template <typename R, typename V>
_FORCE_INLINE_ void payload_store(Variant *r_ret, V &&p_value) {
	using N = Bare<R>;
	if constexpr (std::is_same_v<N, bool>) {
		*reinterpret_cast<uint8_t *>(VariantInternal::get<bool>(r_ret)) = p_value ? 1 : 0;
	} else if constexpr (IS_NUMBER_LIKE<N>) {
		*VariantInternal::get<int64_t>(r_ret) = int64_t(p_value);
	} else if constexpr (std::is_floating_point_v<N>) {
		*VariantInternal::get<double>(r_ret) = double(p_value);
	} else if constexpr (std::is_same_v<N, Variant>) {
		*r_ret = std::forward<V>(p_value);
	} else if constexpr (std::is_pointer_v<N>) {
		*r_ret = Variant(static_cast<const Object *>(p_value));
	} else {
		*VariantInternal::get<N>(r_ret) = std::forward<V>(p_value);
	}
}

// Argument converted from an arbitrary Variant (checked call).
template <typename P>
_FORCE_INLINE_ decltype(auto) variant_arg(const Variant *p_v, int p_index, Callable::CallError &r_error) {
	return BindTraitsOf<P>::from_variant(*p_v, p_index, r_error);
}

// The receiver: the value in place, or a converted temporary when the bound
// member belongs to another type.
template <typename Stored, typename Target>
struct Receiver {
	static constexpr bool IN_PLACE = std::is_base_of_v<Target, Stored>;

	static _FORCE_INLINE_ decltype(auto) from_variant(Variant *p_base) {
		if constexpr (IN_PLACE) {
			return static_cast<Stored &>(*VariantInternal::get<Stored>(p_base));
		} else {
			return Target(*VariantInternal::get<Stored>(p_base));
		}
	}
	static _FORCE_INLINE_ decltype(auto) from_ptr(void *p_base) {
		if constexpr (IN_PLACE) {
			return static_cast<Stored &>(*static_cast<Stored *>(p_base));
		} else {
			return Target(*static_cast<const Stored *>(p_base));
		}
	}
};

template <typename F>
struct FunctionTraits;

#define VX_MEMBER_TRAITS(m_qual, m_const)                     \
	template <typename R, typename C, typename... A>          \
	struct FunctionTraits<R (C::*)(A...) m_qual> {            \
		typedef R Return;                                     \
		typedef C Class;                                      \
		static constexpr bool IS_CONST = m_const;             \
		template <template <typename...> class T, typename... Pre> \
		using Apply = T<Pre..., R, A...>;                     \
	};
VX_MEMBER_TRAITS(, false)
VX_MEMBER_TRAITS(const, true)
VX_MEMBER_TRAITS(noexcept, false)
VX_MEMBER_TRAITS(const noexcept, true)
#undef VX_MEMBER_TRAITS

template <typename R, typename... A>
struct FunctionTraits<R (*)(A...)> {
	typedef R Return;
	template <template <typename...> class T, typename... Pre>
	using Apply = T<Pre..., R, A...>;
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

// Member pointers cannot be template arguments of a template taking only
// types, so the caller templates take the pointer through this holder.
template <auto V>
struct Value {
	static constexpr auto VALUE = V;
};

// Method and conversion bindings.
template <typename MP, typename Stored, typename Ret, typename... A>
struct MethodCaller {
	typedef Receiver<Stored, typename FunctionTraits<std::remove_cv_t<decltype(MP::VALUE)>>::Class> Recv;
	typedef ArgumentTypes<A...> Types;

	template <size_t... I>
	static _FORCE_INLINE_ void invoke_checked(Variant *p_base, const Variant **p_args, Variant &r_ret, Callable::CallError &r_error, std::index_sequence<I...>) {
		auto &&self = Recv::from_variant(p_base);
		if constexpr (std::is_void_v<Ret>) {
			(self.*(MP::VALUE))(variant_arg<A>(p_args[I], int(I), r_error)...);
		} else {
			r_ret = BindTraitsOf<Ret>::to_variant((self.*(MP::VALUE))(variant_arg<A>(p_args[I], int(I), r_error)...));
		}
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		if constexpr (std::is_void_v<Ret>) {
			// Even a refused call leaves a NIL result.
			r_ret = Variant();
		}
		const Variant *args[sizeof...(A) > 0 ? sizeof...(A) : 1];
		if (!prepare_call(p_args, p_argcount, p_defvals, Types::COUNT, Types::TYPES, args, r_error)) {
			return;
		}
		invoke_checked(p_base, args, r_ret, r_error, std::index_sequence_for<A...>{});
	}

	template <size_t... I>
	static _FORCE_INLINE_ void invoke_validated(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		auto &&self = Recv::from_variant(p_base);
		if constexpr (std::is_void_v<Ret>) {
			(self.*(MP::VALUE))(payload_arg<A>(p_args[I])...);
		} else {
			payload_store<Ret>(r_ret, (self.*(MP::VALUE))(payload_arg<A>(p_args[I])...));
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
		invoke_validated(p_base, p_args, r_ret, std::index_sequence_for<A...>{});
	}

	template <size_t... I>
	static _FORCE_INLINE_ void invoke_ptr(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		auto &&self = Recv::from_ptr(p_base);
		if constexpr (std::is_void_v<Ret>) {
			(self.*(MP::VALUE))(BindTraitsOf<A>::from_ptr(p_args[I])...);
		} else {
			BindTraitsOf<Ret>::to_ptr((self.*(MP::VALUE))(BindTraitsOf<A>::from_ptr(p_args[I])...), r_ret);
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) {
		invoke_ptr(p_base, p_args, r_ret, std::index_sequence_for<A...>{});
	}
};

// Function bindings (Self is the receiver's native type) and static
// bindings (Self is void: no receiver).
template <typename FP, typename Self, typename Ret, typename... A>
struct FunctionCaller {
	typedef ArgumentTypes<A...> Types;
	typedef Self SelfType;

	template <typename... V>
	static _FORCE_INLINE_ decltype(auto) run_on_variant(Variant *p_base, V &&...p_values) {
		if constexpr (std::is_void_v<Self>) {
			return FP::VALUE(std::forward<V>(p_values)...);
		} else {
			return FP::VALUE(VariantInternal::get<std::remove_const_t<Self>>(p_base), std::forward<V>(p_values)...);
		}
	}
	template <typename... V>
	static _FORCE_INLINE_ decltype(auto) run_on_ptr(void *p_base, V &&...p_values) {
		if constexpr (std::is_void_v<Self>) {
			return FP::VALUE(std::forward<V>(p_values)...);
		} else {
			return FP::VALUE(static_cast<Self *>(p_base), std::forward<V>(p_values)...);
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ void invoke_checked(Variant *p_base, const Variant **p_args, Variant &r_ret, Callable::CallError &r_error, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<Ret>) {
			run_on_variant(p_base, variant_arg<A>(p_args[I], int(I), r_error)...);
		} else {
			r_ret = BindTraitsOf<Ret>::to_variant(run_on_variant(p_base, variant_arg<A>(p_args[I], int(I), r_error)...));
		}
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		const Variant *args[sizeof...(A) > 0 ? sizeof...(A) : 1];
		if (!prepare_call(p_args, p_argcount, p_defvals, Types::COUNT, Types::TYPES, args, r_error)) {
			return;
		}
		invoke_checked(p_base, args, r_ret, r_error, std::index_sequence_for<A...>{});
	}

	template <size_t... I>
	static _FORCE_INLINE_ void invoke_validated(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<Ret>) {
			run_on_variant(p_base, payload_arg<A>(p_args[I])...);
		} else {
			payload_store<Ret>(r_ret, run_on_variant(p_base, payload_arg<A>(p_args[I])...));
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
		invoke_validated(p_base, p_args, r_ret, std::index_sequence_for<A...>{});
	}

	template <size_t... I>
	static _FORCE_INLINE_ void invoke_ptr(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<Ret>) {
			run_on_ptr(p_base, BindTraitsOf<A>::from_ptr(p_args[I])...);
		} else {
			BindTraitsOf<Ret>::to_ptr(run_on_ptr(p_base, BindTraitsOf<A>::from_ptr(p_args[I])...), r_ret);
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) {
		invoke_ptr(p_base, p_args, r_ret, std::index_sequence_for<A...>{});
	}
};

template <typename FP, typename Ret, typename SelfPtr, typename... A>
using FunctionCallerOf = FunctionCaller<FP, std::remove_pointer_t<SelfPtr>, Ret, A...>;

template <typename FP, typename Ret, typename... A>
using StaticCallerOf = FunctionCaller<FP, void, Ret, A...>;

// The vararg pointer call's shared part: copies the arguments into
// Variants, calls, and hands back the result Variant.
typedef void (*VarargFunc)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
void vararg_ptrcall(VarargFunc p_func, Variant &p_base, const void **p_args, int p_argcount, Variant &r_ret);

template <typename FP, typename Self, typename Ret>
struct VarargCaller {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
		FP::VALUE(p_base, p_args, p_argcount, r_ret, r_error);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError discarded;
		FP::VALUE(p_base, p_args, p_argcount, *r_ret, discarded);
	}
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		Variant base = Variant(*static_cast<const Self *>(p_base));
		Variant ret;
		vararg_ptrcall(FP::VALUE, base, p_args, p_argcount, ret);
		if constexpr (!std::is_void_v<Ret>) {
			Callable::CallError unused;
			BindTraitsOf<Ret>::to_ptr(BindTraitsOf<Ret>::from_variant(ret, 0, unused), r_ret);
		}
	}
};

template <typename Ret>
constexpr Variant::Type return_type_of() {
	if constexpr (std::is_void_v<Ret>) {
		return Variant::NIL;
	} else {
		return BindTraitsOf<Ret>::VARIANT_TYPE;
	}
}

template <typename Caller, typename Ret, typename Types>
BuiltinMethodBinding make_binding(Variant::Type p_base_type, bool p_const, bool p_static) {
	BuiltinMethodBinding b;
	b.call = &Caller::call;
	b.validated_call = &Caller::validated_call;
	b.ptrcall = &Caller::ptrcall;
	b.get_argument_type = &Types::get;
	b.base_type = p_base_type;
	b.is_const = p_const;
	b.is_static = p_static;
	b.has_return_type = !std::is_void_v<Ret>;
	b.return_type = return_type_of<Ret>();
	b.argument_count = Types::COUNT;
	b.is_vararg = false;
	return b;
}

template <typename Caller>
struct CallerInfo;
template <typename MP, typename Stored, typename Ret, typename... A>
struct CallerInfo<MethodCaller<MP, Stored, Ret, A...>> {
	typedef Ret Return;
	typedef ArgumentTypes<A...> Types;
};
template <typename FP, typename Self, typename Ret, typename... A>
struct CallerInfo<FunctionCaller<FP, Self, Ret, A...>> {
	typedef Ret Return;
	typedef ArgumentTypes<A...> Types;
};

} // namespace builtin_call_detail

// Binding of member M of the value's native type Stored (by default the
// member's own class; name a value type explicitly when M is inherited or
// when the receiver must be converted, as StringName to String).
template <auto M, typename Stored = typename builtin_call_detail::FunctionTraits<decltype(M)>::Class>
BuiltinMethodBinding method_binding() {
	using namespace builtin_call_detail;
	typedef FunctionTraits<decltype(M)> Traits;
	typedef typename Traits::template Apply<MethodCaller, Value<M>, Stored> Caller;
	typedef CallerInfo<Caller> Info;
	return make_binding<Caller, typename Info::Return, typename Info::Types>(variant_type_of<Stored>, Traits::IS_CONST, false);
}

// Binding of F(Native *self, args...); constness is the registration's.
template <auto F>
BuiltinMethodBinding function_binding(bool p_const) {
	using namespace builtin_call_detail;
	typedef FunctionTraits<decltype(F)> Traits;
	typedef typename Traits::template Apply<FunctionCallerOf, Value<F>> Caller;
	typedef CallerInfo<Caller> Info;
	return make_binding<Caller, typename Info::Return, typename Info::Types>(variant_type_of<std::remove_const_t<typename Caller::SelfType>>, p_const, false);
}

// Binding of F(args...) as a static method of p_type.
template <auto F>
BuiltinMethodBinding static_binding(Variant::Type p_type) {
	using namespace builtin_call_detail;
	typedef FunctionTraits<decltype(F)> Traits;
	typedef typename Traits::template Apply<StaticCallerOf, Value<F>> Caller;
	typedef CallerInfo<Caller> Info;
	return make_binding<Caller, typename Info::Return, typename Info::Types>(p_type, false, true);
}

// Binding of a vararg implementation on values of native type Self; Ret is
// void when the method returns nothing (Variant: any value), Fixed the
// types of its fixed leading parameters.
template <auto F, typename Self, typename Ret, typename... Fixed>
BuiltinMethodBinding vararg_binding(bool p_const) {
	using namespace builtin_call_detail;
	typedef VarargCaller<Value<F>, Self, Ret> Caller;
	BuiltinMethodBinding b;
	b.call = &Caller::call;
	b.validated_call = &Caller::validated_call;
	b.ptrcall = &Caller::ptrcall;
	b.get_argument_type = &VarargArgumentType<Fixed...>::get;
	b.base_type = variant_type_of<Self>;
	b.is_const = p_const;
	b.is_static = false;
	b.has_return_type = !std::is_void_v<Ret>;
	b.return_type = return_type_of<Ret>();
	b.argument_count = int(sizeof...(Fixed));
	b.is_vararg = true;
	return b;
}

// Registration lines of the table files.
template <auto M, typename Stored = typename builtin_call_detail::FunctionTraits<decltype(M)>::Class>
void bind_method(const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	register_builtin_method_record(p_name, method_binding<M, Stored>(), p_argument_names, p_default_arguments);
}

// A member of Target run on a temporary converted from the value (Stored).
template <auto M, typename Stored>
void bind_converted(const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	register_builtin_method_record(p_name, method_binding<M, Stored>(), p_argument_names, p_default_arguments);
}

template <auto F>
void bind_function(const char *p_name, bool p_const, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	register_builtin_method_record(p_name, function_binding<F>(p_const), p_argument_names, p_default_arguments);
}

template <auto F>
void bind_static(Variant::Type p_type, const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	register_builtin_method_record(p_name, static_binding<F>(p_type), p_argument_names, p_default_arguments);
}

template <auto F, typename Self, typename Ret, typename... Fixed>
void bind_vararg(const char *p_name, bool p_const, const Vector<String> &p_argument_names) {
	register_builtin_method_record(p_name, vararg_binding<F, Self, Ret, Fixed...>(p_const), p_argument_names, Vector<Variant>());
}
