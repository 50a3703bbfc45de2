// Construction through the constructor table against the same value built
// directly in C++. Per workload, "BM_x/Engine" is Variant::construct (first
// fit over the type's constructors, strict checks, conversions),
// "BM_x/validated" the validated constructor fetched once, "BM_x/direct" a
// Variant made from the native value; the last two read as ratios of the
// first. Each iteration builds 1024 values into one target Variant, the way
// a script loop keeps assigning one variable.
//   Vector2:   Vector2(x, y) from two FLOATs (fourth constructor of the type)
//   Color:     Color(r, g, b, a) from four FLOATs (fifth)
//   IntFromFloat: int(x) from a FLOAT (second)
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int VALUES = 1024;

void ensure_tables() {
	static const bool ready = [] {
		Variant::register_tables();
		return true;
	}();
	(void)ready;
}

std::vector<Variant> numbers() {
	std::vector<Variant> out;
	for (int i = 0; i < VALUES + 4; i++) {
		out.push_back(double(i) * 0.5);
	}
	return out;
}

template <int ARGS>
void run_generic(benchmark::State &state, Variant::Type p_type) {
	ensure_tables();
	const std::vector<Variant> args = numbers();
	Variant target;
	for (auto _ : state) {
		for (int i = 0; i < VALUES; i++) {
			const Variant *ptrs[ARGS];
			for (int j = 0; j < ARGS; j++) {
				ptrs[j] = &args[i + j];
			}
			Callable::CallError ce;
			Variant::construct(p_type, target, ptrs, ARGS, ce);
		}
		benchmark::DoNotOptimize(target);
	}
	state.SetItemsProcessed(state.iterations() * VALUES);
}

template <int ARGS>
void run_validated(benchmark::State &state, Variant::Type p_type, int p_constructor) {
	ensure_tables();
	const std::vector<Variant> args = numbers();
	const Variant::ValidatedConstructor ctor = Variant::get_validated_constructor(p_type, p_constructor);
	Variant target;
	for (auto _ : state) {
		for (int i = 0; i < VALUES; i++) {
			const Variant *ptrs[ARGS];
			for (int j = 0; j < ARGS; j++) {
				ptrs[j] = &args[i + j];
			}
			ctor(&target, ptrs);
		}
		benchmark::DoNotOptimize(target);
	}
	state.SetItemsProcessed(state.iterations() * VALUES);
}

template <typename F>
void run_direct(benchmark::State &state, F p_make) {
	std::vector<double> args;
	for (int i = 0; i < VALUES + 4; i++) {
		args.push_back(double(i) * 0.5);
	}
	Variant target;
	for (auto _ : state) {
		for (int i = 0; i < VALUES; i++) {
			target = p_make(&args[i]);
		}
		benchmark::DoNotOptimize(target);
	}
	state.SetItemsProcessed(state.iterations() * VALUES);
}

void BM_Vector2_Engine(benchmark::State &state) { run_generic<2>(state, Variant::VECTOR2); }
void BM_Vector2_Validated(benchmark::State &state) { run_validated<2>(state, Variant::VECTOR2, 3); }
void BM_Vector2_Direct(benchmark::State &state) {
	run_direct(state, [](const double *a) { return Variant(Vector2(real_t(a[0]), real_t(a[1]))); });
}
void BM_Color_Engine(benchmark::State &state) { run_generic<4>(state, Variant::COLOR); }
void BM_Color_Validated(benchmark::State &state) { run_validated<4>(state, Variant::COLOR, 4); }
void BM_Color_Direct(benchmark::State &state) {
	run_direct(state, [](const double *a) { return Variant(Color(real_t(a[0]), real_t(a[1]), real_t(a[2]), real_t(a[3]))); });
}
void BM_IntFromFloat_Engine(benchmark::State &state) { run_generic<1>(state, Variant::INT); }
void BM_IntFromFloat_Validated(benchmark::State &state) { run_validated<1>(state, Variant::INT, 2); }
void BM_IntFromFloat_Direct(benchmark::State &state) {
	run_direct(state, [](const double *a) { return Variant(float_to_int<int64_t>(a[0])); });
}

} // namespace

BENCHMARK(BM_Vector2_Engine)->Name("BM_Vector2/Engine");
BENCHMARK(BM_Vector2_Validated)->Name("BM_Vector2/validated");
BENCHMARK(BM_Vector2_Direct)->Name("BM_Vector2/direct");
BENCHMARK(BM_Color_Engine)->Name("BM_Color/Engine");
BENCHMARK(BM_Color_Validated)->Name("BM_Color/validated");
BENCHMARK(BM_Color_Direct)->Name("BM_Color/direct");
BENCHMARK(BM_IntFromFloat_Engine)->Name("BM_IntFromFloat/Engine");
BENCHMARK(BM_IntFromFloat_Validated)->Name("BM_IntFromFloat/validated");
BENCHMARK(BM_IntFromFloat_Direct)->Name("BM_IntFromFloat/direct");
