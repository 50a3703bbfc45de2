#include "core/math/bvh_tree.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

struct Obj {
	int n = 0;
};

using Tree3 = BVHTree<Obj, AABB>;
using Tree2 = BVHTree<Obj, Rect2>;

uint32_t bits(float f) {
	uint32_t u;
	std::memcpy(&u, &f, 4);
	return u;
}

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
	return AABB(Vector3(x, y, x * 0.5f - y * 0.25f), Vector3(s, s * 0.5f, s));
}

std::vector<float> lanes3(const AABB &b, float grow = 0) {
	const Vector3 e = b.position + b.size;
	return { b.position.x - grow, b.position.y - grow, b.position.z - grow, -e.x - grow, -e.y - grow, -e.z - grow };
}
std::vector<float> lanes_of(const BVHPackedBounds<AABB> &p) {
	return std::vector<float>(p.lanes, p.lanes + 6);
}

template <typename TREE>
std::set<uint32_t> items_under(const TREE &t, uint32_t p_node) {
	std::set<uint32_t> out;
	std::vector<uint32_t> stack { p_node };
	while (!stack.empty()) {
		const auto &n = t.nodes[stack.back()];
		stack.pop_back();
		if (n.is_leaf()) {
			const auto &leaf = t._node_get_leaf(n);
			for (uint32_t i = 0; i < leaf.num_items; i++) {
				out.insert(leaf.item_ids[i]);
			}
		} else {
			for (int32_t c = 0; c < n.num_children; c++) {
				stack.push_back(n.children[c]);
			}
		}
	}
	return out;
}

TEST(BVHTree, Parameters) {
	Tree2 t2;
	Tree3 t3;
	EXPECT_EQ(bits(t2.pair_slack), 0x3EE147AFu);
	EXPECT_EQ(bits(t3.pair_slack), 0x3F28F5C3u);
	EXPECT_EQ(bits(t3.pair_margin), 0x3DCCCCCDu);
	EXPECT_EQ(t3.node_margin, 0.5f);
	EXPECT_EQ(t3.root_node_id[0], BVH_NONE);
	EXPECT_EQ(t3.root_node_id[1], BVH_NONE);
}

TEST(BVHTree, FirstItemsOfATree) {
	Tree3 t;
	Obj o;
	const AABB b(Vector3(1, 2, 3), Vector3(2, 2, 2));
	const uint32_t id = t.add_item(&o, b, 0, 1, 3);
	ASSERT_NE(t.root_node_id[1], BVH_NONE);
	EXPECT_EQ(t.root_node_id[0], BVH_NONE);
	const auto &root = t.nodes[t.root_node_id[1]];
	ASSERT_TRUE(root.is_leaf());
	EXPECT_NE(root.get_leaf_id(), 0u);
	EXPECT_EQ(t.item_links[id].tnode_id, t.root_node_id[1]);
	EXPECT_EQ(t.item_links[id].item_id_in_leaf, 0u);
	EXPECT_EQ(lanes_of(root.aabb), lanes3(b, 0.5f));
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(id)), lanes3(b));

	// Inside the node's margin: nothing grows.
	const auto before = lanes_of(root.aabb);
	const uint32_t id2 = t.add_item(&o, AABB(Vector3(1.2f, 2, 3), Vector3(1, 1, 1)), 0, 1, 3);
	EXPECT_EQ(t.item_links[id2].item_id_in_leaf, 1u);
	EXPECT_EQ(lanes_of(t.nodes[t.root_node_id[1]].aabb), before);
	EXPECT_TRUE(t._validate());
}

// 128 items spread along x fill the root leaf; the 129th splits it along the
// longest axis, since both sides get at least 32 entries.
TEST(BVHTree, FullLeafSplitsAlongThePrimaryAxis) {
	Tree3 t;
	Obj o;
	std::vector<uint32_t> ids;
	for (int i = 0; i < 128; i++) {
		ids.push_back(t.add_item(&o, cube(float(i), 0, 0), 0, 0, 1));
	}
	ASSERT_TRUE(t.nodes[t.root_node_id[0]].is_leaf());
	ids.push_back(t.add_item(&o, cube(200, 0, 0), 0, 0, 1));
	ASSERT_TRUE(t._validate());
	const auto &root = t.nodes[t.root_node_id[0]];
	ASSERT_FALSE(root.is_leaf());
	ASSERT_EQ(root.num_children, 2);
	const auto left = items_under(t, root.children[0]);
	const auto right = items_under(t, root.children[1]);
	EXPECT_GE(left.size(), 32u);
	EXPECT_GE(right.size(), 32u);
	EXPECT_EQ(left.size() + right.size(), 129u);
	// The node spanned x in [-0.5, 129.5] (before the new item): centre 64.5.
	for (uint32_t id : left) {
		EXPECT_LE(t.get_item_stored_bounds(id).get_min(0), 64.5f);
	}
	for (uint32_t id : right) {
		EXPECT_GT(t.get_item_stored_bounds(id).get_min(0), 64.5f);
	}
}

// The longest axis does not separate the items: the split falls back to
// the axis with the best balance.
TEST(BVHTree, SplitFallsBackToTheBestBalancedAxis) {
	Tree3 t;
	Obj o;
	t.add_item(&o, AABB(Vector3(0, 0, 0), Vector3(400, 1, 1)), 0, 0, 1);
	for (int i = 1; i < 128; i++) {
		t.add_item(&o, cube(0, float(i), 0), 0, 0, 1);
	}
	t.add_item(&o, cube(0, 128, 0), 0, 0, 1);
	ASSERT_TRUE(t._validate());
	const auto &root = t.nodes[t.root_node_id[0]];
	ASSERT_FALSE(root.is_leaf());
	const auto left = items_under(t, root.children[0]);
	const auto right = items_under(t, root.children[1]);
	EXPECT_GE(MIN(left.size(), right.size()), 32u);
	// y spans [-0.5, 128.5]: centre 64.
	for (uint32_t id : left) {
		EXPECT_LE(t.get_item_stored_bounds(id).get_min(1), 64.0f);
	}
	for (uint32_t id : right) {
		EXPECT_GT(t.get_item_stored_bounds(id).get_min(1), 64.0f);
	}
}

TEST(BVHTree, InseparableItemsStillSplit) {
	Tree2 t;
	Obj o;
	for (int i = 0; i < 129; i++) {
		t.add_item(&o, Rect2(5, 5, 1, 1), 0, 1, 3);
	}
	ASSERT_TRUE(t._validate());
	const auto &root = t.nodes[t.root_node_id[1]];
	ASSERT_FALSE(root.is_leaf());
	const size_t a = items_under(t, root.children[0]).size();
	const size_t b = items_under(t, root.children[1]).size();
	EXPECT_EQ(MIN(a, b), 1u);
	EXPECT_EQ(a + b, 129u);
	// Both children now have the same bounds: equal proximity descends into
	// children[1].
	const BVHPackedBounds<Rect2> q = BVHPackedBounds<Rect2>::make(Rect2(5, 5, 1, 1));
	EXPECT_EQ(t._logic_choose_item_add_node(t.root_node_id[1], q), root.children[1]);
}

// A full leaf handed straight to _leaf_add_item refuses the item instead of
// overwriting a slot.
TEST(BVHTree, FullLeafRefusesAnotherItem) {
	Tree3 t;
	Obj o;
	for (int i = 0; i < 128; i++) {
		t.add_item(&o, cube(float(i), 0, 0), 0, 0, 1);
	}
	const uint32_t root = t.root_node_id[0];
	const auto &leaf = t._node_get_leaf(t.nodes[root]);
	ASSERT_EQ(leaf.num_items, 128);
	const std::vector<uint32_t> before(leaf.item_ids, leaf.item_ids + 128);
	uint32_t extra;
	t.item_links.request(extra);
	ErrorCapture errors;
	t._leaf_add_item(root, extra, BVHPackedBounds<AABB>::make(cube(3, 0, 0)));
	EXPECT_TRUE(errors.contains("BVH request_item error."));
	EXPECT_EQ(leaf.num_items, 128);
	EXPECT_EQ(std::vector<uint32_t>(leaf.item_ids, leaf.item_ids + 128), before);
	EXPECT_EQ(t.item_links[extra].tnode_id, BVH_NONE);
}

// A damaged node with one child is passed through (with a one-time warning).
TEST(BVHTree, SingleChildNodeIsPassedThroughWithOneWarning) {
	Tree3 t;
	Obj o;
	t.add_item(&o, cube(0, 0, 0), 0, 0, 1);
	const uint32_t leaf_node = t.root_node_id[0];
	uint32_t top;
	auto *n = t.nodes.request(top);
	n->clear();
	n->num_children = 1;
	n->height = 1;
	n->children[0] = leaf_node;
	t.nodes[leaf_node].parent_id = top;
	t.root_node_id[0] = top;
	ErrorCapture errors;
	const auto q = BVHPackedBounds<AABB>::make(cube(0, 0, 0));
	EXPECT_EQ(t._logic_choose_item_add_node(top, q), leaf_node);
	EXPECT_EQ(t._logic_choose_item_add_node(top, q), leaf_node);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("BVH::recursive_choose_item_add_node, node with 1 child, recovering"));
}

TEST(BVHTreeDeathTest, ItemLinkedToAnInternalNodeIsFatal) {
	Tree3 t;
	Obj o;
	std::vector<uint32_t> ids;
	for (int i = 0; i < 129; i++) {
		ids.push_back(t.add_item(&o, cube(float(i), 0, 0), 0, 0, 1));
	}
	ASSERT_FALSE(t.nodes[t.root_node_id[0]].is_leaf());
	t.item_links[ids[0]].tnode_id = t.root_node_id[0];
	EXPECT_DEATH(t.node_remove_item(ids[0], 0), "FATAL: Condition \"!tnode.is_leaf..\" is true.");
}

// Hand-built node layouts for the two rotations; heights and bounds are set
// directly, since a rotation reads nothing else.
struct RotationFixture {
	Tree3 t;
	uint32_t make(int32_t p_height, float p_x) {
		uint32_t id;
		auto *n = t.nodes.request(id);
		n->clear();
		n->num_children = 2;
		n->height = p_height;
		n->aabb = BVHPackedBounds<AABB>::make(cube(p_x, 0, 0));
		return id;
	}
	void link(uint32_t p_parent, uint32_t p_a, uint32_t p_b) {
		t.nodes[p_parent].children[0] = p_a;
		t.nodes[p_parent].children[1] = p_b;
		t.nodes[p_a].parent_id = p_parent;
		t.nodes[p_b].parent_id = p_parent;
	}
};

TEST(BVHTree, RotationsKeepTheEqualGrandchildInPlace) {
	{
		RotationFixture f;
		const uint32_t A = f.make(3, 0), B = f.make(0, 1), C = f.make(2, 2), F = f.make(1, 3), G = f.make(1, 4);
		f.link(A, B, C);
		f.link(C, F, G);
		f.t.root_node_id[0] = A;
		EXPECT_EQ(f.t._logic_balance(A, 0), C);
		EXPECT_EQ(f.t.root_node_id[0], C);
		EXPECT_EQ(f.t.nodes[C].children[0], A);
		EXPECT_EQ(f.t.nodes[C].children[1], G);
		EXPECT_EQ(f.t.nodes[A].children[0], B);
		EXPECT_EQ(f.t.nodes[A].children[1], F);
		EXPECT_EQ(f.t.nodes[F].parent_id, A);
		EXPECT_EQ(f.t.nodes[A].parent_id, C);
		EXPECT_EQ(f.t.nodes[C].parent_id, BVH_NONE);
		EXPECT_EQ(f.t.nodes[A].height, 2);
		EXPECT_EQ(f.t.nodes[C].height, 3);
		EXPECT_EQ(lanes_of(f.t.nodes[A].aabb), lanes3(AABB(Vector3(1, 0, 0), Vector3(3, 1, 1))));
		EXPECT_EQ(lanes_of(f.t.nodes[C].aabb), lanes3(AABB(Vector3(1, 0, 0), Vector3(4, 1, 1))));
	}
	{
		RotationFixture f;
		const uint32_t P = f.make(4, 9);
		const uint32_t A = f.make(3, 0), B = f.make(2, 1), C = f.make(0, 2), D = f.make(1, 3), E = f.make(1, 4);
		const uint32_t S = f.make(0, 5);
		f.link(P, S, A);
		f.link(A, B, C);
		f.link(B, D, E);
		f.t.root_node_id[0] = P;
		EXPECT_EQ(f.t._logic_balance(A, 0), B);
		EXPECT_EQ(f.t.nodes[P].children[1], B);
		EXPECT_EQ(f.t.nodes[B].parent_id, P);
		EXPECT_EQ(f.t.nodes[B].children[0], E);
		EXPECT_EQ(f.t.nodes[B].children[1], A);
		EXPECT_EQ(f.t.nodes[A].children[0], D);
		EXPECT_EQ(f.t.nodes[A].children[1], C);
		EXPECT_EQ(f.t.nodes[D].parent_id, A);
		EXPECT_EQ(lanes_of(f.t.nodes[A].aabb), lanes3(AABB(Vector3(2, 0, 0), Vector3(2, 1, 1))));
		EXPECT_EQ(lanes_of(f.t.nodes[B].aabb), lanes3(AABB(Vector3(2, 0, 0), Vector3(3, 1, 1))));
	}
}

TEST(BVHTreeDeathTest, RotationNeedsTwoChildren) {
	RotationFixture f;
	const uint32_t A = f.make(3, 0);
	f.t.nodes[A].num_children = 1;
	EXPECT_DEATH(f.t._logic_balance(A, 0), "FATAL: Condition \"A->num_children != 2\" is true.");
}

// Node ids beyond 16 bits must survive in child slots.
TEST(BVHTree, NodeIdsBeyondSixteenBits) {
	Tree3 t;
	std::vector<uint32_t> ids(70000);
	for (uint32_t &id : ids) {
		t.nodes.request(id);
	}
	for (uint32_t id : ids) {
		t.nodes.free(id);
	}
	Obj o;
	for (int i = 0; i < 600; i++) {
		t.add_item(&o, cube(float(i % 37) * 3, float(i / 37) * 3, 0), 0, 0, 1);
	}
	ASSERT_TRUE(t._validate());
	EXPECT_GT(t.root_node_id[0], 65535u);
	EXPECT_EQ(items_under(t, t.root_node_id[0]).size(), 600u);
}

// Random adds, moves, removals and tree changes; the invariants are checked
// after every change and box culls are compared with a brute-force scan of
// the stored bounds.
template <typename B>
void run_random_tree(uint32_t p_seed) {
	SCOPED_TRACE(p_seed);
	std::mt19937 rng(p_seed);
	std::uniform_real_distribution<float> pos(0, 60);
	std::uniform_real_distribution<float> size(0.2f, 5);
	std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
	BVHTree<Obj, B> t;
	Obj o;
	std::vector<uint32_t> live;
	std::map<uint32_t, B> last_box;
	for (int step = 0; step < 2500; step++) {
		const int op = rng() % 20;
		if (live.size() < 20 || op < 6) {
			const B b = make_box<B>(pos(rng), pos(rng), size(rng));
			const uint32_t tree = rng() % 2;
			live.push_back(t.add_item(&o, b, 0, tree, tree ? 3 : 2));
			last_box[live.back()] = b;
		} else {
			const size_t k = rng() % live.size();
			const uint32_t id = live[k];
			if (op < 14) {
				B b = last_box[id];
				if (op < 11) {
					b.position.x += jitter(rng);
					b.position.y += jitter(rng);
				} else {
					b = make_box<B>(pos(rng), pos(rng), size(rng));
				}
				t.move_item(id, b);
				last_box[id] = b;
				// The stored bounds always enclose the last box given.
				ASSERT_TRUE(BVHPackedBounds<B>::make(b).is_within(t.get_item_stored_bounds(id)));
			} else if (op < 17) {
				t.remove_item(id);
				live.erase(live.begin() + k);
				last_box.erase(id);
			} else {
				const uint32_t tree = rng() % 2;
				t.set_item_tree(id, tree, tree ? 3 : 2);
			}
		}
		ASSERT_TRUE(t._validate());
		if (step % 50 == 0) {
			for (uint32_t r = 0; r < 2; r++) {
				t.refit_dirty(t.root_node_id[r]);
			}
			ASSERT_TRUE(t._validate());
		}
		if (step % 5 == 0) {
			const BVHPackedBounds<B> q = BVHPackedBounds<B>::make(make_box<B>(pos(rng), pos(rng), size(rng) * 3));
			for (uint32_t r = 0; r < 2; r++) {
				t.cull_hits.clear();
				t._cull_box(t.root_node_id[r], q, 2147483647u);
				const std::set<uint32_t> got(t.cull_hits.ptr(), t.cull_hits.ptr() + t.cull_hits.size());
				ASSERT_EQ(got.size(), t.cull_hits.size());
				std::set<uint32_t> expected;
				for (uint32_t id : live) {
					if (t.item_infos[id].tree_id == r && t.get_item_stored_bounds(id).intersects(q)) {
						expected.insert(id);
					}
				}
				ASSERT_EQ(got, expected);
			}
		}
	}
}

TEST(BVHTree, MatchesBruteForceUnderRandomChanges2D) {
	run_random_tree<Rect2>(7);
	run_random_tree<Rect2>(8);
}

TEST(BVHTree, MatchesBruteForceUnderRandomChanges3D) {
	run_random_tree<AABB>(9);
	run_random_tree<AABB>(10);
}

TEST(BVHTree, CullStopsAtTheLimit) {
	Tree3 t;
	Obj o;
	for (int i = 0; i < 300; i++) {
		t.add_item(&o, cube(float(i % 10), float(i / 10), 0), 0, 0, 1);
	}
	t.cull_hits.clear();
	EXPECT_EQ(t._cull_box(t.root_node_id[0], BVHPackedBounds<AABB>::make(AABB(Vector3(-1, -1, -1), Vector3(100, 100, 100))), 17), 17u);
	EXPECT_EQ(t.cull_hits.size(), 17u);
	// Touching counts as overlapping.
	t.cull_hits.clear();
	t._cull_box(t.root_node_id[0], BVHPackedBounds<AABB>::make(AABB(Vector3(-5, 0, 0), Vector3(5, 0, 0))), 1000);
	EXPECT_EQ(t.cull_hits.size(), 1u);
}

// --- Maintenance --------------------------------------------------------------

struct BVHTreeMaintenance : ::testing::Test {
	Tree3 t;
	Obj o;
	uint32_t add(const AABB &b) { return t.add_item(&o, b, 0, 0, 1); }
	const BVHLeaf<AABB> &leaf_of(uint32_t id) { return t._node_get_leaf(t.nodes[t.item_links[id].tnode_id]); }
};

TEST_F(BVHTreeMaintenance, SmallMovesInsideStoredBoundsChangeNothing) {
	const uint32_t id = add(AABB(Vector3(0, 0, 0), Vector3(2, 2, 2)));
	const auto before = lanes_of(t.get_item_stored_bounds(id));
	// Stored sides sum 6, new 5.8: 0.2 below the slack.
	EXPECT_FALSE(t.move_item(id, AABB(Vector3(0.1f, 0, 0), Vector3(1.8f, 2, 2))));
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(id)), before);
	// Much smaller: the stored bounds are renewed with the margin.
	const AABB small(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f));
	EXPECT_TRUE(t.move_item(id, small));
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(id)), lanes3(small, 0.1f));
}

TEST_F(BVHTreeMaintenance, MarginShrinksWithPairCount) {
	const uint32_t id = add(cube(0, 0, 0));
	add(cube(30, 0, 0));
	// Outside the leaf node's bounds: reinserted with the full margin.
	const AABB far = cube(100, 0, 0);
	EXPECT_TRUE(t.move_item(id, far));
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(id)), lanes3(far, 0.1f));
	EXPECT_TRUE(t._validate());
	// Nine pairs or more: no margin, wherever the bounds are stored anew.
	t.pair_lists[id].num_pairs = 9;
	const AABB near = cube(100.3f, 0, 0);
	EXPECT_TRUE(t.move_item(id, near));
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(id)), lanes3(near));
	const AABB farther = cube(20, 5, 0);
	EXPECT_TRUE(t.move_item(id, farther));
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(id)), lanes3(farther));
	t.pair_lists[id].num_pairs = 0;
	EXPECT_TRUE(t._validate());
}

TEST_F(BVHTreeMaintenance, NegativeSizeIsReportedAndTheMoveGoesOn) {
	const uint32_t id = add(cube(0, 0, 0));
	ErrorCapture errors;
	t.move_item(id, AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(-0.1f, 0.1f, 0.1f)));
	EXPECT_TRUE(errors.contains("AABB size is negative, this is not supported. Use AABB.abs() to get an AABB with a positive size."));
	EXPECT_TRUE(t._validate());
}

TEST_F(BVHTreeMaintenance, RemovalKeepsSlotsDense) {
	const uint32_t a = add(cube(0, 0, 0));
	const uint32_t b = add(cube(0.2f, 0, 0));
	const uint32_t c = add(cube(0.4f, 0, 0));
	// A stale link left in a's list must not reach the id's next item.
	t.pair_lists[a].links.push_back({ b, nullptr });
	t.pair_lists[a].num_pairs = 1;
	t.remove_item(a);
	EXPECT_EQ(leaf_of(c).num_items, 2);
	EXPECT_EQ(t.item_links[c].item_id_in_leaf, 0u);
	EXPECT_EQ(leaf_of(c).item_ids[0], c);
	EXPECT_EQ(t.item_links[b].item_id_in_leaf, 1u);
	EXPECT_EQ(t.item_links[a].tnode_id, BVH_NONE);
	EXPECT_TRUE(t._validate());
	// Ids are recycled and come with a cleared pair list.
	const uint32_t d = add(cube(1, 1, 1));
	EXPECT_EQ(d, a);
	EXPECT_EQ(t.pair_lists[d].links.size(), 0u);
	EXPECT_TRUE(t._validate());
}

TEST_F(BVHTreeMaintenance, EmptiedLeavesAreRemovedExceptTheRoot) {
	std::vector<uint32_t> ids;
	for (int i = 0; i < 129; i++) {
		ids.push_back(add(cube(float(i), 0, 0)));
	}
	const uint32_t root = t.root_node_id[0];
	ASSERT_FALSE(t.nodes[root].is_leaf());
	const uint32_t left = t.nodes[root].children[0];
	for (uint32_t id : items_under(t, left)) {
		t.remove_item(id);
		ASSERT_TRUE(t._validate());
	}
	// The parent collapsed: the other child is the root now.
	EXPECT_TRUE(t.nodes[t.root_node_id[0]].is_leaf());
	EXPECT_EQ(t.nodes[t.root_node_id[0]].parent_id, BVH_NONE);
	for (uint32_t id : items_under(t, t.root_node_id[0])) {
		t.remove_item(id);
	}
	const uint32_t last_root = t.root_node_id[0];
	ASSERT_NE(last_root, BVH_NONE);
	EXPECT_TRUE(t.nodes[last_root].is_leaf());
	EXPECT_EQ(t._node_get_leaf(t.nodes[last_root]).num_items, 0);
	EXPECT_TRUE(t._validate());
	// The empty root takes the next item.
	const uint32_t again = add(cube(3, 3, 3));
	EXPECT_EQ(t.item_links[again].tnode_id, last_root);
	EXPECT_EQ(lanes_of(t.nodes[last_root].aabb), lanes3(cube(3, 3, 3), 0.5f));
}

TEST_F(BVHTreeMaintenance, DirtyFlagAndRefit) {
	const AABB big(Vector3(0, 0, 0), Vector3(10, 10, 10));
	const AABB small(Vector3(4, 4, 4), Vector3(1, 1, 1));
	const uint32_t outer = add(big);
	const uint32_t inner = add(small);
	const uint32_t edge = add(big);
	add(small);
	const uint32_t node = t.item_links[outer].tnode_id;
	// At least 0.501 inside the outline on every side: no refit wanted.
	t.remove_item(inner);
	EXPECT_EQ(t._node_get_leaf(t.nodes[node]).dirty, 0);
	// On the outline: flagged, and the bounds are left loose until the refit.
	t.remove_item(edge);
	EXPECT_EQ(t._node_get_leaf(t.nodes[node]).dirty, 1);
	t.refit_dirty(t.root_node_id[0]);
	EXPECT_EQ(t._node_get_leaf(t.nodes[node]).dirty, 0);
	EXPECT_EQ(lanes_of(t.nodes[node].aabb), lanes3(big, 0.5f));
	t.remove_item(outer);
	EXPECT_EQ(t._node_get_leaf(t.nodes[node]).dirty, 1);
	EXPECT_EQ(lanes_of(t.nodes[node].aabb), lanes3(big, 0.5f));
	EXPECT_TRUE(t._validate());
	t.refit_dirty(t.root_node_id[0]);
	EXPECT_EQ(t._node_get_leaf(t.nodes[node]).dirty, 0);
	EXPECT_EQ(lanes_of(t.nodes[node].aabb), lanes3(small, 0.5f));
	EXPECT_TRUE(t._validate());
}

TEST_F(BVHTreeMaintenance, SetItemTree) {
	const uint32_t a = add(cube(0, 0, 0));
	const uint32_t node = t.item_links[a].tnode_id;
	EXPECT_FALSE(t.set_item_tree(a, 0, 1));
	EXPECT_EQ(t.item_links[a].tnode_id, node);
	const auto stored = lanes_of(t.get_item_stored_bounds(a));
	EXPECT_TRUE(t.set_item_tree(a, 0, 3));
	EXPECT_TRUE(t.set_item_tree(a, 1, 3));
	EXPECT_EQ(t.item_infos[a].tree_id, 1u);
	EXPECT_EQ(t.item_links[a].tnode_id, t.root_node_id[1]);
	EXPECT_EQ(lanes_of(t.get_item_stored_bounds(a)), stored);
	EXPECT_TRUE(t._validate());
}

TEST(BVHStack, SpillsToTheHeapWithoutLosingEntries) {
	BVHStack<uint32_t> s;
	for (uint32_t i = 0; i < 127; i++) {
		s.push(i);
	}
	EXPECT_FALSE(s.is_on_heap());
	s.push(127);
	EXPECT_TRUE(s.is_on_heap());
	for (uint32_t i = 128; i < 1000; i++) {
		s.push(i);
	}
	uint32_t v;
	for (uint32_t i = 1000; i-- > 0;) {
		ASSERT_TRUE(s.pop(v));
		ASSERT_EQ(v, i);
	}
	EXPECT_FALSE(s.pop(v));
}

} // namespace
