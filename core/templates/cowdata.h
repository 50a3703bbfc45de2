// Copy-on-write element storage: the buffer behind Vector and String.
//
// A CowData is one pointer, `_ptr`, to element 0 of a Memory block, or null for
// the empty state (size 0, nothing allocated). The block starts with a 32-byte
// header in front of the elements:
//   _ptr - 32  reference count (SafeNumeric<uint64_t>), 1 when made
//   _ptr - 24  capacity (element slots)
//   _ptr - 16  size (live elements, slots 0 .. size - 1)
//   _ptr -  8  unused
// Copies share the block and raise the count; every writing operation first
// makes this object the block's only owner, copying the elements into a private
// block when the count is above 1.
//
// Elements must be relocatable by a byte copy (see relocatable.h): an unshared
// block is re-allocated and its tail shifted with byte moves.
//
// Growth: to the largest of the need, 2 and capacity + (capacity + 1) / 2.
// Shrink: only when fewer than a quarter of the slots stay in use, to
// n + (n + 1) / 2; shrinking to 0 always releases the block.
//
// Threads: the count is the only shared state. Copies held by different
// threads may all read and each may write through its own object; a single
// object must not be used by one thread while another changes it.
//
// Costs: copying is an atomic increment; the first write to a shared block
// copies its elements; appends are amortised constant time.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/relocatable.h"
#include "core/templates/safe_refcount.h"

#include <initializer_list>

namespace cowdata_detail {
// The verbose printing flag of the OS object (false while none exists).
// Defined with the OS (core/os/os.cpp): the OS header holds Strings, which
// sit on CowData, so it cannot be included here.
bool verbose_enabled();
} // namespace cowdata_detail

template <typename T>
class CowData {
public:
	typedef int64_t Size;
	typedef uint64_t USize;

private:
	static constexpr size_t REF_COUNT_OFFSET = 0;
	static constexpr size_t CAPACITY_OFFSET = 8;
	static constexpr size_t SIZE_OFFSET = 16;
	static constexpr size_t DATA_OFFSET = 32;
	static_assert(sizeof(SafeNumeric<USize>) == 8 && alignof(SafeNumeric<USize>) <= 16);

	// Largest capacity whose block (with both headers) stays addressable by
	// pointer differences, so no byte count can wrap. T must be complete here,
	// so the checks on T live in a function rather than on the class (an
	// element may hold a CowData of its own type).
	static constexpr USize _max_capacity() {
		static_assert(is_relocatable_v<T>, "CowData moves its elements as raw bytes; this element type keeps pointers into itself.");
		static_assert(alignof(T) <= 16, "CowData's header keeps elements 16-byte aligned at most.");
		return (USize(PTRDIFF_MAX) - DATA_OFFSET - Memory::HEADER_SIZE) / sizeof(T);
	}

	T *_ptr = nullptr;

	static _FORCE_INLINE_ uint8_t *_header(const T *p_ptr) {
		return reinterpret_cast<uint8_t *>(const_cast<T *>(p_ptr)) - DATA_OFFSET;
	}
	static _FORCE_INLINE_ SafeNumeric<USize> *_refc(const T *p_ptr) {
		return reinterpret_cast<SafeNumeric<USize> *>(_header(p_ptr) + REF_COUNT_OFFSET);
	}
	static _FORCE_INLINE_ USize *_cap(const T *p_ptr) {
		return reinterpret_cast<USize *>(_header(p_ptr) + CAPACITY_OFFSET);
	}
	static _FORCE_INLINE_ USize *_size(const T *p_ptr) {
		return reinterpret_cast<USize *>(_header(p_ptr) + SIZE_OFFSET);
	}

	_FORCE_INLINE_ USize _get_capacity() const { return _ptr ? *_cap(_ptr) : 0; }
	_FORCE_INLINE_ USize _get_size() const { return _ptr ? *_size(_ptr) : 0; }
	_FORCE_INLINE_ bool _is_unique() const { return _refc(_ptr)->get() == 1; }

	// True when p_value lies in this object's block; such a value must be
	// copied before the block is re-allocated, shifted or released.
	_FORCE_INLINE_ bool _holds(const T *p_value) const {
		if (_ptr == nullptr) {
			return false;
		}
		const uintptr_t v = reinterpret_cast<uintptr_t>(p_value);
		const uintptr_t b = reinterpret_cast<uintptr_t>(_ptr);
		return v >= b && v < b + _get_capacity() * sizeof(T);
	}

	static _FORCE_INLINE_ bool _alloc_bytes(USize p_capacity, size_t &r_bytes) {
		if (unlikely(p_capacity > _max_capacity())) {
			return false;
		}
		r_bytes = DATA_OFFSET + size_t(p_capacity) * sizeof(T);
		return true;
	}

	// Capacity for p_needed elements by the growth rule.
	static _FORCE_INLINE_ USize _grow_capacity(USize p_capacity, USize p_needed) {
		if (p_capacity >= p_needed) {
			return p_capacity;
		}
		USize grown;
		if (add_overflows<USize>(p_capacity, (p_capacity + 1) / 2, &grown)) {
			grown = p_needed;
		}
		return MAX<USize>(MAX<USize>(p_needed, 2), grown);
	}

	// Capacity to keep for p_size elements by the shrink rule.
	static _FORCE_INLINE_ USize _shrink_capacity(USize p_capacity, USize p_size) {
		if (p_size < p_capacity / 4) {
			return p_size + (p_size + 1) / 2;
		}
		return p_capacity;
	}

	static void _copy_elements(T *p_dst, const T *p_src, USize p_count) {
		if (p_count == 0) {
			return;
		}
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy(static_cast<void *>(p_dst), static_cast<const void *>(p_src), p_count * sizeof(T));
		} else {
			for (USize i = 0; i < p_count; i++) {
				new (static_cast<void *>(&p_dst[i])) T(p_src[i]);
			}
		}
	}

	static void _destroy_elements(T *p_ptr, USize p_from, USize p_to) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (USize i = p_from; i < p_to; i++) {
				p_ptr[i].~T();
			}
		}
	}

	template <bool p_initialize>
	static void _construct_elements(T *p_ptr, USize p_from, USize p_to) {
		if constexpr (std::is_trivially_constructible_v<T>) {
			if constexpr (p_initialize) {
				memset(static_cast<void *>(p_ptr + p_from), 0, (p_to - p_from) * sizeof(T));
			}
		} else {
			for (USize i = p_from; i < p_to; i++) {
				new (static_cast<void *>(&p_ptr[i])) T;
			}
		}
	}

	// Drops one reference to the block at p_ptr; the last one destroys the
	// elements and frees the block.
	static void _release_block(T *p_ptr) {
		if (_refc(p_ptr)->decrement() > 0) {
			return;
		}
		_destroy_elements(p_ptr, 0, *_size(p_ptr));
		Memory::free_static(_header(p_ptr), false);
	}

	// Leaves `_ptr` untouched on failure; callers detach the old block first.
	Error _alloc_exact(USize p_capacity) {
		size_t bytes = 0;
		void *mem_new = nullptr;
		// A byte length that does not fit is handled as a failed allocation.
		if (likely(_alloc_bytes(p_capacity, bytes))) {
			mem_new = Memory::alloc_static(bytes, false);
		}
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
		uint8_t *header = static_cast<uint8_t *>(mem_new);
		new (static_cast<void *>(header + REF_COUNT_OFFSET)) SafeNumeric<USize>(1);
		_ptr = reinterpret_cast<T *>(header + DATA_OFFSET);
		*_cap(_ptr) = p_capacity;
		*_size(_ptr) = 0;
		return OK;
	}

	// Only for a block this object holds alone.
	Error _realloc_exact(USize p_capacity) {
		size_t bytes = 0;
		void *mem_new = nullptr;
		if (likely(_alloc_bytes(p_capacity, bytes))) {
			mem_new = Memory::realloc_static(_header(_ptr), bytes, false);
		}
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
		_ptr = reinterpret_cast<T *>(static_cast<uint8_t *>(mem_new) + DATA_OFFSET);
		*_cap(_ptr) = p_capacity;
		return OK;
	}

	// Replaces the block by a private one of p_capacity slots holding copies of
	// the first p_prefix and the last p_suffix elements, with p_gap raw slots
	// between them (counted in the size; the caller constructs there).
	Error _copy_to_new_buffer(USize p_capacity, USize p_prefix, USize p_gap, USize p_suffix) {
		T *old = _ptr;
		_ptr = nullptr;
		const Error err = _alloc_exact(p_capacity);
		if (err != OK) {
			_ptr = old;
			return err;
		}
		const USize old_size = *_size(old);
		_copy_elements(_ptr, old, p_prefix);
		_copy_elements(_ptr + p_prefix + p_gap, old + (old_size - p_suffix), p_suffix);
		*_size(_ptr) = p_prefix + p_gap + p_suffix;
		_release_block(old);
		return OK;
	}

	void _unref() {
		if (_ptr == nullptr) {
			return;
		}
		T *old = _ptr;
		_ptr = nullptr;
		_release_block(old);
		// An element destructor may have assigned to this very object.
		ERR_FAIL_COND_MSG(_ptr != nullptr, "Internal bug, please report: CowData was modified during destruction.");
	}

	// Takes p_new (already referenced) in place of the current block. The new
	// reference is always taken before the old one is dropped, because dropping
	// it may destroy the source (`v = v[0].children`).
	void _replace(T *p_new) {
		_unref();
		if (unlikely(_ptr != nullptr)) {
			// Reassigned during destruction (reported): the explicit assignment wins.
			T *stray = _ptr;
			_ptr = p_new;
			_release_block(stray);
			return;
		}
		_ptr = p_new;
	}

	void _ref(const CowData &p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		T *from = p_from._ptr;
		// A count of 0 means its last owner is destroying the block: stay empty.
		if (from != nullptr && _refc(from)->conditional_increment() == 0) {
			from = nullptr;
		}
		_replace(from);
	}

	Error _insert(Size p_pos, const T &p_value) {
		const USize pos = USize(p_pos);
		const USize size = _get_size();
		const USize new_size = size + 1;
		if (_ptr == nullptr) {
			const Error err = _alloc_exact(2);
			if (err != OK) {
				return err;
			}
			*_size(_ptr) = 1;
		} else if (_is_unique()) {
			const USize capacity = *_cap(_ptr);
			if (capacity < new_size) {
				const Error err = _realloc_exact(_grow_capacity(capacity, new_size));
				if (err != OK) {
					return err;
				}
			}
			if (pos < size) {
				memmove(static_cast<void *>(_ptr + pos + 1), static_cast<const void *>(_ptr + pos), (size - pos) * sizeof(T));
			}
			*_size(_ptr) = new_size;
		} else {
			const Error err = _copy_to_new_buffer(_grow_capacity(*_cap(_ptr), new_size), pos, 1, size - pos);
			if (err != OK) {
				return err;
			}
		}
		new (static_cast<void *>(&_ptr[pos])) T(p_value);
		return OK;
	}

	// The copy lives in its own frame, built only when the value is inside.
	_NO_INLINE_ Error _insert_copy(Size p_pos, const T &p_value) {
		const T copy(p_value);
		return _insert(p_pos, copy);
	}

	_NO_INLINE_ void _set_copy(Size p_index, const T &p_value) {
		const T copy(p_value);
		CRASH_COND(_copy_on_write());
		_ptr[p_index] = copy;
	}

	_NO_INLINE_ Error _push_back_slow(const T &p_value) {
		if (unlikely(_holds(&p_value))) {
			return _insert_copy(size(), p_value);
		}
		return _insert(size(), p_value);
	}

public:
	_FORCE_INLINE_ Size size() const { return Size(_get_size()); }
	_FORCE_INLINE_ bool is_empty() const { return _get_size() == 0; }

	// Null when empty; never copies. Invalid after any write to this object.
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }

	// Makes the block private first; fatal when that copy cannot be made.
	_FORCE_INLINE_ T *ptrw() {
		CRASH_COND(_copy_on_write());
		return _ptr;
	}

	// Fatal on a bad index.
	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	void set(Size p_index, const T &p_value) {
		ERR_FAIL_INDEX(p_index, size());
		if (unlikely(_holds(&p_value)) && !_is_unique()) {
			_set_copy(p_index, p_value);
			return;
		}
		CRASH_COND(_copy_on_write());
		_ptr[p_index] = p_value;
	}

	// Makes the block private if it is shared.
	Error _copy_on_write() {
		if (_ptr == nullptr || _is_unique()) {
			return OK;
		}
		return _copy_to_new_buffer(*_cap(_ptr), *_size(_ptr), 0, 0);
	}

	// New elements of a trivially constructible T are zero bytes with
	// p_initialize and raw without; other types are default-constructed.
	// Resizing to the current size never copies; to 0 always releases.
	template <bool p_initialize = false>
	Error resize(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		const USize n = USize(p_size);
		if (_ptr == nullptr) {
			if (n == 0) {
				return OK;
			}
			const Error err = _alloc_exact(MAX<USize>(n, 2));
			if (err != OK) {
				return err;
			}
			_construct_elements<p_initialize>(_ptr, 0, n);
			*_size(_ptr) = n;
			return OK;
		}

		const USize size = *_size(_ptr);
		const USize capacity = *_cap(_ptr);
		if (n == size) {
			return OK;
		}
		if (n > size) {
			if (_is_unique()) {
				if (capacity < n) {
					const Error err = _realloc_exact(_grow_capacity(capacity, n));
					if (err != OK) {
						return err;
					}
				}
			} else {
				const Error err = _copy_to_new_buffer(_grow_capacity(capacity, n), size, 0, 0);
				if (err != OK) {
					return err;
				}
			}
			_construct_elements<p_initialize>(_ptr, size, n);
			*_size(_ptr) = n;
			return OK;
		}
		if (n == 0) {
			_unref();
			return OK;
		}
		const USize target = _shrink_capacity(capacity, n);
		if (!_is_unique()) {
			return _copy_to_new_buffer(target, n, 0, 0);
		}
		_destroy_elements(_ptr, n, size);
		*_size(_ptr) = n;
		if (target < capacity) {
			const Error err = _realloc_exact(target);
			CRASH_COND(err);
		}
		return OK;
	}

	// Grows the capacity to hold p_min_capacity elements; never shrinks.
	Error reserve(USize p_min_capacity) {
		if (_ptr == nullptr) {
			if (p_min_capacity == 0) {
				return OK;
			}
			return _alloc_exact(MAX<USize>(p_min_capacity, 2));
		}
		const USize capacity = *_cap(_ptr);
		if (capacity >= p_min_capacity) {
			if (p_min_capacity < *_size(_ptr) && cowdata_detail::verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return OK;
		}
		const USize new_capacity = _grow_capacity(capacity, p_min_capacity);
		if (_is_unique()) {
			return _realloc_exact(new_capacity);
		}
		return _copy_to_new_buffer(new_capacity, *_size(_ptr), 0, 0);
	}

	// Exactly p_capacity slots when it must grow; nothing when it already fits.
	Error reserve_exact(USize p_capacity) {
		if (_ptr == nullptr) {
			if (p_capacity == 0) {
				return OK;
			}
			return _alloc_exact(p_capacity);
		}
		if (*_cap(_ptr) >= p_capacity) {
			return OK;
		}
		if (_is_unique()) {
			return _realloc_exact(p_capacity);
		}
		return _copy_to_new_buffer(p_capacity, *_size(_ptr), 0, 0);
	}

	// One element before p_pos (0 .. size). A value taken from this buffer is
	// copied before the buffer moves.
	Error insert(Size p_pos, const T &p_value) {
		const Size new_size = size() + 1;
		ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
		if (unlikely(_holds(&p_value))) {
			return _insert_copy(p_pos, p_value);
		}
		return _insert(p_pos, p_value);
	}

	// ERR_OUT_OF_MEMORY leaves the buffer as it was.
	_FORCE_INLINE_ Error push_back(const T &p_value) {
		// Fast path: a private block with a free slot. Nothing moves, so a value
		// from this block stays valid.
		if (likely(_ptr != nullptr)) {
			const USize s = *_size(_ptr);
			if (likely(s < *_cap(_ptr) && _is_unique())) {
				new (static_cast<void *>(&_ptr[s])) T(p_value);
				*_size(_ptr) = s + 1;
				return OK;
			}
		}
		return _push_back_slow(p_value);
	}

	void remove_at(Size p_index) {
		const Size prev_size = size();
		ERR_FAIL_INDEX(p_index, prev_size);
		if (prev_size == 1) {
			_unref();
			return;
		}
		const USize index = USize(p_index);
		const USize new_size = USize(prev_size) - 1;
		const USize capacity = *_cap(_ptr);
		const USize target = _shrink_capacity(capacity, new_size);
		if (!_is_unique()) {
			const Error err = _copy_to_new_buffer(target, index, 0, new_size - index);
			CRASH_COND(err);
			return;
		}
		_ptr[index].~T();
		if (index < new_size) {
			memmove(static_cast<void *>(_ptr + index), static_cast<const void *>(_ptr + index + 1), (new_size - index) * sizeof(T));
		}
		*_size(_ptr) = new_size;
		if (target < capacity) {
			const Error err = _realloc_exact(target);
			CRASH_COND(err);
		}
	}

	void fill(const T &p_value) {
		if (is_empty()) {
			return;
		}
		const T copy(p_value);
		T *w = ptrw();
		const USize n = _get_size();
		for (USize i = 0; i < n; i++) {
			w[i] = copy;
		}
	}

	// A negative start counts from the end; -1 when nothing matches.
	Size find(const T &p_value, Size p_from = 0) const {
		const Size s = size();
		if (s == 0) {
			return -1;
		}
		if (p_from < 0) {
			p_from += s;
		}
		if (p_from < 0 || p_from >= s) {
			return -1;
		}
		for (Size i = p_from; i < s; i++) {
			if (_ptr[i] == p_value) {
				return i;
			}
		}
		return -1;
	}

	Size rfind(const T &p_value, Size p_from = -1) const {
		const Size s = size();
		if (s == 0) {
			return -1;
		}
		if (p_from < 0) {
			p_from += s;
		}
		if (p_from < 0 || p_from >= s) {
			return -1;
		}
		for (Size i = p_from; i >= 0; i--) {
			if (_ptr[i] == p_value) {
				return i;
			}
		}
		return -1;
	}

	Size count(const T &p_value) const {
		Size amount = 0;
		const Size s = size();
		for (Size i = 0; i < s; i++) {
			if (_ptr[i] == p_value) {
				amount++;
			}
		}
		return amount;
	}

	_FORCE_INLINE_ CowData() {}
	_FORCE_INLINE_ ~CowData() { _unref(); }
	_FORCE_INLINE_ CowData(const CowData &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	// An empty list keeps the null state.
	CowData(std::initializer_list<T> p_init) {
		if (p_init.size() == 0) {
			return;
		}
		CRASH_COND(_alloc_exact(p_init.size()));
		_copy_elements(_ptr, p_init.begin(), p_init.size());
		*_size(_ptr) = p_init.size();
	}

	_FORCE_INLINE_ void operator=(const CowData &p_from) { _ref(p_from); }
	void operator=(CowData &&p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		T *from = p_from._ptr;
		p_from._ptr = nullptr;
		_replace(from);
	}
};
