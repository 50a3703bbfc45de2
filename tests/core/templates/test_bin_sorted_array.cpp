#include "core/templates/bin_sorted_array.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// Keeps a back-reference per element (element value -> index), as owners do.
class Tracking : public BinSortedArray<int> {
public:
	std::vector<std::pair<int, uint64_t>> calls;
	std::map<int, uint64_t> where;

protected:
	void _update_idx(int &r_element, uint64_t p_idx) override {
		calls.emplace_back(r_element, p_idx);
		where[r_element] = p_idx;
	}
};

struct Fixture {
	PagedArrayPool<int> pool { 4 };
	Tracking bins;
	Fixture() { bins.set_page_pool(&pool); }
	~Fixture() { bins.reset(); }
};

TEST(BinSortedArray, NewArrayHasOneEmptyBin) {
	Fixture f;
	EXPECT_EQ(f.bins.get_bin_count(), 1u);
	EXPECT_EQ(f.bins.get_bin_start(0), 0u);
	EXPECT_EQ(f.bins.get_bin_size(0), 0u);
	f.bins.insert(1, 0);
	EXPECT_EQ(f.bins.get_bin_size(0), 1u);
	f.bins.remove_at(0);
	EXPECT_EQ(f.bins.get_bin_size(0), 0u);
}

TEST(BinSortedArray, InsertIntoAHighBinAndRemoveIt) {
	Fixture f;
	const int a = 1, b = 2;
	EXPECT_EQ(f.bins.insert(a, 0), 0u);
	f.bins.calls.clear();
	EXPECT_EQ(f.bins.insert(b, 2), 0u);
	EXPECT_EQ(f.bins[0], b);
	EXPECT_EQ(f.bins[1], a);
	EXPECT_EQ(f.bins.calls, (std::vector<std::pair<int, uint64_t>> { { b, 1 }, { a, 1 }, { b, 0 } }));
	EXPECT_EQ(f.bins.get_bin_count(), 3u);
	EXPECT_EQ(f.bins.get_bin_start(2), 0u);
	EXPECT_EQ(f.bins.get_bin_size(2), 1u);
	EXPECT_EQ(f.bins.get_bin_size(1), 0u);
	EXPECT_EQ(f.bins.get_bin_start(0), 1u);
	EXPECT_EQ(f.bins.get_bin_size(0), 1u);

	f.bins.calls.clear();
	EXPECT_EQ(f.bins.move(0, 2), 0u); // Already there: no hook.
	EXPECT_TRUE(f.bins.calls.empty());

	f.bins.remove_at(0);
	EXPECT_EQ(f.bins.get_bin_count(), 1u);
	EXPECT_EQ(f.bins.size(), 1u);
	EXPECT_EQ(f.bins[0], a);
	EXPECT_EQ(f.bins.where[a], 0u);
}

TEST(BinSortedArray, RefusedCalls) {
	Fixture f;
	f.bins.insert(1, 0);
	f.bins.insert(2, 1);
	f.bins.insert(3, 2);
	ErrorCapture errors;
	EXPECT_EQ(f.bins.move(3, 0), UINT64_MAX);
	EXPECT_TRUE(errors.contains("Index p_idx = 3 is out of bounds (array.size() = 3)."));
	f.bins.remove_at(7);
	EXPECT_TRUE(errors.contains("Index p_idx = 7 is out of bounds (array.size() = 3)."));
	EXPECT_EQ(f.bins.get_bin_size(5), 0u);
	EXPECT_EQ(f.bins.get_bin_start(5), 4294967295u);
	EXPECT_TRUE(errors.contains("Condition \"p_bin >= get_bin_count()\" is true. Returning: ~0U"));
	EXPECT_TRUE(errors.contains("Condition \"p_bin >= get_bin_count()\" is true. Returning: 0"));
	// A huge bin would create every bin below it.
	EXPECT_EQ(f.bins.move(0, uint64_t(1) << 40), UINT64_MAX);
	EXPECT_EQ(f.bins.insert(9, BinSortedArray<int>::MAX_BIN + 1), UINT64_MAX);
	EXPECT_EQ(errors.count_reports(), 6u);
	EXPECT_EQ(f.bins.size(), 3u);
	EXPECT_EQ(f.bins.get_bin_count(), 3u);
	// The highest allowed bin works.
	const uint64_t idx = f.bins.insert(4, BinSortedArray<int>::MAX_BIN);
	EXPECT_EQ(idx, 0u);
	EXPECT_EQ(f.bins.get_bin_count(), BinSortedArray<int>::MAX_BIN + 1);
	f.bins.remove_at(idx);
	EXPECT_EQ(f.bins.get_bin_count(), 3u);
}

TEST(BinSortedArray, InsertWithoutAPoolIsRefused) {
	BinSortedArray<int> bins;
	ErrorCapture errors;
	EXPECT_EQ(bins.insert(1, 2), UINT64_MAX);
	EXPECT_EQ(bins.size(), 0u);
	EXPECT_EQ(bins.get_bin_count(), 1u);
	EXPECT_TRUE(errors.contains("Parameter \"page_pool\" is null."));
}

// Random inserts, moves and removals checked against a model after every step:
// each bin's run holds exactly its elements, the back-references match, the
// highest bin is not empty.
TEST(BinSortedArray, RandomOperationsKeepTheBinLayout) {
	Fixture f;
	std::mt19937 rng(1234);
	std::map<int, uint64_t> bin_of;
	int next_value = 0;
	for (int step = 0; step < 3000; step++) {
		const int op = int(rng() % 3);
		if (op == 0 || bin_of.empty()) {
			const uint64_t bin = rng() % 6;
			const uint64_t idx = f.bins.insert(next_value, bin);
			ASSERT_EQ(f.bins[idx], next_value);
			bin_of[next_value++] = bin;
		} else {
			const uint64_t idx = rng() % f.bins.size();
			const int value = f.bins[idx];
			if (op == 1) {
				const uint64_t bin = rng() % 6;
				const uint64_t to = f.bins.move(idx, bin);
				ASSERT_EQ(f.bins[to], value);
				bin_of[value] = bin;
			} else {
				f.bins.remove_at(idx);
				bin_of.erase(value);
				f.bins.where.erase(value);
			}
		}

		ASSERT_EQ(f.bins.size(), bin_of.size());
		uint64_t highest = 0;
		for (const auto &e : bin_of) {
			highest = std::max(highest, e.second);
		}
		ASSERT_EQ(f.bins.get_bin_count(), highest + 1);
		if (!bin_of.empty()) {
			ASSERT_GT(f.bins.get_bin_size(highest), 0u);
		}
		uint64_t covered = 0;
		for (uint64_t b = f.bins.get_bin_count(); b-- > 0;) {
			const uint64_t start = f.bins.get_bin_start(b);
			const uint64_t size = f.bins.get_bin_size(b);
			ASSERT_EQ(start, covered) << "bin " << b;
			for (uint64_t i = start; i < start + size; i++) {
				ASSERT_EQ(bin_of[f.bins[i]], b) << "index " << i;
				ASSERT_EQ(f.bins.where[f.bins[i]], i);
			}
			covered += size;
		}
		ASSERT_EQ(covered, f.bins.size());
	}
}

} // namespace
