// The engine's one allocator and the object creation and destruction forms.
//
// Every block from Memory::alloc_static/realloc_static carries a 16-byte header
// in front of the returned address: bytes 0-7 the requested size, bytes 8-15 an
// element count (written by memnew_arr only). Two process-wide counters track
// the bytes of live header blocks and their peak; they are updated with
// compare-exchange loops and never locked. Aligned blocks carry no header and
// are not counted. Every function here may be called from any thread.
#pragma once

#include "core/typedefs.h"

#include <new>

class Memory {
	Memory() = delete;

public:
	static constexpr size_t HEADER_SIZE = 16;
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = 8;

	// Returns null (after a report) when the runtime allocator fails. The
	// zeroed form hands out zero-filled blocks. p_pad_align changes nothing: every
	// block has the header.
	template <bool p_ensure_zero = false>
	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	// Null pointer: same as alloc_static. Size 0 frees and returns null. On
	// failure returns null and leaves the old block allocated.
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	// Power-of-two alignment; returns null without a report on failure.
	static void *alloc_aligned_static(size_t p_bytes, size_t p_alignment);
	static void *realloc_aligned_static(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment);
	static void free_aligned_static(void *p_memory);

	static uint64_t get_mem_available();
	static uint64_t get_mem_usage();
	static uint64_t get_mem_max_usage();

	// The requested size stored in a header block.
	static _FORCE_INLINE_ uint64_t get_block_size(const void *p_ptr) {
		return *reinterpret_cast<const uint64_t *>(static_cast<const uint8_t *>(p_ptr) - HEADER_SIZE + SIZE_OFFSET);
	}
	static _FORCE_INLINE_ uint64_t *get_element_count_ptr(void *p_ptr) {
		return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - HEADER_SIZE + ELEMENT_OFFSET);
	}
};

extern template void *Memory::alloc_static<false>(size_t, bool);
extern template void *Memory::alloc_static<true>(size_t, bool);

class DefaultAllocator {
public:
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// The allocations behind memnew and memnew_allocator.
void *operator new(size_t p_size, const char *p_description);
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size));
// A placement new on a char buffer would otherwise pick the description form
// above and allocate a new block; placement news pass a void pointer instead.
void *operator new(size_t p_size, char *p_buffer) = delete;
// Matching deletes, only used by the compiler if a constructor throws (never).
void operator delete(void *p_mem, const char *p_description);
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size));

// Engine objects hook creation and destruction: a class that declares
// `void _postinitialize()` gets it called after construction through memnew,
// and one that declares `bool _predelete()` is asked before memdelete destroys
// it (false keeps the object alive and allocated).
namespace memory_detail {
template <typename T>
concept HasPostInitialize = requires(T *t) { t->_postinitialize(); };
template <typename T>
concept HasPreDelete = requires(T *t) { { t->_predelete() } -> std::same_as<bool>; };
} // namespace memory_detail

template <typename T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	if constexpr (memory_detail::HasPostInitialize<T>) {
		p_obj->_postinitialize();
	}
	return p_obj;
}

#define memnew(m_class) _post_initialize(new ("") m_class)
#define memnew_allocator(m_class, m_allocator) _post_initialize(new (m_allocator::alloc) m_class)
#define memnew_placement(m_placement, m_class) _post_initialize(new (m_placement) m_class)

template <typename T>
_FORCE_INLINE_ bool predelete_handler(T *p_obj) {
	if constexpr (memory_detail::HasPreDelete<T>) {
		return p_obj->_predelete();
	} else {
		return true;
	}
}

// The pointer must not be null.
template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete_notnull(m_v) \
	{                          \
		if (m_v) {             \
			memdelete(m_v);    \
		}                      \
	}

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

void _memnew_arr_report_null();
void _memnew_arr_report_overflow();

// Returns null for a count of 0 (no report), or after a report when the
// allocation fails or the byte count would overflow.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	size_t len;
	if (unlikely(mul_overflows(sizeof(T), p_elements, &len))) {
		_memnew_arr_report_overflow();
		return nullptr;
	}
	void *mem = Memory::alloc_static(len, true);
	if (unlikely(mem == nullptr)) {
		_memnew_arr_report_null();
		return nullptr;
	}
	*Memory::get_element_count_ptr(mem) = p_elements;
	T *elems = static_cast<T *>(mem);
	if constexpr (!std::is_trivially_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			new (&elems[i]) T;
		}
	}
	return elems;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

// Number of elements of a block from memnew_arr.
template <typename T>
size_t memarr_len(const T *p_class) {
	return *Memory::get_element_count_ptr(const_cast<T *>(p_class));
}

// The pointer must come from memnew_arr and not be null.
template <typename T>
void memdelete_arr(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		const uint64_t elem_count = *Memory::get_element_count_ptr(p_class);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}
