// The two wrapping custom callables: CallableCustomBind appends fixed values
// after the caller's arguments, CallableCustomUnbind drops a fixed number of
// arguments from the end. Both look like their wrapped callable to signal
// connections and error texts (validity, method, object, comparison base,
// text and hash are the wrapped callable's) and keep argument counts and
// bound-argument lists right through any nesting.
//
// Made only by Callable::bindp / bindv / bind / unbind, which adopt them at
// once. Immutable after construction, so one wrapper may be called from
// several threads. A call builds its extended pointer list on the stack and
// copies no Variant.
#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

class CallableCustomBind : public CallableCustom {
	Callable callable;
	Vector<Variant> binds;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_comparison_base() const override;
	// The wrapped count minus the bound values; may be negative.
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	Callable get_callable() const { return callable; }
	Vector<Variant> get_binds() const { return binds; }

	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

class CallableCustomUnbind : public CallableCustom {
	Callable callable;
	int argcount;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	// Fewer than argcount arguments: CALL_TOO_FEW_ARGUMENTS (expected
	// argcount), nothing called.
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_comparison_base() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	Callable get_callable() const { return callable; }
	int get_unbinds() const { return argcount; }

	// p_argcount must be at least 1 (Callable::unbind ensures it).
	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
