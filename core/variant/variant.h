// Variant: the tagged value of 39 types that carries every script-visible
// value (properties, arguments, results, container elements).
//
// Layout: a 32-bit type code and a 16-byte payload aligned for 64-bit values.
// - Numbers, the 2D/3D/4D vectors, rectangles, Plane, Quaternion, Color and
//   RID are stored inline.
// - Transform2D and AABB live in a block of the small pool, Basis and
//   Transform3D in the medium pool, Projection in the large pool; each such
//   Variant owns its block (copies take a new block). The pools hand out
//   pages of 4096 blocks, each under its own spin lock.
// - String, StringName, NodePath, Callable, Signal, Array and Dictionary are
//   held as their own handles (inline, sharing their data).
// - OBJECT holds an ObjData (ObjectID + pointer). A reference-counted object
//   is owned (one reference); any other object is held weakly and validated
//   through the object database before safe use.
// - Packed arrays hold a pointer to a shared, counted PackedArrayRef whose
//   Vector is itself copy-on-write.
// Every payload is relocatable by a byte copy, which moves rely on.
//
// Threads: a Variant has no lock; copies on different threads are safe as far
// as their shared payloads are (all counts are atomic).
//
// Undefined C++ conversions (float to integer out of range or NaN) follow the
// engine-wide rule of core/typedefs.h: the target type's minimum.
#pragma once

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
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
#include "core/object/object_id.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

#include <initializer_list>

class Object;
struct Face3;
struct IPAddress;
class Array;
class Dictionary;
struct MethodInfo;
struct PropertyInfo;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

// Category of a global utility function.
enum class UtilityFunctionCategory : int32_t {
	math = 0,
	random = 1,
	general = 2,
};

class Variant {
public:
	// 32-bit signed, so a negative code is seen as out of range, not wrapped.
	enum Type : int32_t {
		NIL,

		// atomic types
		BOOL,
		INT,
		FLOAT,
		STRING,

		// math types
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// misc types
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// typed arrays
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	enum Operator {
		// comparison
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		// mathematic
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		// bitwise
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		// logic
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		// containment
		OP_IN,
		OP_MAX
	};

	// Evaluator forms of one operator table cell. The validated form takes
	// operands of the registered types and a result already of the registered
	// result type; the pointer form works on native values (Object * for
	// OBJECT, nothing read for NIL). Neither checks anything.
	typedef void (*ValidatedOperatorEvaluator)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	typedef void (*PTROperatorEvaluator)(const void *p_left, const void *p_right, void *r_ret);

	// NIL / null for an unregistered combination; indices outside the table
	// are reported.
	static Variant::Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PTROperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	// "==", "unary-", "in" ...; empty for an operator outside the table.
	static String get_operator_name(Operator p_op);
	// OP_IN with p_value on the left and this container on the right; false
	// when the combination is not registered.
	bool in(const Variant &p_value, bool *r_valid = nullptr) const;

	// How deep walkers of nested values (the binary encoding among them) go
	// before they give up on a value as self-containing.
	static constexpr int MAX_RECURSION_DEPTH = 1024;

	// Whether a type holds something _clear_internal must give back.
	static constexpr bool needs_deinit[VARIANT_MAX] = {
		false, // NIL
		false, // BOOL
		false, // INT
		false, // FLOAT
		true, // STRING
		false, // VECTOR2
		false, // VECTOR2I
		false, // RECT2
		false, // RECT2I
		false, // VECTOR3
		false, // VECTOR3I
		true, // TRANSFORM2D
		false, // VECTOR4
		false, // VECTOR4I
		false, // PLANE
		false, // QUATERNION
		true, // AABB
		true, // BASIS
		true, // TRANSFORM3D
		true, // PROJECTION
		false, // COLOR
		true, // STRING_NAME
		true, // NODE_PATH
		false, // RID
		true, // OBJECT
		true, // CALLABLE
		true, // SIGNAL
		true, // DICTIONARY
		true, // ARRAY
		true, // PACKED_BYTE_ARRAY
		true, // PACKED_INT32_ARRAY
		true, // PACKED_INT64_ARRAY
		true, // PACKED_FLOAT32_ARRAY
		true, // PACKED_FLOAT64_ARRAY
		true, // PACKED_STRING_ARRAY
		true, // PACKED_VECTOR2_ARRAY
		true, // PACKED_VECTOR3_ARRAY
		true, // PACKED_COLOR_ARRAY
		true, // PACKED_VECTOR4_ARRAY
	};

	// The object slot. A reference-counted object (bit 63 of id) is owned by
	// one reference and obj is always valid; any other obj may dangle.
	struct ObjData {
		ObjectID id;
		Object *obj = nullptr;

		// Takes p_other's object (new reference first, then the old one is
		// dropped); nothing when the ids are equal.
		void ref(const ObjData &p_other);
		// Takes p_object (init_ref for a counted one); nothing when unchanged.
		void ref_pointer(Object *p_object);
		// Drops the object and leaves the slot null.
		void unref();
	};

	// Shared record of a packed array: destroyed by the Variant that drops the
	// last reference.
	struct PackedArrayRefBase {
		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		SafeRefCount refcount;
		Vector<T> array;

		static PackedArrayRef<T> *create() { return memnew(PackedArrayRef<T>); }
		static PackedArrayRef<T> *create(const Vector<T> &p_from) { return memnew(PackedArrayRef<T>(p_from)); }

		static const Vector<T> &get_array(const PackedArrayRefBase *p_base) {
			return static_cast<const PackedArrayRef<T> *>(p_base)->array;
		}
		static Vector<T> *get_array_ptr(PackedArrayRefBase *p_base) {
			return &static_cast<PackedArrayRef<T> *>(p_base)->array;
		}

		PackedArrayRef() { refcount.init(); }
		explicit PackedArrayRef(const Vector<T> &p_from) :
				array(p_from) { refcount.init(); }
	};

	// Fixed-size pools of the math values that do not fit the payload.
	struct Pools {
		struct alignas(alignof(Transform2D) > alignof(::AABB) ? alignof(Transform2D) : alignof(::AABB)) BucketSmall {
			uint8_t data[sizeof(Transform2D) > sizeof(::AABB) ? sizeof(Transform2D) : sizeof(::AABB)];
		};
		struct alignas(alignof(Transform3D) > alignof(Basis) ? alignof(Transform3D) : alignof(Basis)) BucketMedium {
			uint8_t data[sizeof(Transform3D) > sizeof(Basis) ? sizeof(Transform3D) : sizeof(Basis)];
		};
		struct alignas(alignof(Projection)) BucketLarge {
			uint8_t data[sizeof(Projection)];
		};

		static PagedAllocator<BucketSmall, true> _bucket_small;
		static PagedAllocator<BucketMedium, true> _bucket_medium;
		static PagedAllocator<BucketLarge, true> _bucket_large;
	};

private:
	friend struct VariantInternalAccess;
	friend class VariantInternal;

	Type type = NIL;

	union {
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
		void *_ptr;
		uint8_t _mem[16];
	} _data alignas(8);

	template <typename T>
	_FORCE_INLINE_ T *_payload() { return reinterpret_cast<T *>(_data._mem); }
	template <typename T>
	_FORCE_INLINE_ const T *_payload() const { return reinterpret_cast<const T *>(_data._mem); }

	_FORCE_INLINE_ ObjData &_get_obj() { return *_payload<ObjData>(); }
	_FORCE_INLINE_ const ObjData &_get_obj() const { return *_payload<ObjData>(); }

	void _clear_internal();
	// Releases whatever is held and leaves this Variant NIL with a zero payload.
	_FORCE_INLINE_ void _reset() {
		if (needs_deinit[type]) {
			_clear_internal();
		}
		type = NIL;
		memset(_data._mem, 0, sizeof(_data._mem));
	}
	// Copies p_variant into this Variant, which must be NIL.
	void _copy_from_nil(const Variant &p_variant);
	Variant &_assign(const Variant &p_variant);
	Variant &_move_assign(Variant &p_variant);
	// Takes over p_variant's value, leaving it NIL.
	_FORCE_INLINE_ void _steal(Variant &p_variant) {
		type = p_variant.type;
		memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
		p_variant.type = NIL;
		memset(p_variant._data._mem, 0, sizeof(p_variant._data._mem));
	}

	// Stores a value of an inline type; the unused payload bytes are zero.
	template <typename T>
	_FORCE_INLINE_ void _set_inline(const T &p_value) {
		static_assert(sizeof(T) <= sizeof(_data._mem));
		memset(_data._mem, 0, sizeof(_data._mem));
		memcpy(_data._mem, &p_value, sizeof(T));
	}
	template <typename T>
	void _init_packed(const Vector<T> &p_array, Type p_type);
	bool _packed_is_empty() const;
	// The default value of a type (NIL for codes outside the table).
	static Variant _default_of(Type p_type);

public:
	_FORCE_INLINE_ Type get_type() const { return type; }

	static String get_type_name(Variant::Type p_type);
	// VARIANT_MAX when no type has that exact (case-sensitive) name.
	static Variant::Type get_type_by_name(const String &p_type_name);

	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);

	// Object access. operator Object * may dangle for a freed object that is not
	// reference-counted; the validated forms go through the object database.
	operator Object *() const;
	Object *get_validated_object() const;
	Object *get_validated_object_with_check(bool &r_previously_freed) const;

	bool is_ref_counted() const;
	_FORCE_INLINE_ bool is_num() const { return type == INT || type == FLOAT; }
	_FORCE_INLINE_ bool is_string() const { return type == STRING || type == STRING_NAME; }
	_FORCE_INLINE_ bool is_array() const { return type >= ARRAY; }
	bool is_shared() const { return is_type_shared(type); }
	static bool is_type_shared(Variant::Type p_type) { return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY; }
	bool is_read_only() const;
	bool is_zero() const;
	bool is_one() const;
	bool is_null() const;

	// Truth value: the negation of is_zero.
	_FORCE_INLINE_ bool booleanize() const { return !is_zero(); }

	// --- Conversions to native values ---
	operator bool() const;
	operator int8_t() const;
	operator uint8_t() const;
	operator int16_t() const;
	operator uint16_t() const;
	operator int32_t() const;
	operator uint32_t() const;
	operator int64_t() const;
	operator uint64_t() const;
	operator long long() const;
	operator unsigned long long() const;
	operator char32_t() const;
	operator ObjectID() const;
	operator float() const;
	operator double() const;

	operator String() const;
	operator StringName() const;
	operator NodePath() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;
	operator ::RID() const;

	operator Callable() const;
	operator Signal() const;
	operator Dictionary() const;
	operator Array() const;

	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;
	// Four numbers (a packed numeric array) make an IPv4 address; anything
	// else is parsed from its text form.
	operator IPAddress() const;

	operator Vector<Variant>() const;
	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<StringName>() const;
	// Triangles from consecutive corner triples; a trailing one or two corners
	// are dropped.
	operator Vector<Face3>() const;

	// --- Construction from native values ---
	Variant(bool p_bool) :
			type(BOOL) { _data._int = 0, _data._bool = p_bool; }
	Variant(int8_t p_int) :
			type(INT) { _data._int = p_int; }
	Variant(uint8_t p_int) :
			type(INT) { _data._int = p_int; }
	Variant(int16_t p_int) :
			type(INT) { _data._int = p_int; }
	Variant(uint16_t p_int) :
			type(INT) { _data._int = p_int; }
	Variant(int32_t p_int) :
			type(INT) { _data._int = p_int; }
	Variant(uint32_t p_int) :
			type(INT) { _data._int = p_int; }
	Variant(int64_t p_int) :
			type(INT) { _data._int = p_int; }
	// Values above the signed range keep their bits.
	Variant(uint64_t p_int) :
			type(INT) { _data._int = int64_t(p_int); }
	Variant(long long p_int) :
			type(INT) { _data._int = int64_t(p_int); }
	Variant(unsigned long long p_int) :
			type(INT) { _data._int = int64_t(p_int); }
	Variant(ObjectID p_id) :
			type(INT) { _data._int = int64_t(uint64_t(p_id)); }
	Variant(float p_float) :
			type(FLOAT) { _data._float = p_float; }
	Variant(double p_float) :
			type(FLOAT) { _data._float = p_float; }

	Variant(const String &p_string);
	// A null pointer gives the empty string.
	Variant(const char *p_string);
	Variant(const char32_t *p_string);
	Variant(const StringName &p_string);
	Variant(const NodePath &p_node_path);

	Variant(const Vector2 &p_vector2) :
			type(VECTOR2) { _set_inline(p_vector2); }
	Variant(const Vector2i &p_vector2i) :
			type(VECTOR2I) { _set_inline(p_vector2i); }
	Variant(const Rect2 &p_rect2) :
			type(RECT2) { _set_inline(p_rect2); }
	Variant(const Rect2i &p_rect2i) :
			type(RECT2I) { _set_inline(p_rect2i); }
	Variant(const Vector3 &p_vector3) :
			type(VECTOR3) { _set_inline(p_vector3); }
	Variant(const Vector3i &p_vector3i) :
			type(VECTOR3I) { _set_inline(p_vector3i); }
	Variant(const Vector4 &p_vector4) :
			type(VECTOR4) { _set_inline(p_vector4); }
	Variant(const Vector4i &p_vector4i) :
			type(VECTOR4I) { _set_inline(p_vector4i); }
	Variant(const Plane &p_plane) :
			type(PLANE) { _set_inline(p_plane); }
	Variant(const Quaternion &p_quaternion) :
			type(QUATERNION) { _set_inline(p_quaternion); }
	Variant(const Color &p_color) :
			type(COLOR) { _set_inline(p_color); }
	Variant(const Transform2D &p_transform);
	Variant(const ::AABB &p_aabb);
	Variant(const Basis &p_basis);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const ::RID &p_rid) :
			type(RID) { _set_inline(p_rid); }

	// OBJECT; null for a null pointer or a counted object refusing init_ref.
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);
	// ARRAY of the listed values.
	Variant(std::initializer_list<Variant> p_init);

	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);
	// The address's text form, a STRING.
	Variant(const IPAddress &p_address);

	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<::RID> &p_array);
	Variant(const Vector<Plane> &p_array);
	// PACKED_STRING_ARRAY of the names' texts.
	Variant(const Vector<StringName> &p_array);
	// PACKED_VECTOR3_ARRAY of the corners, three per triangle, in order.
	Variant(const Vector<Face3> &p_face_array);

	// --- Copy, assignment, release ---
	Variant() {
		memset(_data._mem, 0, sizeof(_data._mem));
	}
	Variant(const Variant &p_variant) {
		if (!needs_deinit[p_variant.type]) {
			type = p_variant.type;
			memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
			return;
		}
		memset(_data._mem, 0, sizeof(_data._mem));
		_copy_from_nil(p_variant);
	}
	Variant(Variant &&p_variant) noexcept {
		_steal(p_variant);
	}
	~Variant() {
		if (needs_deinit[type]) {
			_clear_internal();
		}
	}

	// Makes this Variant a copy of p_variant whatever both types are. Safe when
	// p_variant lives inside what this Variant releases.
	void reference(const Variant &p_variant);
	_FORCE_INLINE_ Variant &operator=(const Variant &p_variant) {
		// Nothing to release or share on either side: a byte copy.
		if (!needs_deinit[type] && !needs_deinit[p_variant.type]) {
			type = p_variant.type;
			memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
			return *this;
		}
		return _assign(p_variant);
	}
	_FORCE_INLINE_ Variant &operator=(Variant &&p_variant) noexcept {
		// Nothing held here, so nothing released can contain p_variant.
		if (!needs_deinit[type]) {
			if (this != &p_variant) {
				_steal(p_variant);
			}
			return *this;
		}
		return _move_assign(p_variant);
	}

	// Releases the value; the Variant becomes NIL.
	_FORCE_INLINE_ void clear() { _reset(); }
	// The zero value of the current type, keeping the type.
	void zero();

	// --- Operators ---
	// Evaluates p_op through the operator table; an unregistered combination
	// gives r_valid false and a NIL result.
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);

	// --- Equality, hashing, ordering ---
	// Different types are unequal; otherwise the OP_EQUAL / OP_NOT_EQUAL
	// operator, an unregistered combination counting as false.
	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	// Different types order by type code; otherwise OP_LESS (false when not
	// registered).
	bool operator<(const Variant &p_variant) const;
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	// p_semantic_comparison: NaN equals NaN, and containers compare
	// element-wise through this same test.
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	// Same value, or the same shared container / object.
	bool identity_compare(const Variant &p_variant) const;
	// hash_compare, widened so a STRING and a STRING_NAME with the same text
	// are equal.
	static bool string_like_equal(const Variant &p_a, const Variant &p_b);
	// STRING and STRING_NAME values ordered by text among each other;
	// operator< otherwise.
	static bool string_like_less(const Variant &p_a, const Variant &p_b);

	// --- Text forms ---
	// Containers nest at most 100 levels deep; deeper ones are reported once
	// and shortened to "[...]" / "{ ... }".
	String stringify(int p_recursion_count = 0) const;
	// Compact JSON text with sorted keys (see JSON::stringify).
	String to_json_text() const;
	// The form inside containers: strings quoted and escaped, names prefixed
	// with "&", paths with "^".
	String stringify_element(int p_recursion_count = 0) const;
	// The value in the engine's text notation for values (as the value writer
	// writes it, without resource encoding).
	String to_source_text() const;

	// Reports a failed built-in method call on this Variant (nothing for the
	// kinds without a text).
	void _variant_call_error(const String &p_method, const Callable::CallError &p_error);

	// With CALL_INVALID_ARGUMENT, p_argptrs (when given) must hold the entry
	// ce.argument; an out-of-range entry is written as of unknown type.
	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);

	// --- Destructor table ---
	// Destroys one native value of a type in place (the storage stays).
	typedef void (*PTRDestructor)(void *p_base);
	// Null (with an index report for codes outside the table) when none.
	static PTRDestructor get_ptr_destructor(Variant::Type p_type);
	static bool has_destructor(Variant::Type p_type);

	// --- Constructor table (core/variant/variant_construct.h) ---
	// Filled once by register_constructors; read-only afterwards, any thread.
	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	typedef void (*PTRConstructor)(void *base, const void **p_args);

	// First fit in registration order among the type's constructors of
	// p_argcount arguments under can_convert_strict; CALL_METHOD_NOT_FOUND
	// (target untouched) when none fits.
	static void construct(Variant::Type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int get_constructor_count(Variant::Type p_type);
	static ValidatedConstructor get_validated_constructor(Variant::Type p_type, int p_constructor);
	static PTRConstructor get_ptr_constructor(Variant::Type p_type, int p_constructor);
	static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
	static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
	// Empty for an argument index outside the constructor's names (reported).
	static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);
	static void get_constructor_list(Type p_type, List<MethodInfo> *r_list);
	// Appends one record of constructor kind T (core/variant/variant_construct.h)
	// to its result type's list; a name count that differs from T's argument
	// count is reported and nothing is appended.
	template <typename T>
	static void add_constructor(const Vector<String> &arg_names);
	typedef void (*CheckedConstructor)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	typedef Variant::Type (*ConstructorArgumentType)(int p_arg);
	static void _add_constructor_record(Variant::Type p_type, CheckedConstructor p_construct, ValidatedConstructor p_validated, PTRConstructor p_ptr, ConstructorArgumentType p_argument_type, int p_argument_count, const Vector<String> &p_arg_names);
	// The catalogue of built-in constructors; starts from empty lists.
	static void register_constructors();

	// --- Named, indexed and keyed access (core/variant/variant_setget.h) ---
	typedef void (*ValidatedSetter)(Variant *base, const Variant *value);
	typedef void (*ValidatedGetter)(const Variant *base, Variant *value);
	typedef void (*PTRSetter)(void *base, const void *value);
	typedef void (*PTRGetter)(const void *base, void *value);

	static bool has_member(Variant::Type p_type, const StringName &p_member);
	static Variant::Type get_member_type(Variant::Type p_type, const StringName &p_member);
	static int get_member_count(Type p_type);
	static void get_member_list(Type p_type, List<StringName> *r_members);
	static ValidatedSetter get_member_validated_setter(Variant::Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Variant::Type p_type, const StringName &p_member);
	static PTRSetter get_member_ptr_setter(Variant::Type p_type, const StringName &p_member);
	static PTRGetter get_member_ptr_getter(Variant::Type p_type, const StringName &p_member);

	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;

	typedef void (*ValidatedIndexedSetter)(Variant *base, int64_t index, const Variant *value, bool *oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *base, int64_t index, Variant *value, bool *oob);
	typedef void (*PTRIndexedSetter)(void *base, int64_t index, const void *value);
	typedef void (*PTRIndexedGetter)(const void *base, int64_t index, void *value);

	static bool has_indexing(Variant::Type p_type);
	static Variant::Type get_indexed_element_type(Variant::Type p_type);
	static uint32_t get_indexed_element_usage(Variant::Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Variant::Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Variant::Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Variant::Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Variant::Type p_type);

	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	uint64_t get_indexed_size() const;

	typedef void (*ValidatedKeyedSetter)(Variant *base, const Variant *key, const Variant *value, bool *valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *base, const Variant *key, Variant *value, bool *valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *base, const Variant *key, bool *valid);
	typedef void (*PTRKeyedSetter)(void *base, const void *key, const void *value);
	typedef void (*PTRKeyedGetter)(const void *base, const void *key, void *value);
	typedef uint32_t (*PTRKeyedChecker)(const void *base, const void *key);

	static bool is_keyed(Variant::Type p_type);
	static ValidatedKeyedSetter get_member_validated_keyed_setter(Variant::Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Variant::Type p_type);
	static ValidatedKeyedChecker get_member_validated_keyed_checker(Variant::Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Variant::Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Variant::Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Variant::Type p_type);

	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;

	enum VariantSetError {
		SET_OK,
		SET_KEYED_ERR,
		SET_NAMED_ERR,
		SET_INDEXED_ERR
	};
	enum VariantGetError {
		GET_OK,
		GET_KEYED_ERR,
		GET_NAMED_ERR,
		GET_INDEXED_ERR
	};
	// Keyed access for DICTIONARY and OBJECT; otherwise by the key's type:
	// STRING_NAME / STRING named, INT / FLOAT (toward zero) indexed.
	void set(const Variant &p_index, const Variant &p_value, bool *r_valid = nullptr, VariantSetError *err_code = nullptr);
	Variant get(const Variant &p_index, bool *r_valid = nullptr, VariantGetError *err_code = nullptr) const;

	// --- Iteration, property lists, duplication ---
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	void get_property_list(List<PropertyInfo> *p_list) const;

	Variant duplicate(bool p_deep = false) const;
	Variant duplicate_deep(int p_deep_subresources_mode = 1) const;
	Variant recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int recursion_count) const;

	// --- Global utility functions (core/variant/variant_utility.h) ---
	// Filled once by register_utility_functions, emptied by
	// unregister_utility_functions; read-only in between, any thread. Every
	// query treats an unregistered name as described in variant_utility.h.
	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);

	// CALL_METHOD_NOT_FOUND for an unknown name, the count kinds (expected =
	// the declared count, result untouched) for a fixed-count function given
	// the wrong number of arguments; otherwise runs the checked form.
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	static UtilityFunctionCategory get_utility_function_category(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static String get_utility_function_argument_name(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Variant::Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	// Signature hash (types and counts only); 0 with a report when unknown.
	static uint32_t get_utility_function_hash(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	static void get_utility_function_list(List<StringName> *r_functions);
	static int get_utility_function_count();

	static void register_utility_functions();
	static void unregister_utility_functions();
	// --- Built-in methods and constants (core/variant/variant_call.h) ---
	// Read-only tables filled at start-up; every query below runs on any
	// thread without locks. Queries taking a type report and refuse codes
	// outside 0..VARIANT_MAX-1; queries about one unregistered method report
	// it and give a neutral value (has_builtin_method stays silent).
	typedef void (*ValidatedBuiltInMethod)(Variant *base, const Variant **p_args, int argcount, Variant *r_ret);
	typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);

	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static ValidatedBuiltInMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static PTRBuiltInMethod get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method);
	// The pointer call of the current record or of an older signature whose
	// signature hash is p_hash; null (silently) when none matches.
	static PTRBuiltInMethod get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash);
	static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	static String get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Vector<Variant> get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method);
	static bool has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_static(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	static void get_builtin_method_list(Variant::Type p_type, List<StringName> *p_list);
	static int get_builtin_method_count(Variant::Type p_type);
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);
	static Vector<uint32_t> get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method);

	// Calls by name. Failures are reported only through r_error; a call that
	// fails before reaching the method leaves r_ret as it was. Object values
	// call their object, after checking that it is still alive.
	void call_named_method(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// As call_named_method, refusing methods that may change the value
	// (CALL_METHOD_NOT_CONST).
	void call_named_method_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const;
	// CALL_METHOD_NOT_FOUND for a type code outside the table (reported) or an
	// unknown name, CALL_INSTANCE_IS_NULL for a method that is not static.
	static void call_static_named_method(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	bool has_named_method(const StringName &p_method) const;
	void get_method_list(List<MethodInfo> *p_list) const;

	static void get_constants_for_type(Variant::Type p_type, List<StringName> *p_constants);
	static int get_constants_count_for_type(Variant::Type p_type);
	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	// On a miss the int -1 (0 for a bad type): only r_valid tells a miss apart.
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	static void get_enums_for_type(Variant::Type p_type, List<StringName> *p_enums);
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations);
	static int get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);

	// --- Start-up tables ---
	static void register_tables();
	static void unregister_tables();
};

static_assert(sizeof(Variant) == 24);

// Hash-map keys: HashMapDefaultHasher::hash(const Variant &) is Variant::hash;
// keys compare in the semantic mode (NaN equals NaN), so equal keys hash alike.
template <>
struct HashMapDefaultComparator<Variant> {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};
