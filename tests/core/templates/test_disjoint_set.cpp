#include "core/templates/disjoint_set.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

std::vector<int> to_std(const Vector<int> &p_v) {
	return std::vector<int>(p_v.ptr(), p_v.ptr() + p_v.size());
}

} // namespace

TEST(DisjointSet, UnionByRankKeepsFirstRootOnTies) {
	DisjointSet<int> set;
	set.make_union(1, 2);
	set.make_union(3, 4);
	set.make_union(1, 3);
	Vector<int> roots;
	set.collect_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int> { 1 }));
	Vector<int> members;
	set.get_members(members, 1);
	EXPECT_EQ(to_std(members), (std::vector<int> { 1, 2, 3, 4 }));

	// The lower-ranked root of the first argument goes under the second's.
	set.make_union(7, 7);
	set.make_union(7, 1);
	Vector<int> after;
	set.collect_roots(after);
	EXPECT_EQ(to_std(after), (std::vector<int> { 1 }));
	Vector<int> all;
	set.get_members(all, 1);
	EXPECT_EQ(to_std(all), (std::vector<int> { 1, 2, 3, 4, 7 }));
}

TEST(DisjointSet, GetMembersReportsUnknownOrNonRoot) {
	DisjointSet<int> set;
	set.make_union(1, 2);
	set.make_union(3, 4);
	set.make_union(1, 3);
	Vector<int> members;
	{
		ErrorCapture errors;
		set.get_members(members, 3);
		EXPECT_TRUE(errors.contains("Condition \"rep_element->parent != rep_element\" is true."));
		EXPECT_TRUE(errors.contains("get_members"));
	}
	{
		ErrorCapture errors;
		set.get_members(members, 9);
		EXPECT_TRUE(errors.contains("Parameter \"rep_itr\" is null."));
	}
	EXPECT_TRUE(members.is_empty());

	DisjointSet<int> single;
	single.make_union(5, 5);
	Vector<int> roots;
	single.collect_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int> { 5 }));
}

// Random unions checked against a naive component labelling.
TEST(DisjointSet, MatchesNaiveComponents) {
	std::mt19937 rng(7);
	const int n = 200;
	std::vector<int> label(n);
	std::iota(label.begin(), label.end(), 0);
	DisjointSet<int> set;
	for (int i = 0; i < n; i++) {
		set.make_union(i, i);
	}
	for (int step = 0; step < 150; step++) {
		const int a = int(rng() % n), b = int(rng() % n);
		set.make_union(a, b);
		const int la = label[a], lb = label[b];
		for (int &l : label) {
			if (l == lb) {
				l = la;
			}
		}
	}
	Vector<int> roots;
	set.collect_roots(roots);
	int total = 0;
	for (int r : to_std(roots)) {
		Vector<int> members;
		set.get_members(members, r);
		const std::vector<int> m = to_std(members);
		ASSERT_FALSE(m.empty());
		for (int v : m) {
			EXPECT_EQ(label[v], label[m[0]]);
		}
		EXPECT_EQ(int(std::count(label.begin(), label.end(), label[m[0]])), int(m.size()));
		total += int(m.size());
	}
	EXPECT_EQ(total, n);
}
