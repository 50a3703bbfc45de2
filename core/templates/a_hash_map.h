// AHashMap: a compact hash map keeping its pairs in one contiguous array.
//
// Pairs live at indices 0 .. size() - 1 in the order they were added; a
// separate power-of-two table of MetaSlots (stored hash and pair index) finds
// them by Robin Hood linear probing. Removal moves the last pair into the
// hole, so the order is insertion order only until the first removal.
//
// Invariants: _elements null means no storage (and _size 0). Otherwise
// _meta_slots has _capacity_mask + 1 slots and _elements room for
// _get_element_limit() + 1 pairs (three quarters of the slots); exactly _size
// slots are occupied, indexing pairs 0 .. _size - 1 once each; a stored hash
// is never 0 (a hasher's 0 is stored as 1); every slot between a key's home
// slot and the slot holding it is occupied.
//
// Pairs are moved as raw bytes (growth reallocates the pair array, removal
// moves the last pair), so K and V must survive a byte copy. Pointers and
// iterators are invalidated by anything that adds or removes pairs.
//
// Costs: lookup, insert and erase are expected constant time; the home slot
// is the stored hash masked (no division); growth re-places slots from their
// stored hashes without hashing keys again.
//
// No locking: one writer at a time, or lookups only from several threads.
#pragma once

#include "core/templates/hash_map.h"

#include <initializer_list>

struct HashMapMetaSlot {
	uint32_t hash;
	uint32_t element_idx;
};
static_assert(sizeof(HashMapMetaSlot) == 8);

template <typename TKey, typename TValue,
		typename Hasher = HashMapDefaultHasher,
		typename Comparator = HashMapDefaultComparator<TKey>>
class AHashMap {
public:
	// Default capacity, in slots; every capacity is a power of two.
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t EMPTY_HASH = hash_table::EMPTY_HASH;
	// Largest capacity: the mask and the indices are 32-bit.
	static constexpr uint32_t MAX_CAPACITY = 1u << 31;

	using MapKeyValue = KeyValuePair<TKey, TValue>;
	using MetaSlot = HashMapMetaSlot;

private:
	MapKeyValue *_elements = nullptr;
	MetaSlot *_meta_slots = nullptr;
	uint32_t _capacity_mask = INITIAL_CAPACITY - 1;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) { return hash_table::stored_hash<Hasher>(p_key); }

	// Pairs the array holds at a given mask: 3/4 of the slots, minus one.
	_FORCE_INLINE_ static constexpr uint32_t _get_element_limit(uint32_t p_mask) {
		return p_mask ^ ((p_mask + 1) >> 2);
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_meta_idx, uint32_t p_hash, uint32_t p_capacity_mask) {
		return (p_meta_idx - (p_hash & p_capacity_mask) + p_capacity_mask + 1) & p_capacity_mask;
	}

	_FORCE_INLINE_ static uint32_t _capacity_for(uint32_t p_requested) {
		return next_power_of_2(MAX(p_requested, 4u));
	}

	bool _lookup_idx(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx) const {
		if (unlikely(_elements == nullptr)) {
			return false;
		}
		return _lookup_idx_with_hash(p_key, r_element_idx, r_meta_idx, _hash(p_key));
	}

	bool _lookup_idx_with_hash(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx, uint32_t p_hash) const {
		if (unlikely(_elements == nullptr)) {
			return false;
		}
		uint32_t meta_idx = p_hash & _capacity_mask;
		MetaSlot slot = _meta_slots[meta_idx];
		if (slot.hash == p_hash && Comparator::compare(_elements[slot.element_idx].key, p_key)) {
			r_element_idx = slot.element_idx;
			r_meta_idx = meta_idx;
			return true;
		}
		if (slot.hash == EMPTY_HASH) {
			return false;
		}

		meta_idx = (meta_idx + 1) & _capacity_mask;
		uint32_t distance = 1;
		while (true) {
			slot = _meta_slots[meta_idx];
			if (slot.hash == p_hash && Comparator::compare(_elements[slot.element_idx].key, p_key)) {
				r_element_idx = slot.element_idx;
				r_meta_idx = meta_idx;
				return true;
			}
			if (slot.hash == EMPTY_HASH) {
				return false;
			}
			// Robin Hood placement would have put the key no further than here.
			if (_get_probe_length(meta_idx, slot.hash, _capacity_mask) < distance) {
				return false;
			}
			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
	}

	void _place_meta(uint32_t p_hash, uint32_t p_element_idx) {
		uint32_t meta_idx = p_hash & _capacity_mask;
		if (_meta_slots[meta_idx].hash == EMPTY_HASH) {
			_meta_slots[meta_idx] = { p_hash, p_element_idx };
			return;
		}

		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & _capacity_mask;
		MetaSlot value = { p_hash, p_element_idx };
		while (_meta_slots[meta_idx].hash != EMPTY_HASH) {
			const uint32_t existing_probe_len = _get_probe_length(meta_idx, _meta_slots[meta_idx].hash, _capacity_mask);
			if (existing_probe_len < distance) {
				SWAP(value, _meta_slots[meta_idx]);
				distance = existing_probe_len;
			}
			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
		_meta_slots[meta_idx] = value;
	}

	// Backward shift from slot p_meta_idx; the last shifted slot is emptied.
	void _erase_meta(uint32_t p_meta_idx) {
		uint32_t meta_idx = p_meta_idx;
		uint32_t next_meta_idx = (meta_idx + 1) & _capacity_mask;
		while (_meta_slots[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, _meta_slots[next_meta_idx].hash, _capacity_mask) != 0) {
			SWAP(_meta_slots[next_meta_idx], _meta_slots[meta_idx]);
			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & _capacity_mask;
		}
		_meta_slots[meta_idx].hash = EMPTY_HASH;
	}

	static void _crash_if_null(const void *p_ptr) {
		CRASH_COND_MSG(p_ptr == nullptr, "Out of memory while allocating an AHashMap table.");
	}

	void _allocate_storage(bool p_zero_meta) {
		const size_t capacity = size_t(_capacity_mask) + 1;
		_meta_slots = static_cast<MetaSlot *>(p_zero_meta ? Memory::alloc_static<true>(sizeof(MetaSlot) * capacity) : Memory::alloc_static(sizeof(MetaSlot) * capacity));
		_crash_if_null(_meta_slots);
		_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * (size_t(_get_element_limit(_capacity_mask)) + 1)));
		_crash_if_null(_elements);
	}

	void _rehash(uint32_t p_new_capacity) {
		CRASH_COND_MSG(p_new_capacity > MAX_CAPACITY, "AHashMap capacity limit reached.");
		const uint32_t real_capacity = _capacity_for(p_new_capacity);
		const uint32_t old_capacity = _capacity_mask + 1;
		MetaSlot *old_meta = _meta_slots;

		_capacity_mask = real_capacity - 1;
		_meta_slots = static_cast<MetaSlot *>(Memory::alloc_static<true>(sizeof(MetaSlot) * size_t(real_capacity)));
		_crash_if_null(_meta_slots);
		MapKeyValue *elements = static_cast<MapKeyValue *>(Memory::realloc_static(_elements, sizeof(MapKeyValue) * (size_t(_get_element_limit(_capacity_mask)) + 1)));
		_crash_if_null(elements);
		_elements = elements;

		if (_size != 0) {
			for (uint32_t i = 0; i < old_capacity; i++) {
				if (old_meta[i].hash != EMPTY_HASH) {
					_place_meta(old_meta[i].hash, old_meta[i].element_idx);
				}
			}
		}
		Memory::free_static(old_meta);
	}

	_FORCE_INLINE_ bool _points_into_pairs(const void *p_ptr) const {
		const uintptr_t addr = reinterpret_cast<uintptr_t>(p_ptr);
		return addr >= reinterpret_cast<uintptr_t>(_elements) && addr < reinterpret_cast<uintptr_t>(_elements + _size);
	}

	uint32_t _construct_at_end(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		memnew_placement(&_elements[_size], MapKeyValue(p_key, p_value));
		_place_meta(p_hash, _size);
		_size++;
		return _size - 1;
	}

	// Appends without looking the key up; returns the new pair's index.
	uint32_t _append_element(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		if (unlikely(_elements == nullptr)) {
			_allocate_storage(true);
		}
		if (unlikely(_size > _get_element_limit(_capacity_mask))) {
			// The key or value may live in a pair that growth is about to move.
			if (unlikely(_points_into_pairs(&p_key) || _points_into_pairs(&p_value))) {
				const TKey key_copy = p_key;
				const TValue value_copy = p_value;
				_rehash(_capacity_mask * 2);
				return _construct_at_end(key_copy, value_copy, p_hash);
			}
			_rehash(_capacity_mask * 2);
		}
		return _construct_at_end(p_key, p_value, p_hash);
	}

	void _destroy_pairs() {
		if constexpr (!std::is_trivially_destructible_v<TKey> || !std::is_trivially_destructible_v<TValue>) {
			for (uint32_t i = 0; i < _size; i++) {
				_elements[i].key.~TKey();
				_elements[i].value.~TValue();
			}
		}
	}

	// On a map without storage.
	void _duplicate_from(const AHashMap &p_other) {
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		if (p_other._size == 0) {
			return;
		}
		_allocate_storage(false);
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_elements[i], MapKeyValue(p_other._elements[i].key, p_other._elements[i].value));
		}
		memcpy(_meta_slots, p_other._meta_slots, sizeof(MetaSlot) * (size_t(_capacity_mask) + 1));
	}

	void _take_fields(AHashMap &p_other) {
		_elements = p_other._elements;
		_meta_slots = p_other._meta_slots;
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._meta_slots = nullptr;
		p_other._capacity_mask = 0;
		p_other._size = 0;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return _capacity_mask + 1; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Removes every pair; keeps the storage and the capacity.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		memset(_meta_slots, 0, sizeof(MetaSlot) * (size_t(_capacity_mask) + 1));
		_destroy_pairs();
		_size = 0;
	}

	// Removes every pair, frees the storage and returns to the default capacity.
	void reset() {
		if (_elements != nullptr) {
			_destroy_pairs();
			Memory::free_static(_elements);
			Memory::free_static(_meta_slots);
			_elements = nullptr;
			_meta_slots = nullptr;
		}
		_capacity_mask = INITIAL_CAPACITY - 1;
		_size = 0;
	}

	// The key must be present: a missing key stops the program.
	TValue &get(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}
	const TValue &get(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	// Null when the key is absent.
	const TValue *getptr(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}
	TValue *getptr(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		return _lookup_idx(p_key, element_idx, meta_idx);
	}

	// The last pair takes the removed pair's index.
	bool erase(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return false;
		}

		_erase_meta(meta_idx);
		_elements[element_idx].key.~TKey();
		_elements[element_idx].value.~TValue();
		_size--;

		if (element_idx < _size) {
			memcpy(static_cast<void *>(&_elements[element_idx]), static_cast<const void *>(&_elements[_size]), sizeof(MapKeyValue));
			// Re-point the slot of the moved pair: it is the one on the moved
			// key's probe path that indexes the old last position.
			const uint32_t hash = _hash(_elements[element_idx].key);
			uint32_t idx = hash & _capacity_mask;
			while (_meta_slots[idx].hash != hash || _meta_slots[idx].element_idx != _size) {
				idx = (idx + 1) & _capacity_mask;
			}
			_meta_slots[idx].element_idx = element_idx;
		}
		return true;
	}

	// Gives a pair a new key in place; its index and value stay.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		ERR_FAIL_COND_V(_lookup_idx(p_new_key, element_idx, meta_idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, element_idx, meta_idx), false);
		const uint32_t new_hash = _hash(p_new_key);
		_elements[element_idx].key = p_new_key;

		_erase_meta(meta_idx);
		_place_meta(new_hash, element_idx);
		return true;
	}

	// Sets the capacity (slots, not pairs) to at least p_new_capacity; with
	// storage it never shrinks.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND_MSG(p_new_capacity > MAX_CAPACITY, "AHashMap capacity limit is 2^31 slots.");
		if (_elements == nullptr) {
			_capacity_mask = _capacity_for(p_new_capacity) - 1;
			return;
		}
		if (p_new_capacity > get_capacity()) {
			_rehash(p_new_capacity);
			return;
		}
		if (p_new_capacity < _size && _hashed_container_verbose_reports()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	/* Iteration, in pair index order */

	struct ConstIterator {
		_FORCE_INLINE_ const MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ const MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			pair++;
			return *this;
		}
		// Stepping back from the first pair reaches the end position.
		_FORCE_INLINE_ ConstIterator &operator--() {
			pair--;
			if (pair < begin) {
				pair = end;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return pair == p_it.pair; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return pair != p_it.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }

		ConstIterator() = default;
		ConstIterator(const MapKeyValue *p_pair, const MapKeyValue *p_begin, const MapKeyValue *p_end) :
				pair(p_pair), begin(p_begin), end(p_end) {}

	private:
		const MapKeyValue *pair = nullptr;
		const MapKeyValue *begin = nullptr;
		const MapKeyValue *end = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ Iterator &operator++() {
			pair++;
			return *this;
		}
		// Stepping back from the first pair reaches the end position.
		_FORCE_INLINE_ Iterator &operator--() {
			pair--;
			if (pair < begin) {
				pair = end;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return pair == p_it.pair; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return pair != p_it.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }
		_FORCE_INLINE_ operator ConstIterator() const { return ConstIterator(pair, begin, end); }

		Iterator() = default;
		Iterator(MapKeyValue *p_pair, MapKeyValue *p_begin, MapKeyValue *p_end) :
				pair(p_pair), begin(p_begin), end(p_end) {}

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(_elements, _elements, _elements + _size); }
	_FORCE_INLINE_ Iterator end() { return Iterator(_elements + _size, _elements, _elements + _size); }
	// At the last pair; on an empty map an invalid iterator with null pointers.
	_FORCE_INLINE_ Iterator last() {
		if (unlikely(_size == 0)) {
			return Iterator(nullptr, nullptr, nullptr);
		}
		return Iterator(_elements + _size - 1, _elements, _elements + _size);
	}

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_elements, _elements, _elements + _size); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(_elements + _size, _elements, _elements + _size); }
	_FORCE_INLINE_ ConstIterator last() const {
		if (unlikely(_size == 0)) {
			return ConstIterator(nullptr, nullptr, nullptr);
		}
		return ConstIterator(_elements + _size - 1, _elements, _elements + _size);
	}

	Iterator find(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}
	ConstIterator find(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return ConstIterator(_elements + element_idx, _elements, _elements + _size);
	}

	// Does nothing at the end position.
	void erase(const Iterator &p_iter) {
		if (p_iter) {
			erase(p_iter->key);
		}
	}

	/* Indexing */

	// The key must be present: a missing key stops the program.
	const TValue &operator[](const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return _elements[element_idx].value;
	}

	// A missing key is first added with a default value.
	TValue &operator[](const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = _hash(p_key);
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			return _elements[element_idx].value;
		}
		const TValue value{};
		// The append may allocate or move the pair array: index it afterwards.
		const uint32_t new_idx = _append_element(p_key, value, hash);
		return _elements[new_idx].value;
	}

	/* Insert */

	// An existing key gets the value and keeps its index; a new key is appended.
	Iterator insert(const TKey &p_key, const TValue &p_value) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = _hash(p_key);
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			_elements[element_idx].value = p_value;
		} else {
			element_idx = _append_element(p_key, p_value, hash);
		}
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}

	// For keys the caller knows are absent. A key that is present after all is
	// reported and left as it is (no second pair is added); the iterator is
	// then at the existing pair.
	Iterator insert_absent(const TKey &p_key, const TValue &p_value) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = _hash(p_key);
		const bool already_present = _lookup_idx_with_hash(p_key, element_idx, meta_idx, hash);
		if (unlikely(already_present)) {
			Iterator existing(_elements + element_idx, _elements, _elements + _size);
			ERR_FAIL_COND_V_MSG(already_present, existing, "insert_absent() called with a key that is already present.");
		}
		element_idx = _append_element(p_key, p_value, hash);
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}

	/* Array methods */

	// Index of the key's pair, or -1.
	int32_t get_index(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return int32_t(element_idx);
		}
		return -1;
	}

	// The index must be below size(): otherwise the program stops.
	MapKeyValue &get_by_index(uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}
	const MapKeyValue &get_by_index(uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}

	// False (without a report) when the index is not below size().
	bool erase_by_index(uint32_t p_index) {
		if (p_index < _size) {
			return erase(get_by_index(p_index).key);
		}
		return false;
	}

	// Null without storage; pairs 0 .. size() - 1 are valid behind it.
	MapKeyValue *ptr() { return _elements; }
	const MapKeyValue *ptr() const { return _elements; }

	/* Constructors */

	AHashMap(const AHashMap &p_other) {
		_duplicate_from(p_other);
	}

	AHashMap(AHashMap &&p_other) {
		_take_fields(p_other);
	}

	// Built aside first, so a source that lives inside one of this map's own
	// pairs stays valid while it is copied.
	AHashMap &operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		AHashMap copy(p_other);
		reset();
		_take_fields(copy);
		return *this;
	}

	explicit AHashMap(uint32_t p_initial_capacity) {
		ERR_FAIL_COND_MSG(p_initial_capacity > MAX_CAPACITY, "AHashMap capacity limit is 2^31 slots.");
		_capacity_mask = _capacity_for(p_initial_capacity) - 1;
	}

	AHashMap(std::initializer_list<KeyValuePair<TKey, TValue>> p_init) {
		reserve(uint32_t(p_init.size()));
		for (const KeyValuePair<TKey, TValue> &E : p_init) {
			insert(E.key, E.value);
		}
	}

	AHashMap() = default;

	~AHashMap() {
		reset();
	}

	// Checks every invariant of the slots and the pair array; for tests.
	bool _validate() const {
		if (_elements == nullptr) {
			return _size == 0;
		}
		if (_size > _get_element_limit(_capacity_mask) + 1) {
			return false;
		}
		const uint32_t capacity = _capacity_mask + 1;
		uint32_t occupied = 0;
		uint64_t index_sum = 0;
		for (uint32_t i = 0; i < capacity; i++) {
			const MetaSlot &slot = _meta_slots[i];
			if (slot.hash == EMPTY_HASH) {
				continue;
			}
			occupied++;
			if (slot.element_idx >= _size || slot.hash != _hash(_elements[slot.element_idx].key)) {
				return false;
			}
			index_sum += slot.element_idx;
			for (uint32_t p = slot.hash & _capacity_mask; p != i; p = (p + 1) & _capacity_mask) {
				if (_meta_slots[p].hash == EMPTY_HASH) {
					return false;
				}
			}
		}
		if (occupied != _size || index_sum != uint64_t(_size) * (_size ? _size - 1 : 0) / 2) {
			return false;
		}
		for (uint32_t k = 0; k < _size; k++) {
			uint32_t element_idx = 0;
			uint32_t meta_idx = 0;
			if (!_lookup_idx(_elements[k].key, element_idx, meta_idx) || element_idx != k) {
				return false;
			}
		}
		return true;
	}
};
