// Signal emission and deferred calls against std::function baselines doing
// the same work. Names: "BM_x/Engine/N" and "BM_x/std/N" form one ratio row.
//   Emit:     emit a one-argument signal to N connected method callables /
//             look the signal's name up in a map of listener lists and call
//             its N std::function targets in a loop.
//   Deferred: queue one one-argument call and flush the queue / push one
//             std::function into a std::vector and run and clear it.
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

class BenchEmitter : public Object {
	VXCLASS(BenchEmitter, Object);
};

class BenchListener : public Object {
	VXCLASS(BenchListener, Object);

public:
	int64_t sum = 0;
	void on_value(int64_t p_value) { sum += p_value; }
};

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<BenchEmitter>();
		ClassDB::register_class<BenchListener>();
		ClassDB::add_signal("BenchEmitter", MethodInfo("value_changed", PropertyInfo(Variant::INT, "value")));
		return true;
	}();
	(void)ready;
}

void BM_Emit_Engine(benchmark::State &p_state) {
	ensure_setup();
	const int n = int(p_state.range(0));
	BenchEmitter *emitter = memnew(BenchEmitter);
	std::vector<BenchListener *> listeners;
	for (int i = 0; i < n; i++) {
		listeners.push_back(memnew(BenchListener));
		emitter->connect("value_changed", callable_mp(listeners.back(), &BenchListener::on_value));
	}
	const StringName name("value_changed");
	const Variant arg(int64_t(1));
	const Variant *args[1] = { &arg };
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(emitter->emit_signalp(name, args, 1));
	}
	for (BenchListener *l : listeners) {
		memdelete(l);
	}
	memdelete(emitter);
}
BENCHMARK(BM_Emit_Engine)->Name("BM_Emit/Engine")->Arg(1)->Arg(10);

void BM_Emit_Std(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<int64_t> sums(size_t(n), 0);
	std::unordered_map<std::string, std::vector<std::function<void(int64_t)>>> signals;
	// A few other signals, as an object has.
	signals["script_changed"];
	signals["property_list_changed"];
	std::vector<std::function<void(int64_t)>> &targets = signals["value_changed"];
	for (int i = 0; i < n; i++) {
		int64_t *sum = &sums[size_t(i)];
		targets.emplace_back([sum](int64_t p_v) { *sum += p_v; });
	}
	const std::string name("value_changed");
	int64_t value = 1;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(value);
		auto it = signals.find(name);
		if (it != signals.end()) {
			for (const std::function<void(int64_t)> &f : it->second) {
				f(value);
			}
		}
	}
	benchmark::DoNotOptimize(sums.data());
}
BENCHMARK(BM_Emit_Std)->Name("BM_Emit/std")->Arg(1)->Arg(10);

void BM_Deferred_Engine(benchmark::State &p_state) {
	ensure_setup();
	CallQueue queue;
	BenchListener *listener = memnew(BenchListener);
	const Callable target = callable_mp(listener, &BenchListener::on_value);
	const Variant arg(int64_t(1));
	const Variant *args[1] = { &arg };
	for (auto _ : p_state) {
		queue.push_callablep(target, args, 1);
		queue.flush();
	}
	benchmark::DoNotOptimize(listener->sum);
	memdelete(listener);
}
BENCHMARK(BM_Deferred_Engine)->Name("BM_Deferred/Engine");

void BM_Deferred_Std(benchmark::State &p_state) {
	int64_t sum = 0;
	std::vector<std::function<void()>> queue;
	queue.reserve(16);
	int64_t value = 1;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(value);
		queue.emplace_back([&sum, value]() { sum += value; });
		for (std::function<void()> &f : queue) {
			f();
		}
		queue.clear();
	}
	benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Deferred_Std)->Name("BM_Deferred/std");

} // namespace
