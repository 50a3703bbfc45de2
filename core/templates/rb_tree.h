// The link structure shared by RBMap and RBSet: red-black tree nodes threaded
// into an in-order chain, and the key-independent tree operations.
//
// Every tree of every element type shares one nil sentinel, `rb_nil`: an
// absent child points at it. It is constant-initialised (BLACK, its three tree
// links at itself, its chain links null) so containers may be built during
// static initialisation, and no operation on a valid tree writes it, so trees
// used on different threads never race through it. The fix-ups start from the
// sibling of the removed position instead of from the replacing node, which is
// what lets nil carry no parent of its own.
//
// Each container allocates a root sentinel (a BLACK node whose `left` is the
// tree root and whose `right` and `parent` are nil) with its first element, so
// every real node lies in the sentinel's left subtree and an empty container
// owns nothing. Element types derive from RBNode and add their key and value.
//
// The operations here only relink nodes; they never allocate or free. Reports
// name the container's header (p_file) so they read as the container's own.
// Threads: none; a tree is guarded by its owner. Costs: O(log n) per fix-up.
#pragma once

#include "core/typedefs.h"

struct RBNode {
	enum Color : int32_t {
		RED = 0,
		BLACK = 1,
	};

	int32_t color = RED;
	RBNode *right = nullptr;
	RBNode *left = nullptr;
	RBNode *parent = nullptr;
	// In-order neighbours; null at the ends, never nil.
	RBNode *_next = nullptr;
	RBNode *_prev = nullptr;
};

extern constinit RBNode rb_nil;

// The default order of RBMap keys and RBSet values: the type's less-than.
template <typename T>
struct RBDefaultComparator {
	static _FORCE_INLINE_ bool compare(const T &p_a, const T &p_b) { return p_a < p_b; }
};

namespace rb_tree {

// In-order neighbours found through the tree links; null at the ends.
RBNode *_successor(const RBNode *p_root, RBNode *p_node);
RBNode *_predecessor(const RBNode *p_root, RBNode *p_node);

// p_node was just attached as a RED leaf under p_root: threads it into the
// chain and restores the red-black rules.
void _link_inserted(RBNode *p_root, RBNode *p_node, const char *p_file);

// Takes p_node out of the tree and the chain; the caller frees it. p_replace
// is the node that physically leaves its place: p_node itself when it has a
// nil child, otherwise its successor, which then takes p_node's place (keys
// and values never move between nodes).
void _unlink(RBNode *p_root, RBNode *p_node, RBNode *p_replace, const char *p_file);

// The leftmost node under the root sentinel, or null for an empty tree.
RBNode *_leftmost(const RBNode *p_root);

// Checks everything but the key order: sentinels, parent links, colours,
// black heights, and that the chain walks the tree in order with p_size
// nodes. Reports the first fault and returns false.
bool _validate_links(const RBNode *p_root, int32_t p_size, const char *p_file);

} // namespace rb_tree
