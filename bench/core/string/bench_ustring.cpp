// String building, copying, comparison and hashing against std::u32string, and
// number text both ways against std::to_chars / std::from_chars, on the same
// workloads. Names: "BM_x/Engine" and "BM_x/std" form one ratio row.
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const char32_t *const PIECE = U"piece\u00e9";

std::u32string make_std(int p_len) {
	std::u32string s;
	for (int i = 0; i < p_len; i++) {
		s += char32_t('a' + i % 26);
	}
	return s;
}

String make_engine(int p_len) {
	const std::u32string s = make_std(p_len);
	return String(s.c_str());
}

void BM_Append_Engine(benchmark::State &state) {
	const String piece = PIECE;
	for (auto _ : state) {
		String s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.ptr());
	}
}

void BM_Append_Std(benchmark::State &state) {
	const std::u32string piece = PIECE;
	for (auto _ : state) {
		std::u32string s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.data());
	}
}

void BM_Copy_Engine(benchmark::State &state) {
	const String s = make_engine(int(state.range(0)));
	for (auto _ : state) {
		String c = s;
		benchmark::DoNotOptimize(c.ptr());
	}
}

void BM_Copy_Std(benchmark::State &state) {
	const std::u32string s = make_std(int(state.range(0)));
	for (auto _ : state) {
		std::u32string c = s;
		benchmark::DoNotOptimize(c.data());
	}
}

void BM_Equal_Engine(benchmark::State &state) {
	const String a = make_engine(int(state.range(0)));
	const String b = make_engine(int(state.range(0))); // distinct buffers
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
}

void BM_Equal_Std(benchmark::State &state) {
	const std::u32string a = make_std(int(state.range(0)));
	const std::u32string b = make_std(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
}

void BM_Less_Engine(benchmark::State &state) {
	const String a = make_engine(int(state.range(0)));
	const String b = make_engine(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(a < b);
	}
}

void BM_Less_Std(benchmark::State &state) {
	const std::u32string a = make_std(int(state.range(0)));
	const std::u32string b = make_std(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(a < b);
	}
}

void BM_Hash_Engine(benchmark::State &state) {
	const String a = make_engine(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.hash());
	}
}

void BM_Hash_Std(benchmark::State &state) {
	const std::u32string a = make_std(int(state.range(0)));
	const std::hash<std::u32string> h;
	for (auto _ : state) {
		benchmark::DoNotOptimize(h(a));
	}
}

std::vector<double> sample_doubles() {
	std::mt19937_64 rng(42);
	std::uniform_real_distribution<double> dist(-1e6, 1e6);
	std::vector<double> v(1024);
	for (double &d : v) {
		d = dist(rng);
	}
	return v;
}

void BM_DoubleToText_Engine(benchmark::State &state) {
	const std::vector<double> values = sample_doubles();
	size_t i = 0;
	for (auto _ : state) {
		String s = String::num_scientific(values[i++ & 1023]);
		benchmark::DoNotOptimize(s.ptr());
	}
}

void BM_DoubleToText_Std(benchmark::State &state) {
	const std::vector<double> values = sample_doubles();
	size_t i = 0;
	char buf[64];
	for (auto _ : state) {
		// The engine's result is a String; build the same kind of result here.
		const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), values[i++ & 1023]);
		std::u32string s(buf, r.ptr);
		benchmark::DoNotOptimize(s.data());
	}
}

void BM_TextToDouble_Engine(benchmark::State &state) {
	const std::vector<double> values = sample_doubles();
	std::vector<String> texts;
	for (double d : values) {
		texts.push_back(String::num_scientific(d));
	}
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(texts[i++ & 1023].to_float());
	}
}

void BM_TextToDouble_Std(benchmark::State &state) {
	const std::vector<double> values = sample_doubles();
	std::vector<std::string> texts;
	for (double d : values) {
		char buf[64];
		const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), d);
		texts.emplace_back(buf, r.ptr);
	}
	size_t i = 0;
	for (auto _ : state) {
		const std::string &t = texts[i++ & 1023];
		double d;
		std::from_chars(t.data(), t.data() + t.size(), d);
		benchmark::DoNotOptimize(d);
	}
}

void BM_IntToText_Engine(benchmark::State &state) {
	int64_t v = 1234567;
	for (auto _ : state) {
		String s = itos(v++);
		benchmark::DoNotOptimize(s.ptr());
	}
}

void BM_IntToText_Std(benchmark::State &state) {
	int64_t v = 1234567;
	char buf[32];
	for (auto _ : state) {
		const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), v++);
		std::u32string s(buf, r.ptr);
		benchmark::DoNotOptimize(s.data());
	}
}

} // namespace

BENCHMARK(BM_Append_Engine)->Name("BM_Append/Engine")->Arg(16)->Arg(1024);
BENCHMARK(BM_Append_Std)->Name("BM_Append/std")->Arg(16)->Arg(1024);
BENCHMARK(BM_Copy_Engine)->Name("BM_Copy/Engine")->Arg(16)->Arg(1024);
BENCHMARK(BM_Copy_Std)->Name("BM_Copy/std")->Arg(16)->Arg(1024);
BENCHMARK(BM_Equal_Engine)->Name("BM_Equal/Engine")->Arg(16)->Arg(1024);
BENCHMARK(BM_Equal_Std)->Name("BM_Equal/std")->Arg(16)->Arg(1024);
BENCHMARK(BM_Less_Engine)->Name("BM_Less/Engine")->Arg(16)->Arg(1024);
BENCHMARK(BM_Less_Std)->Name("BM_Less/std")->Arg(16)->Arg(1024);
BENCHMARK(BM_Hash_Engine)->Name("BM_Hash/Engine")->Arg(16)->Arg(1024);
BENCHMARK(BM_Hash_Std)->Name("BM_Hash/std")->Arg(16)->Arg(1024);
BENCHMARK(BM_DoubleToText_Engine)->Name("BM_DoubleToText/Engine");
BENCHMARK(BM_DoubleToText_Std)->Name("BM_DoubleToText/std");
BENCHMARK(BM_TextToDouble_Engine)->Name("BM_TextToDouble/Engine");
BENCHMARK(BM_TextToDouble_Std)->Name("BM_TextToDouble/std");
BENCHMARK(BM_IntToText_Engine)->Name("BM_IntToText/Engine");
BENCHMARK(BM_IntToText_Std)->Name("BM_IntToText/std");
