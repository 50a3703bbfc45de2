// Dictionary: the insertion-ordered map from Variant keys to Variant values.
// A handle to one shared, counted record; copies share the record (no
// copy-on-write between handles), so a change through one handle is seen
// through every other. Only the duplication operations make a new record.
//
// Keys: hashed with Variant::hash and matched by the semantic comparison,
// widened so that a String and a StringName with the same text are one key
// (1 and 1.0 stay two keys; every NaN is one key). Entries never move in
// memory, so pointers from getptr and next stay valid until their entry is
// erased or the dictionary is cleared; iteration follows insertion order.
//
// The record may be typed on keys and on values (set once while empty and
// unshared); every key and value that enters or is searched for is a
// validated, possibly converted, copy. A read-only dictionary refuses every
// change with "Dictionary is in read-only state."; writable access hands out
// copies in a scratch slot.
//
// Threads: handles may be copied and released on any thread (atomic count);
// contents must not change while another thread uses them.
//
// Costs: keyed operations hash once and probe a constant number of slots on
// average; find_key, has_all and equality are linear; deep operations stop
// descending past 100 levels with "Max recursion reached".
#pragma once

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <initializer_list>
#include <utility>

struct DictionaryShared;
struct ContainerTypeValidator;
struct ContainerElementType;

struct VariantDictionaryHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

struct VariantDictionaryKeyComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return Variant::string_like_equal(p_lhs, p_rhs); }
};

typedef HashMap<Variant, Variant, VariantDictionaryHasher, VariantDictionaryKeyComparator> VariantDictionaryMap;

class Dictionary {
	mutable DictionaryShared *_p = nullptr;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	typedef VariantDictionaryMap::ConstIterator ConstIterator;

	ConstIterator begin() const;
	ConstIterator end() const;

	int size() const;
	bool is_empty() const;
	Array keys() const;
	Array values() const;
	LocalVector<Variant> collect_keys() const;
	// Nil for positions outside [0, size()).
	Variant key_at_position(int p_position) const;
	Variant value_at_position(int p_position) const;

	void clear();
	void reserve(int p_new_capacity);
	// Orders the entries by key (stable); only the order changes.
	void sort();

	// --- Lookup and update ---
	// Null when the key is absent or refused.
	const Variant *getptr(const Variant &p_key) const;
	// On a read-only dictionary: a copy in the scratch slot.
	Variant *getptr(const Variant &p_key);
	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	// False when refused (read-only, a refused key or value, a full table).
	bool set(const Variant &p_key, const Variant &p_value);
	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	Variant find_key(const Variant &p_value) const;
	bool erase(const Variant &p_key);
	// The key after *p_key in insertion order (the first for null); null at
	// the end or for an absent key.
	const Variant *next(const Variant *p_key = nullptr) const;

	// --- Keyed access ---
	// The stored value; for an absent key a report and a shared nil; for a
	// refused key the fallback slot reset to the value type's default.
	const Variant &operator[](const Variant &p_key) const;
	// The stored value, inserted with the value type's default when absent;
	// on a read-only dictionary a copy in the scratch slot.
	Variant &operator[](const Variant &p_key);
	Variant get_or_add(const Variant &p_key, const Variant &p_default);

	// --- Whole contents ---
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;
	// Takes the entries of p_dictionary under this dictionary's typing: copies
	// them, checks objects, converts keys and values, or reports and changes
	// nothing.
	void assign(const Dictionary &p_dictionary);
	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(int p_deep_subresources_mode = 1) const;
	Dictionary recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// --- Typing ---
	void set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type);
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	ContainerElementType get_key_type() const;
	ContainerElementType get_value_type() const;
	const ContainerTypeValidator &get_key_validator() const;
	const ContainerTypeValidator &get_value_validator() const;

	// --- Comparison and hashing ---
	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;
	// Independent of insertion order, like equality.
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	// --- State and identity ---
	void make_read_only();
	bool is_read_only() const;

	// The record's address, an identity token.
	const void *id() const;
	bool shares_data_with(const Dictionary &p_dictionary) const { return _p == p_dictionary._p; }

	Dictionary &operator=(const Dictionary &p_dictionary);
	Dictionary(const Dictionary &p_from);
	// Typed copy: a new dictionary typed as given, then assign(p_base).
	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	// A key given twice keeps its first place and its last value.
	Dictionary(std::initializer_list<std::pair<Variant, Variant>> p_init);
	Dictionary();
	~Dictionary();
};
