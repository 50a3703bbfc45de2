#include "core/math/bvh_manager.h"

#include "tests/support/bvh_test_broad_phase.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using BP3 = TestBroadPhase<AABB>;
using BP2 = TestBroadPhase<Rect2>;

AABB cube(float x, float y, float z, float s = 1.0f) {
	return AABB(Vector3(x, y, z), Vector3(s, s, s));
}

template <typename B>
B make_box(float x, float y, float s);
template <>
Rect2 make_box<Rect2>(float x, float y, float s) {
	return Rect2(x, y, s, s);
}
template <>
AABB make_box<AABB>(float x, float y, float s) {
	return AABB(Vector3(x, y, (x + y) * 0.1f), Vector3(s, s, s * 2));
}

TEST(BVHManager, OverlappingObjectsPairOnce) {
	BP3 bp;
	TestCollisionObject a, b;
	const uint32_t ia = bp.create(&a, cube(0, 0, 0), 4);
	const uint32_t ib = bp.create(&b, cube(0.5f, 0, 0), 7);
	ASSERT_EQ(bp.events.size(), 1u);
	const auto &e = bp.events[0];
	EXPECT_TRUE(e.pair);
	EXPECT_EQ(e.id_a, MIN(ia, ib));
	EXPECT_EQ(e.id_b, MAX(ia, ib));
	EXPECT_EQ(e.object_a, e.id_a == ia ? &a : &b);
	EXPECT_EQ(e.subindex_a, e.id_a == ia ? 4 : 7);
	EXPECT_EQ(bp.bvh.tree.pair_lists[ia].num_pairs, 1);
	EXPECT_EQ(bp.bvh.tree.pair_lists[ia].links[0].userdata, e.pair_userdata);

	// No movement, no news.
	const uint32_t tick = bp.bvh.tick;
	bp.update();
	EXPECT_EQ(bp.events.size(), 1u);
	EXPECT_EQ(bp.bvh.tick, tick);
	bp.bvh.mark_changed(ia);
	bp.bvh.check_pairs(true);
	EXPECT_EQ(bp.events.size(), 1u);
	EXPECT_EQ(bp.bvh.tick, tick + 1);
	EXPECT_TRUE(bp.bvh._validate());
}

TEST(BVHManager, ShapesOfOneObjectNeverPair) {
	BP3 bp;
	TestCollisionObject a;
	bp.create(&a, cube(0, 0, 0), 0);
	bp.create(&a, cube(0, 0, 0), 1);
	bp.create(&a, cube(0.2f, 0, 0), 2, true);
	EXPECT_TRUE(bp.events.empty());
	EXPECT_TRUE(bp.bvh._validate());
}

TEST(BVHManager, LayersAndMasksFilterPairs) {
	BP3 bp;
	TestCollisionObject a, b, c;
	a.layer = 1;
	a.mask = 0;
	b.layer = 2;
	b.mask = 0;
	c.layer = 4;
	c.mask = 1;
	bp.create(&a, cube(0, 0, 0));
	bp.create(&b, cube(0, 0, 0));
	EXPECT_TRUE(bp.events.empty());
	bp.create(&c, cube(0, 0, 0));
	ASSERT_EQ(bp.live_pairs.size(), 1u);
	EXPECT_EQ(bp.events[0].object_a, &a);
	EXPECT_EQ(bp.events[0].object_b, &c);
}

TEST(BVHManager, TouchingBoxesPairAndStayPaired) {
	BP2 bp;
	TestCollisionObject a, b;
	const uint32_t ia = bp.create(&a, Rect2(0, 0, 1, 1));
	bp.create(&b, Rect2(1, 0, 1, 1));
	ASSERT_EQ(bp.live_pairs.size(), 1u);
	// Still touching after a move that renews the stored bounds.
	EXPECT_TRUE(bp.move(ia, Rect2(-5, 0, 6, 1)));
	bp.update();
	EXPECT_EQ(bp.live_pairs.size(), 1u);
	EXPECT_TRUE(bp.callback_faults.empty());
}

// Items in tree 0 with mask 2 (the static items) test tree 1 only: two of
// them never pair, but either one pairs with a tree-1 item, whichever of the
// two changed.
TEST(BVHManager, TreeMaskSelectsTheCulledTrees) {
	BP3 bp;
	TestCollisionObject s1, s2, d;
	const uint32_t i1 = bp.create(&s1, cube(0, 0, 0), 0, true);
	bp.create(&s2, cube(0.5f, 0, 0), 0, true);
	EXPECT_TRUE(bp.live_pairs.empty());
	const uint32_t id = bp.create(&d, cube(20, 0, 0));
	EXPECT_TRUE(bp.live_pairs.empty());
	// The static item moves onto the dynamic one and finds it in tree 1.
	EXPECT_TRUE(bp.move(i1, cube(20.5f, 0, 0)));
	bp.update();
	ASSERT_EQ(bp.live_pairs.size(), 1u);
	EXPECT_EQ(bp.live_pairs.begin()->first, std::make_pair(MIN(i1, id), MAX(i1, id)));
	// Turning the dynamic item static ends the pair at the full check.
	bp.set_static(id, true);
	EXPECT_TRUE(bp.live_pairs.empty());
	bp.set_static(id, false);
	EXPECT_EQ(bp.live_pairs.size(), 1u);
	EXPECT_TRUE(bp.callback_faults.empty());
	EXPECT_TRUE(bp.bvh._validate());
}

TEST(BVHManager, MovingApartEndsThePair) {
	BP3 bp;
	TestCollisionObject a, b;
	const uint32_t ia = bp.create(&a, cube(0, 0, 0));
	bp.create(&b, cube(0.5f, 0, 0));
	void *tag = bp.events.at(0).pair_userdata;
	EXPECT_TRUE(bp.move(ia, cube(10, 0, 0)));
	EXPECT_EQ(bp.events.size(), 1u);
	bp.update();
	ASSERT_EQ(bp.events.size(), 2u);
	EXPECT_FALSE(bp.events[1].pair);
	EXPECT_EQ(bp.events[1].pair_userdata, tag);
	EXPECT_EQ(bp.bvh.tree.pair_lists[ia].num_pairs, 0);
	EXPECT_TRUE(bp.callback_faults.empty());
}

TEST(BVHManager, DeletingEndsEveryPairFirst) {
	BP3 bp;
	TestCollisionObject a, b, c;
	const uint32_t ia = bp.create(&a, cube(0, 0, 0));
	const uint32_t ib = bp.create(&b, cube(0.5f, 0, 0));
	const uint32_t ic = bp.create(&c, cube(0, 0.5f, 0));
	EXPECT_EQ(bp.live_pairs.size(), 3u);
	bp.move(ia, cube(0.2f, 0.2f, 0));
	bp.remove(ia);
	EXPECT_EQ(bp.live_pairs.size(), 1u);
	EXPECT_EQ(bp.live_pairs.count(std::make_pair(MIN(ib, ic), MAX(ib, ic))), 1u);
	EXPECT_EQ(bp.bvh.changed_list.size(), 0u);
	EXPECT_TRUE(bp.callback_faults.empty());
	EXPECT_TRUE(bp.bvh._validate());
	// A new item reusing the id starts without pairs.
	TestCollisionObject d;
	const uint32_t id = bp.create(&d, cube(50, 0, 0));
	EXPECT_EQ(id, ia);
	EXPECT_EQ(bp.bvh.tree.pair_lists[id].num_pairs, 0);
	EXPECT_TRUE(bp.bvh._validate());
}

// Ending a pair that does not exist must not report an unpair, since the
// owner frees per-pair state there.
TEST(BVHManager, UnpairOfAbsentPairIsSilent) {
	BP3 bp;
	TestCollisionObject a, b;
	const uint32_t ia = bp.create(&a, cube(0, 0, 0));
	const uint32_t ib = bp.create(&b, cube(10, 0, 0));
	bp.bvh._unpair_items(ia, ib);
	EXPECT_TRUE(bp.events.empty());
	EXPECT_TRUE(bp.callback_faults.empty());
}

TEST(BVHManager, PairsWithoutCallbacksHaveNullPointers) {
	BP3 bp(false);
	TestCollisionObject a, b;
	const uint32_t ia = bp.create(&a, cube(0, 0, 0));
	bp.create(&b, cube(0.5f, 0, 0));
	ASSERT_EQ(bp.bvh.tree.pair_lists[ia].num_pairs, 1);
	EXPECT_EQ(bp.bvh.tree.pair_lists[ia].links[0].userdata, nullptr);
	bp.remove(ia);
	EXPECT_TRUE(bp.bvh._validate());
}

TEST(BVHManager, MarkChangedListsAnItemOncePerTick) {
	BP3 bp;
	TestCollisionObject a;
	const uint32_t ia = bp.create(&a, cube(0, 0, 0));
	bp.move(ia, cube(5, 0, 0));
	bp.move(ia, cube(9, 0, 0));
	EXPECT_EQ(bp.bvh.changed_list.size(), 1u);
	// The pairing bounds follow the latest stored bounds.
	const AABB pairing = bp.bvh.tree.pair_lists[ia].bounds;
	EXPECT_TRUE(pairing.encloses(cube(9, 0, 0)));
}

// The pairs the manager keeps after each owner call must be exactly those of
// a brute-force scan: different objects whose layers and masks meet, whose
// stored bounds overlap (touching counts), and one of which culls the other's
// tree.
template <typename B>
void run_random_pairs(uint32_t p_seed) {
	SCOPED_TRACE(p_seed);
	std::mt19937 rng(p_seed);
	std::uniform_real_distribution<float> pos(0, 40);
	std::uniform_real_distribution<float> size(0.5f, 4);
	std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
	TestBroadPhase<B> bp;
	std::vector<std::unique_ptr<TestCollisionObject>> objects;
	for (int i = 0; i < 40; i++) {
		objects.push_back(std::make_unique<TestCollisionObject>());
		objects.back()->layer = 1 + rng() % 3;
		objects.back()->mask = rng() % 4;
	}
	std::map<uint32_t, B> boxes;
	std::vector<uint32_t> live;

	auto check = [&](const char *p_what) {
		SCOPED_TRACE(p_what);
		ASSERT_TRUE(bp.bvh._validate());
		std::set<std::pair<uint32_t, uint32_t>> expected;
		const auto &tree = bp.bvh.tree;
		for (size_t i = 0; i < live.size(); i++) {
			for (size_t j = i + 1; j < live.size(); j++) {
				const uint32_t a = MIN(live[i], live[j]);
				const uint32_t b = MAX(live[i], live[j]);
				const auto &ia = tree.item_infos[a];
				const auto &ib = tree.item_infos[b];
				if (ia.userdata == ib.userdata || !TestLayerMaskPairTest::user_pair_check(ia.userdata, ib.userdata)) {
					continue;
				}
				if (!((ia.tree_collision_mask >> ib.tree_id) & 1) && !((ib.tree_collision_mask >> ia.tree_id) & 1)) {
					continue;
				}
				if (tree.get_item_stored_bounds(a).intersects(tree.get_item_stored_bounds(b))) {
					expected.insert({ a, b });
				}
			}
		}
		const auto kept = bp.manager_pairs();
		std::set<std::pair<uint32_t, uint32_t>> got;
		for (const auto &[k, v] : kept) {
			got.insert(k);
			ASSERT_EQ(bp.live_pairs.count(k), 1u);
			ASSERT_EQ(bp.live_pairs.at(k), v);
		}
		ASSERT_EQ(got, expected);
		ASSERT_EQ(bp.live_pairs.size(), kept.size());
		ASSERT_TRUE(bp.callback_faults.empty()) << bp.callback_faults[0];
	};

	for (int step = 0; step < 400; step++) {
		const int op = rng() % 10;
		if (live.size() < 10 || op < 3) {
			const B b = make_box<B>(pos(rng), pos(rng), size(rng));
			const bool is_static = rng() % 4 == 0;
			const uint32_t id = bp.create(objects[rng() % objects.size()].get(), b, int(rng() % 3), is_static);
			live.push_back(id);
			boxes[id] = b;
			check("create");
		} else if (op < 8) {
			// A frame: several moves, then the update.
			for (int m = 0; m < 8; m++) {
				const uint32_t id = live[rng() % live.size()];
				B b = boxes[id];
				if (rng() % 4) {
					b.position.x += jitter(rng);
					b.position.y += jitter(rng);
				} else {
					b = make_box<B>(pos(rng), pos(rng), size(rng));
				}
				bp.move(id, b);
				boxes[id] = b;
			}
			bp.update();
			check("update");
		} else if (op < 9) {
			const size_t k = rng() % live.size();
			bp.remove(live[k]);
			boxes.erase(live[k]);
			live.erase(live.begin() + k);
			check("remove");
		} else {
			bp.set_static(live[rng() % live.size()], rng() % 2);
			check("set_static");
		}
	}
	while (!live.empty()) {
		bp.remove(live.back());
		live.pop_back();
	}
	EXPECT_TRUE(bp.live_pairs.empty());
	// Every pair got exactly one unpair.
	size_t pairs = 0, unpairs = 0;
	for (const auto &e : bp.events) {
		(e.pair ? pairs : unpairs)++;
	}
	EXPECT_EQ(pairs, unpairs);
	EXPECT_GT(pairs, 50u);
}

TEST(BVHManager, MatchesBruteForcePairs2D) {
	run_random_pairs<Rect2>(21);
	run_random_pairs<Rect2>(22);
}

TEST(BVHManager, MatchesBruteForcePairs3D) {
	run_random_pairs<AABB>(23);
	run_random_pairs<AABB>(24);
}

} // namespace
