// Span<T>: a read-only view of contiguous elements, a pointer and a 64-bit
// length. It owns nothing, allocates nothing and never copies elements.
//
// The viewed storage belongs to someone else and must outlive the view and
// stay unmoved while it is used; any growth of a container invalidates views
// into it. Invariant: a null pointer always has length 0 (the constructor
// reports and repairs a null pointer with a length). Indexing past the end is
// fatal. Every operation is inline and constant-time except the linear `find`.
// Threads: views may be read anywhere as long as nobody writes the storage.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/typedefs.h"

template <typename T>
class Span {
	const T *_ptr = nullptr;
	uint64_t _len = 0;

public:
	_FORCE_INLINE_ constexpr Span() = default;

	_FORCE_INLINE_ Span(const T *p_ptr, uint64_t p_len) :
			_ptr(p_ptr), _len(p_len) {
		if (unlikely(p_ptr == nullptr && p_len > 0)) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Internal bug, please report: Span was created from nullptr with size > 0. Recovering by using size = 0.");
			_len = 0;
		}
	}

	_FORCE_INLINE_ const T *ptr() const { return _ptr; }
	_FORCE_INLINE_ uint64_t size() const { return _len; }

	// Fatal when p_idx is at or beyond the end.
	_FORCE_INLINE_ const T &operator[](uint64_t p_idx) const {
		CRASH_COND(p_idx >= _len);
		return _ptr[p_idx];
	}

	// Index of the first element equal to p_val, or -1.
	int64_t find(const T &p_val) const {
		for (uint64_t i = 0; i < _len; i++) {
			if (_ptr[i] == p_val) {
				return int64_t(i);
			}
		}
		return -1;
	}

	// The same bytes as elements of U; a remainder that does not fill one U is
	// dropped.
	template <typename U>
	_FORCE_INLINE_ Span<U> view_as() const {
		return Span<U>(reinterpret_cast<const U *>(_ptr), _len * sizeof(T) / sizeof(U));
	}
};
