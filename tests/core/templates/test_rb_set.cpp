#include "core/templates/rb_set.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> values_of(const RBSet<T> &p_set) {
	std::vector<T> out;
	for (const typename RBSet<T>::Element *e = p_set.front(); e; e = e->next()) {
		out.push_back(e->get());
	}
	return out;
}

TEST(RBSet, InsertFindIterate) {
	RBSet<std::string> s;
	s.insert("pear");
	s.insert("apple");
	s.insert("fig");
	ASSERT_TRUE(s._validate());
	EXPECT_EQ(values_of(s), (std::vector<std::string> { "apple", "fig", "pear" }));
	EXPECT_TRUE(s.has("fig"));
	EXPECT_FALSE(s.has("kiwi"));
	EXPECT_EQ(s.front()->next()->prev(), s.front());
	EXPECT_EQ(s.front()->prev(), nullptr);
}

TEST(RBSet, FreshSetOwnsNothingAndLastEraseReleases) {
	const uint64_t base = Memory::get_mem_usage();
	RBSet<int> s;
	EXPECT_EQ(s.find(1), nullptr);
	EXPECT_FALSE(s.erase(1));
	EXPECT_EQ(s.front(), nullptr);
	s.clear();
	EXPECT_EQ(Memory::get_mem_usage(), base);
	s.insert(1);
	EXPECT_TRUE(s.erase(1));
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_TRUE(s._validate());
}

TEST(RBSet, InsertingPresentValueChangesNothing) {
	struct Keyed {
		int key;
		int tag;
		bool operator<(const Keyed &p_o) const { return key < p_o.key; }
	};
	RBSet<Keyed> s;
	RBSet<Keyed>::Element *e = s.insert({ 1, 100 });
	s.insert({ 2, 200 });
	EXPECT_EQ(s.insert({ 1, 999 }), e);
	EXPECT_EQ(e->get().tag, 100);
	EXPECT_EQ(s.size(), 2);
}

TEST(RBSet, RandomOperationsMatchStdSet) {
	std::mt19937 rng(99);
	std::uniform_int_distribution<int> value(0, 200);
	RBSet<int> s;
	std::set<int> expect;
	for (int step = 0; step < 5000; step++) {
		const int v = value(rng);
		if (rng() % 2) {
			s.insert(v);
			expect.insert(v);
		} else {
			EXPECT_EQ(s.erase(v), expect.erase(v) == 1);
		}
		ASSERT_TRUE(s._validate()) << "step " << step;
	}
	EXPECT_EQ(values_of(s), std::vector<int>(expect.begin(), expect.end()));
}

TEST(RBSet, MonotonicInsertThenEraseAll) {
	RBSet<int> s;
	for (int i = 1000; i >= 1; i--) {
		s.insert(i);
	}
	ASSERT_TRUE(s._validate());
	for (int i = 1; i <= 1000; i += 2) {
		s.erase(i);
		ASSERT_TRUE(s._validate());
	}
	for (int i = 1000; i >= 2; i -= 2) {
		s.erase(i);
		ASSERT_TRUE(s._validate());
	}
	EXPECT_TRUE(s.is_empty());
	EXPECT_EQ(s.front(), nullptr);
}

TEST(RBSet, AssignmentAndSelfAssignment) {
	RBSet<int> a;
	for (int i : { 5, 3, 8 }) {
		a.insert(i);
	}
	RBSet<int> b;
	b.insert(42);
	b = a;
	EXPECT_EQ(values_of(b), (std::vector<int> { 3, 5, 8 }));
	EXPECT_NE(b.front(), a.front());
	EXPECT_TRUE(b._validate());

	RBSet<int> &alias = a;
	a = alias;
	EXPECT_EQ(values_of(a), (std::vector<int> { 3, 5, 8 }));

	RBSet<int> c(a);
	EXPECT_EQ(values_of(c), values_of(a));
}

} // namespace

namespace {

// Lower bound, last element and erase by handle against std::set.
TEST(RBSet, LowerBoundBackAndEraseByHandle) {
	std::mt19937 rng(17);
	RBSet<int> s;
	std::set<int> ref;
	EXPECT_EQ(s.back(), nullptr);
	EXPECT_EQ(s.lower_bound(3), nullptr);
	const uint64_t base = Memory::get_mem_usage();
	for (int step = 0; step < 400; step++) {
		const int v = int(rng() % 100);
		if (rng() % 3) {
			s.insert(v);
			ref.insert(v);
		} else if (RBSet<int>::Element *e = s.lower_bound(v)) {
			ref.erase(e->get());
			s.erase(e);
		}
		ASSERT_TRUE(s._validate());
		const int probe = int(rng() % 110) - 5;
		const RBSet<int>::Element *lb = s.lower_bound(probe);
		const auto it = ref.lower_bound(probe);
		ASSERT_EQ(lb == nullptr, it == ref.end());
		if (lb) {
			EXPECT_EQ(lb->get(), *it);
		}
		ASSERT_EQ(s.back() == nullptr, ref.empty());
		if (!ref.empty()) {
			EXPECT_EQ(s.back()->get(), *ref.rbegin());
		}
	}
	while (s.front()) {
		s.erase(s.front());
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

} // namespace
