// Helpers shared by the Array and Dictionary sources.
#include "core/variant/container_internal.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace container_internal {

bool string_tolerant_equal(const Variant &p_element, const Variant &p_value) {
	return Variant::string_like_equal(p_element, p_value);
}

Variant duplicate_element(const Variant &p_value, bool p_deep, int p_deep_subresources_mode, int p_recursion_count) {
	return p_value.recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
}

String type_name(Variant::Type p_type) {
	return Variant::get_type_name(p_type);
}

} // namespace container_internal
