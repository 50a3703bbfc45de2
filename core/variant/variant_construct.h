// Constructor kinds of the Variant constructor table.
//
// Each kind is a family of records: a class with the four functions of one
// table record (construct, validated_construct, ptr_construct,
// get_argument_type), its argument count and its result type. Kinds over
// native types use the native stand-ins of the Variant types: int64_t for
// INT, double for FLOAT, VariantNil for NIL, Object * for OBJECT.
//
// Forms:
// - construct: arguments already passed can_convert_strict when called
//   through Variant::construct; reports only through the CallError record.
// - validated_construct: arguments hold exactly the declared types; no tests.
// - ptr_construct: raw values in the pointer-call encoding (bool one byte,
//   int 64-bit, float a double); the result is created in uninitialised
//   storage of the result's native type.
//
// Stateless; any thread. Instantiated only by variant_construct.cpp.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <new>
#include <type_traits>

namespace variant_construct_detail {

template <typename T>
using Native = std::remove_cvref_t<T>;

// The value a checked form converts an argument to.
template <typename P>
_FORCE_INLINE_ P convert_arg(const Variant &p_value) {
	if constexpr (std::is_same_v<P, bool>) {
		return p_value.booleanize();
	} else {
		return p_value.operator P();
	}
}

// Raw argument in the pointer-call encoding.
template <typename P>
_FORCE_INLINE_ P read_ptr(const void *p_ptr) {
	if constexpr (std::is_same_v<P, bool>) {
		return *static_cast<const uint8_t *>(p_ptr) != 0;
	} else {
		return *static_cast<const P *>(p_ptr);
	}
}

// Creates p_value in uninitialised storage of its native type.
template <typename T>
_FORCE_INLINE_ void create_ptr(void *p_base, const T &p_value) {
	if constexpr (std::is_same_v<T, bool>) {
		*static_cast<uint8_t *>(p_base) = p_value ? 1 : 0;
	} else {
		new (p_base) T(p_value);
	}
}

// Stores p_value into r_ret, keeping r_ret's storage when it already holds
// the type; shared containers and packed arrays always get a new handle.
template <typename T>
_FORCE_INLINE_ void store(Variant &r_ret, const T &p_value) {
	if constexpr (std::is_same_v<T, Dictionary>) {
		r_ret = Variant(p_value);
	} else {
		VariantInternal::set_result(r_ret, p_value);
	}
}

// Builds T from the converted arguments. The generic form is T's own
// constructor; the specialisations cover the forms with no such constructor
// or with a rule of their own.
template <typename T, typename... A>
struct Builder {
	static T make(const A &...p_args) { return T(p_args...); }
};

template <>
struct Builder<int64_t, double> {
	static int64_t make(double p_value) { return float_to_int<int64_t>(p_value); }
};

template <>
struct Builder<Plane, Vector3, Vector3> {
	static Plane make(const Vector3 &p_normal, const Vector3 &p_point) { return Plane(p_normal, p_normal.dot(p_point)); }
};

template <>
struct Builder<Plane, Vector3, Vector3, Vector3> {
	// Clockwise winding seen from the side the normal points to.
	static Plane make(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3) {
		const Vector3 normal = (p_point1 - p_point3).cross(p_point1 - p_point2).normalized();
		return Plane(normal, normal.dot(p_point1));
	}
};

template <>
struct Builder<Transform3D, Vector3, Vector3, Vector3, Vector3> {
	static Transform3D make(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) {
		return Transform3D(Basis(p_x, p_y, p_z), p_origin);
	}
};

template <>
struct Builder<Color, Color, double> {
	static Color make(const Color &p_color, double p_alpha) { return Color(p_color.r, p_color.g, p_color.b, real_t(p_alpha)); }
};

template <>
struct Builder<Color, double, double, double> {
	static Color make(double p_r, double p_g, double p_b) { return Color(real_t(p_r), real_t(p_g), real_t(p_b), 1); }
};

template <>
struct Builder<Color, String> {
	static Color make(const String &p_code) { return Color::html_is_valid(p_code) ? Color::html(p_code) : Color::named(p_code); }
};

template <>
struct Builder<Color, String, double> {
	static Color make(const String &p_code, double p_alpha) {
		Color c = Builder<Color, String>::make(p_code);
		c.a = real_t(p_alpha);
		return c;
	}
};

// A value built from no arguments: the type's default.
template <typename T>
_FORCE_INLINE_ T default_value() {
	if constexpr (std::is_arithmetic_v<T>) {
		return T(0);
	} else {
		return T();
	}
}

} // namespace variant_construct_detail

// T built from its default (every type but NIL and OBJECT).
template <typename T>
class DefaultValueConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		(void)p_args;
		variant_construct_detail::store(r_ret, variant_construct_detail::default_value<T>());
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		variant_construct_detail::store(*r_ret, variant_construct_detail::default_value<T>());
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		(void)p_args;
		variant_construct_detail::create_ptr(p_base, variant_construct_detail::default_value<T>());
	}
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return variant_type_of<T>; }
};

// T from P... converted one by one; the checked form notes mismatches (the
// lowest failing index stays) but builds the value anyway.
template <typename T, typename... P>
class ConvertingConstructor {
	template <size_t... I>
	static T _build_checked(const Variant **p_args, std::index_sequence<I...>) {
		return variant_construct_detail::Builder<T, P...>::make(variant_construct_detail::convert_arg<P>(*p_args[I])...);
	}
	template <size_t... I>
	static T _build_validated(const Variant **p_args, std::index_sequence<I...>) {
		return variant_construct_detail::Builder<T, P...>::make(*VariantInternal::get<P>(p_args[I])...);
	}
	template <size_t... I>
	static T _build_ptr(const void **p_args, std::index_sequence<I...>) {
		return variant_construct_detail::Builder<T, P...>::make(variant_construct_detail::read_ptr<P>(p_args[I])...);
	}

public:
	static constexpr Variant::Type ARG_TYPES[sizeof...(P)] = { variant_type_of<P>... };

	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		for (int i = int(sizeof...(P)) - 1; i >= 0; i--) {
			if (!Variant::can_convert_strict(p_args[i]->get_type(), ARG_TYPES[i])) {
				r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
				r_error.argument = i;
				r_error.expected = ARG_TYPES[i];
			}
		}
		// Built before the store, so a target that is also an argument is
		// read before it changes.
		const T value = _build_checked(p_args, std::index_sequence_for<P...>());
		variant_construct_detail::store(r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = _build_validated(p_args, std::index_sequence_for<P...>());
		variant_construct_detail::store(*r_ret, value);
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		variant_construct_detail::create_ptr(p_base, _build_ptr(p_args, std::index_sequence_for<P...>()));
	}
	static int get_argument_count() { return int(sizeof...(P)); }
	static Variant::Type get_argument_type(int p_arg) {
		if (p_arg < 0 || p_arg >= int(sizeof...(P))) {
			return Variant::NIL;
		}
		return ARG_TYPES[p_arg];
	}
	static Variant::Type get_base_type() { return variant_type_of<T>; }
};

class NilDefaultConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	// NIL has no native value to create: reported, storage left unwritten.
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

class NilFromNilConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	// Creates a NIL Variant in the storage.
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

class ObjectDefaultConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// NIL or OBJECT; anything else leaves the target NIL and is reported.
class ObjectFromObjectConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::OBJECT; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// The null object in every case; a non-NIL argument is also reported.
class ObjectFromNilConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// int or float parsed from a STRING or STRING_NAME.
template <typename T>
class NumberFromStringConstructor {
	static T _parse(const String &p_text) {
		if constexpr (std::is_same_v<T, int64_t>) {
			return p_text.to_int();
		} else {
			return p_text.to_float();
		}
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (!p_args[0]->is_string()) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::STRING;
			return;
		}
		const T value = _parse(String(*p_args[0]));
		VariantInternal::set_result(r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = _parse(*VariantInternal::get<String>(p_args[0]));
		VariantInternal::set_result(*r_ret, value);
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		*static_cast<T *>(p_base) = _parse(*static_cast<const String *>(p_args[0]));
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::STRING; }
	static Variant::Type get_base_type() { return variant_type_of<T>; }
};

class CallableFromMethodConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	// p_args: an Object pointer, a StringName.
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 2; }
	static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
	static Variant::Type get_base_type() { return Variant::CALLABLE; }
};

class SignalFromObjectConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 2; }
	static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
	static Variant::Type get_base_type() { return Variant::SIGNAL; }
};

// Array typed from (base, type, class_name, script).
class TypedArrayConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 4; }
	static Variant::Type get_argument_type(int p_arg);
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// Dictionary typed from (base, key type/class/script, value type/class/script).
class TypedDictionaryConstructor {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_ret, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
	static int get_argument_count() { return 7; }
	static Variant::Type get_argument_type(int p_arg);
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

// An untyped Array with one element per element of a packed array.
template <typename E>
class ArrayFromPackedConstructor {
	static constexpr Variant::Type PACKED_TYPE = variant_type_of<Vector<E>>;

	static Array _convert(const Vector<E> &p_packed) {
		Array result;
		const int n = int(p_packed.size());
		result.resize(n);
		const E *r = p_packed.ptr();
		for (int i = 0; i < n; i++) {
			if constexpr (std::is_integral_v<E>) {
				result[i] = Variant(int64_t(r[i]));
			} else if constexpr (std::is_floating_point_v<E>) {
				result[i] = Variant(double(r[i]));
			} else {
				result[i] = Variant(r[i]);
			}
		}
		return result;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != PACKED_TYPE) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = PACKED_TYPE;
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Array result = _convert(*VariantInternal::get<Vector<E>>(p_args[0]));
		*r_ret = Variant(result);
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		new (p_base) Array(_convert(*static_cast<const Vector<E> *>(p_args[0])));
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return PACKED_TYPE; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// A packed array with every Array element converted to the element type.
template <typename E>
class PackedFromArrayConstructor {
	static constexpr Variant::Type PACKED_TYPE = variant_type_of<Vector<E>>;

	static Vector<E> _convert(const Array &p_array) {
		Vector<E> result;
		const int n = p_array.size();
		if (n == 0) {
			return result;
		}
		result.resize_initialized(n);
		E *w = result.ptrw();
		for (int i = 0; i < n; i++) {
			w[i] = E(p_array.get(i));
		}
		return result;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::ARRAY;
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		*r_ret = Variant(_convert(*VariantInternal::get<Array>(p_args[0])));
	}
	// Creates the packed array in uninitialised storage.
	static void ptr_construct(void *p_base, const void **p_args) {
		new (p_base) Vector<E>(_convert(*static_cast<const Array *>(p_args[0])));
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::ARRAY; }
	static Variant::Type get_base_type() { return PACKED_TYPE; }
};

template <typename T>
void Variant::add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), "Argument names size mismatch for '" + Variant::get_type_name(T::get_base_type()) + "'.");
	_add_constructor_record(T::get_base_type(), &T::construct, &T::validated_construct, &T::ptr_construct, &T::get_argument_type, T::get_argument_count(), arg_names);
}

// Helpers of the catalogue sources.
namespace variant_construct_catalogue {

inline Vector<String> names() {
	return Vector<String>();
}

template <typename... N>
Vector<String> names(const char *p_first, N... p_rest) {
	return Vector<String>({ String(p_first), String(p_rest)... });
}

// The no-argument and the copy entries every type but NIL and OBJECT has.
template <typename T>
void add_copy_forms() {
	Variant::add_constructor<DefaultValueConstructor<T>>(names());
	Variant::add_constructor<ConvertingConstructor<T, T>>(names("from"));
}

template <typename E>
void add_packed_forms() {
	add_copy_forms<Vector<E>>();
	Variant::add_constructor<PackedFromArrayConstructor<E>>(names("from"));
}

} // namespace variant_construct_catalogue
