// Typed access to a Variant's payload for the table-driven paths (operator
// evaluators and the other validated/pointer forms) that already know the
// type and must skip the dispatch of the public conversions.
//
// Invariant the callers keep: VariantInternal::get<T>(v) is only called on a
// Variant whose type is variant_type_of<T>. Pooled types (Transform2D, AABB,
// Basis, Transform3D, Projection) resolve through their pool pointer, packed
// arrays to the Vector inside the shared record; everything else lives inline.
// No allocation, no checks, any thread (as far as the value itself allows).
#pragma once

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <type_traits>

// The native type that stands for a NIL operand (never read).
struct VariantNil {};

template <typename T>
struct VariantTypeOf;

#define VARIANT_TYPE_OF(m_type, m_code)                          \
	template <>                                                  \
	struct VariantTypeOf<m_type> {                               \
		static constexpr Variant::Type TYPE = Variant::m_code;   \
	};

VARIANT_TYPE_OF(VariantNil, NIL)
VARIANT_TYPE_OF(bool, BOOL)
VARIANT_TYPE_OF(int64_t, INT)
VARIANT_TYPE_OF(double, FLOAT)
VARIANT_TYPE_OF(String, STRING)
VARIANT_TYPE_OF(Vector2, VECTOR2)
VARIANT_TYPE_OF(Vector2i, VECTOR2I)
VARIANT_TYPE_OF(Rect2, RECT2)
VARIANT_TYPE_OF(Rect2i, RECT2I)
VARIANT_TYPE_OF(Vector3, VECTOR3)
VARIANT_TYPE_OF(Vector3i, VECTOR3I)
VARIANT_TYPE_OF(Transform2D, TRANSFORM2D)
VARIANT_TYPE_OF(Vector4, VECTOR4)
VARIANT_TYPE_OF(Vector4i, VECTOR4I)
VARIANT_TYPE_OF(Plane, PLANE)
VARIANT_TYPE_OF(Quaternion, QUATERNION)
VARIANT_TYPE_OF(::AABB, AABB)
VARIANT_TYPE_OF(Basis, BASIS)
VARIANT_TYPE_OF(Transform3D, TRANSFORM3D)
VARIANT_TYPE_OF(Projection, PROJECTION)
VARIANT_TYPE_OF(Color, COLOR)
VARIANT_TYPE_OF(StringName, STRING_NAME)
VARIANT_TYPE_OF(NodePath, NODE_PATH)
VARIANT_TYPE_OF(::RID, RID)
VARIANT_TYPE_OF(Object *, OBJECT)
VARIANT_TYPE_OF(Callable, CALLABLE)
VARIANT_TYPE_OF(Signal, SIGNAL)
VARIANT_TYPE_OF(Dictionary, DICTIONARY)
VARIANT_TYPE_OF(Array, ARRAY)
VARIANT_TYPE_OF(PackedByteArray, PACKED_BYTE_ARRAY)
VARIANT_TYPE_OF(PackedInt32Array, PACKED_INT32_ARRAY)
VARIANT_TYPE_OF(PackedInt64Array, PACKED_INT64_ARRAY)
VARIANT_TYPE_OF(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
VARIANT_TYPE_OF(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
VARIANT_TYPE_OF(PackedStringArray, PACKED_STRING_ARRAY)
VARIANT_TYPE_OF(PackedVector2Array, PACKED_VECTOR2_ARRAY)
VARIANT_TYPE_OF(PackedVector3Array, PACKED_VECTOR3_ARRAY)
VARIANT_TYPE_OF(PackedColorArray, PACKED_COLOR_ARRAY)
VARIANT_TYPE_OF(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef VARIANT_TYPE_OF

template <typename T>
inline constexpr Variant::Type variant_type_of = VariantTypeOf<T>::TYPE;

template <typename T>
struct IsPackedArray : std::false_type {};
template <typename E>
struct IsPackedArray<Vector<E>> : std::true_type {
	typedef E Element;
};

class VariantInternal {
public:
	template <typename T>
	static _FORCE_INLINE_ T *get(Variant *p_v) {
		if constexpr (std::is_same_v<T, Transform2D>) {
			return p_v->_data._transform2d;
		} else if constexpr (std::is_same_v<T, ::AABB>) {
			return p_v->_data._aabb;
		} else if constexpr (std::is_same_v<T, Basis>) {
			return p_v->_data._basis;
		} else if constexpr (std::is_same_v<T, Transform3D>) {
			return p_v->_data._transform3d;
		} else if constexpr (std::is_same_v<T, Projection>) {
			return p_v->_data._projection;
		} else if constexpr (IsPackedArray<T>::value) {
			return Variant::PackedArrayRef<typename IsPackedArray<T>::Element>::get_array_ptr(p_v->_data.packed_array);
		} else {
			static_assert(!std::is_same_v<T, Object *>, "objects are reached through get_object_data");
			return reinterpret_cast<T *>(p_v->_data._mem);
		}
	}

	template <typename T>
	static _FORCE_INLINE_ const T *get(const Variant *p_v) {
		return get<T>(const_cast<Variant *>(p_v));
	}

	static _FORCE_INLINE_ const Variant::ObjData &get_object_data(const Variant *p_v) { return p_v->_get_obj(); }

	// Stores p_value as the result of an evaluation. A result that already has
	// the type keeps its storage (no pool traffic); packed arrays and arrays
	// always get a fresh value.
	template <typename T>
	static _FORCE_INLINE_ void set_result(Variant &r_ret, const T &p_value) {
		if constexpr (!IsPackedArray<T>::value && !std::is_same_v<T, Array>) {
			if (r_ret.type == variant_type_of<T>) {
				*get<T>(&r_ret) = p_value;
				return;
			}
		}
		r_ret = Variant(p_value);
	}

	// The empty-cell result: releases what r_ret holds and leaves it NIL.
	static _FORCE_INLINE_ void clear_to_nil(Variant &r_ret) { r_ret._reset(); }

	// Makes r_v, which holds no value, refer to p_object without taking a
	// reference: whoever keeps p_object alive must outlive r_v, and r_v is
	// given up with drop_borrowed, never released. Copies of r_v take
	// references as usual.
	static void borrow_object(Variant *r_v, Object *p_object, ObjectID p_id) {
		r_v->type = Variant::OBJECT;
		r_v->_get_obj().id = p_id;
		r_v->_get_obj().obj = p_object;
	}
	static void drop_borrowed(Variant *r_v) {
		r_v->type = Variant::NIL;
		memset(r_v->_data._mem, 0, sizeof(r_v->_data._mem));
	}

	// Prepares a result slot for a validated write of p_type: releases what
	// it holds and gives it p_type's default value. bool, int and float get
	// the tag over a zero payload (the write sets the value); containers and
	// packed arrays get a fresh empty one.
	static void initialize(Variant *r_v, Variant::Type p_type) {
		r_v->_reset();
		if (p_type == Variant::BOOL || p_type == Variant::INT || p_type == Variant::FLOAT) {
			r_v->type = p_type;
			return;
		}
		if (p_type != Variant::NIL) {
			Variant fresh = Variant::_default_of(p_type);
			r_v->_steal(fresh);
		}
	}
};
