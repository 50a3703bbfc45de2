#include "core/templates/paged_array.h"

#include "tests/support/expected_leak.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>


namespace {

std::vector<int> contents(const PagedArray<int> &p_array) {
	std::vector<int> r;
	for (uint64_t i = 0; i < p_array.size(); i++) {
		r.push_back(p_array[i]);
	}
	return r;
}

void fill(PagedArray<int> &p_array, int p_from, int p_count) {
	for (int i = 0; i < p_count; i++) {
		ASSERT_TRUE(p_array.push_back(p_from + i));
	}
}

TEST(PagedArray, PushIndexPopAcrossPages) {
	PagedArrayPool<int> pool(4);
	PagedArray<int> a;
	a.set_page_pool(&pool);
	fill(a, 0, 11);
	EXPECT_EQ(a.size(), 11u);
	for (int i = 0; i < 11; i++) {
		EXPECT_EQ(a[i], i);
	}
	a[5] = 50;
	EXPECT_EQ(a[5], 50);
	for (int i = 0; i < 11; i++) {
		a.pop_back();
	}
	EXPECT_EQ(a.size(), 0u);
	fill(a, 100, 3);
	EXPECT_EQ(contents(a), (std::vector<int> { 100, 101, 102 }));
}

TEST(PagedArray, PagesGoBackToThePoolAndAreReused) {
	PagedArrayPool<int> pool(4096);
	PagedArray<int> a, b;
	a.set_page_pool(&pool);
	b.set_page_pool(&pool);
	fill(a, 0, 4097);
	int *second_page = &a[4096];
	int *first_page = &a[0];
	a.pop_back(); // Element 4096 was alone on the second page.
	fill(b, 0, 1);
	EXPECT_EQ(&b[0], second_page);
	a.clear();
	EXPECT_EQ(a.size(), 0u);
	fill(b, 1, 4096); // b's second page is a's old first page.
	EXPECT_EQ(&b[4096], first_page);
}

TEST(PagedArray, OnePerPagePoolReturnsEveryPage) {
	PagedArrayPool<int> pool(1);
	PagedArray<int> a;
	a.set_page_pool(&pool);
	fill(a, 0, 3);
	a.pop_back();
	a.pop_back();
	a.pop_back();
	ErrorCapture errors;
	a.reset();
	// Nothing lent out any more: no report when the pool goes.
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(PagedArray, PushWithoutAPoolIsReportedAndRefused) {
	PagedArray<int> a;
	ErrorCapture errors;
	EXPECT_FALSE(a.push_back(1));
	EXPECT_EQ(a.size(), 0u);
	EXPECT_TRUE(errors.contains("ERROR: Parameter \"page_pool\" is null."));
	EXPECT_TRUE(errors.contains("push_back (core/templates/paged_array"));
}

TEST(PagedArray, RefusedCalls) {
	PagedArrayPool<int> pool(4), other_pool(4);
	PagedArray<int> a, b;
	a.set_page_pool(&pool);
	b.set_page_pool(&other_pool);
	ErrorCapture errors;
	a.pop_back();
	EXPECT_TRUE(errors.contains("Condition \"count == 0\" is true."));
	fill(a, 0, 5);
	fill(b, 10, 2);
	a.set_page_pool(&other_pool);
	EXPECT_TRUE(errors.contains("Condition \"max_pages_used > 0\" is true."));
	a.merge_unordered(b);
	EXPECT_TRUE(errors.contains("Condition \"page_pool != p_array.page_pool\" is true."));
	a.merge_unordered(a);
	EXPECT_TRUE(errors.contains("Condition \"&p_array == this\" is true."));
	EXPECT_EQ(errors.count_reports(), 4u);
	EXPECT_EQ(contents(a), (std::vector<int> { 0, 1, 2, 3, 4 }));
	EXPECT_EQ(contents(b), (std::vector<int> { 10, 11 }));
}

// Every (destination, source) size pair around page boundaries: the result
// holds all elements, the source ends empty, and every page is returned to
// the pool exactly once afterwards.
TEST(PagedArray, MergeUnorderedKeepsEveryElement) {
	for (int n = 0; n <= 9; n++) {
		for (int m = 0; m <= 9; m++) {
			SCOPED_TRACE(testing::Message() << n << " + " << m);
			ErrorCapture errors;
			{
				PagedArrayPool<int> pool(4);
				PagedArray<int> a, b;
				a.set_page_pool(&pool);
				b.set_page_pool(&pool);
				fill(a, 0, n);
				fill(b, 100, m);
				a.merge_unordered(b);
				EXPECT_EQ(a.size(), uint64_t(n + m));
				EXPECT_EQ(b.size(), 0u);
				std::vector<int> got = contents(a), want;
				for (int i = 0; i < n; i++) {
					want.push_back(i);
				}
				for (int i = 0; i < m; i++) {
					want.push_back(100 + i);
				}
				std::sort(got.begin(), got.end());
				EXPECT_EQ(got, want);
				// Both stay usable.
				fill(a, 1000, 5);
				fill(b, 2000, 5);
				EXPECT_EQ(a[n + m + 4], 1004);
				a.reset();
				b.reset();
			}
			EXPECT_EQ(errors.count_reports(), 0u);
		}
	}
}

TEST(PagedArray, MergeUnorderedLayoutWithLargePages) {
	PagedArrayPool<int> pool(4096);
	{
		PagedArray<int> a, b;
		a.set_page_pool(&pool);
		b.set_page_pool(&pool);
		fill(a, 0, 10);
		fill(b, 100, 4100);
		int *b_second_page = &b[4096];
		a.merge_unordered(b);
		ASSERT_EQ(a.size(), 4110u);
		// b's second page holds its 4 elements, then a's 10.
		EXPECT_EQ(&a[4096], b_second_page);
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(a[4096 + i], 100 + 4096 + i);
		}
		for (int i = 0; i < 10; i++) {
			EXPECT_EQ(a[4100 + i], i);
		}
	}
	{
		PagedArray<int> a, b;
		a.set_page_pool(&pool);
		b.set_page_pool(&pool);
		fill(a, 0, 10);
		fill(b, 100, 4094);
		a.merge_unordered(b);
		ASSERT_EQ(a.size(), 4104u);
		EXPECT_EQ(a[4094], 8);
		EXPECT_EQ(a[4095], 9);
		for (int i = 0; i < 8; i++) {
			EXPECT_EQ(a[4096 + i], i);
		}
	}
}

TEST(PagedArrayPool, FreePageRefusesBadIds) {
	PagedArrayPool<int> pool(4);
	uint32_t id;
	pool.alloc_page(id);
	ErrorCapture errors;
	pool.free_page(id + 1);
	EXPECT_EQ(errors.count_reports(), 1u);
	pool.free_page(id);
	pool.free_page(id); // Only one page exists: a second return is refused.
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("Invalid page id, or page returned twice."));
	uint32_t again;
	pool.alloc_page(again);
	EXPECT_EQ(again, id);
	pool.free_page(again);
}

TEST(PagedArrayPool, PageSizeIsRoundedUpToAPowerOfTwo) {
	ErrorCapture errors;
	PagedArrayPool<int> pool(5);
	EXPECT_TRUE(errors.contains("Page size must be a power of two; rounding up."));
	EXPECT_EQ(pool.get_page_size(), 8u);
	PagedArray<int> a;
	a.set_page_pool(&pool);
	fill(a, 0, 20);
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(a[i], i);
	}
	EXPECT_EQ(&a[9], &a[8] + 1);
	a.reset();
}

TEST(PagedArrayPool, DestroyedWithPagesLentOutReportsAndKeepsThem) {
	alignas(PagedArrayPool<int>) unsigned char storage[sizeof(PagedArrayPool<int>)];
	PagedArrayPool<int> *pool = new (storage) PagedArrayPool<int>(4);
	{
		// The pages stay allocated on purpose.
		ExpectedLeak leak;
		uint32_t id;
		pool->alloc_page(id);
	}
	ErrorCapture errors;
	pool->~PagedArrayPool<int>();
	EXPECT_TRUE(errors.contains("Pages in use exist at exit in PagedArrayPool"));
	EXPECT_TRUE(errors.contains("~PagedArrayPool (core/templates/paged_array"));
}

TEST(PagedArrayDeathTest, IndexPastTheEndIsFatal) {
	PagedArrayPool<int> pool(4);
	PagedArray<int> a;
	a.set_page_pool(&pool);
	fill(a, 0, 3);
	EXPECT_DEATH(a[3] = 1, "Index p_index = 3 is out of bounds \\(count = 3\\)");
	a.reset();
}

} // namespace
