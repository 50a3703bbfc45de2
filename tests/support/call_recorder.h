#pragma once

// A callable that records the arguments of every call made to it, for
// checking what a callback received. With fail set, each call reports
// CALL_METHOD_NOT_FOUND instead (after recording), so callers' error
// reports can be checked.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <memory>
#include <vector>

struct CallRecord {
	std::vector<std::vector<Variant>> calls;
	bool fail = false;
};

class CallRecorderCustom : public CallableCustom {
public:
	std::shared_ptr<CallRecord> record;

	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "CallRecorder"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "call_recorder"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &, Callable::CallError &r_call_error) const override {
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		record->calls.push_back(args);
		r_call_error.error = record->fail ? Callable::CallError::CALL_METHOD_NOT_FOUND : Callable::CallError::CALL_OK;
	}
};

// A callable recording into p_record.
inline Callable call_recorder(const std::shared_ptr<CallRecord> &p_record) {
	CallRecorderCustom *custom = memnew(CallRecorderCustom);
	custom->record = p_record;
	return Callable(custom);
}
