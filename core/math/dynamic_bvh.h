// DynamicBVH: a binary tree of axis-aligned boxes over movable leaves, for
// culling and soft-body queries that walk the tree themselves.
//
// Each leaf holds one box and one opaque user pointer; each internal node has
// exactly two children and a box that encloses both (possibly loosely, never
// too tightly). Leaves are inserted, moved and removed one at a time; the
// rebuilds and the incremental refinement only change the shape, never the
// set of leaves or their boxes.
//
// Ownership: every node comes from the tree's paged pool and goes back to it;
// the user pointers are the caller's. A LeafID stays the same for the leaf's
// whole life and carries the leaf's serial number, so a handle of a removed
// leaf is refused instead of touching a recycled node. Serial numbers also
// give the refinement its deterministic node order.
//
// Costs: insert, update and remove walk one root-to-leaf path and allocate
// nothing once a pool page is available. clear(), the rebuilds,
// collect_leaves() and get_max_depth() visit the whole tree with explicit
// stacks, so a deep tree cannot exhaust the call stack. _merge_bottom_up is
// quadratic per join, which is why rebuild_top_down only hands it small groups.
//
// Threads: none inside; owners serialise access.
#pragma once

#include "core/math/aabb.h"
#include "core/math/vector3.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

#include <cmath>
#include <cstdint>

class DynamicBVH {
public:
	struct Bounds {
		Vector3 min;
		Vector3 max;

		Bounds() = default;
		Bounds(const Vector3 &p_min, const Vector3 &p_max) :
			min(p_min), max(p_max) {}
		// A negative size is taken as given, without a report.
		static Bounds from_aabb(const AABB &p_box) { return Bounds(p_box.position, p_box.position + p_box.size); }

		_FORCE_INLINE_ Bounds merge(const Bounds &p_other) const {
			return Bounds(Vector3(MIN(min.x, p_other.min.x), MIN(min.y, p_other.min.y), MIN(min.z, p_other.min.z)),
				Vector3(MAX(max.x, p_other.max.x), MAX(max.y, p_other.max.y), MAX(max.z, p_other.max.z)));
		}
		// Closed: equal faces are contained.
		_FORCE_INLINE_ bool contains(const Bounds &p_other) const {
			return min.x <= p_other.min.x && min.y <= p_other.min.y && min.z <= p_other.min.z &&
				   max.x >= p_other.max.x && max.y >= p_other.max.y && max.z >= p_other.max.z;
		}
		_FORCE_INLINE_ Vector3 get_center() const { return (min + max) * 0.5f; }
		// Twice the L1 distance of the centres (sums of the corners are compared).
		_FORCE_INLINE_ real_t get_proximity_to(const Bounds &p_other) const {
			const Vector3 d = (min + max) - (p_other.min + p_other.max);
			return std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
		}
		// Volume plus the sum of the edges, so flat boxes still compare.
		_FORCE_INLINE_ real_t get_size() const {
			const Vector3 e = max - min;
			return e.x * e.y * e.z + e.x + e.y + e.z;
		}
		// All six numbers equal; a NaN makes two bounds unequal.
		_FORCE_INLINE_ bool operator==(const Bounds &p_other) const {
			return min.x == p_other.min.x && min.y == p_other.min.y && min.z == p_other.min.z &&
				   max.x == p_other.max.x && max.y == p_other.max.y && max.z == p_other.max.z;
		}
		_FORCE_INLINE_ bool operator!=(const Bounds &p_other) const { return !(*this == p_other); }
	};

	struct Node {
		Bounds bounds;
		Node *parent = nullptr;
		// Both set in an internal node; a leaf has children[1] == nullptr.
		Node *children[2] = { nullptr, nullptr };
		// The leaf's user pointer (null in internal nodes).
		void *data = nullptr;
		// Unique for the tree's life, 0 once the node is back in the pool.
		uint64_t serial = 0;

		_FORCE_INLINE_ bool is_leaf() const { return children[1] == nullptr; }
		_FORCE_INLINE_ bool is_internal() const { return children[1] != nullptr; }
		// 1 when this node is its parent's children[1], else 0.
		int get_index_in_parent() const;
	};

	class LeafID {
		friend class DynamicBVH;
		Node *node = nullptr;
		uint64_t serial = 0;

	public:
		_FORCE_INLINE_ bool is_valid() const { return node != nullptr; }
		_FORCE_INLINE_ void *get_data() const { return node ? node->data : nullptr; }
		bool operator==(const LeafID &p_other) const { return node == p_other.node && serial == p_other.serial; }
		bool operator!=(const LeafID &p_other) const { return !(*this == p_other); }
		LeafID() = default;
		explicit LeafID(Node *p_node) :
			node(p_node), serial(p_node ? p_node->serial : 0) {}
	};

private:
	PagedAllocator<Node> node_allocator;
	uint64_t next_serial = 1;

public:
	// Read by callers that walk the tree; changed only through the methods.
	Node *bvh_root = nullptr;

private:
	int leaf_count = 0;
	uint32_t path_bits = 0;
	uint32_t index = 0;

	Node *_create_node(Node *p_parent, const Bounds &p_bounds, void *p_data);
	void _free_node(Node *p_node);
	// True when p_id names a leaf that is still in this tree.
	bool _is_live_leaf(const LeafID &p_id) const;

	void _place_leaf(Node *p_start, Node *p_leaf);
	void _unlink_leaf(Node *p_leaf);
	// Frees the subtree below (and including) p_node; clears bvh_root when it
	// is the root.
	void _delete_subtree(Node *p_node);
	// Frees every internal node below p_node and appends the leaves, left to
	// right, to r_leaves.
	void _detach_leaves(Node *p_node, LocalVector<Node *> &r_leaves);

	static Bounds _leaves_bounds(Node **p_leaves, int p_count);
	static int _split_leaves(Node **p_leaves, int p_count, const Vector3 &p_origin, const Vector3 &p_axis);
	// Joins entries in place until one remains, at index 0.
	void _merge_bottom_up(Node **p_leaves, int p_count);
	Node *_top_down(Node **p_leaves, int p_count, int p_bu_threshold);
	Node *_node_sort(Node *n);

public:
	LeafID insert(const AABB &p_box, void *p_userdata);
	// False for a refused handle or an approximately unchanged box.
	bool update(const LeafID &p_id, const AABB &p_box);
	// A refused (invalid or stale) handle is reported and changes nothing.
	void remove(const LeafID &p_id);
	void clear();

	// Only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }
	int get_leaf_count() const { return leaf_count; }
	uint32_t get_path_bits() const { return path_bits; }
	// Nodes on the longest root-to-leaf path, both ends included; 0 when empty.
	int get_max_depth() const;
	// Appends one handle per leaf, left to right.
	void collect_leaves(List<LeafID> &r_ids) const;

	void rebuild_bottom_up();
	// p_bu_threshold must be at least 2; otherwise reported, tree unchanged.
	void rebuild_top_down(int p_bu_threshold);
	// A negative count runs leaf-count passes.
	void refine_incremental(int p_passes);

	// Checks every invariant (containment, parent links, leaf count, node
	// states); reports the first broken one and returns false. For tests.
	bool _validate() const;

	DynamicBVH() = default;
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
	~DynamicBVH();
};
