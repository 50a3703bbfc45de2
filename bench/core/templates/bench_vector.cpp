// Vector (copy-on-write) and LocalVector against std::vector on the same
// workloads: appending, indexed reads, and copying. Ratios are read off pairs
// with the same workload name and argument.
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

template <typename V>
void append_ints(V &p_vec, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		p_vec.push_back(int(i));
	}
}

// --- push_back: build a vector of n ints from empty -------------------------

void BM_PushBack_Vector(benchmark::State &state) {
	for (auto _ : state) {
		Vector<int> v;
		append_ints(v, state.range(0));
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_PushBack_LocalVector(benchmark::State &state) {
	for (auto _ : state) {
		LocalVector<int> v;
		append_ints(v, state.range(0));
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_PushBack_StdVector(benchmark::State &state) {
	for (auto _ : state) {
		std::vector<int> v;
		append_ints(v, state.range(0));
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- index: sum all elements through operator[] -----------------------------

void BM_Index_Vector(benchmark::State &state) {
	Vector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t i = 0; i < v.size(); i++) {
			sum += v[i];
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_Index_LocalVector(benchmark::State &state) {
	LocalVector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		int64_t sum = 0;
		for (uint32_t i = 0; i < v.size(); i++) {
			sum += v[i];
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_Index_StdVector(benchmark::State &state) {
	std::vector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		int64_t sum = 0;
		for (size_t i = 0; i < v.size(); i++) {
			sum += v[i];
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- copy: copy a vector of n ints (a copy-on-write copy only shares) -------

void BM_Copy_Vector(benchmark::State &state) {
	Vector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		Vector<int> copy = v;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
void BM_Copy_LocalVector(benchmark::State &state) {
	LocalVector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		LocalVector<int> copy = v;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
void BM_Copy_StdVector(benchmark::State &state) {
	std::vector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		std::vector<int> copy = v;
		benchmark::DoNotOptimize(copy.data());
	}
}

// --- copy then write one element: the copy-on-write copy pays here ---------

void BM_CopyWrite_Vector(benchmark::State &state) {
	Vector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		Vector<int> copy = v;
		copy.write[0] = 1;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
void BM_CopyWrite_StdVector(benchmark::State &state) {
	std::vector<int> v;
	append_ints(v, state.range(0));
	for (auto _ : state) {
		std::vector<int> copy = v;
		copy[0] = 1;
		benchmark::DoNotOptimize(copy.data());
	}
}

#define VECTOR_SIZES RangeMultiplier(32)->Range(32, 1 << 20)

BENCHMARK(BM_PushBack_Vector)->Name("BM_PushBack/Vector")->VECTOR_SIZES;
BENCHMARK(BM_PushBack_LocalVector)->Name("BM_PushBack/LocalVector")->VECTOR_SIZES;
BENCHMARK(BM_PushBack_StdVector)->Name("BM_PushBack/std")->VECTOR_SIZES;
BENCHMARK(BM_Index_Vector)->Name("BM_Index/Vector")->VECTOR_SIZES;
BENCHMARK(BM_Index_LocalVector)->Name("BM_Index/LocalVector")->VECTOR_SIZES;
BENCHMARK(BM_Index_StdVector)->Name("BM_Index/std")->VECTOR_SIZES;
BENCHMARK(BM_Copy_Vector)->Name("BM_Copy/Vector")->VECTOR_SIZES;
BENCHMARK(BM_Copy_LocalVector)->Name("BM_Copy/LocalVector")->VECTOR_SIZES;
BENCHMARK(BM_Copy_StdVector)->Name("BM_Copy/std")->VECTOR_SIZES;
BENCHMARK(BM_CopyWrite_Vector)->Name("BM_CopyWrite/Vector")->VECTOR_SIZES;
BENCHMARK(BM_CopyWrite_StdVector)->Name("BM_CopyWrite/std")->VECTOR_SIZES;

} // namespace
