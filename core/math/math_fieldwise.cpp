#include "core/math/math_fieldwise.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

namespace {

// Copies component i (the index of the first name equal to p_field) of the
// source into the target's copy; p_component maps an index to the scalar.
template <typename T, typename C, size_t N>
Variant assign(const Variant &p_target, const Variant &p_source, const String &p_field, const char *const (&p_names)[N], C *(*p_component)(T &, int)) {
	T target = p_target;
	T source = p_source;
	for (size_t i = 0; i < N; i++) {
		if (p_field == p_names[i]) {
			*p_component(target, int(i)) = *p_component(source, int(i));
			break;
		}
	}
	return Variant(target);
}

constexpr const char *XY[] = { "x", "y" };
constexpr const char *XYZ[] = { "x", "y", "z" };
constexpr const char *XYZW[] = { "x", "y", "z", "w" };
constexpr const char *RECT[] = { "x", "y", "w", "h" };
constexpr const char *TRANSFORM_2D[] = { "xx", "xy", "yx", "yy", "ox", "oy" };
constexpr const char *PLANE[] = { "x", "y", "z", "d" };
constexpr const char *BOX[] = { "px", "py", "pz", "sx", "sy", "sz" };
constexpr const char *BASIS[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz" };
constexpr const char *TRANSFORM_3D[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz", "xo", "yo", "zo" };
constexpr const char *PROJECTION[] = { "xx", "xy", "xz", "xw", "yx", "yy", "yz", "yw", "zx", "zy", "zz", "zw", "xo", "yo", "zo", "wo" };

template <typename V, typename C>
C *coordinate(V &p_v, int p_i) {
	return &p_v[p_i];
}

} // namespace

Variant fieldwise_assign(const Variant &p_target, const Variant &p_source, const String &p_field) {
	ERR_FAIL_COND_V(p_target.get_type() != p_source.get_type(), p_target);

	switch (p_target.get_type()) {
		case Variant::VECTOR2:
			return assign<Vector2, real_t>(p_target, p_source, p_field, XY, coordinate<Vector2, real_t>);
		case Variant::VECTOR2I:
			return assign<Vector2i, int32_t>(p_target, p_source, p_field, XY, coordinate<Vector2i, int32_t>);
		case Variant::RECT2:
			return assign<Rect2, real_t>(p_target, p_source, p_field, RECT, [](Rect2 &r, int i) {
				return i < 2 ? &r.position[i] : &r.size[i - 2];
			});
		case Variant::RECT2I:
			return assign<Rect2i, int32_t>(p_target, p_source, p_field, RECT, [](Rect2i &r, int i) {
				return i < 2 ? &r.position[i] : &r.size[i - 2];
			});
		case Variant::VECTOR3:
			return assign<Vector3, real_t>(p_target, p_source, p_field, XYZ, coordinate<Vector3, real_t>);
		case Variant::VECTOR3I:
			return assign<Vector3i, int32_t>(p_target, p_source, p_field, XYZ, coordinate<Vector3i, int32_t>);
		case Variant::TRANSFORM2D:
			return assign<Transform2D, real_t>(p_target, p_source, p_field, TRANSFORM_2D, [](Transform2D &t, int i) {
				return &t.columns[i / 2][i % 2];
			});
		case Variant::VECTOR4:
			return assign<Vector4, real_t>(p_target, p_source, p_field, XYZW, coordinate<Vector4, real_t>);
		case Variant::VECTOR4I:
			return assign<Vector4i, int32_t>(p_target, p_source, p_field, XYZW, coordinate<Vector4i, int32_t>);
		case Variant::PLANE:
			return assign<Plane, real_t>(p_target, p_source, p_field, PLANE, [](Plane &p, int i) {
				return i < 3 ? &p.normal[i] : &p.d;
			});
		case Variant::QUATERNION:
			return assign<Quaternion, real_t>(p_target, p_source, p_field, XYZW, coordinate<Quaternion, real_t>);
		case Variant::AABB:
			return assign<AABB, real_t>(p_target, p_source, p_field, BOX, [](AABB &b, int i) {
				return i < 3 ? &b.position[i] : &b.size[i - 3];
			});
		case Variant::BASIS:
			return assign<Basis, real_t>(p_target, p_source, p_field, BASIS, [](Basis &b, int i) {
				return &b.rows[i / 3][i % 3];
			});
		case Variant::TRANSFORM3D:
			return assign<Transform3D, real_t>(p_target, p_source, p_field, TRANSFORM_3D, [](Transform3D &t, int i) {
				return i < 9 ? &t.basis.rows[i / 3][i % 3] : &t.origin[i - 9];
			});
		case Variant::PROJECTION:
			return assign<Projection, real_t>(p_target, p_source, p_field, PROJECTION, [](Projection &p, int i) {
				return &p.columns[i / 4][i % 4];
			});
		default: {
			ERR_FAIL_V(p_target);
		}
	}
}
