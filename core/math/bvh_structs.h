// Records of the pairing box tree (BVHTree) and its pair manager
// (BVHManager), for both bounds types: Rect2 (2 axes) and AABB (3 axes).
//
// BVHPackedBounds stores a box as its minimum corner followed by its negated
// maximum corner, so a merge is a per-lane minimum and "A within B" is "every
// lane of B <= the same lane of A". The empty bounds have every lane at the
// largest float, so any merge replaces them. Touching boxes overlap and are
// within each other's closed outline.
//
// All records are addressed by 32-bit ids from PooledLists; BVH_NONE (all bits
// set) means none. Child slots are 32 bits wide, so the node count is bounded
// only by the id width. Plain data, no threads, no allocation except
// PairList's link array and BVHStack's heap spill.
#pragma once

#include "core/math/aabb.h"
#include "core/math/rect2.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

inline constexpr uint32_t BVH_NONE = 0xFFFFFFFF;

template <typename BOUNDS>
struct BVHBoundsTraits;

template <>
struct BVHBoundsTraits<Rect2> {
	using Point = Vector2;
	static constexpr int AXES = 2;
	// One float step above the float nearest 0.44 (0x3EE147AF).
	static constexpr float PAIR_SLACK = 0.44000003f;
};

template <>
struct BVHBoundsTraits<AABB> {
	using Point = Vector3;
	static constexpr int AXES = 3;
	static constexpr float PAIR_SLACK = 0.66f;
};

template <typename BOUNDS>
struct BVHPackedBounds {
	static constexpr int AXES = BVHBoundsTraits<BOUNDS>::AXES;
	// min[0 .. AXES - 1], then -max[0 .. AXES - 1].
	float lanes[AXES * 2];

	_FORCE_INLINE_ float get_min(int p_axis) const { return lanes[p_axis]; }
	_FORCE_INLINE_ float get_max(int p_axis) const { return -lanes[AXES + p_axis]; }

	void set_empty() {
		for (int i = 0; i < AXES * 2; i++) {
			lanes[i] = FLT_MAX;
		}
	}
	bool is_empty() const {
		for (int i = 0; i < AXES * 2; i++) {
			if (lanes[i] != FLT_MAX) {
				return false;
			}
		}
		return true;
	}

	void from(const BOUNDS &p_bounds) {
		for (int i = 0; i < AXES; i++) {
			lanes[i] = p_bounds.position[i];
			lanes[AXES + i] = -(p_bounds.position[i] + p_bounds.size[i]);
		}
	}
	void to(BOUNDS &r_bounds) const {
		for (int i = 0; i < AXES; i++) {
			r_bounds.position[i] = lanes[i];
			r_bounds.size[i] = -lanes[AXES + i] - lanes[i];
		}
	}
	BOUNDS to_bounds() const {
		BOUNDS b;
		to(b);
		return b;
	}
	static BVHPackedBounds make(const BOUNDS &p_bounds) {
		BVHPackedBounds p;
		p.from(p_bounds);
		return p;
	}

	_FORCE_INLINE_ void merge(const BVHPackedBounds &p_other) {
		for (int i = 0; i < AXES * 2; i++) {
			lanes[i] = MIN(lanes[i], p_other.lanes[i]);
		}
	}
	// This box lies inside p_other; shared faces count as inside.
	_FORCE_INLINE_ bool is_within(const BVHPackedBounds &p_other) const {
		for (int i = 0; i < AXES * 2; i++) {
			if (!(p_other.lanes[i] <= lanes[i])) {
				return false;
			}
		}
		return true;
	}
	// Closed test: boxes that only touch overlap.
	_FORCE_INLINE_ bool intersects(const BVHPackedBounds &p_other) const {
		for (int i = 0; i < AXES; i++) {
			if (get_min(i) > p_other.get_max(i) || p_other.get_min(i) > get_max(i)) {
				return false;
			}
		}
		return true;
	}
	// A negative margin shrinks.
	_FORCE_INLINE_ void expand(float p_margin) {
		for (int i = 0; i < AXES * 2; i++) {
			lanes[i] -= p_margin;
		}
	}
	// Sum over the axes of |(min + max) - (other min + other max)|.
	_FORCE_INLINE_ float get_proximity_to(const BVHPackedBounds &p_other) const {
		float d = 0;
		for (int i = 0; i < AXES; i++) {
			d += std::fabs((lanes[i] - lanes[AXES + i]) - (p_other.lanes[i] - p_other.lanes[AXES + i]));
		}
		return d;
	}
	bool operator==(const BVHPackedBounds &p_other) const { return std::memcmp(lanes, p_other.lanes, sizeof(lanes)) == 0; }
};

template <typename BOUNDS>
struct BVHNode {
	BVHPackedBounds<BOUNDS> aabb;
	// Child count of an internal node; in a leaf node the negated leaf id
	// (leaf id 0 is never handed out, so leaf nodes are always negative).
	int32_t num_children;
	uint32_t parent_id;
	uint32_t children[2];
	// 0 for a leaf node, else one more than the highest child.
	int32_t height;

	_FORCE_INLINE_ bool is_leaf() const { return num_children < 0; }
	_FORCE_INLINE_ uint32_t get_leaf_id() const { return uint32_t(-num_children); }
	_FORCE_INLINE_ void set_leaf_id(uint32_t p_id) { num_children = -int32_t(p_id); }

	void clear() {
		aabb.set_empty();
		num_children = 0;
		parent_id = BVH_NONE;
		children[0] = BVH_NONE;
		children[1] = BVH_NONE;
		height = 0;
	}
};

template <typename BOUNDS>
struct BVHLeaf {
	static constexpr uint32_t MAX_ITEMS = 128;

	uint16_t num_items;
	// 1 when the node's bounds may be looser than its items need.
	uint16_t dirty;
	uint32_t item_ids[MAX_ITEMS];
	BVHPackedBounds<BOUNDS> aabbs[MAX_ITEMS];

	void clear() {
		num_items = 0;
		dirty = 0;
	}
	bool is_full() const { return num_items >= MAX_ITEMS; }
	// The new slot is the current count; a full leaf is refused.
	bool request_item(uint32_t &r_slot) {
		if (unlikely(num_items >= MAX_ITEMS)) {
			ERR_FAIL_V_MSG(0, "BVH request_item error.");
		}
		r_slot = num_items++;
		return true;
	}
	// The last slot moves into the hole.
	void remove_item_unordered(uint32_t p_slot) {
		num_items--;
		if (p_slot < num_items) {
			item_ids[p_slot] = item_ids[num_items];
			aabbs[p_slot] = aabbs[num_items];
		}
	}
};

struct BVHItemLink {
	// Leaf node holding the item and its slot there; BVH_NONE for both while
	// the item is in no node.
	uint32_t tnode_id;
	uint32_t item_id_in_leaf;

	void set_none() {
		tnode_id = BVH_NONE;
		item_id_in_leaf = BVH_NONE;
	}
};

template <typename T>
struct BVHItemInfo {
	uint32_t tree_id;
	// Bit t set: the item is tested against tree t.
	uint32_t tree_collision_mask;
	// The pair manager's tick when the item was last listed as changed.
	uint32_t last_updated_tick;
	int32_t subindex;
	T *userdata;
	uint32_t active_list_id;
};

template <typename BOUNDS>
struct BVHPairList {
	struct Link {
		uint32_t item_id;
		void *userdata;
	};
	// The item's stored bounds when it was last marked changed.
	BOUNDS bounds;
	// Always links.size().
	int32_t num_pairs = 0;
	LocalVector<Link> links;

	void clear() {
		num_pairs = 0;
		links.clear();
	}
};

// Depth-first work stack: 128 entries in place, then a heap buffer that starts
// at 256 entries and doubles. A push finding more than capacity - 2 entries
// grows first.
template <typename T>
class BVHStack {
	static constexpr uint32_t LOCAL_CAPACITY = 128;
	T local[LOCAL_CAPACITY];
	T *data = local;
	uint32_t capacity = LOCAL_CAPACITY;
	uint32_t count = 0;

public:
	void push(const T &p_value) {
		if (count > capacity - 2) {
			const uint32_t new_capacity = (data == local) ? 256 : capacity * 2;
			T *grown = static_cast<T *>(Memory::alloc_static(sizeof(T) * new_capacity));
			CRASH_COND_MSG(!grown, "Out of memory");
			std::memcpy(static_cast<void *>(grown), data, sizeof(T) * count);
			if (data != local) {
				Memory::free_static(data);
			}
			data = grown;
			capacity = new_capacity;
		}
		data[count++] = p_value;
	}
	bool pop(T &r_value) {
		if (count == 0) {
			return false;
		}
		r_value = data[--count];
		return true;
	}
	uint32_t size() const { return count; }
	bool is_on_heap() const { return data != local; }

	BVHStack() = default;
	BVHStack(const BVHStack &) = delete;
	BVHStack &operator=(const BVHStack &) = delete;
	~BVHStack() {
		if (data != local) {
			Memory::free_static(data);
		}
	}
};
