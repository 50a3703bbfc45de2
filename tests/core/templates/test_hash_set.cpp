#include "core/templates/hash_set.h"

#include "tests/support/test_hash_keys.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

template <typename S>
auto keys_of(const S &p_set) {
	std::vector<std::decay_t<decltype(*p_set.begin())>> r;
	for (const auto &k : p_set) {
		r.push_back(k);
	}
	return r;
}

// Bytes an int set holds in Memory: three 32-bit words and one key per slot.
uint64_t int_set_bytes(uint32_t p_slots) {
	return uint64_t(p_slots) * (3 * sizeof(uint32_t) + sizeof(int));
}

TEST(HashSet, InsertHasAndIterateInInsertionOrder) {
	HashSet<int> set;
	EXPECT_TRUE(set.is_empty());
	for (int k : { 4, 1, 3, 2 }) {
		EXPECT_TRUE(bool(set.insert(k)));
	}
	EXPECT_EQ(set.size(), 4u);
	EXPECT_TRUE(set.has(3));
	EXPECT_FALSE(set.has(5));
	EXPECT_EQ(keys_of(set), (std::vector<int>{ 4, 1, 3, 2 }));
	EXPECT_TRUE(set._validate());
}

TEST(HashSet, EraseMovesTheLastKeyIntoTheHole) {
	HashSet<TextKey, TextKeyHasher> set;
	for (const char *k : { "a", "b", "c", "d" }) {
		set.insert(k);
	}
	EXPECT_TRUE(set.erase("b"));
	auto order = [&] {
		std::vector<std::string> r;
		for (const TextKey &k : set) {
			r.push_back(k.text);
		}
		return r;
	};
	EXPECT_EQ(order(), (std::vector<std::string>{ "a", "d", "c" }));
	EXPECT_TRUE(set.erase("c"));
	EXPECT_EQ(order(), (std::vector<std::string>{ "a", "d" }));
	EXPECT_FALSE(set.erase("b"));
	EXPECT_TRUE(set.has("d"));
	EXPECT_TRUE(set._validate());
}

TEST(HashSet, InsertingAPresentKeyChangesNothing) {
	const uint64_t base = Memory::get_mem_usage();
	HashSet<int> set;
	for (int i = 0; i < 17; i++) {
		set.insert(i * 3);
	}
	const uint64_t used = Memory::get_mem_usage();
	auto it = set.insert(6);
	EXPECT_EQ(*it, 6);
	EXPECT_EQ(it, ++(++set.begin()));
	EXPECT_EQ(set.size(), 17u);
	EXPECT_EQ(Memory::get_mem_usage(), used);
	EXPECT_EQ(used - base, int_set_bytes(23));
}

TEST(HashSet, GrowthKeepsKeyIndices) {
	const uint64_t base = Memory::get_mem_usage();
	HashSet<int> set;
	std::vector<int> expected;
	for (int i = 0; i < 18; i++) {
		set.insert(100 - i);
		expected.push_back(100 - i);
	}
	EXPECT_EQ(Memory::get_mem_usage() - base, int_set_bytes(47));
	EXPECT_EQ(keys_of(set), expected);
	EXPECT_TRUE(set._validate());

	set.clear();
	EXPECT_TRUE(set.is_empty());
	for (int i = 0; i < 30; i++) {
		set.insert(i);
	}
	EXPECT_EQ(Memory::get_mem_usage() - base, int_set_bytes(47));
	EXPECT_TRUE(set._validate());
}

TEST(HashSet, HashZeroIsStoredAsOne) {
	HashSet<FixedHashKey, FixedHashKeyHasher> set;
	set.insert({ 1, 0 });
	set.insert({ 2, 1 });
	set.insert({ 3, 24 });
	EXPECT_TRUE(set.has({ 1, 0 }));
	EXPECT_TRUE(set.has({ 2, 1 }));
	EXPECT_TRUE(set.has({ 3, 24 }));
	EXPECT_FALSE(set.has({ 4, 1 }));
	EXPECT_TRUE(set.erase({ 2, 1 }));
	EXPECT_TRUE(set.has({ 3, 24 }));
	EXPECT_TRUE(set._validate());
}

TEST(HashSet, EraseWithoutStorageOrKey) {
	HashSet<int> set;
	EXPECT_FALSE(set.erase(1));
	set.insert(1);
	EXPECT_FALSE(set.erase(2));
	EXPECT_TRUE(set.erase(1));
	EXPECT_FALSE(set.erase(1));
	EXPECT_EQ(set.begin(), set.end());
}

TEST(HashSet, RandomOperationsMatchModel) {
	std::mt19937 rng(99);
	HashSet<FixedHashKey, FixedHashKeyHasher> set;
	std::vector<int> model; // Key ids in iteration order.
	auto key_of = [](int id) { return FixedHashKey{ id, uint32_t(id % 6) * 17 }; };
	for (int step = 0; step < 3000; step++) {
		const int id = int(rng() % 100);
		auto it = std::find(model.begin(), model.end(), id);
		switch (rng() % 3) {
			case 0:
			case 1:
				set.insert(key_of(id));
				if (it == model.end()) {
					model.push_back(id);
				}
				break;
			default:
				ASSERT_EQ(set.erase(key_of(id)), it != model.end());
				if (it != model.end()) {
					*it = model.back();
					model.pop_back();
				}
				break;
		}
		ASSERT_TRUE(set._validate()) << "step " << step;
	}
	std::vector<int> seen;
	for (const FixedHashKey &k : set) {
		seen.push_back(k.id);
	}
	EXPECT_EQ(seen, model);
}

TEST(HashSet, Reserve) {
	const uint64_t base = Memory::get_mem_usage();
	{
		HashSet<int> set;
		set.reserve(100);
		EXPECT_EQ(Memory::get_mem_usage(), base);
		set.insert(1);
		EXPECT_EQ(Memory::get_mem_usage() - base, int_set_bytes(193));
	}
	{
		HashSet<int> set;
		for (int i = 0; i < 10; i++) {
			set.insert(i);
		}
		set.reserve(50);
		EXPECT_EQ(Memory::get_mem_usage() - base, int_set_bytes(97));
		EXPECT_EQ(keys_of(set), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
		EXPECT_TRUE(set._validate());

		ErrorCapture errors;
		set.reserve(UINT32_MAX);
		EXPECT_TRUE(errors.contains("Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true."));
		EXPECT_EQ(set.size(), 10u);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(HashSet, CopyKeepsTableSizeAndSlots) {
	const uint64_t base = Memory::get_mem_usage();
	{
		HashSet<int> set;
		for (int i = 0; i < 18; i++) {
			set.insert(i * 7);
		}
		set.erase(14);
		const uint64_t one = Memory::get_mem_usage() - base;
		ASSERT_EQ(one, int_set_bytes(47));
		HashSet<int> copy(set);
		EXPECT_EQ(Memory::get_mem_usage() - base, 2 * one);
		EXPECT_EQ(keys_of(copy), keys_of(set));
		EXPECT_TRUE(copy._validate());

		// Filling the copy to the same load limit as the source never grows it.
		for (int i = 100; copy.size() < 35; i++) {
			copy.insert(i);
		}
		EXPECT_EQ(Memory::get_mem_usage() - base, 2 * one);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(HashSet, CopyAndAssignment) {
	HashSet<TextKey, TextKeyHasher> set;
	for (const char *k : { "x", "y", "z", "w" }) {
		set.insert(k);
	}
	set.erase("y");
	HashSet<TextKey, TextKeyHasher> copy(set);
	EXPECT_EQ(keys_of(copy), keys_of(set));
	EXPECT_TRUE(copy._validate());

	HashSet<TextKey, TextKeyHasher> assigned;
	assigned.insert("other");
	assigned = set;
	EXPECT_EQ(keys_of(assigned), keys_of(set));
	EXPECT_FALSE(assigned.has("other"));

	auto &alias = set;
	set = alias;
	EXPECT_EQ(keys_of(set), keys_of(copy));

	HashSet<TextKey, TextKeyHasher> empty;
	assigned = empty;
	EXPECT_TRUE(assigned.is_empty());
	EXPECT_FALSE(assigned.has("x"));
	assigned.insert("again");
	EXPECT_TRUE(assigned._validate());
}

} // namespace
