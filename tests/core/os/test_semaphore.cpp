#include "core/os/semaphore.h"

#include "tests/core/os/thread_probe.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Semaphore, StartsEmptyAndCountsPosts) {
	Semaphore s;
	EXPECT_FALSE(s.try_wait());
	s.post();
	s.post();
	EXPECT_TRUE(s.try_wait());
	s.wait(); // Takes the second post without blocking.
	EXPECT_FALSE(s.try_wait());
}

TEST(SemaphoreThreads, EveryPostReleasesOneWait) {
	Semaphore s;
	constexpr int CONSUMERS = 4, EACH = 2000;
	std::atomic<int> taken { 0 };
	std::vector<std::thread> threads;
	for (int i = 0; i < CONSUMERS; i++) {
		threads.emplace_back([&] {
			for (int j = 0; j < EACH; j++) {
				s.wait();
				taken++;
			}
		});
	}
	for (int i = 0; i < CONSUMERS * EACH; i++) {
		s.post();
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(taken, CONSUMERS * EACH);
	EXPECT_FALSE(s.try_wait());
}

TEST(SemaphoreThreads, WaitBlocksUntilPosted) {
	Semaphore s;
	std::atomic<bool> posted { false };
	std::atomic<bool> saw_post { false };
	std::atomic<pid_t> tid { 0 };
	std::thread waiter([&] {
		tid = current_tid();
		s.wait();
		saw_post = posted.load();
	});
	while (tid == 0) {
		std::this_thread::yield();
	}
	ASSERT_TRUE(wait_until_sleeping(tid));
	posted = true;
	s.post();
	waiter.join();
	EXPECT_TRUE(saw_post);
}

TEST(SemaphoreThreads, DestroyedWhileWaitedOnWarnsAndReleasesWaiters) {
	ErrorCapture errors;
	// On the heap, so a waiter touching it after destruction is caught by the
	// address sanitizer.
	Semaphore *s = new Semaphore;
	constexpr int WAITERS = 3;
	std::atomic<pid_t> tids[WAITERS] = {};
	std::atomic<int> returned { 0 };
	std::vector<std::thread> threads;
	for (int i = 0; i < WAITERS; i++) {
		threads.emplace_back([&, i] {
			tids[i] = current_tid();
			s->wait();
			returned++;
		});
	}
	for (int i = 0; i < WAITERS; i++) {
		while (tids[i] == 0) {
			std::this_thread::yield();
		}
		ASSERT_TRUE(wait_until_sleeping(tids[i]));
	}
	delete s;
	// Every waiter has left wait() by the time the destructor returns.
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(returned, WAITERS);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("WARNING: A Semaphore object is being destroyed while one or more threads are still waiting on it."));
	EXPECT_TRUE(errors.contains("Please call post() on it as necessary to prevent such a situation and so ensure correct cleanup."));
	EXPECT_TRUE(errors.contains("   at: ~Semaphore (core/os/semaphore."));
}

TEST(Semaphore, DestroyedWithoutWaitersIsSilent) {
	ErrorCapture errors;
	{
		Semaphore s;
		s.post();
	}
	EXPECT_TRUE(errors.lines().empty());
}

} // namespace
