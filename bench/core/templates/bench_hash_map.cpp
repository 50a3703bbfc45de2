// HashMap against std::unordered_map, the absl flat and node hash maps (where
// available) and the engine's AHashMap, on the same workloads: inserting N
// distinct random keys into an empty map, looking up N present keys (hit) and
// N absent keys (miss), erasing every key, and iterating over all pairs.
//
// Keys and values are 64-bit integers, the keys random; every map uses its own
// default hasher. Names: "Op/HashMap/N" comes first, so each other map's
// column shows HashMap's time over that map's at the same N.
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef ORVEX_HAVE_ABSL
#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>
#endif

namespace {

using Key = int64_t;
using Value = int64_t;

// N distinct keys, and N further keys none of which is among them.
struct KeySets {
	std::vector<Key> present;
	std::vector<Key> absent;
};

const KeySets &keys_for(size_t p_count) {
	static std::unordered_map<size_t, KeySets> cache;
	auto it = cache.find(p_count);
	if (it != cache.end()) {
		return it->second;
	}
	std::mt19937_64 rng(uint64_t(p_count) * 2654435761u);
	std::unordered_set<Key> seen;
	KeySets sets;
	while (sets.present.size() < p_count) {
		const Key k = Key(rng());
		if (seen.insert(k).second) {
			sets.present.push_back(k);
		}
	}
	while (sets.absent.size() < p_count) {
		const Key k = Key(rng());
		if (seen.insert(k).second) {
			sets.absent.push_back(k);
		}
	}
	return cache.emplace(p_count, std::move(sets)).first->second;
}

// One small adapter per map so that every benchmark body is shared.
template <typename M>
struct Ops;

template <>
struct Ops<HashMap<Key, Value>> {
	using Map = HashMap<Key, Value>;
	static void insert(Map &m, Key k, Value v) { m.insert(k, v); }
	static bool has(const Map &m, Key k) { return m.has(k); }
	static void erase(Map &m, Key k) { m.erase(k); }
};

template <>
struct Ops<AHashMap<Key, Value>> {
	using Map = AHashMap<Key, Value>;
	static void insert(Map &m, Key k, Value v) { m.insert(k, v); }
	static bool has(const Map &m, Key k) { return m.has(k); }
	static void erase(Map &m, Key k) { m.erase(k); }
};

template <typename M>
struct StdOps {
	using Map = M;
	static void insert(Map &m, Key k, Value v) { m.insert_or_assign(k, v); }
	static bool has(const Map &m, Key k) { return m.find(k) != m.end(); }
	static void erase(Map &m, Key k) { m.erase(k); }
};

template <>
struct Ops<std::unordered_map<Key, Value>> : StdOps<std::unordered_map<Key, Value>> {};

#ifdef ORVEX_HAVE_ABSL
template <>
struct Ops<absl::node_hash_map<Key, Value>> : StdOps<absl::node_hash_map<Key, Value>> {};
template <>
struct Ops<absl::flat_hash_map<Key, Value>> : StdOps<absl::flat_hash_map<Key, Value>> {};
#endif

template <typename M>
M filled(const std::vector<Key> &p_keys) {
	M m;
	for (Key k : p_keys) {
		Ops<M>::insert(m, k, k);
	}
	return m;
}

template <typename M>
void BM_Insert(benchmark::State &state) {
	const KeySets &keys = keys_for(size_t(state.range(0)));
	for (auto _ : state) {
		M m;
		for (Key k : keys.present) {
			Ops<M>::insert(m, k, k);
		}
		benchmark::DoNotOptimize(m);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename M>
void BM_LookupHit(benchmark::State &state) {
	const KeySets &keys = keys_for(size_t(state.range(0)));
	const M m = filled<M>(keys.present);
	for (auto _ : state) {
		size_t found = 0;
		for (Key k : keys.present) {
			found += Ops<M>::has(m, k);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename M>
void BM_LookupMiss(benchmark::State &state) {
	const KeySets &keys = keys_for(size_t(state.range(0)));
	const M m = filled<M>(keys.present);
	for (auto _ : state) {
		size_t found = 0;
		for (Key k : keys.absent) {
			found += Ops<M>::has(m, k);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename M>
void BM_Erase(benchmark::State &state) {
	const KeySets &keys = keys_for(size_t(state.range(0)));
	for (auto _ : state) {
		state.PauseTiming();
		M m = filled<M>(keys.present);
		state.ResumeTiming();
		for (Key k : keys.present) {
			Ops<M>::erase(m, k);
		}
		// The map is empty now, so its destruction costs little.
		benchmark::DoNotOptimize(m);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename M>
void BM_Iterate(benchmark::State &state) {
	const KeySets &keys = keys_for(size_t(state.range(0)));
	const M m = filled<M>(keys.present);
	for (auto _ : state) {
		uint64_t sum = 0;
		for (const auto &E : m) {
			if constexpr (requires { E.value; }) {
				sum += E.value;
			} else {
				sum += E.second;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

#define ORVEX_HASH_SIZES Arg(1000)->Arg(100000)->Arg(1000000)
#define ORVEX_HASH_BENCH(m_name, m_type)                                                   \
	BENCHMARK(BM_Insert<m_type>)->Name("Insert/" m_name)->ORVEX_HASH_SIZES;         \
	BENCHMARK(BM_LookupHit<m_type>)->Name("LookupHit/" m_name)->ORVEX_HASH_SIZES;   \
	BENCHMARK(BM_LookupMiss<m_type>)->Name("LookupMiss/" m_name)->ORVEX_HASH_SIZES; \
	BENCHMARK(BM_Erase<m_type>)->Name("Erase/" m_name)->ORVEX_HASH_SIZES;           \
	BENCHMARK(BM_Iterate<m_type>)->Name("Iterate/" m_name)->ORVEX_HASH_SIZES;

using OrvexHashMap = HashMap<Key, Value>;
using OrvexAHashMap = AHashMap<Key, Value>;
using StdUnorderedMap = std::unordered_map<Key, Value>;

// The engine's HashMap first: the ratios are taken against it.
ORVEX_HASH_BENCH("HashMap", OrvexHashMap)
ORVEX_HASH_BENCH("std_unordered_map", StdUnorderedMap)
#ifdef ORVEX_HAVE_ABSL
using AbslNodeHashMap = absl::node_hash_map<Key, Value>;
using AbslFlatHashMap = absl::flat_hash_map<Key, Value>;
ORVEX_HASH_BENCH("absl_flat_hash_map", AbslFlatHashMap)
ORVEX_HASH_BENCH("absl_node_hash_map", AbslNodeHashMap)
#endif
ORVEX_HASH_BENCH("AHashMap", OrvexAHashMap)

} // namespace
