#include "servers/physics_2d/physics_server_2d_wrap_mt.h"

#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "tests/support/physics_server_2d_fake.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A wrapper around a fake engine, with the worker pool a threaded wrapper
// needs; both modes run the same checks where they agree.
class PhysicsServer2DWrapMTTest : public ::testing::TestWithParam<bool> {
protected:
	ProjectSettings *settings = nullptr;
	WorkerThreadPool *pool = nullptr;
	FakePhysicsServer2D *fake = nullptr;
	PhysicsServer2DWrapMT *wrapper = nullptr;

	bool threaded() const { return GetParam(); }

	void SetUp() override {
		settings = memnew(ProjectSettings);
		pool = memnew(WorkerThreadPool(true));
		pool->init(4, 0.3f);
		fake = memnew(FakePhysicsServer2D);
		wrapper = memnew(PhysicsServer2DWrapMT(fake, threaded()));
		wrapper->init();
	}
	bool finished = false;
	void TearDown() override {
		if (!finished) {
			wrapper->finish();
		}
		memdelete(wrapper);
		memdelete(pool);
		memdelete(settings);
	}
	// Runs p_work on a thread that is neither the main thread nor the pump.
	template <typename F>
	void on_worker(F p_work) {
		std::thread t(p_work);
		t.join();
	}
};

TEST_P(PhysicsServer2DWrapMTTest, WrapperIsTheSingletonAndInitRunsOnTheServerThread) {
	EXPECT_EQ(PhysicsServer2D::get_singleton(), wrapper);
	std::lock_guard<std::mutex> guard(fake->log_lock);
	ASSERT_EQ(fake->log, Log({ "init" }));
	EXPECT_EQ(fake->threads[0] == std::this_thread::get_id(), !threaded());
}

TEST_P(PhysicsServer2DWrapMTTest, TickRunsSyncStepAndEndSyncInOrder) {
	fake->take_log();
	for (int tick = 0; tick < 3; tick++) {
		wrapper->sync();
		wrapper->flush_queries();
		wrapper->end_sync();
		wrapper->step(1.0f / 60.0f);
	}
	// The next sync returns only after the previous step ran.
	wrapper->sync();
	EXPECT_EQ(fake->steps_run.load(), 3);
	wrapper->end_sync();
	const Log tick = { "sync", "flush_queries", "end_sync", "step" };
	Log expected;
	for (int i = 0; i < 3; i++) {
		expected.insert(expected.end(), tick.begin(), tick.end());
	}
	expected.push_back("sync");
	expected.push_back("end_sync");
	EXPECT_EQ(fake->take_log(), expected);
}

TEST_P(PhysicsServer2DWrapMTTest, WorkerSettersAreQueuedAndGettersAnswerAfterThem) {
	const RID body = wrapper->body_create();
	fake->take_log();
	on_worker([&] { wrapper->body_set_collision_layer(body, 5); });
	if (!threaded()) {
		// Nothing ran the queue yet: the main thread is the server thread.
		EXPECT_EQ(fake->take_log(), Log());
	}
	// A main-thread getter runs what is queued first (inside the sync window
	// when threaded).
	wrapper->sync();
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 5u);
	wrapper->end_sync();
}

TEST_P(PhysicsServer2DWrapMTTest, WorkerGetterWaitsForTheServerThread) {
	const RID body = wrapper->body_create();
	wrapper->sync();
	wrapper->body_set_collision_layer(body, 9);
	wrapper->end_sync();
	std::atomic<int64_t> answer { -1 };
	std::thread worker([&] { answer = wrapper->body_get_collision_layer(body); });
	if (!threaded()) {
		// Unthreaded, the main thread answers at its next queue run.
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		EXPECT_EQ(answer.load(), -1);
		wrapper->sync();
		wrapper->end_sync();
	}
	worker.join();
	EXPECT_EQ(answer.load(), 9);
}

TEST_P(PhysicsServer2DWrapMTTest, CreatorsRunOnTheCallersThreadAtOnce) {
	fake->take_log();
	RID made;
	std::thread::id caller;
	on_worker([&] {
		caller = std::this_thread::get_id();
		made = wrapper->body_create();
	});
	EXPECT_TRUE(made.is_valid());
	std::lock_guard<std::mutex> guard(fake->log_lock);
	ASSERT_EQ(fake->log, Log({ "body_create" }));
	EXPECT_EQ(fake->threads[0], caller);
}

TEST_P(PhysicsServer2DWrapMTTest, DirectStateOnlyOnTheMainThreadAndInsideTheWindowWhenThreaded) {
	const RID body = wrapper->body_create();
	fake->take_log();
	{
		ErrorCapture errors;
		on_worker([&] { EXPECT_EQ(wrapper->body_get_direct_state(body), nullptr); });
		EXPECT_TRUE(errors.contains("Condition \"!Thread::is_main_thread()\" is true."));
	}
	EXPECT_EQ(fake->take_log(), Log());
	{
		// Outside the sync window the pump task may be stepping.
		ErrorCapture errors;
		wrapper->body_get_direct_state(body);
		EXPECT_EQ(errors.count_reports(), threaded() ? 1u : 0u);
		EXPECT_EQ(fake->take_log(), threaded() ? Log() : Log({ "body_get_direct_state" }));
	}
	wrapper->sync();
	wrapper->body_get_direct_state(body);
	wrapper->end_sync();
	EXPECT_EQ(fake->take_log(), Log({ "sync", "body_get_direct_state", "end_sync" }));
}

TEST_P(PhysicsServer2DWrapMTTest, AfterFinishTheMainThreadCallsDirectly) {
	const RID body = wrapper->body_create();
	fake->take_log();
	wrapper->finish();
	finished = true;
	EXPECT_EQ(fake->take_log(), Log({ "finish" }));
	wrapper->free_rid(body);
	EXPECT_EQ(fake->take_log(), Log({ "free_rid" }));
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsServer2DWrapMTTest, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool> &p_info) { return p_info.param ? std::string("Threaded") : std::string("Unthreaded"); });

TEST(PhysicsServer2DWrapMTBeforeInit, CallsThatWouldWaitRunDirectly) {
	ProjectSettings *settings = memnew(ProjectSettings);
	FakePhysicsServer2D *fake = memnew(FakePhysicsServer2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(fake, true));
	const RID body = wrapper->body_create();
	fake->body_set_collision_layer(body, 3);
	// No server thread exists yet to answer a waiting call.
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 3u);
	memdelete(wrapper);
	memdelete(settings);
}

} // namespace
