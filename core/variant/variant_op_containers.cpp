// Operators on Array and Dictionary: equality, ordering, not, containment in
// either, and Array concatenation.
#include "core/variant/variant_op.h"

namespace variant_op {
namespace {

template <typename R, typename A, typename B>
struct ContainerEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return p_a == p_b; }
};
template <typename R, typename A, typename B>
struct ContainerNotEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return p_a != p_b; }
};
template <typename R, typename A, typename B>
struct ArrayLess {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return p_a < p_b; }
};
template <typename R, typename A, typename B>
struct ArrayLessEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return p_a <= p_b; }
};
template <typename R, typename A, typename B>
struct ArrayGreater {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return p_a > p_b; }
};
template <typename R, typename A, typename B>
struct ArrayGreaterEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return p_a >= p_b; }
};

// Equal to a new empty container.
template <typename R, typename A>
struct ContainerNot {
	static _FORCE_INLINE_ bool compute(const A &p_a) { return p_a == A(); }
};

template <typename R, typename A, typename B>
struct ArrayConcat {
	static Array compute(const Array &p_a, const Array &p_b) {
		Array result;
		if (p_a.is_typed() && p_a.is_same_typed(p_b)) {
			result.set_typed(p_a.get_typed_builtin(), p_a.get_typed_class_name(), p_a.get_typed_script());
		}
		const int size_a = p_a.size();
		const int size_b = p_b.size();
		result.resize(size_a + size_b);
		for (int i = 0; i < size_a; i++) {
			result[i] = p_a[i];
		}
		for (int i = 0; i < size_b; i++) {
			result[size_a + i] = p_b[i];
		}
		return result;
	}
};

// The left operand as a Variant, from a native value in the pointer form.
template <typename A>
_FORCE_INLINE_ Variant to_variant(const void *p_ptr) {
	if constexpr (std::is_same_v<A, VariantNil>) {
		return Variant();
	} else if constexpr (std::is_same_v<A, Object *>) {
		return Variant(*static_cast<Object *const *>(p_ptr));
	} else {
		return Variant(*static_cast<const A *>(p_ptr));
	}
}

_FORCE_INLINE_ bool in_container(const Variant &p_value, const Array &p_array) {
	return !p_array.is_empty() && p_array.find(p_value) != -1;
}

_FORCE_INLINE_ bool in_container(const Variant &p_value, const Dictionary &p_dictionary) {
	return p_dictionary.has(p_value);
}

// Any type searched in an Array or a Dictionary.
template <typename A, typename C>
class InContainer {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const bool found = in_container(p_left, *VI::get<C>(&p_right));
		VI::set_result<bool>(*r_ret, found);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VI::get<bool>(r_ret) = in_container(*p_left, *VI::get<C>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = in_container(to_variant<A>(p_left), *static_cast<const C *>(p_right));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

template <template <typename, typename, typename> class Op, typename R, typename A, typename B>
void reg(Variant::Operator p_op) {
	register_op<Binary<Op, R, A, B>>(p_op, variant_type_of<A>, variant_type_of<B>);
}

template <typename C>
void reg_container() {
	reg<ContainerEqual, bool, C, C>(Variant::OP_EQUAL);
	reg<ContainerNotEqual, bool, C, C>(Variant::OP_NOT_EQUAL);
	register_op<Unary<ContainerNot, bool, C>>(Variant::OP_NOT, variant_type_of<C>, Variant::NIL);
}

template <typename... A>
void reg_in() {
	(register_op<InContainer<A, Array>>(Variant::OP_IN, variant_type_of<A>, Variant::ARRAY), ...);
	(register_op<InContainer<A, Dictionary>>(Variant::OP_IN, variant_type_of<A>, Variant::DICTIONARY), ...);
}

} // namespace
} // namespace variant_op

void register_op_containers() {
	using namespace variant_op;

	reg_container<Array>();
	reg_container<Dictionary>();
	reg<ArrayLess, bool, Array, Array>(Variant::OP_LESS);
	reg<ArrayLessEqual, bool, Array, Array>(Variant::OP_LESS_EQUAL);
	reg<ArrayGreater, bool, Array, Array>(Variant::OP_GREATER);
	reg<ArrayGreaterEqual, bool, Array, Array>(Variant::OP_GREATER_EQUAL);
	reg<ArrayConcat, Array, Array, Array>(Variant::OP_ADD);

	reg_in<VariantNil, bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i,
			Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection,
			Color, StringName, NodePath, ::RID, Object *, Callable, Signal, Dictionary, Array,
			PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array,
			PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>();
}
