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

template <typename K, typename V, typename C = RBDefaultComparator<K>, typename A = DefaultAllocator>
class RBMap {
public:
	class Element : private RBNode {
		friend class RBMap<K, V, C, A>;

		K _key;
		V _value;

	public:
		_FORCE_INLINE_ const K &key() const { return _key; }
		_FORCE_INLINE_ V &value() { return _value; }
		_FORCE_INLINE_ const V &value() const { return _value; }
		_FORCE_INLINE_ V &get() { return _value; }
		_FORCE_INLINE_ const V &get() const { return _value; }

		_FORCE_INLINE_ Element *next() { return static_cast<Element *>(_next); }
		_FORCE_INLINE_ const Element *next() const { return static_cast<const Element *>(_next); }
		_FORCE_INLINE_ Element *prev() { return static_cast<Element *>(_prev); }
		_FORCE_INLINE_ const Element *prev() const { return static_cast<const Element *>(_prev); }

		Element(const K &p_key, const V &p_value) :
			_key(p_key), _value(p_value) {}
	};

private:
	struct _Data {
		RBNode *_root = nullptr;
		RBNode *_nil = &rb_nil;
		int32_t size_cache = 0;
	};

	_Data _data;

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

	Element *_find(const K &p_key) const {
		RBNode *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = _elem(node);
			if (C::compare(p_key, e->_key)) {
				node = node->left;
			} else if (C::compare(e->_key, p_key)) {
				node = node->right;
			} else {
				return e;
			}
		}
		return nullptr;
	}

	template <typename VArg>
	Element *_insert(const K &p_key, VArg &&p_value) {
		RBNode *new_parent = _data._root;
		RBNode *node = _data._root->left;
		while (node != _data._nil) {
			new_parent = node;
			Element *e = _elem(node);
			if (C::compare(p_key, e->_key)) {
				node = node->left;
			} else if (C::compare(e->_key, p_key)) {
				node = node->right;
			} else {
				e->_value = static_cast<VArg &&>(p_value);
				return e;
			}
		}

		Element *new_node = memnew_allocator(Element(p_key, static_cast<VArg &&>(p_value)), A);
		RBNode *n = new_node;
		n->color = RBNode::RED;
		n->parent = new_parent;
		n->left = _data._nil;
		n->right = _data._nil;
		if (new_parent == _data._root || C::compare(p_key, _elem(new_parent)->_key)) {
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

	void _copy_from(const RBMap &p_map) {
		for (const Element *e = p_map.front(); e; e = e->next()) {
			insert(e->_key, e->_value);
		}
	}

	static constexpr int32_t RED = RBNode::RED;

public:
	Element *find(const K &p_key) {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_key);
	}
	const Element *find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_key);
	}

	bool has(const K &p_key) const { return find(p_key) != nullptr; }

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
	// colours, black heights, chain, count, key order). For tests.
	bool _validate() const {
		if (!rb_tree::_validate_links(_data._root, _data.size_cache, __FILE__)) {
			return false;
		}
		for (const Element *e = front(); e && e->next(); e = e->next()) {
			if (!C::compare(e->_key, e->next()->_key) || C::compare(e->next()->_key, e->_key)) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Red-black tree is inconsistent.", "Keys are not in strictly rising order.");
				return false;
			}
		}
		return true;
	}

	RBMap() = default;
	RBMap(const RBMap &p_map) { _copy_from(p_map); }

	void operator=(const RBMap &p_map) {
		if (this == &p_map) {
			return;
		}
		clear();
		_copy_from(p_map);
	}

	~RBMap() { clear(); }
};
