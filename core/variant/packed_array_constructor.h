// Constructor records of the Variant constructor table for a packed array
// from one Array (ten instances, one per packed type) and for a null OBJECT
// from one NIL. Each record offers the three calling forms of the table: the
// call form reports a wrong argument type through the CallError record only,
// the validated form trusts the argument types, the pointer form works on raw
// native values.
//
// Packed arrays: every element is converted with the Variant conversion to the
// element type, which never fails (a value that does not convert gives the
// conversion's default). The result is a new packed array sized once.
// Stateless; any thread.
#pragma once

#include "core/variant/array.h"
#include "core/variant/variant.h"

template <typename E, Variant::Type TYPE>
class VariantConstructorToPackedArray {
public:
	static Vector<E> convert(const Array &p_array) {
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

	// r_ret is left as it was when the argument is not an ARRAY.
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
		const Array source = *p_args[0];
		*r_ret = Variant(convert(source));
	}

	// p_base is a Vector<E>, p_args[0] an Array.
	static void ptr_construct(void *p_base, const void **p_args) {
		*static_cast<Vector<E> *>(p_base) = convert(*static_cast<const Array *>(p_args[0]));
	}

	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::ARRAY;
	}
	static Variant::Type get_base_type() { return TYPE; }
};

typedef VariantConstructorToPackedArray<uint8_t, Variant::PACKED_BYTE_ARRAY> VariantConstructorToPackedByteArray;
typedef VariantConstructorToPackedArray<int32_t, Variant::PACKED_INT32_ARRAY> VariantConstructorToPackedInt32Array;
typedef VariantConstructorToPackedArray<int64_t, Variant::PACKED_INT64_ARRAY> VariantConstructorToPackedInt64Array;
typedef VariantConstructorToPackedArray<float, Variant::PACKED_FLOAT32_ARRAY> VariantConstructorToPackedFloat32Array;
typedef VariantConstructorToPackedArray<double, Variant::PACKED_FLOAT64_ARRAY> VariantConstructorToPackedFloat64Array;
typedef VariantConstructorToPackedArray<String, Variant::PACKED_STRING_ARRAY> VariantConstructorToPackedStringArray;
typedef VariantConstructorToPackedArray<Vector2, Variant::PACKED_VECTOR2_ARRAY> VariantConstructorToPackedVector2Array;
typedef VariantConstructorToPackedArray<Vector3, Variant::PACKED_VECTOR3_ARRAY> VariantConstructorToPackedVector3Array;
typedef VariantConstructorToPackedArray<Color, Variant::PACKED_COLOR_ARRAY> VariantConstructorToPackedColorArray;
typedef VariantConstructorToPackedArray<Vector4, Variant::PACKED_VECTOR4_ARRAY> VariantConstructorToPackedVector4Array;

class VariantConstructorNilObject {
public:
	// The result is the null object in every case; a non-NIL argument is
	// also answered through r_error.
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
		}
		validated_construct(&r_ret, p_args);
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		*r_ret = Variant(static_cast<const Object *>(nullptr));
	}

	// p_base is an Object pointer.
	static void ptr_construct(void *p_base, const void **p_args) {
		(void)p_args;
		*static_cast<Object **>(p_base) = nullptr;
	}

	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};
