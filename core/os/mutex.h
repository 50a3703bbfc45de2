// The engine's locks over the platform's native ones.
//
// Mutex is recursive: the holding thread may lock it again and must unlock it
// as often. BinaryMutex is not recursive and is the lock used under condition
// variables and semaphores; locking it twice from one thread deadlocks.
// MutexLock holds one of them for a scope and may release and retake it inside
// that scope (ConditionVariable::wait does); misusing that is fatal.
// Neither lock allocates; both may be used from any thread.
#pragma once

#include "core/error_reporting/error_macros.h"

#include <mutex>

class ConditionVariable;

class Mutex {
	mutable std::recursive_mutex mutex;

public:
	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	// True when the lock was taken.
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }

	Mutex() = default;
	Mutex(const Mutex &) = delete;
	Mutex &operator=(const Mutex &) = delete;
};

class BinaryMutex {
	friend class ConditionVariable;

	mutable std::mutex mutex;

public:
	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	// True when the lock was taken.
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }

	constexpr BinaryMutex() = default;
	BinaryMutex(const BinaryMutex &) = delete;
	BinaryMutex &operator=(const BinaryMutex &) = delete;
};

template <typename MutexT>
class MutexLock {
	friend class ConditionVariable;

	const MutexT *mutex;
	bool locked = true;

public:
	_FORCE_INLINE_ explicit MutexLock(const MutexT &p_mutex) :
		mutex(&p_mutex) {
		mutex->lock();
	}

	_FORCE_INLINE_ ~MutexLock() {
		if (locked) {
			mutex->unlock();
		}
	}

	// Releases the lock until temp_relock(); only while held.
	void temp_unlock() {
		CRASH_COND_MSG(!locked, "Releasing a MutexLock that does not hold its mutex.");
		locked = false;
		mutex->unlock();
	}

	// Takes the lock back after temp_unlock(); only while released.
	void temp_relock() {
		CRASH_COND_MSG(locked, "Taking a MutexLock that already holds its mutex.");
		mutex->lock();
		locked = true;
	}

	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};
