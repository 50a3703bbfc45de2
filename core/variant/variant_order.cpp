// The equality and order of Variants through the operator table, and the
// order that treats String and StringName alike.
#include "core/variant/variant.h"

namespace {

bool evaluate_truth(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

} // namespace

bool Variant::operator==(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	return evaluate_truth(OP_EQUAL, *this, p_variant);
}

bool Variant::operator!=(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return true;
	}
	return evaluate_truth(OP_NOT_EQUAL, *this, p_variant);
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	return evaluate_truth(OP_LESS, *this, p_variant);
}

bool Variant::string_like_less(const Variant &p_a, const Variant &p_b) {
	if (p_a.is_string() && p_b.is_string()) {
		const String a = p_a.type == STRING ? *p_a._payload<String>() : String(*p_a._payload<StringName>());
		const String b = p_b.type == STRING ? *p_b._payload<String>() : String(*p_b._payload<StringName>());
		const int64_t na = a.length();
		const int64_t nb = b.length();
		const char32_t *ca = a.ptr();
		const char32_t *cb = b.ptr();
		for (int64_t i = 0; i < na && i < nb; i++) {
			if (ca[i] != cb[i]) {
				return ca[i] < cb[i];
			}
		}
		return na < nb;
	}
	return p_a < p_b;
}
