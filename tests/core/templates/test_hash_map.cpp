#include "core/templates/hash_map.h"

#include "core/templates/paged_allocator.h"
#include "tests/support/test_hash_keys.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using IntMap = HashMap<int, int>;
using FixedMap = HashMap<FixedHashKey, int, FixedHashKeyHasher>;

template <typename M>
std::vector<std::pair<int, int>> items(const M &p_map) {
	std::vector<std::pair<int, int>> r;
	for (const auto &E : p_map) {
		r.emplace_back(E.key, E.value);
	}
	return r;
}

// Bytes a map of int to int holds in Memory: both slot arrays plus its entries.
uint64_t int_map_bytes(uint32_t p_slots, uint32_t p_entries) {
	return uint64_t(p_slots) * (sizeof(uint32_t) + sizeof(void *)) + uint64_t(p_entries) * sizeof(HashMapEntry<int, int>);
}

TEST(HashMap, InsertGetAndIterateInInsertionOrder) {
	IntMap map;
	EXPECT_TRUE(map.is_empty());
	map.insert(30, 3);
	map.insert(10, 1);
	map.insert(20, 2);
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(map.get(10), 1);
	EXPECT_EQ(*map.getptr(20), 2);
	EXPECT_EQ(map.getptr(40), nullptr);
	EXPECT_TRUE(map.has(30));
	EXPECT_FALSE(map.has(40));
	EXPECT_EQ(map.find(20)->value, 2);
	EXPECT_EQ(map.find(40), map.end());
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 30, 3 }, { 10, 1 }, { 20, 2 } }));

	map.find(10)->value = 11;
	EXPECT_EQ(map[10], 11);
	EXPECT_TRUE(map._validate());
}

// Home slots come from a multiplication standing in for the remainder: it
// must agree with the remainder for every table size and every 32-bit hash.
TEST(HashMap, HomeSlotIsTheRemainderForEveryTableSize) {
	std::mt19937 rng(7);
	for (uint32_t idx = 0; idx < HASH_TABLE_SIZE_MAX; idx++) {
		const hash_table::Reduction table = hash_table::prime_reduction(idx);
		const uint32_t p = hash_table_primes[idx];
		ASSERT_EQ(table.capacity, p);
		const uint32_t edges[] = { 0, 1, p - 1, p, p + 1, 2 * p - 1, 2 * p, UINT32_MAX, UINT32_MAX - 1, UINT32_MAX / p * p, UINT32_MAX / p * p - 1 };
		for (uint32_t h : edges) {
			ASSERT_EQ(table.home(h), h % p) << "hash " << h << ", size " << p;
		}
		for (int i = 0; i < 10000; i++) {
			const uint32_t h = rng();
			ASSERT_EQ(table.home(h), h % p) << "hash " << h << ", size " << p;
		}
	}
}

TEST(HashMap, TableGrowsAtThreeQuartersAndKeepsOrder) {
	const uint64_t base = Memory::get_mem_usage();
	{
		IntMap map;
		EXPECT_EQ(Memory::get_mem_usage(), base);
		map.insert(0, 0);
		EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(23, 1));
		for (int i = 1; i < 17; i++) {
			map.insert(i, i);
		}
		EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(23, 17));
		// Re-inserting a present key at the load limit never grows.
		map.insert(5, 50);
		EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(23, 17));
		map.insert(17, 17);
		EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(47, 18));
		EXPECT_TRUE(map._validate());

		std::vector<std::pair<int, int>> expected;
		for (int i = 0; i < 18; i++) {
			expected.emplace_back(i, i == 5 ? 50 : i);
		}
		EXPECT_EQ(items(map), expected);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(HashMap, HashZeroIsStoredAsOneAndCollidesWithOne) {
	FixedMap map;
	map.insert({ 1, 0 }, 10);
	map.insert({ 2, 1 }, 20);
	map.insert({ 3, 23 }, 30); // Same home slot as hash 0 in 23 slots.
	EXPECT_EQ(map.get({ 1, 0 }), 10);
	EXPECT_EQ(map.get({ 2, 1 }), 20);
	EXPECT_EQ(map.get({ 3, 23 }), 30);
	EXPECT_FALSE(map.has({ 4, 0 }));
	EXPECT_TRUE(map._validate());
	EXPECT_TRUE(map.erase({ 1, 0 }));
	EXPECT_EQ(map.get({ 2, 1 }), 20);
	EXPECT_EQ(map.get({ 3, 23 }), 30);
	EXPECT_TRUE(map._validate());
}

TEST(HashMap, FrontInsertPlacesOnlyNewKeysFirst) {
	IntMap map;
	map.insert(1, 1);
	map.insert(2, 2);
	map.insert(2, 22, true);
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 1 }, { 2, 22 } }));
	map.insert(3, 3, true);
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 3, 3 }, { 1, 1 }, { 2, 22 } }));
	map.insert(4, 4);
	EXPECT_EQ(items(map).back(), std::make_pair(4, 4));

	IntMap empty;
	empty.insert(9, 9, true);
	EXPECT_EQ(items(empty), (std::vector<std::pair<int, int>>{ { 9, 9 } }));
	EXPECT_TRUE(map._validate());
	EXPECT_TRUE(empty._validate());
}

TEST(HashMap, EraseOfAbsentKeysChangesNothing) {
	IntMap map;
	EXPECT_FALSE(map.erase(1)); // No storage.
	map.insert(1, 1);
	EXPECT_TRUE(map.erase(1));
	EXPECT_FALSE(map.erase(1)); // Empty, with storage.
	map.insert(2, 2);
	EXPECT_FALSE(map.erase(3));
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 2, 2 } }));
}

// Random operations on keys crowded into few home slots, checked against a
// plain model (a vector in insertion order), with the invariants walked after
// every change. Exercises Robin Hood displacement, wrap-around and backward
// shifts across growth.
TEST(HashMap, RandomOperationsMatchModel) {
	std::mt19937 rng(1234);
	FixedMap map;
	std::vector<std::pair<int, int>> model;
	auto model_find = [&](int id) {
		return std::find_if(model.begin(), model.end(), [&](const auto &p) { return p.first == id; });
	};
	auto key_of = [](int id) { return FixedHashKey{ id, uint32_t(id % 5) * 21 + 20 }; };

	for (int step = 0; step < 3000; step++) {
		const int id = int(rng() % 120);
		const int op = int(rng() % 4);
		if (op < 2) {
			map.insert(key_of(id), step);
			auto it = model_find(id);
			if (it == model.end()) {
				model.emplace_back(id, step);
			} else {
				it->second = step;
			}
		} else if (op == 2) {
			const bool erased = map.erase(key_of(id));
			auto it = model_find(id);
			ASSERT_EQ(erased, it != model.end());
			if (it != model.end()) {
				model.erase(it);
			}
		} else {
			const int *v = map.getptr(key_of(id));
			auto it = model_find(id);
			ASSERT_EQ(v != nullptr, it != model.end());
			if (v) {
				ASSERT_EQ(*v, it->second);
			}
		}
		ASSERT_TRUE(map._validate()) << "step " << step;
		ASSERT_EQ(map.size(), model.size());
	}
	std::vector<std::pair<int, int>> seen;
	for (const auto &E : map) {
		seen.emplace_back(E.key.id, E.value);
	}
	EXPECT_EQ(seen, model);
}

TEST(HashMap, PointersToValuesSurviveGrowthAndOtherErases) {
	IntMap map;
	map.insert(7, 70);
	int *seven = map.getptr(7);
	for (int i = 0; i < 500; i++) {
		map.insert(1000 + i, i);
	}
	for (int i = 0; i < 500; i += 2) {
		map.erase(1000 + i);
	}
	EXPECT_EQ(map.getptr(7), seven);
	EXPECT_EQ(*seven, 70);
}

TEST(HashMap, ClearKeepsTableSize) {
	const uint64_t base = Memory::get_mem_usage();
	IntMap map;
	for (int i = 0; i < 30; i++) {
		map.insert(i, i);
	}
	map.clear();
	EXPECT_TRUE(map.is_empty());
	EXPECT_EQ(map.begin(), map.end());
	EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(47, 0));
	for (int i = 0; i < 30; i++) {
		map.insert(100 + i, i);
	}
	EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(47, 30));
	EXPECT_FALSE(map.has(0));
	EXPECT_TRUE(map._validate());
}

TEST(HashMap, ReserveChoosesTheSmallestPrimeThatFits) {
	struct Case {
		uint32_t request;
		uint32_t slots;
	};
	for (const Case &c : { Case{ 0, 23 }, Case{ 10, 23 }, Case{ 23, 23 }, Case{ 24, 47 }, Case{ 100, 193 } }) {
		SCOPED_TRACE(c.request);
		const uint64_t base = Memory::get_mem_usage();
		IntMap map;
		map.reserve(c.request);
		EXPECT_EQ(Memory::get_mem_usage(), base); // Nothing until the first insertion.
		map.insert(1, 1);
		EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(c.slots, 1));
	}
}

TEST(HashMap, ReserveWithStorageReplacesEntriesAndKeepsOrder) {
	const uint64_t base = Memory::get_mem_usage();
	IntMap map;
	for (int i = 0; i < 10; i++) {
		map.insert(i * 7, i);
	}
	const auto before = items(map);
	map.reserve(100);
	EXPECT_EQ(Memory::get_mem_usage() - base, int_map_bytes(193, 10));
	EXPECT_EQ(items(map), before);
	EXPECT_TRUE(map._validate());
}

TEST(HashMap, ReserveReportsImpossibleAndSuspiciousRequests) {
	IntMap map;
	for (int i = 0; i < 20; i++) {
		map.insert(i, i);
	}
	{
		ErrorCapture errors;
		map.reserve(UINT32_MAX);
		EXPECT_TRUE(errors.contains("Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true."));
	}
	const char *warning = "reserve() called with a capacity smaller than the current size. This is likely a mistake.";
	{
		ErrorCapture errors;
		map.reserve(5);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	OS::get_singleton()->set_verbose_stdout(true);
	{
		ErrorCapture errors;
		map.reserve(5);
		EXPECT_TRUE(errors.contains(std::string("WARNING: ") + warning));
	}
	OS::get_singleton()->set_verbose_stdout(false);
	EXPECT_EQ(map.size(), 20u);
	EXPECT_TRUE(map._validate());
}

TEST(HashMap, ReplaceKey) {
	IntMap map;
	{
		ErrorCapture errors;
		EXPECT_FALSE(map.replace_key(1, 2));
		EXPECT_TRUE(errors.contains("Condition \"_elements == nullptr || _size == 0\" is true. Returning: false"));
	}
	map.insert(1, 10);
	map.insert(2, 20);
	map.insert(3, 30);

	EXPECT_TRUE(map.replace_key(5, 5)); // Equal keys: true, even when absent.
	EXPECT_TRUE(map.replace_key(2, 2));
	{
		ErrorCapture errors;
		EXPECT_FALSE(map.replace_key(1, 3));
		EXPECT_TRUE(errors.contains("Condition \"_lookup_idx_unchecked(p_new_key, new_hash, idx)\" is true. Returning: false"));
	}
	{
		ErrorCapture errors;
		EXPECT_FALSE(map.replace_key(9, 8));
		EXPECT_TRUE(errors.contains("Condition \"!_lookup_idx(p_old_key, idx)\" is true. Returning: false"));
	}
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 10 }, { 2, 20 }, { 3, 30 } }));

	EXPECT_TRUE(map.replace_key(2, 42));
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 10 }, { 42, 20 }, { 3, 30 } }));
	EXPECT_FALSE(map.has(2));
	EXPECT_EQ(map.get(42), 20);
	EXPECT_TRUE(map._validate());
}

TEST(HashMap, CopyKeepsOrderAndSelfAssignmentChangesNothing) {
	IntMap map;
	for (int i = 20; i > 0; i--) {
		map.insert(i, i * 2);
	}
	map.erase(10);
	IntMap copy(map);
	EXPECT_EQ(items(copy), items(map));
	EXPECT_TRUE(copy._validate());

	IntMap assigned;
	assigned.insert(99, 99);
	assigned = map;
	EXPECT_EQ(items(assigned), items(map));
	EXPECT_FALSE(assigned.has(99));

	IntMap &alias = map;
	map = alias;
	EXPECT_EQ(items(map), items(copy));

	IntMap empty;
	IntMap empty_copy(empty);
	EXPECT_TRUE(empty_copy.is_empty());
	assigned = empty;
	EXPECT_TRUE(assigned.is_empty());
	EXPECT_TRUE(assigned._validate());
}

TEST(HashMap, TextKeys) {
	HashMap<TextKey, int, TextKeyHasher> map;
	map.insert("alpha", 1);
	map.insert("beta", 2);
	map["gamma"] = 3;
	EXPECT_EQ(map.get("beta"), 2);
	EXPECT_EQ(map["gamma"], 3);
	EXPECT_FALSE(map.has("delta"));
	EXPECT_TRUE(map.replace_key("alpha", "omega"));
	EXPECT_EQ(map.get("omega"), 1);
	EXPECT_EQ(std::string(map.begin()->key.text), "omega");
}

// A tree whose children live in the map's own values: assigning a child's
// children to the parent's must copy them before the parent's old entries
// (which hold the source) are destroyed.
struct TreeNode {
	int tag = 0;
	HashMap<int, TreeNode> children;
};

TEST(HashMap, AssignmentFromInsideTheTargetCopiesBeforeDestroying) {
	TreeNode root;
	root.children[1].tag = 1;
	root.children[1].children[10].tag = 10;
	root.children[1].children[11].tag = 11;
	root.children[1].children[11].children[110].tag = 110;
	root.children[2].tag = 2;

	root.children = root.children[1].children;

	ASSERT_EQ(root.children.size(), 2u);
	EXPECT_EQ(root.children[10].tag, 10);
	EXPECT_EQ(root.children[11].tag, 11);
	EXPECT_EQ(root.children[11].children[110].tag, 110);
	EXPECT_FALSE(root.children.has(1));
	EXPECT_TRUE(root.children._validate());
}

TEST(HashMap, IndexingInsertsDefaultAtTheBack) {
	IntMap map;
	map.insert(1, 1);
	int &v = map[2];
	EXPECT_EQ(v, 0);
	v = 5;
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 1 }, { 2, 5 } }));
	const IntMap &c = map;
	EXPECT_EQ(c[2], 5);
}

TEST(HashMap, PagedEntryAllocator) {
	using Entry = HashMapEntry<int, int>;
	HashMap<int, int, HashMapDefaultHasher, HashMapDefaultComparator<int>, PagedAllocator<Entry>> map;
	for (int i = 0; i < 100; i++) {
		map.insert(i, i);
	}
	for (int i = 0; i < 100; i += 3) {
		map.erase(i);
	}
	map.insert(1000, 1);
	EXPECT_EQ(map.size(), 100u - 34u + 1u);
	EXPECT_EQ(map.get(1000), 1);
	EXPECT_TRUE(map._validate());
	ErrorCapture errors;
	map.clear();
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(HashMapDeathTest, MissingKeyStopsTheProgram) {
	IntMap map;
	map.insert(1, 1);
	const IntMap &c = map;
	// With a message, the report line prints the message.
	EXPECT_DEATH(map.get(2), "HashMap key not found.\n.*at: get \\(core/templates/hash_map");
	EXPECT_DEATH(c.get(2), "HashMap key not found.");
	EXPECT_DEATH(c[2], "FATAL: Condition \"!exists\" is true.");
	IntMap empty;
	EXPECT_DEATH(empty.get(0), "HashMap key not found.");
}

} // namespace
