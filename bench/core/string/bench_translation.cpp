// Message lookup by source text: the compact hashed translation against the
// plain catalogue and a std::unordered_map<std::string, std::string> holding
// the same pairs. Names "BM_MessageLookup/Optimized/N", "BM_MessageLookup/Plain/N" and
// "BM_MessageLookup/std/N" form one ratio row; every lookup hits.
#include "core/object/class_db.h"
#include "core/string/optimized_translation.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Translation>();
		ClassDB::register_class<OptimizedTranslation>();
		return true;
	}();
	(void)ready;
}

struct Pair {
	std::string message;
	std::string text;
};

std::vector<Pair> make_pairs(int p_count) {
	std::vector<Pair> pairs;
	for (int i = 0; i < p_count; i++) {
		pairs.push_back({ "Menu item number " + std::to_string(i * 7919), "Menüeintrag Nummer " + std::to_string(i) });
	}
	return pairs;
}

String from_utf8(const std::string &p_text) {
	String s;
	s.append_utf8(p_text.c_str(), int(p_text.size()));
	return s;
}

uint32_t hash_bytes(uint32_t p_seed, const std::string &p_text) {
	return OptimizedTranslation::hash(p_seed, p_text.data(), int(p_text.size()));
}

// The tables a generator would build: one slot per message (rounded up to a
// power of two), each bucket with a seed that separates its messages.
Ref<OptimizedTranslation> build_optimized(const std::vector<Pair> &p_pairs) {
	int slots = 1;
	while (slots < int(p_pairs.size())) {
		slots <<= 1;
	}
	std::vector<std::vector<int>> members(slots);
	for (int i = 0; i < int(p_pairs.size()); i++) {
		members[hash_bytes(0, p_pairs[i].message) % uint32_t(slots)].push_back(i);
	}
	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;
	for (int s = 0; s < slots; s++) {
		if (members[s].empty()) {
			hash_table.push_back(-1);
			continue;
		}
		hash_table.push_back(bucket_table.size());
		bucket_table.push_back(int32_t(members[s].size()));
		bucket_table.push_back(0);
		for (int i : members[s]) {
			bucket_table.push_back(int32_t(hash_bytes(0, p_pairs[i].message)));
			bucket_table.push_back(strings.size());
			bucket_table.push_back(int32_t(p_pairs[i].text.size()));
			bucket_table.push_back(int32_t(p_pairs[i].text.size()));
			for (char c : p_pairs[i].text) {
				strings.push_back(uint8_t(c));
			}
		}
	}
	Ref<OptimizedTranslation> t;
	t.instantiate();
	t->set("hash_table", hash_table);
	t->set("bucket_table", bucket_table);
	t->set("strings", strings);
	return t;
}

void BM_Lookup_Optimized(benchmark::State &state) {
	ensure_setup();
	const std::vector<Pair> pairs = make_pairs(int(state.range(0)));
	Ref<OptimizedTranslation> t = build_optimized(pairs);
	std::vector<StringName> keys;
	for (const Pair &p : pairs) {
		keys.emplace_back(from_utf8(p.message));
	}
	if (t->get_message(keys[0]) == StringName()) {
		state.SkipWithError("table misses");
		return;
	}
	for (auto _ : state) {
		for (const StringName &k : keys) {
			StringName r = t->get_message(k);
			benchmark::DoNotOptimize(r);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Lookup_Plain(benchmark::State &state) {
	ensure_setup();
	const std::vector<Pair> pairs = make_pairs(int(state.range(0)));
	Ref<Translation> t;
	t.instantiate();
	std::vector<StringName> keys;
	for (const Pair &p : pairs) {
		keys.emplace_back(from_utf8(p.message));
		t->add_message(keys.back(), StringName(from_utf8(p.text)));
	}
	for (auto _ : state) {
		for (const StringName &k : keys) {
			StringName r = t->get_message(k);
			benchmark::DoNotOptimize(r);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Lookup_Std(benchmark::State &state) {
	const std::vector<Pair> pairs = make_pairs(int(state.range(0)));
	std::unordered_map<std::string, std::string> map;
	for (const Pair &p : pairs) {
		map.emplace(p.message, p.text);
	}
	for (auto _ : state) {
		for (const Pair &p : pairs) {
			auto it = map.find(p.message);
			benchmark::DoNotOptimize(it);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Lookup_Optimized)->Name("BM_MessageLookup/Optimized")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_Lookup_Plain)->Name("BM_MessageLookup/Plain")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_Lookup_Std)->Name("BM_MessageLookup/std")->Arg(64)->Arg(1024)->Arg(16384);
