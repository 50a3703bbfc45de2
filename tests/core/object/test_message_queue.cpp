#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class QueueTarget : public Object {
	VXCLASS(QueueTarget, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (String(p_name) == "value") {
			value = int64_t(p_value);
			return true;
		}
		return false;
	}
	void _notification(int p_what) {
		notifications.push_back(p_what);
	}

public:
	std::vector<int64_t> calls;
	std::vector<int> notifications;
	int64_t value = 0;
	CallQueue *requeue_into = nullptr;
	int requeue_left = 0;

	void record(int64_t p_v) { calls.push_back(p_v); }
	void record_and_requeue(int64_t p_v) {
		calls.push_back(p_v);
		if (requeue_left-- > 0) {
			const Variant arg(p_v + 1);
			const Variant *args[1] = { &arg };
			requeue_into->push_callablep(callable_mp(this, &QueueTarget::record_and_requeue), args, 1);
		}
	}
	Error nested_flush_result = OK;
	void flush_again() { nested_flush_result = requeue_into->flush(); }
	void clear_queue(const String &p_keep_alive) {
		calls.push_back(int64_t(p_keep_alive.length()));
		requeue_into->clear();
		// Still valid: the running message is not destroyed under us.
		calls.push_back(int64_t(p_keep_alive.length()));
	}
};

std::atomic<int> static_calls { 0 };
void count_static_call() {
	static_calls++;
}

Error push_n(CallQueue &p_queue, const Callable &p_callable, int p_count) {
	std::vector<Variant> values(size_t(p_count > 0 ? p_count : 0), Variant(int64_t(1)));
	std::vector<const Variant *> ptrs;
	for (Variant &v : values) {
		ptrs.push_back(&v);
	}
	return p_queue.push_callablep(p_callable, ptrs.empty() ? nullptr : ptrs.data(), p_count);
}

TEST(CallQueue, FlushOfUntouchedQueueTakesNoPage) {
	CallQueue queue;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(queue.get_reserved_bytes(), 0u);
	EXPECT_FALSE(queue.has_pending());
}

TEST(CallQueue, RunsCallsSetsAndNotificationsInPushOrder) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	t->notifications.clear();
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(1));
	queue.push_notification(t, 40000); // above 16 bits: must survive the queue
	queue.push_set(t, "value", int64_t(7));
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(2));
	EXPECT_TRUE(queue.has_pending());
	EXPECT_TRUE(t->calls.empty());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(t->calls, (std::vector<int64_t>{ 1, 2 }));
	EXPECT_EQ(t->notifications, (std::vector<int>{ 40000 }));
	EXPECT_EQ(t->value, 7);
	EXPECT_FALSE(queue.has_pending());
	EXPECT_EQ(queue.get_reserved_bytes(), uint64_t(CallQueue::PAGE_SIZE_BYTES));
	memdelete(t);
}

TEST(CallQueue, CallsPushedDuringFlushRunInTheSameFlush) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	t->requeue_into = &queue;
	t->requeue_left = 3;
	queue.push_callable(callable_mp(t, &QueueTarget::record_and_requeue), int64_t(10));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(t->calls, (std::vector<int64_t>{ 10, 11, 12, 13 }));
	EXPECT_FALSE(queue.has_pending());
	memdelete(t);
}

TEST(CallQueue, SelfRequeueingCallStopsAtPageLimit) {
	CallQueue queue(nullptr, 2);
	QueueTarget *t = memnew(QueueTarget);
	t->requeue_into = &queue;
	t->requeue_left = 1 << 20;
	queue.push_callable(callable_mp(t, &QueueTarget::record_and_requeue), int64_t(0));
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	EXPECT_EQ(queue.flush(), OK);
	const std::string err = testing::internal::GetCapturedStderr();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(err.find("Failed method: QueueTarget::record_and_requeue. Message queue out of memory."), std::string::npos) << err;
	EXPECT_NE(out.find("TOTAL PAGES: 2 (8192 bytes)."), std::string::npos) << out;
	EXPECT_GT(t->calls.size(), 100u);
	EXPECT_EQ(queue.get_reserved_bytes(), 2u * CallQueue::PAGE_SIZE_BYTES);
	memdelete(t);
}

TEST(CallQueue, FlushFromInsideFlushIsBusy) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	t->requeue_into = &queue;
	queue.push_callable(callable_mp(t, &QueueTarget::flush_again));
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(5));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(t->nested_flush_result, ERR_BUSY);
	// The nested flush ran nothing: the second call ran once, in order.
	EXPECT_EQ(t->calls, (std::vector<int64_t>{ 5 }));
	memdelete(t);
}

TEST(CallQueue, ClearFromARunningCallDropsOnlyWhatIsLeft) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	t->requeue_into = &queue;
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(1));
	queue.push_callable(callable_mp(t, &QueueTarget::clear_queue), String("four"));
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(2));
	queue.push_notification(t, 7);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(t->calls, (std::vector<int64_t>{ 1, 4, 4 }));
	EXPECT_TRUE(t->notifications.empty() || t->notifications.back() != 7);
	EXPECT_FALSE(queue.has_pending());
	// The queue works as before afterwards.
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(3));
	queue.flush();
	EXPECT_EQ(t->calls.back(), 3);
	memdelete(t);
}

TEST(CallQueue, TargetFreedBeforeFlushIsDroppedSilentlyAndCountedAsNull) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(1));
	queue.push_notification(t, 5);
	queue.push_set(t, "value", 3);
	memdelete(t);

	testing::internal::CaptureStdout();
	queue.statistics();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("Object was deleted while awaiting a callback.\n"), std::string::npos);
	EXPECT_NE(out.find("NULL count: 3.\n"), std::string::npos) << out;

	ErrorCapture errors;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(CallQueue, StatisticsLeavesMessagesAndCountsByKind) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(1));
	queue.push_callable(callable_mp(t, &QueueTarget::record), int64_t(2));
	queue.push_set(t, "value", 3);
	queue.push_notification(t, 9);
	testing::internal::CaptureStdout();
	queue.statistics();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("TOTAL PAGES: 1 (4096 bytes).\nNULL count: 0.\nSET value: 1.\nCALL QueueTarget::record: 2.\nNOTIFY 9: 1.\n"), std::string::npos) << out;
	queue.flush();
	EXPECT_EQ(t->calls, (std::vector<int64_t>{ 1, 2 }));
	EXPECT_EQ(t->value, 3);
	memdelete(t);
}

TEST(CallQueue, StaticCallableRunsWithoutTarget) {
	CallQueue queue;
	static_calls = 0;
	queue.push_callable(callable_mp_static(&count_static_call));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(static_calls.load(), 1);
}

TEST(CallQueue, RefusedPushes) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	const Callable c = callable_mp(t, &QueueTarget::record);
	const int too_many = int((CallQueue::PAGE_SIZE_BYTES) / sizeof(Variant)) + 1;
	struct Case {
		int count;
		Error expected;
	} cases[] = { { too_many, ERR_INVALID_PARAMETER }, { -1, ERR_INVALID_PARAMETER } };
	for (const Case &c_ : cases) {
		ErrorCapture errors;
		EXPECT_EQ(push_n(queue, c, c_.count), c_.expected) << c_.count;
		EXPECT_TRUE(errors.contains("Message is too large to fit on a page (4096 bytes), consider passing less arguments.")) << c_.count;
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(queue.push_notification(t, -1), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER"));
	}
	EXPECT_EQ(queue.push_notification(t, 0), OK);
	EXPECT_EQ(queue.get_reserved_bytes(), uint64_t(CallQueue::PAGE_SIZE_BYTES));
	queue.clear();
	EXPECT_FALSE(queue.has_pending());
	memdelete(t);
}

TEST(CallQueue, PageLimitRefusesOnlyWhatNoLongerFits) {
	CallQueue queue(nullptr, 1);
	QueueTarget *t = memnew(QueueTarget);
	const Callable c = callable_mp(t, &QueueTarget::record);
	// Big messages until the one page cannot take another.
	const int big = 40;
	int accepted = 0;
	Error last = OK;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	while ((last = push_n(queue, c, big)) == OK) {
		accepted++;
	}
	testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(last, ERR_OUT_OF_MEMORY);
	EXPECT_GE(accepted, 1);
	EXPECT_NE(err.find("Failed method: "), std::string::npos);
	// A notification (header only) still fits in the remainder.
	EXPECT_EQ(queue.push_notification(t, 1), OK);
	EXPECT_EQ(queue.get_reserved_bytes(), uint64_t(CallQueue::PAGE_SIZE_BYTES));
	queue.clear();
	memdelete(t);
}

TEST(CallQueue, FailedCallIsReportedOnlyWithReportFlag) {
	CallQueue queue;
	QueueTarget *t = memnew(QueueTarget);
	const Callable c = callable_mp(t, &QueueTarget::record);
	EXPECT_EQ(push_n(queue, c, 0), OK); // too few, silent
	{
		ErrorCapture errors;
		queue.flush();
		EXPECT_EQ(errors.count_reports(), 0);
	}
	EXPECT_EQ(queue.push_callablep(c, nullptr, 0, true), OK);
	ErrorCapture errors;
	queue.flush();
	EXPECT_TRUE(errors.contains("Error calling deferred method: "));
	EXPECT_TRUE(t->calls.empty());
	memdelete(t);
}

TEST(CallQueue, SharedAllocatorServesSeveralQueues) {
	CallQueue::Allocator allocator(16);
	{
		CallQueue a(&allocator);
		CallQueue b(&allocator);
		QueueTarget *t = memnew(QueueTarget);
		a.push_callable(callable_mp(t, &QueueTarget::record), int64_t(1));
		b.push_callable(callable_mp(t, &QueueTarget::record), int64_t(2));
		b.flush();
		a.flush();
		EXPECT_EQ(t->calls, (std::vector<int64_t>{ 2, 1 }));
		memdelete(t);
	}
}

TEST(MessageQueue, SingletonAndDeferredCallableCall) {
	ASSERT_EQ(MessageQueue::get_main_singleton(), nullptr);
	{
		MessageQueue main_queue;
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
		{
			ErrorCapture errors;
			MessageQueue second;
			EXPECT_TRUE(errors.contains("A MessageQueue singleton already exists."));
		}
		// The refused second queue's end leaves the first registered.
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);

		QueueTarget *t = memnew(QueueTarget);
		callable_mp(t, &QueueTarget::record).call_deferred(int64_t(4));
		EXPECT_TRUE(t->calls.empty());
		main_queue.flush();
		EXPECT_EQ(t->calls, (std::vector<int64_t>{ 4 }));

		// A thread's override takes the deferred work instead.
		CallQueue own;
		MessageQueue::set_thread_override(&own);
		EXPECT_EQ(MessageQueue::get_singleton(), &own);
		callable_mp(t, &QueueTarget::record).call_deferred(int64_t(5));
		MessageQueue::set_thread_override(nullptr);
		EXPECT_FALSE(main_queue.has_pending());
		own.flush();
		EXPECT_EQ(t->calls, (std::vector<int64_t>{ 4, 5 }));
		memdelete(t);
	}
	EXPECT_EQ(MessageQueue::get_main_singleton(), nullptr);
}

TEST(MessageQueue, SizeSettingGivesPagesPerMebibyte) {
	MessageQueue queue(1);
	QueueTarget *t = memnew(QueueTarget);
	// 256 pages of notifications fit; the page after them does not.
	Error err = OK;
	int pushed = 0;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	while ((err = queue.push_notification(t, 1)) == OK) {
		pushed++;
	}
	testing::internal::GetCapturedStdout();
	const std::string out = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(queue.get_reserved_bytes(), 256u * CallQueue::PAGE_SIZE_BYTES);
	EXPECT_NE(out.find("Failed notification: 1 target ID: "), std::string::npos);
	EXPECT_NE(out.find("Try increasing 'memory/limits/message_queue/max_size_mb' in project settings."), std::string::npos);
	queue.clear();
	memdelete(t);
}

class Counter : public Object {
	VXCLASS(Counter, Object);

public:
	std::atomic<int64_t> sum { 0 };
	void add(int64_t p_v) { sum += p_v; }
};

TEST(CallQueueThreads, PushesFromManyThreadsAllRunOnce) {
	CallQueue queue;
	Counter *c = memnew(Counter);
	const Callable add = callable_mp(c, &Counter::add);
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 500;
	std::vector<std::thread> threads;
	std::atomic<bool> stop { false };
	std::thread flusher([&]() {
		while (!stop) {
			queue.flush();
		}
	});
	for (int i = 0; i < THREADS; i++) {
		threads.emplace_back([&]() {
			for (int j = 0; j < PER_THREAD; j++) {
				queue.push_callable(add, int64_t(1));
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	stop = true;
	flusher.join();
	queue.flush();
	EXPECT_EQ(c->sum.load(), THREADS * PER_THREAD);
	memdelete(c);
}

TEST(CallQueueThreads, ThreadOverrideIsPerThread) {
	CallQueue shared;
	Counter *c = memnew(Counter);
	const Callable add = callable_mp(c, &Counter::add);
	std::thread worker([&]() {
		CallQueue own;
		MessageQueue::set_thread_override(&own);
		EXPECT_EQ(MessageQueue::get_singleton(), &own);
		own.push_callable(add, int64_t(3));
		own.flush();
		MessageQueue::set_thread_override(nullptr);
	});
	worker.join();
	EXPECT_NE(MessageQueue::get_singleton(), &shared);
	EXPECT_EQ(c->sum.load(), 3);
	memdelete(c);
}

TEST(MessageQueue, DefinesItsSizeSetting) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("memory/limits/message_queue/max_size_mb", 1);
	{
		MessageQueue queue;
		EXPECT_TRUE(settings->is_builtin_setting("memory/limits/message_queue/max_size_mb"));
		List<PropertyInfo> list;
		settings->get_property_list(&list);
		bool restart = false;
		for (const List<PropertyInfo>::Element *e = list.front(); e; e = e->next()) {
			if (e->get().name == "memory/limits/message_queue/max_size_mb") {
				restart = e->get().usage & PROPERTY_USAGE_RESTART_IF_CHANGED;
			}
		}
		EXPECT_TRUE(restart);
		// One mebibyte: 256 pages, then the queue refuses.
		Error err = OK;
		int pushed = 0;
		{
			ErrorCapture errors;
			while (err == OK && pushed < 100000) {
				err = queue.push_notification(ObjectID(uint64_t(1)), 0);
				pushed++;
			}
		}
		EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
		queue.clear();
		EXPECT_EQ(queue.get_reserved_bytes(), 256u * 4096u);
	}
	memdelete(settings);
}

} // namespace
