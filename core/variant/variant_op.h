// The operator table: for each (operator, left type, right type) the result
// type and three evaluator forms of one evaluator set. Filled once by
// register_operator_table at start-up (Variant::register_tables), read
// without locks afterwards; an empty cell means the combination is invalid
// (operands are never converted).
//
// Evaluator sets are class templates per operator family, instantiated per
// type triple (R = result, A = left, B = right) and exposing:
//   evaluate(const Variant &, const Variant &, Variant *, bool &)  generic
//   validated_evaluate(const Variant *, const Variant *, Variant *) validated
//   ptr_evaluate(const void *, const void *, void *)                pointer
// The generic form is the only one that checks (division by zero, negative
// shift counts ...); the other two must still never trap, so they use the
// defined results below.
//
// Defined results where C++ leaves the operation undefined (the same in every
// form and family):
// - integer +, -, *, unary - wrap in two's complement (64 bits for INT,
//   32 bits per component for the int vectors);
// - x / 0 gives 0 and x % 0 gives 0 (only the unchecked forms see this);
//   MIN / -1 gives MIN and MIN % -1 gives 0;
// - shift counts are taken modulo 64, shifts work on the unsigned bits and a
//   right shift keeps the sign;
// - a double that does not fit the target integer (or is NaN) becomes the
//   target's minimum (float_to_int).
#pragma once

#include "core/variant/variant_internal.h"

typedef void (*VariantEvaluatorFunction)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);

// Writes one cell; each cell is written at most once.
void register_operator_entry(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return, VariantEvaluatorFunction p_evaluate, Variant::ValidatedOperatorEvaluator p_validated, Variant::PTROperatorEvaluator p_ptr);

template <typename E>
void register_op(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right) {
	register_operator_entry(p_op, p_left, p_right, E::get_return_type(), &E::evaluate, &E::validated_evaluate, &E::ptr_evaluate);
}

// Start-up and shutdown; the release leaves the table filled.
void register_operator_table();
void release_operator_table();

// Families, each registering its part of the table (variant_op_*.cpp).
void register_op_compare();
void register_op_math();
void register_op_logic();
void register_op_containers();

namespace variant_op {

using VI = VariantInternal;

// Integer helpers that never trap (see the header comment).
template <typename T>
_FORCE_INLINE_ T int_div(T p_a, T p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return wrapping_neg(p_a);
	}
	return p_a / p_b;
}

template <typename T>
_FORCE_INLINE_ T int_mod(T p_a, T p_b) {
	if (p_b == 0 || p_b == -1) {
		return 0;
	}
	return p_a % p_b;
}

// An operation without a failure case: Op<R, A, B>::compute(a, b) -> R.
template <template <typename, typename, typename> class Op, typename R, typename A, typename B>
class Binary {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const R result = Op<R, A, B>::compute(*VI::get<A>(&p_left), *VI::get<B>(&p_right));
		VI::set_result<R>(*r_ret, result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VI::get<R>(r_ret) = Op<R, A, B>::compute(*VI::get<A>(p_left), *VI::get<B>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = Op<R, A, B>::compute(*static_cast<const A *>(p_left), *static_cast<const B *>(p_right));
	}
	static Variant::Type get_return_type() { return variant_type_of<R>; }
};

// An operation on the left operand alone (the right one is NIL, never read).
template <template <typename, typename> class Op, typename R, typename A>
class Unary {
public:
	static void evaluate(const Variant &p_left, const Variant &, Variant *r_ret, bool &r_valid) {
		const R result = Op<R, A>::compute(*VI::get<A>(&p_left));
		VI::set_result<R>(*r_ret, result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
		*VI::get<R>(r_ret) = Op<R, A>::compute(*VI::get<A>(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
		*static_cast<R *>(r_ret) = Op<R, A>::compute(*static_cast<const A *>(p_left));
	}
	static Variant::Type get_return_type() { return variant_type_of<R>; }
};

// An operation that the generic form checks first: Op<R, A, B>::error(a, b)
// gives the failure text or null. The failure leaves a STRING result.
template <template <typename, typename, typename> class Op, typename R, typename A, typename B>
class Checked {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const A &a = *VI::get<A>(&p_left);
		const B &b = *VI::get<B>(&p_right);
		const char *error = Op<R, A, B>::error(a, b);
		if (error) {
			*r_ret = Variant(error);
			r_valid = false;
			return;
		}
		*r_ret = Variant(Op<R, A, B>::compute(a, b));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VI::get<R>(r_ret) = Op<R, A, B>::compute(*VI::get<A>(p_left), *VI::get<B>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = Op<R, A, B>::compute(*static_cast<const A *>(p_left), *static_cast<const B *>(p_right));
	}
	static Variant::Type get_return_type() { return variant_type_of<R>; }
};

// A constant answer that reads no operand.
template <bool V>
class Constant {
public:
	static void evaluate(const Variant &, const Variant &, Variant *r_ret, bool &r_valid) {
		VI::set_result<bool>(*r_ret, V);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) { *VI::get<bool>(r_ret) = V; }
	static void ptr_evaluate(const void *, const void *, void *r_ret) { *static_cast<bool *>(r_ret) = V; }
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

} // namespace variant_op
