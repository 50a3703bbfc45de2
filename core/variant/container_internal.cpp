// Helpers shared by the Array and Dictionary sources.
#include "core/variant/container_internal.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace container_internal {

bool string_tolerant_equal(const Variant &p_element, const Variant &p_value) {
	return Variant::string_like_equal(p_element, p_value);
}

Variant duplicate_element(const Variant &p_value, bool p_deep, int p_deep_subresources_mode, int p_recursion_count) {
	switch (p_value.get_type()) {
		case Variant::ARRAY:
			return Array(p_value).recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case Variant::DICTIONARY:
			return Dictionary(p_value).recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray(p_value);
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_value);
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(p_value);
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_value);
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_value);
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray(p_value);
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_value);
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_value);
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_value);
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(p_value);
		default:
			// Objects are shared; resources are not duplicated here.
			return p_value;
	}
}

String type_name(Variant::Type p_type) {
	return Variant::get_type_name(p_type);
}

} // namespace container_internal
