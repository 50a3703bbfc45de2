// The whole front end on a generated 10,000-line script, typed and untyped,
// against Lua 5.4 compiling the same program (luaL_loadbuffer). One
// iteration does what loading a script from source does: the cache's parse
// (the script's classes and dependencies), then the script's reload with its
// own second parse, the analysis and the compile of every function. The
// Lua program has no types, so both forms are held against the same load.
// The LuaJIT executable loads the same program ("Frontend/LuaJIT").
// "Analyze" rows parse and analyse the script once (no cache parse, no
// compile), against the same Lua load.
#include "bench/modules/vxscript/vxscript_bench_engine.h"
#include "bench/modules/vxscript/vxscript_bench_lua.h"
#include "bench/modules/vxscript/vxscript_bench_programs.h"
#include "modules/vxscript/vxscript_analyzer.h"

#include <benchmark/benchmark.h>

namespace {

void frontend_bench(benchmark::State &p_state, bool p_typed) {
	vxbench::ensure_names();
	const String source(vxbench::frontend_script(p_typed).c_str());
	auto load = [&]() {
		VXScriptParser first;
		if (first.parse(source, "res://bench.vx", false) != OK) {
			return Ref<VXScript>();
		}
		Ref<VXScript> script;
		script.instantiate();
		script->set_source_code(source);
		return script->reload(false) == OK ? script : Ref<VXScript>();
	};
	const Ref<VXScript> checked = load();
	if (checked.is_null() || checked->function_table.size() < uint32_t(vxbench::FRONTEND_FUNCTIONS)) {
		p_state.SkipWithError("the generated script does not compile");
		return;
	}
	if (p_typed && !vxbench::script_uses(checked.ptr(), VXScriptFunction::OPCODE_OPERATOR_VALIDATED)) {
		p_state.SkipWithError("typed code without validated operators");
		return;
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(load());
	}
}

void analyze_bench(benchmark::State &p_state, bool p_typed) {
	vxbench::ensure_names();
	const String source(vxbench::frontend_script(p_typed).c_str());
	auto analyze = [&]() {
		VXScriptParser parser;
		if (parser.parse(source, "res://bench.vx", false) != OK) {
			return false;
		}
		VXScriptAnalyzer analyzer(&parser);
		return analyzer.analyze() == OK;
	};
	if (!analyze()) {
		p_state.SkipWithError("the generated script does not analyse");
		return;
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(analyze());
	}
}

void BM_Analyze_Typed(benchmark::State &p_state) {
	analyze_bench(p_state, true);
}

void BM_Analyze_Untyped(benchmark::State &p_state) {
	analyze_bench(p_state, false);
}

void BM_Frontend_Typed(benchmark::State &p_state) {
	frontend_bench(p_state, true);
}

void BM_Frontend_Untyped(benchmark::State &p_state) {
	frontend_bench(p_state, false);
}

void BM_Frontend_Lua54(benchmark::State &p_state) {
	vxbench::lua_load_bench(p_state, vxbench::frontend_lua());
}

} // namespace

BENCHMARK(BM_Analyze_Typed)->Name("Analyze/Engine/Typed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frontend_Lua54)->Name("Analyze/Lua54/Typed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analyze_Untyped)->Name("Analyze/Engine/Untyped")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frontend_Lua54)->Name("Analyze/Lua54/Untyped")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frontend_Typed)->Name("Frontend/Engine/Typed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frontend_Lua54)->Name("Frontend/Lua54/Typed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frontend_Untyped)->Name("Frontend/Engine/Untyped")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frontend_Lua54)->Name("Frontend/Lua54/Untyped")->Unit(benchmark::kMillisecond);
