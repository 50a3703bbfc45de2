// Hand-made function records for the virtual machine's tests and
// benchmarks: code words, constants and names in, a runnable record out.
// The record is not verified unless a caller asks (verify_code), so every
// check of the machine stays live.
#pragma once

#include "modules/vxscript/vxscript_function.h"

#include <vector>

namespace vxvm_code {

// Operand words of the three address spaces.
constexpr int S(int p_slot) { return p_slot; }
constexpr int K(int p_index) { return (1 << 24) | p_index; }
constexpr int M(int p_index) { return (2 << 24) | p_index; }

// One hand-made function record.
struct Code {
	VXScriptFunction fn;

	Code(std::vector<int> p_words, int p_stack_size, std::vector<Variant> p_constants = {}, std::vector<StringName> p_names = {}) {
		fn.name = "f";
		fn._stack_size = p_stack_size;
		for (int w : p_words) {
			fn.code.push_back(w);
		}
		for (const Variant &c : p_constants) {
			fn.constants.push_back(c);
		}
		for (const StringName &n : p_names) {
			fn.global_names.push_back(n);
		}
		finish();
	}

	template <typename T, typename P>
	static void point(Vector<T> &p_table, P &r_ptr, int &r_count) {
		r_ptr = p_table.is_empty() ? nullptr : p_table.ptr();
		r_count = p_table.size();
	}

	// Points the record's counts and pointers at its tables, as the
	// generator's finishing step does.
	void finish() {
		point(fn.code, fn._code_ptr, fn._code_size);
		point(fn.constants, fn._constants_ptr, fn._constant_count);
		point(fn.global_names, fn._global_names_ptr, fn._global_names_count);
		point(fn.operator_funcs, fn._operator_funcs_ptr, fn._operator_funcs_count);
		point(fn.getters, fn._getters_ptr, fn._getters_count);
		point(fn.indexed_setters, fn._indexed_setters_ptr, fn._indexed_setters_count);
		point(fn.indexed_getters, fn._indexed_getters_ptr, fn._indexed_getters_count);
		point(fn.keyed_setters, fn._keyed_setters_ptr, fn._keyed_setters_count);
		point(fn.default_arguments, fn._default_arg_ptr, fn._default_arg_count);
		fn._default_arg_count = MAX(0, fn._default_arg_count - 1);
	}

	Variant run(std::vector<Variant> p_args = {}, Callable::CallError *r_err = nullptr) {
		std::vector<const Variant *> ptrs;
		for (const Variant &a : p_args) {
			ptrs.push_back(&a);
		}
		Callable::CallError err;
		Variant ret = fn.call(nullptr, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), err);
		if (r_err) {
			*r_err = err;
		}
		return ret;
	}
};

} // namespace vxvm_code
