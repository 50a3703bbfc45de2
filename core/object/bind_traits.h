// How a native parameter or return type travels through a method bind: its
// Variant type, its width code for the extension interface, its description,
// its conversions from and to Variant, and its pointer-call encoding.
//
// One BindTraits specialisation per native type. Integers and enumerations
// travel as 64-bit INT values, floats as 64-bit FLOAT values, objects as
// OBJECT values looked up through the object database (a freed object arrives
// as null), Ref<T> as a counted handle; every other value type by its own
// representation. Conversions never fail: an unconvertible Variant gives the
// type's zero or empty value (the bind's strict check reports it first).
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/bit_field.h"

#include <type_traits>

// Width codes of bound arguments and return values.
enum ArgumentMetadata : int32_t {
	ARG_META_NONE = 0,
	ARG_META_INT8 = 1,
	ARG_META_INT16 = 2,
	ARG_META_INT32 = 3,
	ARG_META_INT64 = 4,
	ARG_META_UINT8 = 5,
	ARG_META_UINT16 = 6,
	ARG_META_UINT32 = 7,
	ARG_META_UINT64 = 8,
	ARG_META_FLOAT = 9,
	ARG_META_DOUBLE = 10,
	ARG_META_CHAR32 = 12,
	ARG_META_REQUIRED_OBJECT = 13,
};

template <typename T, typename = void>
struct BindTraits;

template <>
struct BindTraits<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() { return PropertyInfo(); }
};

template <>
struct BindTraits<bool> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::BOOL;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::BOOL, String()); }
	static bool from_variant(const Variant &p_v, int, Callable::CallError &) { return bool(p_v); }
	static Variant to_variant(bool p_v) { return Variant(p_v); }
	// One byte; any non-zero byte is true.
	static bool from_ptr(const void *p_ptr) { return *static_cast<const uint8_t *>(p_ptr) != 0; }
	static void to_ptr(bool p_v, void *p_ptr) { *static_cast<uint8_t *>(p_ptr) = p_v ? 1 : 0; }
};

namespace bind_detail {
template <typename T>
constexpr int32_t integer_metadata() {
	if constexpr (std::is_same_v<T, char32_t>) {
		return ARG_META_CHAR32;
	} else if constexpr (std::is_signed_v<T>) {
		return sizeof(T) == 1 ? ARG_META_INT8 : sizeof(T) == 2 ? ARG_META_INT16 : sizeof(T) == 4 ? ARG_META_INT32 : ARG_META_INT64;
	} else {
		return sizeof(T) == 1 ? ARG_META_UINT8 : sizeof(T) == 2 ? ARG_META_UINT16 : sizeof(T) == 4 ? ARG_META_UINT32 : ARG_META_UINT64;
	}
}
} // namespace bind_detail

// Integers of every width travel as 64-bit values.
template <typename T>
struct BindTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = bind_detail::integer_metadata<T>();
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String()); }
	static T from_variant(const Variant &p_v, int, Callable::CallError &) { return T(int64_t(p_v)); }
	static Variant to_variant(T p_v) { return Variant(int64_t(p_v)); }
	static T from_ptr(const void *p_ptr) { return T(*static_cast<const int64_t *>(p_ptr)); }
	static void to_ptr(T p_v, void *p_ptr) { *static_cast<int64_t *>(p_ptr) = int64_t(p_v); }
};

// Enumerations travel as 64-bit INT values.
template <typename T>
struct BindTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM);
	}
	static T from_variant(const Variant &p_v, int, Callable::CallError &) { return T(int64_t(p_v)); }
	static Variant to_variant(T p_v) { return Variant(int64_t(p_v)); }
	static T from_ptr(const void *p_ptr) { return T(*static_cast<const int64_t *>(p_ptr)); }
	static void to_ptr(T p_v, void *p_ptr) { *static_cast<int64_t *>(p_ptr) = int64_t(p_v); }
};

// Flag sets travel like enumerations, as 64-bit INT values.
template <typename T>
struct BindTraits<BitField<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD);
	}
	static BitField<T> from_variant(const Variant &p_v, int, Callable::CallError &) { return BitField<T>(int64_t(p_v)); }
	static Variant to_variant(BitField<T> p_v) { return Variant(int64_t(p_v)); }
	static BitField<T> from_ptr(const void *p_ptr) { return BitField<T>(*static_cast<const int64_t *>(p_ptr)); }
	static void to_ptr(BitField<T> p_v, void *p_ptr) { *static_cast<int64_t *>(p_ptr) = int64_t(p_v); }
};

template <typename T>
struct BindTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::FLOAT;
	static constexpr int32_t METADATA = sizeof(T) == 4 ? ARG_META_FLOAT : ARG_META_DOUBLE;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::FLOAT, String()); }
	static T from_variant(const Variant &p_v, int, Callable::CallError &) { return T(double(p_v)); }
	static Variant to_variant(T p_v) { return Variant(double(p_v)); }
	static T from_ptr(const void *p_ptr) { return T(*static_cast<const double *>(p_ptr)); }
	static void to_ptr(T p_v, void *p_ptr) { *static_cast<double *>(p_ptr) = double(p_v); }
};

// Value types that travel as themselves.
#define VX_BIND_VALUE_TRAITS(m_type, m_variant_type)                                                  \
	template <>                                                                                       \
	struct BindTraits<m_type> {                                                                       \
		static constexpr Variant::Type VARIANT_TYPE = Variant::m_variant_type;                        \
		static constexpr int32_t METADATA = ARG_META_NONE;                                            \
		static PropertyInfo get_class_info() { return PropertyInfo(Variant::m_variant_type, String()); } \
		static m_type from_variant(const Variant &p_v, int, Callable::CallError &) { return p_v; }   \
		static Variant to_variant(const m_type &p_v) { return Variant(p_v); }                         \
		static m_type from_ptr(const void *p_ptr) { return *static_cast<const m_type *>(p_ptr); }     \
		static void to_ptr(const m_type &p_v, void *p_ptr) { *static_cast<m_type *>(p_ptr) = p_v; }   \
	};

VX_BIND_VALUE_TRAITS(String, STRING)
VX_BIND_VALUE_TRAITS(StringName, STRING_NAME)
VX_BIND_VALUE_TRAITS(NodePath, NODE_PATH)
VX_BIND_VALUE_TRAITS(Vector2, VECTOR2)
VX_BIND_VALUE_TRAITS(Vector2i, VECTOR2I)
VX_BIND_VALUE_TRAITS(Rect2, RECT2)
VX_BIND_VALUE_TRAITS(Rect2i, RECT2I)
VX_BIND_VALUE_TRAITS(Vector3, VECTOR3)
VX_BIND_VALUE_TRAITS(Vector3i, VECTOR3I)
VX_BIND_VALUE_TRAITS(Transform2D, TRANSFORM2D)
VX_BIND_VALUE_TRAITS(Vector4, VECTOR4)
VX_BIND_VALUE_TRAITS(Vector4i, VECTOR4I)
VX_BIND_VALUE_TRAITS(Plane, PLANE)
VX_BIND_VALUE_TRAITS(Quaternion, QUATERNION)
VX_BIND_VALUE_TRAITS(::AABB, AABB)
VX_BIND_VALUE_TRAITS(Basis, BASIS)
VX_BIND_VALUE_TRAITS(Transform3D, TRANSFORM3D)
VX_BIND_VALUE_TRAITS(Projection, PROJECTION)
VX_BIND_VALUE_TRAITS(Color, COLOR)
VX_BIND_VALUE_TRAITS(::RID, RID)
VX_BIND_VALUE_TRAITS(Callable, CALLABLE)
VX_BIND_VALUE_TRAITS(Signal, SIGNAL)
VX_BIND_VALUE_TRAITS(Dictionary, DICTIONARY)
VX_BIND_VALUE_TRAITS(Array, ARRAY)
VX_BIND_VALUE_TRAITS(PackedByteArray, PACKED_BYTE_ARRAY)
VX_BIND_VALUE_TRAITS(PackedInt32Array, PACKED_INT32_ARRAY)
VX_BIND_VALUE_TRAITS(PackedInt64Array, PACKED_INT64_ARRAY)
VX_BIND_VALUE_TRAITS(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
VX_BIND_VALUE_TRAITS(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
VX_BIND_VALUE_TRAITS(PackedStringArray, PACKED_STRING_ARRAY)
VX_BIND_VALUE_TRAITS(PackedVector2Array, PACKED_VECTOR2_ARRAY)
VX_BIND_VALUE_TRAITS(PackedVector3Array, PACKED_VECTOR3_ARRAY)
VX_BIND_VALUE_TRAITS(PackedColorArray, PACKED_COLOR_ARRAY)
VX_BIND_VALUE_TRAITS(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef VX_BIND_VALUE_TRAITS

// Object ids travel as 64-bit INT values.
template <>
struct BindTraits<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = ARG_META_UINT64;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID, String()); }
	static ObjectID from_variant(const Variant &p_v, int, Callable::CallError &) { return ObjectID(uint64_t(p_v)); }
	static Variant to_variant(ObjectID p_v) { return Variant(p_v); }
	static ObjectID from_ptr(const void *p_ptr) { return ObjectID(*static_cast<const uint64_t *>(p_ptr)); }
	static void to_ptr(ObjectID p_v, void *p_ptr) { *static_cast<uint64_t *>(p_ptr) = uint64_t(p_v); }
};

// The dynamic value type accepts everything.
template <>
struct BindTraits<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}
	static const Variant &from_variant(const Variant &p_v, int, Callable::CallError &) { return p_v; }
	static Variant to_variant(const Variant &p_v) { return p_v; }
	static Variant from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
	static void to_ptr(const Variant &p_v, void *p_ptr) { *static_cast<Variant *>(p_ptr) = p_v; }
};

// Plain object pointers: looked up through the object database, so a freed
// object arrives as null; an object of another class is a conversion error.
template <typename T>
struct BindTraits<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, T::get_class_static());
	}
	static T *from_variant(const Variant &p_v, int p_index, Callable::CallError &r_error) {
		Object *obj = p_v.get_validated_object();
		T *cast = Object::cast_to<T>(obj);
		if (obj && !cast && r_error.error == Callable::CallError::CALL_OK) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = p_index;
			r_error.expected = Variant::OBJECT;
		}
		return cast;
	}
	static Variant to_variant(T *p_v) { return Variant(static_cast<const Object *>(p_v)); }
	static T *from_ptr(const void *p_ptr) { return p_ptr ? *static_cast<T *const *>(p_ptr) : nullptr; }
	static void to_ptr(T *p_v, void *p_ptr) { *static_cast<T **>(p_ptr) = p_v; }
};

// Counted handles: a handle to an object of another class arrives empty.
template <typename T>
struct BindTraits<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(T::get_class_static()));
	}
	static Ref<T> from_variant(const Variant &p_v, int, Callable::CallError &) {
		return Ref<T>(Object::cast_to<T>(p_v.get_validated_object()));
	}
	static Variant to_variant(const Ref<T> &p_v) { return Variant(static_cast<const Object *>(p_v.ptr())); }
	static Ref<T> from_ptr(const void *p_ptr) { return Ref<T>(p_ptr ? *static_cast<T *const *>(p_ptr) : nullptr); }
	static void to_ptr(const Ref<T> &p_v, void *p_ptr) { *static_cast<Ref<T> *>(p_ptr) = p_v; }
};

template <typename T>
using BindTraitsOf = BindTraits<std::remove_cv_t<std::remove_reference_t<T>>>;
