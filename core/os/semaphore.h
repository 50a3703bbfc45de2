// A counting semaphore: post() adds one, wait() blocks until it can take one.
//
// A new semaphore holds 0, so its first waiter blocks. Any thread may call any
// operation. Destroying a semaphore while threads wait on it is a caller error:
// it is reported, the waiters are released (their wait() returns without
// taking a count) and the destructor returns only after the last one has left,
// so no waiter touches freed memory.
#pragma once

#include "core/os/condition_variable.h"
#include "core/os/mutex.h"

class Semaphore {
	mutable BinaryMutex mutex;
	mutable ConditionVariable condition;
	mutable uint32_t count = 0;
	mutable uint32_t waiters = 0;
	mutable bool dying = false;

public:
	void post() const {
		MutexLock lock(mutex);
		count++;
		condition.notify_one();
	}

	void wait() const {
		MutexLock lock(mutex);
		waiters++;
		while (count == 0 && !dying) {
			condition.wait(lock);
		}
		waiters--;
		if (dying) {
			// The destructor waits for the last waiter; tell it while still
			// holding the lock, before the object may go away.
			if (waiters == 0) {
				condition.notify_all();
			}
			return;
		}
		count--;
	}

	// True when a count was taken; never blocks.
	bool try_wait() const {
		MutexLock lock(mutex);
		if (count == 0) {
			return false;
		}
		count--;
		return true;
	}

	Semaphore() = default;
	~Semaphore();
	Semaphore(const Semaphore &) = delete;
	Semaphore &operator=(const Semaphore &) = delete;
};
