// BVHManager: the broad-phase pairing layer over a BVHTree.
//
// For every item it keeps the items whose boxes it currently overlaps (its
// pairs) and reports each new and each ended pair through the owner's two
// callbacks. Pairs are found incrementally: only items marked changed since
// the last check_pairs are tested, against the trees their tree collision
// mask selects. A pair is always handled with the lower item id first and is
// entered in both items' link lists with the user pointer the pair callback
// returned; the same pointer goes to the unpair callback, exactly once per
// created pair.
//
// PAIR_TEST supplies `static bool user_pair_check(const T *, const T *)`,
// the owner's layer/mask filter. Two items with the same user pointer (two
// shapes of one object) never pair.
//
// Threads: the owner holds the manager's recursive lock (lock()/unlock(),
// effective while thread_safe is set) around every call; the callbacks run
// under it. Nothing inside is atomic. Costs: a check visits each changed item
// once, culling its trees and walking its link list; the existence test for a
// pair searches the shorter of the two link lists.
#pragma once

#include "core/math/bvh_tree.h"
#include "core/os/mutex.h"

template <typename T, typename BOUNDS, typename PAIR_TEST>
class BVHManager {
public:
	using Tree = BVHTree<T, BOUNDS>;
	using Bounds = typename Tree::Bounds;
	using PairList = typename Tree::PairList;

	// (user data, lower id, its user pointer, its subindex, higher id, its
	// user pointer, its subindex) -> the pair's user pointer.
	typedef void *(*PairCallback)(void *, uint32_t, T *, int, uint32_t, T *, int);
	// As above, plus the pair's user pointer.
	typedef void (*UnpairCallback)(void *, uint32_t, T *, int, uint32_t, T *, int, void *);

	PairCallback pair_callback = nullptr;
	UnpairCallback unpair_callback = nullptr;
	void *pair_callback_userdata = nullptr;
	void *unpair_callback_userdata = nullptr;
	Tree tree;
	LocalVector<uint32_t> changed_list;
	uint32_t tick = 1;
	Mutex mutex;
	bool thread_safe = true;

	void lock() {
		if (thread_safe) {
			mutex.lock();
		}
	}
	void unlock() {
		if (thread_safe) {
			mutex.unlock();
		}
	}

	void set_pair_callback(PairCallback p_callback, void *p_userdata) {
		pair_callback = p_callback;
		pair_callback_userdata = p_userdata;
	}
	void set_unpair_callback(UnpairCallback p_callback, void *p_userdata) {
		unpair_callback = p_callback;
		unpair_callback_userdata = p_userdata;
	}

	// Lists the item for the next check (at most once per tick) and takes its
	// stored bounds as its pairing bounds.
	void mark_changed(uint32_t p_item_id) {
		tree.pair_lists[p_item_id].bounds = tree.get_item_stored_bounds(p_item_id).to_bounds();
		typename Tree::ItemInfo &info = tree.item_infos[p_item_id];
		if (info.last_updated_tick == tick) {
			return;
		}
		info.last_updated_tick = tick;
		changed_list.push_back(p_item_id);
	}

	void check_pairs(bool p_full_check) {
		if (changed_list.size() == 0) {
			return;
		}
		for (uint32_t c = 0; c < changed_list.size(); c++) {
			const uint32_t f = changed_list[c];
			const Bounds b = Bounds::make(tree.pair_lists[f].bounds);
			const typename Tree::ItemInfo &info_f = tree.item_infos[f];

			// Ended pairs. An ending moves the last link into this index.
			uint32_t i = 0;
			while (i < tree.pair_lists[f].links.size()) {
				const uint32_t v = tree.pair_lists[f].links[i].item_id;
				bool keep = b.intersects(tree.get_item_stored_bounds(v));
				if (keep && p_full_check) {
					const typename Tree::ItemInfo &info_v = tree.item_infos[v];
					const bool masks_meet = (info_f.tree_collision_mask & (1u << info_v.tree_id)) || (info_v.tree_collision_mask & (1u << info_f.tree_id));
					keep = masks_meet && PAIR_TEST::user_pair_check(info_f.userdata, info_v.userdata);
				}
				if (keep) {
					i++;
				} else {
					_unpair_items(f, v);
				}
			}

			// New pairs.
			tree.cull_hits.clear();
			for (uint32_t t = 0; t < Tree::NUM_TREES; t++) {
				if (tree.root_node_id[t] != BVH_NONE && (info_f.tree_collision_mask & (1u << t))) {
					tree._cull_box(tree.root_node_id[t], b, 2147483647u);
				}
			}
			for (uint32_t h = 0; h < tree.cull_hits.size(); h++) {
				const uint32_t hit = tree.cull_hits[h];
				if (hit != f) {
					_pair_items(f, hit);
				}
			}
		}
		changed_list.clear();
		tick++;
	}

	void _pair_items(uint32_t p_a, uint32_t p_b) {
		const uint32_t l = MIN(p_a, p_b);
		const uint32_t h = MAX(p_a, p_b);
		const typename Tree::ItemInfo &info_l = tree.item_infos[l];
		const typename Tree::ItemInfo &info_h = tree.item_infos[h];
		if (!PAIR_TEST::user_pair_check(info_l.userdata, info_h.userdata)) {
			return;
		}
		if (info_l.userdata == info_h.userdata) {
			return;
		}
		if (_find_pair(l, h) >= 0) {
			return;
		}
		void *pair_userdata = nullptr;
		if (pair_callback) {
			pair_userdata = pair_callback(pair_callback_userdata, l, info_l.userdata, info_l.subindex, h, info_h.userdata, info_h.subindex);
		}
		PairList &pairs_l = tree.pair_lists[l];
		pairs_l.links.push_back({ h, pair_userdata });
		pairs_l.num_pairs++;
		PairList &pairs_h = tree.pair_lists[h];
		pairs_h.links.push_back({ l, pair_userdata });
		pairs_h.num_pairs++;
	}

	void _unpair_items(uint32_t p_a, uint32_t p_b) {
		const uint32_t l = MIN(p_a, p_b);
		const uint32_t h = MAX(p_a, p_b);
		const typename Tree::ItemInfo &info_l = tree.item_infos[l];
		const typename Tree::ItemInfo &info_h = tree.item_infos[h];
		if (info_l.userdata != nullptr && info_l.userdata == info_h.userdata) {
			return;
		}
		void *pair_userdata = nullptr;
		const bool found = _remove_link(l, h, &pair_userdata);
		_remove_link(h, l, nullptr);
		// Only a pair that existed is reported as ended, so the owner sees
		// exactly one unpair per pair.
		if (found && unpair_callback) {
			unpair_callback(unpair_callback_userdata, l, info_l.userdata, info_l.subindex, h, info_h.userdata, info_h.subindex, pair_userdata);
		}
	}

	// Index of p_h in p_l's links (searching the shorter list; -1 when the
	// pair does not exist).
	int64_t _find_pair(uint32_t p_l, uint32_t p_h) const {
		const PairList &pairs_l = tree.pair_lists[p_l];
		const PairList &pairs_h = tree.pair_lists[p_h];
		const bool search_h = pairs_h.num_pairs < pairs_l.num_pairs;
		const PairList &searched = search_h ? pairs_h : pairs_l;
		const uint32_t wanted = search_h ? p_l : p_h;
		for (uint32_t i = 0; i < searched.links.size(); i++) {
			if (searched.links[i].item_id == wanted) {
				return i;
			}
		}
		return -1;
	}

	// Removes the link to p_other from p_item's list (the last link fills the
	// hole). False when there was none.
	bool _remove_link(uint32_t p_item, uint32_t p_other, void **r_userdata) {
		PairList &pairs = tree.pair_lists[p_item];
		for (uint32_t i = 0; i < pairs.links.size(); i++) {
			if (pairs.links[i].item_id == p_other) {
				if (r_userdata) {
					*r_userdata = pairs.links[i].userdata;
				}
				pairs.links.remove_at_unordered(i);
				pairs.num_pairs--;
				return true;
			}
		}
		return false;
	}

	// The tree's invariants plus: pair counts equal list lengths, every pair
	// is listed on both sides with one user pointer, no item pairs with
	// itself or twice. For tests.
	bool _validate() const {
		if (!tree._validate()) {
			return false;
		}
		for (uint32_t a = 0; a < tree.active_list.size(); a++) {
			const uint32_t item = tree.active_list[a];
			const PairList &pairs = tree.pair_lists[item];
			ERR_FAIL_COND_V(pairs.num_pairs != int32_t(pairs.links.size()), false);
			for (uint32_t i = 0; i < pairs.links.size(); i++) {
				const uint32_t other = pairs.links[i].item_id;
				ERR_FAIL_COND_V(other == item, false);
				for (uint32_t j = i + 1; j < pairs.links.size(); j++) {
					ERR_FAIL_COND_V(pairs.links[j].item_id == other, false);
				}
				const PairList &back = tree.pair_lists[other];
				bool found = false;
				for (uint32_t j = 0; j < back.links.size(); j++) {
					if (back.links[j].item_id == item) {
						ERR_FAIL_COND_V(back.links[j].userdata != pairs.links[i].userdata, false);
						found = true;
					}
				}
				ERR_FAIL_COND_V(!found, false);
			}
		}
		return true;
	}
};
