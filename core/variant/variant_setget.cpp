// Named members of the built-in types: the member table, its queries, and
// Variant::get_named / set_named with their object and dictionary fallbacks.
// The table is filled by register_named_setters_getters and emptied by
// clear_named_setters_getters; both run on the main thread at start-up and
// shutdown, everything else only reads.
#include "core/variant/variant_setget.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_callable.h"

#include <cmath>

namespace {

struct NamedSetGetInfo {
	void (*setter)(Variant *base, const Variant *value, bool &valid) = nullptr;
	void (*getter)(const Variant *base, Variant *value) = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

LocalVector<NamedSetGetInfo> named_setters_getters[Variant::VARIANT_MAX];
LocalVector<StringName> named_setters_getters_names[Variant::VARIANT_MAX];

template <typename A>
void add_member(Variant::Type p_type, const char *p_name) {
	typedef NamedMemberAccess<A> M;
	NamedSetGetInfo info;
	info.setter = &M::setter;
	info.getter = &M::getter;
	info.validated_setter = &M::validated_setter;
	info.validated_getter = &M::validated_getter;
	info.ptr_setter = &M::ptr_setter;
	info.ptr_getter = &M::ptr_getter;
	info.member_type = M::MEMBER_TYPE;
	named_setters_getters[p_type].push_back(info);
	named_setters_getters_names[p_type].push_back(StringName(p_name));
}

// Position of p_name among the type's members (interned-name identity), -1 when absent.
int find_member(Variant::Type p_type, const StringName &p_name) {
	const LocalVector<StringName> &names = named_setters_getters_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		if (names[i] == p_name) {
			return int(i);
		}
	}
	return -1;
}

#define MEMBER(m_id, m_base, m_member, m_get, m_set)                   \
	struct m_id {                                                      \
		typedef m_base Base;                                           \
		typedef m_member Member;                                       \
		static Member get(const Base &b) { return Member(m_get); }     \
		static void set(Base &b, const Member &v) { m_set; }           \
	};

#define REAL_COMPONENT(m_base, m_field) MEMBER(m_base##_##m_field, m_base, double, b.m_field, b.m_field = real_t(v))
#define INT_COMPONENT(m_base, m_field) MEMBER(m_base##_##m_field, m_base, int64_t, b.m_field, b.m_field = int32_t(v))

REAL_COMPONENT(Vector2, x)
REAL_COMPONENT(Vector2, y)
INT_COMPONENT(Vector2i, x)
INT_COMPONENT(Vector2i, y)
REAL_COMPONENT(Vector3, x)
REAL_COMPONENT(Vector3, y)
REAL_COMPONENT(Vector3, z)
INT_COMPONENT(Vector3i, x)
INT_COMPONENT(Vector3i, y)
INT_COMPONENT(Vector3i, z)
REAL_COMPONENT(Vector4, x)
REAL_COMPONENT(Vector4, y)
REAL_COMPONENT(Vector4, z)
REAL_COMPONENT(Vector4, w)
INT_COMPONENT(Vector4i, x)
INT_COMPONENT(Vector4i, y)
INT_COMPONENT(Vector4i, z)
INT_COMPONENT(Vector4i, w)

MEMBER(Rect2_position, Rect2, Vector2, b.position, b.position = v)
MEMBER(Rect2_size, Rect2, Vector2, b.size, b.size = v)
MEMBER(Rect2_end, Rect2, Vector2, b.position + b.size, b.size = v - b.position)
MEMBER(Rect2i_position, Rect2i, Vector2i, b.position, b.position = v)
MEMBER(Rect2i_size, Rect2i, Vector2i, b.size, b.size = v)
MEMBER(Rect2i_end, Rect2i, Vector2i, b.position + b.size, b.size = v - b.position)
MEMBER(AABB_position, ::AABB, Vector3, b.position, b.position = v)
MEMBER(AABB_size, ::AABB, Vector3, b.size, b.size = v)
MEMBER(AABB_end, ::AABB, Vector3, b.position + b.size, b.size = v - b.position)

MEMBER(Transform2D_x, Transform2D, Vector2, b.columns[0], b.columns[0] = v)
MEMBER(Transform2D_y, Transform2D, Vector2, b.columns[1], b.columns[1] = v)
MEMBER(Transform2D_origin, Transform2D, Vector2, b.columns[2], b.columns[2] = v)

MEMBER(Plane_x, Plane, double, b.normal.x, b.normal.x = real_t(v))
MEMBER(Plane_y, Plane, double, b.normal.y, b.normal.y = real_t(v))
MEMBER(Plane_z, Plane, double, b.normal.z, b.normal.z = real_t(v))
REAL_COMPONENT(Plane, d)
MEMBER(Plane_normal, Plane, Vector3, b.normal, b.normal = v)

REAL_COMPONENT(Quaternion, x)
REAL_COMPONENT(Quaternion, y)
REAL_COMPONENT(Quaternion, z)
REAL_COMPONENT(Quaternion, w)

MEMBER(Basis_x, Basis, Vector3, b.get_column(0), b.set_column(0, v))
MEMBER(Basis_y, Basis, Vector3, b.get_column(1), b.set_column(1, v))
MEMBER(Basis_z, Basis, Vector3, b.get_column(2), b.set_column(2, v))

MEMBER(Transform3D_basis, Transform3D, Basis, b.basis, b.basis = v)
MEMBER(Transform3D_origin, Transform3D, Vector3, b.origin, b.origin = v)

MEMBER(Projection_x, Projection, Vector4, b.columns[0], b.columns[0] = v)
MEMBER(Projection_y, Projection, Vector4, b.columns[1], b.columns[1] = v)
MEMBER(Projection_z, Projection, Vector4, b.columns[2], b.columns[2] = v)
MEMBER(Projection_w, Projection, Vector4, b.columns[3], b.columns[3] = v)

int64_t channel_to_8bit(real_t p_channel) {
	return CLAMP(int64_t(std::round(double(p_channel) * 255.0)), int64_t(0), int64_t(255));
}

real_t channel_from_8bit(int64_t p_value) {
	return real_t(CLAMP(int32_t(p_value), int32_t(0), int32_t(255))) / 255.0f;
}

REAL_COMPONENT(Color, r)
REAL_COMPONENT(Color, g)
REAL_COMPONENT(Color, b)
REAL_COMPONENT(Color, a)
MEMBER(Color_r8, Color, int64_t, channel_to_8bit(b.r), b.r = channel_from_8bit(v))
MEMBER(Color_g8, Color, int64_t, channel_to_8bit(b.g), b.g = channel_from_8bit(v))
MEMBER(Color_b8, Color, int64_t, channel_to_8bit(b.b), b.b = channel_from_8bit(v))
MEMBER(Color_a8, Color, int64_t, channel_to_8bit(b.a), b.a = channel_from_8bit(v))
MEMBER(Color_h, Color, double, b.get_h(), b.set_hsv(real_t(v), b.get_s(), b.get_v(), b.a))
MEMBER(Color_s, Color, double, b.get_s(), b.set_hsv(b.get_h(), real_t(v), b.get_v(), b.a))
MEMBER(Color_v, Color, double, b.get_v(), b.set_hsv(b.get_h(), b.get_s(), real_t(v), b.a))
MEMBER(Color_ok_hsl_h, Color, double, b.get_ok_hsl_h(), b.set_ok_hsl(real_t(v), b.get_ok_hsl_s(), b.get_ok_hsl_l(), b.a))
MEMBER(Color_ok_hsl_s, Color, double, b.get_ok_hsl_s(), b.set_ok_hsl(b.get_ok_hsl_h(), real_t(v), b.get_ok_hsl_l(), b.a))
MEMBER(Color_ok_hsl_l, Color, double, b.get_ok_hsl_l(), b.set_ok_hsl(b.get_ok_hsl_h(), b.get_ok_hsl_s(), real_t(v), b.a))

#undef MEMBER
#undef REAL_COMPONENT
#undef INT_COMPONENT

} // namespace

#define REGISTER_MEMBER(m_type, m_base, m_name) add_member<m_base##_##m_name>(Variant::m_type, #m_name)

void register_named_setters_getters() {
	clear_named_setters_getters();

	REGISTER_MEMBER(VECTOR2, Vector2, x);
	REGISTER_MEMBER(VECTOR2, Vector2, y);
	REGISTER_MEMBER(VECTOR2I, Vector2i, x);
	REGISTER_MEMBER(VECTOR2I, Vector2i, y);
	REGISTER_MEMBER(VECTOR3, Vector3, x);
	REGISTER_MEMBER(VECTOR3, Vector3, y);
	REGISTER_MEMBER(VECTOR3, Vector3, z);
	REGISTER_MEMBER(VECTOR3I, Vector3i, x);
	REGISTER_MEMBER(VECTOR3I, Vector3i, y);
	REGISTER_MEMBER(VECTOR3I, Vector3i, z);
	REGISTER_MEMBER(VECTOR4, Vector4, x);
	REGISTER_MEMBER(VECTOR4, Vector4, y);
	REGISTER_MEMBER(VECTOR4, Vector4, z);
	REGISTER_MEMBER(VECTOR4, Vector4, w);
	REGISTER_MEMBER(VECTOR4I, Vector4i, x);
	REGISTER_MEMBER(VECTOR4I, Vector4i, y);
	REGISTER_MEMBER(VECTOR4I, Vector4i, z);
	REGISTER_MEMBER(VECTOR4I, Vector4i, w);

	REGISTER_MEMBER(RECT2, Rect2, position);
	REGISTER_MEMBER(RECT2, Rect2, size);
	REGISTER_MEMBER(RECT2, Rect2, end);
	REGISTER_MEMBER(RECT2I, Rect2i, position);
	REGISTER_MEMBER(RECT2I, Rect2i, size);
	REGISTER_MEMBER(RECT2I, Rect2i, end);
	REGISTER_MEMBER(AABB, AABB, position);
	REGISTER_MEMBER(AABB, AABB, size);
	REGISTER_MEMBER(AABB, AABB, end);

	REGISTER_MEMBER(TRANSFORM2D, Transform2D, x);
	REGISTER_MEMBER(TRANSFORM2D, Transform2D, y);
	REGISTER_MEMBER(TRANSFORM2D, Transform2D, origin);

	REGISTER_MEMBER(PLANE, Plane, x);
	REGISTER_MEMBER(PLANE, Plane, y);
	REGISTER_MEMBER(PLANE, Plane, z);
	REGISTER_MEMBER(PLANE, Plane, d);
	REGISTER_MEMBER(PLANE, Plane, normal);

	REGISTER_MEMBER(QUATERNION, Quaternion, x);
	REGISTER_MEMBER(QUATERNION, Quaternion, y);
	REGISTER_MEMBER(QUATERNION, Quaternion, z);
	REGISTER_MEMBER(QUATERNION, Quaternion, w);

	REGISTER_MEMBER(BASIS, Basis, x);
	REGISTER_MEMBER(BASIS, Basis, y);
	REGISTER_MEMBER(BASIS, Basis, z);

	REGISTER_MEMBER(TRANSFORM3D, Transform3D, basis);
	REGISTER_MEMBER(TRANSFORM3D, Transform3D, origin);

	REGISTER_MEMBER(PROJECTION, Projection, x);
	REGISTER_MEMBER(PROJECTION, Projection, y);
	REGISTER_MEMBER(PROJECTION, Projection, z);
	REGISTER_MEMBER(PROJECTION, Projection, w);

	REGISTER_MEMBER(COLOR, Color, r);
	REGISTER_MEMBER(COLOR, Color, g);
	REGISTER_MEMBER(COLOR, Color, b);
	REGISTER_MEMBER(COLOR, Color, a);
	REGISTER_MEMBER(COLOR, Color, r8);
	REGISTER_MEMBER(COLOR, Color, g8);
	REGISTER_MEMBER(COLOR, Color, b8);
	REGISTER_MEMBER(COLOR, Color, a8);
	REGISTER_MEMBER(COLOR, Color, h);
	REGISTER_MEMBER(COLOR, Color, s);
	REGISTER_MEMBER(COLOR, Color, v);
	REGISTER_MEMBER(COLOR, Color, ok_hsl_h);
	REGISTER_MEMBER(COLOR, Color, ok_hsl_s);
	REGISTER_MEMBER(COLOR, Color, ok_hsl_l);
}

#undef REGISTER_MEMBER

void clear_named_setters_getters() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		named_setters_getters[i].clear();
		named_setters_getters_names[i].clear();
	}
}

// Type numbers are compared unsigned, so a negative one fails as well.
#define CHECK_VARIANT_TYPE_V(m_retval)                                                                                            \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                                           \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_type), Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
		return m_retval;                                                                                                          \
	} else                                                                                                                        \
		((void)0)

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	CHECK_VARIANT_TYPE_V(false);
	return find_member(p_type, p_member) >= 0;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	CHECK_VARIANT_TYPE_V(Variant::VARIANT_MAX);
	const int i = find_member(p_type, p_member);
	return i < 0 ? Variant::NIL : named_setters_getters[p_type][i].member_type;
}

int Variant::get_member_count(Type p_type) {
	CHECK_VARIANT_TYPE_V(-1);
	return int(named_setters_getters_names[p_type].size());
}

void Variant::get_member_list(Type p_type, List<StringName> *r_members) {
	CHECK_VARIANT_TYPE_V();
	const LocalVector<StringName> &names = named_setters_getters_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		r_members->push_back(names[i]);
	}
}

#define MEMBER_FUNCTION_GETTER(m_name, m_type, m_field)                            \
	Variant::m_type Variant::m_name(Variant::Type p_type, const StringName &p_member) { \
		CHECK_VARIANT_TYPE_V(nullptr);                                             \
		const int i = find_member(p_type, p_member);                               \
		return i < 0 ? nullptr : named_setters_getters[p_type][i].m_field;         \
	}

MEMBER_FUNCTION_GETTER(get_member_validated_setter, ValidatedSetter, validated_setter)
MEMBER_FUNCTION_GETTER(get_member_validated_getter, ValidatedGetter, validated_getter)
MEMBER_FUNCTION_GETTER(get_member_ptr_setter, PTRSetter, ptr_setter)
MEMBER_FUNCTION_GETTER(get_member_ptr_getter, PTRGetter, ptr_getter)

#undef MEMBER_FUNCTION_GETTER

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!named_setters_getters[type].is_empty()) {
		const int i = find_member(type, p_member);
		if (i < 0) {
			r_valid = false;
			return;
		}
		named_setters_getters[type][i].setter(this, &p_value, r_valid);
		return;
	}
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (!obj) {
			r_valid = false;
			return;
		}
		obj->set(p_member, p_value, &r_valid);
		return;
	}
	if (type == DICTIONARY) {
		r_valid = VariantInternal::get<Dictionary>(this)->set(Variant(p_member), p_value);
		return;
	}
	r_valid = false;
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	if (!named_setters_getters[type].is_empty()) {
		const int i = find_member(type, p_member);
		if (i >= 0) {
			Variant ret;
			named_setters_getters[type][i].getter(this, &ret);
			r_valid = true;
			return ret;
		}
	} else if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (!obj) {
			r_valid = false;
			return Variant("Instance base is null.");
		}
		return obj->get(p_member, &r_valid);
	} else if (type == DICTIONARY) {
		const Variant *v = VariantInternal::get<Dictionary>(this)->getptr(Variant(p_member));
		if (v) {
			r_valid = true;
			return *v;
		}
		r_valid = false;
		return Variant();
	}
	// A built-in method of the value's type reads as a callable bound to a
	// copy of the value.
	if (Variant::has_builtin_method(type, p_member)) {
		r_valid = true;
		return Callable(memnew(VariantCallable(*this, p_member)));
	}
	r_valid = false;
	return Variant();
}
