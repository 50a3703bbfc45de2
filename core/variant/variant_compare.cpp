// Variant hashing and the hash-consistent equality, identity and the
// String/StringName-tolerant equality and order.
#include "core/variant/variant.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_object.h"

#include <cmath>

namespace {

constexpr uint32_t S = HASH_MURMUR3_DEFAULT_SEED;

_FORCE_INLINE_ uint32_t onefloat(float p_f, uint32_t p_h) { return hash_murmur3_one_float(p_f, p_h); }
_FORCE_INLINE_ uint32_t one32(uint32_t p_v, uint32_t p_h) { return hash_murmur3_word(p_v, p_h); }
_FORCE_INLINE_ uint32_t one64(uint64_t p_v, uint32_t p_h) { return one32(uint32_t(p_v >> 32), one32(uint32_t(p_v), p_h)); }

uint32_t hash_floats(std::initializer_list<real_t> p_values) {
	uint32_t h = S;
	for (real_t v : p_values) {
		h = onefloat(v, h);
	}
	return hash_murmur3_finalize(h);
}

uint32_t hash_ints(std::initializer_list<int32_t> p_values) {
	uint32_t h = S;
	for (int32_t v : p_values) {
		h = one32(uint32_t(v), h);
	}
	return hash_murmur3_finalize(h);
}

_FORCE_INLINE_ bool match(real_t p_a, real_t p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}
_FORCE_INLINE_ bool match(double p_a, double p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}
_FORCE_INLINE_ bool match(const Vector2 &p_a, const Vector2 &p_b) { return match(p_a.x, p_b.x) && match(p_a.y, p_b.y); }
_FORCE_INLINE_ bool match(const Vector3 &p_a, const Vector3 &p_b) { return match(p_a.x, p_b.x) && match(p_a.y, p_b.y) && match(p_a.z, p_b.z); }
_FORCE_INLINE_ bool match(const Vector4 &p_a, const Vector4 &p_b) {
	return match(p_a.x, p_b.x) && match(p_a.y, p_b.y) && match(p_a.z, p_b.z) && match(p_a.w, p_b.w);
}
_FORCE_INLINE_ bool match(const Color &p_a, const Color &p_b) {
	return match(p_a.r, p_b.r) && match(p_a.g, p_b.g) && match(p_a.b, p_b.b) && match(p_a.a, p_b.a);
}

template <typename T>
bool match_arrays(const Vector<T> &p_a, const Vector<T> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < p_a.size(); i++) {
		if (!match(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

template <typename T>
uint32_t hash_bytes(const Vector<T> &p_array) {
	if (p_array.is_empty()) {
		return one64(0, S);
	}
	return hash_murmur3_buffer(p_array.ptr(), size_t(p_array.size()) * sizeof(T), S);
}

template <typename T, typename F>
uint32_t hash_each(const Vector<T> &p_array, uint32_t p_empty, F p_step) {
	if (p_array.is_empty()) {
		return p_empty;
	}
	uint32_t h = S;
	const T *r = p_array.ptr();
	for (int64_t i = 0; i < p_array.size(); i++) {
		h = p_step(r[i], h);
	}
	return hash_murmur3_finalize(h);
}

// The address of the object as a signed pointer-width value widened to 64
// bits; a freed object counts as null, as equality resolves it.
uint64_t object_address(const Object *p_object) {
	return uint64_t(int64_t(reinterpret_cast<intptr_t>(p_object)));
}

} // namespace

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int p_recursion_count) const {
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_uint64_to_32(uint64_t(_data._int));
		case FLOAT:
			return hash_murmur3_double(_data._float, S);
		case STRING:
			return _payload<String>()->hash();
		case VECTOR2: {
			const Vector2 &v = *_payload<Vector2>();
			return hash_floats({ v.x, v.y });
		}
		case VECTOR2I: {
			const Vector2i &v = *_payload<Vector2i>();
			return hash_ints({ v.x, v.y });
		}
		case RECT2: {
			const Rect2 &r = *_payload<Rect2>();
			return hash_floats({ r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case RECT2I: {
			const Rect2i &r = *_payload<Rect2i>();
			return hash_ints({ r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case VECTOR3: {
			const Vector3 &v = *_payload<Vector3>();
			return hash_floats({ v.x, v.y, v.z });
		}
		case VECTOR3I: {
			const Vector3i &v = *_payload<Vector3i>();
			return hash_ints({ v.x, v.y, v.z });
		}
		case TRANSFORM2D: {
			const Transform2D &t = *_data._transform2d;
			return hash_floats({ t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
		}
		case VECTOR4: {
			const Vector4 &v = *_payload<Vector4>();
			return hash_floats({ v.x, v.y, v.z, v.w });
		}
		case VECTOR4I: {
			const Vector4i &v = *_payload<Vector4i>();
			return hash_ints({ v.x, v.y, v.z, v.w });
		}
		case PLANE: {
			const Plane &p = *_payload<Plane>();
			return hash_floats({ p.normal.x, p.normal.y, p.normal.z, p.d });
		}
		case QUATERNION: {
			const Quaternion &q = *_payload<Quaternion>();
			return hash_floats({ q.x, q.y, q.z, q.w });
		}
		case AABB: {
			const ::AABB &b = *_data._aabb;
			return hash_floats({ b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
		}
		case BASIS: {
			const Basis &b = *_data._basis;
			return hash_floats({ b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z });
		}
		case TRANSFORM3D: {
			const Transform3D &t = *_data._transform3d;
			const Basis &b = t.basis;
			return hash_floats({ b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z,
					t.origin.x, t.origin.y, t.origin.z });
		}
		case PROJECTION: {
			const Projection &p = *_data._projection;
			uint32_t h = S;
			for (int i = 0; i < 4; i++) {
				h = onefloat(p.columns[i].x, h);
				h = onefloat(p.columns[i].y, h);
				h = onefloat(p.columns[i].z, h);
				h = onefloat(p.columns[i].w, h);
			}
			return hash_murmur3_finalize(h);
		}
		case COLOR: {
			const Color &c = *_payload<Color>();
			return hash_floats({ c.r, c.g, c.b, c.a });
		}
		case STRING_NAME:
			return _payload<StringName>()->hash();
		case NODE_PATH:
			return _payload<NodePath>()->hash();
		case RID:
			return hash_uint64_to_32(_payload<::RID>()->get_id());
		case OBJECT:
			return hash_uint64_to_32(object_address(get_validated_object()));
		case CALLABLE:
			return _payload<Callable>()->hash();
		case SIGNAL: {
			const Signal &s = *_payload<Signal>();
			return one64(uint64_t(s.get_object_id()), s.get_name().hash());
		}
		case DICTIONARY:
			return _payload<Dictionary>()->recursive_hash(p_recursion_count);
		case ARRAY:
			return _payload<Array>()->recursive_hash(p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return hash_bytes(PackedArrayRef<uint8_t>::get_array(_data.packed_array));
		case PACKED_INT32_ARRAY:
			return hash_bytes(PackedArrayRef<int32_t>::get_array(_data.packed_array));
		case PACKED_INT64_ARRAY:
			return hash_bytes(PackedArrayRef<int64_t>::get_array(_data.packed_array));
		case PACKED_FLOAT32_ARRAY:
			return hash_each(PackedArrayRef<float>::get_array(_data.packed_array), onefloat(0.0f, S),
					[](float p_v, uint32_t p_h) { return onefloat(p_v, p_h); });
		case PACKED_FLOAT64_ARRAY:
			return hash_each(PackedArrayRef<double>::get_array(_data.packed_array), hash_murmur3_double(0.0, S),
					[](double p_v, uint32_t p_h) { return hash_murmur3_double(p_v, p_h); });
		case PACKED_STRING_ARRAY:
			return hash_each(PackedArrayRef<String>::get_array(_data.packed_array), S,
					[](const String &p_v, uint32_t p_h) { return one32(p_v.hash(), p_h); });
		case PACKED_VECTOR2_ARRAY:
			return hash_each(PackedArrayRef<Vector2>::get_array(_data.packed_array), S,
					[](const Vector2 &p_v, uint32_t p_h) { return onefloat(p_v.y, onefloat(p_v.x, p_h)); });
		case PACKED_VECTOR3_ARRAY:
			return hash_each(PackedArrayRef<Vector3>::get_array(_data.packed_array), S,
					[](const Vector3 &p_v, uint32_t p_h) { return onefloat(p_v.z, onefloat(p_v.y, onefloat(p_v.x, p_h))); });
		case PACKED_COLOR_ARRAY:
			return hash_each(PackedArrayRef<Color>::get_array(_data.packed_array), S,
					[](const Color &p_v, uint32_t p_h) { return onefloat(p_v.a, onefloat(p_v.b, onefloat(p_v.g, onefloat(p_v.r, p_h)))); });
		case PACKED_VECTOR4_ARRAY:
			return hash_each(PackedArrayRef<Vector4>::get_array(_data.packed_array), S,
					[](const Vector4 &p_v, uint32_t p_h) { return onefloat(p_v.w, onefloat(p_v.z, onefloat(p_v.y, onefloat(p_v.x, p_h)))); });
		default:
			return 0;
	}
}

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}
	const Variant &o = p_variant;
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool == o._data._bool;
		case INT:
			return _data._int == o._data._int;
		case FLOAT:
			return _data._float == o._data._float || (p_semantic_comparison && std::isnan(_data._float) && std::isnan(o._data._float));
		case STRING:
			return *_payload<String>() == *o._payload<String>();
		case VECTOR2:
			return match(*_payload<Vector2>(), *o._payload<Vector2>());
		case VECTOR2I:
			return *_payload<Vector2i>() == *o._payload<Vector2i>();
		case RECT2:
			return match(_payload<Rect2>()->position, o._payload<Rect2>()->position) && match(_payload<Rect2>()->size, o._payload<Rect2>()->size);
		case RECT2I:
			return *_payload<Rect2i>() == *o._payload<Rect2i>();
		case VECTOR3:
			return match(*_payload<Vector3>(), *o._payload<Vector3>());
		case VECTOR3I:
			return *_payload<Vector3i>() == *o._payload<Vector3i>();
		case TRANSFORM2D: {
			const Transform2D &a = *_data._transform2d;
			const Transform2D &b = *o._data._transform2d;
			return match(a.columns[0], b.columns[0]) && match(a.columns[1], b.columns[1]) && match(a.columns[2], b.columns[2]);
		}
		case VECTOR4:
			return match(*_payload<Vector4>(), *o._payload<Vector4>());
		case VECTOR4I:
			return *_payload<Vector4i>() == *o._payload<Vector4i>();
		case PLANE:
			return match(_payload<Plane>()->normal, o._payload<Plane>()->normal) && match(_payload<Plane>()->d, o._payload<Plane>()->d);
		case QUATERNION: {
			const Quaternion &a = *_payload<Quaternion>();
			const Quaternion &b = *o._payload<Quaternion>();
			return match(a.x, b.x) && match(a.y, b.y) && match(a.z, b.z) && match(a.w, b.w);
		}
		case AABB:
			return match(_data._aabb->position, o._data._aabb->position) && match(_data._aabb->size, o._data._aabb->size);
		case BASIS: {
			const Basis &a = *_data._basis;
			const Basis &b = *o._data._basis;
			return match(a.rows[0], b.rows[0]) && match(a.rows[1], b.rows[1]) && match(a.rows[2], b.rows[2]);
		}
		case TRANSFORM3D: {
			const Transform3D &a = *_data._transform3d;
			const Transform3D &b = *o._data._transform3d;
			return match(a.basis.rows[0], b.basis.rows[0]) && match(a.basis.rows[1], b.basis.rows[1]) && match(a.basis.rows[2], b.basis.rows[2]) && match(a.origin, b.origin);
		}
		case PROJECTION: {
			const Projection &a = *_data._projection;
			const Projection &b = *o._data._projection;
			for (int i = 0; i < 4; i++) {
				if (!match(a.columns[i], b.columns[i])) {
					return false;
				}
			}
			return true;
		}
		case COLOR:
			return match(*_payload<Color>(), *o._payload<Color>());
		case STRING_NAME:
			return *_payload<StringName>() == *o._payload<StringName>();
		case NODE_PATH:
			return *_payload<NodePath>() == *o._payload<NodePath>();
		case RID:
			return *_payload<::RID>() == *o._payload<::RID>();
		case OBJECT:
			// Both sides resolved through the object database: two freed objects
			// are equal, and they hash alike (as null).
			return get_validated_object() == o.get_validated_object();
		case CALLABLE:
			return *_payload<Callable>() == *o._payload<Callable>();
		case SIGNAL:
			return *_payload<Signal>() == *o._payload<Signal>();
		case DICTIONARY:
			return _payload<Dictionary>()->recursive_equal(*o._payload<Dictionary>(), p_recursion_count + 1);
		case ARRAY:
			return _payload<Array>()->recursive_equal(*o._payload<Array>(), p_recursion_count + 1);
		case PACKED_BYTE_ARRAY:
			return PackedArrayRef<uint8_t>::get_array(_data.packed_array) == PackedArrayRef<uint8_t>::get_array(o._data.packed_array);
		case PACKED_INT32_ARRAY:
			return PackedArrayRef<int32_t>::get_array(_data.packed_array) == PackedArrayRef<int32_t>::get_array(o._data.packed_array);
		case PACKED_INT64_ARRAY:
			return PackedArrayRef<int64_t>::get_array(_data.packed_array) == PackedArrayRef<int64_t>::get_array(o._data.packed_array);
		case PACKED_FLOAT32_ARRAY:
			return match_arrays(PackedArrayRef<float>::get_array(_data.packed_array), PackedArrayRef<float>::get_array(o._data.packed_array));
		case PACKED_FLOAT64_ARRAY:
			return match_arrays(PackedArrayRef<double>::get_array(_data.packed_array), PackedArrayRef<double>::get_array(o._data.packed_array));
		case PACKED_STRING_ARRAY:
			return PackedArrayRef<String>::get_array(_data.packed_array) == PackedArrayRef<String>::get_array(o._data.packed_array);
		case PACKED_VECTOR2_ARRAY:
			return match_arrays(PackedArrayRef<Vector2>::get_array(_data.packed_array), PackedArrayRef<Vector2>::get_array(o._data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return match_arrays(PackedArrayRef<Vector3>::get_array(_data.packed_array), PackedArrayRef<Vector3>::get_array(o._data.packed_array));
		case PACKED_COLOR_ARRAY:
			return match_arrays(PackedArrayRef<Color>::get_array(_data.packed_array), PackedArrayRef<Color>::get_array(o._data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return match_arrays(PackedArrayRef<Vector4>::get_array(_data.packed_array), PackedArrayRef<Vector4>::get_array(o._data.packed_array));
		default:
			return false;
	}
}

bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return _payload<Dictionary>()->id() == p_variant._payload<Dictionary>()->id();
		case ARRAY:
			return _payload<Array>()->id() == p_variant._payload<Array>()->id();
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return _data.packed_array == p_variant._data.packed_array;
		default:
			return hash_compare(p_variant, 0, true);
	}
}

bool Variant::string_like_equal(const Variant &p_a, const Variant &p_b) {
	if (p_a.hash_compare(p_b, 0, true)) {
		return true;
	}
	if (p_a.type == STRING && p_b.type == STRING_NAME) {
		return *p_a._payload<String>() == String(*p_b._payload<StringName>());
	}
	if (p_a.type == STRING_NAME && p_b.type == STRING) {
		return String(*p_a._payload<StringName>()) == *p_b._payload<String>();
	}
	return false;
}
