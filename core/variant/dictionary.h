// Dictionary: the insertion-ordered map from Variant keys to Variant values.
// A handle to one shared, counted record; copies share the record (no
// copy-on-write between handles).
//
// Threads: handles may be copied and released on any thread (atomic count);
// contents must not change while another thread uses them.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/typedefs.h"

class Variant;
struct DictionaryShared;

class Dictionary {
	mutable DictionaryShared *_p = nullptr;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	int size() const;
	bool is_empty() const;
	void clear();

	bool set(const Variant &p_key, const Variant &p_value);
	// Null when the key is absent.
	const Variant *getptr(const Variant &p_key) const;
	// The key after p_key in insertion order (the first for null); null at the end.
	const Variant *next(const Variant *p_key = nullptr) const;

	bool is_read_only() const;
	void make_read_only();

	// The record's address, an identity token.
	const void *id() const;

	uint32_t recursive_hash(int p_recursion_count) const;
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

	Dictionary &operator=(const Dictionary &p_dictionary);
	Dictionary();
	Dictionary(const Dictionary &p_from);
	~Dictionary();
};
