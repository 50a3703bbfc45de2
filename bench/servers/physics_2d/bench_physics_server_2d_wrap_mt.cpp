// The 2D physics thread wrapper against plain alternatives:
// - queued setters carried to the pump task, against a lock-free queue
//   carrying the same calls to a consumer thread (bench_concurrent_queue_peer.cpp,
//   kept apart: the engine's headers forbid the placement form that queue
//   uses); each iteration queues a batch and waits until it has run;
// - a direct-kind call through the wrapper (a getter on the server thread),
//   against the same call on the contained server.
// Print ours/peer as the ratio of the paired times.
#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "servers/physics_2d/physics_server_2d_wrap_mt.h"
#include "tests/support/physics_server_2d_fake.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

constexpr int BATCH = 1000;

void ensure_setup() {
	static bool done = false;
	if (!done) {
		done = true;
		// The wrapper's server thread, unthreaded, is the main thread.
		Thread::claim_main_id();
		StringName::setup();
		Variant::register_tables();
		memnew(ProjectSettings);
	}
}

// A fake whose collision-layer setter only stores, so both sides measure
// carrying the call.
class CountingServer : public FakePhysicsServer2DBase {
public:
	uint32_t layer = 0;
	void body_set_collision_layer(RID, uint32_t p_layer) override { layer = p_layer; }
	uint32_t body_get_collision_layer(RID) const override { return layer; }
};

void BM_WrapperQueuedSetters(benchmark::State &state) {
	ensure_setup();
	// A pool per run: each run's pump task keeps a worker for the pool's life.
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init(4, 0.3f);
	CountingServer *server = memnew(CountingServer);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(server, true));
	wrapper->init();
	const RID body = RID::from_uint64(1);
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			wrapper->body_set_collision_layer(body, uint32_t(i));
		}
		// Waits until the pump task ran the batch.
		wrapper->sync();
		wrapper->end_sync();
	}
	benchmark::DoNotOptimize(server->layer);
	state.SetItemsProcessed(state.iterations() * BATCH);
	wrapper->finish();
	memdelete(wrapper);
	memdelete(pool);
}
BENCHMARK(BM_WrapperQueuedSetters);

void BM_WrapperDirectGetter(benchmark::State &state) {
	ensure_setup();
	CountingServer *server = memnew(CountingServer);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(server, false));
	wrapper->init();
	PhysicsServer2D *through = wrapper;
	const RID body = RID::from_uint64(1);
	for (auto _ : state) {
		benchmark::DoNotOptimize(through->body_get_collision_layer(body));
	}
	wrapper->finish();
	memdelete(wrapper);
}
BENCHMARK(BM_WrapperDirectGetter);

void BM_ContainedServerGetter(benchmark::State &state) {
	ensure_setup();
	CountingServer *server = memnew(CountingServer);
	PhysicsServer2D *direct = server;
	const RID body = RID::from_uint64(1);
	for (auto _ : state) {
		benchmark::DoNotOptimize(direct->body_get_collision_layer(body));
	}
	memdelete(server);
}
BENCHMARK(BM_ContainedServerGetter);

} // namespace
