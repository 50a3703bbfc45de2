#include "core/os/mutex.h"
#include "core/os/spin_lock.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// True when another thread can take p_mutex right now (and gives it back).
template <typename M>
bool free_for_others(const M &p_mutex) {
	bool taken = false;
	std::thread([&] {
		taken = p_mutex.try_lock();
		if (taken) {
			p_mutex.unlock();
		}
	}).join();
	return taken;
}

TEST(Mutex, IsRecursiveAndHeldUntilTheLastUnlock) {
	Mutex m;
	m.lock();
	EXPECT_TRUE(m.try_lock());
	m.lock();
	EXPECT_FALSE(free_for_others(m));
	m.unlock();
	m.unlock();
	EXPECT_FALSE(free_for_others(m));
	m.unlock();
	EXPECT_TRUE(free_for_others(m));
}

TEST(BinaryMutex, TryLockFailsWhileHeldElsewhere) {
	BinaryMutex m;
	EXPECT_TRUE(free_for_others(m));
	m.lock();
	EXPECT_FALSE(free_for_others(m));
	m.unlock();
	EXPECT_TRUE(m.try_lock());
	EXPECT_FALSE(free_for_others(m));
	m.unlock();
}

TEST(MutexLock, HoldsForItsScopeAndCanReleaseInside) {
	BinaryMutex m;
	{
		MutexLock lock(m);
		EXPECT_FALSE(free_for_others(m));
		lock.temp_unlock();
		EXPECT_TRUE(free_for_others(m));
		lock.temp_relock();
		EXPECT_FALSE(free_for_others(m));
	}
	EXPECT_TRUE(free_for_others(m));

	// Leaving the scope while released must not unlock a second time.
	Mutex r;
	{
		MutexLock<Mutex> lock(r);
		lock.temp_unlock();
	}
	EXPECT_TRUE(free_for_others(r));
}

TEST(MutexLockDeathTest, MisuseStopsTheProgram) {
	BinaryMutex m;
	EXPECT_DEATH(
		{
			MutexLock lock(m);
			lock.temp_relock();
		},
		"ERROR: Taking a MutexLock that already holds its mutex.");
	EXPECT_DEATH(
		{
			MutexLock lock(m);
			lock.temp_unlock();
			lock.temp_unlock();
		},
		"ERROR: Releasing a MutexLock that does not hold its mutex.");
}

template <typename L>
class LockThreads : public testing::Test {};
using LockTypes = testing::Types<Mutex, BinaryMutex, SpinLock>;
TYPED_TEST_SUITE(LockThreads, LockTypes);

TYPED_TEST(LockThreads, ExcludeEachOther) {
	TypeParam lock;
	// A non-atomic read-modify-write with a window: lost updates show up
	// unless the lock really excludes.
	volatile uint64_t counter = 0;
	constexpr int THREADS = 6, ROUNDS = 20000;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < ROUNDS; i++) {
				lock.lock();
				const uint64_t v = counter;
				counter = v + 1;
				lock.unlock();
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(counter, uint64_t(THREADS) * ROUNDS);
}

} // namespace
