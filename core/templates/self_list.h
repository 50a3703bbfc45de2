// SelfList: an intrusive doubly linked list. The node is a member of the
// object it lists, so adding and removing allocate nothing and cost a few
// pointer writes.
//
// A node names the list that holds it (null while in none) and the object that
// contains it (fixed at construction). It is in at most one list at a time;
// adding a listed node or removing a node from a list that does not hold it is
// refused with a report and changes nothing. A node destroyed while listed
// unlinks itself; a List destroyed while holding nodes releases them (they are
// left in no list), so neither side is left pointing at freed memory.
// Nodes and lists cannot be copied: a copied node would duplicate links.
//
// Ownership: none; nodes live and die with their objects.
// Threads: none; lists and nodes are guarded by their owners.
// Costs: add, add_last and remove O(1).
#pragma once

#include "core/error_reporting/error_macros.h"

template <typename T>
class SelfList {
public:
	class List {
		SelfList<T> *_first = nullptr;
		SelfList<T> *_last = nullptr;

	public:
		void add(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = _first;
			p_elem->_prev = nullptr;
			if (_first) {
				_first->_prev = p_elem;
			} else {
				_last = p_elem;
			}
			_first = p_elem;
		}

		void add_last(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = nullptr;
			p_elem->_prev = _last;
			if (_last) {
				_last->_next = p_elem;
			} else {
				_first = p_elem;
			}
			_last = p_elem;
		}

		void remove(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root != this);

			if (p_elem->_next) {
				p_elem->_next->_prev = p_elem->_prev;
			}
			if (p_elem->_prev) {
				p_elem->_prev->_next = p_elem->_next;
			}
			if (_first == p_elem) {
				_first = p_elem->_next;
			}
			if (_last == p_elem) {
				_last = p_elem->_prev;
			}
			p_elem->_next = nullptr;
			p_elem->_prev = nullptr;
			p_elem->_root = nullptr;
		}

		_FORCE_INLINE_ SelfList<T> *first() { return _first; }
		_FORCE_INLINE_ const SelfList<T> *first() const { return _first; }

		List() = default;
		List(const List &) = delete;
		List &operator=(const List &) = delete;

		~List() {
			while (_first) {
				remove(_first);
			}
		}
	};

private:
	List *_root = nullptr;
	T *_owner = nullptr;
	SelfList<T> *_next = nullptr;
	SelfList<T> *_prev = nullptr;

public:
	_FORCE_INLINE_ bool in_list() const { return _root != nullptr; }
	_FORCE_INLINE_ SelfList<T> *next() { return _next; }
	_FORCE_INLINE_ const SelfList<T> *next() const { return _next; }
	_FORCE_INLINE_ T *self() const { return _owner; }

	explicit SelfList(T *p_owner) :
		_owner(p_owner) {}
	SelfList(const SelfList &) = delete;
	SelfList &operator=(const SelfList &) = delete;

	~SelfList() {
		if (_root) {
			_root->remove(this);
		}
	}
};
