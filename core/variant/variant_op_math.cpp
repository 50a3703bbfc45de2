// Arithmetic, transform application, integer division and modulo, power,
// negation, shifts and bitwise operators.
#include "core/variant/variant_op.h"

#include <cmath>

namespace variant_op {
namespace {

template <typename T>
inline constexpr bool is_number = std::is_same_v<T, int64_t> || std::is_same_v<T, double>;

template <typename T>
inline constexpr bool is_int_vector = std::is_same_v<T, Vector2i> || std::is_same_v<T, Vector3i> || std::is_same_v<T, Vector4i>;

// The float vector of the same size, each component converted to float.
_FORCE_INLINE_ Vector2 to_float(const Vector2i &p_v) { return Vector2(real_t(p_v.x), real_t(p_v.y)); }
_FORCE_INLINE_ Vector3 to_float(const Vector3i &p_v) { return Vector3(real_t(p_v.x), real_t(p_v.y), real_t(p_v.z)); }
_FORCE_INLINE_ Vector4 to_float(const Vector4i &p_v) { return Vector4(real_t(p_v.x), real_t(p_v.y), real_t(p_v.z), real_t(p_v.w)); }

// Scalars combine with 32-bit components as real_t; an INT with an int vector
// keeps its low 32 bits.
template <typename S>
_FORCE_INLINE_ real_t real(const S &p_s) { return real_t(p_s); }
_FORCE_INLINE_ int32_t low32(int64_t p_s) { return int32_t(p_s); }

template <typename V, typename F>
_FORCE_INLINE_ V per_component(const V &p_a, const V &p_b, F p_f) {
	V r;
	for (int i = 0; i < int(sizeof(V) / sizeof(p_a[0])); i++) {
		r[i] = p_f(p_a[i], p_b[i]);
	}
	return r;
}

_FORCE_INLINE_ Color per_channel(const Color &p_a, const Color &p_b, real_t (*p_f)(real_t, real_t)) {
	return Color(p_f(p_a.r, p_b.r), p_f(p_a.g, p_b.g), p_f(p_a.b, p_b.b), p_f(p_a.a, p_b.a));
}

Transform2D scaled_components(const Transform2D &p_t, real_t p_s, bool p_divide) {
	Transform2D r;
	for (int i = 0; i < 3; i++) {
		r.columns[i] = p_divide ? p_t.columns[i] / p_s : p_t.columns[i] * p_s;
	}
	return r;
}

Basis scaled_components(const Basis &p_b, real_t p_s, bool p_divide) {
	Basis r;
	for (int i = 0; i < 3; i++) {
		r.rows[i] = p_divide ? p_b.rows[i] / p_s : p_b.rows[i] * p_s;
	}
	return r;
}

Transform3D scaled_components(const Transform3D &p_t, real_t p_s, bool p_divide) {
	Transform3D r;
	r.basis = scaled_components(p_t.basis, p_s, p_divide);
	r.origin = p_divide ? p_t.origin / p_s : p_t.origin * p_s;
	return r;
}

// --- Addition, subtraction, multiplication, division -----------------------------

template <typename R, typename A, typename B>
struct Add {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<R, int64_t>) {
			return wrapping_add(p_a, p_b);
		} else if constexpr (is_number<A>) {
			return double(p_a) + double(p_b);
		} else if constexpr (std::is_same_v<A, Color>) {
			return per_channel(p_a, p_b, [](real_t x, real_t y) { return x + y; });
		} else {
			return p_a + p_b;
		}
	}
};

template <typename R, typename A, typename B>
struct Subtract {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<R, int64_t>) {
			return wrapping_sub(p_a, p_b);
		} else if constexpr (is_number<A>) {
			return double(p_a) - double(p_b);
		} else if constexpr (std::is_same_v<A, Color>) {
			return per_channel(p_a, p_b, [](real_t x, real_t y) { return x - y; });
		} else {
			return p_a - p_b;
		}
	}
};

template <typename R, typename A, typename B>
struct Multiply {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<R, int64_t>) {
			return wrapping_mul(p_a, p_b);
		} else if constexpr (is_number<A> && is_number<B>) {
			return double(p_a) * double(p_b);
		} else if constexpr (is_number<A>) {
			// A scalar on the left commutes.
			return Multiply<R, B, A>::compute(p_b, p_a);
		} else if constexpr (is_int_vector<A> && std::is_same_v<B, int64_t>) {
			return p_a * low32(p_b);
		} else if constexpr (is_int_vector<A> && std::is_same_v<B, double>) {
			return to_float(p_a) * real(p_b);
		} else if constexpr (std::is_same_v<A, Color> && std::is_same_v<B, Color>) {
			return per_channel(p_a, p_b, [](real_t x, real_t y) { return x * y; });
		} else if constexpr ((std::is_same_v<A, Transform2D> || std::is_same_v<A, Basis> || std::is_same_v<A, Transform3D>) && is_number<B>) {
			return scaled_components(p_a, real(p_b), false);
		} else if constexpr (is_number<B>) {
			// Float vectors, quaternions and colours by a scalar.
			return p_a * real(p_b);
		} else {
			// Same-type products: components, quaternion product, composition.
			return p_a * p_b;
		}
	}
};

template <typename R, typename A, typename B>
struct Divide {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (is_number<A>) {
			// IEEE: a zero divisor gives an infinity or NaN.
			return double(p_a) / double(p_b);
		} else if constexpr (std::is_same_v<A, Color> && std::is_same_v<B, Color>) {
			return per_channel(p_a, p_b, [](real_t x, real_t y) { return x / y; });
		} else if constexpr (std::is_same_v<A, Color>) {
			const real_t s = real(p_b);
			return Color(p_a.r / s, p_a.g / s, p_a.b / s, p_a.a / s);
		} else if constexpr (std::is_same_v<A, Quaternion>) {
			return p_a * (1.0f / real(p_b));
		} else if constexpr (std::is_same_v<A, Transform2D> || std::is_same_v<A, Basis> || std::is_same_v<A, Transform3D>) {
			return scaled_components(p_a, real(p_b), true);
		} else if constexpr (is_number<B>) {
			return p_a / real(p_b);
		} else {
			return p_a / p_b;
		}
	}
};

// --- Integer division and modulo ------------------------------------------------

template <typename B>
_FORCE_INLINE_ bool zero_divisor(const B &p_b) {
	if constexpr (std::is_same_v<B, int64_t>) {
		return p_b == 0;
	} else if constexpr (std::is_same_v<B, double>) {
		// A NaN is not zero.
		return p_b == 0.0;
	} else {
		for (int i = 0; i < int(sizeof(B) / sizeof(int32_t)); i++) {
			if (p_b[i] == 0) {
				return true;
			}
		}
		return false;
	}
}

template <typename A, typename B>
_FORCE_INLINE_ bool zero_int_divisor(const A &, const B &p_b) {
	if constexpr (is_int_vector<A> && std::is_same_v<B, int64_t>) {
		// The divisor is the INT's low 32 bits.
		return low32(p_b) == 0;
	} else {
		return zero_divisor(p_b);
	}
}

template <typename R, typename A, typename B>
struct IntDivide {
	static _FORCE_INLINE_ const char *error(const A &p_a, const B &p_b) {
		return zero_int_divisor(p_a, p_b) ? "Division by zero error" : nullptr;
	}
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t>) {
			return int_div(p_a, p_b);
		} else if constexpr (std::is_same_v<B, double>) {
			return to_float(p_a) / real(p_b);
		} else if constexpr (std::is_same_v<B, int64_t>) {
			const int32_t d = low32(p_b);
			return per_component(p_a, p_a, [d](int32_t x, int32_t) { return int_div(x, d); });
		} else {
			return per_component(p_a, p_b, [](int32_t x, int32_t y) { return int_div(x, y); });
		}
	}
};

template <typename R, typename A, typename B>
struct IntModulo {
	static _FORCE_INLINE_ const char *error(const A &p_a, const B &p_b) {
		return zero_int_divisor(p_a, p_b) ? "Modulo by zero error" : nullptr;
	}
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t>) {
			return int_mod(p_a, p_b);
		} else if constexpr (std::is_same_v<B, int64_t>) {
			const int32_t d = low32(p_b);
			return per_component(p_a, p_a, [d](int32_t x, int32_t) { return int_mod(x, d); });
		} else {
			return per_component(p_a, p_b, [](int32_t x, int32_t y) { return int_mod(x, y); });
		}
	}
};

// --- Power ------------------------------------------------------------------------

// Exact while the result fits 64 bits; beyond that (and for negative
// exponents, where the result is 0, 1, -1 or out of range) the double power
// truncated toward zero.
int64_t int_power(int64_t p_base, int64_t p_exponent) {
	if (p_exponent >= 0) {
		int64_t result = 1;
		int64_t base = p_base;
		uint64_t e = uint64_t(p_exponent);
		bool overflow = false;
		while (true) {
			if (e & 1) {
				overflow = overflow || __builtin_mul_overflow(result, base, &result);
			}
			e >>= 1;
			if (e == 0 || overflow) {
				break;
			}
			overflow = __builtin_mul_overflow(base, base, &base);
		}
		if (!overflow) {
			return result;
		}
	}
	return float_to_int<int64_t>(std::pow(double(p_base), double(p_exponent)));
}

template <typename R, typename A, typename B>
struct Power {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<R, int64_t>) {
			return int_power(p_a, p_b);
		} else {
			return std::pow(double(p_a), double(p_b));
		}
	}
};

// --- Transform application ----------------------------------------------------

Vector2 inverse_xform(const Transform2D &p_t, const Vector2 &p_v) {
	const Vector2 d = p_v - p_t.columns[2];
	return Vector2(p_t.columns[0].dot(d), p_t.columns[1].dot(d));
}

Vector3 inverse_xform(const Transform3D &p_t, const Vector3 &p_v) {
	return p_t.basis.xform_inv(p_v - p_t.origin);
}

template <typename F>
Rect2 bound_corners(const Rect2 &p_rect, F p_map) {
	const Vector2 &p = p_rect.position;
	const Vector2 &s = p_rect.size;
	Rect2 r(p_map(p), Vector2());
	r.expand_to(p_map(Vector2(p.x + s.x, p.y)));
	r.expand_to(p_map(Vector2(p.x, p.y + s.y)));
	r.expand_to(p_map(p + s));
	return r;
}

::AABB xform_aabb(const Transform3D &p_t, const ::AABB &p_box) {
	const Vector3 min = p_box.position;
	const Vector3 max = p_box.position + p_box.size;
	Vector3 new_min = p_t.origin;
	Vector3 new_max = p_t.origin;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const real_t e = p_t.basis.rows[i][j] * min[j];
			const real_t f = p_t.basis.rows[i][j] * max[j];
			new_min[i] += MIN(e, f);
			new_max[i] += MAX(e, f);
		}
	}
	return ::AABB(new_min, new_max - new_min);
}

::AABB inverse_xform_aabb(const Transform3D &p_t, const ::AABB &p_box) {
	const Vector3 p = p_box.position;
	const Vector3 s = p_box.size;
	const Vector3 corners[8] = {
		Vector3(p.x, p.y, p.z),
		Vector3(p.x, p.y, p.z + s.z),
		Vector3(p.x, p.y + s.y, p.z),
		Vector3(p.x, p.y + s.y, p.z + s.z),
		Vector3(p.x + s.x, p.y, p.z),
		Vector3(p.x + s.x, p.y, p.z + s.z),
		Vector3(p.x + s.x, p.y + s.y, p.z),
		Vector3(p.x + s.x, p.y + s.y, p.z + s.z),
	};
	::AABB r(inverse_xform(p_t, corners[0]), Vector3());
	for (int i = 1; i < 8; i++) {
		r.expand_to(inverse_xform(p_t, corners[i]));
	}
	return r;
}

Plane xform_plane(const Transform3D &p_t, const Plane &p_plane) {
	const Vector3 point = p_t.xform(p_plane.normal * p_plane.d);
	Vector3 normal = p_t.basis.inverse().transposed().xform(p_plane.normal);
	normal.normalize();
	return Plane(normal, normal.dot(point));
}

// The rotation refuses a quaternion that is not normalized and leaves the
// vector unchanged.
Vector3 rotate(const Quaternion &p_q, const Vector3 &p_v) {
	ERR_FAIL_COND_V_MSG(!p_q.is_normalized(), p_v, "The quaternion " + String(p_q) + " must be normalized.");
	return p_q.xform(p_v);
}

Vector4 xform_vector4(const Projection &p_p, const Vector4 &p_v) {
	return p_p.columns[0] * p_v.x + p_p.columns[1] * p_v.y + p_p.columns[2] * p_v.z + p_p.columns[3] * p_v.w;
}

Vector4 inverse_xform_vector4(const Projection &p_p, const Vector4 &p_v) {
	return Vector4(p_p.columns[0].dot(p_v), p_p.columns[1].dot(p_v), p_p.columns[2].dot(p_v), p_p.columns[3].dot(p_v));
}

template <typename T, typename F>
Vector<T> map_elements(const Vector<T> &p_from, F p_map) {
	Vector<T> r;
	const int64_t size = p_from.size();
	r.resize(size);
	const T *src = p_from.ptr();
	T *dst = r.ptrw();
	for (int64_t i = 0; i < size; i++) {
		dst[i] = p_map(src[i]);
	}
	return r;
}

// Transform on the left.
template <typename R, typename A, typename B>
struct Transform {
	static R compute(const A &p_t, const B &p_x) {
		if constexpr (std::is_same_v<A, Transform2D> && std::is_same_v<B, Vector2>) {
			return p_t.xform(p_x);
		} else if constexpr (std::is_same_v<A, Transform2D> && std::is_same_v<B, Rect2>) {
			return bound_corners(p_x, [&p_t](const Vector2 &p) { return p_t.xform(p); });
		} else if constexpr (std::is_same_v<A, Transform2D>) {
			return map_elements(p_x, [&p_t](const Vector2 &p) { return p_t.xform(p); });
		} else if constexpr (std::is_same_v<A, Transform3D> && std::is_same_v<B, Vector3>) {
			return p_t.xform(p_x);
		} else if constexpr (std::is_same_v<A, Transform3D> && std::is_same_v<B, Plane>) {
			return xform_plane(p_t, p_x);
		} else if constexpr (std::is_same_v<A, Transform3D> && std::is_same_v<B, ::AABB>) {
			return xform_aabb(p_t, p_x);
		} else if constexpr (std::is_same_v<A, Transform3D>) {
			return map_elements(p_x, [&p_t](const Vector3 &p) { return p_t.xform(p); });
		} else if constexpr (std::is_same_v<A, Basis>) {
			return p_t.xform(p_x);
		} else if constexpr (std::is_same_v<A, Quaternion>) {
			return rotate(p_t, p_x);
		} else {
			return xform_vector4(p_t, p_x);
		}
	}
};

// Transform on the right: the transposed basis, except for planes and
// quaternions which use the true inverse.
template <typename R, typename A, typename B>
struct InverseTransform {
	static R compute(const A &p_x, const B &p_t) {
		if constexpr (std::is_same_v<B, Transform2D> && std::is_same_v<A, Vector2>) {
			return inverse_xform(p_t, p_x);
		} else if constexpr (std::is_same_v<B, Transform2D> && std::is_same_v<A, Rect2>) {
			return bound_corners(p_x, [&p_t](const Vector2 &p) { return inverse_xform(p_t, p); });
		} else if constexpr (std::is_same_v<B, Transform2D>) {
			return map_elements(p_x, [&p_t](const Vector2 &p) { return inverse_xform(p_t, p); });
		} else if constexpr (std::is_same_v<B, Transform3D> && std::is_same_v<A, Vector3>) {
			return inverse_xform(p_t, p_x);
		} else if constexpr (std::is_same_v<B, Transform3D> && std::is_same_v<A, Plane>) {
			return xform_plane(p_t.affine_inverse(), p_x);
		} else if constexpr (std::is_same_v<B, Transform3D> && std::is_same_v<A, ::AABB>) {
			return inverse_xform_aabb(p_t, p_x);
		} else if constexpr (std::is_same_v<B, Transform3D>) {
			return map_elements(p_x, [&p_t](const Vector3 &p) { return inverse_xform(p_t, p); });
		} else if constexpr (std::is_same_v<B, Basis>) {
			return p_t.xform_inv(p_x);
		} else if constexpr (std::is_same_v<B, Quaternion>) {
			return p_t.inverse().xform(p_x);
		} else {
			return inverse_xform_vector4(p_t, p_x);
		}
	}
};

// --- Unary -------------------------------------------------------------------------

template <typename R, typename A>
struct Negate {
	static _FORCE_INLINE_ R compute(const A &p_a) {
		if constexpr (std::is_same_v<A, int64_t>) {
			return wrapping_neg(p_a);
		} else if constexpr (std::is_same_v<A, Color>) {
			return Color(1.0f - p_a.r, 1.0f - p_a.g, 1.0f - p_a.b, 1.0f - p_a.a);
		} else {
			return -p_a;
		}
	}
};

template <typename R, typename A>
struct Positive {
	static _FORCE_INLINE_ R compute(const A &p_a) { return p_a; }
};

template <typename R, typename A>
struct BitNegate {
	static _FORCE_INLINE_ R compute(const A &p_a) { return ~p_a; }
};

// --- Shifts and bitwise ---------------------------------------------------------

template <typename R, typename A, typename B>
struct ShiftLeft {
	static _FORCE_INLINE_ const char *error(const A &p_a, const B &p_b) {
		return (p_a < 0 || p_b < 0) ? "Invalid operands for bit shifting. Only positive operands are supported." : nullptr;
	}
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return shift_left(p_a, uint32_t(p_b & 63)); }
};

template <typename R, typename A, typename B>
struct ShiftRight {
	static _FORCE_INLINE_ const char *error(const A &p_a, const B &p_b) {
		return (p_a < 0 || p_b < 0) ? "Invalid operands for bit shifting. Only positive operands are supported." : nullptr;
	}
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return shift_right(p_a, uint32_t(p_b & 63)); }
};

template <typename R, typename A, typename B>
struct BitAnd {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return p_a & p_b; }
};
template <typename R, typename A, typename B>
struct BitOr {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return p_a | p_b; }
};
template <typename R, typename A, typename B>
struct BitXor {
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return p_a ^ p_b; }
};

// --- Registration helpers --------------------------------------------------------

template <template <typename, typename, typename> class Op, typename R, typename A, typename B>
void reg(Variant::Operator p_op) {
	register_op<Binary<Op, R, A, B>>(p_op, variant_type_of<A>, variant_type_of<B>);
}

template <template <typename, typename, typename> class Op, typename R, typename A, typename B>
void reg_checked(Variant::Operator p_op) {
	register_op<Checked<Op, R, A, B>>(p_op, variant_type_of<A>, variant_type_of<B>);
}

template <typename T>
void reg_unary() {
	register_op<Unary<Negate, T, T>>(Variant::OP_NEGATE, variant_type_of<T>, Variant::NIL);
	register_op<Unary<Positive, T, T>>(Variant::OP_POSITIVE, variant_type_of<T>, Variant::NIL);
}

// The four number pairs: INT with INT stays INT, any FLOAT gives FLOAT.
template <template <typename, typename, typename> class Op>
void reg_numbers(Variant::Operator p_op) {
	reg<Op, int64_t, int64_t, int64_t>(p_op);
	reg<Op, double, int64_t, double>(p_op);
	reg<Op, double, double, int64_t>(p_op);
	reg<Op, double, double, double>(p_op);
}

// A type with itself, and for the products both scalars in both orders.
template <template <typename, typename, typename> class Op, typename T>
void reg_same(Variant::Operator p_op) {
	reg<Op, T, T, T>(p_op);
}

template <typename T>
void reg_scalar_product() {
	reg<Multiply, T, T, int64_t>(Variant::OP_MULTIPLY);
	reg<Multiply, T, T, double>(Variant::OP_MULTIPLY);
	reg<Multiply, T, int64_t, T>(Variant::OP_MULTIPLY);
	reg<Multiply, T, double, T>(Variant::OP_MULTIPLY);
}

template <typename IV, typename FV>
void reg_int_vector() {
	reg<Multiply, IV, IV, int64_t>(Variant::OP_MULTIPLY);
	reg<Multiply, IV, int64_t, IV>(Variant::OP_MULTIPLY);
	reg<Multiply, FV, IV, double>(Variant::OP_MULTIPLY);
	reg<Multiply, FV, double, IV>(Variant::OP_MULTIPLY);
	reg_checked<IntDivide, IV, IV, IV>(Variant::OP_DIVIDE);
	reg_checked<IntDivide, IV, IV, int64_t>(Variant::OP_DIVIDE);
	reg_checked<IntDivide, FV, IV, double>(Variant::OP_DIVIDE);
	reg_checked<IntModulo, IV, IV, IV>(Variant::OP_MODULE);
	reg_checked<IntModulo, IV, IV, int64_t>(Variant::OP_MODULE);
}

template <typename V>
void reg_float_vector() {
	reg_scalar_product<V>();
	reg<Divide, V, V, V>(Variant::OP_DIVIDE);
	reg<Divide, V, V, int64_t>(Variant::OP_DIVIDE);
	reg<Divide, V, V, double>(Variant::OP_DIVIDE);
}

// Anything that combines with itself under +, - and *.
template <typename T>
void reg_linear() {
	reg_same<Add, T>(Variant::OP_ADD);
	reg_same<Subtract, T>(Variant::OP_SUBTRACT);
	reg_same<Multiply, T>(Variant::OP_MULTIPLY);
}

// A transform on the left applied to X, and X times the transform on the right.
template <typename T, typename X>
void reg_transform() {
	reg<Transform, X, T, X>(Variant::OP_MULTIPLY);
	reg<InverseTransform, X, X, T>(Variant::OP_MULTIPLY);
}

template <typename T>
void reg_transform_scalars() {
	reg<Multiply, T, T, int64_t>(Variant::OP_MULTIPLY);
	reg<Multiply, T, T, double>(Variant::OP_MULTIPLY);
	reg<Divide, T, T, int64_t>(Variant::OP_DIVIDE);
	reg<Divide, T, T, double>(Variant::OP_DIVIDE);
}

} // namespace
} // namespace variant_op

void register_op_math() {
	using namespace variant_op;

	// Numbers.
	reg_numbers<Add>(Variant::OP_ADD);
	reg_numbers<Subtract>(Variant::OP_SUBTRACT);
	reg_numbers<Multiply>(Variant::OP_MULTIPLY);
	reg_checked<IntDivide, int64_t, int64_t, int64_t>(Variant::OP_DIVIDE);
	reg<Divide, double, int64_t, double>(Variant::OP_DIVIDE);
	reg<Divide, double, double, int64_t>(Variant::OP_DIVIDE);
	reg<Divide, double, double, double>(Variant::OP_DIVIDE);
	reg_checked<IntModulo, int64_t, int64_t, int64_t>(Variant::OP_MODULE);
	reg_numbers<Power>(Variant::OP_POWER);

	// Vectors, quaternions and colours.
	reg_linear<Vector2>();
	reg_linear<Vector2i>();
	reg_linear<Vector3>();
	reg_linear<Vector3i>();
	reg_linear<Vector4>();
	reg_linear<Vector4i>();
	reg_linear<Quaternion>();
	reg_linear<Color>();
	reg_float_vector<Vector2>();
	reg_float_vector<Vector3>();
	reg_float_vector<Vector4>();
	reg_int_vector<Vector2i, Vector2>();
	reg_int_vector<Vector3i, Vector3>();
	reg_int_vector<Vector4i, Vector4>();
	reg_scalar_product<Quaternion>();
	reg_scalar_product<Color>();
	reg<Divide, Quaternion, Quaternion, int64_t>(Variant::OP_DIVIDE);
	reg<Divide, Quaternion, Quaternion, double>(Variant::OP_DIVIDE);
	reg<Divide, Color, Color, Color>(Variant::OP_DIVIDE);
	reg<Divide, Color, Color, int64_t>(Variant::OP_DIVIDE);
	reg<Divide, Color, Color, double>(Variant::OP_DIVIDE);

	// Matrices: scalars on the right only, products with themselves.
	reg_transform_scalars<Transform2D>();
	reg_transform_scalars<Basis>();
	reg_transform_scalars<Transform3D>();
	reg_same<Multiply, Transform2D>(Variant::OP_MULTIPLY);
	reg_same<Multiply, Transform3D>(Variant::OP_MULTIPLY);
	reg_same<Multiply, Basis>(Variant::OP_MULTIPLY);
	reg_same<Multiply, Projection>(Variant::OP_MULTIPLY);

	// Transform application.
	reg_transform<Transform2D, Vector2>();
	reg_transform<Transform2D, Rect2>();
	reg_transform<Transform2D, PackedVector2Array>();
	reg_transform<Transform3D, Vector3>();
	reg_transform<Transform3D, Plane>();
	reg_transform<Transform3D, ::AABB>();
	reg_transform<Transform3D, PackedVector3Array>();
	reg_transform<Basis, Vector3>();
	reg_transform<Quaternion, Vector3>();
	reg_transform<Projection, Vector4>();

	// Negation and plus.
	reg_unary<int64_t>();
	reg_unary<double>();
	reg_unary<Vector2>();
	reg_unary<Vector2i>();
	reg_unary<Vector3>();
	reg_unary<Vector3i>();
	reg_unary<Vector4>();
	reg_unary<Vector4i>();
	reg_unary<Plane>();
	reg_unary<Quaternion>();
	reg_unary<Color>();

	// Bits.
	reg_checked<ShiftLeft, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_LEFT);
	reg_checked<ShiftRight, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_RIGHT);
	reg<BitAnd, int64_t, int64_t, int64_t>(Variant::OP_BIT_AND);
	reg<BitOr, int64_t, int64_t, int64_t>(Variant::OP_BIT_OR);
	reg<BitXor, int64_t, int64_t, int64_t>(Variant::OP_BIT_XOR);
	register_op<Unary<BitNegate, int64_t, int64_t>>(Variant::OP_BIT_NEGATE, Variant::INT, Variant::NIL);
}
