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

template <typename T, typename C, typename A>
class RBSet;

// RBSet<T, C, A>::Element: one value, linked into the tree.
template <typename T, typename C, typename A>
class RBSetElement : private RBNode {
	friend class RBSet<T, C, A>;
	friend class RBTree<RBSetElement, T, C, A>;

	T value;

	_FORCE_INLINE_ const T &_order_key() const { return value; }

public:
	_FORCE_INLINE_ const T &get() const { return value; }

	_FORCE_INLINE_ RBSetElement *next() { return static_cast<RBSetElement *>(_next); }
	_FORCE_INLINE_ const RBSetElement *next() const { return static_cast<const RBSetElement *>(_next); }
	_FORCE_INLINE_ RBSetElement *prev() { return static_cast<RBSetElement *>(_prev); }
	_FORCE_INLINE_ const RBSetElement *prev() const { return static_cast<const RBSetElement *>(_prev); }

	explicit RBSetElement(const T &p_value) :
			value(p_value) {}
};

template <typename T, typename C = RBDefaultComparator<T>, typename A = DefaultAllocator>
class RBSet : private RBTree<RBSetElement<T, C, A>, T, C, A> {
	using Tree = RBTree<RBSetElement<T, C, A>, T, C, A>;

public:
	using Element = RBSetElement<T, C, A>;

	using Tree::clear;
	using Tree::find;
	using Tree::front;
	using Tree::has;
	using Tree::is_empty;
	using Tree::size;

private:
	using Tree::_data;
	using Tree::_create_root;
	using Tree::_elem;
	using Tree::_find;
	using Tree::_free_root;
	using Tree::RED;

	Element *_insert(const T &p_value) {
		RBNode *new_parent = nullptr;
		Element *e = this->_find_for_insert(p_value, new_parent);
		if (e) {
			return e;
		}
		Element *new_node = memnew_allocator(Element(p_value), A);
		this->_attach(new_node, new_parent, p_value, __FILE__);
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

	void _copy_from(const RBSet &p_set) {
		for (const Element *e = p_set.front(); e; e = e->next()) {
			insert(e->value);
		}
	}

public:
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

	// Walks the whole tree and reports the first broken invariant (links,
	// colours, black heights, chain, count, value order). For tests.
	bool _validate() const {
		if (!rb_tree::_validate_links(_data._root, _data.size_cache, __FILE__)) {
			return false;
		}
		if (!this->_keys_rise()) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Red-black tree is inconsistent.", "Values are not in strictly rising order.");
			return false;
		}
		return true;
	}

	RBSet() = default;
	RBSet(const RBSet &p_set) :
			Tree() { _copy_from(p_set); }

	void operator=(const RBSet &p_set) {
		if (this == &p_set) {
			return;
		}
		clear();
		_copy_from(p_set);
	}
};
