// BVHTree: the pairing box tree under the physics broad phases.
//
// Items (collision shapes) live in leaf nodes of up to 128 items; internal
// nodes have two children; node bounds carry node_margin so that small growth
// of an item rarely touches a node. Single AVL-style rotations on insertion
// keep the tree roughly height-balanced. One BVHTree holds two independent
// trees (ids 0 and 1) sharing all pools; every item belongs to one of them.
// Every record (item link, item info, pair list, node, leaf) is addressed by a
// 32-bit PooledList id, never by pointer; an item's three records share one id.
//
// Invariants (checked by _validate): parent and child links agree; every node's
// bounds contain its children's or its items' stored bounds (they may be
// looser, marked by the leaf's dirty flag until refit_dirty); heights are 0 at
// leaf nodes and one more than the highest child above; each item's link names
// the leaf slot that holds it; the active list holds every item once. Leaf id
// 0 is taken at construction and never used.
//
// Broken links found on the way (a link to a non-leaf, a rotation at a node
// without two children) are fatal: going on would corrupt the tree.
//
// Costs: adding descends one path and refits only when a node grew; moving
// within the stored or node bounds touches one slot; removal refits at once
// only when a leaf empties. Ownership: the tree owns every record; item user
// pointers are the owner's. Threads: none; the owning BVHManager's lock
// serialises all calls.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/math/bvh_structs.h"
#include "core/templates/pooled_list.h"

template <typename T, typename BOUNDS>
class BVHTree {
public:
	using Bounds = BVHPackedBounds<BOUNDS>;
	using Node = BVHNode<BOUNDS>;
	using Leaf = BVHLeaf<BOUNDS>;
	using ItemInfo = BVHItemInfo<T>;
	using PairList = BVHPairList<BOUNDS>;
	static constexpr int AXES = BVHBoundsTraits<BOUNDS>::AXES;
	static constexpr uint32_t NUM_TREES = 2;
	// Below this many entries on a side, a leaf split tries the other axes.
	static constexpr uint32_t SPLIT_MIN_GROUP = 32;

	PooledList<BVHItemLink> item_links;
	PooledList<ItemInfo> item_infos;
	PooledList<PairList> pair_lists;
	PooledList<Node> nodes;
	PooledList<Leaf> leaves;
	// Every existing item once, in no particular order.
	LocalVector<uint32_t> active_list;
	// The owner's position in active_list for its incremental reinsertion.
	uint32_t active_list_cursor = 0;
	// Result of the last _cull_box.
	LocalVector<uint32_t> cull_hits;
	uint32_t root_node_id[NUM_TREES] = { BVH_NONE, BVH_NONE };
	float node_margin = 0.5f;
	float pair_margin = 0.1f;
	float pair_slack = BVHBoundsTraits<BOUNDS>::PAIR_SLACK;

	BVHTree() {
		// Leaf id 0 would be stored as -0 and read as a child count.
		uint32_t unused;
		leaves.request(unused);
	}
	BVHTree(const BVHTree &) = delete;
	BVHTree &operator=(const BVHTree &) = delete;

	_FORCE_INLINE_ Leaf &_node_get_leaf(const Node &p_node) { return leaves[p_node.get_leaf_id()]; }
	_FORCE_INLINE_ const Leaf &_node_get_leaf(const Node &p_node) const { return leaves[p_node.get_leaf_id()]; }

	// The bounds stored for an item in its leaf slot.
	const Bounds &get_item_stored_bounds(uint32_t p_item) const {
		const BVHItemLink &link = item_links[p_item];
		const Node &node = nodes[link.tnode_id];
		return _node_get_leaf(node).aabbs[link.item_id_in_leaf];
	}

	void _create_root_node(uint32_t p_tree_id) {
		if (root_node_id[p_tree_id] != BVH_NONE) {
			return;
		}
		uint32_t node_id;
		Node *node = nodes.request(node_id);
		CRASH_COND_MSG(!node, "Out of memory");
		node->clear();
		uint32_t leaf_id;
		Leaf *leaf = leaves.request(leaf_id);
		CRASH_COND_MSG(!leaf, "Out of memory");
		leaf->clear();
		node->set_leaf_id(leaf_id);
		root_node_id[p_tree_id] = node_id;
	}

	// Returns the node's leaf (for a leaf node), then the node, to their pools.
	void _free_node(uint32_t p_node_id) {
		const Node &node = nodes[p_node_id];
		if (node.is_leaf()) {
			leaves.free(node.get_leaf_id());
		}
		nodes.free(p_node_id);
	}

	// Adds an item to tree p_tree_id and returns its id.
	uint32_t add_item(T *p_userdata, const BOUNDS &p_bounds, int32_t p_subindex, uint32_t p_tree_id, uint32_t p_tree_collision_mask) {
		CRASH_BAD_UNSIGNED_INDEX(p_tree_id, NUM_TREES);
		uint32_t item_id;
		BVHItemLink *link = item_links.request(item_id);
		CRASH_COND_MSG(!link, "Out of memory");
		link->set_none();
		// The three pools are requested and freed together, so they agree.
		uint32_t info_id;
		ItemInfo *info = item_infos.request(info_id);
		CRASH_COND(!info || info_id != item_id);
		info->tree_id = p_tree_id;
		info->tree_collision_mask = p_tree_collision_mask;
		info->last_updated_tick = 0;
		info->subindex = p_subindex;
		info->userdata = p_userdata;
		info->active_list_id = active_list.size();
		uint32_t pairs_id;
		PairList *pairs = pair_lists.request(pairs_id);
		CRASH_COND(!pairs || pairs_id != item_id);
		// A recycled list still holds the links of the id's previous item.
		pairs->clear();
		pairs->bounds = p_bounds;
		active_list.push_back(item_id);

		_create_root_node(p_tree_id);
		const Bounds bounds = Bounds::make(p_bounds);
		const uint32_t node_id = _logic_choose_item_add_node(root_node_id[p_tree_id], bounds);
		item_links[item_id].tnode_id = node_id;
		if (_leaf_add_item(node_id, item_id, bounds)) {
			const uint32_t parent = nodes[node_id].parent_id;
			if (parent != BVH_NONE) {
				_refit_up_balanced(parent, p_tree_id);
			}
		}
		return item_id;
	}

	uint32_t _logic_choose_item_add_node(uint32_t p_node_id, const Bounds &p_bounds) {
		for (;;) {
			const Node &node = nodes[p_node_id];
			if (node.is_leaf()) {
				if (_node_get_leaf(node).is_full()) {
					return _split_full_leaf(p_node_id, p_bounds);
				}
				return p_node_id;
			}
			if (node.num_children == 1) {
				WARN_PRINT_ONCE("BVH::recursive_choose_item_add_node, node with 1 child, recovering");
				p_node_id = node.children[0];
				continue;
			}
			const float p0 = p_bounds.get_proximity_to(nodes[node.children[0]].aabb);
			const float p1 = p_bounds.get_proximity_to(nodes[node.children[1]].aabb);
			// Ties go to children[1].
			p_node_id = (p1 > p0) ? node.children[0] : node.children[1];
		}
	}

	// True when the node's bounds grew.
	bool _leaf_add_item(uint32_t p_node_id, uint32_t p_item_id, const Bounds &p_bounds) {
		BVHItemLink &link = item_links[p_item_id];
		link.tnode_id = p_node_id;
		Node &node = nodes[p_node_id];
		Leaf &leaf = _node_get_leaf(node);

		Bounds expanded = p_bounds;
		expanded.expand(node_margin);
		bool grew = false;
		if (leaf.num_items) {
			if (!expanded.is_within(node.aabb)) {
				node.aabb.merge(expanded);
				grew = true;
			}
		} else {
			node.aabb = expanded;
			grew = true;
		}
		uint32_t slot;
		if (!leaf.request_item(slot)) {
			// Only a caller that skipped _logic_choose_item_add_node gets here;
			// the item stays in no node rather than overwrite another.
			link.set_none();
			return grew;
		}
		leaf.aabbs[slot] = p_bounds;
		leaf.item_ids[slot] = p_item_id;
		link.item_id_in_leaf = slot;
		return grew;
	}

	// Turns a full leaf node into an internal node over two new leaf nodes
	// and returns the child that is to take the new item.
	uint32_t _split_full_leaf(uint32_t p_node_id, const Bounds &p_bounds) {
		uint32_t child_ids[2];
		for (int c = 0; c < 2; c++) {
			Node *child = nodes.request(child_ids[c]);
			CRASH_COND_MSG(!child, "Out of memory");
			child->clear();
			child->parent_id = p_node_id;
			uint32_t leaf_id;
			Leaf *leaf = leaves.request(leaf_id);
			CRASH_COND_MSG(!leaf, "Out of memory");
			leaf->clear();
			child->set_leaf_id(leaf_id);
		}

		Node &node = nodes[p_node_id];
		const uint32_t orig_leaf_id = node.get_leaf_id();
		const Leaf &orig_leaf = leaves[orig_leaf_id];
		node.num_children = 2;
		node.children[0] = child_ids[0];
		node.children[1] = child_ids[1];

		// Entries 0 .. n - 1 are the old items, entry n the new one.
		const uint32_t n = orig_leaf.num_items;
		const uint32_t total = n + 1;
		auto entry_min = [&](uint32_t p_entry, int p_axis) {
			return (p_entry == n) ? p_bounds.get_min(p_axis) : orig_leaf.aabbs[p_entry].get_min(p_axis);
		};
		uint32_t group_a[Leaf::MAX_ITEMS + 1];
		uint32_t group_b[Leaf::MAX_ITEMS + 1];
		uint32_t size_a = total;
		uint32_t size_b = 0;
		for (uint32_t i = 0; i < total; i++) {
			group_a[i] = i;
		}

		float extent[AXES];
		float centre[AXES];
		for (int a = 0; a < AXES; a++) {
			extent[a] = node.aabb.get_max(a) - node.aabb.get_min(a);
			centre[a] = node.aabb.get_min(a) + extent[a] * 0.5f;
		}
		int order[AXES];
		if constexpr (AXES == 2) {
			order[0] = (extent[1] > extent[0]) ? 1 : 0;
			order[1] = 1 - order[0];
		} else {
			int primary = 0;
			if (extent[1] > extent[primary]) {
				primary = 1;
			}
			if (extent[2] > extent[primary]) {
				primary = 2;
			}
			const int lo = (primary == 0) ? 1 : 0;
			const int hi = (primary == 2) ? 1 : 2;
			order[0] = primary;
			// The shorter of the two others goes second; on a tie the
			// higher-numbered axis.
			order[1] = (extent[lo] < extent[hi]) ? lo : hi;
			order[2] = (order[1] == lo) ? hi : lo;
		}

		auto partition = [&](int p_axis) {
			uint32_t i = 0;
			while (i < size_a) {
				const uint32_t e = group_a[i];
				if (entry_min(e, p_axis) > centre[p_axis]) {
					group_b[size_b++] = e;
					group_a[i] = group_a[--size_a];
				} else {
					i++;
				}
			}
		};

		partition(order[0]);
		if (size_a < SPLIT_MIN_GROUP || size_b < SPLIT_MIN_GROUP) {
			uint32_t best_balance = MIN(size_a, size_b);
			int best_axis = order[0];
			for (uint32_t i = 0; i < size_b; i++) {
				group_a[size_a++] = group_b[i];
			}
			size_b = 0;
			for (int k = 1; k < AXES; k++) {
				const int axis = order[k];
				uint32_t above = 0;
				for (uint32_t i = 0; i < total; i++) {
					if (entry_min(i, axis) > centre[axis]) {
						above++;
					}
				}
				const uint32_t balance = MIN(above, total - above);
				if (balance > best_balance) {
					best_balance = balance;
					best_axis = axis;
				}
			}
			partition(best_axis);
		}
		// No axis separates the entries: move one across so both children
		// get something.
		if (size_b == 0) {
			group_b[size_b++] = group_a[0];
			group_a[0] = group_a[--size_a];
		} else if (size_a == 0) {
			group_a[size_a++] = group_b[0];
			group_b[0] = group_b[--size_b];
		}

		uint32_t result = child_ids[0];
		for (uint32_t i = 0; i < size_a; i++) {
			const uint32_t e = group_a[i];
			if (e == n) {
				result = child_ids[0];
				continue;
			}
			_leaf_add_item(child_ids[0], orig_leaf.item_ids[e], orig_leaf.aabbs[e]);
		}
		for (uint32_t i = 0; i < size_b; i++) {
			const uint32_t e = group_b[i];
			if (e == n) {
				result = child_ids[1];
				continue;
			}
			_leaf_add_item(child_ids[1], orig_leaf.item_ids[e], orig_leaf.aabbs[e]);
		}
		leaves.free(orig_leaf_id);
		_refit_up(p_node_id);
		return result;
	}

	// One rotation at p_node_id when its children's heights differ by more
	// than one. Returns the node now at that position.
	uint32_t _logic_balance(uint32_t p_node_id, uint32_t p_tree_id) {
		Node *A = &nodes[p_node_id];
		if (A->is_leaf() || A->height == 1) {
			return p_node_id;
		}
		CRASH_COND(A->num_children != 2);
		const uint32_t iB = A->children[0];
		const uint32_t iC = A->children[1];
		Node &B = nodes[iB];
		Node &C = nodes[iC];
		const int32_t balance = C.height - B.height;
		if (balance > 1) {
			// C rises into A's place.
			const uint32_t iF = C.children[0];
			const uint32_t iG = C.children[1];
			Node &F = nodes[iF];
			Node &G = nodes[iG];
			C.children[0] = p_node_id;
			C.parent_id = A->parent_id;
			A->parent_id = iC;
			_replace_child_or_root(C.parent_id, p_node_id, iC, p_tree_id);
			Node *received;
			Node *kept;
			if (G.height >= F.height) {
				A->children[1] = iF;
				F.parent_id = p_node_id;
				received = &F;
				kept = &G;
			} else {
				C.children[1] = iF;
				A->children[1] = iG;
				G.parent_id = p_node_id;
				received = &G;
				kept = &F;
			}
			A->aabb = B.aabb;
			A->aabb.merge(received->aabb);
			C.aabb = A->aabb;
			C.aabb.merge(kept->aabb);
			A->height = 1 + MAX(B.height, received->height);
			C.height = 1 + MAX(A->height, kept->height);
			return iC;
		}
		if (balance < -1) {
			// B rises into A's place.
			const uint32_t iD = B.children[0];
			const uint32_t iE = B.children[1];
			Node &D = nodes[iD];
			Node &E = nodes[iE];
			B.children[1] = p_node_id;
			B.parent_id = A->parent_id;
			A->parent_id = iB;
			_replace_child_or_root(B.parent_id, p_node_id, iB, p_tree_id);
			Node *received;
			Node *kept;
			if (E.height >= D.height) {
				B.children[0] = iE;
				A->children[0] = iD;
				D.parent_id = p_node_id;
				received = &D;
				kept = &E;
			} else {
				A->children[0] = iE;
				E.parent_id = p_node_id;
				received = &E;
				kept = &D;
			}
			A->aabb = C.aabb;
			A->aabb.merge(received->aabb);
			B.aabb = A->aabb;
			B.aabb.merge(kept->aabb);
			A->height = 1 + MAX(C.height, received->height);
			B.height = 1 + MAX(A->height, kept->height);
			return iB;
		}
		return p_node_id;
	}

	// In p_parent_id the slot that held p_old now holds p_new; with no parent
	// p_new becomes the root of the tree.
	void _replace_child_or_root(uint32_t p_parent_id, uint32_t p_old, uint32_t p_new, uint32_t p_tree_id) {
		if (p_parent_id == BVH_NONE) {
			root_node_id[p_tree_id] = p_new;
			return;
		}
		Node &parent = nodes[p_parent_id];
		for (int32_t c = 0; c < parent.num_children; c++) {
			if (parent.children[c] == p_old) {
				parent.children[c] = p_new;
				return;
			}
		}
	}

	// Recomputes one node's bounds and height from its items or children.
	void _refit_node(uint32_t p_node_id) {
		Node &node = nodes[p_node_id];
		node.aabb.set_empty();
		node.height = 0;
		if (node.is_leaf()) {
			const Leaf &leaf = _node_get_leaf(node);
			for (uint32_t i = 0; i < leaf.num_items; i++) {
				node.aabb.merge(leaf.aabbs[i]);
			}
			node.aabb.expand(node_margin);
			return;
		}
		int32_t highest = 0;
		for (int32_t c = 0; c < node.num_children; c++) {
			const Node &child = nodes[node.children[c]];
			node.aabb.merge(child.aabb);
			highest = MAX(highest, child.height);
		}
		node.height = 1 + highest;
	}

	void _refit_up(uint32_t p_node_id) {
		while (p_node_id != BVH_NONE) {
			_refit_node(p_node_id);
			p_node_id = nodes[p_node_id].parent_id;
		}
	}

	void _refit_up_balanced(uint32_t p_node_id, uint32_t p_tree_id) {
		while (p_node_id != BVH_NONE) {
			p_node_id = _logic_balance(p_node_id, p_tree_id);
			_refit_node(p_node_id);
			p_node_id = nodes[p_node_id].parent_id;
		}
	}

	// Removes p_child_id from p_parent_id's children; a parent left with one
	// child is replaced by it and freed. Returns the nearest ancestor of the
	// child that is still in the tree (BVH_NONE when none is).
	uint32_t _unlink_child(uint32_t p_parent_id, uint32_t p_child_id, uint32_t p_tree_id) {
		Node &parent = nodes[p_parent_id];
		int32_t slot = -1;
		for (int32_t c = 0; c < parent.num_children; c++) {
			if (parent.children[c] == p_child_id) {
				slot = c;
				break;
			}
		}
		CRASH_COND_MSG(slot < 0, "BVH: node is not a child of its parent.");
		parent.children[slot] = parent.children[parent.num_children - 1];
		parent.num_children--;
		if (parent.num_children == 1) {
			const uint32_t sibling = parent.children[0];
			const uint32_t grandparent = parent.parent_id;
			nodes[sibling].parent_id = grandparent;
			_replace_child_or_root(grandparent, p_parent_id, sibling, p_tree_id);
			_free_node(p_parent_id);
			return grandparent;
		}
		if (parent.num_children == 0 && parent.parent_id != BVH_NONE) {
			const uint32_t kept = _unlink_child(parent.parent_id, p_parent_id, p_tree_id);
			_free_node(p_parent_id);
			return kept;
		}
		return p_parent_id;
	}

	// Takes an item out of its leaf; r_old_bounds receives its stored bounds.
	void node_remove_item(uint32_t p_item_id, uint32_t p_tree_id, Bounds *r_old_bounds = nullptr) {
		BVHItemLink &link = item_links[p_item_id];
		if (link.tnode_id == BVH_NONE) {
			return;
		}
		const uint32_t owner_node_id = link.tnode_id;
		const uint32_t slot = link.item_id_in_leaf;
		Node &tnode = nodes[owner_node_id];
		CRASH_COND(!tnode.is_leaf());
		Leaf &leaf = _node_get_leaf(tnode);

		const Bounds stored = leaf.aabbs[slot];
		// An item that may touch the node's outline may be what holds the
		// outline out; the node then wants a refit.
		Bounds shrunk = tnode.aabb;
		shrunk.expand(-(node_margin + 0.001f));
		const bool needs_refit = !stored.is_within(shrunk);
		if (r_old_bounds) {
			*r_old_bounds = stored;
		}
		leaf.remove_item_unordered(slot);

		if (leaf.num_items == 0 && tnode.parent_id != BVH_NONE) {
			const uint32_t kept = _unlink_child(tnode.parent_id, owner_node_id, p_tree_id);
			if (kept != BVH_NONE) {
				_refit_up(kept);
			}
			_free_node(owner_node_id);
		} else {
			if (slot < leaf.num_items) {
				item_links[leaf.item_ids[slot]].item_id_in_leaf = slot;
			}
			if (needs_refit) {
				leaf.dirty = 1;
			}
		}
		link.set_none();
	}

	void remove_item(uint32_t p_item_id) {
		const ItemInfo &info = item_infos[p_item_id];
		const uint32_t index = info.active_list_id;
		active_list.remove_at_unordered(index);
		if (index < active_list.size()) {
			item_infos[active_list[index]].active_list_id = index;
		}
		node_remove_item(p_item_id, info.tree_id);
		item_links.free(p_item_id);
		item_infos.free(p_item_id);
		pair_lists.free(p_item_id);
	}

	// True when the stored bounds changed (the owner then marks the item).
	bool move_item(uint32_t p_item_id, const BOUNDS &p_bounds) {
		BVHItemLink &link = item_links[p_item_id];
		CRASH_COND(link.tnode_id == BVH_NONE);
		// Items with many pairs keep tight bounds: 9 pairs or more, no margin.
		const float pair_share = MIN(float(double(float(pair_lists[p_item_id].num_pairs)) * 0.1111111111111111), 1.0f);
		const float margin = (1.0f - pair_share) * pair_margin;
		Bounds expanded = Bounds::make(p_bounds);
		expanded.expand(margin);

		Node &tnode = nodes[link.tnode_id];
		if (expanded.is_within(tnode.aabb)) {
			Bounds &stored = _node_get_leaf(tnode).aabbs[link.item_id_in_leaf];
			const BOUNDS stored_box = stored.to_bounds();
			if (stored_box.encloses(p_bounds)) {
				float stored_sum = 0;
				float new_sum = 0;
				for (int a = 0; a < AXES; a++) {
					stored_sum += stored_box.size[a];
					new_sum += p_bounds.size[a];
				}
				if (stored_sum - new_sum < pair_slack) {
					return false;
				}
			}
			stored = expanded;
			return true;
		}

		const uint32_t tree_id = item_infos[p_item_id].tree_id;
		node_remove_item(p_item_id, tree_id);
		const uint32_t node_id = _logic_choose_item_add_node(root_node_id[tree_id], expanded);
		item_links[p_item_id].tnode_id = node_id;
		if (_leaf_add_item(node_id, p_item_id, expanded)) {
			const uint32_t parent = nodes[node_id].parent_id;
			if (parent != BVH_NONE) {
				_refit_up(parent);
			}
		}
		return true;
	}

	// True when the tree or the mask changed.
	bool set_item_tree(uint32_t p_item_id, uint32_t p_tree_id, uint32_t p_tree_collision_mask) {
		CRASH_BAD_UNSIGNED_INDEX(p_tree_id, NUM_TREES);
		ItemInfo &info = item_infos[p_item_id];
		if (info.tree_id == p_tree_id && info.tree_collision_mask == p_tree_collision_mask) {
			return false;
		}
		const Bounds stored = get_item_stored_bounds(p_item_id);
		node_remove_item(p_item_id, info.tree_id);
		info.tree_id = p_tree_id;
		info.tree_collision_mask = p_tree_collision_mask;
		_create_root_node(p_tree_id);
		const uint32_t node_id = _logic_choose_item_add_node(root_node_id[p_tree_id], stored);
		item_links[p_item_id].tnode_id = node_id;
		if (_leaf_add_item(node_id, p_item_id, stored)) {
			const uint32_t parent = nodes[node_id].parent_id;
			if (parent != BVH_NONE) {
				_refit_up_balanced(parent, p_tree_id);
			}
		}
		return true;
	}

	// Refits every leaf node flagged dirty, once.
	void refit_dirty(uint32_t p_root_id) {
		if (p_root_id == BVH_NONE) {
			return;
		}
		BVHStack<uint32_t> stack;
		stack.push(p_root_id);
		uint32_t node_id;
		while (stack.pop(node_id)) {
			const Node &node = nodes[node_id];
			if (!node.is_leaf()) {
				for (int32_t c = 0; c < node.num_children; c++) {
					stack.push(node.children[c]);
				}
				continue;
			}
			Leaf &leaf = _node_get_leaf(node);
			if (leaf.dirty) {
				leaf.dirty = 0;
				_refit_up(node_id);
			}
		}
	}

	// Appends to cull_hits every item of the tree whose stored bounds overlap
	// p_bounds (touching counts), up to p_limit hits. Returns the hit count.
	uint32_t _cull_box(uint32_t p_root_id, const Bounds &p_bounds, uint32_t p_limit) {
		struct Entry {
			uint32_t node_id;
			bool fully_within;
		};
		if (p_root_id == BVH_NONE || cull_hits.size() >= p_limit) {
			return cull_hits.size();
		}
		BVHStack<Entry> stack;
		stack.push({ p_root_id, false });
		Entry e;
		while (stack.pop(e)) {
			const Node &node = nodes[e.node_id];
			bool inside = e.fully_within;
			if (!inside) {
				if (!node.aabb.intersects(p_bounds)) {
					continue;
				}
				inside = node.aabb.is_within(p_bounds);
			}
			if (!node.is_leaf()) {
				for (int32_t c = 0; c < node.num_children; c++) {
					stack.push({ node.children[c], inside });
				}
				continue;
			}
			const Leaf &leaf = _node_get_leaf(node);
			for (uint32_t i = 0; i < leaf.num_items; i++) {
				if (inside || leaf.aabbs[i].intersects(p_bounds)) {
					cull_hits.push_back(leaf.item_ids[i]);
					if (cull_hits.size() >= p_limit) {
						return cull_hits.size();
					}
				}
			}
		}
		return cull_hits.size();
	}

	// Walks both trees and checks every invariant named at the top of this
	// file; reports the first broken one and returns false. For tests.
	bool _validate() const {
		uint32_t items_seen = 0;
		for (uint32_t t = 0; t < NUM_TREES; t++) {
			const uint32_t root = root_node_id[t];
			if (root == BVH_NONE) {
				continue;
			}
			ERR_FAIL_COND_V(nodes[root].parent_id != BVH_NONE, false);
			LocalVector<uint32_t> stack;
			stack.push_back(root);
			while (stack.size()) {
				const uint32_t id = stack[stack.size() - 1];
				stack.resize(stack.size() - 1);
				const Node &node = nodes[id];
				if (node.is_leaf()) {
					ERR_FAIL_COND_V(node.get_leaf_id() == 0, false);
					ERR_FAIL_COND_V(node.height != 0, false);
					const Leaf &leaf = _node_get_leaf(node);
					ERR_FAIL_COND_V(leaf.num_items > Leaf::MAX_ITEMS, false);
					for (uint32_t i = 0; i < leaf.num_items; i++) {
						const uint32_t item = leaf.item_ids[i];
						ERR_FAIL_COND_V(item_links[item].tnode_id != id || item_links[item].item_id_in_leaf != i, false);
						ERR_FAIL_COND_V(item_infos[item].tree_id != t, false);
						ERR_FAIL_COND_V(!leaf.aabbs[i].is_within(node.aabb), false);
						const uint32_t active = item_infos[item].active_list_id;
						ERR_FAIL_COND_V(active >= active_list.size() || active_list[active] != item, false);
						items_seen++;
					}
					continue;
				}
				ERR_FAIL_COND_V(node.num_children != 2, false);
				int32_t highest = 0;
				for (int c = 0; c < 2; c++) {
					const Node &child = nodes[node.children[c]];
					ERR_FAIL_COND_V(child.parent_id != id, false);
					ERR_FAIL_COND_V(!child.aabb.is_within(node.aabb), false);
					highest = MAX(highest, child.height);
					stack.push_back(node.children[c]);
				}
				ERR_FAIL_COND_V(node.height != highest + 1, false);
			}
		}
		ERR_FAIL_COND_V(items_seen != active_list.size(), false);
		ERR_FAIL_COND_V(item_links.used_size() != active_list.size(), false);
		return true;
	}
};
