// Calling a built-in method by name against the same operation called
// directly in C++. Per workload, "BM_x/Engine" is Variant::call_named_method
// (name lookup, count check, default filling, strict type check, conversion,
// result wrapped into a Variant), "BM_x/validated" the validated entry point
// fetched once (the form compiled script code uses), "BM_x/direct" the
// native call with its result stored into a Variant; the last two read as
// ratios of the first. Each iteration makes 1024 calls into one result.
//   CaseCmp:  String.casecmp_to(String) -> int
//   Substr:   String.substr(int) -> String, the second argument defaulted
//   Length:   String.length() -> int
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int CALLS = 1024;

void ensure_tables() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_tables();
		return true;
	}();
	(void)ready;
}

std::vector<Variant> receivers() {
	std::vector<Variant> out;
	for (int i = 0; i < CALLS; i++) {
		out.push_back(String("receiver text ") + itos(i));
	}
	return out;
}

void run_generic(benchmark::State &state, const char *p_method, const std::vector<Variant> &p_args) {
	ensure_tables();
	std::vector<Variant> bases = receivers();
	const StringName method(p_method);
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	for (auto _ : state) {
		for (int i = 0; i < CALLS; i++) {
			Callable::CallError ce;
			bases[i].call_named_method(method, ptrs.data(), int(ptrs.size()), ret, ce);
		}
		benchmark::DoNotOptimize(ret);
	}
	state.SetItemsProcessed(state.iterations() * CALLS);
}

void run_validated(benchmark::State &state, const char *p_method, const std::vector<Variant> &p_args, const Variant &p_result_type) {
	ensure_tables();
	std::vector<Variant> bases = receivers();
	const Variant::ValidatedBuiltInMethod call = Variant::get_validated_builtin_method(Variant::STRING, p_method);
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret = p_result_type;
	for (auto _ : state) {
		for (int i = 0; i < CALLS; i++) {
			call(&bases[i], ptrs.data(), int(ptrs.size()), &ret);
		}
		benchmark::DoNotOptimize(ret);
	}
	state.SetItemsProcessed(state.iterations() * CALLS);
}

template <typename F>
void run_direct(benchmark::State &state, F p_call) {
	std::vector<String> bases;
	for (int i = 0; i < CALLS; i++) {
		bases.push_back(String("receiver text ") + itos(i));
	}
	Variant ret;
	for (auto _ : state) {
		for (int i = 0; i < CALLS; i++) {
			ret = p_call(bases[i]);
		}
		benchmark::DoNotOptimize(ret);
	}
	state.SetItemsProcessed(state.iterations() * CALLS);
}

void BM_CaseCmp_Engine(benchmark::State &state) { run_generic(state, "casecmp_to", { Variant("receiver text 5") }); }
void BM_CaseCmp_Validated(benchmark::State &state) { run_validated(state, "casecmp_to", { Variant("receiver text 5") }, 0); }
void BM_CaseCmp_Direct(benchmark::State &state) {
	const String other = "receiver text 5";
	run_direct(state, [&other](const String &s) { return Variant(int64_t(s.casecmp_to(other))); });
}
// The validated form gets every argument; defaults are the checked call's.
void BM_Substr_Engine(benchmark::State &state) { run_generic(state, "substr", { Variant(9) }); }
void BM_Substr_Validated(benchmark::State &state) { run_validated(state, "substr", { Variant(9), Variant(-1) }, String()); }
void BM_Substr_Direct(benchmark::State &state) {
	run_direct(state, [](const String &s) { return Variant(s.substr(9)); });
}
void BM_Length_Engine(benchmark::State &state) { run_generic(state, "length", {}); }
void BM_Length_Validated(benchmark::State &state) { run_validated(state, "length", {}, 0); }
void BM_Length_Direct(benchmark::State &state) {
	run_direct(state, [](const String &s) { return Variant(int64_t(s.length())); });
}

} // namespace

BENCHMARK(BM_CaseCmp_Engine)->Name("BM_CaseCmp/Engine");
BENCHMARK(BM_CaseCmp_Validated)->Name("BM_CaseCmp/validated");
BENCHMARK(BM_CaseCmp_Direct)->Name("BM_CaseCmp/direct");
BENCHMARK(BM_Substr_Engine)->Name("BM_Substr/Engine");
BENCHMARK(BM_Substr_Validated)->Name("BM_Substr/validated");
BENCHMARK(BM_Substr_Direct)->Name("BM_Substr/direct");
BENCHMARK(BM_Length_Engine)->Name("BM_Length/Engine");
BENCHMARK(BM_Length_Validated)->Name("BM_Length/validated");
BENCHMARK(BM_Length_Direct)->Name("BM_Length/direct");
