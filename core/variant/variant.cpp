// Variant value type: construction, copying, assignment, release, type names,
// object access and the small predicates.
#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/variant/variant_setget.h"

#include "core/templates/hash_map.h"
#include "core/math/face3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_destruct.h"
#include "core/variant/variant_object.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_op.h"

// The pools must exist before any static Variant of a pooled type is built.
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketSmall, true> Variant::Pools::_bucket_small(4096);
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketMedium, true> Variant::Pools::_bucket_medium(4096);
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketLarge, true> Variant::Pools::_bucket_large(4096);

static_assert(sizeof(Variant::Pools::BucketSmall) >= sizeof(Transform2D) && sizeof(Variant::Pools::BucketSmall) >= sizeof(AABB));
static_assert(sizeof(Variant::Pools::BucketMedium) >= sizeof(Transform3D) && sizeof(Variant::Pools::BucketMedium) >= sizeof(Basis));
static_assert(sizeof(Variant::Pools::BucketLarge) >= sizeof(Projection));

// Every inline payload fits the 16 bytes and is relocatable by a byte copy.
static_assert(sizeof(String) <= 16 && sizeof(StringName) <= 16 && sizeof(NodePath) <= 16);
static_assert(sizeof(Vector2) <= 16 && sizeof(Vector2i) <= 16 && sizeof(Rect2) <= 16 && sizeof(Rect2i) <= 16);
static_assert(sizeof(Vector3) <= 16 && sizeof(Vector3i) <= 16 && sizeof(Vector4) <= 16 && sizeof(Vector4i) <= 16);
static_assert(sizeof(Plane) <= 16 && sizeof(Quaternion) <= 16 && sizeof(Color) <= 16 && sizeof(RID) <= 16);
static_assert(sizeof(Variant::ObjData) == 16 && sizeof(Callable) <= 16 && sizeof(Signal) <= 16);
static_assert(sizeof(Array) <= 16 && sizeof(Dictionary) <= 16);

namespace {

const char *const TYPE_NAMES[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

template <typename T, typename B>
T *pool_new(PagedAllocator<B, true> &p_pool, const T &p_value) {
	B *block = p_pool.alloc();
	return memnew_placement(static_cast<void *>(block), T(p_value));
}

template <typename T, typename B>
void pool_delete(PagedAllocator<B, true> &p_pool, T *&r_ptr) {
	if (r_ptr == nullptr) {
		return;
	}
	r_ptr->~T();
	p_pool.free(reinterpret_cast<B *>(r_ptr));
	r_ptr = nullptr;
}

template <typename T>
void packed_unref(Variant::PackedArrayRefBase *p_base) {
	Variant::PackedArrayRef<T> *r = static_cast<Variant::PackedArrayRef<T> *>(p_base);
	if (r->refcount.unref()) {
		memdelete(r);
	}
}

// One more reference on p_base's record, or a new empty record when it is
// being destroyed.
template <typename T>
Variant::PackedArrayRefBase *packed_ref_or_new(Variant::PackedArrayRefBase *p_base) {
	Variant::PackedArrayRef<T> *r = static_cast<Variant::PackedArrayRef<T> *>(p_base);
	if (r->refcount.ref()) {
		return r;
	}
	return Variant::PackedArrayRef<T>::create();
}

// In-place assignment between two records of one element type: keeps this
// record when the other refuses a new reference.
template <typename T>
void packed_assign(Variant::PackedArrayRefBase *&r_mine, Variant::PackedArrayRefBase *p_other) {
	if (r_mine == p_other) {
		return;
	}
	Variant::PackedArrayRef<T> *other = static_cast<Variant::PackedArrayRef<T> *>(p_other);
	if (!other->refcount.ref()) {
		return;
	}
	packed_unref<T>(r_mine);
	r_mine = other;
}

// Calls p_fn.template operator()<T>() with the element type of a packed type.
template <typename F>
void with_packed_element(Variant::Type p_type, F &&p_fn) {
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
			p_fn.template operator()<uint8_t>();
			break;
		case Variant::PACKED_INT32_ARRAY:
			p_fn.template operator()<int32_t>();
			break;
		case Variant::PACKED_INT64_ARRAY:
			p_fn.template operator()<int64_t>();
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			p_fn.template operator()<float>();
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			p_fn.template operator()<double>();
			break;
		case Variant::PACKED_STRING_ARRAY:
			p_fn.template operator()<String>();
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			p_fn.template operator()<Vector2>();
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			p_fn.template operator()<Vector3>();
			break;
		case Variant::PACKED_COLOR_ARRAY:
			p_fn.template operator()<Color>();
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			p_fn.template operator()<Vector4>();
			break;
		default:
			break;
	}
}

} // namespace

// --- Type names ---------------------------------------------------------------

String Variant::get_type_name(Variant::Type p_type) {
	if (uint32_t(p_type) >= uint32_t(VARIANT_MAX)) {
		return String();
	}
	return String(TYPE_NAMES[p_type]);
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on first use, under the language's one-time guard.
	static const HashMap<String, Type> names = [] {
		HashMap<String, Type> map;
		for (int i = 0; i < VARIANT_MAX; i++) {
			map.insert(String(TYPE_NAMES[i]), Type(i));
		}
		return map;
	}();
	const Type *t = names.getptr(p_type_name);
	return t ? *t : VARIANT_MAX;
}

// --- Construction -------------------------------------------------------------

Variant::Variant(const String &p_string) :
		type(STRING) {
	memnew_placement(static_cast<void *>(_data._mem), String(p_string));
}

Variant::Variant(const char *p_string) :
		type(STRING) {
	memnew_placement(static_cast<void *>(_data._mem), String(p_string));
}

Variant::Variant(const char32_t *p_string) :
		type(STRING) {
	memnew_placement(static_cast<void *>(_data._mem), String(p_string));
}

Variant::Variant(const StringName &p_string) :
		type(STRING_NAME) {
	memnew_placement(static_cast<void *>(_data._mem), StringName(p_string));
}

Variant::Variant(const NodePath &p_node_path) :
		type(NODE_PATH) {
	memnew_placement(static_cast<void *>(_data._mem), NodePath(p_node_path));
}

Variant::Variant(const Transform2D &p_transform) :
		type(TRANSFORM2D) {
	_data._transform2d = pool_new(Pools::_bucket_small, p_transform);
}

Variant::Variant(const ::AABB &p_aabb) :
		type(AABB) {
	_data._aabb = pool_new(Pools::_bucket_small, p_aabb);
}

Variant::Variant(const Basis &p_basis) :
		type(BASIS) {
	_data._basis = pool_new(Pools::_bucket_medium, p_basis);
}

Variant::Variant(const Transform3D &p_transform) :
		type(TRANSFORM3D) {
	_data._transform3d = pool_new(Pools::_bucket_medium, p_transform);
}

Variant::Variant(const Projection &p_projection) :
		type(PROJECTION) {
	_data._projection = pool_new(Pools::_bucket_large, p_projection);
}

Variant::Variant(const Object *p_object) :
		type(OBJECT) {
	memnew_placement(static_cast<void *>(_data._mem), ObjData);
	_get_obj().ref_pointer(const_cast<Object *>(p_object));
}

Variant::Variant(const Callable &p_callable) :
		type(CALLABLE) {
	memnew_placement(static_cast<void *>(_data._mem), Callable(p_callable));
}

Variant::Variant(const Signal &p_signal) :
		type(SIGNAL) {
	memnew_placement(static_cast<void *>(_data._mem), Signal(p_signal));
}

Variant::Variant(const Dictionary &p_dictionary) :
		type(DICTIONARY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	memnew_placement(static_cast<void *>(_data._mem), Dictionary(p_dictionary));
}

Variant::Variant(const Array &p_array) :
		type(ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	memnew_placement(static_cast<void *>(_data._mem), Array(p_array));
}

Variant::Variant(std::initializer_list<Variant> p_init) :
		type(ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	Array *arr = memnew_placement(static_cast<void *>(_data._mem), Array);
	arr->resize(int(p_init.size()));
	int i = 0;
	for (const Variant &v : p_init) {
		(*arr)[i++] = v;
	}
}

template <typename T>
void Variant::_init_packed(const Vector<T> &p_array, Type p_type) {
	type = p_type;
	memset(_data._mem, 0, sizeof(_data._mem));
	_data.packed_array = PackedArrayRef<T>::create(p_array);
}

Variant::Variant(const PackedByteArray &p_byte_array) { _init_packed(p_byte_array, PACKED_BYTE_ARRAY); }
Variant::Variant(const PackedInt32Array &p_int32_array) { _init_packed(p_int32_array, PACKED_INT32_ARRAY); }
Variant::Variant(const PackedInt64Array &p_int64_array) { _init_packed(p_int64_array, PACKED_INT64_ARRAY); }
Variant::Variant(const PackedFloat32Array &p_float32_array) { _init_packed(p_float32_array, PACKED_FLOAT32_ARRAY); }
Variant::Variant(const PackedFloat64Array &p_float64_array) { _init_packed(p_float64_array, PACKED_FLOAT64_ARRAY); }
Variant::Variant(const PackedStringArray &p_string_array) { _init_packed(p_string_array, PACKED_STRING_ARRAY); }
Variant::Variant(const PackedVector2Array &p_vector2_array) { _init_packed(p_vector2_array, PACKED_VECTOR2_ARRAY); }
Variant::Variant(const PackedVector3Array &p_vector3_array) { _init_packed(p_vector3_array, PACKED_VECTOR3_ARRAY); }
Variant::Variant(const PackedColorArray &p_color_array) { _init_packed(p_color_array, PACKED_COLOR_ARRAY); }
Variant::Variant(const PackedVector4Array &p_vector4_array) { _init_packed(p_vector4_array, PACKED_VECTOR4_ARRAY); }

Variant::Variant(const IPAddress &p_address) :
		Variant(String(p_address)) {}

namespace {

template <typename T>
Array array_from_vector(const Vector<T> &p_from) {
	Array arr;
	const int n = int(p_from.size());
	arr.resize(n);
	for (int i = 0; i < n; i++) {
		arr[i] = Variant(p_from[i]);
	}
	return arr;
}

} // namespace

Variant::Variant(const Vector<Variant> &p_array) :
		Variant(array_from_vector(p_array)) {}

Variant::Variant(const Vector<::RID> &p_array) :
		Variant(array_from_vector(p_array)) {}

Variant::Variant(const Vector<Plane> &p_array) :
		Variant(array_from_vector(p_array)) {}

Variant::Variant(const Vector<StringName> &p_array) {
	PackedStringArray strings;
	const int64_t n = p_array.size();
	strings.resize(n);
	String *w = strings.ptrw();
	for (int64_t i = 0; i < n; i++) {
		w[i] = String(p_array[i]);
	}
	_init_packed(strings, PACKED_STRING_ARRAY);
}

Variant::Variant(const Vector<Face3> &p_face_array) {
	PackedVector3Array corners;
	const int64_t n = p_face_array.size();
	corners.resize(n * 3);
	if (n > 0) {
		Vector3 *w = corners.ptrw();
		const Face3 *r = p_face_array.ptr();
		for (int64_t i = 0; i < n; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = r[i].points[j];
			}
		}
	}
	_init_packed(corners, PACKED_VECTOR3_ARRAY);
}

// --- Copying, assignment, release ---------------------------------------------

void Variant::_copy_from_nil(const Variant &p_variant) {
	type = p_variant.type;
	switch (p_variant.type) {
		case NIL:
			break;
		case STRING:
			memnew_placement(static_cast<void *>(_data._mem), String(*p_variant._payload<String>()));
			break;
		case TRANSFORM2D:
			_data._transform2d = pool_new(Pools::_bucket_small, *p_variant._data._transform2d);
			break;
		case AABB:
			_data._aabb = pool_new(Pools::_bucket_small, *p_variant._data._aabb);
			break;
		case BASIS:
			_data._basis = pool_new(Pools::_bucket_medium, *p_variant._data._basis);
			break;
		case TRANSFORM3D:
			_data._transform3d = pool_new(Pools::_bucket_medium, *p_variant._data._transform3d);
			break;
		case PROJECTION:
			_data._projection = pool_new(Pools::_bucket_large, *p_variant._data._projection);
			break;
		case STRING_NAME:
			memnew_placement(static_cast<void *>(_data._mem), StringName(*p_variant._payload<StringName>()));
			break;
		case NODE_PATH:
			memnew_placement(static_cast<void *>(_data._mem), NodePath(*p_variant._payload<NodePath>()));
			break;
		case OBJECT:
			memnew_placement(static_cast<void *>(_data._mem), ObjData);
			_get_obj().ref(p_variant._get_obj());
			break;
		case CALLABLE:
			memnew_placement(static_cast<void *>(_data._mem), Callable(*p_variant._payload<Callable>()));
			break;
		case SIGNAL:
			memnew_placement(static_cast<void *>(_data._mem), Signal(*p_variant._payload<Signal>()));
			break;
		case DICTIONARY:
			memnew_placement(static_cast<void *>(_data._mem), Dictionary(*p_variant._payload<Dictionary>()));
			break;
		case ARRAY:
			memnew_placement(static_cast<void *>(_data._mem), Array(*p_variant._payload<Array>()));
			break;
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
			with_packed_element(p_variant.type, [&]<typename T>() {
				_data.packed_array = packed_ref_or_new<T>(p_variant._data.packed_array);
			});
			break;
		default:
			// The inline types without release: a byte copy.
			memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
			break;
	}
}

void Variant::reference(const Variant &p_variant) {
	if (this == &p_variant) {
		return;
	}
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().ref(p_variant._get_obj());
		return;
	}
	if (!needs_deinit[type]) {
		type = NIL;
		memset(_data._mem, 0, sizeof(_data._mem));
		_copy_from_nil(p_variant);
		return;
	}
	// The copy is taken before the old value is released: p_variant may live
	// inside what this Variant holds (an element of its own array).
	Variant copy;
	copy._copy_from_nil(p_variant);
	_clear_internal();
	_steal(copy);
}

Variant &Variant::_assign(const Variant &p_variant) {
	if (this == &p_variant) {
		return *this;
	}
	if (type != p_variant.type) {
		reference(p_variant);
		return *this;
	}
	switch (type) {
		case NIL:
			break;
		case STRING:
			*_payload<String>() = *p_variant._payload<String>();
			break;
		case TRANSFORM2D:
			*_data._transform2d = *p_variant._data._transform2d;
			break;
		case AABB:
			*_data._aabb = *p_variant._data._aabb;
			break;
		case BASIS:
			*_data._basis = *p_variant._data._basis;
			break;
		case TRANSFORM3D:
			*_data._transform3d = *p_variant._data._transform3d;
			break;
		case PROJECTION:
			*_data._projection = *p_variant._data._projection;
			break;
		case STRING_NAME:
			*_payload<StringName>() = *p_variant._payload<StringName>();
			break;
		case NODE_PATH:
			*_payload<NodePath>() = *p_variant._payload<NodePath>();
			break;
		case OBJECT:
			_get_obj().ref(p_variant._get_obj());
			break;
		case CALLABLE:
			*_payload<Callable>() = *p_variant._payload<Callable>();
			break;
		case SIGNAL:
			*_payload<Signal>() = *p_variant._payload<Signal>();
			break;
		case DICTIONARY:
			*_payload<Dictionary>() = *p_variant._payload<Dictionary>();
			break;
		case ARRAY:
			*_payload<Array>() = *p_variant._payload<Array>();
			break;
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
			with_packed_element(type, [&]<typename T>() {
				packed_assign<T>(_data.packed_array, p_variant._data.packed_array);
			});
			break;
		default:
			memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
			break;
	}
	return *this;
}

Variant &Variant::_move_assign(Variant &p_variant) {
	if (this == &p_variant) {
		return *this;
	}
	// Taken out first: p_variant may live inside what this Variant releases.
	Variant taken(std::move(p_variant));
	_reset();
	_steal(taken);
	return *this;
}

void Variant::_clear_internal() {
	switch (type) {
		case STRING:
			_payload<String>()->~String();
			break;
		case TRANSFORM2D:
			pool_delete(Pools::_bucket_small, _data._transform2d);
			break;
		case AABB:
			pool_delete(Pools::_bucket_small, _data._aabb);
			break;
		case BASIS:
			pool_delete(Pools::_bucket_medium, _data._basis);
			break;
		case TRANSFORM3D:
			pool_delete(Pools::_bucket_medium, _data._transform3d);
			break;
		case PROJECTION:
			pool_delete(Pools::_bucket_large, _data._projection);
			break;
		case STRING_NAME:
			_payload<StringName>()->~StringName();
			break;
		case NODE_PATH:
			_payload<NodePath>()->~NodePath();
			break;
		case OBJECT:
			_get_obj().unref();
			break;
		case CALLABLE:
			_payload<Callable>()->~Callable();
			break;
		case SIGNAL:
			_payload<Signal>()->~Signal();
			break;
		case DICTIONARY:
			_payload<Dictionary>()->~Dictionary();
			break;
		case ARRAY:
			_payload<Array>()->~Array();
			break;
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
			with_packed_element(type, [&]<typename T>() {
				packed_unref<T>(_data.packed_array);
			});
			break;
		default:
			break;
	}
}

Variant Variant::_default_of(Type p_type) {
	switch (p_type) {
		case BOOL:
			return Variant(false);
		case INT:
			return Variant(int64_t(0));
		case FLOAT:
			return Variant(0.0);
		case STRING:
			return Variant(String());
		case VECTOR2:
			return Variant(Vector2());
		case VECTOR2I:
			return Variant(Vector2i());
		case RECT2:
			return Variant(Rect2());
		case RECT2I:
			return Variant(Rect2i());
		case VECTOR3:
			return Variant(Vector3());
		case VECTOR3I:
			return Variant(Vector3i());
		case TRANSFORM2D:
			return Variant(Transform2D());
		case VECTOR4:
			return Variant(Vector4());
		case VECTOR4I:
			return Variant(Vector4i());
		case PLANE:
			return Variant(Plane());
		case QUATERNION:
			return Variant(Quaternion());
		case AABB:
			return Variant(::AABB());
		case BASIS:
			return Variant(Basis());
		case TRANSFORM3D:
			return Variant(Transform3D());
		case PROJECTION:
			return Variant(Projection());
		case COLOR:
			return Variant(Color());
		case STRING_NAME:
			return Variant(StringName());
		case NODE_PATH:
			return Variant(NodePath());
		case RID:
			return Variant(::RID());
		case OBJECT:
			return Variant(static_cast<const Object *>(nullptr));
		case CALLABLE:
			return Variant(Callable());
		case SIGNAL:
			return Variant(Signal());
		case DICTIONARY:
			return Variant(Dictionary());
		case ARRAY:
			return Variant(Array());
		case PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray());
		case PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array());
		case PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array());
		case PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array());
		case PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array());
		case PACKED_STRING_ARRAY:
			return Variant(PackedStringArray());
		case PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array());
		case PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array());
		case PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray());
		case PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array());
		default:
			return Variant();
	}
}

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
			_data._int = 0;
			break;
		case FLOAT:
			_data._float = 0;
			break;
		case VECTOR2:
		case VECTOR2I:
		case RECT2:
		case RECT2I:
		case VECTOR3:
		case VECTOR3I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
			memset(_data._mem, 0, sizeof(_data._mem));
			break;
		case QUATERNION:
			*_payload<Quaternion>() = Quaternion();
			break;
		case COLOR:
			*_payload<Color>() = Color(0, 0, 0, 1);
			break;
		default: {
			Variant fresh = _default_of(type);
			_reset();
			_steal(fresh);
		} break;
	}
}

// --- Object access --------------------------------------------------------------

Variant::operator Object *() const {
	return type == OBJECT ? _get_obj().obj : nullptr;
}

Object *Variant::get_validated_object() const {
	if (type != OBJECT) {
		return nullptr;
	}
	return variant_object::get_instance(_get_obj().id);
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	if (type != OBJECT) {
		r_previously_freed = false;
		return nullptr;
	}
	Object *instance = variant_object::get_instance(_get_obj().id);
	r_previously_freed = instance == nullptr && _get_obj().id.is_valid();
	return instance;
}

void Variant::ObjData::ref(const ObjData &p_other) {
	if (id == p_other.id) {
		return;
	}
	const ObjData old = *this;
	id = p_other.id;
	obj = p_other.obj;
	if (id.is_ref_counted() && !variant_object::reference(obj)) {
		id = ObjectID();
		obj = nullptr;
	}
	if (old.id.is_ref_counted()) {
		variant_object::unreference(old.obj);
	}
}

void Variant::ObjData::ref_pointer(Object *p_object) {
	if (p_object == obj) {
		return;
	}
	const ObjData old = *this;
	if (p_object == nullptr) {
		id = ObjectID();
		obj = nullptr;
	} else {
		id = variant_object::get_instance_id(p_object);
		obj = p_object;
		if (variant_object::is_ref_counted(p_object) && !variant_object::init_ref(p_object)) {
			id = ObjectID();
			obj = nullptr;
		}
	}
	if (old.id.is_ref_counted()) {
		variant_object::unreference(old.obj);
	}
}

void Variant::ObjData::unref() {
	const ObjData old = *this;
	id = ObjectID();
	obj = nullptr;
	if (old.id.is_ref_counted()) {
		variant_object::unreference(old.obj);
	}
}

// --- Predicates -------------------------------------------------------------------

bool Variant::is_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_null() const {
	return !(type == OBJECT && _get_obj().obj != nullptr);
}

bool Variant::is_read_only() const {
	switch (type) {
		case ARRAY:
			return _payload<Array>()->is_read_only();
		case DICTIONARY:
			return _payload<Dictionary>()->is_read_only();
		default:
			return false;
	}
}

bool Variant::_packed_is_empty() const {
	bool empty = true;
	with_packed_element(type, [&]<typename T>() {
		empty = PackedArrayRef<T>::get_array(_data.packed_array).is_empty();
	});
	return empty;
}

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0;
		case STRING:
			return _payload<String>()->is_empty();
		case VECTOR2:
			return *_payload<Vector2>() == Vector2();
		case VECTOR2I:
			return *_payload<Vector2i>() == Vector2i();
		case RECT2:
			return *_payload<Rect2>() == Rect2();
		case RECT2I:
			return *_payload<Rect2i>() == Rect2i();
		case VECTOR3:
			return *_payload<Vector3>() == Vector3();
		case VECTOR3I:
			return *_payload<Vector3i>() == Vector3i();
		case TRANSFORM2D:
			return *_data._transform2d == Transform2D();
		case VECTOR4:
			return *_payload<Vector4>() == Vector4();
		case VECTOR4I:
			return *_payload<Vector4i>() == Vector4i();
		case PLANE:
			return *_payload<Plane>() == Plane();
		case QUATERNION:
			return *_payload<Quaternion>() == Quaternion();
		case AABB:
			return *_data._aabb == ::AABB();
		case BASIS:
			return *_data._basis == Basis();
		case TRANSFORM3D:
			return _data._transform3d->basis == Basis() && _data._transform3d->origin == Vector3();
		case PROJECTION:
			return *_data._projection == Projection();
		case COLOR:
			return *_payload<Color>() == Color(0, 0, 0, 1);
		case STRING_NAME:
			return _payload<StringName>()->is_empty();
		case NODE_PATH:
			return _payload<NodePath>()->is_empty();
		case RID:
			return !_payload<::RID>()->is_valid();
		case OBJECT:
			return get_validated_object() == nullptr;
		case CALLABLE:
			return _payload<Callable>()->is_null();
		case SIGNAL:
			return _payload<Signal>()->is_null();
		case DICTIONARY:
			return _payload<Dictionary>()->is_empty();
		case ARRAY:
			return _payload<Array>()->is_empty();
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
			return _packed_is_empty();
		default:
			return false;
	}
}

bool Variant::is_one() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool;
		case INT:
			return _data._int == 1;
		case FLOAT:
			return _data._float == 1;
		case VECTOR2:
			return *_payload<Vector2>() == Vector2(1, 1);
		case VECTOR2I:
			return *_payload<Vector2i>() == Vector2i(1, 1);
		case RECT2:
			return *_payload<Rect2>() == Rect2(1, 1, 1, 1);
		case RECT2I:
			return *_payload<Rect2i>() == Rect2i(1, 1, 1, 1);
		case VECTOR3:
			return *_payload<Vector3>() == Vector3(1, 1, 1);
		case VECTOR3I:
			return *_payload<Vector3i>() == Vector3i(1, 1, 1);
		case VECTOR4:
			return *_payload<Vector4>() == Vector4(1, 1, 1, 1);
		case VECTOR4I:
			return *_payload<Vector4i>() == Vector4i(1, 1, 1, 1);
		case PLANE:
			return *_payload<Plane>() == Plane(1, 1, 1, 1);
		case COLOR:
			return *_payload<Color>() == Color(1, 1, 1, 1);
		default:
			// For a valid type: not zero. Codes outside the table count as one.
			return uint32_t(type) >= uint32_t(VARIANT_MAX) || !is_zero();
	}
}

// --- Start-up tables ------------------------------------------------------------

void Variant::register_tables() {
	register_operator_table();
	register_builtin_method_tables();
	register_variant_setters_getters();
	register_constructors();
	register_destructor_table();
	// Starts from an empty table, as the constructor catalogue does, so a
	// second start-up pass does not meet its own names.
	unregister_utility_functions();
	register_utility_functions();
}

void Variant::unregister_tables() {
	release_operator_table();
	unregister_builtin_method_tables();
	unregister_variant_setters_getters();
	release_destructor_table();
	unregister_utility_functions();
}

uint32_t HashMapDefaultHasher::hash(const Variant &p_variant) {
	return p_variant.hash();
}
