// Variant conversions: the lenient and strict convertibility queries and the
// conversion of a Variant to every native type. Conversions never fail: an
// unaccepted source gives the target's default.
//
// Float to integer follows the engine-wide rule (core/typedefs.h): NaN and
// out-of-range values give the target's minimum. Targets narrower than 32 bits
// truncate to a signed 32-bit integer first and keep its low bits, as the
// element-wise array conversions do.
#include "core/variant/variant.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/ip_address.h"
#include "core/math/face3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_object.h"

// --- Convertibility -------------------------------------------------------------

namespace {

constexpr uint64_t type_bit(Variant::Type p_type) {
	return uint64_t(1) << p_type;
}

constexpr uint64_t PACKED_TYPES = type_bit(Variant::PACKED_BYTE_ARRAY) | type_bit(Variant::PACKED_INT32_ARRAY) | type_bit(Variant::PACKED_INT64_ARRAY) |
		type_bit(Variant::PACKED_FLOAT32_ARRAY) | type_bit(Variant::PACKED_FLOAT64_ARRAY) | type_bit(Variant::PACKED_STRING_ARRAY) |
		type_bit(Variant::PACKED_VECTOR2_ARRAY) | type_bit(Variant::PACKED_VECTOR3_ARRAY) | type_bit(Variant::PACKED_COLOR_ARRAY) |
		type_bit(Variant::PACKED_VECTOR4_ARRAY);

constexpr uint64_t ALL_TYPES = (uint64_t(1) << Variant::VARIANT_MAX) - 1;

// The sources each target accepts besides itself (and NIL for OBJECT).
uint64_t accepted_sources(Variant::Type p_to, bool p_strict) {
	using V = Variant;
	switch (p_to) {
		case V::BOOL:
			return type_bit(V::INT) | type_bit(V::FLOAT) | (p_strict ? 0 : type_bit(V::STRING));
		case V::INT:
			return type_bit(V::BOOL) | type_bit(V::FLOAT) | (p_strict ? 0 : type_bit(V::STRING));
		case V::FLOAT:
			return type_bit(V::BOOL) | type_bit(V::INT) | (p_strict ? 0 : type_bit(V::STRING));
		case V::STRING:
			return p_strict ? (type_bit(V::NODE_PATH) | type_bit(V::STRING_NAME)) : (ALL_TYPES & ~type_bit(V::OBJECT) & ~type_bit(V::NIL));
		case V::VECTOR2:
			return type_bit(V::VECTOR2I);
		case V::VECTOR2I:
			return type_bit(V::VECTOR2);
		case V::RECT2:
			return type_bit(V::RECT2I);
		case V::RECT2I:
			return type_bit(V::RECT2);
		case V::VECTOR3:
			return type_bit(V::VECTOR3I);
		case V::VECTOR3I:
			return type_bit(V::VECTOR3);
		case V::TRANSFORM2D:
			return type_bit(V::TRANSFORM3D);
		case V::VECTOR4:
			return type_bit(V::VECTOR4I);
		case V::VECTOR4I:
			return type_bit(V::VECTOR4);
		case V::QUATERNION:
			return type_bit(V::BASIS);
		case V::BASIS:
			return type_bit(V::QUATERNION);
		case V::TRANSFORM3D:
			return type_bit(V::TRANSFORM2D) | type_bit(V::QUATERNION) | type_bit(V::BASIS) | type_bit(V::PROJECTION);
		case V::PROJECTION:
			return type_bit(V::TRANSFORM3D);
		case V::COLOR:
			return type_bit(V::STRING) | type_bit(V::INT);
		case V::STRING_NAME:
		case V::NODE_PATH:
			return type_bit(V::STRING);
		case V::RID:
			return type_bit(V::OBJECT);
		case V::ARRAY:
			return PACKED_TYPES;
		case V::PACKED_BYTE_ARRAY:
		case V::PACKED_INT32_ARRAY:
		case V::PACKED_INT64_ARRAY:
		case V::PACKED_FLOAT32_ARRAY:
		case V::PACKED_FLOAT64_ARRAY:
		case V::PACKED_STRING_ARRAY:
		case V::PACKED_VECTOR2_ARRAY:
		case V::PACKED_VECTOR3_ARRAY:
		case V::PACKED_COLOR_ARRAY:
		case V::PACKED_VECTOR4_ARRAY:
			return type_bit(V::ARRAY);
		default:
			return 0;
	}
}

bool convertible(Variant::Type p_from, Variant::Type p_to, bool p_strict) {
	if (p_from == p_to || p_to == Variant::NIL) {
		return true;
	}
	if (p_from == Variant::NIL) {
		return p_to == Variant::OBJECT;
	}
	if (uint32_t(p_from) >= uint32_t(Variant::VARIANT_MAX)) {
		return false;
	}
	return (accepted_sources(p_to, p_strict) & type_bit(p_from)) != 0;
}

} // namespace

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	return convertible(p_type_from, p_type_to, false);
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	return convertible(p_type_from, p_type_to, true);
}

// --- Numbers --------------------------------------------------------------------

// Reads the payload of the scalar types; everything else is the caller's.
struct VariantInternalAccess {
	template <typename T>
	static const T &get(const Variant &p_v) { return *p_v._payload<T>(); }
	static int64_t get_int(const Variant &p_v) { return p_v._data._int; }
	static double get_float(const Variant &p_v) { return p_v._data._float; }
	static bool get_bool(const Variant &p_v) { return p_v._data._bool; }
	static const Variant::ObjData &get_obj(const Variant &p_v) { return p_v._get_obj(); }
	template <typename T>
	static const Vector<T> &get_packed(const Variant &p_v) { return Variant::PackedArrayRef<T>::get_array(p_v._data.packed_array); }
	static const Transform2D &get_transform2d(const Variant &p_v) { return *p_v._data._transform2d; }
	static const AABB &get_aabb(const Variant &p_v) { return *p_v._data._aabb; }
	static const Basis &get_basis(const Variant &p_v) { return *p_v._data._basis; }
	static const Transform3D &get_transform3d(const Variant &p_v) { return *p_v._data._transform3d; }
	static const Projection &get_projection(const Variant &p_v) { return *p_v._data._projection; }
};

namespace {

using VIA = VariantInternalAccess;

template <typename T>
T float_to_target(double p_value) {
	if constexpr (sizeof(T) == 8) {
		if constexpr (std::is_unsigned_v<T>) {
			// Values of 2^63 and above are taken as unsigned.
			if (p_value >= 9223372036854775808.0) {
				return float_to_int<T>(p_value);
			}
		}
		return T(float_to_int<int64_t>(p_value));
	} else if constexpr (sizeof(T) == 4 && std::is_unsigned_v<T>) {
		// Values of 2^31 and above are taken as unsigned.
		if (p_value >= 2147483648.0) {
			return float_to_int<T>(p_value);
		}
		return T(float_to_int<int32_t>(p_value));
	} else {
		// 32 bits and narrower: a signed 32-bit integer, then its low bits.
		return T(float_to_int<int32_t>(p_value));
	}
}

template <typename T>
T to_integer(const Variant &p_v) {
	switch (p_v.get_type()) {
		case Variant::BOOL:
			return VIA::get_bool(p_v) ? 1 : 0;
		case Variant::INT:
			return T(VIA::get_int(p_v));
		case Variant::FLOAT:
			return float_to_target<T>(VIA::get_float(p_v));
		case Variant::STRING:
			return T(VIA::get<String>(p_v).to_int());
		default:
			return 0;
	}
}

double to_double(const Variant &p_v) {
	switch (p_v.get_type()) {
		case Variant::BOOL:
			return VIA::get_bool(p_v) ? 1.0 : 0.0;
		case Variant::INT:
			return double(VIA::get_int(p_v));
		case Variant::FLOAT:
			return VIA::get_float(p_v);
		case Variant::STRING:
			return VIA::get<String>(p_v).to_float();
		default:
			return 0.0;
	}
}

// --- Vectors ---

// Up to four components of a vector source, as integers or floats.
struct Components {
	double f[4] = {};
	int64_t i[4] = {};
	bool is_int = false;
	bool valid = false;
};

Components components_of(const Variant &p_v) {
	Components c;
	c.valid = true;
	switch (p_v.get_type()) {
		case Variant::VECTOR2: {
			const Vector2 &v = VIA::get<Vector2>(p_v);
			c.f[0] = v.x;
			c.f[1] = v.y;
		} break;
		case Variant::VECTOR3: {
			const Vector3 &v = VIA::get<Vector3>(p_v);
			c.f[0] = v.x;
			c.f[1] = v.y;
			c.f[2] = v.z;
		} break;
		case Variant::VECTOR4: {
			const Vector4 &v = VIA::get<Vector4>(p_v);
			c.f[0] = v.x;
			c.f[1] = v.y;
			c.f[2] = v.z;
			c.f[3] = v.w;
		} break;
		case Variant::VECTOR2I: {
			const Vector2i &v = VIA::get<Vector2i>(p_v);
			c.is_int = true;
			c.i[0] = v.x;
			c.i[1] = v.y;
		} break;
		case Variant::VECTOR3I: {
			const Vector3i &v = VIA::get<Vector3i>(p_v);
			c.is_int = true;
			c.i[0] = v.x;
			c.i[1] = v.y;
			c.i[2] = v.z;
		} break;
		case Variant::VECTOR4I: {
			const Vector4i &v = VIA::get<Vector4i>(p_v);
			c.is_int = true;
			c.i[0] = v.x;
			c.i[1] = v.y;
			c.i[2] = v.z;
			c.i[3] = v.w;
		} break;
		default:
			c.valid = false;
			break;
	}
	return c;
}

real_t float_component(const Components &p_c, int p_idx) {
	return p_c.is_int ? real_t(p_c.i[p_idx]) : real_t(p_c.f[p_idx]);
}

// Integer components are copied exactly; float ones truncate toward zero.
int32_t int_component(const Components &p_c, int p_idx) {
	return p_c.is_int ? int32_t(p_c.i[p_idx]) : float_to_int<int32_t>(p_c.f[p_idx]);
}

Transform3D transform3d_from_2d(const Transform2D &p_t) {
	Transform3D t;
	t.basis.rows[0] = Vector3(p_t.columns[0].x, p_t.columns[1].x, 0);
	t.basis.rows[1] = Vector3(p_t.columns[0].y, p_t.columns[1].y, 0);
	t.basis.rows[2] = Vector3(0, 0, 1);
	t.origin = Vector3(p_t.columns[2].x, p_t.columns[2].y, 0);
	return t;
}

// Element-wise conversion between arrays: each element read as a Variant of its
// own type and converted as a Variant holding it would be.
template <typename T>
Vector<T> convert_elements(const Variant &p_v);

template <typename From, typename To>
Vector<To> convert_packed(const Vector<From> &p_from) {
	Vector<To> out;
	const int64_t n = p_from.size();
	out.resize(n);
	To *w = out.ptrw();
	for (int64_t i = 0; i < n; i++) {
		w[i] = To(Variant(p_from[i]));
	}
	return out;
}

template <typename To>
Vector<To> convert_array(const Array &p_from) {
	Vector<To> out;
	const int n = p_from.size();
	out.resize(n);
	To *w = out.ptrw();
	for (int i = 0; i < n; i++) {
		w[i] = To(p_from[i]);
	}
	return out;
}

template <typename T>
Vector<T> convert_elements(const Variant &p_v) {
	switch (p_v.get_type()) {
		case Variant::ARRAY:
			return convert_array<T>(VIA::get<Array>(p_v));
		case Variant::PACKED_BYTE_ARRAY:
			return convert_packed<uint8_t, T>(VIA::get_packed<uint8_t>(p_v));
		case Variant::PACKED_INT32_ARRAY:
			return convert_packed<int32_t, T>(VIA::get_packed<int32_t>(p_v));
		case Variant::PACKED_INT64_ARRAY:
			return convert_packed<int64_t, T>(VIA::get_packed<int64_t>(p_v));
		case Variant::PACKED_FLOAT32_ARRAY:
			return convert_packed<float, T>(VIA::get_packed<float>(p_v));
		case Variant::PACKED_FLOAT64_ARRAY:
			return convert_packed<double, T>(VIA::get_packed<double>(p_v));
		case Variant::PACKED_STRING_ARRAY:
			return convert_packed<String, T>(VIA::get_packed<String>(p_v));
		case Variant::PACKED_VECTOR2_ARRAY:
			return convert_packed<Vector2, T>(VIA::get_packed<Vector2>(p_v));
		case Variant::PACKED_VECTOR3_ARRAY:
			return convert_packed<Vector3, T>(VIA::get_packed<Vector3>(p_v));
		case Variant::PACKED_COLOR_ARRAY:
			return convert_packed<Color, T>(VIA::get_packed<Color>(p_v));
		case Variant::PACKED_VECTOR4_ARRAY:
			return convert_packed<Vector4, T>(VIA::get_packed<Vector4>(p_v));
		default:
			return Vector<T>();
	}
}

template <typename T>
Array array_from_packed(const Vector<T> &p_from) {
	Array out;
	const int64_t n = p_from.size();
	out.resize(int(n));
	for (int64_t i = 0; i < n; i++) {
		out.set(int(i), Variant(p_from[i]));
	}
	return out;
}

} // namespace

Variant::operator bool() const { return booleanize(); }
Variant::operator int8_t() const { return to_integer<int8_t>(*this); }
Variant::operator uint8_t() const { return to_integer<uint8_t>(*this); }
Variant::operator int16_t() const { return to_integer<int16_t>(*this); }
Variant::operator uint16_t() const { return to_integer<uint16_t>(*this); }
Variant::operator int32_t() const { return to_integer<int32_t>(*this); }
Variant::operator uint32_t() const { return to_integer<uint32_t>(*this); }
Variant::operator int64_t() const { return to_integer<int64_t>(*this); }
Variant::operator uint64_t() const { return to_integer<uint64_t>(*this); }
Variant::operator long long() const { return to_integer<long long>(*this); }
Variant::operator unsigned long long() const { return to_integer<unsigned long long>(*this); }
Variant::operator char32_t() const { return to_integer<char32_t>(*this); }

Variant::operator ObjectID() const {
	if (type == INT) {
		return ObjectID(uint64_t(_data._int));
	}
	if (type == OBJECT) {
		return _get_obj().id;
	}
	return ObjectID();
}

Variant::operator float() const { return float(to_double(*this)); }
Variant::operator double() const { return to_double(*this); }

Variant::operator StringName() const {
	if (type == STRING_NAME) {
		return *_payload<StringName>();
	}
	if (type == STRING) {
		return StringName(*_payload<String>());
	}
	return StringName();
}

Variant::operator NodePath() const {
	if (type == NODE_PATH) {
		return *_payload<NodePath>();
	}
	if (type == STRING) {
		return NodePath(*_payload<String>());
	}
	return NodePath();
}

Variant::operator Vector2() const {
	const Components c = components_of(*this);
	return c.valid ? Vector2(float_component(c, 0), float_component(c, 1)) : Vector2();
}

// Integer sources of every width are copied exactly (never through float).
Variant::operator Vector2i() const {
	const Components c = components_of(*this);
	return c.valid ? Vector2i(int_component(c, 0), int_component(c, 1)) : Vector2i();
}

Variant::operator Vector3() const {
	const Components c = components_of(*this);
	return c.valid ? Vector3(float_component(c, 0), float_component(c, 1), float_component(c, 2)) : Vector3();
}

Variant::operator Vector3i() const {
	const Components c = components_of(*this);
	return c.valid ? Vector3i(int_component(c, 0), int_component(c, 1), int_component(c, 2)) : Vector3i();
}

Variant::operator Vector4() const {
	const Components c = components_of(*this);
	return c.valid ? Vector4(float_component(c, 0), float_component(c, 1), float_component(c, 2), float_component(c, 3)) : Vector4();
}

Variant::operator Vector4i() const {
	const Components c = components_of(*this);
	return c.valid ? Vector4i(int_component(c, 0), int_component(c, 1), int_component(c, 2), int_component(c, 3)) : Vector4i();
}

Variant::operator Rect2() const {
	if (type == RECT2) {
		return *_payload<Rect2>();
	}
	if (type == RECT2I) {
		return Rect2(*_payload<Rect2i>());
	}
	return Rect2();
}

Variant::operator Rect2i() const {
	if (type == RECT2I) {
		return *_payload<Rect2i>();
	}
	if (type == RECT2) {
		return Rect2i(*_payload<Rect2>());
	}
	return Rect2i();
}

Variant::operator Plane() const {
	return type == PLANE ? *_payload<Plane>() : Plane();
}

Variant::operator ::AABB() const {
	return type == AABB ? *_data._aabb : ::AABB();
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return *_payload<Quaternion>();
		case BASIS:
			return _data._basis->get_rotation_quaternion();
		case TRANSFORM3D:
			return _data._transform3d->basis.get_rotation_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Basis() const {
	switch (type) {
		case BASIS:
			return *_data._basis;
		case TRANSFORM3D:
			return _data._transform3d->basis;
		case QUATERNION:
			return Basis(*_payload<Quaternion>());
		default:
			return Basis();
	}
}

Variant::operator Transform2D() const {
	switch (type) {
		case TRANSFORM2D:
			return *_data._transform2d;
		case TRANSFORM3D: {
			const Transform3D &t = *_data._transform3d;
			Transform2D m;
			m.columns[0] = Vector2(t.basis.rows[0].x, t.basis.rows[1].x);
			m.columns[1] = Vector2(t.basis.rows[0].y, t.basis.rows[1].y);
			m.columns[2] = Vector2(t.origin.x, t.origin.y);
			return m;
		}
		default:
			return Transform2D();
	}
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *_data._transform3d;
		case BASIS:
			return Transform3D(*_data._basis, Vector3());
		case QUATERNION:
			return Transform3D(Basis(*_payload<Quaternion>()), Vector3());
		case TRANSFORM2D:
			return transform3d_from_2d(*_data._transform2d);
		case PROJECTION:
			return Transform3D(*_data._projection);
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case PROJECTION:
			return *_data._projection;
		case TRANSFORM3D:
			return Projection(*_data._transform3d);
		case TRANSFORM2D:
			return Projection(transform3d_from_2d(*_data._transform2d));
		case BASIS:
			return Projection(Transform3D(*_data._basis, Vector3()));
		case QUATERNION:
			return Projection(Transform3D(Basis(*_payload<Quaternion>()), Vector3()));
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	switch (type) {
		case COLOR:
			return *_payload<Color>();
		case STRING: {
			const String &s = *_payload<String>();
			if (Color::html_is_valid(s)) {
				return Color::html(s);
			}
			return Color::named(s);
		}
		case INT:
			return Color::hex(uint32_t(_data._int));
		default:
			return Color(0, 0, 0, 1);
	}
}

Variant::operator ::RID() const {
	if (type == RID) {
		return *_payload<::RID>();
	}
	if (type == OBJECT && _get_obj().obj != nullptr) {
		Object *object = get_validated_object();
		if (object == nullptr) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"ObjectDB::get_instance(_get_obj().id)\" is null.", "Invalid pointer (object was freed).");
			return ::RID();
		}
		return variant_object::get_rid(object);
	}
	return ::RID();
}

Variant::operator Callable() const {
	return type == CALLABLE ? *_payload<Callable>() : Callable();
}

Variant::operator Signal() const {
	return type == SIGNAL ? *_payload<Signal>() : Signal();
}

Variant::operator Dictionary() const {
	return type == DICTIONARY ? *_payload<Dictionary>() : Dictionary();
}

Variant::operator Array() const {
	switch (type) {
		case ARRAY:
			return *_payload<Array>();
		case PACKED_BYTE_ARRAY:
			return array_from_packed(PackedArrayRef<uint8_t>::get_array(_data.packed_array));
		case PACKED_INT32_ARRAY:
			return array_from_packed(PackedArrayRef<int32_t>::get_array(_data.packed_array));
		case PACKED_INT64_ARRAY:
			return array_from_packed(PackedArrayRef<int64_t>::get_array(_data.packed_array));
		case PACKED_FLOAT32_ARRAY:
			return array_from_packed(PackedArrayRef<float>::get_array(_data.packed_array));
		case PACKED_FLOAT64_ARRAY:
			return array_from_packed(PackedArrayRef<double>::get_array(_data.packed_array));
		case PACKED_STRING_ARRAY:
			return array_from_packed(PackedArrayRef<String>::get_array(_data.packed_array));
		case PACKED_VECTOR2_ARRAY:
			return array_from_packed(PackedArrayRef<Vector2>::get_array(_data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return array_from_packed(PackedArrayRef<Vector3>::get_array(_data.packed_array));
		case PACKED_COLOR_ARRAY:
			return array_from_packed(PackedArrayRef<Color>::get_array(_data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return array_from_packed(PackedArrayRef<Vector4>::get_array(_data.packed_array));
		default:
			return Array();
	}
}

#define VARIANT_PACKED_CONVERSION(m_type, m_code, m_elem)                  \
	Variant::operator m_type() const {                                     \
		if (type == m_code) {                                              \
			return PackedArrayRef<m_elem>::get_array(_data.packed_array); \
		}                                                                  \
		return convert_elements<m_elem>(*this);                            \
	}

VARIANT_PACKED_CONVERSION(PackedByteArray, PACKED_BYTE_ARRAY, uint8_t)
VARIANT_PACKED_CONVERSION(PackedInt32Array, PACKED_INT32_ARRAY, int32_t)
VARIANT_PACKED_CONVERSION(PackedInt64Array, PACKED_INT64_ARRAY, int64_t)
VARIANT_PACKED_CONVERSION(PackedFloat32Array, PACKED_FLOAT32_ARRAY, float)
VARIANT_PACKED_CONVERSION(PackedFloat64Array, PACKED_FLOAT64_ARRAY, double)
VARIANT_PACKED_CONVERSION(PackedStringArray, PACKED_STRING_ARRAY, String)
VARIANT_PACKED_CONVERSION(PackedVector2Array, PACKED_VECTOR2_ARRAY, Vector2)
VARIANT_PACKED_CONVERSION(PackedVector3Array, PACKED_VECTOR3_ARRAY, Vector3)
VARIANT_PACKED_CONVERSION(PackedColorArray, PACKED_COLOR_ARRAY, Color)
VARIANT_PACKED_CONVERSION(PackedVector4Array, PACKED_VECTOR4_ARRAY, Vector4)

#undef VARIANT_PACKED_CONVERSION

Variant::operator Vector<Variant>() const {
	const Array from = operator Array();
	Vector<Variant> out;
	const int n = from.size();
	out.resize(n);
	Variant *w = out.ptrw();
	for (int i = 0; i < n; i++) {
		w[i] = from[i];
	}
	return out;
}

Variant::operator Vector<::RID>() const {
	const Array from = operator Array();
	Vector<::RID> out;
	const int n = from.size();
	out.resize(n);
	::RID *w = out.ptrw();
	for (int i = 0; i < n; i++) {
		w[i] = ::RID(from[i]);
	}
	return out;
}

Variant::operator Vector<Plane>() const {
	const Array from = operator Array();
	Vector<Plane> out;
	const int n = from.size();
	out.resize(n);
	Plane *w = out.ptrw();
	for (int i = 0; i < n; i++) {
		const Variant &e = from[i];
		w[i] = e.get_type() == PLANE ? *e._payload<Plane>() : Plane();
	}
	return out;
}

Variant::operator Vector<Face3>() const {
	const PackedVector3Array corners = operator PackedVector3Array();
	Vector<Face3> out;
	const int64_t n = corners.size() / 3;
	out.resize(n);
	if (n > 0) {
		Face3 *w = out.ptrw();
		const Vector3 *r = corners.ptr();
		for (int64_t i = 0; i < n; i++) {
			for (int j = 0; j < 3; j++) {
				w[i].points[j] = r[i * 3 + j];
			}
		}
	}
	return out;
}

Variant::operator IPAddress() const {
	switch (type) {
		case PACKED_INT32_ARRAY:
		case PACKED_BYTE_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY: {
			const PackedInt32Array parts = operator PackedInt32Array();
			if (parts.size() == 4) {
				return IPAddress(uint32_t(parts[0]), uint32_t(parts[1]), uint32_t(parts[2]), uint32_t(parts[3]));
			}
		} break;
		default:
			break;
	}
	return IPAddress(stringify());
}

Variant::operator Vector<StringName>() const {
	const PackedStringArray from = operator PackedStringArray();
	Vector<StringName> out;
	const int64_t n = from.size();
	out.resize(n);
	StringName *w = out.ptrw();
	for (int64_t i = 0; i < n; i++) {
		w[i] = StringName(from[i]);
	}
	return out;
}
