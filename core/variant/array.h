// Array: the general list of Variants. A handle to one shared, counted record;
// copies share the record (no copy-on-write between handles), so a change
// through one handle is seen through all of them. Only the duplication
// operations make a new record.
//
// The record holds the elements in a copy-on-write Vector (two records may
// share one buffer after assign or a shallow duplicate; every writing path
// makes it unique first), an optional element type (a ContainerTypeValidator,
// set once while the array is empty and unshared) and a one-way read-only
// state. Every value stored into or searched for in a typed array is a
// validated, possibly converted, copy. A read-only array refuses every change
// with "Array is in read-only state."; its writable element access hands out
// copies in a scratch slot.
//
// Indices and sizes at this interface are 32-bit; the element access without
// a check (operator[], get, set) takes an index the caller has checked: out of
// range is fatal.
//
// Threads: handles may be copied and released on any thread (atomic counts);
// contents must not change while another thread uses them.
//
// Costs: copying a handle is one atomic increment; reads never copy the
// buffer; deep operations (equality, hashing, duplication) stop descending
// past 100 levels with "Max recursion reached".
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/typedefs.h"
#include "core/variant/variant.h"

#include <initializer_list>

struct ArrayShared;
struct ContainerElementType;

class Array {
	mutable ArrayShared *_p = nullptr;

	void _ref(const Array &p_from) const;
	void _unref() const;

public:
	// Writable position: the element itself, or for a read-only array a copy
	// of it in the scratch slot, so writes through it never reach the array.
	struct Iterator {
		Variant &operator*() const;
		Variant *operator->() const;
		_FORCE_INLINE_ Iterator &operator++() {
			element_ptr++;
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			element_ptr--;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }

		_FORCE_INLINE_ Iterator(Variant *p_element_ptr, Variant *p_read_only = nullptr) :
				element_ptr(p_element_ptr), read_only(p_read_only) {}
		Iterator() {}

	private:
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;
	};

	struct ConstIterator {
		_FORCE_INLINE_ const Variant &operator*() const { return *element_ptr; }
		_FORCE_INLINE_ const Variant *operator->() const { return element_ptr; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			element_ptr++;
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			element_ptr--;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_other) const { return element_ptr == p_other.element_ptr; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_other) const { return element_ptr != p_other.element_ptr; }

		_FORCE_INLINE_ ConstIterator(const Variant *p_element_ptr) :
				element_ptr(p_element_ptr) {}
		ConstIterator() {}

	private:
		const Variant *element_ptr = nullptr;
	};

	// A read view of the elements: no copy.
	struct ReadSpan {
		const Variant *ptr = nullptr;
		int64_t len = 0;
	};

	Iterator begin();
	Iterator end();
	ConstIterator begin() const;
	ConstIterator end() const;
	Iterator ptrw();
	Iterator ptrw_end();
	ReadSpan span() const;

	// --- Element access (indices checked by the caller; outside is fatal) ---
	const Variant &operator[](int p_idx) const;
	Variant &operator[](int p_idx);
	const Variant &get(int p_idx) const;
	void set(int p_idx, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();
	Error reserve(int p_new_capacity);
	Error resize(int p_new_size);

	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	// --- Comparison and hashing ---
	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;
	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	// --- Whole contents ---
	// Takes the contents of p_array under this array's typing: shares them,
	// checks objects, converts elements, or reports and changes nothing.
	void assign(const Array &p_array);
	void append_array(const Array &p_array);

	// --- Insertion and removal ---
	void push_back(const Variant &p_value);
	void push_front(const Variant &p_value);
	Error insert(int p_pos, const Variant &p_value);
	void erase(const Variant &p_value);
	void remove_at(int p_pos);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);
	void fill(const Variant &p_value);

	// --- Search ---
	int find(const Variant &p_value, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;
	Variant min() const;
	Variant max() const;

	// --- Ordering ---
	void sort();
	void sort_custom(const Callable &p_callable);
	void shuffle();
	void reverse();
	// New arrays; the source is never changed.
	Array filter(const Callable &p_callable) const;
	Array map(const Callable &p_callable) const;

	// --- Copies ---
	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(int p_deep_subresources_mode = 1) const;
	Array recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;
	Array slice(int p_begin, int p_end = 0x7FFFFFFF, int p_step = 1, bool p_deep = false) const;

	// --- Typing ---
	void set_typed(const ContainerElementType &p_element_type);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	ContainerElementType get_element_type() const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;

	// --- State and identity ---
	void make_read_only();
	bool is_read_only() const;
	static Array new_read_only();

	// The record's address, an identity token.
	const void *id() const;
	bool shares_data_with(const Array &p_array) const { return _p == p_array._p; }

	Array &operator=(const Array &p_array);
	Array(const Array &p_from);
	// Typed copy: a new array typed as given, then assign(p_from).
	Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
