// A lock that never sleeps, for very short leaf sections (page allocators).
//
// One atomic byte, 0 free and 1 held. Taking a free lock costs one
// compare-exchange; a waiter spins on plain loads with a pause hint between
// them, so it does not lock the bus while the holder works. Not recursive.
#pragma once

#include "core/typedefs.h"

#include <atomic>

class SpinLock {
	mutable std::atomic<uint8_t> locked { 0 };

	static _FORCE_INLINE_ void _pause() {
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#elif defined(__aarch64__)
		asm volatile("yield");
#endif
	}

public:
	_FORCE_INLINE_ void lock() const {
		while (true) {
			uint8_t expected = 0;
			if (locked.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
				return;
			}
			while (locked.load(std::memory_order_relaxed) != 0) {
				_pause();
			}
		}
	}

	_FORCE_INLINE_ void unlock() const {
		locked.store(0, std::memory_order_release);
	}

	constexpr SpinLock() = default;
	SpinLock(const SpinLock &) = delete;
	SpinLock &operator=(const SpinLock &) = delete;
};
