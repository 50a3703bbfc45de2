#include "core/templates/rb_map.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Built during static initialisation, possibly before anything else in the
// engine: relies on the shared nil sentinel being constant-initialised.
RBMap<int, int> g_early_map;
static const bool g_early_filled = [] {
	for (int i = 0; i < 10; i++) {
		g_early_map.insert(i, i * i);
	}
	return true;
}();

namespace {

using IntMap = RBMap<int, int>;

std::vector<std::pair<int, int>> contents(const IntMap &p_map) {
	std::vector<std::pair<int, int>> out;
	for (const IntMap::Element *e = p_map.front(); e; e = e->next()) {
		out.emplace_back(e->key(), e->value());
	}
	return out;
}

std::vector<int> keys_backwards(const IntMap &p_map) {
	const IntMap::Element *last = p_map.front();
	while (last && last->next()) {
		last = last->next();
	}
	std::vector<int> out;
	for (const IntMap::Element *e = last; e; e = e->prev()) {
		out.push_back(e->key());
	}
	return out;
}

TEST(RBMap, InsertFindIterate) {
	IntMap m;
	m.insert(2, 20);
	m.insert(1, 10);
	m.insert(3, 30);
	ASSERT_TRUE(m._validate());
	EXPECT_EQ(m.size(), 3);
	ASSERT_NE(m.find(2), nullptr);
	EXPECT_EQ(m.find(2)->value(), 20);
	EXPECT_TRUE(m.has(3));
	EXPECT_FALSE(m.has(4));
	EXPECT_EQ(contents(m), (std::vector<std::pair<int, int>> { { 1, 10 }, { 2, 20 }, { 3, 30 } }));
	EXPECT_EQ(keys_backwards(m), (std::vector<int> { 3, 2, 1 }));
}

TEST(RBMap, FreshMapOwnsNothing) {
	const uint64_t base = Memory::get_mem_usage();
	ErrorCapture errors;
	{
		IntMap m;
		EXPECT_EQ(m.find(1), nullptr);
		EXPECT_EQ(m.size(), 0);
		EXPECT_TRUE(m.is_empty());
		EXPECT_EQ(m.front(), nullptr);
		EXPECT_FALSE(m.erase(1));
		m.clear();
		EXPECT_TRUE(m._validate());
		EXPECT_EQ(Memory::get_mem_usage(), base);
	}
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(RBMap, ErasingLastElementReleasesEverything) {
	const uint64_t base = Memory::get_mem_usage();
	IntMap m;
	m.insert(5, 1);
	EXPECT_GT(Memory::get_mem_usage(), base);
	EXPECT_TRUE(m.erase(5));
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_EQ(m.front(), nullptr);
	EXPECT_TRUE(m._validate());

	m.insert(1, 1);
	m.insert(2, 2);
	m.clear();
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_TRUE(m._validate());
}

TEST(RBMap, InsertingPresentKeyReplacesValueInPlace) {
	IntMap m;
	m.insert(1, 10);
	IntMap::Element *two = m.insert(2, 20);
	m.insert(3, 30);
	EXPECT_EQ(m.insert(2, 99), two);
	EXPECT_EQ(two->value(), 99);
	EXPECT_EQ(m.size(), 3);
	EXPECT_EQ(contents(m), (std::vector<std::pair<int, int>> { { 1, 10 }, { 2, 99 }, { 3, 30 } }));
}

TEST(RBMap, SubscriptInsertsDefaultValue) {
	RBMap<std::string, std::string> m;
	const std::string x(1, 'x');
	m["b"] = x;
	EXPECT_EQ(m.size(), 1);
	EXPECT_EQ(m["a"], "");
	EXPECT_EQ(m.size(), 2);
	EXPECT_EQ(m["b"], "x");
	EXPECT_EQ(m.size(), 2);
	const RBMap<std::string, std::string> &cm = m;
	EXPECT_EQ(cm["b"], "x");
	EXPECT_EQ(m.front()->key(), "a");
}

TEST(RBMap, MonotonicInsertionStaysBalanced) {
	struct Case {
		const char *name;
		bool rising;
	};
	for (const Case c : { Case { "rising", true }, Case { "falling", false } }) {
		SCOPED_TRACE(c.name);
		IntMap m;
		for (int i = 1; i <= 1000; i++) {
			const int key = c.rising ? i : 1001 - i;
			m.insert(key, -key);
			ASSERT_TRUE(m._validate());
		}
		EXPECT_EQ(m.size(), 1000);
		int expected = 1;
		for (const IntMap::Element *e = m.front(); e; e = e->next()) {
			ASSERT_EQ(e->key(), expected);
			ASSERT_EQ(e->value(), -expected);
			expected++;
		}
		EXPECT_EQ(expected, 1001);
	}
}

// Erases every key of a small full tree in turn: this reaches the tree root,
// leaves, one-child and two-children nodes, and every fix-up case.
TEST(RBMap, EraseAnyPositionKeepsRulesAndOtherHandles) {
	for (int erased = 1; erased <= 31; erased++) {
		SCOPED_TRACE(erased);
		ErrorCapture errors;
		IntMap m;
		std::map<int, IntMap::Element *> handles;
		for (int i = 1; i <= 31; i++) {
			handles[i] = m.insert(i, i * 10);
		}
		// A few erasures first so the shape is not a perfect tree.
		for (int k : { 4, 17, 30 }) {
			if (k != erased) {
				m.erase(k);
				handles.erase(k);
			}
		}
		ASSERT_TRUE(m.erase(erased));
		handles.erase(erased);
		ASSERT_TRUE(m._validate());
		EXPECT_EQ(m.size(), static_cast<int>(handles.size()));
		for (const auto &[key, element] : handles) {
			ASSERT_EQ(m.find(key), element);
			ASSERT_EQ(element->key(), key);
			ASSERT_EQ(element->value(), key * 10);
		}
		std::vector<int> expected_keys;
		for (const auto &kv : handles) {
			expected_keys.push_back(kv.first);
		}
		std::vector<int> walked;
		for (const IntMap::Element *e = m.front(); e; e = e->next()) {
			walked.push_back(e->key());
		}
		EXPECT_EQ(walked, expected_keys);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

TEST(RBMap, RandomOperationsMatchStdMap) {
	std::mt19937 rng(1234);
	std::uniform_int_distribution<int> key(0, 300);
	std::uniform_int_distribution<int> op(0, 9);
	IntMap m;
	std::map<int, int> expect;
	const uint64_t base = Memory::get_mem_usage();
	for (int step = 0; step < 6000; step++) {
		const int k = key(rng);
		switch (op(rng)) {
			case 0:
			case 1:
			case 2:
			case 3:
				m.insert(k, step);
				expect[k] = step;
				break;
			case 4:
				m[k] += 1;
				expect[k] += 1;
				break;
			default:
				EXPECT_EQ(m.erase(k), expect.erase(k) == 1);
				break;
		}
		ASSERT_TRUE(m._validate()) << "step " << step;
		ASSERT_EQ(m.size(), static_cast<int>(expect.size()));
	}
	std::vector<std::pair<int, int>> expected(expect.begin(), expect.end());
	EXPECT_EQ(contents(m), expected);
	m.clear();
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

// Every tree shares the nil sentinel; maps owned by different threads must
// never write it, or they would race through it.
TEST(RBMapThreads, SeparateMapsShareOnlyTheNilSentinel) {
	std::vector<std::thread> threads;
	std::vector<int> valid(4, 0);
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([t, &valid]() {
			std::mt19937 rng(77 + t);
			IntMap m;
			std::map<int, int> expect;
			for (int step = 0; step < 4000; step++) {
				const int k = int(rng() % 200);
				if (rng() % 3 != 0) {
					m.insert(k, step);
					expect[k] = step;
				} else {
					m.erase(k);
					expect.erase(k);
				}
			}
			std::vector<std::pair<int, int>> expected(expect.begin(), expect.end());
			valid[t] = contents(m) == expected && m._validate();
			while (!m.is_empty()) {
				m.erase(m.front()->key());
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(valid, std::vector<int>(4, 1));
}

TEST(RBMap, CopyAndAssignmentMakeNewElements) {
	IntMap src;
	for (int i = 0; i < 20; i++) {
		src.insert(i * 7 % 20, i);
	}
	IntMap dst;
	dst.insert(100, 1);
	dst = src;
	EXPECT_TRUE(dst._validate());
	EXPECT_EQ(contents(dst), contents(src));
	EXPECT_NE(dst.front(), src.front());
	dst.front()->value() = -1;
	EXPECT_NE(src.front()->value(), -1);

	IntMap copy(src);
	EXPECT_TRUE(copy._validate());
	EXPECT_EQ(contents(copy), contents(src));

	const IntMap empty;
	dst = empty;
	EXPECT_TRUE(dst.is_empty());
	EXPECT_EQ(dst.front(), nullptr);
}

TEST(RBMap, SelfAssignmentKeepsContents) {
	IntMap m;
	IntMap::Element *e = m.insert(1, 2);
	m.insert(3, 4);
	IntMap &alias = m;
	m = alias;
	EXPECT_EQ(contents(m), (std::vector<std::pair<int, int>> { { 1, 2 }, { 3, 4 } }));
	EXPECT_EQ(m.find(1), e);
	EXPECT_TRUE(m._validate());
}

TEST(RBMap, CustomComparatorOrders) {
	struct Greater {
		static bool compare(const int &p_a, const int &p_b) { return p_a > p_b; }
	};
	RBMap<int, int, Greater> m;
	for (int i : { 3, 1, 4, 5, 9, 2, 6 }) {
		m.insert(i, 0);
	}
	EXPECT_TRUE(m._validate());
	std::vector<int> keys;
	for (auto *e = m.front(); e; e = e->next()) {
		keys.push_back(e->key());
	}
	EXPECT_EQ(keys, (std::vector<int> { 9, 6, 5, 4, 3, 2, 1 }));
}

TEST(RBMap, ValidateReportsBrokenOrder) {
	static bool flipped = false;
	struct Flippable {
		static bool compare(const int &p_a, const int &p_b) { return flipped ? p_a > p_b : p_a < p_b; }
	};
	RBMap<int, int, Flippable> m;
	for (int i = 0; i < 8; i++) {
		m.insert(i, i);
	}
	EXPECT_TRUE(m._validate());
	flipped = true;
	ErrorCapture errors;
	EXPECT_FALSE(m._validate());
	EXPECT_TRUE(errors.contains("Keys are not in strictly rising order."));
	flipped = false;
}

TEST(RBMap, KeysAndValuesDestroyedOnce) {
	static int live = 0;
	struct Counted {
		int v = 0;
		Counted() { live++; }
		Counted(int p_v) :
			v(p_v) { live++; }
		Counted(const Counted &p_o) :
			v(p_o.v) { live++; }
		Counted &operator=(const Counted &p_o) {
			v = p_o.v;
			return *this;
		}
		~Counted() { live--; }
		bool operator<(const Counted &p_o) const { return v < p_o.v; }
	};
	{
		RBMap<Counted, Counted> m;
		for (int i = 0; i < 50; i++) {
			m.insert(Counted(i), Counted(i));
		}
		m.insert(Counted(3), Counted(33));
		for (int i = 0; i < 50; i += 3) {
			m.erase(Counted(i));
		}
		RBMap<Counted, Counted> copy = m;
		EXPECT_EQ(live, 4 * m.size());
	}
	EXPECT_EQ(live, 0);
}

TEST(RBMap, StaticMapFilledBeforeMain) {
	ASSERT_TRUE(g_early_filled);
	EXPECT_EQ(g_early_map.size(), 10);
	EXPECT_EQ(g_early_map.find(7)->value(), 49);
	EXPECT_TRUE(g_early_map._validate());
}

TEST(RBMapDeathTest, ConstSubscriptNeedsPresentKey) {
	const IntMap empty;
	EXPECT_DEATH((void)empty[1], "FATAL: Condition \"!_data._root\" is true.");
	IntMap m;
	m.insert(1, 1);
	const IntMap &cm = m;
	EXPECT_DEATH((void)cm[2], "FATAL: Condition \"!e\" is true.");
}

} // namespace
