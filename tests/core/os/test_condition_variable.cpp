#include "core/os/condition_variable.h"

#include "tests/core/os/thread_probe.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ConditionVariableThreads, WaitReleasesTheLockAndReturnsHoldingIt) {
	BinaryMutex m;
	ConditionVariable cv;
	bool ready = false;
	bool held_after_wait = false;
	std::atomic<pid_t> tid { 0 };
	std::thread waiter([&] {
		MutexLock lock(m);
		tid = current_tid();
		while (!ready) {
			cv.wait(lock);
		}
		// Nobody else may take the mutex while we hold it again.
		std::thread([&] { held_after_wait = !m.try_lock(); }).join();
	});
	while (tid == 0) {
		std::this_thread::yield();
	}
	// The waiter sleeps holding nothing: this lock would deadlock otherwise.
	{
		MutexLock lock(m);
		ready = true;
		cv.notify_one();
	}
	waiter.join();
	EXPECT_TRUE(held_after_wait);
}

TEST(ConditionVariableThreads, NotifyAllWakesEveryWaiter) {
	BinaryMutex m;
	ConditionVariable cv;
	bool go = false;
	int woken = 0;
	constexpr int WAITERS = 4;
	std::atomic<pid_t> tids[WAITERS] = {};
	std::vector<std::thread> threads;
	for (int i = 0; i < WAITERS; i++) {
		threads.emplace_back([&, i] {
			MutexLock lock(m);
			tids[i] = current_tid();
			while (!go) {
				cv.wait(lock);
			}
			woken++;
		});
	}
	for (int i = 0; i < WAITERS; i++) {
		while (tids[i] == 0) {
			std::this_thread::yield();
		}
		ASSERT_TRUE(wait_until_sleeping(tids[i]));
	}
	{
		MutexLock lock(m);
		go = true;
	}
	cv.notify_all();
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(woken, WAITERS);
}

TEST(ConditionVariableDeathTest, WaitingWithoutTheLockIsFatal) {
	BinaryMutex m;
	ConditionVariable cv;
	EXPECT_DEATH(
		{
			MutexLock lock(m);
			lock.temp_unlock();
			cv.wait(lock);
		},
		"ERROR: Waiting on a condition variable without holding its lock.");
}

} // namespace
