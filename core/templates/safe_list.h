// SafeList: a lock-free singly linked list that threads walk while others add
// elements and the owner removes them.
//
// insert pushes at the front with a compare-exchange, so iteration runs newest
// first. erase unlinks a node at once but only retires it: an iterator
// standing on it keeps its value and keeps walking into the rest of the list.
// Retired nodes (and whatever their deletion function releases) are freed only
// by try_reclaim, which gives up while any iterator of the list exists. Every
// iterator counts itself in the list before it reads a node, so a walker never
// stands on freed memory.
//
// Threads: insert, iteration and find from any number of threads; erase from
// one thread at a time (the owner); try_reclaim from any thread, never
// blocking. Every atomic operation is sequentially consistent.
// Ownership: the list owns its nodes, allocated through A. Values are not
// owned: a value is released only by the deletion function given to erase,
// which runs once at reclaim time. Destroying the list frees every node,
// unless an iterator still exists, in which case it reports and leaks them.
// Costs: insert O(1) (retried under contention); find and erase O(n); the
// walking thread allocates nothing and takes no lock.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"

#include <atomic>

template <typename T, typename A = DefaultAllocator>
class SafeList {
public:
	// Called once with the value of a retired node when it is reclaimed.
	typedef void (*DeletionFunc)(T p_value);

private:
	static void _do_nothing(T) {}

	struct SafeListNode {
		std::atomic<SafeListNode *> next = nullptr;
		std::atomic<SafeListNode *> retired_next = nullptr;
		DeletionFunc deletion_fn = &_do_nothing;
		T value;

		explicit SafeListNode(const T &p_value) :
			value(p_value) {}
	};

	std::atomic<SafeListNode *> _front = nullptr;
	std::atomic<SafeListNode *> _retired = nullptr;
	std::atomic<uint32_t> _iterator_count = 0;

public:
	class Iterator {
		friend class SafeList<T, A>;

		SafeListNode *_node = nullptr;
		SafeList *_list = nullptr;

		// Counts itself before reading the first node, so a reclaim that saw
		// no iterator cannot free a node this one is about to reach.
		explicit Iterator(SafeList *p_list) :
			_list(p_list) {
			_list->_iterator_count.fetch_add(1);
			_node = _list->_front.load();
		}

		Iterator(SafeListNode *p_node, SafeList *p_list) :
			_node(p_node), _list(p_list) {
			_list->_iterator_count.fetch_add(1);
		}

	public:
		Iterator(const Iterator &p_other) :
			_node(p_other._node), _list(p_other._list) {
			_list->_iterator_count.fetch_add(1);
		}

		Iterator &operator=(const Iterator &p_other) {
			if (this != &p_other) {
				p_other._list->_iterator_count.fetch_add(1);
				_list->_iterator_count.fetch_sub(1);
				_node = p_other._node;
				_list = p_other._list;
			}
			return *this;
		}

		~Iterator() {
			_list->_iterator_count.fetch_sub(1);
		}

		T &operator*() const { return _node->value; }

		Iterator &operator++() {
			_node = _node->next.load();
			return *this;
		}

		bool operator==(const Iterator &p_other) const { return _node == p_other._node; }
		bool operator!=(const Iterator &p_other) const { return _node != p_other._node; }
	};

	Iterator begin() { return Iterator(this); }
	Iterator end() { return Iterator(nullptr, this); }

	void insert(const T &p_value) {
		SafeListNode *node = memnew_allocator(SafeListNode(p_value), A);
		SafeListNode *first = _front.load();
		do {
			node->next.store(first);
		} while (!_front.compare_exchange_strong(first, node));
	}

	Iterator find(const T &p_value) {
		for (Iterator it = begin(); it != end(); ++it) {
			if (*it == p_value) {
				return it;
			}
		}
		return end();
	}

	// Erasing a value no node holds does nothing.
	void erase(const T &p_value) {
		Iterator it = find(p_value);
		if (it != end()) {
			erase(it);
		}
	}

	// p_deletion_fn receives the value once, when the node is reclaimed. A
	// null function is refused and nothing is erased.
	void erase(const T &p_value, DeletionFunc p_deletion_fn) {
		ERR_FAIL_NULL(p_deletion_fn);
		Iterator it = find(p_value);
		if (it != end()) {
			it._node->deletion_fn = p_deletion_fn;
			erase(it);
		}
	}

	// The iterator must stand on a node; it stays usable afterwards (the node
	// is only retired). One erasure at a time per list.
	void erase(const Iterator &p_iterator) {
		ERR_FAIL_NULL(p_iterator._node);
		SafeListNode *node = p_iterator._node;
		// A node already erased is no longer found and is left alone.
		if (find(node->value) == end()) {
			return;
		}

		while (true) {
			SafeListNode *first = _front.load();
			if (first == node) {
				if (_front.compare_exchange_strong(first, node->next.load())) {
					break;
				}
				// A node was pushed in between: look again from the new front.
				continue;
			}
			SafeListNode *prev = first;
			while (prev && prev->next.load() != node) {
				prev = prev->next.load();
			}
			if (!prev) {
				// Not reachable: another node holds the same value. Nothing to
				// unlink.
				return;
			}
			prev->next.store(node->next.load());
			break;
		}

		SafeListNode *retired = _retired.load();
		do {
			node->retired_next.store(retired);
		} while (!_retired.compare_exchange_strong(retired, node));
	}

	// Frees every retired node, after passing its value to its deletion
	// function, most recently retired first. Returns false, freeing nothing,
	// while any iterator of the list exists.
	bool try_reclaim() {
		SafeListNode *retired = _retired.load();
		do {
			// The retired list is read before the count: a node retired after
			// that read makes the exchange fail and the check repeat.
			if (_iterator_count.load() != 0) {
				return false;
			}
		} while (!_retired.compare_exchange_strong(retired, nullptr));

		while (retired) {
			SafeListNode *next = retired->retired_next.load();
			retired->deletion_fn(retired->value);
			memdelete_allocator<SafeListNode, A>(retired);
			retired = next;
		}
		return true;
	}

	SafeList() = default;
	SafeList(const SafeList &) = delete;
	SafeList &operator=(const SafeList &) = delete;

	~SafeList() {
		if (!try_reclaim()) {
			ERR_PRINT("There are still iterators around when destructing a SafeList. Memory will be leaked. This is a bug.");
			return;
		}
		// No iterator exists, so no one can reach the live nodes any more.
		// Their values are not the list's to release.
		SafeListNode *node = _front.load();
		while (node) {
			SafeListNode *next = node->next.load();
			memdelete_allocator<SafeListNode, A>(node);
			node = next;
		}
	}
};
