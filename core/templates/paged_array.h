// PagedArray: an append-only array of plain-data elements kept in fixed-size
// pages borrowed from a shared PagedArrayPool.
//
// Appending never moves an element; clearing hands every page back to the pool
// at once, so arrays refilled every frame allocate nothing once the pool holds
// enough pages. Two arrays on one pool merge by handing pages over (at most one
// page's worth of elements is copied). Elements are never destroyed.
//
// Layout: element i is page_data[i >> page_size_shift][i & page_size_mask];
// every page in use but the last is full.
//
// Threads: the pool is shared; alloc_page/free_page take its spin lock (a leaf
// lock), so arrays on one pool may be filled from several threads. A PagedArray
// itself is not thread-safe. The pool must outlive its arrays' pages.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

template <typename T>
class PagedArrayPool {
	T **page_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t *available_page_pool = nullptr;
	uint32_t pages_available = 0;
	uint32_t page_size = 0;
	SpinLock spin_lock;

public:
	// Pops a free page, allocating a new one when none is free. Out of memory
	// is fatal.
	T *alloc_page(uint32_t &r_page_id) {
		spin_lock.lock();
		if (unlikely(pages_available == 0)) {
			const uint32_t id = pages_allocated;
			size_t page_bytes;
			const bool too_big = id == UINT32_MAX || mul_overflows(size_t(page_size), sizeof(T), &page_bytes);
			T **new_pool = too_big ? nullptr : static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * (size_t(id) + 1)));
			if (new_pool) {
				page_pool = new_pool;
			}
			uint32_t *new_available = new_pool ? static_cast<uint32_t *>(Memory::realloc_static(available_page_pool, sizeof(uint32_t) * (size_t(id) + 1))) : nullptr;
			if (new_available) {
				available_page_pool = new_available;
			}
			T *page = new_available ? static_cast<T *>(Memory::alloc_static(page_bytes)) : nullptr;
			if (unlikely(!page)) {
				spin_lock.unlock();
				CRASH_NOW_MSG("Out of memory");
			}
			page_pool[id] = page;
			pages_allocated = id + 1;
			available_page_pool[0] = id;
			pages_available = 1;
		}
		pages_available--;
		const uint32_t page_id = available_page_pool[pages_available];
		T *page = page_pool[page_id];
		spin_lock.unlock();
		r_page_id = page_id;
		return page;
	}

	// Refuses ids the pool never made and more returns than pages exist, which
	// would write past the free stack.
	void free_page(uint32_t p_page_id) {
		spin_lock.lock();
		if (unlikely(p_page_id >= pages_allocated || pages_available >= pages_allocated)) {
			spin_lock.unlock();
			ERR_FAIL_MSG("Invalid page id, or page returned twice.");
		}
		available_page_pool[pages_available] = p_page_id;
		pages_available++;
		spin_lock.unlock();
	}

	uint32_t get_page_size() const { return page_size; }

	// p_page_size is elements per page, a power of two (others are rounded up).
	PagedArrayPool(uint32_t p_page_size = 4096) {
		page_size = p_page_size;
		if (unlikely(!is_power_of_2(page_size))) {
			ERR_PRINT("Page size must be a power of two; rounding up.");
			page_size = page_size <= 1 ? 1 : (page_size > 0x80000000u ? 0x80000000u : next_power_of_2(page_size));
		}
	}

	// Pages still lent out at exit are reported and not freed.
	~PagedArrayPool() {
		ERR_FAIL_COND_MSG(pages_available < pages_allocated, "Pages in use exist at exit in PagedArrayPool");
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i]);
		}
		if (page_pool) {
			Memory::free_static(page_pool);
			Memory::free_static(available_page_pool);
		}
	}

	PagedArrayPool(const PagedArrayPool &) = delete;
	PagedArrayPool &operator=(const PagedArrayPool &) = delete;
};

template <typename T>
class PagedArray {
	PagedArrayPool<T> *page_pool = nullptr;
	T **page_data = nullptr;
	uint32_t *page_ids = nullptr;
	uint32_t max_pages_used = 0;
	uint32_t page_size_shift = 0;
	uint32_t page_size_mask = 0;
	uint64_t count = 0;

	_FORCE_INLINE_ uint32_t _get_pages_in_use() const {
		return count == 0 ? 0 : uint32_t(((count - 1) >> page_size_shift) + 1);
	}

	_NO_INLINE_ void _grow_page_array() {
		CRASH_COND_MSG(max_pages_used > UINT32_MAX / 2, "Out of memory");
		const uint32_t new_max = max_pages_used == 0 ? 1 : max_pages_used * 2;
		T **new_data = static_cast<T **>(Memory::realloc_static(page_data, sizeof(T *) * new_max));
		CRASH_COND_MSG(!new_data, "Out of memory");
		page_data = new_data;
		uint32_t *new_ids = static_cast<uint32_t *>(Memory::realloc_static(page_ids, sizeof(uint32_t) * new_max));
		CRASH_COND_MSG(!new_ids, "Out of memory");
		page_ids = new_ids;
		max_pages_used = new_max;
	}

public:
	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}
	_FORCE_INLINE_ T &operator[](uint64_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}

	// False (after a report) when the element could not be stored: the array
	// has no pool to take a page from.
	_FORCE_INLINE_ bool push_back(const T &p_value) {
		if (unlikely((count & page_size_mask) == 0)) {
			const uint32_t pages_used = _get_pages_in_use();
			if (unlikely(max_pages_used < pages_used + 1)) {
				ERR_FAIL_NULL_V(page_pool, false);
				_grow_page_array();
			}
			uint32_t page_id;
			T *page = page_pool->alloc_page(page_id);
			page_data[pages_used] = page;
			page_ids[pages_used] = page_id;
		}
		memnew_placement(&page_data[count >> page_size_shift][count & page_size_mask], T(p_value));
		count++;
		return true;
	}

	_FORCE_INLINE_ void pop_back() {
		ERR_FAIL_COND(count == 0);
		// The last page holds only this element (also right for one-element
		// pages, whose mask is 0).
		if (unlikely(((count - 1) & page_size_mask) == 0)) {
			page_pool->free_page(page_ids[_get_pages_in_use() - 1]);
		}
		count--;
	}

	void clear() {
		if (count == 0) {
			return;
		}
		const uint32_t pages_used = _get_pages_in_use();
		for (uint32_t i = 0; i < pages_used; i++) {
			page_pool->free_page(page_ids[i]);
		}
		count = 0;
	}

	void reset() {
		clear();
		if (page_data) {
			Memory::free_static(page_data);
			Memory::free_static(page_ids);
			page_data = nullptr;
			page_ids = nullptr;
			max_pages_used = 0;
		}
	}

	_FORCE_INLINE_ uint64_t size() const { return count; }

	// Moves every element of p_array (on the same pool) into this array, page
	// by page; p_array ends empty. The order of elements is not kept.
	void merge_unordered(PagedArray<T> &p_array) {
		// Merging into itself would read pages while handing them over.
		ERR_FAIL_COND(&p_array == this);
		ERR_FAIL_COND(page_pool != p_array.page_pool);

		const uint32_t page_size = page_size_mask + 1;
		uint64_t remainder = count & page_size_mask;
		T *remainder_page = nullptr;
		uint32_t remainder_page_id = 0;
		if (remainder > 0) {
			const uint32_t last_page = _get_pages_in_use() - 1;
			remainder_page = page_data[last_page];
			remainder_page_id = page_ids[last_page];
			count -= remainder;
		}

		uint32_t src_page = 0;
		while (p_array.count > 0) {
			const uint32_t pages_used = _get_pages_in_use();
			if (pages_used + 1 > max_pages_used) {
				_grow_page_array();
			}
			page_data[pages_used] = p_array.page_data[src_page];
			page_ids[pages_used] = p_array.page_ids[src_page];
			const uint64_t take = MIN<uint64_t>(p_array.count, page_size);
			p_array.count -= take;
			count += take;
			src_page++;
		}

		if (remainder_page) {
			const uint64_t last_fill = count & page_size_mask;
			if (last_fill > 0) {
				const uint64_t to_copy = MIN<uint64_t>(remainder, page_size - last_fill);
				T *last_page = page_data[_get_pages_in_use() - 1];
				for (uint64_t i = 0; i < to_copy; i++) {
					memnew_placement(&last_page[last_fill + i], T(remainder_page[remainder - to_copy + i]));
				}
				count += to_copy;
				remainder -= to_copy;
				if (remainder == 0) {
					page_pool->free_page(remainder_page_id);
				}
			}
			if (remainder > 0) {
				const uint32_t pages_used = _get_pages_in_use();
				if (pages_used + 1 > max_pages_used) {
					_grow_page_array();
				}
				page_data[pages_used] = remainder_page;
				page_ids[pages_used] = remainder_page_id;
				count += remainder;
			}
		}
	}

	// Attaches the array to a pool; refused once the array has page arrays.
	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		ERR_FAIL_COND(max_pages_used > 0);
		page_pool = p_page_pool;
		const uint32_t page_size = p_page_pool ? p_page_pool->get_page_size() : 1;
		page_size_mask = page_size - 1;
		page_size_shift = UINT32_MAX;
		for (uint32_t i = 0; i < 32; i++) {
			if ((1u << i) == page_size) {
				page_size_shift = i;
				break;
			}
		}
	}

	PagedArray() = default;
	~PagedArray() { reset(); }

	PagedArray(const PagedArray &) = delete;
	PagedArray &operator=(const PagedArray &) = delete;
};
