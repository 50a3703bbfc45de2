// MethodBind: the run-time record behind one script-visible method, and the
// bind families generated from method signatures.
//
// A bind stores the method's id, name, owning class, kind flags, argument
// types, argument names and default values, and offers three calls:
// - call: counts, fills defaults, checks and converts Variant arguments and
//   reports through a Callable::CallError; the method does not run when an
//   argument cannot be converted or a member bind gets no object;
// - validated_call: Variant arguments already of the declared types;
// - ptrcall: native arguments in the pointer-call encoding.
// The two fast calls only refuse a null object (with a report).
//
// Binds are keyed by signature, not by class: a member function of class C
// is stored as a pointer to member of Object (C derives from Object through
// single non-virtual inheritance), so every class's methods of one signature
// share one bind class. The count check, default fill, strict type check and
// argument description live in non-template code of MethodBind; the
// templates only convert and invoke, reading one static type table per
// signature.
//
// Binds are created and registered while a class binds its methods under the
// class database's write lock; afterwards they are read-only and any thread
// may call them. The class database owns them.
#pragma once

#include "core/object/bind_traits.h"
#include "core/variant/type_info.h"

#include <tuple>
#include <utility>

class MethodBind {
	int32_t method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int32_t default_argument_count = 0;
	int32_t argument_count = 0;
	bool static_method = false;
	bool const_method = false;
	bool returns_value = false;
	bool returns_raw_object = false;

	static int32_t next_method_id;

protected:
	// argument_count + 1 entries: the return type, then each parameter's.
	Variant::Type *argument_types = nullptr;

	// Per-signature tables the fixed families hand over; entry 0 is the
	// return value.
	const Variant::Type *signature_types = nullptr;
	const int32_t *signature_metadata = nullptr;
	PropertyInfo (*const *signature_infos)() = nullptr;

	void _set_static(bool p_static) { static_method = p_static; }
	void _set_const(bool p_const) { const_method = p_const; }
	void _set_returns(bool p_returns) { returns_value = p_returns; }
	void _generate_argument_types(int p_count);

	// The checking prologue of every fixed-signature call: count check,
	// default fill into r_args (argument_count entries), strict type check.
	// False when the call must not run; r_error says why.
	bool _check_call(const Object *p_object, const Variant **p_args, int p_argcount, const Variant **r_args, Callable::CallError &r_error) const;
	// The fast calls refuse a null object for member binds, with a report.
	bool _check_object(const Object *p_object) const;

public:
	virtual Variant::Type _compute_argument_type(int p_argument) const;
	virtual PropertyInfo _compute_argument_info(int p_argument) const;
	virtual int32_t get_argument_metadata(int p_argument) const;

	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }

	_FORCE_INLINE_ int32_t get_method_id() const { return method_id; }
	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }

	_FORCE_INLINE_ bool is_const() const { return const_method; }
	_FORCE_INLINE_ bool is_static() const { return static_method; }
	_FORCE_INLINE_ bool has_return() const { return returns_value; }
	_FORCE_INLINE_ bool is_returns_raw_object() const { return returns_raw_object; }
	void set_returns_raw_object(bool p_returns_raw_object) { returns_raw_object = p_returns_raw_object; }

	void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	// The stored flags plus CONST, VARARG and STATIC from the bind's kind.
	uint32_t get_hint_flags() const;

	// NIL, with a report, outside -1 .. argument_count - 1 (-1: the return).
	Variant::Type get_argument_type(int p_argument) const;
	// Default description, with an index report, outside 0 .. count - 1.
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const { return _compute_argument_info(-1); }

	void set_argument_names(const Vector<StringName> &p_names) { argument_names = p_names; }
	Vector<StringName> get_argument_names() const { return argument_names; }

	// The values belong to the last parameters, in parameter order.
	void set_default_arguments(const Vector<Variant> &p_defargs);
	const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }

	// The compatibility hash of the bind's signature.
	uint32_t get_hash() const;

	MethodBind();
	virtual ~MethodBind();

private:
	Vector<StringName> argument_names;
};

namespace bind_detail {

// Invokes a stored function with converted arguments.
template <typename R, typename F, typename Tuple, size_t... I>
R invoke(F p_method, Object *p_object, Tuple &p_args, std::index_sequence<I...>) {
	if constexpr (std::is_member_function_pointer_v<F>) {
		return (p_object->*p_method)(std::get<I>(p_args)...);
	} else {
		(void)p_object;
		return p_method(std::get<I>(p_args)...);
	}
}

template <typename T>
using Holder = std::remove_cv_t<std::remove_reference_t<decltype(BindTraitsOf<T>::from_variant(std::declval<const Variant &>(), 0, std::declval<Callable::CallError &>()))>>;

} // namespace bind_detail

// The fixed-signature bind of function type F (a pointer to member of
// Object, const or not, or a plain function), returning R and taking P.
template <typename F, bool CONST, bool STATIC, typename R, typename... P>
class MethodBindFixed : public MethodBind {
	static constexpr size_t N = sizeof...(P);
	static constexpr Variant::Type TYPES[N + 1] = { BindTraitsOf<R>::VARIANT_TYPE, BindTraitsOf<P>::VARIANT_TYPE... };
	static constexpr int32_t METADATA[N + 1] = { BindTraitsOf<R>::METADATA, BindTraitsOf<P>::METADATA... };
	// Descriptions come from GetTypeInfo, which also names enumerations and
	// flag sets.
	static constexpr PropertyInfo (*INFOS[N + 1])() = { &GetTypeInfo<std::remove_cv_t<std::remove_reference_t<R>>>::get_class_info, &GetTypeInfo<std::remove_cv_t<std::remove_reference_t<P>>>::get_class_info... };

	F method;

	template <size_t... I>
	Variant _call(Object *p_object, const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...> p_seq) const {
		std::tuple<bind_detail::Holder<P>...> args { BindTraitsOf<P>::from_variant(*p_args[I], int(I), r_error)... };
		(void)p_args;
		if (r_error.error != Callable::CallError::CALL_OK) {
			return Variant();
		}
		if constexpr (std::is_void_v<R>) {
			bind_detail::invoke<R>(method, p_object, args, p_seq);
			return Variant();
		} else {
			return BindTraitsOf<R>::to_variant(bind_detail::invoke<R>(method, p_object, args, p_seq));
		}
	}

	template <size_t... I>
	void _validated_call(Object *p_object, const Variant **p_args, Variant *r_ret, std::index_sequence<I...> p_seq) const {
		Callable::CallError unused;
		std::tuple<bind_detail::Holder<P>...> args { BindTraitsOf<P>::from_variant(*p_args[I], int(I), unused)... };
		(void)p_args;
		if constexpr (std::is_void_v<R>) {
			bind_detail::invoke<R>(method, p_object, args, p_seq);
			(void)r_ret;
		} else {
			*r_ret = BindTraitsOf<R>::to_variant(bind_detail::invoke<R>(method, p_object, args, p_seq));
		}
	}

	template <size_t... I>
	void _ptrcall(Object *p_object, const void **p_args, void *r_ret, std::index_sequence<I...> p_seq) const {
		std::tuple<std::remove_cv_t<std::remove_reference_t<P>>...> args { BindTraitsOf<P>::from_ptr(p_args[I])... };
		(void)p_args;
		if constexpr (std::is_void_v<R>) {
			bind_detail::invoke<R>(method, p_object, args, p_seq);
			(void)r_ret;
		} else {
			BindTraitsOf<R>::to_ptr(bind_detail::invoke<R>(method, p_object, args, p_seq), r_ret);
		}
	}

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[N + 1];
		if (!_check_call(p_object, p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		return _call(p_object, args, r_error, std::index_sequence_for<P...>());
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		if (_check_object(p_object)) {
			_validated_call(p_object, p_args, r_ret, std::index_sequence_for<P...>());
		}
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		if (_check_object(p_object)) {
			_ptrcall(p_object, p_args, r_ret, std::index_sequence_for<P...>());
		}
	}

	explicit MethodBindFixed(F p_method) :
			method(p_method) {
		signature_types = TYPES;
		signature_metadata = METADATA;
		signature_infos = INFOS;
		_set_const(CONST);
		_set_static(STATIC);
		_set_returns(!std::is_void_v<R>);
		_generate_argument_types(int(N));
	}
};

// The six fixed-signature families.
template <typename... P>
using MethodBindT = MethodBindFixed<void (Object::*)(P...), false, false, void, P...>;
template <typename... P>
using MethodBindTC = MethodBindFixed<void (Object::*)(P...) const, true, false, void, P...>;
template <typename R, typename... P>
using MethodBindTR = MethodBindFixed<R (Object::*)(P...), false, false, R, P...>;
template <typename R, typename... P>
using MethodBindTRC = MethodBindFixed<R (Object::*)(P...) const, true, false, R, P...>;
template <typename... P>
using MethodBindTS = MethodBindFixed<void (*)(P...), false, true, void, P...>;
template <typename R, typename... P>
using MethodBindTRS = MethodBindFixed<R (*)(P...), false, true, R, P...>;

// Factories. A member of class T is stored as a member of Object.
template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	static_assert(std::is_base_of_v<Object, T>);
	MethodBind *bind = memnew((MethodBindFixed<R (Object::*)(P...), false, false, R, P...>)(static_cast<R (Object::*)(P...)>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	static_assert(std::is_base_of_v<Object, T>);
	MethodBind *bind = memnew((MethodBindFixed<R (Object::*)(P...) const, true, false, R, P...>)(static_cast<R (Object::*)(P...) const>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_method)(P...)) {
	return memnew((MethodBindFixed<R (*)(P...), false, true, R, P...>)(p_method));
}

// Variable-argument binds: the method takes the raw argument list and checks
// it itself. Described leading arguments come from a MethodInfo.
class MethodBindVarArgBase : public MethodBind {
protected:
	MethodInfo method_info;

	// Reports the misuse of a fast call form.
	static void _report_fast_call(bool p_ptrcall);

public:
	PropertyInfo _compute_argument_info(int p_argument) const override;
	Variant::Type _compute_argument_type(int p_argument) const override { return _compute_argument_info(p_argument).type; }
	int32_t get_argument_metadata(int) const override { return 0; }
	bool is_vararg() const override { return true; }
	void validated_call(Object *, const Variant **, Variant *) const override { _report_fast_call(false); }
	void ptrcall(Object *, const void **, void *) const override { _report_fast_call(true); }

	MethodBindVarArgBase(const MethodInfo &p_info, bool p_returns);
};

template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase {
	R (T::*method)(const Variant **, int, Callable::CallError &);

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		if (p_object == nullptr) {
			r_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
			return Variant();
		}
		if constexpr (std::is_void_v<R>) {
			(static_cast<T *>(p_object)->*method)(p_args, p_arg_count, r_error);
			return Variant();
		} else {
			return (static_cast<T *>(p_object)->*method)(p_args, p_arg_count, r_error);
		}
	}

	MethodBindVarArgTR(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info) :
			MethodBindVarArgBase(p_info, !std::is_void_v<R>), method(p_method) {}
};

template <typename T>
using MethodBindVarArgT = MethodBindVarArgTR<T, void>;
