// Array and Dictionary against the std containers doing the same work with
// dynamically typed values: Array against std::vector<std::any>, Dictionary
// against std::unordered_map<int64_t, std::any>.
//
// Workloads over N integer values: appending N values to an empty container
// (Append), reading every element or key once (Get), overwriting every element
// or key's value (Set), and walking all elements or entries (Iterate). Array
// and Dictionary check their element types and read-only state on every write,
// and Dictionary keys are full Variants hashed by content; the baselines store
// plain values. Read each baseline's time as a ratio of the engine's.
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>

#include <any>
#include <unordered_map>
#include <vector>

namespace {

struct ArrayEngine {
	using Container = Array;
	static void append(Container &r_c, int64_t p_v) { r_c.push_back(p_v); }
	static int64_t get(const Container &p_c, int64_t p_i) { return int64_t(p_c[int(p_i)]); }
	static void set(Container &r_c, int64_t p_i, int64_t p_v) { r_c.set(int(p_i), p_v); }
	static int64_t sum(const Container &p_c) {
		int64_t total = 0;
		for (const Variant &v : p_c) {
			total += int64_t(v);
		}
		return total;
	}
};

struct StdVectorAny {
	using Container = std::vector<std::any>;
	static void append(Container &r_c, int64_t p_v) { r_c.push_back(std::any(p_v)); }
	static int64_t get(const Container &p_c, int64_t p_i) { return std::any_cast<int64_t>(p_c[size_t(p_i)]); }
	static void set(Container &r_c, int64_t p_i, int64_t p_v) { r_c[size_t(p_i)] = std::any(p_v); }
	static int64_t sum(const Container &p_c) {
		int64_t total = 0;
		for (const std::any &v : p_c) {
			total += std::any_cast<int64_t>(v);
		}
		return total;
	}
};

struct DictionaryEngine {
	using Container = Dictionary;
	static void append(Container &r_c, int64_t p_v) { r_c.set(p_v, p_v); }
	static int64_t get(const Container &p_c, int64_t p_k) { return int64_t(*p_c.getptr(p_k)); }
	static void set(Container &r_c, int64_t p_k, int64_t p_v) { r_c.set(p_k, p_v); }
	static int64_t sum(const Container &p_c) {
		int64_t total = 0;
		for (const KeyValuePair<Variant, Variant> &kv : p_c) {
			total += int64_t(kv.value);
		}
		return total;
	}
};

struct StdUnorderedMapAny {
	using Container = std::unordered_map<int64_t, std::any>;
	static void append(Container &r_c, int64_t p_v) { r_c.emplace(p_v, std::any(p_v)); }
	static int64_t get(const Container &p_c, int64_t p_k) { return std::any_cast<int64_t>(p_c.find(p_k)->second); }
	static void set(Container &r_c, int64_t p_k, int64_t p_v) { r_c[p_k] = std::any(p_v); }
	static int64_t sum(const Container &p_c) {
		int64_t total = 0;
		for (const auto &kv : p_c) {
			total += std::any_cast<int64_t>(kv.second);
		}
		return total;
	}
};

template <typename A>
typename A::Container filled(int64_t p_n) {
	typename A::Container c;
	for (int64_t i = 0; i < p_n; i++) {
		A::append(c, i);
	}
	return c;
}

template <typename A>
void BM_Append(benchmark::State &p_state) {
	const int64_t n = p_state.range(0);
	for (auto _ : p_state) {
		typename A::Container c;
		for (int64_t i = 0; i < n; i++) {
			A::append(c, i);
		}
		benchmark::DoNotOptimize(c);
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}

template <typename A>
void BM_Get(benchmark::State &p_state) {
	const int64_t n = p_state.range(0);
	const typename A::Container c = filled<A>(n);
	for (auto _ : p_state) {
		int64_t total = 0;
		for (int64_t i = 0; i < n; i++) {
			total += A::get(c, i);
		}
		benchmark::DoNotOptimize(total);
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}

template <typename A>
void BM_Set(benchmark::State &p_state) {
	const int64_t n = p_state.range(0);
	typename A::Container c = filled<A>(n);
	int64_t round = 0;
	for (auto _ : p_state) {
		for (int64_t i = 0; i < n; i++) {
			A::set(c, i, i + round);
		}
		round++;
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}

template <typename A>
void BM_Iterate(benchmark::State &p_state) {
	const int64_t n = p_state.range(0);
	const typename A::Container c = filled<A>(n);
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(A::sum(c));
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}

// One name per container, so that each reads against its own baseline.
#define CONTAINER_BENCHMARKS(m_container, m_op)                                 \
	template <typename A>                                                        \
	void BM_##m_container##m_op(benchmark::State &p_state) { BM_##m_op<A>(p_state); }

CONTAINER_BENCHMARKS(Array, Append)
CONTAINER_BENCHMARKS(Array, Get)
CONTAINER_BENCHMARKS(Array, Set)
CONTAINER_BENCHMARKS(Array, Iterate)
CONTAINER_BENCHMARKS(Dictionary, Append)
CONTAINER_BENCHMARKS(Dictionary, Get)
CONTAINER_BENCHMARKS(Dictionary, Set)
CONTAINER_BENCHMARKS(Dictionary, Iterate)

} // namespace

#define CONTAINER_SIZES Arg(64)->Arg(1024)->Arg(16384)

BENCHMARK_TEMPLATE(BM_ArrayAppend, ArrayEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArrayAppend, StdVectorAny)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArrayGet, ArrayEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArrayGet, StdVectorAny)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArraySet, ArrayEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArraySet, StdVectorAny)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArrayIterate, ArrayEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_ArrayIterate, StdVectorAny)->CONTAINER_SIZES;

BENCHMARK_TEMPLATE(BM_DictionaryAppend, DictionaryEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionaryAppend, StdUnorderedMapAny)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionaryGet, DictionaryEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionaryGet, StdUnorderedMapAny)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionarySet, DictionaryEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionarySet, StdUnorderedMapAny)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionaryIterate, DictionaryEngine)->CONTAINER_SIZES;
BENCHMARK_TEMPLATE(BM_DictionaryIterate, StdUnorderedMapAny)->CONTAINER_SIZES;
