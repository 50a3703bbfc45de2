// The script virtual machine against Lua 5.4 (in process) on the same
// programs, each typed and untyped where the language allows both: fib(30)
// by recursion, summing floats 10^7 times, string building, array and
// dictionary work, and method calls on an object. The scripts go through the
// whole front end once; each benchmark checks its result first, and the
// typed ones check that their code uses the validated forms. Two more pairs
// run hand-laid code words (the loop shapes the compiler emits) to isolate
// the dispatch. The programs are shared with the LuaJIT and CPython
// executables (vxscript_bench_programs.h). Compare the ratios ours / peer.
#include "bench/modules/vxscript/vxscript_bench_lua.h"
#include "bench/modules/vxscript/vxscript_bench_engine.h"
#include "bench/modules/vxscript/vxscript_bench_programs.h"
#include "modules/vxscript/vxscript_function.h"
#include "tests/modules/vxscript/vxscript_runtime_fixture.h"
#include "tests/modules/vxscript/vxscript_vm_code.h"

#include "core/variant/array.h"

#include <benchmark/benchmark.h>

namespace {

using F = VXScriptFunction;
using namespace vxvm_code;
using vxbench::ensure_names;
using vxbench::script_uses;
using vxbench::uses;

constexpr int64_t FLOAT_SUM_N = 10000000;
constexpr int64_t ARRAY_SIZE = 1000;
constexpr int64_t ARRAY_PASSES = 1000;

// for i in range(N) around one body instruction of p_body words; s in slot 5,
// the loop counter in 3, i in 4. Constants: 0 from, 1 to, 2 step, 3 the
// addend, 4 the start value of s.
std::vector<int> range_loop(const std::vector<int> &p_body) {
	std::vector<int> w = { F::OPCODE_LINE, 1, F::OPCODE_ASSIGN, S(5), K(4), F::OPCODE_LINE, 2 };
	const int begin = int(w.size());
	const int body = begin + 7 + 2 + 6;
	const int exit = body + 2 + int(p_body.size()) + 2;
	w.insert(w.end(), { F::OPCODE_ITERATE_BEGIN_RANGE, S(3), K(0), K(1), K(2), S(4), exit });
	w.insert(w.end(), { F::OPCODE_JUMP, body });
	const int step = int(w.size());
	w.insert(w.end(), { F::OPCODE_ITERATE_RANGE, S(3), K(1), K(2), S(4), exit });
	w.insert(w.end(), { F::OPCODE_LINE, 3 });
	w.insert(w.end(), p_body.begin(), p_body.end());
	w.insert(w.end(), { F::OPCODE_JUMP, step });
	w.insert(w.end(), { F::OPCODE_LINE, 4, F::OPCODE_RETURN, S(5), F::OPCODE_END });
	return w;
}

Variant run(Code &p_code) {
	Callable::CallError err;
	return p_code.fn.call(nullptr, nullptr, 0, err);
}

void float_sum(benchmark::State &p_state, bool p_typed) {
	ensure_names();
	std::vector<int> body;
	if (p_typed) {
		body = { F::OPCODE_OPERATOR_VALIDATED, S(5), K(3), S(5), 0 };
	} else {
		body = { F::OPCODE_OPERATOR, S(5), K(3), S(5), Variant::OP_ADD, 0, 0 };
		for (int i = 0; i < VXScriptFunction::OPERATOR_FUNC_WORDS; i++) {
			body.push_back(0);
		}
	}
	Code c(range_loop(body), 6, { int64_t(0), FLOAT_SUM_N, int64_t(1), 1.5, 0.0 });
	c.fn.operator_funcs.push_back(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::FLOAT, Variant::FLOAT));
	c.finish();
	if (!c.fn.verify_code() || (p_typed && !uses(c.fn, F::OPCODE_OPERATOR_VALIDATED)) || double(run(c)) != 1.5 * double(FLOAT_SUM_N)) {
		p_state.SkipWithError("wrong code or result");
		return;
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(run(c));
	}
}

void BM_VM_FloatSumTyped(benchmark::State &p_state) {
	float_sum(p_state, true);
}
BENCHMARK(BM_VM_FloatSumTyped)->Unit(benchmark::kMillisecond);

void BM_VM_FloatSumUntyped(benchmark::State &p_state) {
	float_sum(p_state, false);
}
BENCHMARK(BM_VM_FloatSumUntyped)->Unit(benchmark::kMillisecond);

void lua_bench(benchmark::State &p_state, const char *p_chunk, double p_expected) {
	vxbench::lua_run_bench(p_state, p_chunk, p_expected);
}

void BM_Lua_FloatSum(benchmark::State &p_state) {
	lua_bench(p_state, "local s = 0.0 for i = 0, 9999999 do s = s + 1.5 end return s", 1.5 * double(FLOAT_SUM_N));
}
BENCHMARK(BM_Lua_FloatSum)->Unit(benchmark::kMillisecond);

// for p in range(PASSES): for i in range(SIZE): s += a[i]  (typed: int
// array, validated indexed get and int addition).
void BM_VM_IntArraySumTyped(benchmark::State &p_state) {
	ensure_names();
	// Slots: 3 the array argument, then the outer counter (reused), 4 p,
	// 5 s, 6 inner counter, 7 i, 8 element, 9 the array. Constants: 0 zero,
	// 1 PASSES, 2 one, 3 SIZE.
	std::vector<int> w = { F::OPCODE_ASSIGN, S(9), S(3), F::OPCODE_LINE, 1, F::OPCODE_ASSIGN, S(5), K(0), F::OPCODE_LINE, 2 };
	const int outer_begin = int(w.size());
	const int outer_body = outer_begin + 7 + 2 + 6;
	w.insert(w.end(), { F::OPCODE_ITERATE_BEGIN_RANGE, S(3), K(0), K(1), K(2), S(4), -1 });
	w.insert(w.end(), { F::OPCODE_JUMP, outer_body });
	const int outer_step = int(w.size());
	w.insert(w.end(), { F::OPCODE_ITERATE_RANGE, S(3), K(1), K(2), S(4), -1 });
	w.insert(w.end(), { F::OPCODE_LINE, 3 });
	const int inner_begin = int(w.size());
	const int inner_body = inner_begin + 7 + 2 + 6;
	w.insert(w.end(), { F::OPCODE_ITERATE_BEGIN_RANGE, S(6), K(0), K(3), K(2), S(7), -2 });
	w.insert(w.end(), { F::OPCODE_JUMP, inner_body });
	const int inner_step = int(w.size());
	w.insert(w.end(), { F::OPCODE_ITERATE_RANGE, S(6), K(3), K(2), S(7), -2 });
	w.insert(w.end(), { F::OPCODE_LINE, 4 });
	w.insert(w.end(), { F::OPCODE_RETYPE_INT, S(8), F::OPCODE_GET_INDEXED_VALIDATED, S(9), S(7), S(8), 0 });
	w.insert(w.end(), { F::OPCODE_OPERATOR_VALIDATED, S(5), S(8), S(5), 0 });
	w.insert(w.end(), { F::OPCODE_JUMP, inner_step });
	const int inner_exit = int(w.size());
	w.insert(w.end(), { F::OPCODE_JUMP, outer_step });
	const int outer_exit = int(w.size());
	w.insert(w.end(), { F::OPCODE_LINE, 5, F::OPCODE_RETURN, S(5), F::OPCODE_END });
	for (int &word : w) {
		word = word == -1 ? outer_exit : (word == -2 ? inner_exit : word);
	}
	Code d(w, 10, { int64_t(0), ARRAY_PASSES, int64_t(1), ARRAY_SIZE });
	d.fn.operator_funcs.push_back(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::INT));
	d.fn.indexed_getters.push_back(Variant::get_member_validated_indexed_getter(Variant::ARRAY));
	d.fn._argument_count = 1;
	d.fn.argument_types.push_back(VXScriptDataType());
	d.finish();
	Array a;
	a.set_typed(Variant::INT, StringName(), Variant());
	for (int64_t i = 0; i < ARRAY_SIZE; i++) {
		a.push_back(i);
	}
	const Variant arg = a;
	const Variant *args[] = { &arg };
	auto call = [&]() {
		Callable::CallError err;
		return d.fn.call(nullptr, args, 1, err);
	};
	const int64_t expected = ARRAY_PASSES * (ARRAY_SIZE * (ARRAY_SIZE - 1) / 2);
	if (!d.fn.verify_code() || !uses(d.fn, F::OPCODE_GET_INDEXED_VALIDATED) || int64_t(call()) != expected) {
		p_state.SkipWithError("wrong code or result");
		return;
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(call());
	}
}
BENCHMARK(BM_VM_IntArraySumTyped)->Unit(benchmark::kMillisecond);

void BM_Lua_IntArraySum(benchmark::State &p_state) {
	lua_bench(p_state,
			"local a = {} for i = 1, 1000 do a[i] = i - 1 end "
			"local s = 0 for p = 1, 1000 do for i = 1, 1000 do s = s + a[i] end end return s",
			double(ARRAY_PASSES * (ARRAY_SIZE * (ARRAY_SIZE - 1) / 2)));
}
BENCHMARK(BM_Lua_IntArraySum)->Unit(benchmark::kMillisecond);

// --- Programs from source ------------------------------------------------------

// One compiled script with a static function "run" taking no arguments.
struct Program {
	VXScriptParser parser;
	Ref<VXScript> script;
	VXScriptFunction *run = nullptr;
	std::string error;

	explicit Program(const char *p_source) {
		ensure_names();
		error = VXScriptRuntime::compile(parser, script, p_source, "res://bench.vx");
		if (error.empty()) {
			VXScriptFunction *const *f = script->function_table.getptr(StringName("run"));
			run = f ? *f : nullptr;
		}
	}

	Variant call() {
		Callable::CallError err;
		return run->call(nullptr, nullptr, 0, err);
	}
};

// Runs p_source's run() against p_expected; p_typed: the code must use a
// validated operator.
void script_bench(benchmark::State &p_state, const char *p_source, double p_expected, bool p_typed) {
	Program program(p_source);
	if (!program.error.empty() || program.run == nullptr) {
		p_state.SkipWithError(("does not compile: " + program.error).c_str());
		return;
	}
	if (p_typed && !script_uses(program.script.ptr(), F::OPCODE_OPERATOR_VALIDATED)) {
		p_state.SkipWithError("typed code without validated operators");
		return;
	}
	const Variant first = program.call();
	if (double(first) != p_expected) {
		p_state.SkipWithError(("wrong result " + std::string(String(first).utf8().get_data())).c_str());
		return;
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(program.call());
	}
}

// Each program's typed and untyped script, each against the Lua 5.4 chunk,
// named "<program>/Engine/Typed" beside "<program>/Lua54/Typed" (and
// "/Untyped") so that scripts/bench_ratios.py pairs them; the LuaJIT and
// CPython executables run the same programs. The typed string program is not
// checked for validated operators: string concatenation has none.
const bool programs_registered = [] {
	for (const vxbench::VMProgram *p : vxbench::VM_PROGRAMS) {
		for (const bool typed : { true, false }) {
			const std::string form = typed ? "/Typed" : "/Untyped";
			const char *source = typed ? p->script_typed : p->script_untyped;
			const bool check = typed && p != &vxbench::STRINGS;
			benchmark::RegisterBenchmark((p->name + std::string("/Engine") + form).c_str(), [p, source, check](benchmark::State &s) { script_bench(s, source, p->expected, check); })->Unit(benchmark::kMillisecond);
			benchmark::RegisterBenchmark((p->name + std::string("/Lua54") + form).c_str(), [p](benchmark::State &s) { lua_bench(s, p->lua, p->expected); })->Unit(benchmark::kMillisecond);
		}
	}
	return true;
}();

} // namespace
