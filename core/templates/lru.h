// LRUCache: a bounded key-value cache that drops the least recently used
// entries.
//
// An entry becomes the most recent when inserted and whenever read with get;
// has does not touch recency. Whenever the entry count exceeds the capacity,
// entries leave from the least recent end until it fits. Values live once, in
// the list elements; the map holds only element handles, so promoting an entry
// relinks it without copying its key or value.
//
// Invariants: the list and the map hold the same keys, each once; each map
// value is the list element holding that key; the count is at most capacity.
// A capacity of 0 keeps the cache empty until a larger capacity is set.
// Ownership: the cache owns copies of its keys and values; a reference from
// get is valid until the next insert or set_capacity.
// Threads: none; one thread at a time.
// Costs: every operation one or two hash lookups plus O(1) relinking.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

template <typename K, typename V>
class LRUCache {
	struct Pair {
		K key;
		V value;
	};

	typedef typename List<Pair>::Element *Handle;

	List<Pair> _list;
	HashMap<K, Handle> _map;
	uint32_t capacity = 64;

	void _evict_down_to(uint32_t p_count) {
		while (_map.size() > p_count) {
			Handle oldest = _list.back();
			_map.erase(oldest->get().key);
			_list.erase(oldest);
		}
	}

public:
	// Caches the pair as the most recent entry, replacing an entry of the same
	// key (whose old value is destroyed), then evicts down to the capacity.
	void insert(const K &p_key, const V &p_value) {
		Handle *old = _map.getptr(p_key);
		Handle old_element = old ? *old : nullptr;
		_list.push_front(Pair { p_key, p_value });
		if (old_element) {
			_list.erase(old_element);
			_map.erase(p_key);
		}
		_map.insert(p_key, _list.front());
		_evict_down_to(capacity);
	}

	bool has(const K &p_key) const { return _map.has(p_key); }

	// The key must be cached (test with has first): anything else stops the
	// program. Makes the entry the most recent.
	const V &get(const K &p_key) {
		Handle *e = _map.getptr(p_key);
		CRASH_COND(!e);
		_list.move_to_front(*e);
		return (*e)->get().value;
	}

	// Evicts the least recent entries down to the new capacity. 0 empties the
	// cache; a later non-zero capacity applies as usual.
	void set_capacity(uint32_t p_capacity) {
		capacity = p_capacity;
		_evict_down_to(capacity);
	}

	uint32_t get_capacity() const { return capacity; }
	uint32_t get_size() const { return _map.size(); }
};
