// SortArray's introsort against std::sort on the same inputs. Each iteration
// restores the unsorted input outside the timed region. Names:
// "BM_Sort_<data pattern>/Engine/n" and "BM_Sort_<data pattern>/std/n" form
// one ratio row.
#include "core/templates/sort_array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

enum Shape {
	RANDOM,
	FEW_DISTINCT,
	SORTED,
	ORGAN_PIPE,
};

std::vector<int> make_input(int64_t p_n, Shape p_shape) {
	std::mt19937 rng(12345);
	std::vector<int> v(size_t(p_n), 0);
	for (int64_t i = 0; i < p_n; i++) {
		switch (p_shape) {
			case RANDOM:
				v[i] = int(rng());
				break;
			case FEW_DISTINCT:
				v[i] = int(rng() % 16);
				break;
			case SORTED:
				v[i] = int(i);
				break;
			case ORGAN_PIPE:
				v[i] = int(i < p_n / 2 ? i : p_n - i);
				break;
		}
	}
	return v;
}

template <Shape shape>
void BM_Sort_SortArray(benchmark::State &state) {
	const std::vector<int> input = make_input(state.range(0), shape);
	std::vector<int> work;
	SortArray<int> sorter;
	for (auto _ : state) {
		state.PauseTiming();
		work = input;
		state.ResumeTiming();
		sorter.sort(work.data(), int64_t(work.size()));
		benchmark::DoNotOptimize(work.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <Shape shape>
void BM_Sort_StdSort(benchmark::State &state) {
	const std::vector<int> input = make_input(state.range(0), shape);
	std::vector<int> work;
	for (auto _ : state) {
		state.PauseTiming();
		work = input;
		state.ResumeTiming();
		std::sort(work.begin(), work.end());
		benchmark::DoNotOptimize(work.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define SORT_SIZES RangeMultiplier(32)->Range(1024, 1 << 20)

BENCHMARK(BM_Sort_SortArray<RANDOM>)->Name("BM_Sort_RANDOM/Engine")->SORT_SIZES;
BENCHMARK(BM_Sort_StdSort<RANDOM>)->Name("BM_Sort_RANDOM/std")->SORT_SIZES;
BENCHMARK(BM_Sort_SortArray<FEW_DISTINCT>)->Name("BM_Sort_FEW_DISTINCT/Engine")->SORT_SIZES;
BENCHMARK(BM_Sort_StdSort<FEW_DISTINCT>)->Name("BM_Sort_FEW_DISTINCT/std")->SORT_SIZES;
BENCHMARK(BM_Sort_SortArray<SORTED>)->Name("BM_Sort_SORTED/Engine")->SORT_SIZES;
BENCHMARK(BM_Sort_StdSort<SORTED>)->Name("BM_Sort_SORTED/std")->SORT_SIZES;
BENCHMARK(BM_Sort_SortArray<ORGAN_PIPE>)->Name("BM_Sort_ORGAN_PIPE/Engine")->SORT_SIZES;
BENCHMARK(BM_Sort_StdSort<ORGAN_PIPE>)->Name("BM_Sort_ORGAN_PIPE/std")->SORT_SIZES;

} // namespace
