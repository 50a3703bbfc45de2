// Stands in for core/variant/variant_op (the operator table) until it is
// built: Variant::evaluate for the comparison operators on numbers (int and
// float mixed), nil with nil, bools, Strings and StringNames (by text) and Arrays (element
// order). Every other combination is invalid, as an unregistered one is.
// Tests that sort, search or take extremes call variant_op_stand_in_link() so
// that the linker takes this file.
#include "tests/support/variant_op_stand_in.h"

#include "core/variant/array.h"
#include "core/variant/variant.h"

namespace {

bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

bool is_text(Variant::Type p_type) {
	return p_type == Variant::STRING || p_type == Variant::STRING_NAME;
}

// -1, 0, 1; r_valid false when the pair has no order.
int compare(const Variant &p_a, const Variant &p_b, bool &r_valid) {
	r_valid = true;
	const Variant::Type ta = p_a.get_type();
	const Variant::Type tb = p_b.get_type();
	if (ta == Variant::NIL && tb == Variant::NIL) {
		return 0;
	}
	if (is_number(ta) && is_number(tb)) {
		if (ta == Variant::INT && tb == Variant::INT) {
			const int64_t a = p_a;
			const int64_t b = p_b;
			return a < b ? -1 : (b < a ? 1 : 0);
		}
		const double a = p_a;
		const double b = p_b;
		return a < b ? -1 : (b < a ? 1 : 0);
	}
	if (ta == Variant::BOOL && tb == Variant::BOOL) {
		const bool a = p_a;
		const bool b = p_b;
		return int(a) - int(b);
	}
	if (is_text(ta) && is_text(tb)) {
		const String a = p_a;
		const String b = p_b;
		return a < b ? -1 : (b < a ? 1 : 0);
	}
	if (ta == Variant::ARRAY && tb == Variant::ARRAY) {
		const Array a = p_a;
		const Array b = p_b;
		return a < b ? -1 : (b < a ? 1 : 0);
	}
	r_valid = false;
	return 0;
}

} // namespace

void variant_op_stand_in_link() {}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	r_ret = Variant();
	bool valid = false;
	const int c = compare(p_a, p_b, valid);
	r_valid = false;
	if (!valid) {
		return;
	}
	switch (p_op) {
		case OP_EQUAL:
			r_ret = c == 0;
			break;
		case OP_NOT_EQUAL:
			r_ret = c != 0;
			break;
		case OP_LESS:
			r_ret = c < 0;
			break;
		case OP_LESS_EQUAL:
			r_ret = c <= 0;
			break;
		case OP_GREATER:
			r_ret = c > 0;
			break;
		case OP_GREATER_EQUAL:
			r_ret = c >= 0;
			break;
		default:
			return;
	}
	r_valid = true;
}
