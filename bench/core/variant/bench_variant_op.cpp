// Operator evaluation through the table against the same operation written
// directly in C++. Per workload, "BM_x/Engine" is the generic
// Variant::evaluate (type dispatch, result set-up, validity flag),
// "BM_x/validated" the validated evaluator fetched once, "BM_x/direct" the
// plain C++ operation on native values; the last two read as ratios of the
// first. Each iteration runs over 1024 operand pairs into one result, the way
// a script loop keeps updating one variable.
//   AddInt:        INT + INT (wrapping)
//   MultiplyFloat: FLOAT * FLOAT
//   AddVector3:    VECTOR3 + VECTOR3
//   Transform:     TRANSFORM3D * VECTOR3 (pooled operand)
//   LessInt:       INT < INT (boolean result)
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int PAIRS = 1024;

void ensure_tables() {
	static const bool ready = [] {
		Variant::register_tables();
		return true;
	}();
	(void)ready;
}

struct IntPairs {
	std::vector<int64_t> a, b;
	IntPairs() {
		for (int i = 0; i < PAIRS; i++) {
			a.push_back(i * 7919);
			b.push_back(i - 500);
		}
	}
};

struct FloatPairs {
	std::vector<double> a, b;
	FloatPairs() {
		for (int i = 0; i < PAIRS; i++) {
			a.push_back(i * 0.5);
			b.push_back(1.0 / (i + 1));
		}
	}
};

struct Vector3Pairs {
	std::vector<Vector3> a, b;
	Vector3Pairs() {
		for (int i = 0; i < PAIRS; i++) {
			a.push_back(Vector3(i, i * 0.5f, -i));
			b.push_back(Vector3(1, 2, i * 0.25f));
		}
	}
};

struct TransformPairs {
	std::vector<Transform3D> a;
	std::vector<Vector3> b;
	TransformPairs() {
		for (int i = 0; i < PAIRS; i++) {
			a.push_back(Transform3D(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(i, 0, 1)));
			b.push_back(Vector3(1, 2, i * 0.25f));
		}
	}
};

template <typename T>
std::vector<Variant> to_variants(const std::vector<T> &p_values) {
	return std::vector<Variant>(p_values.begin(), p_values.end());
}

// --- Generic and validated forms, shared by every workload ---------------------

template <typename Pairs>
void run_generic(benchmark::State &state, Variant::Operator p_op) {
	ensure_tables();
	const Pairs pairs;
	const std::vector<Variant> a = to_variants(pairs.a);
	const std::vector<Variant> b = to_variants(pairs.b);
	Variant result;
	bool valid = false;
	for (auto _ : state) {
		for (int i = 0; i < PAIRS; i++) {
			Variant::evaluate(p_op, a[i], b[i], result, valid);
		}
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(valid);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * PAIRS);
}

template <typename Pairs>
void run_validated(benchmark::State &state, Variant::Operator p_op) {
	ensure_tables();
	const Pairs pairs;
	const std::vector<Variant> a = to_variants(pairs.a);
	const std::vector<Variant> b = to_variants(pairs.b);
	const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_op, a[0].get_type(), b[0].get_type());
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, a[0], b[0], result, valid);
	for (auto _ : state) {
		for (int i = 0; i < PAIRS; i++) {
			evaluator(&a[i], &b[i], &result);
		}
		benchmark::DoNotOptimize(result);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * PAIRS);
}

template <typename Pairs, typename R, typename F>
void run_direct(benchmark::State &state, F p_op) {
	const Pairs pairs;
	R result{};
	for (auto _ : state) {
		for (int i = 0; i < PAIRS; i++) {
			result = p_op(pairs.a[i], pairs.b[i]);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * PAIRS);
}

// --- Workloads -----------------------------------------------------------------------

void BM_AddInt_Engine(benchmark::State &state) { run_generic<IntPairs>(state, Variant::OP_ADD); }
void BM_AddInt_Validated(benchmark::State &state) { run_validated<IntPairs>(state, Variant::OP_ADD); }
void BM_AddInt_Direct(benchmark::State &state) {
	run_direct<IntPairs, int64_t>(state, [](int64_t a, int64_t b) { return wrapping_add(a, b); });
}

void BM_MultiplyFloat_Engine(benchmark::State &state) { run_generic<FloatPairs>(state, Variant::OP_MULTIPLY); }
void BM_MultiplyFloat_Validated(benchmark::State &state) { run_validated<FloatPairs>(state, Variant::OP_MULTIPLY); }
void BM_MultiplyFloat_Direct(benchmark::State &state) {
	run_direct<FloatPairs, double>(state, [](double a, double b) { return a * b; });
}

void BM_AddVector3_Engine(benchmark::State &state) { run_generic<Vector3Pairs>(state, Variant::OP_ADD); }
void BM_AddVector3_Validated(benchmark::State &state) { run_validated<Vector3Pairs>(state, Variant::OP_ADD); }
void BM_AddVector3_Direct(benchmark::State &state) {
	run_direct<Vector3Pairs, Vector3>(state, [](const Vector3 &a, const Vector3 &b) { return a + b; });
}

void BM_Transform_Engine(benchmark::State &state) { run_generic<TransformPairs>(state, Variant::OP_MULTIPLY); }
void BM_Transform_Validated(benchmark::State &state) { run_validated<TransformPairs>(state, Variant::OP_MULTIPLY); }
void BM_Transform_Direct(benchmark::State &state) {
	run_direct<TransformPairs, Vector3>(state, [](const Transform3D &a, const Vector3 &b) { return a.xform(b); });
}

void BM_LessInt_Engine(benchmark::State &state) { run_generic<IntPairs>(state, Variant::OP_LESS); }
void BM_LessInt_Validated(benchmark::State &state) { run_validated<IntPairs>(state, Variant::OP_LESS); }
void BM_LessInt_Direct(benchmark::State &state) {
	run_direct<IntPairs, bool>(state, [](int64_t a, int64_t b) { return a < b; });
}

} // namespace

BENCHMARK(BM_AddInt_Engine)->Name("BM_AddInt/Engine");
BENCHMARK(BM_AddInt_Validated)->Name("BM_AddInt/validated");
BENCHMARK(BM_AddInt_Direct)->Name("BM_AddInt/direct");
BENCHMARK(BM_MultiplyFloat_Engine)->Name("BM_MultiplyFloat/Engine");
BENCHMARK(BM_MultiplyFloat_Validated)->Name("BM_MultiplyFloat/validated");
BENCHMARK(BM_MultiplyFloat_Direct)->Name("BM_MultiplyFloat/direct");
BENCHMARK(BM_AddVector3_Engine)->Name("BM_AddVector3/Engine");
BENCHMARK(BM_AddVector3_Validated)->Name("BM_AddVector3/validated");
BENCHMARK(BM_AddVector3_Direct)->Name("BM_AddVector3/direct");
BENCHMARK(BM_Transform_Engine)->Name("BM_Transform/Engine");
BENCHMARK(BM_Transform_Validated)->Name("BM_Transform/validated");
BENCHMARK(BM_Transform_Direct)->Name("BM_Transform/direct");
BENCHMARK(BM_LessInt_Engine)->Name("BM_LessInt/Engine");
BENCHMARK(BM_LessInt_Validated)->Name("BM_LessInt/validated");
BENCHMARK(BM_LessInt_Direct)->Name("BM_LessInt/direct");
