// Vector<T>: the engine's general array, a value type over a copy-on-write
// buffer (CowData). Copies share one buffer until one of them writes, so
// passing and returning vectors by value costs a reference-count change.
//
// Reads (`get`, `operator[]`, `ptr`) never copy; writes (`set`, `write[i]`,
// `ptrw`, resizing, inserting, sorting ...) first give this vector a private
// buffer. Pointers and references into a vector are invalid after any write.
// Elements must be relocatable by a byte copy (see relocatable.h). Sizes and
// indices are signed 64-bit.
//
// Threads: copies in different threads may share a buffer and each may write
// through its own vector; one vector object belongs to one thread at a time.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"
#include "core/templates/span.h"

#include <initializer_list>
#include <utility>

template <typename T>
class Vector;

// `v.write[i]`: writable access with a fatal index check made before any copy.
// It has no data of its own and finds its vector through its own address,
// being the vector's first member.
template <typename T>
class VectorWriteAccess {
public:
	_FORCE_INLINE_ T &operator[](int64_t p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

template <typename T>
class Vector {
	friend class VectorWriteAccess<T>;

public:
	typedef int64_t Size;

	VectorWriteAccess<T> write;
	// Not part of the interface: public only so that Vector stays
	// standard-layout, which lets `write` reach it through its own address.
	CowData<T> _cowdata;

	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }

	// Fatal on a bad index.
	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	// New elements of trivially constructible types are left unset.
	_FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.template resize<false>(p_size); }
	// New elements of trivially constructible types are zero bytes.
	_FORCE_INLINE_ Error resize_initialized(Size p_size) { return _cowdata.template resize<true>(p_size); }

	Error reserve(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve(uint64_t(p_size));
	}
	Error reserve_exact(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve_exact(uint64_t(p_size));
	}

	_FORCE_INLINE_ void clear() { _cowdata.template resize<false>(0); }

	// OK, or ERR_OUT_OF_MEMORY (after a report) with the vector unchanged. The
	// result is false on success and true on failure when tested as a bool.
	_FORCE_INLINE_ Error push_back(const T &p_elem) { return _cowdata.push_back(p_elem); }
	_FORCE_INLINE_ Error append(const T &p_elem) { return _cowdata.push_back(p_elem); }

	// Appending a vector to itself doubles it.
	void append_array(const Vector<T> &p_other) {
		const Size other_size = p_other.size();
		if (other_size == 0) {
			return;
		}
		const Size start = size();
		if (resize(start + other_size) != OK) {
			return;
		}
		T *w = ptrw();
		for (Size i = 0; i < other_size; i++) {
			w[start + i] = p_other.get(i);
		}
	}

	_FORCE_INLINE_ Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	_FORCE_INLINE_ void remove_at(Size p_index) { _cowdata.remove_at(p_index); }

	// Removes the first element equal to p_val; false when there is none.
	bool erase(const T &p_val) {
		const Size idx = find(p_val);
		if (idx < 0) {
			return false;
		}
		remove_at(idx);
		return true;
	}

	_FORCE_INLINE_ void fill(const T &p_elem) { _cowdata.fill(p_elem); }

	void reverse() {
		const Size n = size();
		if (n == 0) {
			return;
		}
		T *p = ptrw();
		for (Size i = 0; i < n / 2; i++) {
			std::swap(p[i], p[n - 1 - i]);
		}
	}

	// In-place introsort by <; not stable.
	void sort() { sort_custom<_DefaultComparator<T>>(); }

	// Sorts with comparator C constructed from p_args.
	template <typename C, typename... Args>
	void sort_custom(Args &&...p_args) {
		const Size n = size();
		if (n == 0) {
			return;
		}
		T *data = ptrw();
		SortArray<T, C> sorter{ C(std::forward<Args>(p_args)...) };
		sorter.sort(data, n);
	}

	_FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
	_FORCE_INLINE_ Size rfind(const T &p_val, Size p_from = -1) const { return _cowdata.rfind(p_val, p_from); }
	_FORCE_INLINE_ Size count(const T &p_val) const { return _cowdata.count(p_val); }
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

	// Elements [p_begin, p_end); negative values count from the end and values
	// beyond either end are cut to it.
	Vector<T> slice(Size p_begin, Size p_end) const {
		Vector<T> result;
		const Size s = size();
		if (s == 0) {
			return result;
		}
		Size begin = CLAMP<Size>(p_begin, -s, s);
		if (begin < 0) {
			begin += s;
		}
		Size end = CLAMP<Size>(p_end, -s, s);
		if (end < 0) {
			end += s;
		}
		ERR_FAIL_COND_V(begin > end, result);
		const Size result_size = end - begin;
		if (result_size == 0 || result.resize(result_size) != OK) {
			return result;
		}
		T *w = result.ptrw();
		const T *r = ptr();
		for (Size i = 0; i < result_size; i++) {
			w[i] = r[begin + i];
		}
		return result;
	}

	// Insertion position of p_value in a vector sorted ascending by <: before
	// any equal elements when p_before, after them otherwise.
	Size bsearch(const T &p_value, bool p_before) const {
		Size lo = 0;
		Size hi = size();
		const T *p = ptr();
		while (lo < hi) {
			const Size mid = (lo + hi) / 2;
			if (p_before) {
				if (p[mid] < p_value) {
					lo = mid + 1;
				} else {
					hi = mid;
				}
			} else {
				if (p_value < p[mid]) {
					hi = mid;
				} else {
					lo = mid + 1;
				}
			}
		}
		return lo;
	}

	// A view of the elements; (null, 0) when empty. Invalid after a write.
	_FORCE_INLINE_ operator Span<T>() const { return Span<T>(ptr(), uint64_t(size())); }

	// A copy sharing the buffer until one of them writes.
	_FORCE_INLINE_ Vector<T> duplicate() const { return *this; }

	// The elements' memory in the machine's byte order.
	Vector<uint8_t> to_byte_array() const {
		static_assert(std::is_trivially_copyable_v<T>, "to_byte_array needs plain elements.");
		Vector<uint8_t> result;
		const Size s = size();
		if (s == 0) {
			return result;
		}
		if (result.resize(s * Size(sizeof(T))) != OK) {
			return result;
		}
		memcpy(result.ptrw(), ptr(), size_t(s) * sizeof(T));
		return result;
	}

	// Numbers compare by their bytes (a NaN equals the same NaN; 0.0 differs
	// from -0.0); other element types compare with their ==.
	bool operator==(const Vector<T> &p_other) const {
		const Size s = size();
		if (s != p_other.size()) {
			return false;
		}
		if (s == 0) {
			return true;
		}
		if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
			return memcmp(ptr(), p_other.ptr(), size_t(s) * sizeof(T)) == 0;
		} else {
			const T *a = ptr();
			const T *b = p_other.ptr();
			for (Size i = 0; i < s; i++) {
				if (!(a[i] == b[i])) {
					return false;
				}
			}
			return true;
		}
	}
	bool operator!=(const Vector<T> &p_other) const { return !(*this == p_other); }

	_FORCE_INLINE_ Vector() {}
	_FORCE_INLINE_ Vector(const Vector &p_from) :
			_cowdata(p_from._cowdata) {}
	_FORCE_INLINE_ Vector(Vector &&p_from) :
			_cowdata(std::move(p_from._cowdata)) {}
	// Fatal when the buffer cannot be allocated.
	_FORCE_INLINE_ Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}

	_FORCE_INLINE_ Vector &operator=(const Vector &p_from) {
		_cowdata = p_from._cowdata;
		return *this;
	}
	_FORCE_INLINE_ Vector &operator=(Vector &&p_from) {
		_cowdata = std::move(p_from._cowdata);
		return *this;
	}

	_FORCE_INLINE_ ~Vector() {
		static_assert(std::is_standard_layout_v<Vector<T>>, "write reaches the vector through its own address.");
	}
};
