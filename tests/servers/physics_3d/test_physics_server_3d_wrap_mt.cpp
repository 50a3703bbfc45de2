#include "servers/physics_3d/physics_server_3d_wrap_mt.h"

#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "tests/support/physics_server_3d_fake.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Counts what the engine hands it and on which thread.
class CountingHandler : public PhysicsServer3DRenderingServerHandler {
	VXCLASS(CountingHandler, PhysicsServer3DRenderingServerHandler);

public:
	int vertices = 0;
	bool boxed = false;
	std::thread::id thread;
	void set_vertex(int, const Vector3 &) override { vertices++, thread = std::this_thread::get_id(); }
	void set_normal(int, const Vector3 &) override {}
	void set_aabb(const AABB &) override { boxed = true; }
};

// A 3D wrapper around a fake engine, with the worker pool a threaded wrapper
// needs; both modes run the same checks where they agree.
class PhysicsServer3DWrapMTTest : public ::testing::TestWithParam<bool> {
protected:
	ProjectSettings *settings = nullptr;
	WorkerThreadPool *pool = nullptr;
	FakePhysicsServer3D *fake = nullptr;
	PhysicsServer3DWrapMT *wrapper = nullptr;

	bool threaded() const { return GetParam(); }

	void SetUp() override {
		settings = memnew(ProjectSettings);
		pool = memnew(WorkerThreadPool(true));
		pool->init(4, 0.3f);
		fake = memnew(FakePhysicsServer3D);
		wrapper = memnew(PhysicsServer3DWrapMT(fake, threaded()));
		wrapper->init();
	}
	void TearDown() override {
		wrapper->finish();
		memdelete(wrapper);
		memdelete(pool);
		memdelete(settings);
	}
	// Unthreaded, a waiting worker call is answered when the main thread
	// next runs the queue; threaded, by the pump task.
	template <typename F>
	void on_worker_waiting(F p_work) {
		std::thread t(p_work);
		if (!threaded()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			wrapper->sync();
			wrapper->end_sync();
		}
		t.join();
	}
};

TEST_P(PhysicsServer3DWrapMTTest, TickRunsSyncStepAndEndSyncInOrder) {
	EXPECT_EQ(PhysicsServer3D::get_singleton(), wrapper);
	EXPECT_EQ(fake->take_log(), Log({ "init" }));
	for (int tick = 0; tick < 2; tick++) {
		wrapper->sync();
		wrapper->flush_queries();
		wrapper->end_sync();
		wrapper->step(1.0f / 60.0f);
	}
	wrapper->sync();
	EXPECT_EQ(fake->steps_run.load(), 2);
	wrapper->end_sync();
	EXPECT_EQ(fake->take_log(), Log({ "sync", "flush_queries", "end_sync", "step", "sync", "flush_queries", "end_sync", "step", "sync", "end_sync" }));
}

TEST_P(PhysicsServer3DWrapMTTest, WorkerCallsAreQueuedAndListFillersWait) {
	const RID body = wrapper->body_create(); // direct: valid at once
	ASSERT_TRUE(body.is_valid());
	std::thread([&] { wrapper->body_set_collision_layer(body, 6); }).join();
	wrapper->sync();
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 6u);
	wrapper->end_sync();

	List<RID> exceptions;
	on_worker_waiting([&] { wrapper->body_get_collision_exceptions(body, &exceptions); });
	EXPECT_EQ(exceptions.size(), 2);
}

TEST_P(PhysicsServer3DWrapMTTest, SoftBodyUpdateFromAWorkerReturnsOnlyAfterTheHandlerRan) {
	CountingHandler *handler = memnew(CountingHandler);
	on_worker_waiting([&] {
		wrapper->soft_body_update_rendering_server(RID::from_uint64(3), handler);
		// The call waited: the handler is filled now, so it may die at once.
		EXPECT_EQ(handler->vertices, 2);
		EXPECT_TRUE(handler->boxed);
	});
	EXPECT_NE(handler->thread, std::thread::id());
	memdelete(handler);
}

TEST_P(PhysicsServer3DWrapMTTest, MainThreadOnlyOperationsRefuseWorkers) {
	fake->take_log();
	ErrorCapture errors;
	std::thread([&] {
		EXPECT_EQ(wrapper->space_get_direct_state(RID::from_uint64(1)), nullptr);
		PhysicsServer3D::MotionParameters parameters;
		EXPECT_FALSE(wrapper->body_test_motion(RID::from_uint64(1), parameters, nullptr));
		EXPECT_EQ(wrapper->space_get_contact_count(RID::from_uint64(1)), 0);
	}).join();
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_TRUE(errors.contains("Condition \"!Thread::is_main_thread()\" is true. Returning: nullptr"));
	EXPECT_TRUE(errors.contains("at: space_get_direct_state (servers/physics_3d/physics_server_3d_wrap_mt.h:"));
	EXPECT_TRUE(errors.contains("Condition \"!Thread::is_main_thread()\" is true. Returning: false"));
	EXPECT_EQ(fake->take_log(), Log());
	wrapper->sync();
	wrapper->body_get_direct_state(RID::from_uint64(1));
	wrapper->end_sync();
	EXPECT_EQ(fake->take_log(), Log({ "sync", "body_get_direct_state", "end_sync" }));
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsServer3DWrapMTTest, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool> &p_info) { return p_info.param ? std::string("Threaded") : std::string("Unthreaded"); });

} // namespace
