// Pool allocator for objects of one type, kept in pages of a fixed number of
// slots.
//
// Pages are never moved or returned to Memory while the allocator lives, so an
// object's address stays valid for its whole life. Free slots sit on a
// last-in, first-out stack (itself stored in pages of page_size entries): the
// slot freed last is handed out first, and a new page is handed out from its
// last slot down to its first. alloc and free are constant time apart from
// adding a page; free also checks, by a binary search over the pages, that the
// pointer is a slot of this allocator.
//
// The thread_safe form holds a SpinLock (a leaf lock) only while it changes
// the stack or the page tables; objects are constructed and destroyed outside
// it. The other form relies on its owner's lock.
//
// At destruction, live objects are reported (when leak_reporting_enabled) and
// then nothing is freed, since the objects may still be in use.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstdio>
#include <typeinfo>

// Process-wide switch for the leak reports printed at exit; true from start.
extern bool leak_reporting_enabled;

template <typename T, bool thread_safe = false>
class PagedAllocator {
	// Pages come from Memory, whose blocks are 16-byte aligned.
	static_assert(alignof(T) <= 16);

	T **page_pool = nullptr;
	T ***available_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;

	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;
	SpinLock spin_lock;

	// Page indices sorted by page address, to check pointers handed to free.
	uint32_t *pages_by_address = nullptr;

	_FORCE_INLINE_ void _lock() {
		if constexpr (thread_safe) {
			spin_lock.lock();
		}
	}
	_FORCE_INLINE_ void _unlock() {
		if constexpr (thread_safe) {
			spin_lock.unlock();
		}
	}

	uint64_t _slot_count() const { return uint64_t(pages_allocated) * page_size; }

	// True when p_mem is the start of a slot of one of the pages.
	bool _owns_slot(const T *p_mem) const {
		const uintptr_t addr = reinterpret_cast<uintptr_t>(p_mem);
		const uintptr_t page_bytes = uintptr_t(page_size) * sizeof(T);
		uint32_t lo = 0;
		uint32_t hi = pages_allocated;
		// Last page whose start is at or below addr.
		while (lo < hi) {
			const uint32_t mid = lo + (hi - lo) / 2;
			if (reinterpret_cast<uintptr_t>(page_pool[pages_by_address[mid]]) <= addr) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
		if (lo == 0) {
			return false;
		}
		const uintptr_t offset = addr - reinterpret_cast<uintptr_t>(page_pool[pages_by_address[lo - 1]]);
		return offset < page_bytes && offset % sizeof(T) == 0;
	}

	// Adds one page and fills the (empty) stack with its slots. Leaves the
	// allocator unchanged and returns false when memory runs out.
	bool _add_page() {
		ERR_FAIL_COND_V_MSG(page_size == 0, false, "PagedAllocator has no valid page size.");
		size_t page_bytes;
		ERR_FAIL_COND_V(mul_overflows(size_t(page_size), sizeof(T), &page_bytes), false);
		ERR_FAIL_COND_V(pages_allocated == UINT32_MAX, false);

		const uint32_t i = pages_allocated;
		const size_t count = size_t(i) + 1;

		T *page = static_cast<T *>(Memory::alloc_static(page_bytes));
		T **stack_page = static_cast<T **>(Memory::alloc_static(size_t(page_size) * sizeof(T *)));
		T **new_page_pool = page ? static_cast<T **>(Memory::realloc_static(page_pool, count * sizeof(T *))) : nullptr;
		if (new_page_pool) {
			page_pool = new_page_pool;
		}
		T ***new_available_pool = new_page_pool ? static_cast<T ***>(Memory::realloc_static(available_pool, count * sizeof(T **))) : nullptr;
		if (new_available_pool) {
			available_pool = new_available_pool;
		}
		uint32_t *new_order = new_available_pool ? static_cast<uint32_t *>(Memory::realloc_static(pages_by_address, count * sizeof(uint32_t))) : nullptr;
		if (new_order) {
			pages_by_address = new_order;
		}
		if (unlikely(!page || !stack_page || !new_order)) {
			// The grown tables keep their old entries; only the count says how
			// many are valid.
			if (page) {
				Memory::free_static(page);
			}
			if (stack_page) {
				Memory::free_static(stack_page);
			}
			ERR_FAIL_V_MSG(false, "Out of memory while adding a page to PagedAllocator.");
		}

		page_pool[i] = page;
		available_pool[i] = stack_page;

		// Keep pages_by_address sorted.
		const uintptr_t addr = reinterpret_cast<uintptr_t>(page);
		uint32_t pos = i;
		while (pos > 0 && reinterpret_cast<uintptr_t>(page_pool[pages_by_address[pos - 1]]) > addr) {
			pages_by_address[pos] = pages_by_address[pos - 1];
			pos--;
		}
		pages_by_address[pos] = i;
		pages_allocated = i + 1;

		// The stack is empty, so its first page_size positions (stack page 0)
		// take the new slots.
		for (uint32_t k = 0; k < page_size; k++) {
			available_pool[0][k] = &page[k];
		}
		allocs_available += page_size;
		return true;
	}

public:
	// Returns null after a report when no page can be added.
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		_lock();
		if (unlikely(allocs_available == 0)) {
			if (!_add_page()) {
				_unlock();
				return nullptr;
			}
		}
		allocs_available--;
		T *alloc = available_pool[allocs_available >> page_shift][allocs_available & page_mask];
		_unlock();
		memnew_placement(alloc, T(std::forward<Args>(p_args)...));
		return alloc;
	}

	// Refuses (with a report, nothing destroyed) a null pointer, a pointer that
	// is not a slot of this allocator, and a free while no object is live.
	// Freeing a live slot twice while other objects are live is not detected.
	void free(T *p_mem) {
		ERR_FAIL_NULL(p_mem);
		_lock();
		const bool none_live = uint64_t(allocs_available) >= _slot_count();
		const bool owned = !none_live && _owns_slot(p_mem);
		_unlock();
		ERR_FAIL_COND_MSG(none_live, "No object of this PagedAllocator is live; the pointer was freed twice or never allocated here.");
		ERR_FAIL_COND_MSG(!owned, "The pointer was not allocated by this PagedAllocator.");

		if constexpr (!std::is_trivially_destructible_v<T>) {
			p_mem->~T();
		}

		_lock();
		available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_mem;
		allocs_available++;
		_unlock();
	}

	// Sets the number of slots per page, a power of two; refused once pages exist.
	void configure(uint32_t p_page_size) {
		_lock();
		if (page_pool != nullptr) {
			_unlock();
			ERR_FAIL_COND(page_pool != nullptr);
		}
		if (!is_power_of_2(p_page_size)) {
			_unlock();
			ERR_FAIL_MSG("The page size of a PagedAllocator must be a power of two.");
		}
		page_size = p_page_size;
		page_mask = p_page_size - 1;
		page_shift = nearest_shift(p_page_size) - 1;
		_unlock();
	}

	uint32_t get_page_size() const { return page_size; }
	uint32_t get_page_shift() const { return page_shift; }
	uint32_t get_page_mask() const { return page_mask; }

	explicit PagedAllocator(uint32_t p_page_size = 4096) {
		configure(p_page_size);
	}

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;

	// Frees every page at once, live objects included, without destroying
	// them: only for owners that drop all their objects together and never
	// touch them again (objects with a non-trivial destructor must have been
	// freed first).
	void reset() {
		_lock();
		_release_pages();
		_unlock();
	}

	~PagedAllocator() {
		_lock();
		if (uint64_t(allocs_available) < _slot_count()) {
			if (leak_reporting_enabled) {
				char text[512];
				snprintf(text, sizeof(text), "Pages in use exist at exit in PagedAllocator: %s", typeid(T).name());
				ERR_PRINT(text);
			}
		} else {
			_release_pages();
		}
		_unlock();
	}

private:
	void _release_pages() {
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i]);
			Memory::free_static(available_pool[i]);
		}
		// The tables may exist without pages after a failed growth.
		if (page_pool) {
			Memory::free_static(page_pool);
		}
		if (available_pool) {
			Memory::free_static(available_pool);
		}
		if (pages_by_address) {
			Memory::free_static(pages_by_address);
		}
		page_pool = nullptr;
		available_pool = nullptr;
		pages_by_address = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
	}
};
