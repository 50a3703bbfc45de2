// HashMap: the general keyed container. Iteration follows insertion order.
//
// An open-addressing table (a prime number of slots from hash_table_primes,
// home slots found by multiplying with a constant precomputed per prime,
// Robin Hood linear probing, backward-shift removal, no tombstones) whose
// slots hold a stored 32-bit hash and a pointer to a heap entry. Entries are
// also chained in a doubly linked list, which gives the iteration order.
//
// Invariants: _elements and _hashes are both null or both hold the prime at
// _capacity_idx slots; a stored hash is never 0 (a hasher's 0 is stored as 1,
// 0 marks an empty slot); exactly _size slots are occupied and the list holds
// the same _size entries; every slot between a key's home slot and the slot
// holding it is occupied.
//
// Entries never move while they live: growth only redistributes pointers and
// stored hashes, so pointers from getptr and iterators stay valid until their
// entry is erased or the map is cleared or destroyed. Storage only grows;
// clear and erase keep it, the destructor frees it.
//
// Costs: lookup, insert and erase are expected constant time; a lookup calls
// the comparator only on a full stored-hash match. The map holds at most
// floor(0.75 x slots) entries before growing (17 in the default 23 slots).
//
// No locking: one writer at a time, or lookups only from several threads.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"


// Table sizes of HashMap and HashSet, each prime roughly twice the one before.
static constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;
inline constexpr uint32_t hash_table_primes[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

// True when verbose output is on; gates the hashed containers' warnings about
// likely mistakes.
bool _hashed_container_verbose_reports();

// The slot arithmetic HashMap and HashSet share. A table is an array of stored
// hashes (0 = empty) beside an array of items of type T (an entry pointer in
// HashMap, a key index in HashSet) that move together; its size is a prime
// from hash_table_primes, given as a Reduction, which finds a hash's home
// slot by multiplication instead of division. Nothing here reports.
namespace hash_table {

inline constexpr uint32_t EMPTY_HASH = 0;

// For a 32-bit divisor d and magic = floor((2^64 - 1) / d) + 1, the high 64
// bits of (magic * h mod 2^64) * d equal h mod d for every 32-bit h.
constexpr uint64_t reduction_magic(uint32_t p_divisor) {
	return UINT64_MAX / p_divisor + 1;
}

struct PrimeMagics {
	uint64_t values[HASH_TABLE_SIZE_MAX];
	constexpr PrimeMagics() :
			values() {
		for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
			values[i] = reduction_magic(hash_table_primes[i]);
		}
	}
};
inline constexpr PrimeMagics prime_magics;

// A table size: its slot count and the constant that reduces hashes by it.
struct Reduction {
	uint32_t capacity;
	uint64_t magic;

	_FORCE_INLINE_ uint32_t home(uint32_t p_hash) const {
		const uint64_t low = magic * p_hash;
		return uint32_t((static_cast<unsigned __int128>(low) * capacity) >> 64);
	}
};

_FORCE_INLINE_ Reduction prime_reduction(uint32_t p_capacity_idx) {
	return Reduction{ hash_table_primes[p_capacity_idx], prime_magics.values[p_capacity_idx] };
}

// A hasher's 0 would read as an empty slot, so it is stored as 1.
template <typename Hasher, typename K>
_FORCE_INLINE_ uint32_t stored_hash(const K &p_key) {
	uint32_t hash = Hasher::hash(p_key);
	if (unlikely(hash == EMPTY_HASH)) {
		hash = EMPTY_HASH + 1;
	}
	return hash;
}

// How far slot p_pos lies past the home slot of p_hash, wrapping at the end.
_FORCE_INLINE_ uint32_t probe_length(uint32_t p_pos, uint32_t p_hash, const Reduction &p_table) {
	const uint32_t original_pos = p_table.home(p_hash);
	return p_pos >= original_pos ? p_pos - original_pos : p_pos + p_table.capacity - original_pos;
}

// Finds the slot of a key with stored hash p_hash; p_match(pos) compares the
// key of an occupied slot whose stored hash equals p_hash.
template <typename Match>
_FORCE_INLINE_ bool find_slot(const uint32_t *p_hashes, const Reduction &p_table, uint32_t p_hash, const Match &p_match, uint32_t &r_pos) {
	uint32_t pos = p_table.home(p_hash);
	uint32_t distance = 0;

	while (true) {
		const uint32_t slot_hash = p_hashes[pos];
		if (slot_hash == EMPTY_HASH) {
			return false;
		}
		// A slot with our stored hash shares our home slot, so its probe
		// length equals distance: the early-stop test can only fail on others.
		if (slot_hash == p_hash) {
			if (p_match(pos)) {
				r_pos = pos;
				return true;
			}
		} else if (distance > probe_length(pos, slot_hash, p_table)) {
			return false;
		}
		pos++;
		if (pos == p_table.capacity) {
			pos = 0;
		}
		distance++;
	}
}

// Robin Hood insertion of p_item under p_hash; the table must have a free
// slot. p_placed(item, pos) is told before each item (the new one or one it
// displaces) settles in slot pos.
template <typename T, typename Placed>
_FORCE_INLINE_ void insert_slot(uint32_t *p_hashes, T *p_items, const Reduction &p_table, uint32_t p_hash, T p_item, const Placed &p_placed) {
	uint32_t hash = p_hash;
	T item = p_item;
	uint32_t distance = 0;
	uint32_t pos = p_table.home(hash);

	while (p_hashes[pos] != EMPTY_HASH) {
		const uint32_t existing_probe_len = probe_length(pos, p_hashes[pos], p_table);
		if (existing_probe_len < distance) {
			p_placed(item, pos);
			SWAP(hash, p_hashes[pos]);
			SWAP(item, p_items[pos]);
			distance = existing_probe_len;
		}
		pos++;
		if (pos == p_table.capacity) {
			pos = 0;
		}
		distance++;
	}

	p_hashes[pos] = hash;
	p_placed(item, pos);
	p_items[pos] = item;
}

// Backward shift from slot p_pos, whose item is being removed: the items after
// it move back one slot while they are away from home. Returns the slot left
// empty (its hash cleared, its item the removed one). p_moving(from, to) is
// told before slots from and to swap.
template <typename T, typename Moving>
_FORCE_INLINE_ uint32_t remove_slot(uint32_t *p_hashes, T *p_items, const Reduction &p_table, uint32_t p_pos, const Moving &p_moving) {
	const uint32_t capacity = p_table.capacity;
	uint32_t pos = p_pos;
	uint32_t next_pos = pos + 1 == capacity ? 0 : pos + 1;
	while (p_hashes[next_pos] != EMPTY_HASH && probe_length(next_pos, p_hashes[next_pos], p_table) != 0) {
		p_moving(next_pos, pos);
		SWAP(p_hashes[next_pos], p_hashes[pos]);
		SWAP(p_items[next_pos], p_items[pos]);
		pos = next_pos;
		next_pos = pos + 1 == capacity ? 0 : pos + 1;
	}
	p_hashes[pos] = EMPTY_HASH;
	return pos;
}

// True when every slot from the home slot of occupied slot p_pos up to it is
// occupied, as probing needs.
inline bool probe_run_occupied(const uint32_t *p_hashes, const Reduction &p_table, uint32_t p_pos) {
	for (uint32_t p = p_table.home(p_hashes[p_pos]); p != p_pos; p = (p + 1) % p_table.capacity) {
		if (p_hashes[p] == EMPTY_HASH) {
			return false;
		}
	}
	return true;
}

} // namespace hash_table

template <typename K, typename V>
struct KeyValuePair {
	K key;
	V value;

	KeyValuePair(const K &p_key, const V &p_value) :
			key(p_key), value(p_value) {}
};

template <typename K, typename V>
struct HashMapEntry {
	HashMapEntry *next = nullptr;
	HashMapEntry *prev = nullptr;
	KeyValuePair<K, V> data;

	HashMapEntry(const K &p_key, const V &p_value) :
			data(p_key, p_value) {}
};

// Entry allocator of a map: creates entries through memnew and releases them
// through memdelete. A PagedAllocator (without locking) may be used instead.
template <typename T>
class DefaultTypedAllocator {
public:
	template <typename... Args>
	_FORCE_INLINE_ T *alloc(Args &&...p_args) { return memnew(T(std::forward<Args>(p_args)...)); }
	_FORCE_INLINE_ void free(T *p_mem) { memdelete(p_mem); }
};

template <typename K, typename V,
		typename Hasher = HashMapDefaultHasher,
		typename Comparator = HashMapDefaultComparator<K>,
		typename Allocator = DefaultTypedAllocator<HashMapEntry<K, V>>>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75f;
	static constexpr uint32_t EMPTY_HASH = hash_table::EMPTY_HASH;

	using Entry = HashMapEntry<K, V>;

private:
	[[no_unique_address]] Allocator element_alloc;
	Entry **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	Entry *_head_element = nullptr;
	Entry *_tail_element = nullptr;

	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const K &p_key) { return hash_table::stored_hash<Hasher>(p_key); }

	bool _lookup_idx_unchecked(const K &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		return hash_table::find_slot(
				_hashes, hash_table::prime_reduction(_capacity_idx), p_hash,
				[&](uint32_t p_pos) { return Comparator::compare(_elements[p_pos]->data.key, p_key); }, r_pos);
	}

	_FORCE_INLINE_ bool _lookup_idx(const K &p_key, uint32_t &r_pos) const {
		if (_elements == nullptr || _size == 0) {
			return false;
		}
		return _lookup_idx_unchecked(p_key, _hash(p_key), r_pos);
	}

	void _insert_hashed(uint32_t p_hash, Entry *p_value) {
		hash_table::insert_slot(_hashes, _elements, hash_table::prime_reduction(_capacity_idx), p_hash, p_value, [](Entry *, uint32_t) {});
		_size++;
	}

	// Backward shift from slot p_pos, leaving the last shifted slot empty.
	void _remove_slot(uint32_t p_pos) {
		const uint32_t pos = hash_table::remove_slot(_hashes, _elements, hash_table::prime_reduction(_capacity_idx), p_pos, [](uint32_t, uint32_t) {});
		_elements[pos] = nullptr;
	}

	void _allocate_arrays(uint32_t p_capacity, uint32_t *&r_hashes, Entry **&r_elements) {
		r_hashes = static_cast<uint32_t *>(Memory::alloc_static<true>(sizeof(uint32_t) * size_t(p_capacity)));
		r_elements = static_cast<Entry **>(Memory::alloc_static(sizeof(Entry *) * size_t(p_capacity)));
		CRASH_COND_MSG(r_hashes == nullptr || r_elements == nullptr, "Out of memory while allocating a HashMap table.");
	}

	void _rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = hash_table_primes[_capacity_idx];
		uint32_t *old_hashes = _hashes;
		Entry **old_elements = _elements;

		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);
		_size = 0;
		_allocate_arrays(hash_table_primes[_capacity_idx], _hashes, _elements);

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_hashed(old_hashes[i], old_elements[i]);
		}

		Memory::free_static(old_elements);
		Memory::free_static(old_hashes);
	}

	// Null when the table is at its largest size and full (after a report).
	Entry *_insert(const K &p_key, const V &p_value, bool p_front_insert = false) {
		const uint32_t hash = _hash(p_key);
		if (unlikely(_elements == nullptr)) {
			_allocate_arrays(hash_table_primes[_capacity_idx], _hashes, _elements);
		} else if (_size != 0) {
			uint32_t pos = 0;
			if (_lookup_idx_unchecked(p_key, hash, pos)) {
				_elements[pos]->data.value = p_value;
				return _elements[pos];
			}
		}

		const uint32_t capacity = hash_table_primes[_capacity_idx];
		if (float(_size + 1) > float(capacity) * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_rehash(_capacity_idx + 1);
		}

		Entry *elem = element_alloc.alloc(p_key, p_value);
		CRASH_COND_MSG(elem == nullptr, "Out of memory while allocating a HashMap entry.");

		if (_tail_element == nullptr) {
			_head_element = elem;
			_tail_element = elem;
		} else if (p_front_insert) {
			_head_element->prev = elem;
			elem->next = _head_element;
			_head_element = elem;
		} else {
			_tail_element->next = elem;
			elem->prev = _tail_element;
			_tail_element = elem;
		}

		_insert_hashed(hash, elem);
		return elem;
	}

	// Destroys the entries of a detached list, last to first.
	void _free_list_from_tail(Entry *p_tail) {
		Entry *current = p_tail;
		while (current) {
			Entry *prev = current->prev;
			element_alloc.free(current);
			current = prev;
		}
	}

	void _insert_all_from(const HashMap &p_other) {
		for (const Entry *E = p_other._head_element; E; E = E->next) {
			_insert(E->data.key, E->data.value);
		}
	}

	// Merges two sorted lists linked by next; on ties p_a's entry comes first.
	template <typename C>
	static Entry *_merge_lists(Entry *p_a, Entry *p_b, const C &p_compare) {
		Entry *result = nullptr;
		Entry **tail = &result;
		while (p_a != nullptr && p_b != nullptr) {
			if (p_compare(p_b->data, p_a->data)) {
				*tail = p_b;
				p_b = p_b->next;
			} else {
				*tail = p_a;
				p_a = p_a->next;
			}
			tail = &(*tail)->next;
		}
		*tail = p_a != nullptr ? p_a : p_b;
		return result;
	}

	// Top-down merge sort of a list linked by next; the first half holds the
	// larger half. Recursion depth is log2 of the length.
	template <typename C>
	static Entry *_merge_sort_list(Entry *p_list, const C &p_compare) {
		if (p_list == nullptr || p_list->next == nullptr) {
			return p_list;
		}
		Entry *slow = p_list;
		Entry *fast = p_list->next;
		while (fast != nullptr && fast->next != nullptr) {
			slow = slow->next;
			fast = fast->next->next;
		}
		Entry *second = slow->next;
		slow->next = nullptr;
		return _merge_lists(_merge_sort_list(p_list, p_compare), _merge_sort_list(second, p_compare), p_compare);
	}

public:
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Removes every entry; keeps the storage and the table size.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_free_list_from_tail(_tail_element);
		memset(_hashes, 0, sizeof(uint32_t) * size_t(hash_table_primes[_capacity_idx]));
		_tail_element = nullptr;
		_head_element = nullptr;
		_size = 0;
	}

	// The key must be present: a missing key stops the program.
	V &get(const K &p_key) {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}
	const V &get(const K &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	// Null when the key is absent.
	const V *getptr(const K &p_key) const {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}
	V *getptr(const K &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const K &p_key) const {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos);
	}

	bool erase(const K &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return false;
		}

		Entry *elem = _elements[pos];
		_remove_slot(pos);

		if (elem == _head_element) {
			_head_element = elem->next;
		}
		if (elem == _tail_element) {
			_tail_element = elem->prev;
		}
		if (elem->prev) {
			elem->prev->next = elem->next;
		}
		if (elem->next) {
			elem->next->prev = elem->prev;
		}

		element_alloc.free(elem);
		_size--;
		return true;
	}

	// Gives an entry a new key; its place in iteration order and its value stay.
	bool replace_key(const K &p_old_key, const K &p_new_key) {
		ERR_FAIL_COND_V(_elements == nullptr || _size == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t idx = 0;
		ERR_FAIL_COND_V(_lookup_idx_unchecked(p_new_key, new_hash, idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, idx), false);

		Entry *element = _elements[idx];
		_remove_slot(idx);
		_size--;

		element->data.key = p_new_key;
		_insert_hashed(new_hash, element);
		return true;
	}

	// Grows the table to at least p_new_capacity slots; never shrinks. Without
	// storage only the size is recorded.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_idx = _capacity_idx;
		while (hash_table_primes[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}

		if (new_idx == _capacity_idx) {
			if (p_new_capacity < _size && _hashed_container_verbose_reports()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_elements == nullptr) {
			_capacity_idx = new_idx;
			return;
		}
		_rehash(new_idx);
	}

	// Reorders the insertion order by p_compare over the entries (a stable
	// merge sort of the list after its already ordered prefix). Only the links
	// change: entries stay where they are, so pointers into them stay valid.
	// Allocates nothing.
	template <typename C>
	void sort_custom() {
		if (_size < 2) {
			return;
		}
		const C compare;
		Entry *prefix_end = _head_element;
		while (prefix_end->next != nullptr && !compare(prefix_end->next->data, prefix_end->data)) {
			prefix_end = prefix_end->next;
		}
		if (prefix_end->next == nullptr) {
			return;
		}
		Entry *rest = prefix_end->next;
		prefix_end->next = nullptr;
		rest = _merge_sort_list(rest, compare);
		Entry *head = _merge_lists(_head_element, rest, compare);

		Entry *prev = nullptr;
		for (Entry *E = head; E; E = E->next) {
			E->prev = prev;
			prev = E;
		}
		_head_element = head;
		_tail_element = prev;
	}

	/* Iteration, in insertion order */

	struct ConstIterator {
		_FORCE_INLINE_ const KeyValuePair<K, V> &operator*() const { return E->data; }
		_FORCE_INLINE_ const KeyValuePair<K, V> *operator->() const { return &E->data; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		ConstIterator() = default;
		explicit ConstIterator(const Entry *p_E) :
				E(p_E) {}

	private:
		const Entry *E = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ KeyValuePair<K, V> &operator*() const { return E->data; }
		_FORCE_INLINE_ KeyValuePair<K, V> *operator->() const { return &E->data; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }
		_FORCE_INLINE_ operator ConstIterator() const { return ConstIterator(E); }

		Iterator() = default;
		explicit Iterator(Entry *p_E) :
				E(p_E) {}

	private:
		Entry *E = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(_head_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_head_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	// The most recently inserted entry; end() when empty.
	_FORCE_INLINE_ Iterator last() { return Iterator(_tail_element); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(_tail_element); }

	Iterator find(const K &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return Iterator(_elements[pos]);
	}
	ConstIterator find(const K &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return ConstIterator(_elements[pos]);
	}

	/* Indexing */

	// The key must be present: a missing key stops the program.
	const V &operator[](const K &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND(!exists);
		return _elements[pos]->data.value;
	}

	// A missing key is first inserted at the back with a default value.
	V &operator[](const K &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return _elements[pos]->data.value;
		}
		Entry *elem = _insert(p_key, V());
		// Only refused at the largest table size, beyond any 64-bit use.
		CRASH_COND_MSG(elem == nullptr, "HashMap insertion refused at maximum capacity.");
		return elem->data.value;
	}

	// An existing key gets the new value and keeps its place, whatever
	// p_front_insert says. Returns end() when the insertion was refused.
	Iterator insert(const K &p_key, const V &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	/* Constructors */

	HashMap(const HashMap &p_other) :
			_capacity_idx(0) {
		reserve(hash_table_primes[p_other._capacity_idx]);
		if (p_other._size == 0) {
			return;
		}
		_insert_all_from(p_other);
	}

	// The source may live inside one of this map's own values: the old entries
	// are detached first and destroyed only after the copy is made.
	HashMap &operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}

		Entry *old_tail = _tail_element;
		if (_elements != nullptr && _size != 0) {
			memset(_hashes, 0, sizeof(uint32_t) * size_t(hash_table_primes[_capacity_idx]));
		}
		_head_element = nullptr;
		_tail_element = nullptr;
		_size = 0;

		reserve(hash_table_primes[p_other._capacity_idx]);
		if (p_other._elements != nullptr) {
			_insert_all_from(p_other);
		}

		_free_list_from_tail(old_tail);
		return *this;
	}

	HashMap() = default;

	~HashMap() {
		_free_list_from_tail(_tail_element);
		if (_elements != nullptr) {
			Memory::free_static(_elements);
			Memory::free_static(_hashes);
		}
	}

	// Checks every invariant of the table and the list; for tests.
	bool _validate() const {
		if ((_elements == nullptr) != (_hashes == nullptr)) {
			return false;
		}
		uint32_t listed = 0;
		const Entry *prev = nullptr;
		for (const Entry *E = _head_element; E; E = E->next) {
			if (E->prev != prev) {
				return false;
			}
			prev = E;
			listed++;
		}
		if (prev != _tail_element || listed != _size) {
			return false;
		}
		if (_elements == nullptr) {
			return _size == 0;
		}
		const uint32_t capacity = hash_table_primes[_capacity_idx];
		uint32_t occupied = 0;
		for (uint32_t i = 0; i < capacity; i++) {
			if (_hashes[i] == EMPTY_HASH) {
				continue;
			}
			occupied++;
			if (_hashes[i] != _hash(_elements[i]->data.key)) {
				return false;
			}
			if (!hash_table::probe_run_occupied(_hashes, hash_table::prime_reduction(_capacity_idx), i)) {
				return false;
			}
			uint32_t found = 0;
			if (!_lookup_idx_unchecked(_elements[i]->data.key, _hashes[i], found) || found != i) {
				return false;
			}
		}
		return occupied == _size;
	}
};
