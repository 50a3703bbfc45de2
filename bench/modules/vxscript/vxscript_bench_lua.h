// The Lua side of the script benchmarks, shared by the Lua 5.4 and LuaJIT
// executables (both export the same C names, so each links only one; this
// header compiles against whichever lua.hpp its executable sees).
#pragma once

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace vxbench {

// Runs a Lua chunk that returns one number; the chunk is compiled once, its
// first result checked against p_expected. p_setup (if any) prepares the
// state after the libraries are open.
inline void lua_run_bench(benchmark::State &p_state, const char *p_chunk, double p_expected, void (*p_setup)(lua_State *) = nullptr) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	if (p_setup != nullptr) {
		p_setup(L);
	}
	if (luaL_loadstring(L, p_chunk) != 0) {
		p_state.SkipWithError("Lua chunk does not load");
		lua_close(L);
		return;
	}
	const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	auto call = [&]() {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		lua_call(L, 0, 1);
		const double r = lua_tonumber(L, -1);
		lua_pop(L, 1);
		return r;
	};
	if (call() != p_expected) {
		p_state.SkipWithError("wrong Lua result");
	} else {
		for (auto _ : p_state) {
			benchmark::DoNotOptimize(call());
		}
	}
	lua_close(L);
}

// Compiles p_source (luaL_loadbuffer: scanning, parsing and code generation)
// once per iteration; the compiled chunk is dropped.
inline void lua_load_bench(benchmark::State &p_state, const std::string &p_source) {
	lua_State *L = luaL_newstate();
	for (auto _ : p_state) {
		if (luaL_loadbuffer(L, p_source.data(), p_source.size(), "bench") != 0) {
			p_state.SkipWithError(lua_tostring(L, -1));
			break;
		}
		lua_pop(L, 1);
	}
	lua_close(L);
}

} // namespace vxbench
