// Logic operators (and, or, xor, not), containment in strings and packed
// arrays, and concatenation of strings and packed arrays.
#include "core/variant/variant_op.h"

namespace variant_op {
namespace {

// --- Truth values ---------------------------------------------------------------

// Generic and validated forms: an object counts when it still exists.
template <typename T>
_FORCE_INLINE_ bool truth(const Variant *p_v) {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return false;
	} else if constexpr (std::is_same_v<T, Object *>) {
		return p_v->get_validated_object() != nullptr;
	} else if constexpr (std::is_same_v<T, double>) {
		// A NaN is true.
		return *VI::get<double>(p_v) != 0.0;
	} else {
		return *VI::get<T>(p_v) != 0;
	}
}

// Pointer form: NIL is never read, an object counts when its pointer is set.
template <typename T>
_FORCE_INLINE_ bool truth_ptr(const void *p_ptr) {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return false;
	} else if constexpr (std::is_same_v<T, Object *>) {
		return *static_cast<Object *const *>(p_ptr) != nullptr;
	} else if constexpr (std::is_same_v<T, double>) {
		return *static_cast<const double *>(p_ptr) != 0.0;
	} else {
		return *static_cast<const T *>(p_ptr) != 0;
	}
}

enum LogicOp {
	LOGIC_AND,
	LOGIC_OR,
	LOGIC_XOR,
};

template <LogicOp OP>
_FORCE_INLINE_ bool combine(bool p_a, bool p_b) {
	if constexpr (OP == LOGIC_AND) {
		return p_a && p_b;
	} else if constexpr (OP == LOGIC_OR) {
		return p_a || p_b;
	} else {
		return p_a != p_b;
	}
}

template <LogicOp OP, typename A, typename B>
class Logic {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VI::set_result<bool>(*r_ret, combine<OP>(truth<A>(&p_left), truth<B>(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VI::get<bool>(r_ret) = combine<OP>(truth<A>(p_left), truth<B>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = combine<OP>(truth_ptr<A>(p_left), truth_ptr<B>(p_right));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// --- Not: the operand equals its type's default ------------------------------------

template <typename T>
_FORCE_INLINE_ bool is_default(const T &p_v) {
	if constexpr (std::is_same_v<T, bool>) {
		return !p_v;
	} else if constexpr (std::is_same_v<T, int64_t>) {
		return p_v == 0;
	} else if constexpr (std::is_same_v<T, double>) {
		// A NaN is not 0.0.
		return p_v == 0.0;
	} else if constexpr (IsPackedArray<T>::value) {
		return p_v.size() == 0;
	} else if constexpr (std::is_same_v<T, String> || std::is_same_v<T, StringName> || std::is_same_v<T, NodePath>) {
		return p_v.is_empty();
	} else if constexpr (std::is_same_v<T, Callable> || std::is_same_v<T, Signal>) {
		return p_v.is_null();
	} else if constexpr (std::is_same_v<T, ::RID>) {
		return p_v.get_id() == 0;
	} else {
		// Math values against their default: zero, or (0, 0, 0, 1) for
		// quaternions and colours, or the identity for the matrices.
		return p_v == T();
	}
}

template <typename T>
class Not {
public:
	static void evaluate(const Variant &p_left, const Variant &, Variant *r_ret, bool &r_valid) {
		VI::set_result<bool>(*r_ret, compute(&p_left));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
		*VI::get<bool>(r_ret) = compute(p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
		if constexpr (std::is_same_v<T, Object *>) {
			*static_cast<bool *>(r_ret) = *static_cast<Object *const *>(p_left) == nullptr;
		} else {
			*static_cast<bool *>(r_ret) = is_default(*static_cast<const T *>(p_left));
		}
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }

private:
	static _FORCE_INLINE_ bool compute(const Variant *p_v) {
		if constexpr (std::is_same_v<T, Object *>) {
			return p_v->get_validated_object() == nullptr;
		} else {
			return is_default(*VI::get<T>(p_v));
		}
	}
};

// --- Strings -------------------------------------------------------------------

_FORCE_INLINE_ const String &text(const String &p_s) { return p_s; }
_FORCE_INLINE_ String text(const StringName &p_s) { return p_s; }

template <typename R, typename A, typename B>
struct InString {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return text(p_b).find(text(p_a)) != -1; }
};

template <typename R, typename A, typename B>
struct StringConcat {
	static _FORCE_INLINE_ String compute(const A &p_a, const B &p_b) { return text(p_a) + text(p_b); }
};

// --- Packed arrays ---------------------------------------------------------------

// The value searched for, in the element type: integers keep their low bits,
// floats truncate toward zero (out of range or NaN: the minimum), names give
// their text.
template <typename E, typename A>
_FORCE_INLINE_ E as_element(const A &p_a) {
	if constexpr (std::is_same_v<A, double> && std::is_integral_v<E>) {
		if constexpr (sizeof(E) == 8) {
			return float_to_int<int64_t>(p_a);
		} else {
			return E(float_to_int<int32_t>(p_a));
		}
	} else if constexpr (std::is_same_v<A, StringName>) {
		return String(p_a);
	} else {
		return E(p_a);
	}
}

template <typename R, typename A, typename B>
struct InPacked {
	static bool compute(const A &p_a, const B &p_b) {
		typedef typename IsPackedArray<B>::Element E;
		const E value = as_element<E>(p_a);
		const E *data = p_b.ptr();
		const int64_t size = p_b.size();
		for (int64_t i = 0; i < size; i++) {
			if (data[i] == value) {
				return true;
			}
		}
		return false;
	}
};

template <typename R, typename A, typename B>
struct PackedConcat {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		R r = p_a;
		r.append_array(p_b);
		return r;
	}
};

// --- Registration ----------------------------------------------------------------

template <LogicOp OP, typename A>
void reg_logic_left(Variant::Operator p_op) {
	const Variant::Type a = variant_type_of<A>;
	if (a != Variant::NIL) {
		register_op<Logic<OP, A, VariantNil>>(p_op, a, Variant::NIL);
	}
	register_op<Logic<OP, A, bool>>(p_op, a, Variant::BOOL);
	register_op<Logic<OP, A, int64_t>>(p_op, a, Variant::INT);
	register_op<Logic<OP, A, double>>(p_op, a, Variant::FLOAT);
	register_op<Logic<OP, A, Object *>>(p_op, a, Variant::OBJECT);
}

template <LogicOp OP>
void reg_logic(Variant::Operator p_op) {
	reg_logic_left<OP, VariantNil>(p_op);
	reg_logic_left<OP, bool>(p_op);
	reg_logic_left<OP, int64_t>(p_op);
	reg_logic_left<OP, double>(p_op);
	reg_logic_left<OP, Object *>(p_op);
}

template <typename... T>
void reg_not() {
	(register_op<Not<T>>(Variant::OP_NOT, variant_type_of<T>, Variant::NIL), ...);
}

template <template <typename, typename, typename> class Op, typename R, typename A, typename B>
void reg(Variant::Operator p_op) {
	register_op<Binary<Op, R, A, B>>(p_op, variant_type_of<A>, variant_type_of<B>);
}

template <typename A, typename... P>
void reg_in_packed() {
	(reg<InPacked, bool, A, P>(Variant::OP_IN), ...);
}

template <typename... P>
void reg_packed_concat() {
	(reg<PackedConcat, P, P, P>(Variant::OP_ADD), ...);
}

} // namespace
} // namespace variant_op

void register_op_logic() {
	using namespace variant_op;

	reg_logic<LOGIC_AND>(Variant::OP_AND);
	reg_logic<LOGIC_OR>(Variant::OP_OR);
	reg_logic<LOGIC_XOR>(Variant::OP_XOR);
	register_op<Constant<false>>(Variant::OP_OR, Variant::NIL, Variant::NIL);

	// ARRAY and DICTIONARY: variant_op_containers.cpp.
	register_op<Constant<true>>(Variant::OP_NOT, Variant::NIL, Variant::NIL);
	reg_not<bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i,
			Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection,
			Color, StringName, NodePath, ::RID, Object *, Callable, Signal,
			PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array,
			PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>();

	reg<InString, bool, String, String>(Variant::OP_IN);
	reg<InString, bool, String, StringName>(Variant::OP_IN);
	reg<InString, bool, StringName, String>(Variant::OP_IN);
	reg<InString, bool, StringName, StringName>(Variant::OP_IN);
	reg<StringConcat, String, String, String>(Variant::OP_ADD);
	reg<StringConcat, String, String, StringName>(Variant::OP_ADD);
	reg<StringConcat, String, StringName, String>(Variant::OP_ADD);
	reg<StringConcat, String, StringName, StringName>(Variant::OP_ADD);

	reg_in_packed<String, PackedStringArray>();
	reg_in_packed<StringName, PackedStringArray>();
	reg_in_packed<int64_t, PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array>();
	reg_in_packed<double, PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array>();
	reg_in_packed<Vector2, PackedVector2Array>();
	reg_in_packed<Vector3, PackedVector3Array>();
	reg_in_packed<Vector4, PackedVector4Array>();
	reg_in_packed<Color, PackedColorArray>();

	reg_packed_concat<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array,
			PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>();
}
