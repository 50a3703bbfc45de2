// Reading a generated 10,000-line script, against the Lua 5.4 compiler
// loading the same program (luaL_loadbuffer: scanning, parsing and code
// generation in one pass, so every row does less work than the peer).
//   TokenizeText:   the text tokenizer scanning every token.
//   TokenizeBinary: loading the compiled token buffer and replaying it.
//   ParseText:      the parser over the source text (tree built and freed).
//   ParseBinary:    the parser over the compiled token buffer.
// Each row's peer (".../Lua") loads the Lua form of the program once.
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace {

constexpr int FUNCTIONS = 1000; // 10 lines each.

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
	static const String source = [] {
		std::string text = "extends Node\n\n";
		for (int i = 0; i < FUNCTIONS; i++) {
			const std::string n = std::to_string(i);
			text += "func f" + n + "(a, b):\n";
			text += "\tvar x = a + b * " + n + "\n";
			text += "\tif x > 3 and a != b:\n";
			text += "\t\tx = x - 1\n";
			text += "\tfor i in range(10):\n";
			text += "\t\tx += i % 3\n";
			text += "\tvar s = \"name" + n + "\"\n";
			text += "\tprint(s, x, [a, b])\n";
			text += "\treturn x\n";
			text += "\n";
		}
		return String(text.c_str());
	}();
	return source;
}

const std::string &lua_source() {
	static const std::string source = [] {
		std::string text = "local M = {}\n\n";
		for (int i = 0; i < FUNCTIONS; i++) {
			const std::string n = std::to_string(i);
			text += "function M.f" + n + "(a, b)\n";
			text += "\tlocal x = a + b * " + n + "\n";
			text += "\tif x > 3 and a ~= b then\n";
			text += "\t\tx = x - 1 end\n";
			text += "\tfor i = 0, 9 do\n";
			text += "\t\tx = x + i % 3 end\n";
			text += "\tlocal s = \"name" + n + "\"\n";
			text += "\tprint(s, x, {a, b})\n";
			text += "\treturn x end\n";
			text += "\n";
		}
		return text;
	}();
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
	const std::string &source = lua_source();
	lua_State *lua = luaL_newstate();
	for (auto _ : state) {
		if (luaL_loadbuffer(lua, source.data(), source.size(), "bench") != LUA_OK) {
			state.SkipWithError(lua_tostring(lua, -1));
			break;
		}
		lua_pop(lua, 1);
	}
	lua_close(lua);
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
