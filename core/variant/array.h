// Array: the general list of Variants. A handle to one shared, counted record;
// copies share the record (no copy-on-write between handles), so a change
// through one handle is seen through all of them.
//
// Threads: handles may be copied and released on any thread (atomic count);
// contents must not change while another thread uses them.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/typedefs.h"

class Variant;
struct ArrayShared;

class Array {
	mutable ArrayShared *_p = nullptr;

	void _ref(const Array &p_from) const;
	void _unref() const;

public:
	int size() const;
	bool is_empty() const;
	void clear();
	Error resize(int p_new_size);
	void push_back(const Variant &p_value);
	// Bounds are the caller's to check.
	const Variant &operator[](int p_idx) const;
	Variant &operator[](int p_idx);
	void set(int p_idx, const Variant &p_value);
	const Variant &get(int p_idx) const;

	bool is_read_only() const;
	void make_read_only();

	// The record's address, an identity token.
	const void *id() const;
	bool shares_data_with(const Array &p_array) const { return _p == p_array._p; }

	uint32_t recursive_hash(int p_recursion_count) const;
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	Array &operator=(const Array &p_array);
	Array();
	Array(const Array &p_from);
	~Array();
};
