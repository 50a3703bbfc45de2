// The catalogue of built-in constructors: every type's list in its fixed
// order with its argument names. The order is the order of choice of
// Variant::construct (first fit), so entries are never reordered. The
// catalogue is split over two sources (numbers and math types here, the
// rest in variant_construct_catalogue_objects.cpp) to build in parallel.
#include "core/variant/variant_construct.h"

using namespace variant_construct_catalogue;

void clear_constructors();
void register_object_and_container_constructors();

void Variant::register_constructors() {
	clear_constructors();

	Variant::add_constructor<NilDefaultConstructor>(names());
	Variant::add_constructor<NilFromNilConstructor>(names("from"));

	add_copy_forms<bool>();
	Variant::add_constructor<ConvertingConstructor<bool, int64_t>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<bool, double>>(names("from"));

	add_copy_forms<int64_t>();
	Variant::add_constructor<ConvertingConstructor<int64_t, double>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<int64_t, bool>>(names("from"));
	Variant::add_constructor<NumberFromStringConstructor<int64_t>>(names("from"));

	add_copy_forms<double>();
	Variant::add_constructor<ConvertingConstructor<double, int64_t>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<double, bool>>(names("from"));
	Variant::add_constructor<NumberFromStringConstructor<double>>(names("from"));

	add_copy_forms<String>();
	Variant::add_constructor<ConvertingConstructor<String, StringName>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<String, NodePath>>(names("from"));

	add_copy_forms<Vector2>();
	Variant::add_constructor<ConvertingConstructor<Vector2, Vector2i>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Vector2, double, double>>(names("x", "y"));

	add_copy_forms<Vector2i>();
	Variant::add_constructor<ConvertingConstructor<Vector2i, Vector2>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Vector2i, int64_t, int64_t>>(names("x", "y"));

	add_copy_forms<Rect2>();
	Variant::add_constructor<ConvertingConstructor<Rect2, Rect2i>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Rect2, Vector2, Vector2>>(names("position", "size"));
	Variant::add_constructor<ConvertingConstructor<Rect2, double, double, double, double>>(names("x", "y", "width", "height"));

	add_copy_forms<Rect2i>();
	Variant::add_constructor<ConvertingConstructor<Rect2i, Rect2>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Rect2i, Vector2i, Vector2i>>(names("position", "size"));
	Variant::add_constructor<ConvertingConstructor<Rect2i, int64_t, int64_t, int64_t, int64_t>>(names("x", "y", "width", "height"));

	add_copy_forms<Vector3>();
	Variant::add_constructor<ConvertingConstructor<Vector3, Vector3i>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Vector3, double, double, double>>(names("x", "y", "z"));

	add_copy_forms<Vector3i>();
	Variant::add_constructor<ConvertingConstructor<Vector3i, Vector3>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Vector3i, int64_t, int64_t, int64_t>>(names("x", "y", "z"));

	add_copy_forms<Vector4>();
	Variant::add_constructor<ConvertingConstructor<Vector4, Vector4i>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Vector4, double, double, double, double>>(names("x", "y", "z", "w"));

	add_copy_forms<Vector4i>();
	Variant::add_constructor<ConvertingConstructor<Vector4i, Vector4>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Vector4i, int64_t, int64_t, int64_t, int64_t>>(names("x", "y", "z", "w"));

	add_copy_forms<Transform2D>();
	Variant::add_constructor<ConvertingConstructor<Transform2D, double, Vector2>>(names("rotation", "position"));
	Variant::add_constructor<ConvertingConstructor<Transform2D, double, Vector2, double, Vector2>>(names("rotation", "scale", "skew", "position"));
	Variant::add_constructor<ConvertingConstructor<Transform2D, Vector2, Vector2, Vector2>>(names("x_axis", "y_axis", "origin"));

	add_copy_forms<Plane>();
	Variant::add_constructor<ConvertingConstructor<Plane, Vector3>>(names("normal"));
	Variant::add_constructor<ConvertingConstructor<Plane, Vector3, double>>(names("normal", "d"));
	Variant::add_constructor<ConvertingConstructor<Plane, Vector3, Vector3>>(names("normal", "point"));
	Variant::add_constructor<ConvertingConstructor<Plane, Vector3, Vector3, Vector3>>(names("point1", "point2", "point3"));
	Variant::add_constructor<ConvertingConstructor<Plane, double, double, double, double>>(names("a", "b", "c", "d"));

	add_copy_forms<Quaternion>();
	Variant::add_constructor<ConvertingConstructor<Quaternion, Basis>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Quaternion, Vector3, double>>(names("axis", "angle"));
	Variant::add_constructor<ConvertingConstructor<Quaternion, Vector3, Vector3>>(names("arc_from", "arc_to"));
	Variant::add_constructor<ConvertingConstructor<Quaternion, double, double, double, double>>(names("x", "y", "z", "w"));

	add_copy_forms<::AABB>();
	Variant::add_constructor<ConvertingConstructor<::AABB, Vector3, Vector3>>(names("position", "size"));

	add_copy_forms<Basis>();
	Variant::add_constructor<ConvertingConstructor<Basis, Quaternion>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Basis, Vector3, double>>(names("axis", "angle"));
	Variant::add_constructor<ConvertingConstructor<Basis, Vector3, Vector3, Vector3>>(names("x_axis", "y_axis", "z_axis"));

	add_copy_forms<Transform3D>();
	Variant::add_constructor<ConvertingConstructor<Transform3D, Basis, Vector3>>(names("basis", "origin"));
	Variant::add_constructor<ConvertingConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>(names("x_axis", "y_axis", "z_axis", "origin"));
	Variant::add_constructor<ConvertingConstructor<Transform3D, Projection>>(names("from"));

	add_copy_forms<Projection>();
	Variant::add_constructor<ConvertingConstructor<Projection, Transform3D>>(names("from"));
	Variant::add_constructor<ConvertingConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>(names("x_axis", "y_axis", "z_axis", "w_axis"));

	register_object_and_container_constructors();
}
