// Atomic numbers and reference counts shared between threads.
//
// SafeNumeric<T> wraps one std::atomic<T> of 32 or 64 bits; every operation is
// lock-free and sequentially consistent. Read-modify-writes that need a test
// (conditional_increment, exchange_if_greater) are compare-exchange loops that
// retry with the value read back. SafeRefCount is a 32-bit count that refuses
// to come back from zero, so an object whose count reached 0 cannot be revived
// by a late ref().
#pragma once

#include "core/typedefs.h"

#include <atomic>
#include <type_traits>

template <typename T>
class SafeNumeric {
	static_assert(std::is_integral_v<T> && (sizeof(T) == 4 || sizeof(T) == 8), "SafeNumeric holds a 32- or 64-bit integer.");
	static_assert(std::atomic<T>::is_always_lock_free);

	std::atomic<T> value;

public:
	constexpr SafeNumeric(T p_value = static_cast<T>(0)) :
		value(p_value) {}

	SafeNumeric(const SafeNumeric &) = delete;
	SafeNumeric &operator=(const SafeNumeric &) = delete;

	_FORCE_INLINE_ void set(T p_value) { value.store(p_value); }
	_FORCE_INLINE_ T get() const { return value.load(); }

	// Each returns the value after the change; all wrap on overflow.
	_FORCE_INLINE_ T increment() { return wrapping_add<T>(value.fetch_add(1), 1); }
	_FORCE_INLINE_ T decrement() { return wrapping_sub<T>(value.fetch_sub(1), 1); }
	_FORCE_INLINE_ T add(T p_value) { return wrapping_add<T>(value.fetch_add(p_value), p_value); }
	_FORCE_INLINE_ T sub(T p_value) { return wrapping_sub<T>(value.fetch_sub(p_value), p_value); }

	// Returns the value before the change.
	_FORCE_INLINE_ T postincrement() { return value.fetch_add(1); }

	// Adds 1 unless the value is 0. Returns the new value, or 0 when refused.
	_FORCE_INLINE_ T conditional_increment() {
		T c = value.load();
		while (true) {
			if (c == 0) {
				return 0;
			}
			const T n = wrapping_add<T>(c, 1);
			if (value.compare_exchange_weak(c, n)) {
				return n;
			}
		}
	}

	// Raises the stored value to p_value when that is greater; never lowers it.
	// Returns the stored value afterwards.
	_FORCE_INLINE_ T exchange_if_greater(T p_value) {
		T c = value.load();
		while (c < p_value) {
			if (value.compare_exchange_weak(c, p_value)) {
				return p_value;
			}
		}
		return c;
	}
};

class SafeRefCount {
	SafeNumeric<uint32_t> count;

public:
	_FORCE_INLINE_ void init(uint32_t p_value = 1) { count.set(p_value); }

	// False, with the count left at 0, when the count already reached 0.
	_FORCE_INLINE_ bool ref() { return count.conditional_increment() != 0; }
	// True when this call brought the count to 0.
	_FORCE_INLINE_ bool unref() { return count.decrement() == 0; }
	_FORCE_INLINE_ uint32_t get() const { return count.get(); }

	constexpr SafeRefCount() = default;
};
