#include "core/math/dynamic_bvh.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Node = DynamicBVH::Node;
using LeafID = DynamicBVH::LeafID;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

AABB box(float x, float y, float z, float s = 1.0f) {
	return AABB(Vector3(x, y, z), Vector3(s, s, s));
}

void *tag(uintptr_t p_i) {
	return reinterpret_cast<void *>(p_i);
}

bool same_bounds(const DynamicBVH::Bounds &b, const AABB &a) {
	return b == DynamicBVH::Bounds::from_aabb(a);
}

// Closed overlap, as a caller's culling walk would test it.
bool overlaps(const DynamicBVH::Bounds &a, const DynamicBVH::Bounds &b) {
	return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
		   a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// A caller's query walk over the public nodes.
std::set<uintptr_t> query(const DynamicBVH &t, const AABB &q) {
	std::set<uintptr_t> hits;
	const DynamicBVH::Bounds qb = DynamicBVH::Bounds::from_aabb(q);
	std::vector<const Node *> stack;
	if (t.bvh_root) {
		stack.push_back(t.bvh_root);
	}
	while (!stack.empty()) {
		const Node *n = stack.back();
		stack.pop_back();
		if (!overlaps(n->bounds, qb)) {
			continue;
		}
		if (n->is_leaf()) {
			hits.insert(reinterpret_cast<uintptr_t>(n->data));
		} else {
			stack.push_back(n->children[0]);
			stack.push_back(n->children[1]);
		}
	}
	return hits;
}

// The tree's shape with leaves named by their user pointers.
std::string shape(const Node *n) {
	if (!n) {
		return "-";
	}
	if (n->is_leaf()) {
		return std::to_string(reinterpret_cast<uintptr_t>(n->data));
	}
	return "(" + shape(n->children[0]) + " " + shape(n->children[1]) + ")";
}

std::vector<uintptr_t> leaf_order(const DynamicBVH &t) {
	List<LeafID> ids;
	t.collect_leaves(ids);
	std::vector<uintptr_t> out;
	for (const List<LeafID>::Element *e = ids.front(); e; e = e->next()) {
		out.push_back(reinterpret_cast<uintptr_t>(e->get().get_data()));
	}
	return out;
}

TEST(DynamicBVH, FirstInsertsShapeTheTree) {
	DynamicBVH t;
	EXPECT_EQ(t.get_max_depth(), 0);
	const LeafID a = t.insert(box(0, 0, 0), tag(1));
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(t.bvh_root->data, tag(1));
	EXPECT_EQ(t.bvh_root->parent, nullptr);
	EXPECT_EQ(t.get_max_depth(), 1);

	t.insert(box(5, 0, 0), tag(2));
	ASSERT_TRUE(t.bvh_root->is_internal());
	EXPECT_EQ(t.bvh_root->children[0]->data, tag(1));
	EXPECT_EQ(t.bvh_root->children[1]->data, tag(2));
	EXPECT_EQ(t.bvh_root->children[1]->get_index_in_parent(), 1);
	EXPECT_EQ(t.get_leaf_count(), 2);
	EXPECT_EQ(t.get_max_depth(), 2);
	EXPECT_TRUE(t._validate());

	// Equally near both children: the leaf descends into children[1].
	t.insert(box(2.5f, 0, 0), tag(3));
	EXPECT_EQ(shape(t.bvh_root), "(1 (2 3))");
	EXPECT_TRUE(t._validate());
}

TEST(DynamicBVH, UpdateMovesOnlyOnRealChange) {
	DynamicBVH t;
	const LeafID a = t.insert(box(0, 0, 0), tag(1));
	t.insert(box(3, 0, 0), tag(2));
	const AABB nearly(Vector3(0.0000001f, 0, 0), Vector3(1, 1, 1));
	EXPECT_FALSE(t.update(a, nearly));
	EXPECT_TRUE(same_bounds(t.bvh_root->children[0]->bounds, box(0, 0, 0)));

	const AABB moved(Vector3(10, 1, 2), Vector3(2, 3, 4));
	EXPECT_TRUE(t.update(a, moved));
	EXPECT_TRUE(t._validate());
	// No margin: the leaf holds the given box exactly, and the handle is kept.
	List<LeafID> ids;
	t.collect_leaves(ids);
	bool found = false;
	for (const List<LeafID>::Element *e = ids.front(); e; e = e->next()) {
		if (e->get() == a) {
			found = true;
		}
	}
	EXPECT_TRUE(found);
	EXPECT_EQ(query(t, AABB(Vector3(11, 2, 3), Vector3())), std::set<uintptr_t>({ 1 }));
	EXPECT_EQ(t.get_leaf_count(), 2);
}

TEST(DynamicBVH, RemoveAndClear) {
	DynamicBVH t;
	const LeafID a = t.insert(box(0, 0, 0), tag(1));
	t.remove(a);
	EXPECT_EQ(t.bvh_root, nullptr);
	EXPECT_EQ(t.get_leaf_count(), 0);

	const LeafID b = t.insert(box(0, 0, 0), tag(2));
	const LeafID c = t.insert(box(4, 0, 0), tag(3));
	t.remove(b);
	EXPECT_EQ(t.bvh_root->data, tag(3));
	EXPECT_EQ(t.bvh_root->parent, nullptr);
	EXPECT_TRUE(t._validate());
	(void)c;

	{
		ErrorCapture errors;
		t.set_index(7);
		EXPECT_TRUE(errors.contains("Condition \"bvh_root != nullptr\" is true."));
		EXPECT_EQ(t.get_index(), 0u);
	}
	t.refine_incremental(1);
	t.clear();
	EXPECT_EQ(t.get_leaf_count(), 0);
	EXPECT_EQ(t.get_path_bits(), 0u);
	EXPECT_EQ(t.bvh_root, nullptr);
	t.set_index(7);
	EXPECT_EQ(t.get_index(), 7u);
}

TEST(DynamicBVH, BadHandlesAreRefused) {
	DynamicBVH t;
	{
		ErrorCapture errors;
		EXPECT_FALSE(t.update(LeafID(), box(0, 0, 0)));
		EXPECT_TRUE(errors.contains("Condition \"!p_id.is_valid()\" is true. Returning: false"));
		t.remove(LeafID());
		EXPECT_TRUE(errors.contains("Condition \"!p_id.is_valid()\" is true."));
	}
	// A removed leaf's handle must not reach the node, whether its slot is
	// still free or was reused by a new leaf or an internal node.
	const LeafID a = t.insert(box(0, 0, 0), tag(1));
	t.insert(box(4, 0, 0), tag(2));
	t.remove(a);
	const LeafID b = t.insert(box(8, 0, 0), tag(3));
	t.insert(box(12, 0, 0), tag(4));
	ErrorCapture errors;
	EXPECT_FALSE(t.update(a, box(50, 0, 0)));
	t.remove(a);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(t.get_leaf_count(), 3);
	EXPECT_TRUE(t._validate());
	EXPECT_EQ(query(t, box(50, 0, 0)), std::set<uintptr_t>());
	EXPECT_TRUE(t.update(b, box(9, 0, 0)));
}

// Random inserts, moves and removals against a brute-force list of boxes,
// with the invariants checked after every change.
TEST(DynamicBVH, MatchesBruteForceUnderRandomChanges) {
	for (uint32_t seed : { 1u, 2u, 3u }) {
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		std::uniform_real_distribution<float> pos(-50, 50);
		std::uniform_real_distribution<float> ext(0, 6);
		auto random_box = [&]() { return AABB(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(ext(rng), ext(rng), ext(rng))); };
		DynamicBVH t;
		std::map<uintptr_t, std::pair<LeafID, AABB>> live;
		uintptr_t next = 1;
		for (int step = 0; step < 1500; step++) {
			const int op = rng() % 10;
			if (live.empty() || op < 4) {
				const AABB b = random_box();
				live[next] = { t.insert(b, tag(next)), b };
				next++;
			} else {
				auto it = live.begin();
				std::advance(it, rng() % live.size());
				if (op < 8) {
					const AABB b = random_box();
					EXPECT_TRUE(t.update(it->second.first, b));
					it->second.second = b;
				} else {
					t.remove(it->second.first);
					live.erase(it);
				}
			}
			ASSERT_TRUE(t._validate());
			ASSERT_EQ(t.get_leaf_count(), int(live.size()));
			if (step % 10 == 0) {
				const AABB q = random_box().grow(5);
				std::set<uintptr_t> expected;
				for (const auto &[id, e] : live) {
					if (overlaps(DynamicBVH::Bounds::from_aabb(e.second), DynamicBVH::Bounds::from_aabb(q))) {
						expected.insert(id);
					}
				}
				ASSERT_EQ(query(t, q), expected);
			}
			if (step % 300 == 299) {
				// The reshaping operations keep every leaf, its box and its handle.
				switch ((step / 300) % 3) {
					case 0:
						t.rebuild_top_down(4);
						break;
					case 1:
						t.refine_incremental(-1);
						break;
					case 2:
						t.rebuild_bottom_up();
						break;
				}
				ASSERT_TRUE(t._validate());
				List<LeafID> ids;
				t.collect_leaves(ids);
				ASSERT_EQ(ids.size(), int(live.size()));
				for (const List<LeafID>::Element *e = ids.front(); e; e = e->next()) {
					const auto &entry = live.at(reinterpret_cast<uintptr_t>(e->get().get_data()));
					EXPECT_TRUE(e->get() == entry.first);
				}
			}
		}
		for (const auto &[id, e] : live) {
			t.remove(e.first);
		}
		EXPECT_EQ(t.bvh_root, nullptr);
	}
}

TEST(DynamicBVH, BottomUpJoinsTheFirstOfEqualPairs) {
	DynamicBVH t;
	t.insert(box(0, 0, 0), tag(0));
	t.insert(box(1, 0, 0), tag(1));
	t.insert(box(2, 0, 0), tag(2));
	ASSERT_EQ(leaf_order(t), std::vector<uintptr_t>({ 0, 1, 2 }));
	// (0,1) and (1,2) have the same metric; the earlier pair is joined.
	t.rebuild_bottom_up();
	EXPECT_EQ(shape(t.bvh_root), "((0 1) 2)");
	EXPECT_TRUE(t._validate());
}

TEST(DynamicBVH, TopDownSplits) {
	// Every centre on the bounds' centre: no axis separates them, so the
	// split is count / 2 + 1.
	DynamicBVH t;
	t.insert(AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20)), tag(0));
	for (uintptr_t i = 1; i < 5; i++) {
		t.insert(AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)), tag(i));
	}
	t.rebuild_top_down(2);
	ASSERT_TRUE(t._validate());
	ASSERT_TRUE(t.bvh_root->is_internal());
	DynamicBVH::Node *left = t.bvh_root->children[0];
	auto count_leaves = [](const Node *n) {
		int c = 0;
		std::function<void(const Node *)> walk = [&](const Node *m) {
			if (m->is_leaf()) {
				c++;
			} else {
				walk(m->children[0]);
				walk(m->children[1]);
			}
		};
		walk(n);
		return c;
	};
	EXPECT_EQ(count_leaves(left), 3);
	EXPECT_EQ(count_leaves(t.bvh_root->children[1]), 2);

	// Ties in imbalance go to the earlier axis: X and Y split 2:2 here, Z
	// does not split at all.
	DynamicBVH u;
	u.insert(box(0, 0, 0), tag(0));
	u.insert(box(10, 0, 0), tag(1));
	u.insert(box(0, 10, 0), tag(2));
	u.insert(box(10, 10, 0), tag(3));
	u.rebuild_top_down(2);
	ASSERT_TRUE(u._validate());
	const std::string s = shape(u.bvh_root);
	EXPECT_TRUE(s == "((0 2) (1 3))" || s == "((2 0) (1 3))" || s == "((0 2) (3 1))" || s == "((2 0) (3 1))") << s;
}

TEST(DynamicBVH, TopDownRefusesSmallThresholdWithoutChange) {
	DynamicBVH t;
	for (uintptr_t i = 0; i < 6; i++) {
		t.insert(box(float(i) * 3, 0, 0), tag(i));
	}
	const std::string before = shape(t.bvh_root);
	ErrorCapture errors;
	t.rebuild_top_down(1);
	EXPECT_TRUE(errors.contains("Condition \"p_bu_threshold <= 1\" is true. Returning: nullptr"));
	EXPECT_EQ(shape(t.bvh_root), before);
	EXPECT_TRUE(t._validate());
}

// A NaN centre can make the chosen split put every leaf on one side; the
// group must still be built rather than dropped.
TEST(DynamicBVH, NaNSplitKeepsAllLeaves) {
	DynamicBVH t;
	t.insert(AABB(Vector3(-100, 0, 0), Vector3(NaN, 1, 1)), tag(0));
	t.insert(box(10, 0, 0), tag(1));
	t.insert(box(12, 0, 0), tag(2));
	t.insert(box(14, 0, 0), tag(3));
	ASSERT_EQ(leaf_order(t)[0], 0u);
	ErrorCapture errors;
	t.rebuild_top_down(2);
	EXPECT_TRUE(errors.contains("Condition \"partition == 0 || partition == p_count\" is true."));
	std::vector<uintptr_t> order = leaf_order(t);
	std::sort(order.begin(), order.end());
	EXPECT_EQ(order, std::vector<uintptr_t>({ 0, 1, 2, 3 }));
	EXPECT_EQ(t.get_leaf_count(), 4);
}

TEST(DynamicBVH, RefineIncrementalPassesAndDeterminism) {
	auto build = [](DynamicBVH &t, std::vector<LeafID> &ids) {
		std::mt19937 rng(11);
		std::uniform_real_distribution<float> pos(-20, 20);
		for (uintptr_t i = 0; i < 200; i++) {
			ids.push_back(t.insert(box(pos(rng), pos(rng), pos(rng)), tag(i)));
		}
		for (int i = 0; i < 100; i++) {
			t.update(ids[rng() % ids.size()], box(pos(rng), pos(rng), pos(rng)));
		}
	};
	DynamicBVH a;
	std::vector<LeafID> ids_a;
	build(a, ids_a);
	DynamicBVH b;
	std::vector<LeafID> ids_b;
	build(b, ids_b);
	ASSERT_EQ(shape(a.bvh_root), shape(b.bvh_root));

	a.refine_incremental(0);
	EXPECT_EQ(a.get_path_bits(), 0u);
	a.refine_incremental(-1);
	EXPECT_EQ(a.get_path_bits(), 200u);
	b.refine_incremental(150);
	b.refine_incremental(50);
	EXPECT_EQ(b.get_path_bits(), 200u);
	EXPECT_TRUE(a._validate());
	// The reordering depends on the operations only, not on where nodes lie
	// in memory.
	EXPECT_EQ(shape(a.bvh_root), shape(b.bvh_root));
}

// A tree as deep as its leaf count (each new box beyond the last one chains
// below it) must be measured, collected and freed without deep recursion.
TEST(DynamicBVH, DeepTreeNeedsNoDeepStack) {
	struct Work {
		DynamicBVH *tree;
		int depth = 0;
		int collected = 0;
	};
	auto *t = new DynamicBVH;
	const int n = 8000;
	for (int i = 0; i < n; i++) {
		t->insert(box(float(i), 0, 0), tag(uintptr_t(i)));
	}
	Work work { t };
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, 128 * 1024);
	pthread_t thread;
	auto body = [](void *p) -> void * {
		Work *w = static_cast<Work *>(p);
		w->depth = w->tree->get_max_depth();
		List<LeafID> ids;
		w->tree->collect_leaves(ids);
		w->collected = ids.size();
		w->tree->clear();
		delete w->tree;
		return nullptr;
	};
	ASSERT_EQ(pthread_create(&thread, &attr, body, &work), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
	EXPECT_EQ(work.depth, n);
	EXPECT_EQ(work.collected, n);
}

TEST(DynamicBVH, NodeIndexWithoutParentIsReported) {
	DynamicBVH::Node n;
	ErrorCapture errors;
	EXPECT_EQ(n.get_index_in_parent(), 0);
	EXPECT_TRUE(errors.contains("Parameter \"parent\" is null."));
}

} // namespace
