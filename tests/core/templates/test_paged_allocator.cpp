#include "core/templates/paged_allocator.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Tracked {
	static inline int live = 0;
	int value;
	explicit Tracked(int p_value) :
			value(p_value) { live++; }
	~Tracked() { live--; }
};

TEST(PagedAllocator, AllocConstructsAndFreeDestroys) {
	PagedAllocator<Tracked> pool;
	Tracked *t = pool.alloc(42);
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->value, 42);
	EXPECT_EQ(Tracked::live, 1);
	pool.free(t);
	EXPECT_EQ(Tracked::live, 0);
}

TEST(PagedAllocator, NewPageIsHandedOutFromItsLastSlotDown) {
	PagedAllocator<int> pool;
	std::vector<int *> ptrs;
	for (int i = 0; i < 4096; i++) {
		ptrs.push_back(pool.alloc(i));
	}
	// The first alloc got slot 4095 of the page, the last one slot 0.
	int *base = ptrs.back();
	for (int i = 0; i < 4096; i++) {
		ASSERT_EQ(ptrs[i], base + (4095 - i));
	}
	// The page is used up: the next alloc takes slot 4095 of a second page.
	int *next = pool.alloc(0);
	EXPECT_TRUE(next < base || next >= base + 4096);
	int *after = pool.alloc(0);
	EXPECT_EQ(after, next - 1);

	for (int *p : ptrs) {
		pool.free(p);
	}
	pool.free(next);
	pool.free(after);
}

TEST(PagedAllocator, FreedSlotIsReusedFirst) {
	PagedAllocator<int> pool(16);
	int *a = pool.alloc(1);
	int *b = pool.alloc(2);
	pool.free(a);
	EXPECT_EQ(pool.alloc(3), a);
	pool.free(b);
	pool.free(a);
	// Last in, first out.
	EXPECT_EQ(pool.alloc(4), a);
	EXPECT_EQ(pool.alloc(5), b);
	pool.free(a);
	pool.free(b);
}

TEST(PagedAllocator, ConfigureSetsShiftAndMask) {
	struct Case {
		uint32_t size, shift, mask;
	};
	for (const Case &c : { Case{ 4096, 12, 4095 }, Case{ 64, 6, 63 }, Case{ 16, 4, 15 }, Case{ 1, 0, 0 } }) {
		PagedAllocator<int> pool(c.size);
		EXPECT_EQ(pool.get_page_size(), c.size);
		EXPECT_EQ(pool.get_page_shift(), c.shift);
		EXPECT_EQ(pool.get_page_mask(), c.mask);
	}
}

TEST(PagedAllocator, ConfigureIsRefusedOncePagesExistOrForBadSizes) {
	PagedAllocator<int> pool(64);
	{
		ErrorCapture errors;
		pool.configure(100);
		pool.configure(0);
		EXPECT_EQ(errors.count_reports(), 2u);
		EXPECT_EQ(pool.get_page_size(), 64u);
	}
	int *p = pool.alloc(1);
	{
		ErrorCapture errors;
		pool.configure(16);
		EXPECT_TRUE(errors.contains("Condition \"page_pool != nullptr\" is true."));
		EXPECT_EQ(pool.get_page_size(), 64u);
		EXPECT_EQ(pool.get_page_shift(), 6u);
	}
	pool.free(p);
}

// Each of these would corrupt the free stack if it were accepted: the
// allocator must report it, destroy nothing and stay usable.
TEST(PagedAllocator, FreeRefusesPointersItDidNotHandOut) {
	PagedAllocator<Tracked> pool(4);
	Tracked *a = pool.alloc(1);
	Tracked *b = pool.alloc(2);
	Tracked outside(3);
	const int live_before = Tracked::live;

	struct Case {
		const char *name;
		Tracked *ptr;
	};
	const Case cases[] = {
		{ "null", nullptr },
		{ "foreign", &outside },
		{ "inside a slot", reinterpret_cast<Tracked *>(reinterpret_cast<char *>(a) + 1) },
		{ "past the page", a + 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture errors;
		pool.free(c.ptr);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(Tracked::live, live_before);
	}

	pool.free(a);
	pool.free(b);
	// Nothing is live now: another free is a double free.
	{
		ErrorCapture errors;
		pool.free(b);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(Tracked::live, live_before - 2);
	}
	// The stack still holds each slot exactly once.
	Tracked *x = pool.alloc(5);
	Tracked *y = pool.alloc(6);
	Tracked *z = pool.alloc(7);
	Tracked *w = pool.alloc(8);
	std::set<Tracked *> distinct{ x, y, z, w };
	EXPECT_EQ(distinct.size(), 4u);
	for (Tracked *t : distinct) {
		pool.free(t);
	}
}

TEST(PagedAllocator, FreeAcceptsSlotsOfEveryPage) {
	PagedAllocator<double> pool(2);
	std::vector<double *> ptrs;
	for (int i = 0; i < 20; i++) {
		ptrs.push_back(pool.alloc(double(i)));
	}
	ErrorCapture errors;
	for (double *p : ptrs) {
		pool.free(p);
	}
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(PagedAllocator, DestructionReleasesAllPagesWhenNothingIsLive) {
	const uint64_t base = Memory::get_mem_usage();
	{
		PagedAllocator<int> pool(8);
		std::vector<int *> ptrs;
		for (int i = 0; i < 30; i++) {
			ptrs.push_back(pool.alloc(i));
		}
		EXPECT_GT(Memory::get_mem_usage(), base);
		for (int *p : ptrs) {
			pool.free(p);
		}
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(PagedAllocator, ResetDropsLiveObjectsAndStartsOver) {
	const uint64_t base = Memory::get_mem_usage();
	ErrorCapture errors;
	{
		PagedAllocator<int> pool(8);
		for (int i = 0; i < 30; i++) {
			pool.alloc(i);
		}
		pool.reset();
		EXPECT_EQ(Memory::get_mem_usage(), base);
		// Usable again, and the page size may change while no page exists.
		pool.configure(4);
		int *p = pool.alloc(5);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(*p, 5);
		pool.reset();
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_EQ(errors.count_reports(), 0);
}

struct LeakedRecord {
	int a = 0;
};

TEST(PagedAllocator, DestructionWithLiveObjectsReportsTypeAndFreesNothing) {
	// The allocator lives in static storage so that its pages stay reachable
	// after the destructor keeps them.
	alignas(PagedAllocator<LeakedRecord>) static unsigned char storage[sizeof(PagedAllocator<LeakedRecord>)];
	auto *pool = new (storage) PagedAllocator<LeakedRecord>(16);
	LeakedRecord *live = pool->alloc();
	live->a = 7;

	const uint64_t usage = Memory::get_mem_usage();
	ErrorCapture errors;
	pool->~PagedAllocator();
	EXPECT_TRUE(errors.contains(std::string("Pages in use exist at exit in PagedAllocator: ") + typeid(LeakedRecord).name()));
	EXPECT_TRUE(errors.contains("~PagedAllocator"));
	EXPECT_EQ(Memory::get_mem_usage(), usage);
	EXPECT_EQ(live->a, 7);
}

TEST(PagedAllocator, LeakReportCanBeSwitchedOff) {
	alignas(PagedAllocator<int>) static unsigned char storage[sizeof(PagedAllocator<int>)];
	auto *pool = new (storage) PagedAllocator<int>(16);
	pool->alloc(1);
	leak_reporting_enabled = false;
	ErrorCapture errors;
	pool->~PagedAllocator();
	leak_reporting_enabled = true;
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(PagedAllocatorThreads, ConcurrentAllocAndFreeNeverShareASlot) {
	PagedAllocator<std::atomic<int>, true> pool(16);
	std::atomic<bool> shared_slot{ false };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			std::vector<std::atomic<int> *> mine;
			for (int round = 0; round < 200; round++) {
				for (int i = 0; i < 20; i++) {
					mine.push_back(pool.alloc(t));
				}
				for (std::atomic<int> *p : mine) {
					if (p->load() != t) {
						shared_slot = true;
					}
					pool.free(p);
				}
				mine.clear();
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_FALSE(shared_slot);
}

} // namespace
