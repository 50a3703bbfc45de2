// The iteration protocol (iter_init / iter_next / iter_get), property lists
// of values, and duplication of values with or without nested containers.
// The iterator is a caller-owned Variant; nothing else is kept.
#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/io/resource.h"

namespace {

// One step of a range over doubles; false at the end. A step that no longer
// changes the value (a range beyond the doubles' integer precision) ends the
// range instead of looping forever.
bool float_step(Variant &r_iter, double p_step, double p_to, bool p_up) {
	const double current = *VariantInternal::get<double>(&r_iter);
	const double next = current + p_step;
	if (next == current) {
		return false;
	}
	if (p_up ? next >= p_to : next <= p_to) {
		return false;
	}
	r_iter = next;
	return true;
}

bool int_step(Variant &r_iter, int64_t p_step, int64_t p_to, bool p_up) {
	const int64_t next = wrapping_add(*VariantInternal::get<int64_t>(&r_iter), p_step);
	if (p_up ? next >= p_to : next <= p_to) {
		return false;
	}
	r_iter = next;
	return true;
}

// Calls an iterator object's _iter_init / _iter_next with the iterator in a
// one-element array it may rewrite.
bool object_iter_step(Object *p_object, const char *p_method, Variant &r_iter, bool &r_valid) {
	Array ref;
	ref.push_back(r_iter);
	const Variant arg = ref;
	const Variant *args[] = { &arg };
	Callable::CallError ce;
	const Variant result = p_object->callp(StringName(p_method), args, 1, ce);
	if (ref.size() != 1 || ce.error != Callable::CallError::CALL_OK) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return result.booleanize();
}

template <typename E>
Variant packed_iter_get(const Variant *p_base, const Variant &p_iter, const char *p_name, bool &r_valid) {
	const Vector<E> &v = *VariantInternal::get<Vector<E>>(p_base);
	const int64_t idx = std::is_same_v<E, int64_t> ? int64_t(p_iter) : int64_t(int32_t(p_iter));
	if (idx < 0 || idx >= v.size()) {
		r_valid = false;
		_err_print_error("iter_get", __FILE__, __LINE__, String("iter_get: Index ") + itos(idx) + " is out of bounds for " + p_name + " of size " + itos(v.size()) + ".");
		return Variant();
	}
	if constexpr (std::is_integral_v<E>) {
		return Variant(int64_t(v[idx]));
	} else if constexpr (std::is_floating_point_v<E>) {
		return Variant(double(v[idx]));
	} else {
		return Variant(v[idx]);
	}
}

template <typename E>
bool packed_size_next(const Variant *p_base, Variant &r_iter) {
	const int64_t size = VariantInternal::get<Vector<E>>(p_base)->size();
	const int64_t pos = std::is_same_v<E, int64_t> ? int64_t(r_iter) : int64_t(int32_t(r_iter));
	if (pos + 1 >= size) {
		return false;
	}
	r_iter = pos + 1;
	return true;
}

template <typename E>
bool packed_is_empty(const Variant *p_base) {
	return VariantInternal::get<Vector<E>>(p_base)->size() == 0;
}

} // namespace

#define PACKED_CASES(m_macro)                                \
	m_macro(PACKED_BYTE_ARRAY, uint8_t, "PackedByteArray")       \
	m_macro(PACKED_INT32_ARRAY, int32_t, "PackedInt32Array")     \
	m_macro(PACKED_INT64_ARRAY, int64_t, "PackedInt64Array")     \
	m_macro(PACKED_FLOAT32_ARRAY, float, "PackedFloat32Array")   \
	m_macro(PACKED_FLOAT64_ARRAY, double, "PackedFloat64Array")  \
	m_macro(PACKED_STRING_ARRAY, String, "PackedStringArray")    \
	m_macro(PACKED_VECTOR2_ARRAY, Vector2, "PackedVector2Array") \
	m_macro(PACKED_VECTOR3_ARRAY, Vector3, "PackedVector3Array") \
	m_macro(PACKED_COLOR_ARRAY, Color, "PackedColorArray")       \
	m_macro(PACKED_VECTOR4_ARRAY, Vector4, "PackedVector4Array")

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
			r_iter = int64_t(0);
			return _data._int > 0;
		case FLOAT:
			r_iter = 0.0;
			return _data._float > 0.0;
		case VECTOR2: {
			const Vector2 v = *_payload<Vector2>();
			r_iter = double(v.x);
			return double(v.y) > double(v.x);
		}
		case VECTOR2I: {
			const Vector2i v = *_payload<Vector2i>();
			r_iter = int64_t(v.x);
			return v.x < v.y;
		}
		case VECTOR3: {
			const Vector3 v = *_payload<Vector3>();
			const double from = v.x, to = v.y, step = v.z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			return from < to ? step > 0 : step < 0;
		}
		case VECTOR3I: {
			const Vector3i v = *_payload<Vector3i>();
			const int64_t from = v.x, to = v.y, step = v.z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			return from < to ? step > 0 : step < 0;
		}
		case STRING:
			if (_payload<String>()->is_empty()) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		case ARRAY:
			if (_payload<Array>()->is_empty()) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		case DICTIONARY: {
			const Variant *first = _payload<Dictionary>()->next(nullptr);
			if (!first) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case OBJECT: {
			if (!_get_obj().obj) {
				r_valid = false;
				return false;
			}
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return false;
			}
			return object_iter_step(obj, "_iter_init", r_iter, r_valid);
		}
#define PACKED_INIT(m_type, m_elem, m_name)    \
	case m_type:                               \
		if (packed_is_empty<m_elem>(this)) {   \
			return false;                      \
		}                                      \
		r_iter = int64_t(0);                   \
		return true;
			PACKED_CASES(PACKED_INIT)
#undef PACKED_INIT
		default:
			r_valid = false;
			return false;
	}
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
			return int_step(r_iter, 1, _data._int, true);
		case FLOAT:
			return float_step(r_iter, 1.0, _data._float, true);
		case VECTOR2:
			return float_step(r_iter, 1.0, double(_payload<Vector2>()->y), true);
		case VECTOR2I:
			return int_step(r_iter, 1, _payload<Vector2i>()->y, true);
		case VECTOR3: {
			const Vector3 v = *_payload<Vector3>();
			return float_step(r_iter, double(v.z), double(v.y), v.z > 0);
		}
		case VECTOR3I: {
			const Vector3i v = *_payload<Vector3i>();
			return int_step(r_iter, v.z, v.y, v.z > 0);
		}
		case STRING: {
			const int64_t pos = int32_t(r_iter);
			if (pos + 1 >= _payload<String>()->length()) {
				return false;
			}
			r_iter = pos + 1;
			return true;
		}
		case ARRAY: {
			const int64_t pos = int32_t(r_iter);
			if (pos + 1 >= _payload<Array>()->size()) {
				return false;
			}
			r_iter = pos + 1;
			return true;
		}
		case DICTIONARY: {
			const Variant *next = _payload<Dictionary>()->next(&r_iter);
			if (!next) {
				return false;
			}
			r_iter = *next;
			return true;
		}
		case OBJECT: {
			Object *obj = _get_obj().obj ? get_validated_object() : nullptr;
			if (!obj) {
				r_valid = false;
				return false;
			}
			return object_iter_step(obj, "_iter_next", r_iter, r_valid);
		}
#define PACKED_NEXT(m_type, m_elem, m_name) \
	case m_type:                            \
		return packed_size_next<m_elem>(this, r_iter);
			PACKED_CASES(PACKED_NEXT)
#undef PACKED_NEXT
		default:
			r_valid = false;
			return false;
	}
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case DICTIONARY:
			return r_iter;
		case STRING:
			return _payload<String>()->substr(int32_t(r_iter), 1);
		case ARRAY: {
			const Array &a = *_payload<Array>();
			const int64_t idx = int32_t(r_iter);
			if (idx < 0 || idx >= a.size()) {
				r_valid = false;
				_err_print_error("iter_get", __FILE__, __LINE__, String("iter_get: Index ") + itos(idx) + " is out of bounds for Array of size " + itos(a.size()) + ".");
				return Variant();
			}
			return a[int(idx)];
		}
		case OBJECT: {
			Object *obj = _get_obj().obj ? get_validated_object() : nullptr;
			if (!obj) {
				r_valid = false;
				return Variant();
			}
			const Variant *args[] = { &r_iter };
			Callable::CallError ce;
			const Variant ret = obj->callp(StringName("_iter_get"), args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
#define PACKED_GET(m_type, m_elem, m_name) \
	case m_type:                           \
		return packed_iter_get<m_elem>(this, r_iter, m_name, r_valid);
			PACKED_CASES(PACKED_GET)
#undef PACKED_GET
		default:
			r_valid = false;
			return Variant();
	}
}

void Variant::get_property_list(List<PropertyInfo> *p_list) const {
	if (type == DICTIONARY) {
		const Dictionary &d = *_payload<Dictionary>();
		for (const Variant *key = d.next(nullptr); key; key = d.next(key)) {
			if (!key->is_string()) {
				continue;
			}
			p_list->push_back(PropertyInfo(d.get_valid(*key).get_type(), String(*key)));
		}
	} else if (type == OBJECT) {
		Object *obj = get_validated_object();
		ERR_FAIL_NULL(obj);
		obj->get_property_list(p_list);
	} else {
		List<StringName> members;
		get_member_list(type, &members);
		for (const List<StringName>::Element *e = members.front(); e; e = e->next()) {
			p_list->push_back(PropertyInfo(get_member_type(type, e->get()), String(e->get())));
		}
	}
}

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, DEEP_DUPLICATE_NONE, 0);
}

Variant Variant::duplicate_deep(int p_deep_subresources_mode) const {
	if (uint32_t(p_deep_subresources_mode) >= uint32_t(RESOURCE_DEEP_DUPLICATE_MAX)) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, "p_deep_subresources_mode", "RESOURCE_DEEP_DUPLICATE_MAX");
		return Variant();
	}
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int recursion_count) const {
	switch (type) {
		case OBJECT: {
			// Resources nested in containers stay shared in mode NONE.
			if (p_deep_subresources_mode == DEEP_DUPLICATE_NONE && recursion_count > 0) {
				return *this;
			}
			const Resource *res = Object::cast_to<Resource>(get_validated_object());
			if (res == nullptr) {
				return *this;
			}
			return Variant(res->duplicate_within_variant(p_deep, DeepDuplicateMode(p_deep_subresources_mode), recursion_count).ptr());
		}
		case DICTIONARY:
			return _payload<Dictionary>()->recursive_duplicate(p_deep, p_deep_subresources_mode, recursion_count);
		case ARRAY:
			return _payload<Array>()->recursive_duplicate(p_deep, p_deep_subresources_mode, recursion_count);
#define PACKED_DUP(m_type, m_elem, m_name) \
	case m_type:                           \
		return Variant(*VariantInternal::get<Vector<m_elem>>(this));
			PACKED_CASES(PACKED_DUP)
#undef PACKED_DUP
		default:
			return *this;
	}
}
