// Method-pointer callables: a member function of one object (or a free
// function) as a Callable, made with callable_mp / callable_static_fp.
//
// Identity: the bytes of the derived object's data record (instance pointer,
// object id and member-function pointer, or the function pointer alone),
// zero-filled first so that padding compares equal, read as 32-bit words.
// Two callables are equal when their words are; they order by word count,
// then bytewise. The hash mixes the words once, at creation. Function
// addresses decide identity, so the build must not fold identical functions.
//
// Ownership: the callable owns nothing. The text points at a string constant;
// the object is not kept alive, its id proves it still exists at call time.
//
// Calls check the argument count (no defaults), every argument's strict
// convertibility and, for object pointers, the object's class before the
// function runs; a failed check reports through the call error and the
// function does not run.
//
// Threads: identity, hash and text never change after creation.
#pragma once

#include "core/object/bind_traits.h"
#include "core/object/object.h"
#include "core/variant/callable.h"

#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

class CallableCustomMethodPointerBase : public CallableCustom {
	uint32_t *identity_words = nullptr;
	uint32_t identity_word_count = 0;
	uint32_t hash_value = 0;
	const char *text = "";

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

protected:
	// Points the identity at the derived object's data record and hashes it.
	void _setup(uint32_t *p_base_ptr, uint32_t p_ptr_size);

public:
	void set_text(const char *p_text) { text = p_text; }

	uint32_t hash() const override { return hash_value; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override { return compare_equal; }
	CompareLessFunc get_less_function() const override { return compare_less; }
	StringName get_method() const override;
};

namespace callable_mp_detail {

// Checks and converts the arguments, then calls p_invoke with them. The
// lowest failing index is reported; nothing is called when one fails.
template <typename... P, typename F, size_t... Is>
void call_checked(const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, F &&p_invoke, std::index_sequence<Is...>) {
	constexpr int N = int(sizeof...(P));
	if (p_argcount != N) {
		r_error.error = uint32_t(p_argcount) > uint32_t(N) ? Callable::CallError::CALL_TOO_MANY_ARGUMENTS : Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = N;
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	constexpr Variant::Type types[N + 1] = { BindTraitsOf<P>::VARIANT_TYPE..., Variant::NIL };
	Callable::CallError type_error;
	for (int i = N - 1; i >= 0; i--) {
		if (types[i] != Variant::NIL && !Variant::can_convert_strict(p_args[i]->get_type(), types[i])) {
			type_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			type_error.argument = i;
			type_error.expected = types[i];
		}
	}
	// Converted in order (braced initialisation); a conversion that refuses
	// its value (an object of another class) records the first such index.
	// Every conversion is defined for every value, so arguments that failed
	// their type test convert harmlessly too.
	Callable::CallError class_error;
	std::tuple<std::remove_cvref_t<P>...> converted { BindTraitsOf<P>::from_variant(*p_args[Is], int(Is), class_error)... };
	// Whichever test failed, the lowest failing index is reported.
	const Callable::CallError *failed = nullptr;
	if (type_error.error != Callable::CallError::CALL_OK) {
		failed = &type_error;
	}
	if (class_error.error != Callable::CallError::CALL_OK && (!failed || class_error.argument < failed->argument)) {
		failed = &class_error;
	}
	if (failed) {
		r_error.error = failed->error;
		r_error.argument = failed->argument;
		r_error.expected = failed->expected;
		return;
	}
	p_invoke(r_ret, std::get<Is>(converted)...);
}

template <typename R, typename F, typename... A>
void invoke_store(Variant &r_ret, F &&p_f, A &&...p_args) {
	if constexpr (std::is_void_v<R>) {
		p_f(std::forward<A>(p_args)...);
	} else {
		r_ret = BindTraitsOf<R>::to_variant(p_f(std::forward<A>(p_args)...));
	}
}

} // namespace callable_mp_detail

template <typename T, typename M, typename R, typename... P>
class CallableCustomMethodPointerT : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		M method;
	} data;

public:
	CallableCustomMethodPointerT(T *p_instance, M p_method) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = uint64_t(p_instance->get_instance_id());
		data.method = p_method;
		_setup(reinterpret_cast<uint32_t *>(&data), sizeof(Data));
	}

	// Same answer as the default (the object named by get_object exists),
	// with one database lookup instead of two.
	bool is_valid() const override { return ObjectDB::get_instance(ObjectID(data.object_id)) != nullptr; }

	// A live object found by the stored id carries that id: the object itself
	// is not read.
	ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return ObjectID(data.object_id);
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), "Invalid Object id '" + uitos(data.object_id) + "', can't call method.");
		T *instance = data.instance;
		const M method = data.method;
		callable_mp_detail::call_checked<P...>(
				p_arguments, p_argcount, r_return_value, r_call_error,
				[instance, method](Variant &r_ret, auto &&...p_args) {
					callable_mp_detail::invoke_store<R>(r_ret, [&](auto &&...p_a) -> decltype(auto) { return (instance->*method)(std::forward<decltype(p_a)>(p_a)...); }, std::forward<decltype(p_args)>(p_args)...);
				},
				std::index_sequence_for<P...>());
	}
};

template <typename T, typename R, typename... P>
using CallableCustomMethodPointer = CallableCustomMethodPointerT<T, R (T::*)(P...), R, P...>;
template <typename T, typename R, typename... P>
using CallableCustomMethodPointerC = CallableCustomMethodPointerT<T, R (T::*)(P...) const, R, P...>;

template <typename R, typename... P>
class CallableCustomStaticMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		R (*method)(P...);
	} data;

public:
	explicit CallableCustomStaticMethodPointer(R (*p_method)(P...)) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.method = p_method;
		_setup(reinterpret_cast<uint32_t *>(&data), sizeof(Data));
	}

	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		R (*method)(P...) = data.method;
		callable_mp_detail::call_checked<P...>(
				p_arguments, p_argcount, r_return_value, r_call_error,
				[method](Variant &r_ret, auto &&...p_args) {
					callable_mp_detail::invoke_store<R>(r_ret, method, std::forward<decltype(p_args)>(p_args)...);
				},
				std::index_sequence_for<P...>());
	}
};

// p_text is the function's source text ("&Class::method"); the callable's text
// drops its first character.
template <typename T, typename R, typename... P>
Callable create_custom_callable_function_pointer(T *p_instance, const char *p_text, R (T::*p_method)(P...)) {
	using C = CallableCustomMethodPointer<T, R, P...>;
	CallableCustomMethodPointerBase *ccmp = memnew(C(p_instance, p_method));
	ccmp->set_text(p_text + 1);
	return Callable(ccmp);
}

template <typename T, typename R, typename... P>
Callable create_custom_callable_function_pointer(T *p_instance, const char *p_text, R (T::*p_method)(P...) const) {
	using C = CallableCustomMethodPointerC<T, R, P...>;
	CallableCustomMethodPointerBase *ccmp = memnew(C(p_instance, p_method));
	ccmp->set_text(p_text + 1);
	return Callable(ccmp);
}

template <typename R, typename... P>
Callable create_custom_callable_static_function_pointer(const char *p_text, R (*p_method)(P...)) {
	using C = CallableCustomStaticMethodPointer<R, P...>;
	CallableCustomMethodPointerBase *ccmp = memnew(C(p_method));
	ccmp->set_text(p_text + 1);
	return Callable(ccmp);
}

#define callable_mp(I, M) create_custom_callable_function_pointer(I, #M, M)
#define callable_mp_static(M) create_custom_callable_static_function_pointer(#M, M)
#define callable_static_fp(M) create_custom_callable_static_function_pointer(#M, M)
