// FixedVector<T, CAPACITY>: an array with CAPACITY slots held inside the object
// itself, for short lists with a compile-time bound on hot paths. It never
// touches the heap; "out of memory" means out of slots.
//
// Invariant: size() <= CAPACITY; only the first size() slots hold elements,
// which are destroyed with the vector. A full vector refuses further elements
// with a report and an error result. Indexing past size() is fatal. Not
// copyable (it would copy raw slots). One thread at a time.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/templates/span.h"

#include <new>

template <typename T, uint32_t CAPACITY>
class FixedVector {
	static_assert(CAPACITY > 0);

	uint32_t _size = 0;
	alignas(T) uint8_t _storage[CAPACITY * sizeof(T)];

public:
	_FORCE_INLINE_ FixedVector() {}
	FixedVector(const FixedVector &) = delete;
	FixedVector &operator=(const FixedVector &) = delete;

	~FixedVector() {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (uint32_t i = 0; i < _size; i++) {
				ptr()[i].~T();
			}
		}
	}

	// Value-initialises new elements and destroys dropped ones. More than
	// CAPACITY: report, ERR_OUT_OF_MEMORY, size unchanged.
	Error resize_initialized(uint32_t p_size) {
		ERR_FAIL_COND_V(p_size > CAPACITY, ERR_OUT_OF_MEMORY);
		for (uint32_t i = _size; i < p_size; i++) {
			new (static_cast<void *>(&ptr()[i])) T();
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (uint32_t i = p_size; i < _size; i++) {
				ptr()[i].~T();
			}
		}
		_size = p_size;
		return OK;
	}

	// On a full vector: report, ERR_OUT_OF_MEMORY, the element is not added.
	Error push_back(const T &p_val) {
		if (unlikely(_size >= CAPACITY)) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"_size >= CAPACITY\" is true.");
			return ERR_OUT_OF_MEMORY;
		}
		new (static_cast<void *>(&ptr()[_size])) T(p_val);
		_size++;
		return OK;
	}

	// Fatal when p_index is at or beyond size().
	_FORCE_INLINE_ T &operator[](uint32_t p_index) {
		CRASH_COND(p_index >= _size);
		return ptr()[p_index];
	}
	_FORCE_INLINE_ const T &operator[](uint32_t p_index) const {
		CRASH_COND(p_index >= _size);
		return ptr()[p_index];
	}

	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ T *ptr() { return reinterpret_cast<T *>(_storage); }
	_FORCE_INLINE_ const T *ptr() const { return reinterpret_cast<const T *>(_storage); }

	_FORCE_INLINE_ operator Span<T>() const { return Span<T>(ptr(), _size); }

	_FORCE_INLINE_ T *begin() { return ptr(); }
	_FORCE_INLINE_ T *end() { return ptr() + _size; }
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() + _size; }
};
