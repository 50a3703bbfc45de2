// Stands in for the 2D and 3D physics broad phases (servers/physics_2d and
// servers/physics_3d, not built yet): the owner of a BVHManager. It sets the
// manager up and drives it in the owners' calling sequences (add, move,
// change tree, delete, per-frame update), with collision objects reduced to a
// layer and a mask, and records every pair and unpair callback.
#pragma once

#include "core/math/bvh_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct TestCollisionObject {
	uint32_t layer = 1;
	uint32_t mask = 1;
};

struct TestLayerMaskPairTest {
	static bool user_pair_check(const TestCollisionObject *p_a, const TestCollisionObject *p_b) {
		return (p_a->layer & p_b->mask) || (p_b->layer & p_a->mask);
	}
};

template <typename BOUNDS>
class TestBroadPhase {
public:
	using Manager = BVHManager<TestCollisionObject, BOUNDS, TestLayerMaskPairTest>;

	struct Event {
		bool pair;
		uint32_t id_a;
		uint32_t id_b;
		TestCollisionObject *object_a;
		TestCollisionObject *object_b;
		int subindex_a;
		int subindex_b;
		void *pair_userdata;
	};

	Manager bvh;
	std::vector<Event> events;
	// Pairs as the callbacks saw them, with the pointer handed out for each.
	std::map<std::pair<uint32_t, uint32_t>, void *> live_pairs;
	uintptr_t next_pair_tag = 0x1000;
	// Problems the callbacks saw (an unpair for an unknown pair, a changed
	// pointer, a pair reported twice).
	std::vector<std::string> callback_faults;

	static void *_pair(void *p_self, uint32_t p_id_a, TestCollisionObject *p_a, int p_sub_a, uint32_t p_id_b, TestCollisionObject *p_b, int p_sub_b) {
		TestBroadPhase *self = static_cast<TestBroadPhase *>(p_self);
		void *tag = reinterpret_cast<void *>(self->next_pair_tag++);
		self->events.push_back({ true, p_id_a, p_id_b, p_a, p_b, p_sub_a, p_sub_b, tag });
		if (!self->live_pairs.emplace(std::make_pair(p_id_a, p_id_b), tag).second) {
			self->callback_faults.push_back("pair reported twice");
		}
		return tag;
	}

	static void _unpair(void *p_self, uint32_t p_id_a, TestCollisionObject *p_a, int p_sub_a, uint32_t p_id_b, TestCollisionObject *p_b, int p_sub_b, void *p_userdata) {
		TestBroadPhase *self = static_cast<TestBroadPhase *>(p_self);
		self->events.push_back({ false, p_id_a, p_id_b, p_a, p_b, p_sub_a, p_sub_b, p_userdata });
		auto it = self->live_pairs.find(std::make_pair(p_id_a, p_id_b));
		if (it == self->live_pairs.end()) {
			self->callback_faults.push_back("unpair of an unknown pair");
			return;
		}
		if (it->second != p_userdata) {
			self->callback_faults.push_back("unpair with another pointer");
		}
		self->live_pairs.erase(it);
	}

	explicit TestBroadPhase(bool p_callbacks = true) {
		if (p_callbacks) {
			bvh.set_pair_callback(&TestBroadPhase::_pair, this);
			bvh.set_unpair_callback(&TestBroadPhase::_unpair, this);
		}
	}

	static uint32_t tree_of(bool p_static) { return p_static ? 0 : 1; }
	static uint32_t mask_of(bool p_static) { return p_static ? 2 : 3; }

	uint32_t create(TestCollisionObject *p_object, const BOUNDS &p_bounds, int p_subindex = 0, bool p_static = false) {
		bvh.lock();
		const uint32_t id = bvh.tree.add_item(p_object, p_bounds, p_subindex, tree_of(p_static), mask_of(p_static));
		bvh.mark_changed(id);
		bvh.check_pairs(true);
		bvh.unlock();
		return id;
	}

	// Returns whether the stored bounds changed.
	bool move(uint32_t p_id, const BOUNDS &p_bounds) {
		bvh.lock();
		const bool changed = bvh.tree.move_item(p_id, p_bounds);
		if (changed) {
			bvh.mark_changed(p_id);
		}
		bvh.unlock();
		return changed;
	}

	void set_static(uint32_t p_id, bool p_static) {
		bvh.lock();
		if (bvh.tree.set_item_tree(p_id, tree_of(p_static), mask_of(p_static))) {
			bvh.mark_changed(p_id);
			bvh.check_pairs(true);
		}
		bvh.unlock();
	}

	void remove(uint32_t p_id) {
		bvh.lock();
		while (bvh.tree.pair_lists[p_id].links.size()) {
			bvh._unpair_items(p_id, bvh.tree.pair_lists[p_id].links[0].item_id);
		}
		for (uint32_t i = 0; i < bvh.changed_list.size();) {
			if (bvh.changed_list[i] == p_id) {
				bvh.changed_list.remove_at(i);
			} else {
				i++;
			}
		}
		bvh.tree.item_infos[p_id].last_updated_tick = 0;
		bvh.tree.remove_item(p_id);
		bvh.check_pairs(true);
		bvh.unlock();
	}

	// The per-frame update: refit, reinsert one item in turn, pair check.
	void update() {
		bvh.lock();
		auto &tree = bvh.tree;
		for (uint32_t t = 0; t < 2; t++) {
			tree.refit_dirty(tree.root_node_id[t]);
		}
		if (tree.active_list.size()) {
			if (tree.active_list_cursor >= tree.active_list.size()) {
				tree.active_list_cursor = 0;
			}
			const uint32_t id = tree.active_list[tree.active_list_cursor++];
			const uint32_t t = tree.item_infos[id].tree_id;
			const auto stored = tree.get_item_stored_bounds(id);
			tree.node_remove_item(id, t);
			const uint32_t node = tree._logic_choose_item_add_node(tree.root_node_id[t], stored);
			tree.item_links[id].tnode_id = node;
			if (tree._leaf_add_item(node, id, stored) && tree.nodes[node].parent_id != BVH_NONE) {
				tree._refit_up_balanced(tree.nodes[node].parent_id, t);
			}
		}
		bvh.check_pairs(false);
		bvh.unlock();
	}

	// The manager's pairs, read from the link lists, lower id first.
	std::map<std::pair<uint32_t, uint32_t>, void *> manager_pairs() const {
		std::map<std::pair<uint32_t, uint32_t>, void *> out;
		const auto &tree = bvh.tree;
		for (uint32_t a = 0; a < tree.active_list.size(); a++) {
			const uint32_t id = tree.active_list[a];
			const auto &links = tree.pair_lists[id].links;
			for (uint32_t i = 0; i < links.size(); i++) {
				if (id < links[i].item_id) {
					out[std::make_pair(id, links[i].item_id)] = links[i].userdata;
				}
			}
		}
		return out;
	}
};
