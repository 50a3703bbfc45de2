// A condition variable waited on with a BinaryMutex held through a MutexLock.
//
// wait() releases the lock while asleep and holds it again on return; it has
// no time-out and may wake spuriously, so callers wait in a loop on their own
// predicate. notify_one/notify_all may be called with or without the lock.
#pragma once

#include "core/os/mutex.h"

#include <condition_variable>

class ConditionVariable {
	std::condition_variable condition;

public:
	void wait(MutexLock<BinaryMutex> &p_lock) {
		CRASH_COND_MSG(!p_lock.locked, "Waiting on a condition variable without holding its lock.");
		// Borrow the held native mutex for the wait and hand it back afterwards.
		std::unique_lock<std::mutex> native(p_lock.mutex->mutex, std::adopt_lock);
		condition.wait(native);
		native.release();
	}

	void notify_one() { condition.notify_one(); }
	void notify_all() { condition.notify_all(); }

	ConditionVariable() = default;
	ConditionVariable(const ConditionVariable &) = delete;
	ConditionVariable &operator=(const ConditionVariable &) = delete;
};
