// Helpers shared by the Array and Dictionary sources: the value order they
// sort and search by, and the copy of one element in a duplication.
#pragma once

#include "core/variant/variant.h"

namespace container_internal {

// The truth of p_a < p_b through the operator table; false when the table has
// no less-than for the pair. (Defined with the Array ordering.)
bool variant_less(const Variant &p_a, const Variant &p_b);
// The same for p_op (OP_LESS or OP_GREATER); r_valid is false when the
// operator table has no entry for the pair.
bool variant_compare(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool &r_valid);

// Element equality of the searches: the semantic comparison, or a String and
// a StringName with the same text.
bool string_tolerant_equal(const Variant &p_element, const Variant &p_value);

// One element of a duplication: containers are duplicated (deeply when
// p_deep), packed arrays get a record of their own, everything else is a
// plain copy (objects shared).
Variant duplicate_element(const Variant &p_value, bool p_deep, int p_deep_subresources_mode, int p_recursion_count);

// "Nil", "int", ... or "Object" for a type code.
String type_name(Variant::Type p_type);

} // namespace container_internal
