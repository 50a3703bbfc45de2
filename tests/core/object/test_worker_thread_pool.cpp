#include "core/object/worker_thread_pool.h"
#include "tests/core/object/script_test_fakes.h"

#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Test-only views of the pool's bookkeeping.
class WorkerThreadPoolTestAccess {
public:
	static uint32_t user_waiters(WorkerThreadPool *p_pool, int64_t p_id) {
		MutexLock lock(p_pool->pool_mutex);
		WorkerThreadPool::Task **task = p_pool->tasks_by_id.getptr(p_id);
		return task ? (*task)->user_waiters : 0;
	}
	static uint32_t pool_waiters(WorkerThreadPool *p_pool, int64_t p_id) {
		MutexLock lock(p_pool->pool_mutex);
		WorkerThreadPool::Task **task = p_pool->tasks_by_id.getptr(p_id);
		return task ? (*task)->pool_waiters : 0;
	}
	static bool is_exiting(WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->pool_mutex);
		return p_pool->stage == WorkerThreadPool::STAGE_EXIT;
	}
	static bool group_has_waiter(WorkerThreadPool *p_pool, int64_t p_id) {
		MutexLock lock(p_pool->pool_mutex);
		WorkerThreadPool::Group **group = p_pool->groups_by_id.getptr(p_id);
		return group && (*group)->waiter_present;
	}
	static bool in_backlog(WorkerThreadPool *p_pool, int64_t p_id) {
		MutexLock lock(p_pool->pool_mutex);
		for (SelfList<WorkerThreadPool::Task> *E = p_pool->low_priority_backlog.first(); E; E = E->next()) {
			if (E->self()->id == p_id) {
				return true;
			}
		}
		return false;
	}
};

namespace {

// Polls until p_pred holds; fails the test (instead of hanging) after 20 s.
bool wait_until(const std::function<bool()> &p_pred) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!p_pred()) {
		if (std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << "condition never became true";
			return false;
		}
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	return true;
}

// A latch that tasks block on until the test opens it.
class Gate {
	std::mutex mutex;
	std::condition_variable cv;
	bool open_flag = false;

public:
	void open() {
		std::lock_guard<std::mutex> lock(mutex);
		open_flag = true;
		cv.notify_all();
	}
	void pass() {
		std::unique_lock<std::mutex> lock(mutex);
		cv.wait(lock, [this] { return open_flag; });
	}
};

// A callable running a std::function with the call's arguments.
class FunctionCallable : public CallableCustom {
public:
	std::function<void(const Variant **, int)> function;

	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc get_equal_function() const override { return equal; }
	CompareLessFunc get_less_function() const override { return less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		function(p_arguments, p_argcount);
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

Callable make_callable(std::function<void(const Variant **, int)> p_function) {
	FunctionCallable *custom = memnew(FunctionCallable);
	custom->function = std::move(p_function);
	return Callable(custom);
}

// Owns a pool for one test; deletes it (stopping its threads) at the end.
struct Pool {
	WorkerThreadPool *pool;
	explicit Pool(int p_threads, float p_ratio = 0.3f, bool p_singleton = false) {
		pool = memnew(WorkerThreadPool(p_singleton));
		if (p_threads >= 0) {
			pool->init(p_threads, p_ratio);
		}
	}
	~Pool() { memdelete(pool); }
	WorkerThreadPool *operator->() { return pool; }
};

void add_one(void *p_counter) {
	static_cast<std::atomic<int> *>(p_counter)->fetch_add(1);
}

// Counts live copies, so that tests can see when the pool deletes a wrapper.
struct Tracked {
	static inline std::atomic<int> live { 0 };
	int value = 0;
	explicit Tracked(int p_value) :
			value(p_value) { live++; }
	Tracked(const Tracked &p_other) :
			value(p_other.value) { live++; }
	~Tracked() { live--; }
};

struct MemberTarget {
	std::atomic<int> sum { 0 };
	std::vector<std::atomic<int>> hits = std::vector<std::atomic<int>>(64);
	void run(Tracked p_data) { sum += p_data.value; }
	void run_element(uint32_t p_index, Tracked p_data) {
		hits[p_index]++;
		sum += p_data.value;
	}
};

// --- Tasks, ids and queues ----------------------------------------------------

TEST(WorkerThreadPoolThreads, NativeTaskRunsAndItsWaitReleasesTheId) {
	Pool pool(4);
	std::atomic<int> counter { 0 };
	const int64_t id = pool->add_native_task(&add_one, &counter, false, "count");
	EXPECT_EQ(id, 1);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(counter.load(), 1);

	ErrorCapture errors;
	EXPECT_FALSE(pool->is_task_completed(id));
	EXPECT_TRUE(errors.contains("Invalid Task ID"));
	EXPECT_EQ(pool->wait_for_task_completion(id), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST(WorkerThreadPoolThreads, TasksAndGroupsShareOneRisingIdCounter) {
	Pool pool(2);
	std::atomic<int> counter { 0 };
	EXPECT_EQ(pool->add_native_task(&add_one, &counter), 1);
	const int64_t group = pool->add_native_group_task([](void *p_counter, uint32_t) { add_one(p_counter); }, &counter, 3);
	EXPECT_EQ(group, 2);
	EXPECT_EQ(pool->add_native_task(&add_one, &counter), 3);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(pool->wait_for_task_completion(1), OK);
	EXPECT_EQ(pool->wait_for_task_completion(3), OK);
	EXPECT_EQ(counter.load(), 5);
}

TEST(WorkerThreadPoolThreads, ManyTasksFromManyThreadsAllRunOnce) {
	Pool pool(4);
	constexpr int PER_THREAD = 500;
	std::vector<std::atomic<int>> hits(4 * PER_THREAD);
	std::vector<std::thread> adders;
	for (int t = 0; t < 4; t++) {
		adders.emplace_back([&, t] {
			std::vector<int64_t> ids;
			for (int i = 0; i < PER_THREAD; i++) {
				ids.push_back(pool->add_native_task(&add_one, &hits[t * PER_THREAD + i], (i % 3) == 0));
			}
			for (int64_t id : ids) {
				EXPECT_EQ(pool->wait_for_task_completion(id), OK);
			}
		});
	}
	for (std::thread &t : adders) {
		t.join();
	}
	for (std::atomic<int> &h : hits) {
		ASSERT_EQ(h.load(), 1);
	}
}

TEST(WorkerThreadPoolThreads, LowPriorityLimitFollowsThreadsAndRatio) {
	struct Case {
		int threads;
		float ratio;
		uint32_t limit;
	};
	const Case cases[] = {
		{ 8, 0.3f, 2 },
		{ 16, 0.3f, 4 },
		{ 4, 0.3f, 1 },
		{ 1, 0.3f, 1 },
		{ 2, 1.0f, 1 }, // never more than threads - 1
		{ 6, 1.0f, 5 },
		{ 3, 0.0f, 1 }, // never below 1
		{ 3, -2.0f, 1 },
		{ 3, NAN, 1 },
		{ 0, 0.3f, 1 },
	};
	for (const Case &c : cases) {
		Pool pool(c.threads, c.ratio);
		EXPECT_EQ(pool->get_thread_count(), c.threads);
		EXPECT_EQ(pool->get_low_priority_limit(), c.limit) << c.threads << " threads, ratio " << c.ratio;
	}
}

TEST(WorkerThreadPoolThreads, InitOnAStartedPoolIsRefused) {
	Pool pool(2);
	ErrorCapture errors;
	pool->init(5, 0.3f);
	EXPECT_TRUE(errors.contains("Condition \"thread_count > 0\" is true."));
	EXPECT_EQ(pool->get_thread_count(), 2);
}

TEST(WorkerThreadPoolThreads, LowPriorityTasksBeyondTheLimitWaitInTheBacklog) {
	Pool pool(8, 0.3f); // limit 2
	Gate gate;
	std::atomic<int> started { 0 };
	auto blocking = make_callable([&](const Variant **, int) {
		started++;
		gate.pass();
	});
	const int64_t a = pool->add_task(blocking);
	const int64_t b = pool->add_task(blocking);
	const int64_t c = pool->add_task(blocking);
	ASSERT_TRUE(wait_until([&] { return started.load() == 2; }));
	EXPECT_TRUE(WorkerThreadPoolTestAccess::in_backlog(pool.pool, c));

	// Free workers still take high-priority work while c waits for a slot.
	std::atomic<int> counter { 0 };
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&add_one, &counter, true)), OK);
	EXPECT_EQ(counter.load(), 1);
	EXPECT_EQ(started.load(), 2);
	EXPECT_TRUE(WorkerThreadPoolTestAccess::in_backlog(pool.pool, c));

	gate.open();
	EXPECT_EQ(pool->wait_for_task_completion(a), OK);
	EXPECT_EQ(pool->wait_for_task_completion(b), OK);
	EXPECT_EQ(pool->wait_for_task_completion(c), OK);
	EXPECT_EQ(started.load(), 3);
}

TEST(WorkerThreadPoolThreads, PoolWithoutThreadsRunsTasksBeforeTheAddReturns) {
	Pool pool(0);
	EXPECT_EQ(pool->get_thread_count(), 0);
	int64_t seen_task = 99;
	int seen_index = 99;
	bool seen_safe = true;
	set_current_thread_safe_for_nodes(true);
	const int64_t id = pool->add_task(make_callable([&](const Variant **, int) {
		seen_task = pool->get_caller_task_id();
		seen_index = pool->get_worker_index();
		seen_safe = is_current_thread_safe_for_nodes();
	}));
	EXPECT_EQ(seen_task, -1);
	EXPECT_EQ(seen_index, -1);
	// Every task starts with the thread's node-safety flag cleared; the
	// caller's flag comes back afterwards.
	EXPECT_FALSE(seen_safe);
	EXPECT_TRUE(is_current_thread_safe_for_nodes());
	EXPECT_TRUE(pool->is_task_completed(id));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
}

thread_local void *test_thread_queue = nullptr;

TEST(WorkerThreadPoolThreads, TasksStartWithoutTheCallersMessageQueueOverride) {
	WorkerThreadPool::ThreadHooks hooks;
	hooks.get_thread_message_queue = [] { return test_thread_queue; };
	hooks.set_thread_message_queue = [](void *p_queue) { test_thread_queue = p_queue; };
	WorkerThreadPool::set_thread_hooks(hooks);
	{
		Pool pool(0);
		int queue = 0;
		test_thread_queue = &queue;
		void *seen = &queue;
		pool->add_task(make_callable([&](const Variant **, int) { seen = test_thread_queue; }));
		EXPECT_EQ(seen, nullptr);
		EXPECT_EQ(test_thread_queue, &queue);
		test_thread_queue = nullptr;
	}
	WorkerThreadPool::set_thread_hooks(WorkerThreadPool::ThreadHooks());
}

TEST(WorkerThreadPoolThreads, UnawaitedTasksAreReleasedWithThePool) {
	// Records nobody waited for go at stop or destruction, with their
	// callables (a leak would show in the paged store's report).
	ErrorCapture errors;
	{
		Pool pool(0);
		pool->add_task(make_callable([](const Variant **, int) {}));
	}
	{
		Pool pool(2);
		std::atomic<int> counter { 0 };
		const int64_t id = pool->add_native_task(&add_one, &counter);
		while (!pool->is_task_completed(id)) {
			std::this_thread::yield();
		}
	}
	EXPECT_FALSE(errors.contains("Pages in use exist at exit"));
}

TEST(WorkerThreadPoolThreads, CallerQueriesInsideTasks) {
	Pool pool(2);
	EXPECT_EQ(pool->get_caller_task_id(), -1);
	EXPECT_EQ(pool->get_caller_group_id(), -1);
	EXPECT_EQ(pool->get_worker_index(), -1);
	std::atomic<int64_t> task_id { 0 };
	std::atomic<int> index { -5 };
	const int64_t id = pool->add_task(make_callable([&](const Variant **, int) {
		task_id = pool->get_caller_task_id();
		index = pool->get_worker_index();
	}));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(task_id.load(), id);
	EXPECT_GE(index.load(), 0);
	EXPECT_LT(index.load(), 2);

	// A worker of another pool is not a worker of this one.
	Pool other(1);
	std::atomic<int> foreign_index { -5 };
	const int64_t oid = other->add_task(make_callable([&](const Variant **, int) { foreign_index = pool->get_worker_index(); }));
	EXPECT_EQ(other->wait_for_task_completion(oid), OK);
	EXPECT_EQ(foreign_index.load(), -1);
}

TEST(WorkerThreadPoolThreads, MemberTaskCallsTheMethodAndDeletesItsWrapper) {
	MemberTarget target;
	{
		Pool pool(2);
		const int64_t id = pool->add_member_task(&target, &MemberTarget::run, Tracked(5), true, "member");
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
		EXPECT_EQ(target.sum.load(), 5);
		EXPECT_EQ(Tracked::live.load(), 0);
	}
	{
		// Refused adds and never-run tasks free their wrappers as well.
		Pool pool(2);
		pool->leave_script_threads();
		ErrorCapture errors;
		EXPECT_EQ(pool->add_member_task(&target, &MemberTarget::run, Tracked(1)), WorkerThreadPool::INVALID_TASK_ID);
		EXPECT_EQ(Tracked::live.load(), 0);
	}
}

TEST(WorkerThreadPoolThreads, FailingCallableStillCompletesSilently) {
	Pool pool(2);
	Object *gone = memnew(Object);
	const ObjectID gone_object = gone->get_instance_id();
	memdelete(gone);
	ErrorCapture errors;
	const int64_t null_id = pool->add_task(Callable());
	const int64_t gone_id = pool->add_task(Callable(gone_object, "nothing"));
	EXPECT_EQ(pool->wait_for_task_completion(null_id), OK);
	EXPECT_EQ(pool->wait_for_task_completion(gone_id), OK);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(WorkerThreadPoolThreads, ScriptFacingMethodsAreBoundWithTheirDefaults) {
	WorkerThreadPool::initialize_class();
	const StringName cls = WorkerThreadPool::get_class_static();
	struct Case {
		const char *method;
		int arguments;
	};
	const Case cases[] = {
		{ "add_task", 3 },
		{ "is_task_completed", 1 },
		{ "wait_for_task_completion", 1 },
		{ "get_caller_task_id", 0 },
		{ "add_group_task", 5 },
		{ "is_group_task_completed", 1 },
		{ "get_group_processed_element_count", 1 },
		{ "wait_for_group_task_completion", 1 },
		{ "get_caller_group_id", 0 },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(ClassDB::has_method(cls, c.method)) << c.method;
		EXPECT_EQ(ClassDB::get_method_argument_count(cls, c.method), c.arguments) << c.method;
	}

	Pool pool(2);
	std::atomic<int> calls { 0 };
	std::atomic<int> element_sum { 0 };
	const Variant task_id = pool->call("add_task", make_callable([&](const Variant **, int) { calls++; }));
	EXPECT_EQ(pool->call("wait_for_task_completion", task_id), Variant(int64_t(OK)));
	EXPECT_EQ(calls.load(), 1);

	const Variant group_id = pool->call("add_group_task", make_callable([&](const Variant **p_args, int p_count) {
		ASSERT_EQ(p_count, 1);
		element_sum += int(int64_t(*p_args[0]));
	}),
			4);
	pool->call("wait_for_group_task_completion", group_id);
	EXPECT_EQ(element_sum.load(), 0 + 1 + 2 + 3);
}

// --- Shutdown -----------------------------------------------------------------

// A registered, set-up script language that counts the workers' entries
// into the script languages and their exits.
struct ScopedHooks {
	TestScriptLanguage language { "PoolLang", "PoolLang", "pl" };
	ScopedHooks() {
		EXPECT_EQ(ScriptRegistry::register_language(&language), OK);
		ScriptRegistry::init_all_languages();
	}
	~ScopedHooks() {
		ScriptRegistry::finish_all_languages();
		ScriptRegistry::deregister_language(&language);
	}
};

TEST(WorkerThreadPoolThreads, AfterLeavingScriptThreadsAddsAreRefusedNotBlocked) {
	ScopedHooks hooks;
	Pool pool(3);
	std::atomic<int> counter { 0 };
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&add_one, &counter)), OK);
	EXPECT_GE(hooks.language.enter_count.load(), 1);

	// Every worker that entered the languages leaves them; the others have
	// nothing to leave.
	pool->leave_script_threads();
	const int entered = hooks.language.enter_count.load();
	EXPECT_EQ(hooks.language.exit_count.load(), entered);
	pool->leave_script_threads(); // a second call returns at once
	EXPECT_EQ(hooks.language.exit_count.load(), entered);

	ErrorCapture errors;
	EXPECT_EQ(pool->add_native_task(&add_one, &counter), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool->add_task(make_callable([&](const Variant **, int) { counter++; })), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool->add_native_group_task([](void *, uint32_t) {}, nullptr, 4), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_TRUE(errors.contains("The worker pool takes no more tasks: its threads have left the script languages."));
	EXPECT_EQ(counter.load(), 1);

	// From another thread as well (this is where it used to hang).
	std::thread other([&] { EXPECT_EQ(pool->add_native_task(&add_one, &counter), WorkerThreadPool::INVALID_TASK_ID); });
	other.join();

	pool->stop_threads();
	EXPECT_EQ(pool->add_native_task(&add_one, &counter), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(counter.load(), 1);
}

TEST(WorkerThreadPoolThreads, PoolWithoutThreadsAlsoRefusesAfterLeaving) {
	Pool pool(0);
	pool->leave_script_threads();
	ErrorCapture errors;
	std::atomic<int> counter { 0 };
	EXPECT_EQ(pool->add_native_task(&add_one, &counter), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(counter.load(), 0);
}

TEST(WorkerThreadPoolThreads, InitAfterStopStartsAFreshNormalPool) {
	Pool pool(2);
	pool->stop_threads();
	EXPECT_EQ(pool->get_thread_count(), 0);
	pool->init(3, 0.3f);
	EXPECT_EQ(pool->get_thread_count(), 3);
	std::atomic<int> counter { 0 };
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&add_one, &counter)), OK);
	EXPECT_EQ(counter.load(), 1);
}

TEST(WorkerThreadPoolThreads, StopReleasesEveryWaiterOfTasksThatNeverRan) {
	// Two threads, one low-priority slot. "blocker" holds the slot until the
	// stop has begun; "late" sits in the backlog; a worker task and an outside
	// thread wait for it. Neither wait may hang, and neither may say OK.
	Pool pool(2, 0.3f);
	ErrorCapture errors;
	std::atomic<bool> blocker_started { false };
	const int64_t blocker = pool->add_task(make_callable([&](const Variant **, int) {
		blocker_started = true;
		wait_until([&] { return errors.contains("Task waiting was never re-claimed: late"); });
	}),
			false, "blocker");
	ASSERT_TRUE(wait_until([&] { return blocker_started.load(); }));

	std::atomic<int64_t> late { 0 };
	std::atomic<int> worker_wait { -1 };
	pool->add_task(make_callable([&](const Variant **, int) {
		late = pool->add_task(make_callable([](const Variant **, int) { ADD_FAILURE() << "ran after stop"; }), false, "late");
		worker_wait = int(pool->wait_for_task_completion(late));
	}),
			true, "waiting worker");
	ASSERT_TRUE(wait_until([&] { return late.load() > 0 && WorkerThreadPoolTestAccess::pool_waiters(pool.pool, late) == 1; }));
	EXPECT_TRUE(WorkerThreadPoolTestAccess::in_backlog(pool.pool, late));

	std::atomic<int> outside_wait { -1 };
	std::thread outside([&] { outside_wait = int(pool->wait_for_task_completion(late)); });
	ASSERT_TRUE(wait_until([&] { return WorkerThreadPoolTestAccess::user_waiters(pool.pool, late) == 1; }));

	pool->stop_threads();
	outside.join();
	EXPECT_EQ(worker_wait.load(), int(ERR_UNAVAILABLE));
	EXPECT_EQ(outside_wait.load(), int(ERR_UNAVAILABLE));
	EXPECT_TRUE(errors.contains("The worker pool stopped before the task completed."));
	(void)blocker;
}

TEST(WorkerThreadPoolThreads, StopAbandonsQueuedGroupTasksAndReleasesTheGroupWaiter) {
	Pool pool(1);
	std::atomic<bool> started { false };
	pool->add_task(make_callable([&](const Variant **, int) {
		started = true;
		wait_until([&] { return WorkerThreadPoolTestAccess::is_exiting(pool.pool); });
	}),
			true);
	ASSERT_TRUE(wait_until([&] { return started.load(); }));
	MemberTarget target;
	const int64_t group = pool->add_member_group_task(&target, &MemberTarget::run_element, Tracked(1), 8, 2, true);

	std::thread stopper([&] { pool->stop_threads(); });
	// The only worker is busy until the stop has started; the group never runs.
	stopper.join();

	EXPECT_FALSE(pool->is_group_task_completed(group));
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(target.sum.load(), 0);
	EXPECT_EQ(Tracked::live.load(), 0);
}

// --- Waiting, yielding and unlock zones ---------------------------------------

TEST(WorkerThreadPoolThreads, TwoOutsideWaitersBothReturnOkAndTheLaterOneReleases) {
	Pool pool(2);
	Gate gate;
	const int64_t id = pool->add_task(make_callable([&](const Variant **, int) { gate.pass(); }));
	std::atomic<int> results[2] = { { -1 }, { -1 } };
	std::thread a([&] { results[0] = int(pool->wait_for_task_completion(id)); });
	std::thread b([&] { results[1] = int(pool->wait_for_task_completion(id)); });
	ASSERT_TRUE(wait_until([&] { return WorkerThreadPoolTestAccess::user_waiters(pool.pool, id) == 2; }));
	gate.open();
	a.join();
	b.join();
	EXPECT_EQ(results[0].load(), int(OK));
	EXPECT_EQ(results[1].load(), int(OK));
	ErrorCapture errors;
	EXPECT_EQ(pool->wait_for_task_completion(id), ERR_INVALID_PARAMETER);
}

TEST(WorkerThreadPoolThreads, AWorkerMayOnlyWaitForNewerTasks) {
	Pool pool(2);
	Gate gate;
	const int64_t older = pool->add_task(make_callable([&](const Variant **, int) { gate.pass(); }), true);
	std::atomic<int> own = { -1 }, on_older = { -1 }, on_newer = { -1 };
	std::atomic<int> newer_ran { 0 };
	const int64_t waiter = pool->add_task(make_callable([&](const Variant **, int) {
		const int64_t self = pool->get_caller_task_id();
		own = int(pool->wait_for_task_completion(self));
		on_older = int(pool->wait_for_task_completion(older));
		const int64_t newer = pool->add_native_task(&add_one, &newer_ran);
		on_newer = int(pool->wait_for_task_completion(newer));
	}),
			true);
	EXPECT_EQ(pool->wait_for_task_completion(waiter), OK);
	EXPECT_EQ(own.load(), int(ERR_BUSY));
	EXPECT_EQ(on_older.load(), int(ERR_BUSY));
	EXPECT_EQ(on_newer.load(), int(OK));
	EXPECT_EQ(newer_ran.load(), 1);
	gate.open();
	EXPECT_EQ(pool->wait_for_task_completion(older), OK);
}

TEST(WorkerThreadPoolThreads, AWaitingWorkerRunsTheAwaitedTaskItself) {
	Pool pool(1);
	std::vector<int64_t> seen;
	std::atomic<int> inner_index { -5 };
	const int64_t outer = pool->add_task(make_callable([&](const Variant **, int) {
		seen.push_back(pool->get_caller_task_id());
		const int64_t inner = pool->add_task(make_callable([&](const Variant **, int) {
			seen.push_back(pool->get_caller_task_id());
			inner_index = pool->get_worker_index();
		}));
		EXPECT_EQ(pool->wait_for_task_completion(inner), OK);
		seen.push_back(pool->get_caller_task_id());
	}));
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	ASSERT_EQ(seen.size(), 3u);
	EXPECT_EQ(seen[0], outer);
	EXPECT_EQ(seen[1], outer + 1);
	EXPECT_EQ(seen[2], outer);
	EXPECT_EQ(inner_index.load(), 0);
}

TEST(WorkerThreadPoolThreads, WaitingLowPriorityTaskPromotesFromTheBacklog) {
	// One slot: the running low-priority task waits for a newer low-priority
	// task that can only leave the backlog through the waiter's promotion.
	Pool pool(4, 0.3f);
	ASSERT_EQ(pool->get_low_priority_limit(), 1u);
	std::atomic<int> inner_ran { 0 };
	std::atomic<int> result { -1 };
	const int64_t outer = pool->add_task(make_callable([&](const Variant **, int) {
		const int64_t inner = pool->add_native_task(&add_one, &inner_ran);
		result = int(pool->wait_for_task_completion(inner));
	}));
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(result.load(), int(OK));
	EXPECT_EQ(inner_ran.load(), 1);
}

TEST(WorkerThreadPoolThreads, YieldEndsOnNotifyEvenWhenTheNotifyCameFirst) {
	Pool pool(1);
	Gate gate;
	pool->add_task(make_callable([&](const Variant **, int) { gate.pass(); }), true);
	std::atomic<int> yields { 0 };
	const int64_t yielder = pool->add_task(make_callable([&](const Variant **, int) {
		pool->yield();
		yields++;
	}),
			true);
	// Not started yet: the notice is kept for its first yield.
	pool->notify_yield_over(yielder);
	gate.open();
	EXPECT_EQ(pool->wait_for_task_completion(yielder), OK);
	EXPECT_EQ(yields.load(), 1);

	// Completed but still registered: nothing happens, nothing is reported.
	ErrorCapture errors;
	std::atomic<int> counter { 0 };
	const int64_t done = pool->add_native_task(&add_one, &counter);
	while (!pool->is_task_completed(done)) {
		std::this_thread::yield();
	}
	pool->notify_yield_over(done);
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_EQ(pool->wait_for_task_completion(done), OK);

	pool->notify_yield_over(done);
	EXPECT_TRUE(errors.contains("Invalid Task ID."));
}

TEST(WorkerThreadPoolThreads, YieldOutsideAWorkerIsReported) {
	Pool pool(1);
	ErrorCapture errors;
	pool->yield();
	EXPECT_TRUE(errors.contains("This function can only be called from a worker thread."));
}

// A pump task: serves notices until told to stop.
struct Pump {
	std::atomic<bool> exit { false };
	std::atomic<int> rounds { 0 };
	std::atomic<int> worker { -1 };
	int64_t id = -1;

	void start(WorkerThreadPool *p_pool) {
		id = p_pool->add_task(make_callable([this, p_pool](const Variant **, int) {
			worker = p_pool->get_worker_index();
			while (!exit.load()) {
				p_pool->yield();
				rounds++;
			}
		}),
				true, "pump", true);
	}
	void stop(WorkerThreadPool *p_pool) {
		exit = true;
		p_pool->notify_yield_over(id);
		EXPECT_EQ(p_pool->wait_for_task_completion(id), OK);
	}
};

TEST(WorkerThreadPoolThreads, PumpTasksGrowThePoolAndNeverShareAWorker) {
	Pool pool(2);
	Pump first, second;
	first.start(pool.pool);
	EXPECT_EQ(pool->get_thread_count(), 2);
	ASSERT_TRUE(wait_until([&] { return first.worker.load() >= 0; }));
	second.start(pool.pool);
	EXPECT_EQ(pool->get_thread_count(), 3);
	ASSERT_TRUE(wait_until([&] { return second.worker.load() >= 0; }));
	EXPECT_NE(first.worker.load(), second.worker.load());

	// Ordinary work still runs, on the free worker or inside the yields.
	std::atomic<int> counter { 0 };
	std::vector<int64_t> ids;
	for (int i = 0; i < 50; i++) {
		ids.push_back(pool->add_native_task(&add_one, &counter, true));
	}
	for (int64_t id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(counter.load(), 50);

	const int before = first.rounds.load();
	pool->notify_yield_over(first.id);
	ASSERT_TRUE(wait_until([&] { return first.rounds.load() > before; }));
	first.stop(pool.pool);
	second.stop(pool.pool);
}

TEST(WorkerThreadPoolThreads, PumpTaskOnAPoolNeverStartedGetsItsOwnWorker) {
	Pool pool(-1);
	EXPECT_EQ(pool->get_thread_count(), 0);
	Pump pump;
	pump.start(pool.pool);
	EXPECT_EQ(pool->get_thread_count(), 1);
	ASSERT_TRUE(wait_until([&] { return pump.worker.load() == 0; }));
	pump.stop(pool.pool);
}

TEST(WorkerThreadPoolThreadsDeathTest, PumpTasksBeyondTheReservedWorkersAreFatal) {
	EXPECT_DEATH(
			{
				Pool pool(5);
				Pump pumps[5];
				for (Pump &pump : pumps) {
					pump.start(pool.pool);
				}
			},
			"Reserve trick for worker thread pool failed. Crashing.");
}

TEST(WorkerThreadPoolThreads, UnlockZoneSlots) {
	BinaryMutex a, b, c;
	MutexLock la(a), lb(b), lc(c);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(la), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(la), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lb), 1u);
	{
		ErrorCapture errors;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lc), UINT32_MAX);
		EXPECT_TRUE(errors.contains("No more unlockable lock slots available. Engine bug."));
	}
	// Slot 0 stays taken until both of its entries left.
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
	{
		ErrorCapture errors;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lc), UINT32_MAX);
	}
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lc), 0u);
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(1);
	// Per thread: another thread starts with free slots.
	std::thread other([&] {
		BinaryMutex m;
		MutexLock lm(m);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lm), 0u);
		WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
	});
	other.join();
	ErrorCapture errors;
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(1);
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(7);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST(WorkerThreadPoolThreads, GroupWaitInTheSingletonReleasesRegisteredLocks) {
	Pool pool(2, 0.3f, true);
	ASSERT_EQ(WorkerThreadPool::get_singleton(), pool.pool);
	BinaryMutex engine_mutex;
	std::atomic<int> processed { 0 };
	std::pair<BinaryMutex *, std::atomic<int> *> data(&engine_mutex, &processed);
	{
		MutexLock held(engine_mutex);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(held);
		// Each element takes the lock this thread holds while it waits.
		const int64_t group = pool->add_native_group_task([](void *p_data, uint32_t) {
			auto *shared = static_cast<std::pair<BinaryMutex *, std::atomic<int> *> *>(p_data);
			MutexLock lock(*shared->first);
			(*shared->second)++;
		},
				&data, 6, -1, true);
		pool->wait_for_group_task_completion(group);
		WorkerThreadPool::_thread_leave_unlock_allowance_zone(zone);
	}
	EXPECT_EQ(processed.load(), 6);
}

// --- Groups -------------------------------------------------------------------

TEST(WorkerThreadPoolThreads, GroupRunsEveryElementExactlyOnce) {
	struct Case {
		int elements;
		int tasks;
	};
	const Case cases[] = {
		{ 10, 4 },
		{ 1, 1 },
		{ 3, 8 }, // surplus tasks find nothing and finish
		{ 1000, -1 }, // one task per thread
		{ 5, 0 }, // zero tasks would never finish: one is used
		{ 64, 64 },
	};
	Pool pool(4);
	for (const Case &c : cases) {
		std::vector<std::atomic<int>> hits(c.elements);
		const int64_t group = pool->add_native_group_task([](void *p_hits, uint32_t p_index) { (*static_cast<std::vector<std::atomic<int>> *>(p_hits))[p_index]++; }, &hits, c.elements, c.tasks, true);
		ASSERT_NE(group, WorkerThreadPool::INVALID_TASK_ID);
		pool->wait_for_group_task_completion(group);
		for (int i = 0; i < c.elements; i++) {
			ASSERT_EQ(hits[i].load(), 1) << "element " << i << " of " << c.elements << " with " << c.tasks << " tasks";
		}
	}
}

// Large groups hand their indices out in chunks: counts that no chunk size
// divides, fewer tasks than threads and more.
TEST(WorkerThreadPoolThreads, ChunkedGroupRunsEveryElementOnceAndCountsThemAll) {
	struct Case {
		int elements;
		int tasks;
	};
	const Case cases[] = {
		{ 100003, -1 },
		{ 4099, 2 },
		{ 65, 8 },
		{ 1 << 20, 3 },
		{ 777, 100 },
	};
	Pool pool(4);
	for (const Case &c : cases) {
		std::vector<std::atomic<int>> hits(c.elements);
		const int64_t group = pool->add_native_group_task([](void *p_hits, uint32_t p_index) { (*static_cast<std::vector<std::atomic<int>> *>(p_hits))[p_index]++; }, &hits, c.elements, c.tasks, true);
		ASSERT_NE(group, WorkerThreadPool::INVALID_TASK_ID);
		ASSERT_TRUE(wait_until([&] { return pool->is_group_task_completed(group); }));
		EXPECT_EQ(pool->get_group_processed_element_count(group), uint32_t(c.elements)) << c.elements << " elements, " << c.tasks << " tasks";
		pool->wait_for_group_task_completion(group);
		int wrong = 0;
		for (int i = 0; i < c.elements; i++) {
			wrong += hits[i].load() != 1;
		}
		EXPECT_EQ(wrong, 0) << c.elements << " elements, " << c.tasks << " tasks";
	}
}

TEST(WorkerThreadPoolThreads, GroupQueriesBeforeTheWait) {
	Pool pool(2);
	Gate gate;
	const int64_t group = pool->add_native_group_task([](void *p_gate, uint32_t p_index) {
		if (p_index == 9) {
			static_cast<Gate *>(p_gate)->pass();
		}
	},
			&gate, 10, 1);
	ASSERT_TRUE(wait_until([&] { return pool->get_group_processed_element_count(group) == 9; }));
	EXPECT_FALSE(pool->is_group_task_completed(group));
	gate.open();
	ASSERT_TRUE(wait_until([&] { return pool->is_group_task_completed(group); }));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 10u);
	pool->wait_for_group_task_completion(group);

	ErrorCapture errors;
	EXPECT_FALSE(pool->is_group_task_completed(group));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
	EXPECT_TRUE(errors.contains("Invalid Group ID"));
	EXPECT_EQ(errors.count_reports(), 2u);
	pool->wait_for_group_task_completion(group);
	EXPECT_TRUE(errors.contains("Invalid Group ID."));
}

TEST(WorkerThreadPoolThreads, ASecondConcurrentGroupWaiterIsRefusedInsteadOfHanging) {
	Pool pool(2);
	Gate gate;
	const int64_t group = pool->add_native_group_task([](void *p_gate, uint32_t) { static_cast<Gate *>(p_gate)->pass(); }, &gate, 2);
	std::thread first([&] { pool->wait_for_group_task_completion(group); });
	ASSERT_TRUE(wait_until([&] { return WorkerThreadPoolTestAccess::group_has_waiter(pool.pool, group); }));
	{
		ErrorCapture errors;
		pool->wait_for_group_task_completion(group);
		EXPECT_TRUE(errors.contains("Invalid Group ID."));
	}
	gate.open();
	first.join();
	// The first waiter unregistered the group.
	ErrorCapture errors;
	EXPECT_FALSE(pool->is_group_task_completed(group));
	EXPECT_TRUE(errors.contains("Invalid Group ID"));
}

TEST(WorkerThreadPoolThreads, EmptyGroupIsCompleteAtOnce) {
	Pool pool(2);
	std::atomic<int> calls { 0 };
	const int64_t group = pool->add_group_task(make_callable([&](const Variant **, int) { calls++; }), 0);
	EXPECT_GT(group, 0);
	EXPECT_TRUE(pool->is_group_task_completed(group));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(calls.load(), 0);
}

TEST(WorkerThreadPoolThreads, NegativeElementCountIsRefused) {
	Pool pool(2);
	ErrorCapture errors;
	MemberTarget target;
	EXPECT_EQ(pool->add_member_group_task(&target, &MemberTarget::run_element, Tracked(1), -1), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_TRUE(errors.contains("Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID"));
	EXPECT_EQ(Tracked::live.load(), 0);
	// Nothing was created: the next id is still the first.
	std::atomic<int> counter { 0 };
	const int64_t id = pool->add_native_task(&add_one, &counter);
	EXPECT_EQ(id, 1);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
}

TEST(WorkerThreadPoolThreads, GroupWithoutThreadsRunsBeforeTheAddReturns) {
	Pool pool(0);
	std::vector<int> order;
	const int64_t group = pool->add_native_group_task([](void *p_order, uint32_t p_index) { static_cast<std::vector<int> *>(p_order)->push_back(int(p_index)); }, &order, 5);
	EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
	EXPECT_TRUE(pool->is_group_task_completed(group));
	pool->wait_for_group_task_completion(group);
}

TEST(WorkerThreadPoolThreads, MemberAndCallableGroupsAndCallerIds) {
	Pool pool(3);
	MemberTarget target;
	const int64_t member_group = pool->add_member_group_task(&target, &MemberTarget::run_element, Tracked(2), 20, 3, true);
	pool->wait_for_group_task_completion(member_group);
	EXPECT_EQ(target.sum.load(), 40);
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(target.hits[i].load(), 1);
	}
	EXPECT_EQ(Tracked::live.load(), 0);

	std::mutex mutex;
	std::set<int64_t> indices, group_ids, task_ids;
	const int64_t group = pool->add_group_task(make_callable([&](const Variant **p_args, int p_count) {
		ASSERT_EQ(p_count, 1);
		ASSERT_EQ(p_args[0]->get_type(), Variant::INT);
		std::lock_guard<std::mutex> lock(mutex);
		indices.insert(int64_t(*p_args[0]));
		group_ids.insert(pool->get_caller_group_id());
		task_ids.insert(pool->get_caller_task_id());
	}),
			12);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(indices.size(), 12u);
	EXPECT_EQ(*indices.begin(), 0);
	EXPECT_EQ(*indices.rbegin(), 11);
	EXPECT_EQ(group_ids, (std::set<int64_t> { group }));
	EXPECT_EQ(task_ids, (std::set<int64_t> { -1 }));
}

TEST(WorkerThreadPoolThreads, NamedPoolsBelongToTheSingleton) {
	Pool pool(1, 0.3f, true);
	WorkerThreadPool *named = WorkerThreadPool::get_pool_by_name("loaders");
	ASSERT_NE(named, nullptr);
	EXPECT_NE(named, pool.pool);
	EXPECT_EQ(WorkerThreadPool::get_pool_by_name("loaders"), named);
	EXPECT_GT(named->get_thread_count(), 0);
	std::atomic<int> counter { 0 };
	EXPECT_EQ(named->wait_for_task_completion(named->add_native_task(&add_one, &counter)), OK);
	EXPECT_EQ(counter.load(), 1);
	// The singleton's destruction stops and deletes it.
}

} // namespace
