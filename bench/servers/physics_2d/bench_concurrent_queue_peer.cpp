// The peer of the wrapper's queued setters: moodycamel's ConcurrentQueue
// carrying (body, layer) calls to a consumer thread that makes the same
// virtual call on a server-like object. No engine header here: the engine
// forbids the placement-new form this queue uses.
#include <benchmark/benchmark.h>
#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

constexpr int BATCH = 1000;

struct LayerSink {
	virtual ~LayerSink() = default;
	virtual void body_set_collision_layer(uint64_t p_body, uint32_t p_layer) = 0;
};

struct CountingSink : LayerSink {
	uint32_t layer = 0;
	void body_set_collision_layer(uint64_t, uint32_t p_layer) override { layer = p_layer; }
};

struct LayerCall {
	uint64_t body;
	uint32_t layer;
};

void BM_ConcurrentQueueSetters(benchmark::State &state) {
	CountingSink sink_object;
	LayerSink *sink = &sink_object;
	moodycamel::ConcurrentQueue<LayerCall> queue(BATCH * 2);
	std::atomic<bool> stop { false };
	std::atomic<int64_t> done { 0 };
	std::thread consumer([&] {
		LayerCall call;
		while (!stop.load(std::memory_order_relaxed)) {
			if (queue.try_dequeue(call)) {
				sink->body_set_collision_layer(call.body, call.layer);
				done.fetch_add(1, std::memory_order_release);
			} else {
				std::this_thread::yield();
			}
		}
	});
	int64_t sent = 0;
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			queue.enqueue(LayerCall{ 1, uint32_t(i) });
		}
		sent += BATCH;
		while (done.load(std::memory_order_acquire) < sent) {
			std::this_thread::yield();
		}
	}
	stop = true;
	consumer.join();
	benchmark::DoNotOptimize(sink_object.layer);
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_ConcurrentQueueSetters);

} // namespace
