#include "core/os/thread.h"
#include "core/os/thread_native.h"

#include "core/object/script_language.h"
#include "core/os/semaphore.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Probe {
	std::atomic<Thread::ID> caller_id { Thread::UNASSIGNED_ID };
	std::atomic<bool> main_thread { true };
	std::atomic<bool> safe_for_nodes { true };
};

void record(void *p_probe) {
	Probe *p = static_cast<Probe *>(p_probe);
	p->caller_id = Thread::get_caller_id();
	p->main_thread = Thread::is_main_thread();
	p->safe_for_nodes = is_current_thread_safe_for_nodes();
}

// Restores the default (no) hooks whatever the test did.
struct HookReset {
	~HookReset() { Thread::_set_platform_functions(Thread::PlatformFunctions()); }
};

TEST(ThreadThreads, IdsAreFreshUniqueAndSeenInsideTheThread) {
	Probe a, b;
	Thread ta, tb;
	const Thread::ID ida = ta.start(record, &a);
	const Thread::ID idb = tb.start(record, &b);
	EXPECT_GT(ida, Thread::MAIN_ID);
	EXPECT_GT(idb, Thread::MAIN_ID);
	EXPECT_NE(ida, idb);
	EXPECT_TRUE(ta.is_started());
	EXPECT_EQ(ta.get_id(), ida);
	ta.wait_to_finish();
	tb.wait_to_finish();
	EXPECT_EQ(a.caller_id, ida);
	EXPECT_EQ(b.caller_id, idb);
	EXPECT_FALSE(a.main_thread);
	EXPECT_FALSE(a.safe_for_nodes);

	// A joined object starts again with a new id.
	EXPECT_FALSE(ta.is_started());
	EXPECT_EQ(ta.get_id(), Thread::UNASSIGNED_ID);
	const Thread::ID again = ta.start(record, &a);
	EXPECT_NE(again, Thread::UNASSIGNED_ID);
	EXPECT_NE(again, ida);
	EXPECT_NE(again, idb);
	ta.wait_to_finish();
	EXPECT_EQ(a.caller_id, again);
}

TEST(ThreadThreads, OtherThreadsDrawAStableCallerIdOnFirstUse) {
	Thread::ID first = 0, second = 0, other = 0;
	std::thread([&] {
		first = Thread::get_caller_id();
		second = Thread::get_caller_id();
	}).join();
	std::thread([&] { other = Thread::get_caller_id(); }).join();
	EXPECT_GT(first, Thread::MAIN_ID);
	EXPECT_EQ(first, second);
	EXPECT_NE(first, other);
}

TEST(ThreadThreads, ClaimAndReleaseTheMainRole) {
	// On a thread of its own, so the test runner's thread keeps its identity.
	std::thread([] {
		EXPECT_FALSE(Thread::is_main_thread());
		EXPECT_FALSE(is_current_thread_safe_for_nodes());
		Thread::claim_main_id();
		EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
		EXPECT_EQ(Thread::get_main_id(), Thread::MAIN_ID);
		EXPECT_TRUE(Thread::is_main_thread());
		EXPECT_TRUE(is_current_thread_safe_for_nodes());

		// Threads it starts are neither main nor safe for nodes.
		Probe p;
		Thread t;
		t.start(record, &p);
		t.wait_to_finish();
		EXPECT_FALSE(p.main_thread);
		EXPECT_FALSE(p.safe_for_nodes);

		Thread::release_main_id();
		EXPECT_GT(Thread::get_caller_id(), Thread::MAIN_ID);
		EXPECT_FALSE(Thread::is_main_thread());
		EXPECT_FALSE(is_current_thread_safe_for_nodes());
		Thread::claim_main_id();
		EXPECT_TRUE(Thread::is_main_thread());
	}).join();
}

TEST(ThreadThreads, RestartWhileRunningIsRefusedAndLeavesTheThreadAlone) {
	Semaphore release;
	Thread t;
	const Thread::ID id = t.start([](void *p_sem) { static_cast<Semaphore *>(p_sem)->wait(); }, &release);
	ASSERT_NE(id, Thread::UNASSIGNED_ID);
	{
		ErrorCapture errors;
		Probe p;
		EXPECT_EQ(t.start(record, &p), Thread::UNASSIGNED_ID);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("ERROR: A Thread object has been re-started without wait_to_finish() having been called on it."));
		EXPECT_TRUE(errors.contains("   at: start (core/os/thread."));
	}
	EXPECT_EQ(t.get_id(), id);
	release.post();
	t.wait_to_finish();
	EXPECT_FALSE(t.is_started());
}

struct SelfWait {
	Thread thread;
	std::atomic<bool> returned { false };
};

TEST(ThreadThreads, WaitToFinishMisuseIsReported) {
	{
		ErrorCapture errors;
		Thread t;
		t.wait_to_finish();
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("ERROR: Attempt of waiting to finish on a thread that was never started."));
	}
	{
		ErrorCapture errors;
		SelfWait s;
		s.thread.start(
			[](void *p_self) {
				SelfWait *self = static_cast<SelfWait *>(p_self);
				self->thread.wait_to_finish();
				self->returned = true;
			},
			&s);
		s.thread.wait_to_finish();
		EXPECT_TRUE(s.returned);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("ERROR: Threads can't wait to finish on themselves, another thread must wait."));
	}
}

// The report printed for a check names the condition; the message replaces it
// in the first line, so check the condition texts through a handler.
struct ReportLog {
	std::mutex lock;
	std::vector<std::string> errors;
	std::vector<int> types;
	ErrorHandlerList handler;
	std::atomic<bool> *on_report = nullptr;

	static void on_error(void *p_self, const char *, const char *, int, const char *p_error, const char *, bool, ErrorType p_type) {
		ReportLog *self = static_cast<ReportLog *>(p_self);
		{
			std::lock_guard<std::mutex> guard(self->lock);
			self->errors.push_back(p_error);
			self->types.push_back(p_type);
		}
		if (self->on_report) {
			*self->on_report = true;
		}
	}
	ReportLog() {
		handler.errfunc = on_error;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ReportLog() { remove_error_handler(&handler); }
};

TEST(ThreadThreads, MisuseReportsNameTheCondition) {
	ReportLog log;
	Thread never;
	never.wait_to_finish();
	Semaphore release;
	Thread t;
	t.start([](void *p_sem) { static_cast<Semaphore *>(p_sem)->wait(); }, &release);
	t.start([](void *) {}, nullptr);
	release.post();
	t.wait_to_finish();
	ASSERT_EQ(log.errors.size(), 2u);
	EXPECT_EQ(log.errors[0], "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(log.errors[1], "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
}

struct Owned {
	std::atomic<bool> go { false };
	std::atomic<bool> finished { false };
};

TEST(ThreadThreads, DestroyingARunningThreadWarnsAndWaitsForIt) {
	// The thread only finishes once the warning has been printed, and uses
	// its owner's data until then: the destructor must not return before.
	Owned *owned = new Owned;
	ReportLog log;
	log.on_report = &owned->go;
	ErrorCapture errors;
	{
		Thread t;
		t.start(
			[](void *p_owned) {
				Owned *o = static_cast<Owned *>(p_owned);
				while (!o->go) {
					std::this_thread::yield();
				}
				o->finished = true;
			},
			owned);
	}
	EXPECT_TRUE(owned->finished);
	delete owned;
	ASSERT_EQ(log.types.size(), 1u);
	EXPECT_EQ(log.types[0], ERROR_TYPE_WARNING);
	EXPECT_TRUE(errors.contains("WARNING: A Thread object is being destroyed without its completion having been realized."));
	EXPECT_TRUE(errors.contains("Please call wait_to_finish() on it to ensure correct cleanup."));
	EXPECT_TRUE(errors.contains("   at: ~Thread (core/os/thread."));
}

TEST(ThreadThreads, AThreadMayDestroyItsOwnObject) {
	ErrorCapture errors;
	struct Self {
		Thread *thread = new Thread;
		Semaphore done;
	} self;
	self.thread->start(
		[](void *p_self) {
			Self *s = static_cast<Self *>(p_self);
			delete s->thread;
			s->done.post();
		},
		&self);
	self.done.wait();
	EXPECT_TRUE(errors.contains("WARNING: A Thread object is being destroyed without its completion having been realized."));
}

TEST(ThreadThreads, FailedStartLeavesTheObjectUnstarted) {
	// A default stack far larger than the address space makes thread creation
	// fail; the default is put back before anything else starts a thread.
	pthread_attr_t saved;
	ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
	pthread_attr_t huge;
	pthread_attr_init(&huge);
	ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 60), 0);
	ASSERT_EQ(pthread_setattr_default_np(&huge), 0);

	Probe p;
	Thread t;
	Thread::ID id;
	{
		ErrorCapture errors;
		id = t.start(record, &p);
		pthread_setattr_default_np(&saved);
		if (id != Thread::UNASSIGNED_ID) {
			// Some sanitizer runtimes create threads with their own stack size.
			t.wait_to_finish();
			GTEST_SKIP() << "thread creation did not fail here";
		}
		EXPECT_TRUE(errors.contains("The platform refused to create a thread."));
	}
	pthread_attr_destroy(&huge);
	pthread_attr_destroy(&saved);
	EXPECT_FALSE(t.is_started());
	EXPECT_EQ(t.get_id(), Thread::UNASSIGNED_ID);

	// Nothing to join, and the object starts normally afterwards.
	ErrorCapture errors;
	t.wait_to_finish();
	EXPECT_TRUE(errors.contains("Attempt of waiting to finish on a thread that was never started."));
	id = t.start(record, &p);
	ASSERT_NE(id, Thread::UNASSIGNED_ID);
	t.wait_to_finish();
	EXPECT_EQ(p.caller_id, id);
}

// Hooks record their calls in this order-keeping log.
std::mutex hook_lock;
std::vector<std::string> hook_calls;
void hook(const std::string &p_what) {
	std::lock_guard<std::mutex> guard(hook_lock);
	hook_calls.push_back(p_what);
}

TEST(ThreadThreads, PlatformHooksRunAroundTheCallback) {
	HookReset reset;
	hook_calls.clear();
	Thread::PlatformFunctions f;
	f.set_priority = [](Thread::Priority p_priority) { hook("priority " + std::to_string(p_priority)); };
	f.init = [] { hook("init"); };
	f.wrapper = [](Thread::Callback p_callback, void *p_userdata) {
		hook("wrapper in");
		p_callback(p_userdata);
		hook("wrapper out");
	};
	f.term = [] { hook("term"); };
	Thread::_set_platform_functions(f);

	Thread t;
	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_HIGH;
	t.start([](void *) { hook("callback"); }, nullptr, settings);
	t.wait_to_finish();
	const std::vector<std::string> expected = { "priority 2", "init", "wrapper in", "callback", "wrapper out", "term" };
	EXPECT_EQ(hook_calls, expected);
}

// Script languages see every started thread: they set up their per-thread
// state after the platform's init hook and release it before its term hook.
TEST(ThreadThreads, ScriptLanguagesEnterAndLeaveAroundTheBody) {
	struct HookedLanguage : TestScriptLanguage {
		HookedLanguage() :
			TestScriptLanguage("ThreadLang", "ThreadLang", "thl") {}
		void thread_enter() override {
			TestScriptLanguage::thread_enter();
			hook("scripts enter");
		}
		void thread_exit() override {
			TestScriptLanguage::thread_exit();
			hook("scripts leave");
		}
	};
	HookReset reset;
	HookedLanguage language;
	ASSERT_EQ(ScriptRegistry::register_language(&language), OK);

	// Before the languages are set up, threads run without them.
	hook_calls.clear();
	Thread::PlatformFunctions f;
	f.init = [] { hook("init"); };
	f.term = [] { hook("term"); };
	Thread::_set_platform_functions(f);
	Thread early;
	early.start([](void *) { hook("callback"); }, nullptr);
	early.wait_to_finish();
	EXPECT_EQ(hook_calls, (std::vector<std::string> { "init", "callback", "term" }));

	ScriptRegistry::init_all_languages();
	hook_calls.clear();
	std::atomic<bool> entered_in_body { false };
	Thread t;
	t.start([](void *p_entered) {
		hook("callback");
		*static_cast<std::atomic<bool> *>(p_entered) = ScriptRegistry::is_thread_entered();
	},
		&entered_in_body);
	t.wait_to_finish();
	EXPECT_TRUE(entered_in_body);
	EXPECT_EQ(hook_calls, (std::vector<std::string> { "init", "scripts enter", "callback", "scripts leave", "term" }));
	EXPECT_EQ(language.enter_count.load(), 1);
	EXPECT_EQ(language.exit_count.load(), 1);

	ScriptRegistry::finish_all_languages();
	ScriptRegistry::deregister_language(&language);
}

TEST(ThreadThreads, SetNameUsesTheHook) {
	HookReset reset;
	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);

	Thread::PlatformFunctions f;
	f.set_name = native_thread_set_name;
	Thread::_set_platform_functions(f);

	struct Case {
		const char *name;
		const char *stored;
	};
	// The system keeps 15 bytes; a cut never splits a UTF-8 character.
	const Case cases[] = {
		{ "worker", "worker" },
		{ "exactly15-bytes", "exactly15-bytes" },
		{ "a name longer than fifteen bytes", "a name longer t" },
		{ "fourteen-bytes\xC3\xA9", "fourteen-bytes" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		std::string stored;
		Error err = FAILED;
		std::thread([&] {
			err = Thread::set_name(c.name);
			char buf[64] = {};
			pthread_getname_np(pthread_self(), buf, sizeof(buf));
			stored = buf;
		}).join();
		EXPECT_EQ(err, OK) << c.name;
		EXPECT_EQ(stored, c.stored) << c.name;
	}
	EXPECT_EQ(native_thread_set_name(nullptr), ERR_INVALID_PARAMETER);
}

} // namespace
