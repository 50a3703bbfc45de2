// RBMap against std::map with the same workloads: insert, find (hits and
// misses), erase and in-order iteration over shuffled integer keys. Read the
// ratio from matching rows: BM_X<RBMapAdapter>/N against BM_X<StdMapAdapter>/N.
#include "core/templates/rb_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

std::vector<int64_t> shuffled_keys(int64_t p_count, uint32_t p_seed) {
	std::vector<int64_t> keys(p_count);
	for (int64_t i = 0; i < p_count; i++) {
		keys[i] = i * 2; // Even keys are present; odd ones give misses.
	}
	std::mt19937 rng(p_seed);
	std::shuffle(keys.begin(), keys.end(), rng);
	return keys;
}

struct RBMapAdapter {
	RBMap<int64_t, int64_t> map;
	void insert(int64_t p_key, int64_t p_value) { map.insert(p_key, p_value); }
	bool find(int64_t p_key) const { return map.find(p_key) != nullptr; }
	void erase(int64_t p_key) { map.erase(p_key); }
	int64_t sum() const {
		int64_t s = 0;
		for (const auto *e = map.front(); e; e = e->next()) {
			s += e->value();
		}
		return s;
	}
};

struct StdMapAdapter {
	std::map<int64_t, int64_t> map;
	void insert(int64_t p_key, int64_t p_value) { map.insert_or_assign(p_key, p_value); }
	bool find(int64_t p_key) const { return map.find(p_key) != map.end(); }
	void erase(int64_t p_key) { map.erase(p_key); }
	int64_t sum() const {
		int64_t s = 0;
		for (const auto &kv : map) {
			s += kv.second;
		}
		return s;
	}
};

template <typename M>
void BM_Insert(benchmark::State &p_state) {
	const std::vector<int64_t> keys = shuffled_keys(p_state.range(0), 1);
	for (auto _ : p_state) {
		M m;
		for (int64_t k : keys) {
			m.insert(k, k);
		}
		benchmark::DoNotOptimize(m);
	}
	p_state.SetItemsProcessed(p_state.iterations() * keys.size());
}

template <typename M>
void BM_FindHit(benchmark::State &p_state) {
	const std::vector<int64_t> keys = shuffled_keys(p_state.range(0), 1);
	const std::vector<int64_t> probes = shuffled_keys(p_state.range(0), 2);
	M m;
	for (int64_t k : keys) {
		m.insert(k, k);
	}
	for (auto _ : p_state) {
		int64_t found = 0;
		for (int64_t k : probes) {
			found += m.find(k);
		}
		benchmark::DoNotOptimize(found);
	}
	p_state.SetItemsProcessed(p_state.iterations() * probes.size());
}

template <typename M>
void BM_FindMiss(benchmark::State &p_state) {
	const std::vector<int64_t> keys = shuffled_keys(p_state.range(0), 1);
	M m;
	for (int64_t k : keys) {
		m.insert(k, k);
	}
	for (auto _ : p_state) {
		int64_t found = 0;
		for (int64_t k : keys) {
			found += m.find(k + 1);
		}
		benchmark::DoNotOptimize(found);
	}
	p_state.SetItemsProcessed(p_state.iterations() * keys.size());
}

// Building the map is excluded from the timing; only the erasures count.
template <typename M>
void BM_Erase(benchmark::State &p_state) {
	const std::vector<int64_t> keys = shuffled_keys(p_state.range(0), 1);
	const std::vector<int64_t> order = shuffled_keys(p_state.range(0), 3);
	for (auto _ : p_state) {
		p_state.PauseTiming();
		M *m = new M;
		for (int64_t k : keys) {
			m->insert(k, k);
		}
		p_state.ResumeTiming();
		for (int64_t k : order) {
			m->erase(k);
		}
		p_state.PauseTiming();
		delete m;
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * order.size());
}

template <typename M>
void BM_Iterate(benchmark::State &p_state) {
	const std::vector<int64_t> keys = shuffled_keys(p_state.range(0), 1);
	M m;
	for (int64_t k : keys) {
		m.insert(k, k);
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(m.sum());
	}
	p_state.SetItemsProcessed(p_state.iterations() * keys.size());
}

#define ORVEX_RB_BENCH(m_name)                                            \
	BENCHMARK_TEMPLATE(m_name, RBMapAdapter)->Arg(1 << 10)->Arg(1 << 16); \
	BENCHMARK_TEMPLATE(m_name, StdMapAdapter)->Arg(1 << 10)->Arg(1 << 16)

ORVEX_RB_BENCH(BM_Insert);
ORVEX_RB_BENCH(BM_FindHit);
ORVEX_RB_BENCH(BM_FindMiss);
ORVEX_RB_BENCH(BM_Erase);
ORVEX_RB_BENCH(BM_Iterate);

} // namespace
