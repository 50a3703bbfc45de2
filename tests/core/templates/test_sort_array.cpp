#include "core/templates/sort_array.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

const char *BAD_COMPARE = "bad comparison function; sorting will be broken";

struct CountingLess {
	int *calls = nullptr;
	bool operator()(int a, int b) const {
		++*calls;
		return a < b;
	}
};

struct Greater {
	bool operator()(int a, int b) const { return a > b; }
};

struct AlwaysTrue {
	bool operator()(int, int) const { return true; }
};

// Contradicts itself at random; deterministic for a given seed.
struct RandomCompare {
	std::mt19937 *rng = nullptr;
	bool operator()(int, int) const { return ((*rng)() & 1) != 0; }
};

// Sorts indices by the values they refer to.
struct ByKey {
	const std::vector<double> *keys = nullptr;
	bool operator()(int a, int b) const { return (*keys)[a] < (*keys)[b]; }
};

std::vector<int> random_ints(size_t p_n, int p_range, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::vector<int> v(p_n);
	for (int &x : v) {
		x = int(rng() % uint32_t(p_range));
	}
	return v;
}

std::vector<int> organ_pipe(int p_n) {
	std::vector<int> v;
	for (int i = 0; i < p_n / 2; i++) {
		v.push_back(i);
	}
	for (int i = p_n - p_n / 2; i > 0; i--) {
		v.push_back(i);
	}
	return v;
}

TEST(SortArray, SortsIntegers) {
	std::vector<int> v = { 5, 3, 9, 1, 7 };
	SortArray<int> sorter;
	sorter.sort(v.data(), int64_t(v.size()));
	EXPECT_EQ(v, (std::vector<int>{ 1, 3, 5, 7, 9 }));
}

TEST(SortArray, MatchesStdSortOnShapes) {
	struct Case {
		const char *name;
		std::vector<int> data;
	};
	std::vector<Case> cases;
	for (size_t n : { 2, 3, 15, 16, 17, 18, 33, 100, 1000, 4096 }) {
		cases.push_back({ "random", random_ints(n, 1 << 30, uint32_t(n)) });
		cases.push_back({ "few distinct", random_ints(n, 3, uint32_t(n) + 7) });
	}
	for (int n : { 17, 100, 1000 }) {
		std::vector<int> sorted(n), reversed(n), equal(n, 42);
		for (int i = 0; i < n; i++) {
			sorted[i] = i;
			reversed[i] = n - i;
		}
		cases.push_back({ "sorted", sorted });
		cases.push_back({ "reversed", reversed });
		cases.push_back({ "all equal", equal });
		cases.push_back({ "organ pipe", organ_pipe(n) });
	}

	for (const Case &c : cases) {
		ErrorCapture errors;
		std::vector<int> mine = c.data;
		std::vector<int> expected = c.data;
		std::sort(expected.begin(), expected.end());
		SortArray<int> sorter;
		sorter.sort(mine.data(), int64_t(mine.size()));
		EXPECT_EQ(mine, expected) << c.name << " n=" << c.data.size();
		EXPECT_EQ(errors.count_reports(), 0u) << c.name << " n=" << c.data.size();
	}
}

TEST(SortArray, EmptyAndSingleNeverCallComparator) {
	int calls = 0;
	SortArray<int, CountingLess> sorter;
	sorter.compare.calls = &calls;
	int one = 7;
	sorter.sort(nullptr, 0);
	sorter.sort(&one, 1);
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(one, 7);
}

TEST(SortArray, StatefulAndDescendingComparators) {
	std::vector<double> keys = { 0.5, -2.0, 9.0, 3.25, 0.0 };
	std::vector<int> idx = { 0, 1, 2, 3, 4 };
	SortArray<int, ByKey> by_key;
	by_key.compare.keys = &keys;
	by_key.sort(idx.data(), int64_t(idx.size()));
	EXPECT_EQ(idx, (std::vector<int>{ 1, 4, 0, 3, 2 }));

	ErrorCapture errors;
	std::vector<int> v = random_ints(500, 50, 3);
	SortArray<int, Greater> desc;
	desc.sort(v.data(), int64_t(v.size()));
	EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), std::greater<int>()));
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(SortArray, SortsNonTrivialElements) {
	std::vector<std::string> v;
	for (int i = 0; i < 300; i++) {
		v.push_back(std::to_string((i * 7919) % 1000) + std::string(40, 'x'));
	}
	std::vector<std::string> expected = v;
	std::sort(expected.begin(), expected.end());
	SortArray<std::string> sorter;
	sorter.sort(v.data(), int64_t(v.size()));
	EXPECT_EQ(v, expected);
}

// The heap fallback is rarely reached through sort(); check it on its own.
TEST(SortArray, HeapPhaseSortsWithoutFinalPass) {
	for (int n : { 1, 2, 3, 17, 64, 1001 }) {
		std::vector<int> v = random_ints(n, 100, uint32_t(n));
		std::vector<int> expected = v;
		std::sort(expected.begin(), expected.end());
		SortArray<int> sorter;
		sorter.partial_sort(0, n, n, v.data());
		EXPECT_EQ(v, expected) << "n=" << n;

		if (n <= 16) {
			continue; // the quick phase leaves short ranges to the final pass
		}
		v = random_ints(n, 1000, uint32_t(n) + 1);
		expected = v;
		std::sort(expected.begin(), expected.end());
		sorter.introsort(0, n, v.data(), 0);
		EXPECT_EQ(v, expected) << "zero budget n=" << n;
	}
}

TEST(SortArray, PartialSortOrdersTheSmallestPrefix) {
	std::vector<int> v = random_ints(200, 1000, 11);
	std::vector<int> expected = v;
	std::sort(expected.begin(), expected.end());
	SortArray<int> sorter;
	sorter.partial_sort(0, 200, 20, v.data());
	EXPECT_TRUE(std::equal(v.begin(), v.begin() + 20, expected.begin()));
	std::sort(v.begin(), v.end());
	EXPECT_EQ(v, expected);
}

TEST(SortArray, AlwaysTrueComparatorReportsOnlyFromTheUnguardedPass) {
	struct Case {
		int n;
		size_t reports;
	};
	for (Case c : { Case{ 2, 0 }, Case{ 16, 0 }, Case{ 17, 1 }, Case{ 20, 4 }, Case{ 100, 84 } }) {
		std::vector<int> v(c.n);
		for (int i = 0; i < c.n; i++) {
			v[i] = i;
		}
		ErrorCapture errors;
		SortArray<int, AlwaysTrue> sorter;
		sorter.sort(v.data(), c.n);
		EXPECT_EQ(errors.count_reports(), c.reports) << "n=" << c.n;
		if (c.reports) {
			EXPECT_TRUE(errors.contains(BAD_COMPARE));
			EXPECT_TRUE(errors.contains("unguarded_linear_insert"));
			EXPECT_FALSE(errors.contains("partitioner"));
		}
		std::sort(v.begin(), v.end());
		for (int i = 0; i < c.n; i++) {
			ASSERT_EQ(v[i], i) << "element lost or duplicated, n=" << c.n;
		}
	}
}

// Under the address sanitizer this also shows that a contradicting comparator
// never reads or writes outside the array.
TEST(SortArray, ContradictingComparatorKeepsEveryElement) {
	for (uint32_t seed = 1; seed <= 20; seed++) {
		const int n = 50 + int(seed) * 37;
		std::vector<int> v(n);
		for (int i = 0; i < n; i++) {
			v[i] = i;
		}
		std::mt19937 rng(seed);
		ErrorCapture errors;
		SortArray<int, RandomCompare> sorter;
		sorter.compare.rng = &rng;
		sorter.sort(v.data(), n);
		std::sort(v.begin(), v.end());
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(v[i], i) << "seed " << seed;
		}
	}
}

void expect_nth_property(const std::vector<int> &p_v, int64_t p_nth, const std::vector<int> &p_sorted) {
	ASSERT_EQ(p_v[p_nth], p_sorted[p_nth]);
	for (int64_t i = 0; i < p_nth; i++) {
		ASSERT_FALSE(p_v[p_nth] < p_v[i]) << "before nth: " << i;
	}
	for (int64_t i = p_nth + 1; i < int64_t(p_v.size()); i++) {
		ASSERT_FALSE(p_v[i] < p_v[p_nth]) << "after nth: " << i;
	}
}

TEST(SortArray, NthElementPlacesTheRankedElement) {
	for (int n : { 1, 2, 3, 4, 5, 17, 100, 1000 }) {
		for (int64_t nth : { int64_t(0), int64_t(n / 2), int64_t(n - 1) }) {
			std::vector<int> v = random_ints(n, n, uint32_t(n * 31 + nth));
			std::vector<int> sorted = v;
			std::sort(sorted.begin(), sorted.end());
			SortArray<int> sorter;
			sorter.nth_element(0, n, nth, v.data());
			SCOPED_TRACE("n=" + std::to_string(n) + " nth=" + std::to_string(nth));
			expect_nth_property(v, nth, sorted);
		}
	}
}

TEST(SortArray, NthElementEdgeRanges) {
	const std::vector<int> original = { 4, 1, 3, 2 };
	std::vector<int> v = original;
	SortArray<int> sorter;
	sorter.nth_element(0, 4, 4, v.data());
	EXPECT_EQ(v, original);
	sorter.nth_element(2, 2, 2, v.data());
	EXPECT_EQ(v, original);

	std::vector<int> small = { 9, 3, 6 };
	sorter.nth_element(0, 3, 1, small.data());
	EXPECT_EQ(small, (std::vector<int>{ 3, 6, 9 }));

	// A sub-range leaves the rest alone.
	std::vector<int> sub = { 100, 5, 4, 3, 2, 1, -100 };
	sorter.nth_element(1, 6, 3, sub.data());
	EXPECT_EQ(sub[0], 100);
	EXPECT_EQ(sub[6], -100);
	EXPECT_EQ(sub[3], 3);
}

TEST(SortArray, SelectionHeapFallback) {
	for (int n : { 5, 40, 999 }) {
		for (int64_t nth : { int64_t(0), int64_t(n / 3), int64_t(n - 1) }) {
			std::vector<int> v = random_ints(n, 50, uint32_t(n + nth));
			std::vector<int> sorted = v;
			std::sort(sorted.begin(), sorted.end());
			SortArray<int> sorter;
			sorter.introselect(0, nth, n, v.data(), 0);
			SCOPED_TRACE("n=" + std::to_string(n) + " nth=" + std::to_string(nth));
			expect_nth_property(v, nth, sorted);
		}
	}
}

} // namespace
