#include "core/templates/a_hash_map.h"

#include "tests/support/test_hash_keys.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using IntMap = AHashMap<int, int>;

template <typename M>
std::vector<std::pair<int, int>> items(const M &p_map) {
	std::vector<std::pair<int, int>> r;
	for (const auto &E : p_map) {
		r.emplace_back(E.key, E.value);
	}
	return r;
}

TEST(AHashMap, InsertGetAndIndexAccess) {
	IntMap map;
	map.insert(5, 50);
	map.insert(3, 30);
	map.insert(9, 90);
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(map.get(3), 30);
	EXPECT_EQ(*map.getptr(9), 90);
	EXPECT_EQ(map.getptr(4), nullptr);
	EXPECT_TRUE(map.has(5));
	EXPECT_EQ(map.get_index(9), 2);
	EXPECT_EQ(map.get_index(4), -1);
	EXPECT_EQ(map.get_by_index(1).key, 3);
	EXPECT_EQ(map.ptr()[0].value, 50);
	EXPECT_EQ(map.find(3)->value, 30);
	EXPECT_FALSE(bool(map.find(4)));
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 5, 50 }, { 3, 30 }, { 9, 90 } }));

	// Over an existing key only the value changes.
	map.insert(3, 31);
	EXPECT_EQ(map.get_index(3), 1);
	EXPECT_EQ(map.size(), 3u);
	map[7] = 70;
	EXPECT_EQ(map.get_index(7), 3);
	EXPECT_TRUE(map._validate());
}

TEST(AHashMap, CapacityGrowsWhenThePairArrayIsFull) {
	struct Case {
		uint32_t pairs;
		uint32_t capacity;
	};
	for (const Case &c : { Case{ 0, 16 }, Case{ 12, 16 }, Case{ 13, 32 }, Case{ 24, 32 }, Case{ 25, 64 }, Case{ 97, 256 } }) {
		SCOPED_TRACE(c.pairs);
		IntMap map;
		for (uint32_t i = 0; i < c.pairs; i++) {
			map.insert(int(i), int(i));
		}
		EXPECT_EQ(map.get_capacity(), c.capacity);
		EXPECT_EQ(map.size(), c.pairs);
		EXPECT_TRUE(map._validate());
	}
}

TEST(AHashMap, ReserveRoundsToPowersOfTwo) {
	const uint64_t base = Memory::get_mem_usage();
	IntMap map;
	map.reserve(5);
	EXPECT_EQ(map.get_capacity(), 8u);
	map.reserve(0); // Without storage it may shrink.
	EXPECT_EQ(map.get_capacity(), 4u);
	map.reserve(16);
	EXPECT_EQ(Memory::get_mem_usage(), base);
	map.insert(1, 1);
	EXPECT_EQ(Memory::get_mem_usage() - base, 16 * sizeof(HashMapMetaSlot) + 12 * sizeof(KeyValuePair<int, int>));
	map.reserve(16);
	EXPECT_EQ(map.get_capacity(), 16u);
	map.reserve(17);
	EXPECT_EQ(map.get_capacity(), 32u);
	EXPECT_EQ(map.get(1), 1);
	EXPECT_TRUE(map._validate());

	IntMap sized(100);
	EXPECT_EQ(sized.get_capacity(), 128u);
	{
		ErrorCapture errors;
		map.reserve(UINT32_MAX);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(map.get_capacity(), 32u);
	}
}

TEST(AHashMap, ReserveBelowSizeWarnsOnlyWhenVerbose) {
	IntMap map;
	for (int i = 0; i < 5; i++) {
		map.insert(i, i);
	}
	const char *warning = "WARNING: reserve() called with a capacity smaller than the current size. This is likely a mistake.";
	{
		ErrorCapture errors;
		map.reserve(2);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	OS::get_singleton()->set_verbose_stdout(true);
	{
		ErrorCapture errors;
		map.reserve(2);
		EXPECT_TRUE(errors.contains(warning));
	}
	OS::get_singleton()->set_verbose_stdout(false);
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_EQ(map.size(), 5u);
}

TEST(AHashMap, HashZeroIsStoredAsOne) {
	AHashMap<FixedHashKey, int, FixedHashKeyHasher> map;
	map.insert({ 1, 0 }, 1);
	map.insert({ 2, 1 }, 2);
	map.insert({ 3, 16 }, 3);
	EXPECT_EQ(map.get({ 1, 0 }), 1);
	EXPECT_EQ(map.get({ 2, 1 }), 2);
	EXPECT_EQ(map.get({ 3, 16 }), 3);
	EXPECT_TRUE(map.erase({ 2, 1 }));
	EXPECT_EQ(map.get({ 1, 0 }), 1);
	EXPECT_EQ(map.get({ 3, 16 }), 3);
	EXPECT_TRUE(map._validate());
}

TEST(AHashMap, EraseMovesTheLastPairIntoTheHole) {
	IntMap map;
	map.insert(1, 10);
	map.insert(2, 20);
	map.insert(3, 30);
	EXPECT_TRUE(map.erase(3)); // The last pair: nothing moves.
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 10 }, { 2, 20 } }));
	map.insert(3, 30);
	EXPECT_TRUE(map.erase(1));
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 3, 30 }, { 2, 20 } }));
	EXPECT_EQ(map.get_index(3), 0);
	EXPECT_FALSE(map.erase(1));
	EXPECT_TRUE(map._validate());

	EXPECT_FALSE(map.erase_by_index(2));
	EXPECT_TRUE(map.erase_by_index(0));
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 2, 20 } }));
	map.erase(map.end());
	map.erase(map.begin());
	EXPECT_TRUE(map.is_empty());

	IntMap no_storage;
	EXPECT_FALSE(no_storage.erase(1));
	EXPECT_FALSE(no_storage.erase_by_index(0));
}

TEST(AHashMap, RandomOperationsMatchModel) {
	std::mt19937 rng(4321);
	AHashMap<FixedHashKey, int, FixedHashKeyHasher> map;
	std::vector<std::pair<int, int>> model; // Pairs in index order.
	auto key_of = [](int id) { return FixedHashKey{ id, uint32_t(id % 7) * 9 + 3 }; };
	for (int step = 0; step < 4000; step++) {
		const int id = int(rng() % 150);
		auto it = std::find_if(model.begin(), model.end(), [&](const auto &p) { return p.first == id; });
		switch (rng() % 4) {
			case 0:
			case 1:
				map.insert(key_of(id), step);
				if (it == model.end()) {
					model.emplace_back(id, step);
				} else {
					it->second = step;
				}
				break;
			case 2:
				ASSERT_EQ(map.erase(key_of(id)), it != model.end());
				if (it != model.end()) {
					*it = model.back();
					model.pop_back();
				}
				break;
			default:
				if (it != model.end()) {
					ASSERT_EQ(map.get(key_of(id)), it->second);
					ASSERT_EQ(map.get_index(key_of(id)), it - model.begin());
				} else {
					ASSERT_FALSE(map.has(key_of(id)));
				}
				break;
		}
		ASSERT_TRUE(map._validate()) << "step " << step;
	}
	std::vector<std::pair<int, int>> seen;
	for (const auto &E : map) {
		seen.emplace_back(E.key.id, E.value);
	}
	EXPECT_EQ(seen, model);
}

TEST(AHashMap, ReplaceKey) {
	IntMap map;
	{
		ErrorCapture errors;
		EXPECT_FALSE(map.replace_key(1, 2));
		EXPECT_TRUE(errors.contains("Condition \"!_lookup_idx(p_old_key, element_idx, meta_idx)\" is true. Returning: false"));
	}
	map.insert(1, 10);
	map.insert(2, 20);
	map.insert(3, 30);
	EXPECT_TRUE(map.replace_key(8, 8)); // Equal keys: true, even when absent.
	{
		ErrorCapture errors;
		EXPECT_FALSE(map.replace_key(1, 2));
		EXPECT_TRUE(errors.contains("Condition \"_lookup_idx(p_new_key, element_idx, meta_idx)\" is true. Returning: false"));
	}
	{
		ErrorCapture errors;
		EXPECT_FALSE(map.replace_key(4, 5));
		EXPECT_TRUE(errors.contains("Condition \"!_lookup_idx(p_old_key, element_idx, meta_idx)\" is true. Returning: false"));
	}
	EXPECT_TRUE(map.replace_key(2, 200));
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 10 }, { 200, 20 }, { 3, 30 } }));
	EXPECT_FALSE(map.has(2));
	EXPECT_TRUE(map._validate());
}

TEST(AHashMap, InsertAbsentOfAPresentKeyIsRefused) {
	IntMap map;
	map.insert_absent(1, 10);
	map.insert_absent(2, 20);
	ErrorCapture errors;
	auto it = map.insert_absent(1, 99);
	EXPECT_TRUE(errors.contains("insert_absent() called with a key that is already present."));
	EXPECT_EQ(it->key, 1);
	EXPECT_EQ(it->value, 10);
	EXPECT_EQ(map.size(), 2u);
	EXPECT_TRUE(map.erase(1));
	EXPECT_FALSE(map.has(1)); // No second pair was left behind.
	EXPECT_TRUE(map._validate());
}

// The value handed to insert lives in one of the map's own pairs, and the
// insertion has to grow (and so move) the pair array.
TEST(AHashMap, InsertOfOwnValueWhileGrowing) {
	AHashMap<int, TextKey> map;
	for (int i = 0; i < 12; i++) {
		map.insert(i, TextKey(std::to_string(i).c_str()));
	}
	ASSERT_EQ(map.get_capacity(), 16u);
	map.insert(100, map.get(7));
	EXPECT_EQ(map.get_capacity(), 32u);
	EXPECT_STREQ(map.get(100).text, "7");
	map.insert(200, TextKey("y"));
	for (int i = 13; i < 23; i++) {
		map.insert(i, TextKey("x"));
	}
	ASSERT_EQ(map.size(), 24u);
	map.insert_absent(300, map.get_by_index(0).value);
	EXPECT_EQ(map.get_capacity(), 64u);
	EXPECT_STREQ(map.get(300).text, "0");
	EXPECT_TRUE(map._validate());
}

TEST(AHashMap, IteratorsStepBothWays) {
	IntMap map;
	EXPECT_FALSE(bool(map.last()));
	EXPECT_EQ(map.begin(), map.end());
	map.insert(1, 1);
	map.insert(2, 2);
	map.insert(3, 3);
	std::vector<int> backwards;
	for (auto it = map.last(); it; --it) {
		backwards.push_back(it->key);
	}
	EXPECT_EQ(backwards, (std::vector<int>{ 3, 2, 1 }));
	auto it = map.begin();
	--it;
	EXPECT_EQ(it, map.end());

	map.clear();
	EXPECT_FALSE(bool(map.last()));
	EXPECT_NE(map.last(), map.end()); // With storage, end is a real position.
}

TEST(AHashMap, ClearKeepsStorageAndResetFreesIt) {
	const uint64_t base = Memory::get_mem_usage();
	IntMap map;
	for (int i = 0; i < 20; i++) {
		map.insert(i, i);
	}
	const uint64_t used = Memory::get_mem_usage();
	const auto *pairs = map.ptr();
	map.clear();
	EXPECT_TRUE(map.is_empty());
	EXPECT_EQ(map.get_capacity(), 32u);
	for (int i = 0; i < 20; i++) {
		map.insert(i + 50, i);
	}
	EXPECT_EQ(map.ptr(), pairs);
	EXPECT_EQ(Memory::get_mem_usage(), used);
	map.reset();
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_EQ(map.ptr(), nullptr);
	map.insert(1, 1);
	EXPECT_EQ(map.get(1), 1);
}

TEST(AHashMap, CopyMoveAndAssignment) {
	AHashMap<TextKey, int, TextKeyHasher> map;
	for (int i = 0; i < 30; i++) {
		map.insert(std::to_string(i).c_str(), i);
	}
	map.erase("3");
	auto texts = [](const auto &m) {
		std::vector<std::pair<std::string, int>> r;
		for (const auto &E : m) {
			r.emplace_back(E.key.text, E.value);
		}
		return r;
	};

	AHashMap<TextKey, int, TextKeyHasher> copy(map);
	EXPECT_EQ(texts(copy), texts(map));
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	EXPECT_TRUE(copy._validate());

	AHashMap<TextKey, int, TextKeyHasher> assigned;
	assigned.insert("other", 1);
	assigned = map;
	EXPECT_EQ(texts(assigned), texts(map));
	EXPECT_FALSE(assigned.has("other"));
	auto &alias = assigned;
	assigned = alias;
	EXPECT_EQ(texts(assigned), texts(map));

	AHashMap<TextKey, int, TextKeyHasher> moved(std::move(map));
	EXPECT_EQ(texts(moved), texts(copy));
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), 1u);
	EXPECT_EQ(map.ptr(), nullptr);
	map.insert("a", 1); // A moved-from map accepts pairs again.
	EXPECT_EQ(map.get_capacity(), 1u);
	map.insert("b", 2);
	EXPECT_EQ(map.get_capacity(), 4u);
	EXPECT_EQ(map.get("a"), 1);
	EXPECT_TRUE(map._validate());

	IntMap reserved;
	reserved.reserve(128);
	IntMap reserved_copy(reserved);
	EXPECT_EQ(reserved_copy.get_capacity(), 128u);
	EXPECT_EQ(reserved_copy.ptr(), nullptr);
}

TEST(AHashMap, InitializerListKeepsFirstPositionOfDuplicates) {
	IntMap map{ { 1, 10 }, { 2, 20 }, { 1, 11 }, { 3, 30 } };
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 1, 11 }, { 2, 20 }, { 3, 30 } }));
	EXPECT_EQ(map.get_capacity(), 4u);
}

struct ANode {
	int tag = 0;
	AHashMap<int, ANode> children;
};

TEST(AHashMap, AssignmentFromInsideTheTarget) {
	ANode root;
	root.children[1].tag = 1;
	root.children[1].children[10].tag = 10;
	root.children[1].children[11].children[110].tag = 110;
	root.children[2].tag = 2;

	root.children = root.children[1].children;

	ASSERT_EQ(root.children.size(), 2u);
	EXPECT_EQ(root.children[10].tag, 10);
	EXPECT_EQ(root.children[11].children[110].tag, 110);
	EXPECT_FALSE(root.children.has(1));
}

TEST(AHashMapDeathTest, MissingKeyAndBadIndexStopTheProgram) {
	IntMap map;
	map.insert(1, 1);
	map.insert(2, 2);
	map.insert(3, 3);
	const IntMap &c = map;
	EXPECT_DEATH(map.get(9), "AHashMap key not found.\n.*at: get \\(core/templates/a_hash_map");
	EXPECT_DEATH(c.get(9), "AHashMap key not found.");
	EXPECT_DEATH(c[9], "FATAL: Condition \"!exists\" is true.");
	EXPECT_DEATH(map.get_by_index(7), "FATAL: Index p_index = 7 is out of bounds \\(_size = 3\\).");
	IntMap empty;
	EXPECT_DEATH(empty.get(0), "AHashMap key not found.");
}

} // namespace
