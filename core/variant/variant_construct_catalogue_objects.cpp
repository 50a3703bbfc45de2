// Second half of the constructor catalogue: Color, names and paths, RID,
// Object, Callable, Signal, the containers and the packed arrays, in that
// order after the first half (variant_construct_catalogue.cpp).
#include "core/variant/variant_construct.h"

using namespace variant_construct_catalogue;

void register_object_and_container_constructors() {
	add_copy_forms<Color>();
	Variant::add_constructor<ConvertingConstructor<Color, Color, double>>(names("from", "alpha"));
	Variant::add_constructor<ConvertingConstructor<Color, double, double, double>>(names("r", "g", "b"));
	Variant::add_constructor<ConvertingConstructor<Color, double, double, double, double>>(names("r", "g", "b", "a"));
	Variant::add_constructor<ConvertingConstructor<Color, String>>(names("code"));
	Variant::add_constructor<ConvertingConstructor<Color, String, double>>(names("code", "alpha"));

	add_copy_forms<StringName>();
	Variant::add_constructor<ConvertingConstructor<StringName, String>>(names("from"));

	add_copy_forms<NodePath>();
	Variant::add_constructor<ConvertingConstructor<NodePath, String>>(names("from"));

	add_copy_forms<::RID>();

	Variant::add_constructor<ObjectDefaultConstructor>(names());
	Variant::add_constructor<ObjectFromObjectConstructor>(names("from"));
	Variant::add_constructor<ObjectFromNilConstructor>(names("from"));

	add_copy_forms<Callable>();
	Variant::add_constructor<CallableFromMethodConstructor>(names("object", "method"));

	add_copy_forms<Signal>();
	Variant::add_constructor<SignalFromObjectConstructor>(names("object", "signal"));

	add_copy_forms<Dictionary>();
	Variant::add_constructor<TypedDictionaryConstructor>(names("base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script"));

	add_copy_forms<Array>();
	Variant::add_constructor<TypedArrayConstructor>(names("base", "type", "class_name", "script"));
	Variant::add_constructor<ArrayFromPackedConstructor<uint8_t>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<int32_t>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<int64_t>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<float>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<double>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<String>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<Vector2>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<Vector3>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<Color>>(names("from"));
	Variant::add_constructor<ArrayFromPackedConstructor<Vector4>>(names("from"));

	add_packed_forms<uint8_t>();
	add_packed_forms<int32_t>();
	add_packed_forms<int64_t>();
	add_packed_forms<float>();
	add_packed_forms<double>();
	add_packed_forms<String>();
	add_packed_forms<Vector2>();
	add_packed_forms<Vector3>();
	add_packed_forms<Color>();
	add_packed_forms<Vector4>();
}
