// Argument and return descriptions of bound methods: GetTypeInfo<T> maps a
// native parameter type to the PropertyInfo scripts and extensions see, and
// pick_argument_type_info picks one parameter's description by position.
//
// Forms: the 39 value types, numbers and bool as their Variant type; Variant
// as NIL with PROPERTY_USAGE_NIL_IS_VARIANT; object pointers and Ref<T> as
// OBJECT with the class name (Ref also as a resource-type hint); ObjectID as
// INT with the object-id hint (these come from BindTraits). Enumerations
// named with VARIANT_ENUM_CAST as INT with CLASS_IS_ENUM and the dotted enum
// name, BitField<E> with CLASS_IS_BITFIELD, raw pointers named with
// VARIANT_NATIVE_PTR_INFO as INT with the pointer hint.
//
// Pure apart from the lazy creation of class type records; any thread.
#pragma once

#include "core/object/bind_traits.h"
#include "core/variant/bit_field.h"

#include <type_traits>

// "A::B::C" -> "B.C", "A::B" -> "A.B", "Key" -> "Key"; empty parts dropped.
StringName enum_qualified_name_to_class_info_name(const String &p_qualified_name);

template <typename T, typename = void>
struct GetTypeInfo {
	static PropertyInfo get_class_info() { return BindTraits<T>::get_class_info(); }
};

// A parameter passed by constant reference is described as its type.
template <typename T>
struct GetTypeInfo<const T &> : GetTypeInfo<T> {};
template <typename T>
struct GetTypeInfo<T &> : GetTypeInfo<T> {};
template <typename T>
struct GetTypeInfo<const T> : GetTypeInfo<T> {};

template <typename E>
struct GetTypeInfo<BitField<E>> {
	static PropertyInfo get_class_info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD,
				GetTypeInfo<E>::get_class_info().class_name);
	}
};

// Names an enumeration by its qualified name as written ("FileAccess::ModeFlags").
#define VARIANT_ENUM_CAST(m_enum)                                                                                        \
	template <>                                                                                                          \
	struct GetTypeInfo<m_enum> {                                                                                         \
		static PropertyInfo get_class_info() {                                                                           \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),                                    \
					PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, enum_qualified_name_to_class_info_name(#m_enum)); \
		}                                                                                                                \
	};

// Describes pointers to a non-object type by the pointee's type as written.
#define VARIANT_NATIVE_PTR_INFO(m_type)                                                                   \
	template <>                                                                                           \
	struct GetTypeInfo<m_type *> {                                                                        \
		static PropertyInfo get_class_info() {                                                            \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, String(#m_type));   \
		}                                                                                                 \
	};                                                                                                    \
	template <>                                                                                           \
	struct GetTypeInfo<const m_type *> {                                                                  \
		static PropertyInfo get_class_info() {                                                            \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, String("const " #m_type)); \
		}                                                                                                 \
	};

VARIANT_NATIVE_PTR_INFO(void)

// Overwrites r_info with Q's description when p_arg is the running index;
// advances the index in every case.
template <typename Q>
void pick_argument_type_info(int p_arg, int &r_index, PropertyInfo &r_info) {
	if (p_arg == r_index) {
		r_info = GetTypeInfo<Q>::get_class_info();
	}
	r_index++;
}

// The description of argument p_arg of a method with parameters P... and
// return type R: parameter p_arg's, or outside 0..count-1 (the return slot
// -1 included) R's, or the default NIL record when R is void.
template <typename R, typename... P>
PropertyInfo get_method_argument_type_info(int p_arg) {
	PropertyInfo info;
	int index = 0;
	(pick_argument_type_info<P>(p_arg, index, info), ...);
	if constexpr (!std::is_void_v<R>) {
		if (p_arg < 0 || p_arg >= int(sizeof...(P))) {
			info = GetTypeInfo<R>::get_class_info();
		}
	}
	return info;
}
