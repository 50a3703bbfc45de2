// RBMap: the engine's ordered map, a red-black tree whose elements are also
// threaded into an in-order chain.
//
// Keys are unique under the comparator C (a class with a static
// compare(a, b), true when a orders before b). Every element is one
// allocation through A holding its links, key and value; elements never move,
// so an Element pointer stays valid until that element is erased or the map is
// cleared or destroyed. An empty map owns nothing: the shared nil sentinel and
// a root sentinel created with the first element carry the tree (rb_tree.h).
//
// Threads: none of its own; guard a shared map with an outside lock.
// Costs: find, insert and erase O(log n) (height below 2 log2(n + 1)); stepping
// to the next or previous element one pointer read; copying re-inserts every
// element (n log n).
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree.h"

template <typename K, typename V, typename C, typename A>
class RBMap;

// RBMap<K, V, C, A>::Element: one key and its value, linked into the tree.
template <typename K, typename V, typename C, typename A>
class RBMapElement : private RBNode {
	friend class RBMap<K, V, C, A>;
	friend class RBTree<RBMapElement, K, C, A>;

	K _key;
	V _value;

	_FORCE_INLINE_ const K &_order_key() const { return _key; }

public:
	_FORCE_INLINE_ const K &key() const { return _key; }
	_FORCE_INLINE_ V &value() { return _value; }
	_FORCE_INLINE_ const V &value() const { return _value; }
	_FORCE_INLINE_ V &get() { return _value; }
	_FORCE_INLINE_ const V &get() const { return _value; }

	_FORCE_INLINE_ RBMapElement *next() { return static_cast<RBMapElement *>(_next); }
	_FORCE_INLINE_ const RBMapElement *next() const { return static_cast<const RBMapElement *>(_next); }
	_FORCE_INLINE_ RBMapElement *prev() { return static_cast<RBMapElement *>(_prev); }
	_FORCE_INLINE_ const RBMapElement *prev() const { return static_cast<const RBMapElement *>(_prev); }

	RBMapElement(const K &p_key, const V &p_value) :
			_key(p_key), _value(p_value) {}
};

template <typename K, typename V, typename C = RBDefaultComparator<K>, typename A = DefaultAllocator>
class RBMap : private RBTree<RBMapElement<K, V, C, A>, K, C, A> {
	using Tree = RBTree<RBMapElement<K, V, C, A>, K, C, A>;

public:
	using Element = RBMapElement<K, V, C, A>;

	using Tree::clear;
	using Tree::find;
	using Tree::front;
	using Tree::has;
	using Tree::is_empty;
	using Tree::size;

private:
	using Tree::_data;
	using Tree::_create_root;
	using Tree::_find;
	using Tree::_free_root;
	using Tree::RED;

	template <typename VArg>
	Element *_insert(const K &p_key, VArg &&p_value) {
		RBNode *new_parent = nullptr;
		Element *e = this->_find_for_insert(p_key, new_parent);
		if (e) {
			e->_value = static_cast<VArg &&>(p_value);
			return e;
		}
		Element *new_node = memnew_allocator(Element(p_key, static_cast<VArg &&>(p_value)), A);
		this->_attach(new_node, new_parent, p_key, __FILE__);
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

	void _copy_from(const RBMap &p_map) {
		for (const Element *e = p_map.front(); e; e = e->next()) {
			insert(e->_key, e->_value);
		}
	}

public:
	// Replaces the value when the key is present; returns the key's element.
	Element *insert(const K &p_key, const V &p_value) {
		if (!_data._root) {
			_create_root();
		}
		return _insert(p_key, p_value);
	}

	// Returns whether an element was erased.
	bool erase(const K &p_key) {
		if (!_data._root) {
			return false;
		}
		Element *e = _find(p_key);
		if (!e) {
			return false;
		}
		_erase(e);
		if (_data.size_cache == 0) {
			_free_root();
		}
		return true;
	}

	// Inserts the key with a default-constructed value when absent.
	V &operator[](const K &p_key) {
		if (!_data._root) {
			_create_root();
		}
		Element *e = _find(p_key);
		if (!e) {
			e = _insert(p_key, V());
		}
		return e->_value;
	}

	// The key must be present: anything else stops the program.
	const V &operator[](const K &p_key) const {
		CRASH_COND(!_data._root);
		const Element *e = find(p_key);
		CRASH_COND(!e);
		return e->_value;
	}

	// Walks the whole tree and reports the first broken invariant (links,
	// colours, black heights, chain, count, key order). For tests.
	bool _validate() const {
		if (!rb_tree::_validate_links(_data._root, _data.size_cache, __FILE__)) {
			return false;
		}
		if (!this->_keys_rise()) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Red-black tree is inconsistent.", "Keys are not in strictly rising order.");
			return false;
		}
		return true;
	}

	RBMap() = default;
	RBMap(const RBMap &p_map) :
			Tree() { _copy_from(p_map); }

	void operator=(const RBMap &p_map) {
		if (this == &p_map) {
			return;
		}
		clear();
		_copy_from(p_map);
	}
};
