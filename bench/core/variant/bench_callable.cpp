// Callable against std::function / std::shared_ptr on the same workloads:
// - BM_CallableCopy: copying and releasing a handle to a shared custom
//   callable (one atomic increment and decrement) against a shared_ptr copy.
// - BM_CallableCall: calling a two-argument integer adder through the
//   dynamic path (Variant arguments, call error) against std::function with
//   std::any arguments.
// - BM_CallableBoundCall: the same call with its second argument bound
//   (Callable::bind against a std::function capturing the bound value).
// Read each baseline's time as a ratio of the engine's.
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "core/variant/variant_glue.h"

#include <benchmark/benchmark.h>

#include <any>
#include <functional>
#include <memory>

namespace {

class AddCustom : public CallableCustom {
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return String(); }
	CompareEqualFunc get_equal_function() const override { return equal; }
	CompareLessFunc get_less_function() const override { return less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (p_argcount != 2) {
			r_call_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
			r_call_error.expected = 2;
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = int64_t(*p_arguments[0]) + int64_t(*p_arguments[1]);
	}
};

using StdCall = std::function<std::any(const std::any *, int)>;

StdCall std_adder() {
	return [](const std::any *p_args, int p_count) -> std::any {
		if (p_count != 2) {
			return std::any();
		}
		return std::any_cast<int64_t>(p_args[0]) + std::any_cast<int64_t>(p_args[1]);
	};
}

void BM_CallableCopy_Engine(benchmark::State &state) {
	const Callable c(memnew(AddCustom));
	for (auto _ : state) {
		Callable copy = c;
		benchmark::DoNotOptimize(copy);
	}
}

void BM_CallableCopy_std(benchmark::State &state) {
	const auto c = std::make_shared<StdCall>(std_adder());
	for (auto _ : state) {
		std::shared_ptr<StdCall> copy = c;
		benchmark::DoNotOptimize(copy);
	}
}

void BM_CallableCall_Engine(benchmark::State &state) {
	const Callable c(memnew(AddCustom));
	int64_t i = 0;
	for (auto _ : state) {
		const Variant a = i, b = int64_t(1);
		const Variant *args[] = { &a, &b };
		Variant ret;
		Callable::CallError ce;
		c.callp(args, 2, ret, ce);
		i = int64_t(ret);
	}
	benchmark::DoNotOptimize(i);
}

void BM_CallableCall_std(benchmark::State &state) {
	const StdCall c = std_adder();
	int64_t i = 0;
	for (auto _ : state) {
		const std::any args[] = { i, int64_t(1) };
		i = std::any_cast<int64_t>(c(args, 2));
	}
	benchmark::DoNotOptimize(i);
}

void BM_CallableBoundCall_Engine(benchmark::State &state) {
	const Callable c = Callable(memnew(AddCustom)).bind(int64_t(1));
	int64_t i = 0;
	for (auto _ : state) {
		const Variant a = i;
		const Variant *args[] = { &a };
		Variant ret;
		Callable::CallError ce;
		c.callp(args, 1, ret, ce);
		i = int64_t(ret);
	}
	benchmark::DoNotOptimize(i);
}

void BM_CallableBoundCall_std(benchmark::State &state) {
	const StdCall inner = std_adder();
	const std::any bound = int64_t(1);
	const StdCall c = [inner, bound](const std::any *p_args, int p_count) -> std::any {
		std::any args[2] = { p_count > 0 ? p_args[0] : std::any(), bound };
		return inner(args, 2);
	};
	int64_t i = 0;
	for (auto _ : state) {
		const std::any args[] = { i };
		i = std::any_cast<int64_t>(c(args, 1));
	}
	benchmark::DoNotOptimize(i);
}

} // namespace

BENCHMARK(BM_CallableCopy_Engine)->Name("BM_CallableCopy/Engine");
BENCHMARK(BM_CallableCopy_std)->Name("BM_CallableCopy/std");
BENCHMARK(BM_CallableCall_Engine)->Name("BM_CallableCall/Engine");
BENCHMARK(BM_CallableCall_std)->Name("BM_CallableCall/std");
BENCHMARK(BM_CallableBoundCall_Engine)->Name("BM_CallableBoundCall/Engine");
BENCHMARK(BM_CallableBoundCall_std)->Name("BM_CallableBoundCall/std");
