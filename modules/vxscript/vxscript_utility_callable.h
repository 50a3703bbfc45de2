// The callable a utility function's name becomes when a script takes it as a
// value: calling it calls the language's own utility function of that name
// (asked first) or else the engine's global one.
//
// An unknown name is reported once, when the callable is made; such a
// callable is invalid and every call fails with an invalid-method error. Two
// of them are equal when their name hashes are equal and order by those
// hashes. Bound to no object; immutable after construction, so any thread
// may call it.
#pragma once

#include "core/variant/callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"

class VXScriptUtilityCallable : public CallableCustom {
public:
	enum Type {
		TYPE_INVALID,
		TYPE_GLOBAL,
		TYPE_VXSCRIPT,
	};

private:
	StringName function_name;
	Type type = TYPE_INVALID;
	VXScriptUtilityFunctions::FunctionPtr vxscript_function = nullptr;
	uint32_t function_hash = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override { return function_hash; }
	// "@GlobalScope::name", "@VXScript::name" or "<invalid scope>::name".
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override { return compare_equal; }
	CompareLessFunc get_less_function() const override { return compare_less; }
	bool is_valid() const override { return type != TYPE_INVALID; }
	StringName get_method() const override { return function_name; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	// 0 for a vararg function; the flag is cleared for an invalid callable.
	int get_argument_count(bool &r_is_valid) const override;

	Type get_type() const { return type; }

	explicit VXScriptUtilityCallable(const StringName &p_function_name);
};
