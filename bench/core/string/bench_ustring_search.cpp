// String search, replacement and splitting against std::u32string on the same
// workloads. Names: "BM_x/Engine" and "BM_x/std" form one ratio row.
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Comma-separated words, the needle "needle" once near the end.
std::u32string make_text(int p_len) {
	std::u32string s;
	int i = 0;
	while (int(s.size()) < p_len) {
		s += char32_t('a' + i % 26);
		if (i % 7 == 6) {
			s += U',';
		}
		i++;
	}
	s += U"needle";
	return s;
}

void BM_Find_Engine(benchmark::State &state) {
	const String text = make_text(int(state.range(0))).c_str();
	const String needle = "needle";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(needle));
	}
}

void BM_Find_Std(benchmark::State &state) {
	const std::u32string text = make_text(int(state.range(0)));
	const std::u32string needle = U"needle";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(needle));
	}
}

void BM_FindChar_Engine(benchmark::State &state) {
	const String text = make_text(int(state.range(0))).c_str();
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find_char(U'n'));
	}
}

void BM_FindChar_Std(benchmark::State &state) {
	const std::u32string text = make_text(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(U'n'));
	}
}

void BM_Replace_Engine(benchmark::State &state) {
	const String text = make_text(int(state.range(0))).c_str();
	for (auto _ : state) {
		const String r = text.replace(",", ", ");
		benchmark::DoNotOptimize(r.ptr());
	}
}

void BM_Replace_Std(benchmark::State &state) {
	const std::u32string text = make_text(int(state.range(0)));
	for (auto _ : state) {
		std::u32string r;
		r.reserve(text.size() + text.size() / 4);
		size_t from = 0;
		while (true) {
			const size_t hit = text.find(U',', from);
			if (hit == std::u32string::npos) {
				break;
			}
			r.append(text, from, hit - from);
			r += U", ";
			from = hit + 1;
		}
		r.append(text, from, std::u32string::npos);
		benchmark::DoNotOptimize(r.data());
	}
}

void BM_Split_Engine(benchmark::State &state) {
	const String text = make_text(int(state.range(0))).c_str();
	for (auto _ : state) {
		const Vector<String> parts = text.split(",");
		benchmark::DoNotOptimize(parts.ptr());
	}
}

void BM_Split_Std(benchmark::State &state) {
	const std::u32string text = make_text(int(state.range(0)));
	for (auto _ : state) {
		std::vector<std::u32string> parts;
		size_t from = 0;
		while (true) {
			const size_t hit = text.find(U',', from);
			if (hit == std::u32string::npos) {
				parts.push_back(text.substr(from));
				break;
			}
			parts.push_back(text.substr(from, hit - from));
			from = hit + 1;
		}
		benchmark::DoNotOptimize(parts.data());
	}
}

} // namespace

BENCHMARK(BM_Find_Engine)->Name("BM_Find/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_Find_Std)->Name("BM_Find/std")->Arg(64)->Arg(4096);
BENCHMARK(BM_FindChar_Engine)->Name("BM_FindChar/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_FindChar_Std)->Name("BM_FindChar/std")->Arg(64)->Arg(4096);
BENCHMARK(BM_Replace_Engine)->Name("BM_Replace/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_Replace_Std)->Name("BM_Replace/std")->Arg(64)->Arg(4096);
BENCHMARK(BM_Split_Engine)->Name("BM_Split/Engine")->Arg(64)->Arg(4096);
BENCHMARK(BM_Split_Std)->Name("BM_Split/std")->Arg(64)->Arg(4096);
