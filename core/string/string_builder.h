// StringBuilder joins many pieces of text (engine Strings and C strings) into
// one String with a single allocation at the end. Pieces are not copied when
// appended: String pieces share their storage and only the pointer of a C
// string is kept, so a C string must stay valid and unchanged until the last
// as_string(). C-string bytes are Latin-1 (each byte one code point).
//
// StringAccumulator builds one short text a code point at a time: the first
// 63 code points live in an inline buffer, longer texts move to a heap buffer
// (a String) that grows to powers of two.
//
// Limits: a text longer than a String can hold (INT32_MAX - 1 code points) is
// refused piece by piece with a report; the refused piece is not added.
//
// Threads: none; one builder belongs to one thread at a time. Costs: append is
// amortised O(1); as_string() is O(total length) and allocates once.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class StringBuilder {
	uint32_t total_length = 0;
	LocalVector<String> strings;
	LocalVector<const char *> c_strings;
	// One entry per piece in append order: -1 for a String piece, else the
	// byte length of a C-string piece.
	LocalVector<int32_t> piece_order;

	bool _fits(int64_t p_length) const;

public:
	// An empty String adds nothing.
	void append(const String &p_string);
	// Added even when empty; null is refused with a report.
	void append(const char *p_cstring);

	// The joined text; the builder is unchanged and may keep growing.
	String as_string() const;

	StringBuilder() = default;
	StringBuilder(const StringBuilder &p_other) = default;
};

class StringAccumulator {
	static constexpr int INLINE_SIZE = 64;

	char32_t _inline[INLINE_SIZE];
	String _heap;
	int32_t _length = 0;

	_FORCE_INLINE_ bool _on_heap() const { return _heap.size() > 1; }
	void _reserve(int64_t p_size);

public:
	void append(char32_t p_char);
	_FORCE_INLINE_ int length() const { return _length; }

	// Shares the heap buffer when the text outgrew the inline one; a later
	// append then copies it first.
	String as_string();
	// The integer the text reads as (optional sign, then digits).
	int64_t as_int();
};
