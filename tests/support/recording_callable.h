// A callable that hands the single argument of each call to a function, for
// tests of callbacks (window events, dropped files). It can also refuse calls
// as a callable of two arguments would.
#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <functional>

class RecordingCallable : public CallableCustom {
public:
	std::function<void(const Variant &)> function;
	bool wants_two = false;

	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 2; }
	String get_as_text() const override { return "recording"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "recording"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &, Callable::CallError &r_call_error) const override {
		if (wants_two) {
			r_call_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
			r_call_error.expected = 2;
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		if (p_argcount == 1 && function) {
			function(*p_arguments[0]);
		}
	}
};

inline Callable recorder(std::function<void(const Variant &)> p_function) {
	RecordingCallable *custom = memnew(RecordingCallable);
	custom->function = std::move(p_function);
	return Callable(custom);
}
