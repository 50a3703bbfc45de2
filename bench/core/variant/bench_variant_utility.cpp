// Calling a global utility function through the utility function table
// against a direct C++ call of its body. Per workload, "BM_x/Engine" calls by
// name (Variant::call_utility_function: table probe, count check, checked
// form with its strict type tests and conversions), "BM_x/validated" the
// validated form fetched once, "BM_x/ptr" the pointer form fetched once, and
// "BM_x/direct" the body called as a C++ function on native values; the last
// three read as ratios of the first. Each iteration makes 1024 calls into one
// result, the way a script loop keeps assigning one variable.
//   Lerpf: lerpf(from, to, weight) on three FLOATs, a FLOAT result
//   Max:   max(a, b), any number of Variants, compared with the "<" operator
#include "core/variant/variant.h"
#include "core/variant/variant_utility.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int CALLS = 1024;

void ensure_tables() {
	static const bool ready = [] {
		// Functions are found by interned name.
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_tables();
		return true;
	}();
	(void)ready;
}

std::vector<Variant> numbers() {
	std::vector<Variant> out;
	for (int i = 0; i < CALLS + 3; i++) {
		out.push_back(double(i) * 0.25);
	}
	return out;
}

template <int ARGS>
void by_name(benchmark::State &state, const char *p_name) {
	ensure_tables();
	const StringName name = p_name;
	const std::vector<Variant> args = numbers();
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		for (int i = 0; i < CALLS; i++) {
			const Variant *ptrs[ARGS];
			for (int j = 0; j < ARGS; j++) {
				ptrs[j] = &args[size_t(i + j)];
			}
			Variant::call_utility_function(name, &result, ptrs, ARGS, ce);
		}
		benchmark::DoNotOptimize(result);
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		state.SkipWithError("call failed");
	}
}

template <int ARGS>
void validated(benchmark::State &state, const char *p_name) {
	ensure_tables();
	const Variant::ValidatedUtilityFunction func = Variant::get_validated_utility_function(p_name);
	const std::vector<Variant> args = numbers();
	Variant result;
	for (auto _ : state) {
		for (int i = 0; i < CALLS; i++) {
			const Variant *ptrs[ARGS];
			for (int j = 0; j < ARGS; j++) {
				ptrs[j] = &args[size_t(i + j)];
			}
			func(&result, ptrs, ARGS);
		}
		benchmark::DoNotOptimize(result);
	}
}

void BM_UtilityLerpf(benchmark::State &state, int p_form) {
	switch (p_form) {
		case 0:
			by_name<3>(state, "lerpf");
			return;
		case 1:
			validated<3>(state, "lerpf");
			return;
		case 2: {
			ensure_tables();
			const Variant::PTRUtilityFunction func = Variant::get_ptr_utility_function("lerpf");
			std::vector<double> args;
			for (int i = 0; i < CALLS + 3; i++) {
				args.push_back(double(i) * 0.25);
			}
			double result = 0;
			for (auto _ : state) {
				for (int i = 0; i < CALLS; i++) {
					const void *ptrs[3] = { &args[size_t(i)], &args[size_t(i + 1)], &args[size_t(i + 2)] };
					func(&result, ptrs, 3);
				}
				benchmark::DoNotOptimize(result);
			}
			return;
		}
		default: {
			std::vector<double> args;
			for (int i = 0; i < CALLS + 3; i++) {
				args.push_back(double(i) * 0.25);
			}
			Variant result;
			for (auto _ : state) {
				for (int i = 0; i < CALLS; i++) {
					result = VariantUtilityFunctions::lerpf(args[size_t(i)], args[size_t(i + 1)], args[size_t(i + 2)]);
				}
				benchmark::DoNotOptimize(result);
			}
			return;
		}
	}
}

void BM_UtilityMax(benchmark::State &state, int p_form) {
	switch (p_form) {
		case 0:
			by_name<2>(state, "max");
			return;
		case 1:
			validated<2>(state, "max");
			return;
		case 2: {
			ensure_tables();
			const Variant::PTRUtilityFunction func = Variant::get_ptr_utility_function("max");
			const std::vector<Variant> args = numbers();
			Variant result;
			for (auto _ : state) {
				for (int i = 0; i < CALLS; i++) {
					const void *ptrs[2] = { &args[size_t(i)], &args[size_t(i + 1)] };
					func(&result, ptrs, 2);
				}
				benchmark::DoNotOptimize(result);
			}
			return;
		}
		default: {
			ensure_tables();
			const std::vector<Variant> args = numbers();
			Variant result;
			for (auto _ : state) {
				for (int i = 0; i < CALLS; i++) {
					const Variant *ptrs[2] = { &args[size_t(i)], &args[size_t(i + 1)] };
					Callable::CallError ce;
					result = VariantUtilityFunctions::max(ptrs, 2, ce);
				}
				benchmark::DoNotOptimize(result);
			}
			return;
		}
	}
}

} // namespace

BENCHMARK_CAPTURE(BM_UtilityLerpf, Engine, 0);
BENCHMARK_CAPTURE(BM_UtilityLerpf, validated, 1);
BENCHMARK_CAPTURE(BM_UtilityLerpf, ptr, 2);
BENCHMARK_CAPTURE(BM_UtilityLerpf, direct, 3);
BENCHMARK_CAPTURE(BM_UtilityMax, Engine, 0);
BENCHMARK_CAPTURE(BM_UtilityMax, validated, 1);
BENCHMARK_CAPTURE(BM_UtilityMax, ptr, 2);
BENCHMARK_CAPTURE(BM_UtilityMax, direct, 3);
