// Equality and ordering operators, and the comparisons with NIL and objects.
#include "core/variant/variant_op.h"

#include <cstring>

namespace variant_op {
namespace {

// --- Equality ----------------------------------------------------------------

template <typename T>
bool packed_equal(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t size = p_a.size();
	if (size != p_b.size()) {
		return false;
	}
	if (size == 0) {
		return true;
	}
	if constexpr (std::is_arithmetic_v<T>) {
		// Bit-identical contents: NaNs with the same bits match, 0.0 and -0.0
		// do not.
		return memcmp(p_a.ptr(), p_b.ptr(), size_t(size) * sizeof(T)) == 0;
	} else {
		const T *a = p_a.ptr();
		const T *b = p_b.ptr();
		for (int64_t i = 0; i < size; i++) {
			if (a[i] != b[i]) {
				return false;
			}
		}
		return true;
	}
}

template <typename A, typename B>
_FORCE_INLINE_ bool values_equal(const A &p_a, const B &p_b) {
	if constexpr (IsPackedArray<A>::value) {
		return packed_equal(p_a, p_b);
	} else {
		// Numbers mix through double; math types compare components with ==.
		return p_a == p_b;
	}
}

template <typename R, typename A, typename B>
struct Equal {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return values_equal(p_a, p_b); }
};

template <typename R, typename A, typename B>
struct NotEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return !values_equal(p_a, p_b); }
};

template <typename A, typename B>
void register_equal(Variant::Type p_a, Variant::Type p_b) {
	register_op<Binary<Equal, bool, A, B>>(Variant::OP_EQUAL, p_a, p_b);
	register_op<Binary<NotEqual, bool, A, B>>(Variant::OP_NOT_EQUAL, p_a, p_b);
}

template <typename T>
void register_equal() {
	register_equal<T, T>(variant_type_of<T>, variant_type_of<T>);
}

// --- Objects and NIL ------------------------------------------------------------

_FORCE_INLINE_ const Object *object_of(const Variant *p_v) {
	return p_v->get_validated_object();
}

_FORCE_INLINE_ const Object *object_at(const void *p_ptr) {
	return *static_cast<Object *const *>(p_ptr);
}

// Both sides resolved, so two vanished objects, or a vanished and a null one,
// are equal.
template <bool EQUAL>
class ObjectCompare {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VI::set_result<bool>(*r_ret, (object_of(&p_left) == object_of(&p_right)) == EQUAL);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VI::get<bool>(r_ret) = (object_of(p_left) == object_of(p_right)) == EQUAL;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = (object_at(p_left) == object_at(p_right)) == EQUAL;
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// An OBJECT compared with NIL; OBJECT_LEFT tells which side holds the object.
template <bool IS_NULL, bool OBJECT_LEFT>
class ObjectNull {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Object *object = object_of(OBJECT_LEFT ? &p_left : &p_right);
		VI::set_result<bool>(*r_ret, (object == nullptr) == IS_NULL);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VI::get<bool>(r_ret) = (object_of(OBJECT_LEFT ? p_left : p_right) == nullptr) == IS_NULL;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = (object_at(OBJECT_LEFT ? p_left : p_right) == nullptr) == IS_NULL;
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// --- Ordering -----------------------------------------------------------------

enum Order {
	ORDER_LESS,
	ORDER_LESS_EQUAL,
	ORDER_GREATER,
	ORDER_GREATER_EQUAL,
};

template <Order O, typename T>
_FORCE_INLINE_ bool ordered(const T &p_a, const T &p_b) {
	if constexpr (O == ORDER_LESS) {
		return p_a < p_b;
	} else if constexpr (O == ORDER_LESS_EQUAL) {
		return p_a <= p_b;
	} else if constexpr (O == ORDER_GREATER) {
		return p_a > p_b;
	} else {
		return p_a >= p_b;
	}
}

template <typename V>
constexpr int component_count() {
	if constexpr (std::is_same_v<V, Vector2> || std::is_same_v<V, Vector2i>) {
		return 2;
	} else if constexpr (std::is_same_v<V, Vector3> || std::is_same_v<V, Vector3i>) {
		return 3;
	} else if constexpr (std::is_same_v<V, Vector4> || std::is_same_v<V, Vector4i>) {
		return 4;
	} else {
		return 0;
	}
}

template <Order O, typename A, typename B>
bool compare(const A &p_a, const B &p_b) {
	constexpr int components = component_count<A>();
	if constexpr (components > 0) {
		// Lexicographic: the first differing component decides strictly (a NaN
		// counts as differing), the last one with the operator itself.
		constexpr bool greater = O == ORDER_GREATER || O == ORDER_GREATER_EQUAL;
		for (int i = 0; i < components - 1; i++) {
			if (p_a[i] != p_b[i]) {
				return greater ? p_a[i] > p_b[i] : p_a[i] < p_b[i];
			}
		}
		return ordered<O>(p_a[components - 1], p_b[components - 1]);
	} else if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
		return ordered<O>(p_a, p_b);
	} else if constexpr (std::is_arithmetic_v<A> && std::is_arithmetic_v<B>) {
		return ordered<O>(double(p_a), double(p_b));
	} else if constexpr (std::is_same_v<A, ::RID>) {
		return ordered<O>(p_a.get_id(), p_b.get_id());
	} else if constexpr (std::is_same_v<A, StringName>) {
		// By text, so the order is the same in every run; equal names are the
		// same entry.
		if (p_a == p_b) {
			return O == ORDER_LESS_EQUAL || O == ORDER_GREATER_EQUAL;
		}
		return ordered<O>(String(p_a), String(p_b));
	} else {
		return ordered<O>(p_a, p_b);
	}
}

template <typename R, typename A, typename B>
struct Less {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return compare<ORDER_LESS>(p_a, p_b); }
};
template <typename R, typename A, typename B>
struct LessEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return compare<ORDER_LESS_EQUAL>(p_a, p_b); }
};
template <typename R, typename A, typename B>
struct Greater {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return compare<ORDER_GREATER>(p_a, p_b); }
};
template <typename R, typename A, typename B>
struct GreaterEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return compare<ORDER_GREATER_EQUAL>(p_a, p_b); }
};

template <typename A, typename B>
void register_order(bool p_or_equal = true) {
	const Variant::Type a = variant_type_of<A>;
	const Variant::Type b = variant_type_of<B>;
	register_op<Binary<Less, bool, A, B>>(Variant::OP_LESS, a, b);
	register_op<Binary<Greater, bool, A, B>>(Variant::OP_GREATER, a, b);
	if (p_or_equal) {
		register_op<Binary<LessEqual, bool, A, B>>(Variant::OP_LESS_EQUAL, a, b);
		register_op<Binary<GreaterEqual, bool, A, B>>(Variant::OP_GREATER_EQUAL, a, b);
	}
}

} // namespace
} // namespace variant_op

void register_op_compare() {
	using namespace variant_op;

	// NIL against every type, both orders.
	register_op<Constant<true>>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
	register_op<Constant<false>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
	register_op<ObjectNull<true, false>>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
	register_op<ObjectNull<true, true>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<ObjectNull<false, false>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);
	register_op<ObjectNull<false, true>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
	for (int i = Variant::NIL + 1; i < Variant::VARIANT_MAX; i++) {
		if (i == Variant::OBJECT) {
			continue;
		}
		const Variant::Type type = Variant::Type(i);
		register_op<Constant<false>>(Variant::OP_EQUAL, Variant::NIL, type);
		register_op<Constant<false>>(Variant::OP_EQUAL, type, Variant::NIL);
		register_op<Constant<true>>(Variant::OP_NOT_EQUAL, Variant::NIL, type);
		register_op<Constant<true>>(Variant::OP_NOT_EQUAL, type, Variant::NIL);
	}

	// Every other type with itself (ARRAY and DICTIONARY: see
	// variant_op_containers.cpp).
	register_op<ObjectCompare<true>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<ObjectCompare<false>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_equal<bool>();
	register_equal<int64_t>();
	register_equal<double>();
	register_equal<String>();
	register_equal<Vector2>();
	register_equal<Vector2i>();
	register_equal<Rect2>();
	register_equal<Rect2i>();
	register_equal<Vector3>();
	register_equal<Vector3i>();
	register_equal<Transform2D>();
	register_equal<Vector4>();
	register_equal<Vector4i>();
	register_equal<Plane>();
	register_equal<Quaternion>();
	register_equal<::AABB>();
	register_equal<Basis>();
	register_equal<Transform3D>();
	register_equal<Projection>();
	register_equal<Color>();
	register_equal<StringName>();
	register_equal<NodePath>();
	register_equal<::RID>();
	register_equal<Callable>();
	register_equal<Signal>();
	register_equal<PackedByteArray>();
	register_equal<PackedInt32Array>();
	register_equal<PackedInt64Array>();
	register_equal<PackedFloat32Array>();
	register_equal<PackedFloat64Array>();
	register_equal<PackedStringArray>();
	register_equal<PackedVector2Array>();
	register_equal<PackedVector3Array>();
	register_equal<PackedColorArray>();
	register_equal<PackedVector4Array>();

	// Mixed pairs.
	register_equal<int64_t, double>(Variant::INT, Variant::FLOAT);
	register_equal<double, int64_t>(Variant::FLOAT, Variant::INT);
	register_equal<String, StringName>(Variant::STRING, Variant::STRING_NAME);
	register_equal<StringName, String>(Variant::STRING_NAME, Variant::STRING);

	// Ordering (ARRAY: variant_op_containers.cpp).
	register_order<bool, bool>(false);
	register_order<int64_t, int64_t>();
	register_order<int64_t, double>();
	register_order<double, int64_t>();
	register_order<double, double>();
	register_order<String, String>();
	register_order<Vector2, Vector2>();
	register_order<Vector2i, Vector2i>();
	register_order<Vector3, Vector3>();
	register_order<Vector3i, Vector3i>();
	register_order<Vector4, Vector4>();
	register_order<Vector4i, Vector4i>();
	register_order<StringName, StringName>();
	register_order<::RID, ::RID>();
}
