// String search, replacement, splitting and case mapping against
// std::u32string on the same workloads. Names: "BM_x/Engine" and "BM_x/std"
// form one ratio row.
//   SplitSpace: split words at " " into a list of strings.
//   ToUpper:    upper-case a text of mostly ASCII words with some accented
//               and Greek letters / towupper on every code point.
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cwctype>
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

std::vector<std::u32string> std_split(const std::u32string &p_text, char32_t p_separator) {
	std::vector<std::u32string> parts;
	size_t from = 0;
	while (true) {
		const size_t hit = p_text.find(p_separator, from);
		if (hit == std::u32string::npos) {
			parts.push_back(p_text.substr(from));
			return parts;
		}
		parts.push_back(p_text.substr(from, hit - from));
		from = hit + 1;
	}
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
		const std::vector<std::u32string> parts = std_split(text, U',');
		benchmark::DoNotOptimize(parts.data());
	}
}

// Words of 1 to 9 letters separated by single spaces, some letters outside
// ASCII.
std::u32string make_words(int p_len) {
	static const char32_t letters[] = U"abcdefghijklmnopqrstuvwxyz\u00e9\u00f6\u03b1\u03c9";
	std::u32string s;
	uint32_t x = 12345;
	while (int(s.size()) < p_len) {
		x = x * 1103515245u + 12345u;
		const int word = 1 + int((x >> 16) % 9);
		for (int i = 0; i < word; i++) {
			x = x * 1103515245u + 12345u;
			// One letter in 32 from the non-ASCII four.
			const uint32_t r = (x >> 16) % 128;
			s += r < 4 ? letters[26 + r] : letters[r % 26];
		}
		s += U' ';
	}
	s.resize(size_t(p_len));
	return s;
}

void BM_SplitSpace_Engine(benchmark::State &state) {
	const String text = make_words(int(state.range(0))).c_str();
	for (auto _ : state) {
		const Vector<String> parts = text.split(" ");
		benchmark::DoNotOptimize(parts.ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_SplitSpace_Std(benchmark::State &state) {
	const std::u32string text = make_words(int(state.range(0)));
	for (auto _ : state) {
		const std::vector<std::u32string> parts = std_split(text, U' ');
		benchmark::DoNotOptimize(parts.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ToUpper_Engine(benchmark::State &state) {
	const String text = make_words(int(state.range(0))).c_str();
	for (auto _ : state) {
		const String upper = text.to_upper();
		benchmark::DoNotOptimize(upper.ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ToUpper_Std(benchmark::State &state) {
	// Full Unicode case tables for towupper.
	setlocale(LC_CTYPE, "C.UTF-8");
	const std::u32string text = make_words(int(state.range(0)));
	for (auto _ : state) {
		std::u32string upper(text.size(), U'\0');
		for (size_t i = 0; i < text.size(); i++) {
			upper[i] = char32_t(towupper(wint_t(text[i])));
		}
		benchmark::DoNotOptimize(upper.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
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
BENCHMARK(BM_SplitSpace_Engine)->Name("BM_SplitSpace/Engine")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_SplitSpace_Std)->Name("BM_SplitSpace/std")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_ToUpper_Engine)->Name("BM_ToUpper/Engine")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_ToUpper_Std)->Name("BM_ToUpper/std")->Arg(1 << 10)->Arg(1 << 20);
