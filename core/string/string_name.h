// StringName: the interned name. Every distinct non-empty text turned into a
// StringName is stored once in a process-wide table; all names with that text
// point at the same shared entry, so equality is pointer identity and the hash
// is read from the entry. The empty name holds no entry (null pointer).
//
// Lifetime: the table exists between StringName::setup() and
// StringName::cleanup(). Outside that window interning and copying report and
// give the empty name, and destroying a name does nothing. Cleanup detaches
// every entry from the table; entries nobody references any more are freed,
// entries still referenced stay allocated (and readable) until their last
// reference goes, so a name that outlives cleanup never dangles.
//
// Threads: interning, the final release of an entry and cleanup take the one
// table lock (BinaryMutex); copying, comparing, hashing and reading the text
// take none (atomic counts; an entry's text and hash never change). A copy
// takes its reference by conditional increment, so an entry whose count reached
// 0 is never revived: interning then makes a fresh entry.
//
// Costs: equality, hash and copy are O(1) and allocation-free; interning hashes
// the text (djb2, as String::hash), walks one of 65536 fixed buckets and may
// allocate an entry from a page pool of 4096 entries a page.
//
// LazyStringName holds a C string and interns it on first use: a name kept in
// a static variable can be declared before the table exists.
#pragma once

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

class LazyStringName;

class StringName {
	friend class LazyStringName;

	enum {
		STRING_TABLE_BITS = 16,
		STRING_TABLE_LEN = 1 << STRING_TABLE_BITS,
		STRING_TABLE_MASK = STRING_TABLE_LEN - 1,
	};

	struct _Data {
		SafeRefCount refcount;
		SafeNumeric<uint32_t> static_refs;
		String name;
		uint32_t lookup_count = 0;
		uint32_t hash = 0;
		_Data *prev = nullptr;
		_Data *next = nullptr;
		// Detached from the table by cleanup while still referenced; the last
		// release frees it without touching the table.
		bool orphaned = false;
		// The debug statistics hold one static reference of their own, dropped
		// at cleanup.
		bool table_ref = false;
	};

	_Data *_data = nullptr;

	static _Data *_table[STRING_TABLE_LEN];
	static bool configured;
	static BinaryMutex mutex;
	static PagedAllocator<_Data> _data_allocator;
	// Bumped by every setup, so lazy names know a reference from an earlier
	// table is gone.
	static std::atomic<uint32_t> _generation;

	static uint32_t _empty_hash();
	// Under the lock.
	static void _unlink(_Data *p_data);
	static void _free(_Data *p_data);
	// Under both locks; collects the lines cleanup prints.
	static void _cleanup_table(Vector<String> &r_report);
	template <typename T>
	void _intern(const T &p_text, uint32_t p_hash, bool p_static);

public:
	// Set by the start-up code for "--debug-stringnames": count lookups, keep
	// every entry until cleanup and print a ranking there.
	static bool debug_stringnames;

	static void setup();
	static void cleanup();
	static bool is_configured() { return configured; }

	// Releases this value's reference; the value is empty afterwards.
	void unref();

	_FORCE_INLINE_ bool is_empty() const { return _data == nullptr; }
	_FORCE_INLINE_ explicit operator bool() const { return _data != nullptr; }

	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
	bool operator==(const String &p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator==(const char *p_name) const;
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	// The address of the interned record: equal names share it. An identity
	// order of names is stable for the run only.
	_FORCE_INLINE_ const void *data_unique_pointer() const { return _data; }

	// The hash of the text; 5381 (the hash of the empty text) for the empty name.
	_FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : _empty_hash(); }

	operator String() const { return _data ? _data->name : String(); }
	int length() const { return _data ? _data->name.length() : 0; }
	// Index error (size 0) on the empty name.
	char32_t operator[](int p_index) const;

	// Reference counts of the entry, for diagnostics; 0 for the empty name.
	uint32_t get_refcount() const { return _data ? _data->refcount.get() : 0; }
	uint32_t get_static_refcount() const { return _data ? _data->static_refs.get() : 0; }

	StringName() = default;
	StringName(const String &p_name, bool p_static = false);
	StringName(const char *p_name, bool p_static = false);
	StringName(const StringName &p_name);
	StringName(StringName &&p_name) noexcept {
		_data = p_name._data;
		p_name._data = nullptr;
	}
	StringName &operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name) noexcept;
	~StringName() {
		if (configured && _data) {
			unref();
		}
	}
};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);

// A name for static storage: holds the C string (which must outlive it) and
// interns it, as a static reference, on the first get() after setup. After a
// cleanup and a new setup it interns again. Before setup get() gives the empty
// name, silently. Any thread may call get(); the first calls race only to
// intern, one result wins. Its destructor releases nothing: cleanup drops the
// reference.
class LazyStringName {
	friend class StringName;

	const char *_text;
	mutable StringName _name;
	// The table generation _name was made in; 0 for none.
	mutable std::atomic<uint32_t> _made_in { 0 };
	mutable LazyStringName *_next = nullptr;
	mutable bool _listed = false;

	const StringName &_make() const;

public:
	_FORCE_INLINE_ const StringName &get() const {
		const uint32_t gen = StringName::_generation.load(std::memory_order_acquire);
		if (likely(gen != 0 && _made_in.load(std::memory_order_acquire) == gen)) {
			return _name;
		}
		return _make();
	}
	_FORCE_INLINE_ operator const StringName &() const { return get(); }

	explicit constexpr LazyStringName(const char *p_text) :
		_text(p_text) {}
	LazyStringName(const LazyStringName &) = delete;
	LazyStringName &operator=(const LazyStringName &) = delete;
	~LazyStringName();
};
