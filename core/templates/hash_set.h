// HashSet: a set of keys kept packed in one array.
//
// Same prime table sizes, stored-hash rule (0 is stored as 1), load limit and
// Robin Hood probing as HashMap, but slots hold only a stored hash and the
// index of their key; the keys themselves live contiguously at indices
// 0 .. size() - 1, which is also the iteration order. Removing a key moves the
// last key into its place.
//
// Invariants: the four arrays are all null or all sized for the prime at
// _capacity_idx; for every key i, _hash_to_key[_key_to_hash[i]] == i and that
// slot's hash is the stored hash of key i; exactly _size slots are occupied.
//
// Keys are moved as raw bytes when the key array is reallocated, so K must
// survive a byte copy. Iterators are invalidated by insert and erase. Storage
// only grows; clear and erase keep it.
//
// No locking: one writer at a time, or lookups only from several threads.
#pragma once

#include "core/templates/hash_map.h"

template <typename TKey,
		typename Hasher = HashMapDefaultHasher,
		typename Comparator = HashMapDefaultComparator<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75f;
	static constexpr uint32_t EMPTY_HASH = hash_table::EMPTY_HASH;

private:
	TKey *_keys = nullptr;
	uint32_t *_hash_to_key = nullptr;
	uint32_t *_key_to_hash = nullptr;
	uint32_t *_hashes = nullptr;

	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) { return hash_table::stored_hash<Hasher>(p_key); }

	// Finds the key's index (not its slot).
	bool _lookup_idx(const TKey &p_key, uint32_t &r_key_idx) const {
		if (_keys == nullptr || _size == 0) {
			return false;
		}
		uint32_t pos = 0;
		if (!hash_table::find_slot(
					_hashes, hash_table::prime_reduction(_capacity_idx), _hash(p_key),
					[&](uint32_t p_pos) { return Comparator::compare(_keys[_hash_to_key[p_pos]], p_key); }, pos)) {
			return false;
		}
		r_key_idx = _hash_to_key[pos];
		return true;
	}

	void _insert_hashed(uint32_t p_hash, uint32_t p_index) {
		hash_table::insert_slot(_hashes, _hash_to_key, hash_table::prime_reduction(_capacity_idx), p_hash, p_index,
				[this](uint32_t p_key_idx, uint32_t p_pos) { _key_to_hash[p_key_idx] = p_pos; });
	}

	static void _crash_if_null(const void *p_ptr) {
		CRASH_COND_MSG(p_ptr == nullptr, "Out of memory while allocating a HashSet table.");
	}

	void _allocate(uint32_t p_capacity, bool p_zero_hashes) {
		const size_t n = p_capacity;
		_hashes = static_cast<uint32_t *>(p_zero_hashes ? Memory::alloc_static<true>(sizeof(uint32_t) * n) : Memory::alloc_static(sizeof(uint32_t) * n));
		_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * n));
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * n));
		_hash_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * n));
		_crash_if_null(_hashes);
		_crash_if_null(_keys);
		_crash_if_null(_key_to_hash);
		_crash_if_null(_hash_to_key);
	}

	void _rehash(uint32_t p_new_capacity_idx) {
		uint32_t *old_hashes = _hashes;
		uint32_t *old_key_to_hash = _key_to_hash;

		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);
		const size_t capacity = hash_table_primes[_capacity_idx];

		_hashes = static_cast<uint32_t *>(Memory::alloc_static<true>(sizeof(uint32_t) * capacity));
		_crash_if_null(_hashes);
		// Keys keep their indices and move as raw bytes with the block.
		TKey *keys = static_cast<TKey *>(Memory::realloc_static(_keys, sizeof(TKey) * capacity));
		_crash_if_null(keys);
		_keys = keys;
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_crash_if_null(_key_to_hash);
		uint32_t *hash_to_key = static_cast<uint32_t *>(Memory::realloc_static(_hash_to_key, sizeof(uint32_t) * capacity));
		_crash_if_null(hash_to_key);
		_hash_to_key = hash_to_key;

		for (uint32_t i = 0; i < _size; i++) {
			_insert_hashed(old_hashes[old_key_to_hash[i]], i);
		}

		Memory::free_static(old_hashes);
		Memory::free_static(old_key_to_hash);
	}

	// Index of the key, or -1 when the table is at its largest size and full.
	// A key that lives in the set is found before any growth could move it.
	int32_t _insert(const TKey &p_key) {
		if (unlikely(_keys == nullptr)) {
			_allocate(hash_table_primes[_capacity_idx], true);
		} else if (_size != 0) {
			uint32_t key_idx = 0;
			if (_lookup_idx(p_key, key_idx)) {
				return int32_t(key_idx);
			}
		}

		const uint32_t capacity = hash_table_primes[_capacity_idx];
		if (float(_size + 1) > float(capacity) * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_rehash(_capacity_idx + 1);
		}
		return _append(p_key);
	}

	int32_t _append(const TKey &p_key) {
		memnew_placement(&_keys[_size], TKey(p_key));
		_insert_hashed(_hash(p_key), _size);
		_size++;
		return int32_t(_size - 1);
	}

	void _copy_from(const HashSet &p_other) {
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		if (p_other._size == 0) {
			return;
		}
		const uint32_t capacity = hash_table_primes[_capacity_idx];
		_allocate(capacity, false);
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_keys[i], TKey(p_other._keys[i]));
			_key_to_hash[i] = p_other._key_to_hash[i];
		}
		memcpy(_hashes, p_other._hashes, sizeof(uint32_t) * capacity);
		memcpy(_hash_to_key, p_other._hash_to_key, sizeof(uint32_t) * capacity);
	}

	void _free_storage() {
		if (_keys == nullptr) {
			return;
		}
		clear();
		Memory::free_static(_keys);
		Memory::free_static(_key_to_hash);
		Memory::free_static(_hash_to_key);
		Memory::free_static(_hashes);
		_keys = nullptr;
		_key_to_hash = nullptr;
		_hash_to_key = nullptr;
		_hashes = nullptr;
	}

public:
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Removes every key; keeps the storage and the table size.
	void clear() {
		if (_keys == nullptr || _size == 0) {
			return;
		}
		memset(_hashes, 0, sizeof(uint32_t) * size_t(hash_table_primes[_capacity_idx]));
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < _size; i++) {
				_keys[i].~TKey();
			}
		}
		_size = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t idx = 0;
		return _lookup_idx(p_key, idx);
	}

	// The last key takes the place of the removed one.
	bool erase(const TKey &p_key) {
		uint32_t key_idx = 0;
		if (!_lookup_idx(p_key, key_idx)) {
			return false;
		}

		hash_table::remove_slot(_hashes, _hash_to_key, hash_table::prime_reduction(_capacity_idx), _key_to_hash[key_idx],
				[this](uint32_t p_from, uint32_t p_to) { SWAP(_key_to_hash[_hash_to_key[p_from]], _key_to_hash[_hash_to_key[p_to]]); });

		_keys[key_idx].~TKey();
		_size--;
		if (key_idx < _size) {
			memnew_placement(&_keys[key_idx], TKey(_keys[_size]));
			_keys[_size].~TKey();
			_key_to_hash[key_idx] = _key_to_hash[_size];
			_hash_to_key[_key_to_hash[key_idx]] = key_idx;
		}
		return true;
	}

	// Grows the table to at least p_new_capacity slots; never shrinks. Without
	// storage only the size is recorded.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_capacity_idx = _capacity_idx;
		while (hash_table_primes[new_capacity_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_capacity_idx++;
		}
		if (new_capacity_idx == _capacity_idx) {
			return;
		}
		if (_keys == nullptr) {
			_capacity_idx = new_capacity_idx;
			return;
		}
		_rehash(new_capacity_idx);
	}

	/* Iteration, in key index order */

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= int32_t(num_keys)) {
				index = int32_t(num_keys);
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return keys == p_it.keys && index == p_it.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return !(*this == p_it); }
		// False at the end and for a refused insertion.
		_FORCE_INLINE_ explicit operator bool() const { return index >= 0 && index < int32_t(num_keys); }

		Iterator() = default;
		Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index) :
				keys(p_keys), num_keys(p_num_keys), index(p_index) {}

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const { return Iterator(_keys, _size, 0); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(_keys, _size, int32_t(_size)); }

	// An iterator at the key, present or new; index -1 when refused.
	Iterator insert(const TKey &p_key) {
		const int32_t idx = _insert(p_key);
		return Iterator(_keys, _size, idx);
	}

	/* Constructors */

	HashSet(const HashSet &p_other) {
		_copy_from(p_other);
	}

	// Built aside first, so a source that lives inside one of this set's own
	// keys stays valid while it is copied.
	HashSet &operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return *this;
		}
		HashSet copy(p_other);
		_free_storage();
		SWAP(_keys, copy._keys);
		SWAP(_hash_to_key, copy._hash_to_key);
		SWAP(_key_to_hash, copy._key_to_hash);
		SWAP(_hashes, copy._hashes);
		SWAP(_capacity_idx, copy._capacity_idx);
		SWAP(_size, copy._size);
		return *this;
	}

	HashSet() = default;

	~HashSet() {
		_free_storage();
	}

	// Checks every invariant of the slots and the key array; for tests.
	bool _validate() const {
		if (_keys == nullptr) {
			return _size == 0;
		}
		const uint32_t capacity = hash_table_primes[_capacity_idx];
		uint32_t occupied = 0;
		for (uint32_t i = 0; i < capacity; i++) {
			if (_hashes[i] == EMPTY_HASH) {
				continue;
			}
			occupied++;
			const uint32_t k = _hash_to_key[i];
			if (k >= _size || _key_to_hash[k] != i || _hashes[i] != _hash(_keys[k])) {
				return false;
			}
			if (!hash_table::probe_run_occupied(_hashes, hash_table::prime_reduction(_capacity_idx), i)) {
				return false;
			}
		}
		if (occupied != _size) {
			return false;
		}
		for (uint32_t k = 0; k < _size; k++) {
			uint32_t found = 0;
			if (!_lookup_idx(_keys[k], found) || found != k) {
				return false;
			}
		}
		return true;
	}
};
