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
// The operations in rb_tree only relink nodes; they never allocate or free.
// Reports name the container's header (p_file) so they read as the
// container's own. RBTree below holds what the containers share beyond the
// links: the root sentinel, the count, search, and freeing every element. It
// reports nothing, so every check keeps its container's function and header.
// Threads: none; a tree is guarded by its owner. Costs: O(log n) per fix-up.
#pragma once

#include "core/os/memory.h"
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

// The part of RBMap and RBSet that does not depend on what an element holds
// beyond its ordering key. E derives privately from RBNode, names this class a
// friend and has `_order_key()`; K is that key's type, C the comparator and A
// the allocator of the elements and the root sentinel. The containers derive
// privately and re-export the public members they offer.
template <typename E, typename K, typename C, typename A>
class RBTree {
public:
	E *find(const K &p_key) {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_key);
	}
	const E *find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_key);
	}

	bool has(const K &p_key) const { return find(p_key) != nullptr; }

	E *front() { return _data._root ? _elem(rb_tree::_leftmost(_data._root)) : nullptr; }
	const E *front() const { return _data._root ? _elem(rb_tree::_leftmost(_data._root)) : nullptr; }

	_FORCE_INLINE_ int size() const { return _data.size_cache; }
	_FORCE_INLINE_ bool is_empty() const { return _data.size_cache == 0; }

	void clear() {
		if (!_data._root) {
			return;
		}
		_cleanup_tree(_data._root->left);
		_data._root->left = _data._nil;
		_data.size_cache = 0;
		_free_root();
	}

protected:
	struct _Data {
		RBNode *_root = nullptr;
		RBNode *_nil = &rb_nil;
		int32_t size_cache = 0;
	};

	_Data _data;

	static constexpr int32_t RED = RBNode::RED;

	static _FORCE_INLINE_ E *_elem(RBNode *p_node) { return static_cast<E *>(p_node); }

	void _create_root() {
		_data._root = memnew_allocator(RBNode, A);
		_data._root->color = RBNode::BLACK;
		_data._root->parent = _data._nil;
		_data._root->left = _data._nil;
		_data._root->right = _data._nil;
	}

	void _free_root() {
		if (_data._root) {
			memdelete_allocator<RBNode, A>(_data._root);
			_data._root = nullptr;
		}
	}

	// The element holding p_key, or null with r_parent set to the node a new
	// element for p_key hangs under (the root sentinel for an empty tree).
	_FORCE_INLINE_ E *_find_for_insert(const K &p_key, RBNode *&r_parent) const {
		r_parent = _data._root;
		RBNode *node = _data._root->left;
		while (node != _data._nil) {
			r_parent = node;
			E *e = _elem(node);
			if (C::compare(p_key, e->_order_key())) {
				node = node->left;
			} else if (C::compare(e->_order_key(), p_key)) {
				node = node->right;
			} else {
				return e;
			}
		}
		return nullptr;
	}

	// The parent is dropped unused, so inlining leaves the plain search loop.
	E *_find(const K &p_key) const {
		RBNode *parent = nullptr;
		return _find_for_insert(p_key, parent);
	}

	// Hangs a new element under p_parent (from _find_for_insert) and
	// rebalances; p_file names the container for reports.
	void _attach(E *p_element, RBNode *p_parent, const K &p_key, const char *p_file) {
		RBNode *n = p_element;
		n->color = RBNode::RED;
		n->parent = p_parent;
		n->left = _data._nil;
		n->right = _data._nil;
		if (p_parent == _data._root || C::compare(p_key, _elem(p_parent)->_order_key())) {
			p_parent->left = n;
		} else {
			p_parent->right = n;
		}
		_data.size_cache++;
		rb_tree::_link_inserted(_data._root, n, p_file);
	}

	// True when the chain holds strictly rising keys.
	bool _keys_rise() const {
		for (const E *e = front(); e && e->next(); e = e->next()) {
			if (!C::compare(e->_order_key(), e->next()->_order_key()) || C::compare(e->next()->_order_key(), e->_order_key())) {
				return false;
			}
		}
		return true;
	}

	void _cleanup_tree(RBNode *p_node) {
		if (p_node == _data._nil) {
			return;
		}
		_cleanup_tree(p_node->left);
		_cleanup_tree(p_node->right);
		memdelete_allocator<E, A>(_elem(p_node));
	}

	RBTree() = default;
	RBTree(const RBTree &) = delete;
	void operator=(const RBTree &) = delete;
	~RBTree() { clear(); }
};
