// RBSet: the engine's ordered set, a red-black tree whose elements are also
// threaded into an in-order chain; the set form of RBMap (rb_map.h).
//
// Values are unique under the comparator C (a class with a static
// compare(a, b), true when a orders before b). Every element is one
// allocation through A holding its links and value; elements never move, so
// an Element pointer stays valid until that element is erased or the set is
// cleared or destroyed. An empty set owns nothing: the shared nil sentinel and
// a root sentinel created with the first element carry the tree (rb_tree.h).
//
// Threads: none of its own; guard a shared set with an outside lock.
// Costs: find, insert and erase O(log n) (height below 2 log2(n + 1)); stepping
// to the next or previous element one pointer read; copying re-inserts every
// element (n log n).
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree.h"

template <typename T, typename C = RBDefaultComparator<T>, typename A = DefaultAllocator>
class RBSet {
public:
	class Element : private RBNode {
		friend class RBSet<T, C, A>;

		T value;

	public:
		_FORCE_INLINE_ const T &get() const { return value; }

		_FORCE_INLINE_ Element *next() { return static_cast<Element *>(_next); }
		_FORCE_INLINE_ const Element *next() const { return static_cast<const Element *>(_next); }
		_FORCE_INLINE_ Element *prev() { return static_cast<Element *>(_prev); }
		_FORCE_INLINE_ const Element *prev() const { return static_cast<const Element *>(_prev); }

		explicit Element(const T &p_value) :
			value(p_value) {}
	};

private:
	struct _Data {
		RBNode *_root = nullptr;
		RBNode *_nil = &rb_nil;
		int32_t size_cache = 0;
	};

	_Data _data;

	static constexpr int32_t RED = RBNode::RED;

	static _FORCE_INLINE_ Element *_elem(RBNode *p_node) { return static_cast<Element *>(p_node); }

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

	Element *_find(const T &p_value) const {
		RBNode *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = _elem(node);
			if (C::compare(p_value, e->value)) {
				node = node->left;
			} else if (C::compare(e->value, p_value)) {
				node = node->right;
			} else {
				return e;
			}
		}
		return nullptr;
	}

	Element *_insert(const T &p_value) {
		RBNode *new_parent = _data._root;
		RBNode *node = _data._root->left;
		while (node != _data._nil) {
			new_parent = node;
			Element *e = _elem(node);
			if (C::compare(p_value, e->value)) {
				node = node->left;
			} else if (C::compare(e->value, p_value)) {
				node = node->right;
			} else {
				return e;
			}
		}

		Element *new_node = memnew_allocator(Element(p_value), A);
		RBNode *n = new_node;
		n->color = RBNode::RED;
		n->parent = new_parent;
		n->left = _data._nil;
		n->right = _data._nil;
		if (new_parent == _data._root || C::compare(p_value, _elem(new_parent)->value)) {
			new_parent->left = n;
		} else {
			new_parent->right = n;
		}
		_data.size_cache++;
		rb_tree::_link_inserted(_data._root, n, __FILE__);
		return new_node;
	}

	void _erase(Element *p_node) {
		RBNode *z = p_node;
		RBNode *rp = (z->left == _data._nil || z->right == _data._nil) ? z : z->_next;
		// Only a corrupt tree gets here; the element is left in place.
		ERR_FAIL_COND(rp == _data._nil);
		rb_tree::_unlink(_data._root, z, rp, __FILE__);
		memdelete_allocator<Element, A>(p_node);
		_data.size_cache--;
		ERR_FAIL_COND(_data._nil->color == RED);
	}

	void _cleanup_tree(RBNode *p_node) {
		if (p_node == _data._nil) {
			return;
		}
		_cleanup_tree(p_node->left);
		_cleanup_tree(p_node->right);
		memdelete_allocator<Element, A>(_elem(p_node));
	}

	void _copy_from(const RBSet &p_set) {
		for (const Element *e = p_set.front(); e; e = e->next()) {
			insert(e->value);
		}
	}

public:
	Element *find(const T &p_value) {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_value);
	}
	const Element *find(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_value);
	}

	bool has(const T &p_value) const { return find(p_value) != nullptr; }

	// Returns the element holding the value; an equivalent value already
	// present is kept as it is.
	Element *insert(const T &p_value) {
		if (!_data._root) {
			_create_root();
		}
		return _insert(p_value);
	}

	// Returns whether an element was erased.
	bool erase(const T &p_value) {
		if (!_data._root) {
			return false;
		}
		Element *e = _find(p_value);
		if (!e) {
			return false;
		}
		_erase(e);
		if (_data.size_cache == 0) {
			_free_root();
		}
		return true;
	}

	// Erases an element of this set by its handle.
	void erase(Element *p_element) {
		ERR_FAIL_NULL(p_element);
		ERR_FAIL_COND(!_data._root);
		_erase(p_element);
		if (_data.size_cache == 0) {
			_free_root();
		}
	}

	// The first element not ordered before p_value, or null.
	Element *lower_bound(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		Element *result = nullptr;
		RBNode *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = _elem(node);
			if (C::compare(e->value, p_value)) {
				node = node->right;
			} else {
				result = e;
				node = node->left;
			}
		}
		return result;
	}

	Element *back() {
		if (!_data._root || _data._root->left == _data._nil) {
			return nullptr;
		}
		RBNode *node = _data._root->left;
		while (node->right != _data._nil) {
			node = node->right;
		}
		return _elem(node);
	}

	Element *front() { return _data._root ? _elem(rb_tree::_leftmost(_data._root)) : nullptr; }
	const Element *front() const { return _data._root ? _elem(rb_tree::_leftmost(_data._root)) : nullptr; }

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

	// Walks the whole tree and reports the first broken invariant (links,
	// colours, black heights, chain, count, value order). For tests.
	bool _validate() const {
		if (!rb_tree::_validate_links(_data._root, _data.size_cache, __FILE__)) {
			return false;
		}
		for (const Element *e = front(); e && e->next(); e = e->next()) {
			if (!C::compare(e->value, e->next()->value) || C::compare(e->next()->value, e->value)) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Red-black tree is inconsistent.", "Values are not in strictly rising order.");
				return false;
			}
		}
		return true;
	}

	RBSet() = default;
	RBSet(const RBSet &p_set) { _copy_from(p_set); }

	void operator=(const RBSet &p_set) {
		if (this == &p_set) {
			return;
		}
		clear();
		_copy_from(p_set);
	}

	~RBSet() { clear(); }
};
