// Interned names against a std::unordered_set<std::u32string> holding the same
// texts, on the same workloads. Names: "BM_x/Engine" and "BM_x/std" form one
// ratio row.
//   Intern:    turn a text that is already known into its name / find it.
//   InternNew: intern a text nobody holds and drop it / insert and erase it.
//   Lookup:    a set of names / of texts, queried with a ready key.
#include "core/string/string_name.h"
#include "core/templates/hash_set.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

void ensure_table() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		return true;
	}();
	(void)ready;
}

std::vector<std::u32string> make_texts(int p_count) {
	std::vector<std::u32string> texts;
	for (int i = 0; i < p_count; i++) {
		std::u32string t = U"node_property_";
		for (char c : std::to_string(i * 7919)) {
			t += char32_t(c);
		}
		texts.push_back(t);
	}
	return texts;
}

std::vector<String> to_engine(const std::vector<std::u32string> &p_texts) {
	std::vector<String> out;
	for (const std::u32string &t : p_texts) {
		out.emplace_back(t.c_str());
	}
	return out;
}

void BM_Intern_Engine(benchmark::State &state) {
	ensure_table();
	const std::vector<String> texts = to_engine(make_texts(int(state.range(0))));
	std::vector<StringName> keep(texts.begin(), texts.end());
	for (auto _ : state) {
		for (const String &t : texts) {
			StringName n(t);
			benchmark::DoNotOptimize(n);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Intern_Std(benchmark::State &state) {
	const std::vector<std::u32string> texts = make_texts(int(state.range(0)));
	std::unordered_set<std::u32string> set(texts.begin(), texts.end());
	for (auto _ : state) {
		for (const std::u32string &t : texts) {
			auto it = set.find(t);
			benchmark::DoNotOptimize(it);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_InternNew_Engine(benchmark::State &state) {
	ensure_table();
	const std::vector<String> texts = to_engine(make_texts(int(state.range(0))));
	for (auto _ : state) {
		for (const String &t : texts) {
			StringName n(t);
			benchmark::DoNotOptimize(n);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_InternNew_Std(benchmark::State &state) {
	const std::vector<std::u32string> texts = make_texts(int(state.range(0)));
	std::unordered_set<std::u32string> set;
	for (auto _ : state) {
		for (const std::u32string &t : texts) {
			auto it = set.insert(t).first;
			benchmark::DoNotOptimize(it);
			set.erase(it);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Lookup_Engine(benchmark::State &state) {
	ensure_table();
	const std::vector<String> texts = to_engine(make_texts(int(state.range(0))));
	std::vector<StringName> keys(texts.begin(), texts.end());
	HashSet<StringName> set;
	for (const StringName &k : keys) {
		set.insert(k);
	}
	for (auto _ : state) {
		for (const StringName &k : keys) {
			bool found = set.has(k);
			benchmark::DoNotOptimize(found);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Lookup_Std(benchmark::State &state) {
	const std::vector<std::u32string> keys = make_texts(int(state.range(0)));
	const std::unordered_set<std::u32string> set(keys.begin(), keys.end());
	for (auto _ : state) {
		for (const std::u32string &k : keys) {
			bool found = set.find(k) != set.end();
			benchmark::DoNotOptimize(found);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Intern_Engine)->Name("BM_Intern/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_Intern_Std)->Name("BM_Intern/std")->Arg(64)->Arg(4096);
BENCHMARK(BM_InternNew_Engine)->Name("BM_InternNew/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_InternNew_Std)->Name("BM_InternNew/std")->Arg(64)->Arg(4096);
BENCHMARK(BM_Lookup_Engine)->Name("BM_Lookup/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_Lookup_Std)->Name("BM_Lookup/std")->Arg(64)->Arg(4096);
