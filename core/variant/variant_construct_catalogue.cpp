// The catalogue of built-in constructors: every type's list in its fixed
// order with its argument names. The order is the order of choice of
// Variant::construct (first fit), so entries are never reordered.
#include "core/variant/variant_construct.h"

namespace {

Vector<String> names() {
	return Vector<String>();
}

template <typename... N>
Vector<String> names(const char *p_first, N... p_rest) {
	return Vector<String>({ String(p_first), String(p_rest)... });
}

template <typename T>
void add_copy_forms() {
	Variant::add_constructor<DefaultValueConstructor<T>>(names());
	Variant::add_constructor<ConvertingConstructor<T, T>>(names("from"));
}

template <typename E>
void add_packed_forms() {
	add_copy_forms<Vector<E>>();
	Variant::add_constructor<PackedFromArrayConstructor<E>>(names("from"));
}

} // namespace

void clear_constructors();

void Variant::register_constructors() {
	clear_constructors();

	add_constructor<NilDefaultConstructor>(names());
	add_constructor<NilFromNilConstructor>(names("from"));

	add_copy_forms<bool>();
	add_constructor<ConvertingConstructor<bool, int64_t>>(names("from"));
	add_constructor<ConvertingConstructor<bool, double>>(names("from"));

	add_copy_forms<int64_t>();
	add_constructor<ConvertingConstructor<int64_t, double>>(names("from"));
	add_constructor<ConvertingConstructor<int64_t, bool>>(names("from"));
	add_constructor<NumberFromStringConstructor<int64_t>>(names("from"));

	add_copy_forms<double>();
	add_constructor<ConvertingConstructor<double, int64_t>>(names("from"));
	add_constructor<ConvertingConstructor<double, bool>>(names("from"));
	add_constructor<NumberFromStringConstructor<double>>(names("from"));

	add_copy_forms<String>();
	add_constructor<ConvertingConstructor<String, StringName>>(names("from"));
	add_constructor<ConvertingConstructor<String, NodePath>>(names("from"));

	add_copy_forms<Vector2>();
	add_constructor<ConvertingConstructor<Vector2, Vector2i>>(names("from"));
	add_constructor<ConvertingConstructor<Vector2, double, double>>(names("x", "y"));

	add_copy_forms<Vector2i>();
	add_constructor<ConvertingConstructor<Vector2i, Vector2>>(names("from"));
	add_constructor<ConvertingConstructor<Vector2i, int64_t, int64_t>>(names("x", "y"));

	add_copy_forms<Rect2>();
	add_constructor<ConvertingConstructor<Rect2, Rect2i>>(names("from"));
	add_constructor<ConvertingConstructor<Rect2, Vector2, Vector2>>(names("position", "size"));
	add_constructor<ConvertingConstructor<Rect2, double, double, double, double>>(names("x", "y", "width", "height"));

	add_copy_forms<Rect2i>();
	add_constructor<ConvertingConstructor<Rect2i, Rect2>>(names("from"));
	add_constructor<ConvertingConstructor<Rect2i, Vector2i, Vector2i>>(names("position", "size"));
	add_constructor<ConvertingConstructor<Rect2i, int64_t, int64_t, int64_t, int64_t>>(names("x", "y", "width", "height"));

	add_copy_forms<Vector3>();
	add_constructor<ConvertingConstructor<Vector3, Vector3i>>(names("from"));
	add_constructor<ConvertingConstructor<Vector3, double, double, double>>(names("x", "y", "z"));

	add_copy_forms<Vector3i>();
	add_constructor<ConvertingConstructor<Vector3i, Vector3>>(names("from"));
	add_constructor<ConvertingConstructor<Vector3i, int64_t, int64_t, int64_t>>(names("x", "y", "z"));

	add_copy_forms<Vector4>();
	add_constructor<ConvertingConstructor<Vector4, Vector4i>>(names("from"));
	add_constructor<ConvertingConstructor<Vector4, double, double, double, double>>(names("x", "y", "z", "w"));

	add_copy_forms<Vector4i>();
	add_constructor<ConvertingConstructor<Vector4i, Vector4>>(names("from"));
	add_constructor<ConvertingConstructor<Vector4i, int64_t, int64_t, int64_t, int64_t>>(names("x", "y", "z", "w"));

	add_copy_forms<Transform2D>();
	add_constructor<ConvertingConstructor<Transform2D, double, Vector2>>(names("rotation", "position"));
	add_constructor<ConvertingConstructor<Transform2D, double, Vector2, double, Vector2>>(names("rotation", "scale", "skew", "position"));
	add_constructor<ConvertingConstructor<Transform2D, Vector2, Vector2, Vector2>>(names("x_axis", "y_axis", "origin"));

	add_copy_forms<Plane>();
	add_constructor<ConvertingConstructor<Plane, Vector3>>(names("normal"));
	add_constructor<ConvertingConstructor<Plane, Vector3, double>>(names("normal", "d"));
	add_constructor<ConvertingConstructor<Plane, Vector3, Vector3>>(names("normal", "point"));
	add_constructor<ConvertingConstructor<Plane, Vector3, Vector3, Vector3>>(names("point1", "point2", "point3"));
	add_constructor<ConvertingConstructor<Plane, double, double, double, double>>(names("a", "b", "c", "d"));

	add_copy_forms<Quaternion>();
	add_constructor<ConvertingConstructor<Quaternion, Basis>>(names("from"));
	add_constructor<ConvertingConstructor<Quaternion, Vector3, double>>(names("axis", "angle"));
	add_constructor<ConvertingConstructor<Quaternion, Vector3, Vector3>>(names("arc_from", "arc_to"));
	add_constructor<ConvertingConstructor<Quaternion, double, double, double, double>>(names("x", "y", "z", "w"));

	add_copy_forms<::AABB>();
	add_constructor<ConvertingConstructor<::AABB, Vector3, Vector3>>(names("position", "size"));

	add_copy_forms<Basis>();
	add_constructor<ConvertingConstructor<Basis, Quaternion>>(names("from"));
	add_constructor<ConvertingConstructor<Basis, Vector3, double>>(names("axis", "angle"));
	add_constructor<ConvertingConstructor<Basis, Vector3, Vector3, Vector3>>(names("x_axis", "y_axis", "z_axis"));

	add_copy_forms<Transform3D>();
	add_constructor<ConvertingConstructor<Transform3D, Basis, Vector3>>(names("basis", "origin"));
	add_constructor<ConvertingConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>(names("x_axis", "y_axis", "z_axis", "origin"));
	add_constructor<ConvertingConstructor<Transform3D, Projection>>(names("from"));

	add_copy_forms<Projection>();
	add_constructor<ConvertingConstructor<Projection, Transform3D>>(names("from"));
	add_constructor<ConvertingConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>(names("x_axis", "y_axis", "z_axis", "w_axis"));

	add_copy_forms<Color>();
	add_constructor<ConvertingConstructor<Color, Color, double>>(names("from", "alpha"));
	add_constructor<ConvertingConstructor<Color, double, double, double>>(names("r", "g", "b"));
	add_constructor<ConvertingConstructor<Color, double, double, double, double>>(names("r", "g", "b", "a"));
	add_constructor<ConvertingConstructor<Color, String>>(names("code"));
	add_constructor<ConvertingConstructor<Color, String, double>>(names("code", "alpha"));

	add_copy_forms<StringName>();
	add_constructor<ConvertingConstructor<StringName, String>>(names("from"));

	add_copy_forms<NodePath>();
	add_constructor<ConvertingConstructor<NodePath, String>>(names("from"));

	add_copy_forms<::RID>();

	add_constructor<ObjectDefaultConstructor>(names());
	add_constructor<ObjectFromObjectConstructor>(names("from"));
	add_constructor<ObjectFromNilConstructor>(names("from"));

	add_copy_forms<Callable>();
	add_constructor<CallableFromMethodConstructor>(names("object", "method"));

	add_copy_forms<Signal>();
	add_constructor<SignalFromObjectConstructor>(names("object", "signal"));

	add_copy_forms<Dictionary>();
	add_constructor<TypedDictionaryConstructor>(names("base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script"));

	add_copy_forms<Array>();
	add_constructor<TypedArrayConstructor>(names("base", "type", "class_name", "script"));
	add_constructor<ArrayFromPackedConstructor<uint8_t>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<int32_t>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<int64_t>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<float>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<double>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<String>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<Vector2>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<Vector3>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<Color>>(names("from"));
	add_constructor<ArrayFromPackedConstructor<Vector4>>(names("from"));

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
