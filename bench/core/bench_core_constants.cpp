// Global constant lookups by name, as the script analyzer makes them, against
// an absl::flat_hash_map holding the same 512 names and indices.
//   Lookup/Engine:   get_global_constant_index with a ready interned name
//                    (the analyzer holds StringNames).
//   AnalyzerLookup/Engine (no peer): is_global_constant, then
//                    get_global_constant_index, as the analyzer asks.
//   Lookup/Absl:     find on the flat map with a ready std::string key.
//   ByText/Engine:   the name is interned from a text first, then looked up.
//   ByText/Absl:     find with a string view of the same text.
// Each round queries every constant name once, in a shuffled order.
#include "core/core_constants.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef ORVEX_HAVE_ABSL
#include <absl/container/flat_hash_map.h>
#endif

namespace {

void ensure_table() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		CoreConstants::register_global_constants();
		return true;
	}();
	(void)ready;
}

std::vector<std::string> shuffled_names() {
	ensure_table();
	std::vector<std::string> names;
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		names.emplace_back(CoreConstants::get_global_constant_name(i));
	}
	std::shuffle(names.begin(), names.end(), std::mt19937(12345));
	return names;
}

std::vector<StringName> interned(const std::vector<std::string> &p_texts) {
	std::vector<StringName> names;
	for (const std::string &t : p_texts) {
		names.emplace_back(t.c_str());
	}
	return names;
}

void BM_Lookup_Engine(benchmark::State &state) {
	const std::vector<StringName> names = interned(shuffled_names());
	for (auto _ : state) {
		for (const StringName &n : names) {
			int index = CoreConstants::get_global_constant_index(n);
			benchmark::DoNotOptimize(index);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}

void BM_AnalyzerLookup_Engine(benchmark::State &state) {
	const std::vector<StringName> names = interned(shuffled_names());
	for (auto _ : state) {
		for (const StringName &n : names) {
			int index = CoreConstants::is_global_constant(n) ? CoreConstants::get_global_constant_index(n) : -1;
			benchmark::DoNotOptimize(index);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}

void BM_ByText_Engine(benchmark::State &state) {
	const std::vector<std::string> texts = shuffled_names();
	for (auto _ : state) {
		for (const std::string &t : texts) {
			const StringName n(t.c_str());
			int index = CoreConstants::is_global_constant(n) ? CoreConstants::get_global_constant_index(n) : -1;
			benchmark::DoNotOptimize(index);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

#ifdef ORVEX_HAVE_ABSL
absl::flat_hash_map<std::string, int> peer_map() {
	ensure_table();
	absl::flat_hash_map<std::string, int> map;
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		map.emplace(CoreConstants::get_global_constant_name(i), i);
	}
	return map;
}

void BM_Lookup_Absl(benchmark::State &state) {
	const absl::flat_hash_map<std::string, int> map = peer_map();
	const std::vector<std::string> names = shuffled_names();
	for (auto _ : state) {
		for (const std::string &n : names) {
			auto it = map.find(n);
			int index = it == map.end() ? -1 : it->second;
			benchmark::DoNotOptimize(index);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}

void BM_ByText_Absl(benchmark::State &state) {
	const absl::flat_hash_map<std::string, int> map = peer_map();
	const std::vector<std::string> texts = shuffled_names();
	for (auto _ : state) {
		for (const std::string &t : texts) {
			auto it = map.find(absl::string_view(t.data(), t.size()));
			int index = it == map.end() ? -1 : it->second;
			benchmark::DoNotOptimize(index);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

BENCHMARK(BM_Lookup_Absl);
BENCHMARK(BM_ByText_Absl);
#endif

BENCHMARK(BM_Lookup_Engine);
BENCHMARK(BM_AnalyzerLookup_Engine);
BENCHMARK(BM_ByText_Engine);

} // namespace
