#include "core/os/memory.h"

#include "core/error_reporting/error_macros.h"

#include <atomic>
#include <cstdlib>

namespace {

// Constant-initialised, so they are valid before any static constructor runs.
constinit std::atomic<uint64_t> mem_usage{ 0 };
constinit std::atomic<uint64_t> max_usage{ 0 };

void usage_add(uint64_t p_bytes) {
	const uint64_t now = mem_usage.fetch_add(p_bytes) + p_bytes;
	uint64_t peak = max_usage.load();
	while (peak < now && !max_usage.compare_exchange_weak(peak, now)) {
	}
}

void usage_sub(uint64_t p_bytes) {
	mem_usage.fetch_sub(p_bytes);
}

_FORCE_INLINE_ uint8_t *header_of(void *p_ptr) {
	return static_cast<uint8_t *>(p_ptr) - Memory::HEADER_SIZE;
}

_FORCE_INLINE_ void write_size(uint8_t *p_header, uint64_t p_bytes) {
	memcpy(p_header + Memory::SIZE_OFFSET, &p_bytes, sizeof(uint64_t));
}

} // namespace

static_assert(Memory::HEADER_SIZE >= alignof(max_align_t), "the header keeps the runtime's alignment");

template <bool p_ensure_zero>
void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	size_t total;
	void *mem = nullptr;
	if (likely(!add_overflows(p_bytes, HEADER_SIZE, &total))) {
		mem = p_ensure_zero ? calloc(1, total) : malloc(total);
	}
	ERR_FAIL_NULL_V(mem, nullptr);
	uint8_t *header = static_cast<uint8_t *>(mem);
	write_size(header, p_bytes);
	usage_add(p_bytes);
	return header + HEADER_SIZE;
}

template void *Memory::alloc_static<false>(size_t, bool);
template void *Memory::alloc_static<true>(size_t, bool);

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}
	uint8_t *header = header_of(p_memory);
	const uint64_t old_size = get_block_size(p_memory);
	size_t total;
	if (unlikely(add_overflows(p_bytes, HEADER_SIZE, &total))) {
		void *mem = nullptr;
		ERR_FAIL_NULL_V(mem, nullptr);
	}
	if (p_bytes > old_size) {
		usage_add(p_bytes - old_size);
	} else {
		usage_sub(old_size - p_bytes);
	}
	if (p_bytes == 0) {
		free(header);
		return nullptr;
	}
	// The header and the counter already hold the new size, so freeing the old
	// block after a failure brings the counter back to where it stood.
	write_size(header, p_bytes);
	void *mem = realloc(header, total);
	ERR_FAIL_NULL_V(mem, nullptr);
	header = static_cast<uint8_t *>(mem);
	write_size(header, p_bytes);
	return header + HEADER_SIZE;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
	ERR_FAIL_NULL(p_ptr);
	usage_sub(get_block_size(p_ptr));
	free(header_of(p_ptr));
}

void *Memory::alloc_aligned_static(size_t p_bytes, size_t p_alignment) {
	DEV_ASSERT(is_power_of_2(p_alignment));
	size_t total;
	if (unlikely(add_overflows(p_bytes, p_alignment + sizeof(uint32_t) - 1, &total))) {
		return nullptr;
	}
	void *p1 = malloc(total);
	if (p1 == nullptr) {
		return nullptr;
	}
	const uintptr_t base = reinterpret_cast<uintptr_t>(p1);
	const uintptr_t aligned = (base + p_alignment + sizeof(uint32_t) - 1) & ~(uintptr_t(p_alignment) - 1);
	const uint32_t offset = uint32_t(aligned - base);
	memcpy(reinterpret_cast<void *>(aligned - sizeof(uint32_t)), &offset, sizeof(uint32_t));
	return reinterpret_cast<void *>(aligned);
}

void *Memory::realloc_aligned_static(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment) {
	if (p_memory == nullptr) {
		return alloc_aligned_static(p_bytes, p_alignment);
	}
	void *ret = alloc_aligned_static(p_bytes, p_alignment);
	if (ret) {
		memcpy(ret, p_memory, MIN(p_prev_bytes, p_bytes));
		free_aligned_static(p_memory);
	}
	return ret;
}

void Memory::free_aligned_static(void *p_memory) {
	uint32_t offset;
	memcpy(&offset, static_cast<uint8_t *>(p_memory) - sizeof(uint32_t), sizeof(uint32_t));
	free(static_cast<uint8_t *>(p_memory) - offset);
}

uint64_t Memory::get_mem_available() {
	return std::numeric_limits<uint64_t>::max();
}

uint64_t Memory::get_mem_usage() {
	return mem_usage.load();
}

uint64_t Memory::get_mem_max_usage() {
	return max_usage.load();
}

void *operator new(size_t p_size, const char *p_description) {
	return Memory::alloc_static(p_size, false);
}

void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) {
	return p_allocfunc(p_size);
}

void operator delete(void *p_mem, const char *p_description) {
	CRASH_NOW_MSG("Call to placed delete should never happen.");
}

void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) {
	CRASH_NOW_MSG("Call to placed delete should never happen.");
}

void _memnew_arr_report_null() {
	_err_print_error("memnew_arr_template", __FILE__, __LINE__, "Parameter \"mem\" is null.");
}

void _memnew_arr_report_overflow() {
	_err_print_error("memnew_arr_template", __FILE__, __LINE__, "Condition \"element size * count overflows\" is true. Returning: nullptr");
}
