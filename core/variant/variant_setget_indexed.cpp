// Indexed access: one record per Variant type (24 filled), with the value
// operations get_indexed / set_indexed / get_indexed_size and the queries.
#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"

namespace {

struct VariantIndexedSetterGetterInfo {
	void (*setter)(Variant *base, int64_t index, const Variant *value, bool *valid, bool *oob) = nullptr;
	void (*getter)(const Variant *base, int64_t index, Variant *value, bool *oob) = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	uint64_t (*get_indexed_size)(const Variant *base) = nullptr;
	Variant::Type index_type = Variant::NIL;
	uint32_t index_usage = PROPERTY_USAGE_DEFAULT;
	bool valid = false;
};

VariantIndexedSetterGetterInfo indexed_setters_getters[Variant::VARIANT_MAX];

void report_ptr_index(const char *p_function, int64_t p_index, int64_t p_size, const char *p_size_text) {
	_err_print_index_error(p_function, __FILE__, __LINE__, p_index, p_size, "index", p_size_text);
}

// Fixed-size types. A: { Base; Element; SIZE; SIZE_TEXT; get(b, i); set(b, i, v) }.
// Every negative index is out of bounds (compared unsigned).
template <typename A>
struct IndexedFixed {
	typedef typename A::Base B;
	typedef typename A::Element E;
	static constexpr bool NUMERIC = std::is_same_v<E, double> || std::is_same_v<E, int64_t>;

	static bool in_bounds(int64_t p_index) { return uint64_t(p_index) < uint64_t(A::SIZE); }

	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		if (!in_bounds(p_index)) {
			*r_oob = true;
			return;
		}
		VariantInternal::set_result(*r_value, E(A::get(*VariantInternal::get<B>(p_base), int(p_index))));
		*r_oob = false;
	}
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		E value;
		if constexpr (NUMERIC) {
			// Index first, then the value type.
			if (!in_bounds(p_index)) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
			if (!variant_setget_detail::read_element(p_value, value)) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
		} else {
			// Columns: the value type first, then the index.
			if (!variant_setget_detail::read_element(p_value, value)) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			if (!in_bounds(p_index)) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
		}
		A::set(*VariantInternal::get<B>(p_base), int(p_index), value);
		*r_oob = false;
		*r_valid = true;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		if (!in_bounds(p_index)) {
			*r_oob = true;
			return;
		}
		A::set(*VariantInternal::get<B>(p_base), int(p_index), *VariantInternal::get<E>(p_value));
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		if (!in_bounds(index)) {
			report_ptr_index("ptr_set", index, A::SIZE, A::SIZE_TEXT);
			return;
		}
		A::set(*static_cast<B *>(p_base), int(index), *static_cast<const E *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_value) {
		if (!in_bounds(index)) {
			report_ptr_index("ptr_get", index, A::SIZE, A::SIZE_TEXT);
			return;
		}
		*static_cast<E *>(r_value) = E(A::get(*static_cast<const B *>(p_base), int(index)));
	}
	static uint64_t get_size(const Variant *) { return A::SIZE; }
};

#define FIXED(m_id, m_base, m_element, m_size, m_size_text, m_get, m_set) \
	struct m_id {                                                          \
		typedef m_base Base;                                               \
		typedef m_element Element;                                         \
		static constexpr int SIZE = m_size;                                \
		static constexpr const char *SIZE_TEXT = m_size_text;              \
		static Element get(const Base &b, int i) { return Element(m_get); } \
		static void set(Base &b, int i, const Element &v) { m_set; }       \
	};

FIXED(IndexVector2, Vector2, double, 2, "2", b[i], b[i] = real_t(v))
FIXED(IndexVector2i, Vector2i, int64_t, 2, "2", b[i], b[i] = int32_t(v))
FIXED(IndexVector3, Vector3, double, 3, "3", b[i], b[i] = real_t(v))
FIXED(IndexVector3i, Vector3i, int64_t, 3, "3", b[i], b[i] = int32_t(v))
FIXED(IndexVector4, Vector4, double, 4, "4", b[i], b[i] = real_t(v))
FIXED(IndexVector4i, Vector4i, int64_t, 4, "4", b[i], b[i] = int32_t(v))
FIXED(IndexQuaternion, Quaternion, double, 4, "4", b[i], b[i] = real_t(v))
FIXED(IndexTransform2D, Transform2D, Vector2, 3, "3", b.columns[i], b.columns[i] = v)
FIXED(IndexBasis, Basis, Vector3, 3, "3", b.get_column(i), b.set_column(i, v))
FIXED(IndexProjection, Projection, Vector4, 4, "4", b.columns[i], b.columns[i] = v)

real_t &color_channel(Color &p_color, int p_index) {
	switch (p_index) {
		case 0:
			return p_color.r;
		case 1:
			return p_color.g;
		case 2:
			return p_color.b;
		default:
			return p_color.a;
	}
}

FIXED(IndexColor, Color, double, 4, "4", color_channel(const_cast<Color &>(b), i), color_channel(b, i) = real_t(v))

#undef FIXED

// Normalises an index that counts from the end when negative; false when it
// is still outside [0, p_size).
bool normalize_index(int64_t &r_index, int64_t p_size) {
	if (r_index < 0) {
		r_index += p_size;
	}
	return r_index >= 0 && r_index < p_size;
}

// Packed arrays of element E (stored) read as Variant element V.
template <typename E>
struct IndexedPacked {
	typedef Vector<E> B;
	typedef std::conditional_t<std::is_integral_v<E>, int64_t, std::conditional_t<std::is_floating_point_v<E>, double, E>> V;
	static constexpr bool NUMERIC = std::is_arithmetic_v<E>;

	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const B &v = *VariantInternal::get<B>(p_base);
		if (!normalize_index(p_index, v.size())) {
			*r_oob = true;
			return;
		}
		VariantInternal::set_result(*r_value, V(v[p_index]));
		*r_oob = false;
	}
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		B &v = *VariantInternal::get<B>(p_base);
		V value;
		if constexpr (NUMERIC) {
			if (!normalize_index(p_index, v.size())) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
			if (!variant_setget_detail::read_element(p_value, value)) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
		} else {
			if (!variant_setget_detail::read_element(p_value, value)) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			if (!normalize_index(p_index, v.size())) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
		}
		v.write[p_index] = E(value);
		*r_oob = false;
		*r_valid = true;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		B &v = *VariantInternal::get<B>(p_base);
		if (!normalize_index(p_index, v.size())) {
			*r_oob = true;
			return;
		}
		v.write[p_index] = E(*VariantInternal::get<V>(p_value));
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		B &v = *static_cast<B *>(p_base);
		const int64_t size = v.size();
		if (!normalize_index(index, size)) {
			report_ptr_index("ptr_set", index, size, "v.size()");
			return;
		}
		v.write[index] = E(*static_cast<const V *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_value) {
		const B &v = *static_cast<const B *>(p_base);
		const int64_t size = v.size();
		if (!normalize_index(index, size)) {
			report_ptr_index("ptr_get", index, size, "v.size()");
			return;
		}
		*static_cast<V *>(r_value) = V(v[index]);
	}
	static uint64_t get_size(const Variant *p_base) { return VariantInternal::get<B>(p_base)->size(); }
};

struct IndexedString {
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const String &s = *VariantInternal::get<String>(p_base);
		if (!normalize_index(p_index, s.length())) {
			*r_oob = true;
			return;
		}
		const char32_t c[2] = { s[int(p_index)], 0 };
		VariantInternal::set_result(*r_value, String(c));
		*r_oob = false;
	}
	static void write(String &r_string, int64_t p_index, const String &p_value) {
		if (p_value.is_empty()) {
			r_string = r_string.erase(int(p_index));
		} else {
			r_string.set(int(p_index), p_value[0]);
		}
	}
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (p_value->get_type() != Variant::STRING) {
			*r_oob = false;
			*r_valid = false;
			return;
		}
		String &s = *VariantInternal::get<String>(p_base);
		if (!normalize_index(p_index, s.length())) {
			*r_oob = true;
			*r_valid = false;
			return;
		}
		write(s, p_index, *VariantInternal::get<String>(p_value));
		*r_oob = false;
		*r_valid = true;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &s = *VariantInternal::get<String>(p_base);
		if (!normalize_index(p_index, s.length())) {
			*r_oob = true;
			return;
		}
		write(s, p_index, *VariantInternal::get<String>(p_value));
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		String &v = *static_cast<String *>(p_base);
		const int64_t size = v.length();
		if (!normalize_index(index, size)) {
			report_ptr_index("ptr_set", index, size, "v.length()");
			return;
		}
		write(v, index, *static_cast<const String *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_value) {
		const String &v = *static_cast<const String *>(p_base);
		const int64_t size = v.length();
		if (!normalize_index(index, size)) {
			report_ptr_index("ptr_get", index, size, "v.length()");
			return;
		}
		const char32_t c[2] = { v[int(index)], 0 };
		*static_cast<String *>(r_value) = String(c);
	}
	static uint64_t get_size(const Variant *p_base) { return VariantInternal::get<String>(p_base)->length(); }
};

struct IndexedArray {
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Array &a = *VariantInternal::get<Array>(p_base);
		if (!normalize_index(p_index, a.size())) {
			*r_oob = true;
			return;
		}
		*r_value = a[int(p_index)];
		*r_oob = false;
	}
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &a = *VariantInternal::get<Array>(p_base);
		if (a.is_read_only()) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		if (!normalize_index(p_index, a.size())) {
			*r_oob = true;
			*r_valid = false;
			return;
		}
		// The array's typing is applied here, so that a refused value is
		// answered as invalid instead of as a successful store.
		const ContainerElementType et = a.get_element_type();
		ContainerTypeValidator validator;
		validator.type = et.type;
		validator.class_name = et.class_name;
		validator.script = et.script;
		validator.context = "TypedArray";
		Variant value = *p_value;
		if (!validator.validate(value, "set")) {
			*r_oob = false;
			*r_valid = false;
			return;
		}
		a.set(int(p_index), value);
		*r_oob = false;
		*r_valid = true;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &a = *VariantInternal::get<Array>(p_base);
		if (a.is_read_only() || !normalize_index(p_index, a.size())) {
			*r_oob = true;
			return;
		}
		a.set(int(p_index), *p_value);
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		Array &v = *static_cast<Array *>(p_base);
		const int64_t size = v.size();
		if (!normalize_index(index, size)) {
			report_ptr_index("ptr_set", index, size, "v.size()");
			return;
		}
		v.set(int(index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_value) {
		const Array &v = *static_cast<const Array *>(p_base);
		const int64_t size = v.size();
		if (!normalize_index(index, size)) {
			report_ptr_index("ptr_get", index, size, "v.size()");
			return;
		}
		*static_cast<Variant *>(r_value) = v[int(index)];
	}
};

struct IndexedDictionary {
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Variant *v = VariantInternal::get<Dictionary>(p_base)->getptr(Variant(p_index));
		if (!v) {
			*r_oob = true;
			return;
		}
		*r_value = *v;
		*r_oob = false;
	}
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &d = *VariantInternal::get<Dictionary>(p_base);
		*r_valid = d.set(Variant(p_index), *p_value);
		*r_oob = d.is_read_only();
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &d = *VariantInternal::get<Dictionary>(p_base);
		d.set(Variant(p_index), *p_value);
		*r_oob = d.is_read_only();
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(Variant(index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_value) {
		const Variant *ptr = static_cast<const Dictionary *>(p_base)->getptr(Variant(index));
		ERR_FAIL_NULL(ptr);
		*static_cast<Variant *>(r_value) = *ptr;
	}
	static uint64_t get_size(const Variant *p_base) { return VariantInternal::get<Dictionary>(p_base)->size(); }
};

template <typename T>
void register_indexed(Variant::Type p_type, Variant::Type p_element_type, uint32_t p_usage, uint64_t (*p_size)(const Variant *)) {
	VariantIndexedSetterGetterInfo &info = indexed_setters_getters[p_type];
	info.setter = &T::setter;
	info.getter = &T::getter;
	info.validated_setter = &T::validated_setter;
	info.validated_getter = &T::getter;
	info.ptr_setter = &T::ptr_set;
	info.ptr_getter = &T::ptr_get;
	info.get_indexed_size = p_size;
	info.index_type = p_element_type;
	info.index_usage = p_usage;
	info.valid = true;
}

template <typename A>
void register_fixed(Variant::Type p_type, Variant::Type p_element_type) {
	register_indexed<IndexedFixed<A>>(p_type, p_element_type, PROPERTY_USAGE_DEFAULT, &IndexedFixed<A>::get_size);
}

template <typename E>
void register_packed(Variant::Type p_type, Variant::Type p_element_type) {
	register_indexed<IndexedPacked<E>>(p_type, p_element_type, PROPERTY_USAGE_DEFAULT, &IndexedPacked<E>::get_size);
}

} // namespace

void register_indexed_setters_getters() {
	register_indexed<IndexedString>(Variant::STRING, Variant::STRING, PROPERTY_USAGE_DEFAULT, &IndexedString::get_size);
	register_fixed<IndexVector2>(Variant::VECTOR2, Variant::FLOAT);
	register_fixed<IndexVector2i>(Variant::VECTOR2I, Variant::INT);
	register_fixed<IndexVector3>(Variant::VECTOR3, Variant::FLOAT);
	register_fixed<IndexVector3i>(Variant::VECTOR3I, Variant::INT);
	register_fixed<IndexVector4>(Variant::VECTOR4, Variant::FLOAT);
	register_fixed<IndexVector4i>(Variant::VECTOR4I, Variant::INT);
	register_fixed<IndexQuaternion>(Variant::QUATERNION, Variant::FLOAT);
	register_fixed<IndexColor>(Variant::COLOR, Variant::FLOAT);
	register_fixed<IndexTransform2D>(Variant::TRANSFORM2D, Variant::VECTOR2);
	register_fixed<IndexBasis>(Variant::BASIS, Variant::VECTOR3);
	register_fixed<IndexProjection>(Variant::PROJECTION, Variant::VECTOR4);
	// The array record has no size function: its size query answers 0.
	register_indexed<IndexedArray>(Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT, nullptr);
	register_indexed<IndexedDictionary>(Variant::DICTIONARY, Variant::NIL, PROPERTY_USAGE_DEFAULT, &IndexedDictionary::get_size);
	register_packed<uint8_t>(Variant::PACKED_BYTE_ARRAY, Variant::INT);
	register_packed<int32_t>(Variant::PACKED_INT32_ARRAY, Variant::INT);
	register_packed<int64_t>(Variant::PACKED_INT64_ARRAY, Variant::INT);
	register_packed<float>(Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT);
	register_packed<double>(Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT);
	register_packed<String>(Variant::PACKED_STRING_ARRAY, Variant::STRING);
	register_packed<Vector2>(Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2);
	register_packed<Vector3>(Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3);
	register_packed<Color>(Variant::PACKED_COLOR_ARRAY, Variant::COLOR);
	register_packed<Vector4>(Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4);
}

#define CHECK_VARIANT_TYPE_V(m_retval)                                                                                            \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                                           \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_type), Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
		return m_retval;                                                                                                          \
	} else                                                                                                                        \
		((void)0)

bool Variant::has_indexing(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(false);
	return indexed_setters_getters[p_type].valid;
}

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(Variant::VARIANT_MAX);
	return indexed_setters_getters[p_type].index_type;
}

uint32_t Variant::get_indexed_element_usage(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(PROPERTY_USAGE_DEFAULT);
	return indexed_setters_getters[p_type].index_usage;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(nullptr);
	return indexed_setters_getters[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(nullptr);
	return indexed_setters_getters[p_type].validated_getter;
}

Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(nullptr);
	return indexed_setters_getters[p_type].ptr_setter;
}

Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(nullptr);
	return indexed_setters_getters[p_type].ptr_getter;
}

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	if (!indexed_setters_getters[type].valid) {
		r_valid = false;
		r_oob = false;
		return;
	}
	indexed_setters_getters[type].setter(this, p_index, &p_value, &r_valid, &r_oob);
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	if (!indexed_setters_getters[type].valid) {
		r_valid = false;
		r_oob = false;
		return Variant();
	}
	Variant ret;
	indexed_setters_getters[type].getter(this, p_index, &ret, &r_oob);
	r_valid = !r_oob;
	return ret;
}

uint64_t Variant::get_indexed_size() const {
	const VariantIndexedSetterGetterInfo &info = indexed_setters_getters[type];
	if (!info.valid || !info.get_indexed_size) {
		return 0;
	}
	return info.get_indexed_size(this);
}

// For Variant::set / get: the checked indexed forms of a type, or null.
bool variant_indexed_access(Variant::Type p_type, void (**r_setter)(Variant *, int64_t, const Variant *, bool *, bool *), void (**r_getter)(const Variant *, int64_t, Variant *, bool *)) {
	const VariantIndexedSetterGetterInfo &info = indexed_setters_getters[p_type];
	if (!info.valid) {
		return false;
	}
	*r_setter = info.setter;
	*r_getter = info.getter;
	return true;
}
