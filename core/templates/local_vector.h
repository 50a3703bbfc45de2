// LocalVector<T, U, tight>: the plain growable array with one owner; no
// copy-on-write, no reference count, no shared header.
//
// Fields: `count` live elements in a block of `capacity` slots at `data` (null
// while the capacity is 0). U is the index type (32-bit unsigned everywhere in
// the engine). Invariant: count <= capacity; slots from count on hold nothing.
// The block only grows (by half, at least to 2 slots; exactly to the request
// for tight vectors) and is freed by the destructor; clear() keeps it.
//
// Elements must be relocatable by a byte copy (see relocatable.h): growth
// re-allocates the block. Trivially constructible elements are left unset when
// the vector grows; trivially copyable ones are shifted as one block.
//
// Failures: a request that U or the address space cannot hold returns
// ERR_OUT_OF_MEMORY after a report and leaves the vector unchanged; a failed
// allocation is fatal. Bad indices are fatal for operator[] and reported for
// insert and removal.
//
// Threads: none; owners that share one across threads lock it themselves.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/relocatable.h"
#include "core/templates/sort_array.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

#include <limits>
#include <utility>

template <typename T, typename U = uint32_t, bool tight = false>
class LocalVector {
	static_assert(std::is_unsigned_v<U>, "LocalVector indices are unsigned.");

	U count = 0;
	U capacity = 0;
	T *data = nullptr;

	// True when p_value lies in the block; such a value is copied before the
	// block is re-allocated or shifted.
	_FORCE_INLINE_ bool _holds(const void *p_value) const {
		const uintptr_t v = reinterpret_cast<uintptr_t>(p_value);
		const uintptr_t b = reinterpret_cast<uintptr_t>(data);
		return data != nullptr && v >= b && v < b + size_t(capacity) * sizeof(T);
	}

	// Growth rule for p_request slots. The request is taken in 64 bits so that
	// count + 1 cannot wrap; what U or size_t cannot hold is refused.
	Error reserve(uint64_t p_request, bool p_warn_smaller) {
		static_assert(is_relocatable_v<T>, "LocalVector moves its elements as raw bytes; this element type keeps pointers into itself.");
		constexpr uint64_t max_count = std::numeric_limits<U>::max();
		if (p_request > capacity) {
			ERR_FAIL_COND_V_MSG(p_request > max_count, ERR_OUT_OF_MEMORY, "LocalVector cannot index that many elements.");
			uint64_t new_capacity = p_request;
			if constexpr (!tight) {
				const uint64_t grown = uint64_t(capacity) + ((uint64_t(capacity) + 1) >> 1);
				new_capacity = MAX<uint64_t>(MAX<uint64_t>(p_request, 2), MIN<uint64_t>(grown, max_count));
			}
			size_t bytes;
			const bool too_large = mul_overflows<size_t>(size_t(new_capacity), sizeof(T), &bytes) || bytes > size_t(PTRDIFF_MAX) - Memory::HEADER_SIZE;
			ERR_FAIL_COND_V_MSG(too_large, ERR_OUT_OF_MEMORY, "LocalVector cannot address that many elements.");
			// A failed growth stops the program, so losing the old block's
			// address to the null result does not matter.
			data = static_cast<T *>(Memory::realloc_static(data, bytes));
			CRASH_COND_MSG(!data, "Out of memory");
			capacity = U(new_capacity);
		} else if (p_warn_smaller && p_request < count && cowdata_detail::verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}

	_NO_INLINE_ Error _push_back_growing(const T &p_val) {
		if (unlikely(_holds(&p_val))) {
			// The block is about to move: copy a value that lives in it first.
			const T copy(p_val);
			return _push_back_growing(copy);
		}
		const Error err = reserve(uint64_t(count) + 1, false);
		if (err != OK) {
			return err;
		}
		new (static_cast<void *>(&data[count])) T(p_val);
		count++;
		return OK;
	}

public:
	_FORCE_INLINE_ U size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }
	// The block; invalid after any growth.
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }

	// Never shrinks; a request below the count only warns in verbose mode.
	_FORCE_INLINE_ Error reserve(U p_size) { return reserve(uint64_t(p_size), true); }

	Error resize(U p_size) {
		if (p_size < count) {
			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (U i = p_size; i < count; i++) {
					data[i].~T();
				}
			}
			count = p_size;
		} else if (p_size > count) {
			const Error err = reserve(uint64_t(p_size), false);
			if (err != OK) {
				return err;
			}
			if constexpr (!std::is_trivially_constructible_v<T>) {
				for (U i = count; i < p_size; i++) {
					new (static_cast<void *>(&data[i])) T;
				}
			}
			count = p_size;
		}
		return OK;
	}

	// Keeps the block and its capacity.
	_FORCE_INLINE_ void clear() { resize(0); }

	// ERR_OUT_OF_MEMORY (reported) when the count cannot grow; the vector is
	// then unchanged.
	_FORCE_INLINE_ Error push_back(const T &p_val) {
		if (likely(count < capacity)) {
			// No growth: a value from this block stays valid.
			new (static_cast<void *>(&data[count])) T(p_val);
			count++;
			return OK;
		}
		return _push_back_growing(p_val);
	}

	// Inserts before p_pos; p_pos == size() appends.
	Error insert(U p_pos, const T &p_val) {
		ERR_FAIL_UNSIGNED_INDEX_V(p_pos, count + 1, ERR_INVALID_PARAMETER);
		if (p_pos == count) {
			return push_back(p_val);
		}
		T value(p_val);
		// Room first: count + 1 computed in U could wrap to 0.
		Error err = reserve(uint64_t(count) + 1, false);
		if (err != OK) {
			return err;
		}
		err = resize(count + 1);
		if (err != OK) {
			return err;
		}
		if constexpr (std::is_trivially_copyable_v<T>) {
			memmove(static_cast<void *>(&data[p_pos + 1]), static_cast<const void *>(&data[p_pos]), (size_t(count) - 1 - p_pos) * sizeof(T));
		} else {
			for (U i = count - 1; i > p_pos; i--) {
				data[i] = std::move(data[i - 1]);
			}
		}
		data[p_pos] = std::move(value);
		return OK;
	}

	void remove_at(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if constexpr (std::is_trivially_copyable_v<T>) {
			memmove(static_cast<void *>(&data[p_index]), static_cast<const void *>(&data[p_index + 1]), (size_t(count) - p_index) * sizeof(T));
		} else {
			for (U i = p_index; i < count; i++) {
				data[i] = std::move(data[i + 1]);
			}
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			data[count].~T();
		}
	}

	// Moves the last element into the hole; the order is not kept.
	void remove_at_unordered(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if (p_index < count) {
			data[p_index] = std::move(data[count]);
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			data[count].~T();
		}
	}

	_FORCE_INLINE_ int64_t find(const T &p_val) const { return Span<T>(data, count).find(p_val); }
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) >= 0; }

	void erase(const T &p_val) {
		const int64_t idx = find(p_val);
		if (idx >= 0) {
			remove_at(U(idx));
		}
	}
	void erase_unordered(const T &p_val) {
		const int64_t idx = find(p_val);
		if (idx >= 0) {
			remove_at_unordered(U(idx));
		}
	}

	// Fatal when p_index is at or beyond size().
	_FORCE_INLINE_ T &operator[](U p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ const T &operator[](U p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	template <typename C, typename... Args>
	void sort_custom(Args &&...p_args) {
		if (count <= 1) {
			return;
		}
		SortArray<T, C> sorter{ C(std::forward<Args>(p_args)...) };
		sorter.sort(data, count);
	}
	void sort() { sort_custom<_DefaultComparator<T>>(); }

	_FORCE_INLINE_ operator Span<T>() const { return Span<T>(data, count); }

	operator Vector<T>() const {
		Vector<T> ret;
		if (count == 0) {
			return ret;
		}
		ret.resize(count);
		T *w = ret.ptrw();
		if (w == nullptr) {
			return ret; // the failed allocation has been reported
		}
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy(static_cast<void *>(w), static_cast<const void *>(data), size_t(count) * sizeof(T));
		} else {
			for (U i = 0; i < count; i++) {
				w[i] = data[i];
			}
		}
		return ret;
	}

	LocalVector &operator=(const LocalVector &p_from) {
		if (this == &p_from) {
			return *this;
		}
		if (unlikely(_holds(&p_from))) {
			// p_from lives in one of our elements, which the resize may destroy.
			LocalVector copy(p_from);
			return *this = std::move(copy);
		}
		if (resize(p_from.count) != OK) {
			return *this;
		}
		_assign_from(p_from.data);
		return *this;
	}
	LocalVector &operator=(LocalVector &&p_from) {
		if (this == &p_from) {
			return *this;
		}
		// Take p_from's block before releasing ours: p_from may live inside it.
		const U from_count = p_from.count;
		const U from_capacity = p_from.capacity;
		T *from_data = p_from.data;
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
		reset();
		count = from_count;
		capacity = from_capacity;
		data = from_data;
		return *this;
	}
	LocalVector &operator=(const Vector<T> &p_from) {
		const int64_t n = p_from.size();
		ERR_FAIL_COND_V(uint64_t(n) > uint64_t(std::numeric_limits<U>::max()), *this);
		if (resize(U(n)) != OK) {
			return *this;
		}
		for (U i = 0; i < count; i++) {
			data[i] = p_from[i];
		}
		return *this;
	}

	_FORCE_INLINE_ LocalVector() {}
	LocalVector(const LocalVector &p_from) {
		if (p_from.count == 0 || resize(p_from.count) != OK) {
			return;
		}
		_assign_from(p_from.data);
	}
	LocalVector(LocalVector &&p_from) { *this = std::move(p_from); }

	~LocalVector() { reset(); }

private:
	// Assigns the first `count` elements from p_src (a different block).
	void _assign_from(const T *p_src) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			if (count > 0) {
				memcpy(static_cast<void *>(data), static_cast<const void *>(p_src), size_t(count) * sizeof(T));
			}
		} else {
			for (U i = 0; i < count; i++) {
				data[i] = p_src[i];
			}
		}
	}

	void reset() {
		if (data == nullptr) {
			return;
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (U i = 0; i < count; i++) {
				data[i].~T();
			}
		}
		count = 0;
		Memory::free_static(data);
		data = nullptr;
		capacity = 0;
	}
};
