// The 23 built-in methods shared by the ten packed array types, as function
// templates over the array type A (PackedByteArray ... PackedVector4Array).
// The method tables bind one instantiation per type.
//
// Element values travel in script types (PackedTraits<A>::Value: int64_t,
// double, String, Vector2 ...) and are narrowed to the stored element before
// any store or comparison: bytes keep the low 8 bits, 32-bit ints the low 32,
// 32-bit floats round to nearest. Reads widen back.
//
// Index rules: get/set/insert/remove_at treat a negative index as out of
// range; find/rfind/slice count a negative start from the end. Equality is
// exact (IEEE for floats: NaN matches nothing, 0.0 matches -0.0); the order
// of vectors and colours is lexicographic over their components.
//
// Known traps kept on purpose (scripts rely on them): push_back and append
// return true when the array FAILED to grow; rfind with a start at or past
// the end gives -1 instead of searching from the last element.
//
// Changing methods unshare the array's buffer first. No locks. Searches are
// linear and allocate nothing; bsearch is logarithmic; sort is in place.
#pragma once

#include "core/templates/sort_array.h"
#include "core/variant/variant.h"

#include <cstring>

template <typename A>
struct PackedTraits;

#define PACKED_TRAITS_NAMES(m_type)                               \
	static constexpr const char *GET_NAME = "func_" #m_type "_get"; \
	static constexpr const char *SET_NAME = "func_" #m_type "_set";

template <>
struct PackedTraits<PackedByteArray> {
	typedef uint8_t Element;
	typedef int64_t Value;
	PACKED_TRAITS_NAMES(PackedByteArray)
	static Element to_element(Value p_v) { return uint8_t(p_v); }
	static Value to_value(Element p_e) { return p_e; }
};

template <>
struct PackedTraits<PackedInt32Array> {
	typedef int32_t Element;
	typedef int64_t Value;
	PACKED_TRAITS_NAMES(PackedInt32Array)
	static Element to_element(Value p_v) { return int32_t(p_v); }
	static Value to_value(Element p_e) { return p_e; }
};

template <>
struct PackedTraits<PackedInt64Array> {
	typedef int64_t Element;
	typedef int64_t Value;
	PACKED_TRAITS_NAMES(PackedInt64Array)
	static Element to_element(Value p_v) { return p_v; }
	static Value to_value(Element p_e) { return p_e; }
};

template <>
struct PackedTraits<PackedFloat32Array> {
	typedef float Element;
	typedef double Value;
	PACKED_TRAITS_NAMES(PackedFloat32Array)
	static Element to_element(Value p_v) { return float(p_v); }
	static Value to_value(Element p_e) { return p_e; }
};

template <>
struct PackedTraits<PackedFloat64Array> {
	typedef double Element;
	typedef double Value;
	PACKED_TRAITS_NAMES(PackedFloat64Array)
	static Element to_element(Value p_v) { return p_v; }
	static Value to_value(Element p_e) { return p_e; }
};

#define PACKED_TRAITS_SAME(m_type, m_elem)                                 \
	template <>                                                            \
	struct PackedTraits<m_type> {                                          \
		typedef m_elem Element;                                            \
		typedef m_elem Value;                                              \
		PACKED_TRAITS_NAMES(m_type)                                        \
		static const Element &to_element(const Value &p_v) { return p_v; } \
		static const Value &to_value(const Element &p_e) { return p_e; }   \
	};

PACKED_TRAITS_SAME(PackedStringArray, String)
PACKED_TRAITS_SAME(PackedVector2Array, Vector2)
PACKED_TRAITS_SAME(PackedVector3Array, Vector3)
PACKED_TRAITS_SAME(PackedColorArray, Color)
PACKED_TRAITS_SAME(PackedVector4Array, Vector4)

#undef PACKED_TRAITS_SAME
#undef PACKED_TRAITS_NAMES

// Element order of sort and bsearch.
template <typename E>
struct PackedElementLess {
	_FORCE_INLINE_ bool operator()(const E &p_a, const E &p_b) const { return p_a < p_b; }
};

namespace packed_detail {
// Lexicographic over p_n float components: the first unequal component
// decides; when all earlier ones are equal the last decides.
_FORCE_INLINE_ bool components_less(const float *p_a, const float *p_b, int p_n) {
	for (int i = 0; i < p_n - 1; i++) {
		if (p_a[i] != p_b[i]) {
			return p_a[i] < p_b[i];
		}
	}
	return p_a[p_n - 1] < p_b[p_n - 1];
}
} // namespace packed_detail

template <>
struct PackedElementLess<Vector2> {
	_FORCE_INLINE_ bool operator()(const Vector2 &p_a, const Vector2 &p_b) const {
		const float a[2] = { p_a.x, p_a.y };
		const float b[2] = { p_b.x, p_b.y };
		return packed_detail::components_less(a, b, 2);
	}
};

template <>
struct PackedElementLess<Vector3> {
	_FORCE_INLINE_ bool operator()(const Vector3 &p_a, const Vector3 &p_b) const {
		const float a[3] = { p_a.x, p_a.y, p_a.z };
		const float b[3] = { p_b.x, p_b.y, p_b.z };
		return packed_detail::components_less(a, b, 3);
	}
};

template <>
struct PackedElementLess<Vector4> {
	_FORCE_INLINE_ bool operator()(const Vector4 &p_a, const Vector4 &p_b) const {
		const float a[4] = { p_a.x, p_a.y, p_a.z, p_a.w };
		const float b[4] = { p_b.x, p_b.y, p_b.z, p_b.w };
		return packed_detail::components_less(a, b, 4);
	}
};

template <>
struct PackedElementLess<Color> {
	_FORCE_INLINE_ bool operator()(const Color &p_a, const Color &p_b) const {
		const float a[4] = { p_a.r, p_a.g, p_a.b, p_a.a };
		const float b[4] = { p_b.r, p_b.g, p_b.b, p_b.a };
		return packed_detail::components_less(a, b, 4);
	}
};

template <typename A>
using PackedValue = typename PackedTraits<A>::Value;

// A bad index reports from the type's own get name and gives the default
// element (opaque black for colours).
template <typename A>
PackedValue<A> func_packed_get(A *p_instance, int64_t p_index) {
	typedef PackedTraits<A> T;
	if (unlikely(p_index < 0 || p_index >= p_instance->size())) {
		_err_print_index_error(T::GET_NAME, __FILE__, __LINE__, p_index, p_instance->size(), "p_index", "p_instance->size()");
		return T::to_value(typename T::Element());
	}
	return T::to_value(p_instance->get(p_index));
}

template <typename A>
void func_packed_set(A *p_instance, int64_t p_index, const PackedValue<A> &p_value) {
	typedef PackedTraits<A> T;
	if (unlikely(p_index < 0 || p_index >= p_instance->size())) {
		_err_print_index_error(T::SET_NAME, __FILE__, __LINE__, p_index, p_instance->size(), "p_index", "p_instance->size()");
		return;
	}
	p_instance->set(p_index, T::to_element(p_value));
}

template <typename A>
int64_t func_packed_size(A *p_instance) {
	return p_instance->size();
}

template <typename A>
bool func_packed_is_empty(A *p_instance) {
	return p_instance->is_empty();
}

// True when the array could NOT grow (then unchanged); false on success.
template <typename A>
bool func_packed_push_back(A *p_instance, const PackedValue<A> &p_value) {
	return p_instance->push_back(PackedTraits<A>::to_element(p_value)) != OK;
}

// The same operation as push_back, failure result included.
template <typename A>
bool func_packed_append(A *p_instance, const PackedValue<A> &p_value) {
	return p_instance->push_back(PackedTraits<A>::to_element(p_value)) != OK;
}

// The argument is a copy, so appending an array to itself doubles it. A
// failed allocation (reported) leaves the array unchanged.
template <typename A>
void func_packed_append_array(A *p_instance, const A &p_array) {
	const A copy = p_array;
	p_instance->append_array(copy);
}

template <typename A>
void func_packed_remove_at(A *p_instance, int64_t p_index) {
	p_instance->remove_at(p_index);
}

// OK, ERR_INVALID_PARAMETER (0 <= at_index <= size broken) or
// ERR_OUT_OF_MEMORY.
template <typename A>
int64_t func_packed_insert(A *p_instance, int64_t p_at_index, const PackedValue<A> &p_value) {
	return p_instance->insert(p_at_index, PackedTraits<A>::to_element(p_value));
}

template <typename A>
void func_packed_fill(A *p_instance, const PackedValue<A> &p_value) {
	p_instance->fill(PackedTraits<A>::to_element(p_value));
}

// New slots get the default element; OK, ERR_INVALID_PARAMETER or
// ERR_OUT_OF_MEMORY.
template <typename A>
int64_t func_packed_resize(A *p_instance, int64_t p_new_size) {
	return p_instance->resize_initialized(p_new_size);
}

template <typename A>
void func_packed_clear(A *p_instance) {
	p_instance->clear();
}

template <typename A>
bool func_packed_has(A *p_instance, const PackedValue<A> &p_value) {
	return p_instance->find(PackedTraits<A>::to_element(p_value)) != -1;
}

template <typename A>
void func_packed_reverse(A *p_instance) {
	p_instance->reverse();
}

// Bounds clamp to -size .. size, then negative ones count from the end;
// begin past end reports and gives an empty array. So does a result that
// cannot be allocated (reported by the allocation).
template <typename A>
A func_packed_slice(A *p_instance, int64_t p_begin, int64_t p_end) {
	return p_instance->slice(p_begin, p_end);
}

// The elements' bytes in storage order, little-endian; strings as UTF-8 each
// followed by one zero byte. Empty when the result cannot be allocated.
template <typename A>
PackedByteArray func_packed_to_byte_array(A *p_instance) {
	static_assert(!std::is_same_v<A, PackedByteArray>, "a byte array has no to_byte_array");
	PackedByteArray ret;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return ret;
	}
	if constexpr (std::is_same_v<A, PackedStringArray>) {
		const String *r = p_instance->ptr();
		for (int64_t i = 0; i < size; i++) {
			const PackedByteArray bytes = r[i].to_utf8_buffer();
			const int64_t at = ret.size();
			if (ret.resize(at + bytes.size() + 1) != OK) {
				return PackedByteArray();
			}
			uint8_t *w = ret.ptrw() + at;
			if (bytes.size() > 0) {
				memcpy(w, bytes.ptr(), size_t(bytes.size()));
			}
			w[bytes.size()] = 0;
		}
	} else {
		typedef typename PackedTraits<A>::Element E;
		if (ret.resize(size * int64_t(sizeof(E))) != OK) {
			return PackedByteArray();
		}
		memcpy(ret.ptrw(), static_cast<const void *>(p_instance->ptr()), size_t(size) * sizeof(E));
	}
	return ret;
}

template <typename A>
void func_packed_sort(A *p_instance) {
	p_instance->template sort_custom<PackedElementLess<typename PackedTraits<A>::Element>>();
}

// Insertion position in an ascending array: before equal elements when
// p_before, after them otherwise. The order is not checked.
template <typename A>
int64_t func_packed_bsearch(A *p_instance, const PackedValue<A> &p_value, bool p_before) {
	typedef typename PackedTraits<A>::Element E;
	const E value = PackedTraits<A>::to_element(p_value);
	const PackedElementLess<E> less;
	const E *p = p_instance->ptr();
	int64_t lo = 0;
	int64_t hi = p_instance->size();
	while (lo < hi) {
		const int64_t mid = (lo + hi) / 2;
		if (p_before ? less(p[mid], value) : !less(value, p[mid])) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo;
}

// Shares the buffer until either side changes.
template <typename A>
A func_packed_duplicate(A *p_instance) {
	return *p_instance;
}

template <typename A>
int64_t func_packed_find(A *p_instance, const PackedValue<A> &p_value, int64_t p_from) {
	return p_instance->find(PackedTraits<A>::to_element(p_value), p_from);
}

// A start at or past the end gives -1 (it is not moved to the last element).
template <typename A>
int64_t func_packed_rfind(A *p_instance, const PackedValue<A> &p_value, int64_t p_from) {
	return p_instance->rfind(PackedTraits<A>::to_element(p_value), p_from);
}

template <typename A>
int64_t func_packed_count(A *p_instance, const PackedValue<A> &p_value) {
	return p_instance->count(PackedTraits<A>::to_element(p_value));
}

// Removes only the first equal element.
template <typename A>
bool func_packed_erase(A *p_instance, const PackedValue<A> &p_value) {
	return p_instance->erase(PackedTraits<A>::to_element(p_value));
}
