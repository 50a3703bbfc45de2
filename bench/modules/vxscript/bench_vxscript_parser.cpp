// Reading a generated 10,000-line script, against the Lua 5.4 compiler
// loading the same program (luaL_loadbuffer: scanning, parsing and code
// generation in one pass, so every row does less work than the peer).
//   TokenizeText:   the text tokenizer scanning every token.
//   TokenizeBinary: loading the compiled token buffer and replaying it.
//   ParseText:      the parser over the source text (tree built and freed).
//   ParseBinary:    the parser over the compiled token buffer.
// Each row's peer (".../Lua") loads the Lua form of the program once.
#include "bench/modules/vxscript/vxscript_bench_lua.h"
#include "bench/modules/vxscript/vxscript_bench_programs.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ensure_engine() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		return true;
	}();
	(void)ready;
}

const String &vxscript_source() {
	static const String source(vxbench::frontend_script(false).c_str());
	return source;
}

const std::string &lua_source() {
	static const std::string source = vxbench::frontend_lua();
	return source;
}

const Vector<uint8_t> &compiled_buffer() {
	static const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string(vxscript_source(), VXScriptTokenizerBuffer::COMPRESS_NONE);
	return buffer;
}

int64_t scan_all(VXScriptTokenizer &p_tokenizer) {
	int64_t count = 0;
	while (p_tokenizer.scan().type != VXScriptTokenizer::Token::TK_EOF) {
		count++;
	}
	return count;
}

void BM_TokenizeText_Engine(benchmark::State &state) {
	ensure_engine();
	const String &source = vxscript_source();
	for (auto _ : state) {
		VXScriptTokenizerText tokenizer;
		tokenizer.set_source(source);
		benchmark::DoNotOptimize(scan_all(tokenizer));
	}
}

void BM_TokenizeBinary_Engine(benchmark::State &state) {
	ensure_engine();
	const Vector<uint8_t> &buffer = compiled_buffer();
	for (auto _ : state) {
		VXScriptTokenizerBuffer tokenizer;
		if (tokenizer.set_code_buffer(buffer) != OK) {
			state.SkipWithError("buffer did not load");
			return;
		}
		benchmark::DoNotOptimize(scan_all(tokenizer));
	}
}

void BM_ParseText_Engine(benchmark::State &state) {
	ensure_engine();
	const String &source = vxscript_source();
	for (auto _ : state) {
		VXScriptParser parser;
		if (parser.parse(source, "res://bench.vx", false) != OK) {
			state.SkipWithError("parse failed");
			return;
		}
		benchmark::DoNotOptimize(parser.get_tree());
	}
}

void BM_ParseBinary_Engine(benchmark::State &state) {
	ensure_engine();
	const Vector<uint8_t> &buffer = compiled_buffer();
	for (auto _ : state) {
		VXScriptParser parser;
		if (parser.parse_binary(buffer, "res://bench.vxc") != OK) {
			state.SkipWithError("parse failed");
			return;
		}
		benchmark::DoNotOptimize(parser.get_tree());
	}
}

void BM_Lua(benchmark::State &state) {
	vxbench::lua_load_bench(state, lua_source());
}

} // namespace

BENCHMARK(BM_TokenizeText_Engine)->Name("TokenizeText/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->Name("TokenizeText/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeBinary_Engine)->Name("TokenizeBinary/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->Name("TokenizeBinary/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseText_Engine)->Name("ParseText/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->Name("ParseText/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBinary_Engine)->Name("ParseBinary/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->Name("ParseBinary/Lua")->Unit(benchmark::kMillisecond);
