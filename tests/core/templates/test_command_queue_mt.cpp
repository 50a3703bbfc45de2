#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A counted reference with no pointer into itself, like the engine's handles.
struct Counted {
	int *refs = nullptr;
	int value = 0;
	Counted() = default;
	Counted(int *p_refs, int p_value) :
		refs(p_refs), value(p_value) { ++*refs; }
	Counted(const Counted &p_o) :
		refs(p_o.refs), value(p_o.value) {
		if (refs) {
			++*refs;
		}
	}
	Counted &operator=(const Counted &) = delete;
	~Counted() {
		if (refs) {
			--*refs;
		}
	}
};

struct Target {
	std::vector<int> calls;
	std::thread::id last_thread;
	CommandQueueMT *queue = nullptr;
	CommandQueueMT *other_queue = nullptr;

	void record(int p_v) {
		calls.push_back(p_v);
		last_thread = std::this_thread::get_id();
	}
	void record_counted(const Counted &p_c) { calls.push_back(p_c.value); }
	void push_more(int p_v) {
		calls.push_back(p_v);
		queue->push(this, &Target::record, p_v + 1);
	}
	void flush_inside(int p_v) {
		calls.push_back(p_v);
		queue->flush_all();
		other_queue->flush_all();
		queue->flush_if_pending();
	}
	int sum(int a, int b) const { return a + b; }
	float half(int a) { return a / 2.0f; }
};

TEST(CommandQueueMT, EmptyFlushDoesNothing) {
	CommandQueueMT q;
	q.flush_all();
	q.flush_if_pending();
	SUCCEED();
}

TEST(CommandQueueMT, CommandsRunInPushOrderOnTheFlushingThread) {
	CommandQueueMT q;
	Target t;
	q.push(&t, &Target::record, 1);
	q.push(&t, &Target::record, 2);
	q.push(&t, &Target::record, 3);
	EXPECT_TRUE(t.calls.empty());
	q.flush_if_pending();
	EXPECT_EQ(t.calls, (std::vector<int> { 1, 2, 3 }));
	q.flush_all();
	EXPECT_EQ(t.calls.size(), 3u);
	// The buffer is reused after a flush.
	q.push(&t, &Target::record, 4);
	q.flush_all();
	EXPECT_EQ(t.calls, (std::vector<int> { 1, 2, 3, 4 }));
}

TEST(CommandQueueMT, CommandPushedByARunningCommandRunsInTheSameFlush) {
	CommandQueueMT q;
	Target t;
	t.queue = &q;
	q.push(&t, &Target::push_more, 10);
	q.push(&t, &Target::record, 20);
	q.flush_all();
	EXPECT_EQ(t.calls, (std::vector<int> { 10, 20, 11 }));
}

TEST(CommandQueueMT, FlushFromInsideACommandReturnsAtOnce) {
	CommandQueueMT q, other;
	Target t;
	t.queue = &q;
	t.other_queue = &other;
	q.push(&t, &Target::flush_inside, 1);
	q.push(&t, &Target::record, 2);
	other.push(&t, &Target::record, 100);
	q.flush_all();
	EXPECT_EQ(t.calls, (std::vector<int> { 1, 2 }));
	other.flush_all();
	EXPECT_EQ(t.calls, (std::vector<int> { 1, 2, 100 }));
}

TEST(CommandQueueMT, ArgumentsAreOwnedCopiesReleasedAfterTheCall) {
	int refs = 0;
	CommandQueueMT q;
	Target t;
	{
		Counted c(&refs, 5);
		q.push(&t, &Target::record_counted, c); // Copied into the command.
		EXPECT_EQ(refs, 2);
	}
	EXPECT_EQ(refs, 1);
	q.push(&t, &Target::record_counted, Counted(&refs, 6));
	EXPECT_EQ(refs, 2);
	q.flush_all();
	EXPECT_EQ(t.calls, (std::vector<int> { 5, 6 }));
	EXPECT_EQ(refs, 0);
}

TEST(CommandQueueMT, ManyRecordsOfMixedSizesSurviveBufferGrowth) {
	struct Big {
		int64_t v[60];
	};
	struct Sink {
		int64_t total = 0;
		void add_big(Big p_b, char p_c) { total += p_b.v[0] + p_b.v[59] + p_c; }
		void add(int8_t p_v) { total += p_v; }
	};
	CommandQueueMT q;
	Sink s;
	int64_t want = 0;
	for (int i = 0; i < 3000; i++) {
		Big b = {};
		b.v[0] = i;
		b.v[59] = 2 * i;
		q.push(&s, &Sink::add_big, b, char(i & 0x3F));
		q.push(&s, &Sink::add, int8_t(-1));
		want += 3 * i + (i & 0x3F) - 1;
	}
	q.flush_all();
	EXPECT_EQ(s.total, want);
}

TEST(CommandQueueMT, DestroyingAQueueReleasesUnrunCommands) {
	int refs = 0;
	Target t;
	{
		ErrorCapture errors;
		{
			CommandQueueMT q;
			q.push(&t, &Target::record_counted, Counted(&refs, 1));
			q.push(&t, &Target::record_counted, Counted(&refs, 2));
			EXPECT_EQ(refs, 2);
		}
		EXPECT_EQ(refs, 0);
		EXPECT_TRUE(t.calls.empty());
		EXPECT_TRUE(errors.contains("Command queue destroyed with 2 commands that never ran"));
	}
	{
		ErrorCapture errors;
		{
			CommandQueueMT q;
			q.push(&t, &Target::record, 1);
			q.flush_all();
		}
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

TEST(CommandQueueMTThreads, PushAndRetFromAnotherThread) {
	CommandQueueMT q;
	Target t;
	std::atomic<bool> done { false };
	int result = 0;
	double half = 0;
	std::thread caller([&] {
		q.push_and_ret(&t, &Target::sum, &result, 20, 22);
		q.push_and_ret(&t, &Target::half, &half, 5);
		done = true;
	});
	// The owner's thread runs the queue at its synchronisation points.
	while (!done) {
		q.flush_all();
		std::this_thread::yield();
	}
	caller.join();
	EXPECT_EQ(result, 42);
	EXPECT_EQ(half, 2.5);
}

TEST(CommandQueueMTThreads, SynchronousPushesFromManyThreads) {
	CommandQueueMT q;
	struct Count {
		int n = 0;
		void add(int p_v) { n += p_v; }
	} count;
	std::atomic<int> finished { 0 };
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 200;
	std::vector<std::thread> threads;
	for (int i = 0; i < THREADS; i++) {
		threads.emplace_back([&] {
			for (int k = 0; k < PER_THREAD; k++) {
				if (k % 3 == 0) {
					q.push_and_sync(&count, &Count::add, 1);
				} else if (k % 3 == 1) {
					q.push(&count, &Count::add, 1);
				} else {
					q.push(&count, &Count::add, 1);
					q.sync();
				}
			}
			finished++;
		});
	}
	std::thread consumer([&] {
		while (finished < THREADS) {
			q.flush_all();
			std::this_thread::yield();
		}
		q.flush_all();
	});
	for (std::thread &th : threads) {
		th.join();
	}
	consumer.join();
	EXPECT_EQ(count.n, THREADS * PER_THREAD);
}

TEST(CommandQueueMTThreads, SecondFlusherWaitsForTheFirst) {
	CommandQueueMT q;
	struct Work {
		std::atomic<bool> started { false };
		std::atomic<bool> release { false };
		std::vector<std::thread::id> ran_on;
		void block() {
			ran_on.push_back(std::this_thread::get_id());
			started = true;
			while (!release) {
				std::this_thread::yield();
			}
		}
		void note() { ran_on.push_back(std::this_thread::get_id()); }
	} w;
	q.push(&w, &Work::block);
	std::thread::id a_id;
	std::thread a([&] {
		a_id = std::this_thread::get_id();
		q.flush_all();
	});
	while (!w.started) {
		std::this_thread::yield();
	}
	q.push(&w, &Work::note);
	std::atomic<bool> b_done { false };
	std::thread b([&] {
		q.flush_all();
		b_done = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(b_done.load());
	w.release = true;
	b.join();
	// B returned only after A ran the command recorded before B's marker.
	EXPECT_EQ(w.ran_on.size(), 2u);
	a.join();
	for (const std::thread::id &id : w.ran_on) {
		EXPECT_EQ(id, a_id);
	}
}

// The pump task of a server: yields until a push ends the yield, then runs
// what was queued, until a command tells it to stop.
struct PumpServer {
	CommandQueueMT queue;
	std::atomic<bool> exit { false };
	int total = 0;

	void add(int p_v) { total += p_v; }
	int get_total() { return total; }
	void stop() { exit = true; }

	class Loop : public CallableCustom {
	public:
		PumpServer *server = nullptr;
		static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
		static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
		uint32_t hash() const override { return 1; }
		String get_as_text() const override { return "PumpLoop"; }
		CompareEqualFunc get_equal_function() const override { return equal; }
		CompareLessFunc get_less_function() const override { return less; }
		bool is_valid() const override { return true; }
		ObjectID get_object() const override { return ObjectID(); }
		void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
			r_call_error.error = Callable::CallError::CALL_OK;
			while (!server->exit.load()) {
				WorkerThreadPool::get_singleton()->yield();
				server->queue.flush_all();
			}
		}
	};
};

TEST(CommandQueueMTThreads, PushesWakeThePumpTaskThroughTheSingletonPool) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init(2, 0.3f);
	{
		PumpServer server;
		PumpServer::Loop *loop = memnew(PumpServer::Loop);
		loop->server = &server;
		const int64_t pump = pool->add_task(Callable(loop), true, "pump", true);
		server.queue.set_pump_task_id(pump);

		// Only the pump task flushes: each synchronous push returns because
		// the push itself ended the pump's yield.
		for (int i = 1; i <= 20; i++) {
			server.queue.push(&server, &PumpServer::add, i);
		}
		int total = 0;
		server.queue.push_and_ret(&server, &PumpServer::get_total, &total);
		EXPECT_EQ(total, 210);

		server.queue.push(&server, &PumpServer::stop);
		EXPECT_EQ(pool->wait_for_task_completion(pump), OK);
		server.queue.set_pump_task_id(WorkerThreadPool::INVALID_TASK_ID);
		// With no pump task a push notifies nobody (and reports nothing).
		ErrorCapture errors;
		server.queue.push(&server, &PumpServer::add, 1);
		server.queue.flush_all();
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	memdelete(pool);
}

} // namespace
