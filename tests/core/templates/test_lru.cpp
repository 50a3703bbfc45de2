#include "core/templates/lru.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Keys 1..p_count that are still cached.
std::vector<int> cached_keys(const LRUCache<int, int> &p_cache, int p_count) {
	std::vector<int> out;
	for (int k = 1; k <= p_count; k++) {
		if (p_cache.has(k)) {
			out.push_back(k);
		}
	}
	return out;
}

TEST(LRUCache, InsertAndGet) {
	LRUCache<int, int> c;
	EXPECT_EQ(c.get_capacity(), 64u);
	c.insert(1, 10);
	c.insert(2, 20);
	EXPECT_TRUE(c.has(1));
	EXPECT_FALSE(c.has(3));
	EXPECT_EQ(c.get(1), 10);
	EXPECT_EQ(c.get(2), 20);
	EXPECT_EQ(c.get_size(), 2u);
}

TEST(LRUCache, FullCacheEvictsLeastRecent) {
	struct Case {
		const char *name;
		bool get_oldest; // get promotes, has does not
		bool has_oldest;
		std::vector<int> gone;
	};
	const Case cases[] = {
		{ "no reads", false, false, { 1 } },
		{ "get protects", true, false, { 2 } },
		{ "has does not protect", false, true, { 1 } },
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(tc.name);
		LRUCache<int, int> c;
		for (int k = 1; k <= 64; k++) {
			c.insert(k, k * 100);
		}
		if (tc.get_oldest) {
			EXPECT_EQ(c.get(1), 100);
		}
		if (tc.has_oldest) {
			EXPECT_TRUE(c.has(1));
		}
		c.insert(65, 6500);
		EXPECT_EQ(c.get_size(), 64u);
		for (int k = 1; k <= 65; k++) {
			const bool expect_gone = std::find(tc.gone.begin(), tc.gone.end(), k) != tc.gone.end();
			EXPECT_EQ(c.has(k), !expect_gone) << k;
		}
	}
}

TEST(LRUCache, ReinsertReplacesValueAndPromotes) {
	std::shared_ptr<int> old_value = std::make_shared<int>(1);
	std::weak_ptr<int> watch = old_value;
	LRUCache<int, std::shared_ptr<int>> c;
	c.set_capacity(3);
	c.insert(1, old_value);
	old_value.reset();
	c.insert(2, std::make_shared<int>(2));
	c.insert(3, std::make_shared<int>(3));
	c.insert(1, std::make_shared<int>(11));
	EXPECT_TRUE(watch.expired());
	EXPECT_EQ(c.get_size(), 3u);
	EXPECT_EQ(*c.get(1), 11);
	// Key 1 is the most recent now; 2 is the oldest.
	c.insert(4, std::make_shared<int>(4));
	EXPECT_FALSE(c.has(2));
	EXPECT_TRUE(c.has(1));
	EXPECT_TRUE(c.has(3));
}

TEST(LRUCache, ShrinkingKeepsMostRecentlyUsed) {
	LRUCache<int, int> c;
	for (int k = 1; k <= 5; k++) {
		c.insert(k, k);
	}
	c.get(2);
	c.set_capacity(2);
	EXPECT_EQ(c.get_size(), 2u);
	EXPECT_EQ(cached_keys(c, 5), (std::vector<int> { 2, 5 }));
}

TEST(LRUCache, ZeroCapacityEmptiesButIsNotStuck) {
	LRUCache<int, int> c;
	for (int k = 1; k <= 5; k++) {
		c.insert(k, k);
	}
	c.set_capacity(0);
	EXPECT_EQ(c.get_size(), 0u);
	c.insert(6, 6);
	EXPECT_FALSE(c.has(6));
	EXPECT_EQ(c.get_size(), 0u);

	c.set_capacity(10);
	EXPECT_EQ(c.get_capacity(), 10u);
	for (int k = 1; k <= 12; k++) {
		c.insert(k, k);
	}
	EXPECT_EQ(c.get_size(), 10u);
	EXPECT_EQ(cached_keys(c, 12), (std::vector<int> { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
}

TEST(LRUCache, ValuesReleasedWithCache) {
	std::shared_ptr<int> v = std::make_shared<int>(5);
	const uint64_t base = Memory::get_mem_usage();
	{
		LRUCache<int, std::shared_ptr<int>> c;
		c.insert(1, v);
		c.insert(2, v);
		EXPECT_EQ(v.use_count(), 3);
	}
	EXPECT_EQ(v.use_count(), 1);
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(LRUCacheDeathTest, GetOfMissingKeyIsFatal) {
	LRUCache<int, int> c;
	c.insert(1, 1);
	EXPECT_DEATH(c.get(2), "FATAL: Condition \"!e\" is true.");
}

} // namespace
