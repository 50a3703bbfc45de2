#include "core/variant/variant_destruct.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

Variant::PTRDestructor type_destructors[Variant::VARIANT_MAX] = {};

template <typename T>
void destruct(void *p_base) {
	static_cast<T *>(p_base)->~T();
}

} // namespace

void register_destructor_table() {
	type_destructors[Variant::STRING] = destruct<String>;
	// StringName's destructor itself does nothing once the name table is down.
	type_destructors[Variant::STRING_NAME] = destruct<StringName>;
	type_destructors[Variant::NODE_PATH] = destruct<NodePath>;
	type_destructors[Variant::CALLABLE] = destruct<Callable>;
	type_destructors[Variant::SIGNAL] = destruct<Signal>;
	type_destructors[Variant::DICTIONARY] = destruct<Dictionary>;
	type_destructors[Variant::ARRAY] = destruct<Array>;
	type_destructors[Variant::PACKED_BYTE_ARRAY] = destruct<PackedByteArray>;
	type_destructors[Variant::PACKED_INT32_ARRAY] = destruct<PackedInt32Array>;
	type_destructors[Variant::PACKED_INT64_ARRAY] = destruct<PackedInt64Array>;
	type_destructors[Variant::PACKED_FLOAT32_ARRAY] = destruct<PackedFloat32Array>;
	type_destructors[Variant::PACKED_FLOAT64_ARRAY] = destruct<PackedFloat64Array>;
	type_destructors[Variant::PACKED_STRING_ARRAY] = destruct<PackedStringArray>;
	type_destructors[Variant::PACKED_VECTOR2_ARRAY] = destruct<PackedVector2Array>;
	type_destructors[Variant::PACKED_VECTOR3_ARRAY] = destruct<PackedVector3Array>;
	type_destructors[Variant::PACKED_COLOR_ARRAY] = destruct<PackedColorArray>;
	type_destructors[Variant::PACKED_VECTOR4_ARRAY] = destruct<PackedVector4Array>;
}

void release_destructor_table() {
}

// The index check also refuses negative codes.
Variant::PTRDestructor Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return type_destructors[p_type];
}

bool Variant::has_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return type_destructors[p_type] != nullptr;
}
