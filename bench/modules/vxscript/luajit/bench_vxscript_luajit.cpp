// LuaJIT as the peer of the script benchmarks, alone in its executable (it
// exports the same C names as Lua 5.4): the interpreter with the compiler
// switched off runs the VM programs ("<program>/LuaJITInterp"), and loading
// the generated front-end program ("Frontend/LuaJIT"). Without LuaJIT's
// development package the executable holds no benchmarks.
#if ORVEX_HAVE_LUAJIT

#include "bench/modules/vxscript/vxscript_bench_lua.h"
#include "bench/modules/vxscript/vxscript_bench_programs.h"

#include <luajit.h>

#include <benchmark/benchmark.h>

namespace {

void interpreter_only(lua_State *L) {
	luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
}

const bool programs_registered = [] {
	for (const vxbench::VMProgram *p : vxbench::VM_PROGRAMS) {
		benchmark::RegisterBenchmark((std::string(p->name) + "/LuaJITInterp").c_str(), [p](benchmark::State &s) { vxbench::lua_run_bench(s, p->lua, p->expected, interpreter_only); })->Unit(benchmark::kMillisecond);
	}
	benchmark::RegisterBenchmark("Frontend/LuaJIT", [](benchmark::State &s) { vxbench::lua_load_bench(s, vxbench::frontend_lua()); })->Unit(benchmark::kMillisecond);
	return true;
}();

} // namespace

#endif
