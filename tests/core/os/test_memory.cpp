#include "core/os/memory.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(Memory, AllocCountsRequestedBytesAndFreeReturnsThem) {
	const uint64_t base = Memory::get_mem_usage();
	void *p = Memory::alloc_static(100);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::get_mem_usage(), base + 100);
	EXPECT_GE(Memory::get_mem_max_usage(), base + 100);
	EXPECT_EQ(Memory::get_block_size(p), 100u);
	Memory::free_static(p);
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(Memory, PeakStaysAfterFree) {
	const uint64_t base = Memory::get_mem_usage();
	const uint64_t big = Memory::get_mem_max_usage() - base + 4096;
	void *p = Memory::alloc_static(big);
	const uint64_t peak = Memory::get_mem_max_usage();
	EXPECT_EQ(peak, base + big);
	Memory::free_static(p);
	void *q = Memory::alloc_static(60);
	EXPECT_EQ(Memory::get_mem_usage(), base + 60);
	EXPECT_EQ(Memory::get_mem_max_usage(), peak);
	Memory::free_static(q);
}

TEST(Memory, ZeroByteBlocksAreDistinct) {
	const uint64_t base = Memory::get_mem_usage();
	void *a = Memory::alloc_static(0);
	void *b = Memory::alloc_static(0);
	EXPECT_NE(a, nullptr);
	EXPECT_NE(a, b);
	EXPECT_EQ(Memory::get_mem_usage(), base);
	Memory::free_static(a);
	Memory::free_static(b);
}

TEST(Memory, ZeroedFormFillsZero) {
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static<true>(256));
	for (int i = 0; i < 256; i++) {
		ASSERT_EQ(p[i], 0);
	}
	Memory::free_static(p);
}

TEST(Memory, Realloc) {
	const uint64_t base = Memory::get_mem_usage();
	// Null pointer behaves as alloc.
	uint8_t *p = static_cast<uint8_t *>(Memory::realloc_static(nullptr, 8));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::get_mem_usage(), base + 8);
	memcpy(p, "abcdefg", 8);
	// Same size keeps contents and counters.
	const uint64_t peak = Memory::get_mem_max_usage();
	p = static_cast<uint8_t *>(Memory::realloc_static(p, 8));
	EXPECT_STREQ(reinterpret_cast<char *>(p), "abcdefg");
	EXPECT_EQ(Memory::get_mem_usage(), base + 8);
	EXPECT_EQ(Memory::get_mem_max_usage(), peak);
	// Growing keeps the prefix.
	p = static_cast<uint8_t *>(Memory::realloc_static(p, 4000));
	EXPECT_STREQ(reinterpret_cast<char *>(p), "abcdefg");
	EXPECT_EQ(Memory::get_mem_usage(), base + 4000);
	// Size 0 frees.
	EXPECT_EQ(Memory::realloc_static(p, 0), nullptr);
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

// A size whose header would not fit in size_t is an allocation failure: the
// usual report, a null result and no change to the counters or to the block
// being resized.
TEST(Memory, SizesTooLargeForTheHeaderFailCleanly) {
	ErrorCapture errors;
	const uint64_t base = Memory::get_mem_usage();
	const uint64_t peak = Memory::get_mem_max_usage();
	const size_t huge = SIZE_MAX - Memory::HEADER_SIZE + 1;
	EXPECT_EQ(Memory::alloc_static(huge), nullptr);
	EXPECT_EQ(Memory::alloc_static<true>(SIZE_MAX), nullptr);
	ASSERT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("ERROR: Parameter \"mem\" is null."));
	EXPECT_TRUE(errors.contains("at: alloc_static (core/os/memory"));
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_EQ(Memory::get_mem_max_usage(), peak);

	char *p = static_cast<char *>(Memory::alloc_static(6));
	ASSERT_NE(p, nullptr);
	memcpy(p, "kept!", 6);
	EXPECT_EQ(Memory::realloc_static(p, huge), nullptr);
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_TRUE(errors.contains("at: realloc_static (core/os/memory"));
	EXPECT_STREQ(p, "kept!");
	EXPECT_EQ(Memory::get_mem_usage(), base + 6);
	Memory::free_static(p);
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(Memory, FreeNullReports) {
	ErrorCapture errors;
	const uint64_t base = Memory::get_mem_usage();
	Memory::free_static(nullptr);
	EXPECT_TRUE(errors.contains("Parameter \"p_ptr\" is null."));
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(Memory, AlignedBlocks) {
	const uint64_t base = Memory::get_mem_usage();
	for (size_t align : { 4u, 16u, 64u, 4096u }) {
		void *p = Memory::alloc_aligned_static(100, align);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
		memset(p, 0xAB, 100);
		p = Memory::realloc_aligned_static(p, 200, 100, align);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
		EXPECT_EQ(static_cast<uint8_t *>(p)[99], 0xAB);
		Memory::free_aligned_static(p);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

struct Counted {
	static inline std::vector<int> destroyed;
	static inline int next = 0;
	int id;
	Counted() : id(next++) {}
	~Counted() { destroyed.push_back(id); }
};

TEST(Memory, ArraysConstructAndDestroyInOrder) {
	EXPECT_EQ(memnew_arr(Counted, 0), nullptr);
	Counted::next = 0;
	Counted::destroyed.clear();
	Counted *arr = memnew_arr(Counted, 3);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(memarr_len(arr), 3u);
	EXPECT_EQ(arr[2].id, 2);
	memdelete_arr(arr);
	EXPECT_EQ(Counted::destroyed, (std::vector<int>{ 0, 1, 2 }));
}

TEST(Memory, ArrayByteCountOverflowIsRefused) {
	ErrorCapture errors;
	EXPECT_EQ(memnew_arr(uint64_t, SIZE_MAX / 4), nullptr);
	EXPECT_EQ(errors.count_reports(), 1u);
}

struct Guarded {
	static inline int alive = 0;
	bool allow = true;
	bool post = false;
	Guarded() { alive++; }
	~Guarded() { alive--; }
	void _postinitialize() { post = true; }
	bool _predelete() { return allow; }
};

TEST(Memory, PreDeleteCanRefuse) {
	Guarded *g = memnew(Guarded);
	EXPECT_TRUE(g->post);
	g->allow = false;
	memdelete(g);
	EXPECT_EQ(Guarded::alive, 1);
	g->allow = true;
	memdelete(g);
	EXPECT_EQ(Guarded::alive, 0);
}

} // namespace
