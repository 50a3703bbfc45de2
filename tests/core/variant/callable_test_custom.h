// A small custom callable for the callable tests: records each call's
// arguments and answers with their sum (integers) or a fixed value.
#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <memory>
#include <vector>

struct CallLog {
	int calls = 0;
	int destroyed = 0;
	int less_calls = 0;
	bool last_arguments_null = false;
	std::vector<std::vector<Variant>> arguments;
};

class TestCustom : public CallableCustom {
public:
	std::shared_ptr<CallLog> log;
	int key = 0;
	bool valid = true;
	int argument_count = -1; // -1: unknown.
	ObjectID object;

	static bool equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const TestCustom *>(p_a)->key == static_cast<const TestCustom *>(p_b)->key;
	}
	static bool less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
		static_cast<const TestCustom *>(p_a)->log->less_calls++;
		return static_cast<const TestCustom *>(p_a)->key < static_cast<const TestCustom *>(p_b)->key;
	}

	uint32_t hash() const override { return uint32_t(key) * 2654435761u; }
	String get_as_text() const override { return "TestCustom"; }
	CompareEqualFunc get_equal_function() const override { return equal_func; }
	CompareLessFunc get_less_function() const override { return less_func; }
	bool is_valid() const override { return valid; }
	ObjectID get_object() const override { return object; }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = argument_count >= 0;
		return argument_count >= 0 ? argument_count : 0;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		log->calls++;
		log->last_arguments_null = p_arguments == nullptr;
		std::vector<Variant> args;
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
			if (p_arguments[i]->get_type() == Variant::INT) {
				sum += int64_t(*p_arguments[i]);
			}
		}
		log->arguments.push_back(args);
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = sum;
	}

	TestCustom(std::shared_ptr<CallLog> p_log, int p_key = 0) :
		log(std::move(p_log)), key(p_key) {}
	~TestCustom() override { log->destroyed++; }
};

// A second kind, with functions of its own.
class OtherCustom : public TestCustom {
public:
	static bool other_equal(const CallableCustom *, const CallableCustom *) { return true; }
	static bool other_less(const CallableCustom *p_a, const CallableCustom *) {
		static_cast<const TestCustom *>(p_a)->log->less_calls++;
		return false;
	}
	CompareEqualFunc get_equal_function() const override { return other_equal; }
	CompareLessFunc get_less_function() const override { return other_less; }
	using TestCustom::TestCustom;
};

inline Callable make_test_callable(const std::shared_ptr<CallLog> &p_log, int p_key = 0) {
	return Callable(memnew(TestCustom(p_log, p_key)));
}
