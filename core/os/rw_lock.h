// A reader-writer lock: many readers or one writer. Not recursive; a thread
// holding it for reading must not take it for writing. Does not allocate and
// may be used from any thread. RWLockRead / RWLockWrite hold it for a scope.
#pragma once

#include <shared_mutex>

class RWLock {
	mutable std::shared_mutex mutex;

public:
	void read_lock() const { mutex.lock_shared(); }
	void read_unlock() const { mutex.unlock_shared(); }
	void write_lock() { mutex.lock(); }
	void write_unlock() { mutex.unlock(); }

	RWLock() = default;
	RWLock(const RWLock &) = delete;
	RWLock &operator=(const RWLock &) = delete;
};

class RWLockRead {
	const RWLock &lock;

public:
	explicit RWLockRead(const RWLock &p_lock) :
			lock(p_lock) { lock.read_lock(); }
	~RWLockRead() { lock.read_unlock(); }
	RWLockRead(const RWLockRead &) = delete;
	RWLockRead &operator=(const RWLockRead &) = delete;
};

class RWLockWrite {
	RWLock &lock;

public:
	explicit RWLockWrite(RWLock &p_lock) :
			lock(p_lock) { lock.write_lock(); }
	~RWLockWrite() { lock.write_unlock(); }
	RWLockWrite(const RWLockWrite &) = delete;
	RWLockWrite &operator=(const RWLockWrite &) = delete;
};
