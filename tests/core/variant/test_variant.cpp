#include "core/variant/variant.h"

#include "core/math/face3.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// The payload starts 8 bytes into a Variant (type code, then the aligned
// 16-byte payload); the pooled types and packed arrays keep a pointer there.
void *payload_pointer(const Variant &p_variant) {
	void *ptr;
	memcpy(&ptr, reinterpret_cast<const uint8_t *>(&p_variant) + 8, sizeof(ptr));
	return ptr;
}

template <typename T>
uint32_t packed_refcount(const Variant &p_variant) {
	auto *base = static_cast<Variant::PackedArrayRefBase *>(payload_pointer(p_variant));
	return static_cast<Variant::PackedArrayRef<T> *>(base)->refcount.get();
}

// A Variant whose type code lies outside the table; set back to NIL before it
// is destroyed, since no real Variant ever holds such a code.
class OddVariant {
	Variant v;

	void _set_code(int32_t p_code) { memcpy(reinterpret_cast<uint8_t *>(&v), &p_code, sizeof(p_code)); }

public:
	const Variant &get() const { return v; }
	explicit OddVariant(int32_t p_code) { _set_code(p_code); }
	~OddVariant() { _set_code(Variant::NIL); }
};

// One value of every type; pooled, shared and inline payloads alike.
std::vector<Variant> one_of_each_type() {
	Array arr;
	arr.push_back(Variant(1));
	Dictionary dict;
	dict.set(Variant("k"), Variant(2));
	return {
		Variant(),
		Variant(true),
		Variant(int64_t(-5)),
		Variant(2.5),
		Variant("text"),
		Variant(Vector2(1, 2)),
		Variant(Vector2i(3, 4)),
		Variant(Rect2(1, 2, 3, 4)),
		Variant(Rect2i(1, 2, 3, 4)),
		Variant(Vector3(1, 2, 3)),
		Variant(Vector3i(1, 2, 3)),
		Variant(Transform2D(1, 2, 3, 4, 5, 6)),
		Variant(Vector4(1, 2, 3, 4)),
		Variant(Vector4i(1, 2, 3, 4)),
		Variant(Plane(0, 1, 0, 2)),
		Variant(Quaternion(0, 0, 1, 0)),
		Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		Variant(Basis(2, 0, 0, 0, 3, 0, 0, 0, 4)),
		Variant(Transform3D(Basis(), Vector3(7, 8, 9))),
		Variant(Projection(Vector4(1, 0, 0, 0), Vector4(0, 2, 0, 0), Vector4(0, 0, 3, 0), Vector4(0, 0, 0, 4))),
		Variant(Color(0.5, 0.25, 0, 1)),
		Variant(StringName("name")),
		Variant(NodePath("a/b:c")),
		Variant(RID::from_uint64(77)),
		Variant(static_cast<const Object *>(nullptr)),
		Variant(Callable(ObjectID(uint64_t(12345)), StringName("method"))),
		Variant(Signal(ObjectID(uint64_t(12345)), StringName("signal"))),
		Variant(dict),
		Variant(arr),
		Variant(PackedByteArray({ 1, 2 })),
		Variant(PackedInt32Array({ 1, 2 })),
		Variant(PackedInt64Array({ 1, 2 })),
		Variant(PackedFloat32Array({ 1, 2 })),
		Variant(PackedFloat64Array({ 1, 2 })),
		Variant(PackedStringArray({ "a", "b" })),
		Variant(PackedVector2Array({ Vector2(1, 2) })),
		Variant(PackedVector3Array({ Vector3(1, 2, 3) })),
		Variant(PackedColorArray({ Color(1, 0, 0, 1) })),
		Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })),
	};
}

// Shutdown as the engine's core does it, before the test main drops the
// interned-name table.
class VariantEnvironment : public ::testing::Environment {
public:
	void SetUp() override { Variant::register_tables(); }
	void TearDown() override {
		Variant::unregister_tables();
		ObjectDB::cleanup();
		ClassDB::cleanup();
	}
};
const ::testing::Environment *const variant_environment = ::testing::AddGlobalTestEnvironment(new VariantEnvironment);

class VariantTest : public testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

} // namespace

// --- Value type -------------------------------------------------------------------

TEST_F(VariantTest, DefaultIsNilAndEveryTypeHasItsSample) {
	EXPECT_EQ(Variant().get_type(), Variant::NIL);
	const std::vector<Variant> values = one_of_each_type();
	ASSERT_EQ(values.size(), size_t(Variant::VARIANT_MAX));
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(values[i].get_type(), Variant::Type(i)) << i;
	}
}

TEST_F(VariantTest, TypeNamesRoundTrip) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const String name = Variant::get_type_name(Variant::Type(i));
		EXPECT_FALSE(name.is_empty());
		EXPECT_EQ(Variant::get_type_by_name(name), Variant::Type(i)) << str(name);
	}
	EXPECT_EQ(str(Variant::get_type_name(Variant::PACKED_VECTOR4_ARRAY)), "PackedVector4Array");
	EXPECT_EQ(str(Variant::get_type_name(Variant::NIL)), "Nil");
	EXPECT_EQ(str(Variant::get_type_name(Variant::AABB)), "AABB");
	EXPECT_TRUE(Variant::get_type_name(Variant::VARIANT_MAX).is_empty());
	EXPECT_TRUE(Variant::get_type_name(Variant::Type(-1)).is_empty());
	EXPECT_EQ(Variant::get_type_by_name("int"), Variant::INT);
	EXPECT_EQ(Variant::get_type_by_name("Int"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
}

TEST_F(VariantTest, IntegersOfEveryWidthBecomeInt) {
	struct Case {
		Variant value;
		int64_t expected;
	};
	const Case cases[] = {
		{ Variant(int8_t(-1)), -1 },
		{ Variant(uint8_t(255)), 255 },
		{ Variant(int16_t(-32768)), -32768 },
		{ Variant(uint16_t(65535)), 65535 },
		{ Variant(int32_t(-7)), -7 },
		{ Variant(uint32_t(4294967295u)), 4294967295LL },
		{ Variant(int64_t(INT64_MIN)), INT64_MIN },
		// Above the signed range the bits are kept.
		{ Variant(uint64_t(UINT64_MAX)), -1 },
		{ Variant(ObjectID(uint64_t(0x8000000000000001ULL))), int64_t(0x8000000000000001ULL) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.get_type(), Variant::INT);
		EXPECT_EQ(int64_t(c.value), c.expected);
	}
	EXPECT_EQ(Variant(1.5f).get_type(), Variant::FLOAT);
	EXPECT_EQ(double(Variant(1.5f)), 1.5);
}

TEST_F(VariantTest, StringsFromCStrings) {
	const Variant null_latin1(static_cast<const char *>(nullptr));
	EXPECT_EQ(null_latin1.get_type(), Variant::STRING);
	EXPECT_TRUE(String(null_latin1).is_empty());
	const Variant null_wide(static_cast<const char32_t *>(nullptr));
	EXPECT_EQ(null_wide.get_type(), Variant::STRING);
	EXPECT_TRUE(String(null_wide).is_empty());
	EXPECT_EQ(str(String(Variant(U"\u00e9t\u00e9"))), "\xc3\xa9t\xc3\xa9");
	EXPECT_EQ(str(String(Variant("caf\xe9"))), "caf\xc3\xa9");
}

TEST_F(VariantTest, CopiesAndAssignmentsKeepEveryValue) {
	const std::vector<Variant> values = one_of_each_type();
	for (const Variant &v : values) {
		const Variant copy(v);
		EXPECT_TRUE(copy.hash_compare(v)) << str(Variant::get_type_name(v.get_type()));

		// Assignment over a value of every other type, and of the same type.
		for (const Variant &other : values) {
			Variant target(other);
			target = v;
			EXPECT_TRUE(target.hash_compare(v)) << str(Variant::get_type_name(other.get_type())) << " <- " << str(Variant::get_type_name(v.get_type()));
		}

		Variant moved_from(v);
		Variant moved(std::move(moved_from));
		EXPECT_EQ(moved_from.get_type(), Variant::NIL);
		EXPECT_TRUE(moved.hash_compare(v));

		Variant move_target("old");
		Variant source(v);
		move_target = std::move(source);
		EXPECT_TRUE(move_target.hash_compare(v));
		EXPECT_EQ(source.get_type(), Variant::NIL);
	}
}

TEST_F(VariantTest, SelfAssignmentChangesNothing) {
	Variant packed(PackedInt32Array({ 1, 2, 3 }));
	const uint32_t before = packed_refcount<int32_t>(packed);
	Variant &alias = packed;
	packed = alias;
	EXPECT_EQ(packed_refcount<int32_t>(packed), before);
	packed = std::move(alias);
	EXPECT_EQ(packed.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(PackedInt32Array(packed).size(), 3);
}

// A write-back chain may assign a slot to itself: the only reference to a
// String or a counted object must survive it.
TEST_F(VariantTest, SelfAssignmentKeepsTheLastReference) {
	Variant text(String("only copy"));
	Variant &text_alias = text;
	text = text_alias;
	EXPECT_EQ(String(text), String("only copy"));

	RefCounted *raw = memnew(RefCounted);
	const ObjectID id = raw->get_instance_id();
	{
		Variant object(raw);
		Variant &object_alias = object;
		object = object_alias;
		EXPECT_NE(ObjectDB::get_instance(id), nullptr);
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_EQ(object.get_validated_object(), raw);
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

// Assigning a value that lives inside what the target holds: the target's old
// value (the only handle on the array) must not be released before the copy.
TEST_F(VariantTest, AssignmentFromInsideTheOldValue) {
	{
		Array arr;
		arr.push_back(Variant("element survives"));
		Variant holder(arr);
		arr = Array();
		const Array inner = holder;
		Variant target(inner);
		Variant *element = &const_cast<Array &>(inner)[0];
		holder.clear();
		target = *element;
		EXPECT_EQ(str(String(target)), "element survives");
	}
	{
		Variant holder;
		{
			Array arr;
			arr.push_back(Variant(Transform3D(Basis(), Vector3(1, 2, 3))));
			holder = arr;
		}
		const Variant &element = Array(holder)[0];
		// holder is the last handle; element lives in its array.
		holder = element;
		EXPECT_EQ(holder.get_type(), Variant::TRANSFORM3D);
		EXPECT_EQ(Transform3D(holder).origin, Vector3(1, 2, 3));
	}
	{
		Variant holder;
		{
			Array arr;
			arr.push_back(Variant("moved out"));
			holder = arr;
		}
		Variant &element = Array(holder)[0];
		holder = std::move(element);
		EXPECT_EQ(str(String(holder)), "moved out");
	}
}

TEST_F(VariantTest, PackedArraysShareOneCountedRecord) {
	Variant a(PackedInt32Array({ 1, 2, 3 }));
	EXPECT_EQ(packed_refcount<int32_t>(a), 1u);
	{
		Variant b(a);
		Variant c(a);
		EXPECT_EQ(payload_pointer(b), payload_pointer(a));
		EXPECT_EQ(packed_refcount<int32_t>(a), 3u);
	}
	EXPECT_EQ(packed_refcount<int32_t>(a), 1u);

	// Assignment between two records: the target moves to the source's record.
	Variant d(PackedInt32Array({ 9 }));
	d = a;
	EXPECT_EQ(payload_pointer(d), payload_pointer(a));
	EXPECT_EQ(packed_refcount<int32_t>(a), 2u);
	EXPECT_EQ(PackedInt32Array(d), PackedInt32Array({ 1, 2, 3 }));

	// The vector inside is copy-on-write: changing a converted copy leaves the
	// Variant alone.
	PackedInt32Array copy = a;
	copy.set(0, 100);
	EXPECT_EQ(PackedInt32Array(a)[0], 1);
}

TEST_F(VariantTest, PooledValuesOwnTheirBlocks) {
	Variant a(Transform3D(Basis(), Vector3(1, 2, 3)));
	Variant b(a);
	EXPECT_NE(payload_pointer(a), payload_pointer(b));
	void *block = payload_pointer(b);
	const Variant other(Transform3D(Basis(), Vector3(4, 5, 6)));
	b = other;
	EXPECT_EQ(payload_pointer(b), block);
	EXPECT_EQ(Transform3D(b).origin, Vector3(4, 5, 6));
	EXPECT_EQ(Transform3D(a).origin, Vector3(1, 2, 3));
}

TEST_F(VariantTest, ContainersAreSharedByCopies) {
	Array arr;
	Variant a(arr);
	Variant b(a);
	Array(b).push_back(Variant(5));
	EXPECT_EQ(Array(a).size(), 1);
	EXPECT_TRUE(a.is_shared());
	EXPECT_FALSE(Variant(1).is_shared());
	EXPECT_TRUE(Variant::is_type_shared(Variant::OBJECT));
	EXPECT_FALSE(Variant::is_type_shared(Variant::PACKED_BYTE_ARRAY));

	Array ro;
	ro.make_read_only();
	EXPECT_TRUE(Variant(ro).is_read_only());
	EXPECT_FALSE(Variant(arr).is_read_only());
	EXPECT_FALSE(Variant("x").is_read_only());
}

TEST_F(VariantTest, ListsBecomeArrays) {
	const Variant list = { Variant(1), Variant("two"), Variant(3.0) };
	ASSERT_EQ(list.get_type(), Variant::ARRAY);
	const Array arr = list;
	ASSERT_EQ(arr.size(), 3);
	EXPECT_EQ(str(String(arr[1])), "two");

	const Variant planes(Vector<Plane>({ Plane(0, 1, 0, 1), Plane(1, 0, 0, 2) }));
	ASSERT_EQ(planes.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(planes)[1].get_type(), Variant::PLANE);

	const Variant rids(Vector<RID>({ RID::from_uint64(3) }));
	ASSERT_EQ(rids.get_type(), Variant::ARRAY);
	EXPECT_EQ(RID(Array(rids)[0]).get_id(), 3u);

	const Variant names(Vector<StringName>({ StringName("a"), StringName(), StringName("c") }));
	ASSERT_EQ(names.get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(PackedStringArray(names), PackedStringArray({ "a", "", "c" }));
}

TEST_F(VariantTest, NullObject) {
	const Variant v(static_cast<const Object *>(nullptr));
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_EQ(uint64_t(ObjectID(v)), 0u);
	EXPECT_TRUE(v.is_null());
	EXPECT_TRUE(v.is_zero());
	EXPECT_FALSE(v.is_ref_counted());
	EXPECT_EQ(static_cast<Object *>(v), nullptr);
	bool freed = true;
	EXPECT_EQ(v.get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);
	EXPECT_TRUE(Variant(5).is_null());
}

TEST_F(VariantTest, ZeroKeepsTheType) {
	Variant color(Color(1, 1, 1, 0.5));
	color.zero();
	EXPECT_EQ(Color(color), Color(0, 0, 0, 1));

	Variant text("abc");
	text.zero();
	EXPECT_EQ(text.get_type(), Variant::STRING);
	EXPECT_TRUE(String(text).is_empty());

	Array arr;
	arr.push_back(Variant(1));
	Variant holder(arr);
	holder.zero();
	EXPECT_EQ(holder.get_type(), Variant::ARRAY);
	EXPECT_TRUE(Array(holder).is_empty());
	EXPECT_EQ(arr.size(), 1);

	Variant quat(Quaternion(1, 0, 0, 0));
	quat.zero();
	EXPECT_EQ(Quaternion(quat), Quaternion());

	Variant xform(Transform2D(1, 2, 3, 4, 5, 6));
	xform.zero();
	EXPECT_EQ(Transform2D(xform), Transform2D());

	// Every type keeps its type and becomes zero (QUATERNION and COLOR: identity).
	for (Variant v : one_of_each_type()) {
		const Variant::Type t = v.get_type();
		v.zero();
		EXPECT_EQ(v.get_type(), t);
		EXPECT_TRUE(v.is_zero()) << str(Variant::get_type_name(t));
	}
}

TEST_F(VariantTest, ZeroAndOne) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		Variant value;
		bool zero;
		bool one;
	};
	const Case cases[] = {
		{ Variant(), true, true },
		{ Variant(false), true, false },
		{ Variant(true), false, true },
		{ Variant(0), true, false },
		{ Variant(1), false, true },
		{ Variant(-0.0), true, false },
		{ Variant(1.0), false, true },
		{ Variant(nan), false, false },
		{ Variant(""), true, false },
		{ Variant("x"), false, true },
		{ Variant(Vector3i(1, 1, 1)), false, true },
		{ Variant(Vector2(0, 0)), true, false },
		{ Variant(Vector2(nan, 0)), false, false },
		{ Variant(Rect2(1, 1, 1, 1)), false, true },
		{ Variant(Plane(0, 0, 0, 0)), true, false },
		{ Variant(Color(0, 0, 0, 1)), true, false },
		{ Variant(Color(0, 0, 0, 0)), false, false },
		{ Variant(Color(1, 1, 1, 1)), false, true },
		{ Variant(Quaternion()), true, false },
		{ Variant(Quaternion(1, 0, 0, 0)), false, true },
		{ Variant(Transform3D()), true, false },
		{ Variant(Transform3D(Basis(), Vector3(0, 0, 1))), false, true },
		{ Variant(Basis()), true, false },
		{ Variant(Projection()), true, false },
		{ Variant(AABB()), true, false },
		{ Variant(StringName()), true, false },
		{ Variant(NodePath()), true, false },
		{ Variant(NodePath("a")), false, true },
		{ Variant(RID()), true, false },
		{ Variant(Callable()), true, false },
		{ Variant(Callable(ObjectID(), StringName("m"))), false, true },
		{ Variant(Signal()), true, false },
		{ Variant(Dictionary()), true, false },
		{ Variant(Array()), true, false },
		{ Variant(PackedByteArray()), true, false },
		{ Variant(PackedByteArray({ 0 })), false, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.is_zero(), c.zero) << str(c.value.stringify());
		EXPECT_EQ(c.value.is_one(), c.one) << str(c.value.stringify());
		EXPECT_EQ(c.value.booleanize(), !c.zero);
		EXPECT_EQ(bool(c.value), !c.zero);
	}
	const OddVariant odd(Variant::VARIANT_MAX);
	EXPECT_FALSE(odd.get().is_zero());
	EXPECT_TRUE(odd.get().is_one());
}

// --- Destructor table ---------------------------------------------------------

TEST_F(VariantTest, DestructorTable) {
	int with = 0;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (Variant::has_destructor(Variant::Type(i))) {
			with++;
			EXPECT_NE(Variant::get_ptr_destructor(Variant::Type(i)), nullptr);
		} else {
			EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(i)), nullptr);
		}
	}
	EXPECT_EQ(with, 17);
	EXPECT_TRUE(Variant::has_destructor(Variant::STRING));
	EXPECT_FALSE(Variant::has_destructor(Variant::OBJECT));
	EXPECT_FALSE(Variant::has_destructor(Variant::TRANSFORM3D));
	EXPECT_FALSE(Variant::has_destructor(Variant::NIL));

	// Destroys a value held in raw storage (leaks and double frees show under
	// the sanitizers).
	alignas(String) uint8_t storage[sizeof(String)];
	new (static_cast<void *>(storage)) String(String("heap text that needs a buffer"));
	Variant::get_ptr_destructor(Variant::STRING)(storage);
	alignas(PackedStringArray) uint8_t packed[sizeof(PackedStringArray)];
	new (static_cast<void *>(packed)) PackedStringArray({ "a", "b" });
	Variant::get_ptr_destructor(Variant::PACKED_STRING_ARRAY)(packed);
}

TEST_F(VariantTest, DestructorTableRefusesCodesOutsideTheTable) {
	for (int code : { int(Variant::VARIANT_MAX), -1, INT32_MIN }) {
		ErrorCapture errors;
		EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(code)), nullptr);
		EXPECT_FALSE(Variant::has_destructor(Variant::Type(code)));
		EXPECT_EQ(errors.count_reports(), 2u);
		EXPECT_TRUE(errors.contains("Index p_type = " + std::to_string(code) + " is out of bounds (Variant::VARIANT_MAX = 39)."));
	}
}

// --- Conversions --------------------------------------------------------------

TEST_F(VariantTest, ConvertibilityQueries) {
	using V = Variant;
	struct Case {
		V::Type from, to;
		bool lenient, strict;
	};
	const Case cases[] = {
		{ V::NIL, V::STRING, false, false },
		{ V::NIL, V::OBJECT, true, true },
		{ V::OBJECT, V::STRING, false, false },
		{ V::DICTIONARY, V::STRING, true, false },
		{ V::STRING_NAME, V::STRING, true, true },
		{ V::NODE_PATH, V::STRING, true, true },
		{ V::STRING, V::INT, true, false },
		{ V::STRING, V::BOOL, true, false },
		{ V::FLOAT, V::INT, true, true },
		{ V::INT, V::COLOR, true, true },
		{ V::STRING, V::COLOR, true, true },
		{ V::OBJECT, V::RID, true, true },
		{ V::TRANSFORM3D, V::BASIS, false, false },
		{ V::QUATERNION, V::BASIS, true, true },
		{ V::PROJECTION, V::TRANSFORM3D, true, true },
		{ V::PACKED_BYTE_ARRAY, V::ARRAY, true, true },
		{ V::ARRAY, V::PACKED_VECTOR4_ARRAY, true, true },
		{ V::PACKED_BYTE_ARRAY, V::PACKED_INT32_ARRAY, false, false },
		{ V::PLANE, V::PLANE, true, true },
		{ V::INT, V::PLANE, false, false },
		{ V::CALLABLE, V::SIGNAL, false, false },
		{ V::VECTOR2, V::VECTOR3, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(V::can_convert(c.from, c.to), c.lenient) << c.from << " -> " << c.to;
		EXPECT_EQ(V::can_convert_strict(c.from, c.to), c.strict) << c.from << " -> " << c.to;
	}
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		EXPECT_TRUE(V::can_convert(V::Type(t), V::NIL));
		EXPECT_TRUE(V::can_convert_strict(V::Type(t), V::Type(t)));
	}
}

TEST_F(VariantTest, IntegerAndFloatConversions) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(int32_t(Variant(-2.7)), -2);
	EXPECT_EQ(int32_t(Variant("42")), 42);
	EXPECT_EQ(int32_t(Variant(Vector2(1, 2))), 0);
	EXPECT_EQ(uint8_t(Variant(300)), 44);
	EXPECT_EQ(int8_t(Variant(200)), -56);
	EXPECT_EQ(int64_t(Variant(true)), 1);
	EXPECT_EQ(double(Variant(true)), 1.0);
	EXPECT_EQ(double(Variant(int64_t(1) << 53)), 9007199254740992.0);
	EXPECT_EQ(float(Variant("2.5")), 2.5f);
	EXPECT_EQ(double(Variant(Vector2())), 0.0);
	EXPECT_EQ(char32_t(Variant(65)), U'A');

	// Narrow targets go through a signed 32-bit integer, then keep the low bits.
	EXPECT_EQ(uint8_t(Variant(-1.0)), 255);
	EXPECT_EQ(uint8_t(Variant(300.7)), 44);
	// Unsigned targets above the signed range.
	EXPECT_EQ(uint32_t(Variant(3000000000.0)), 3000000000u);
	EXPECT_EQ(uint64_t(Variant(1e19)), 10000000000000000000ull);
	// NaN and out-of-range floats give the target's minimum.
	EXPECT_EQ(int64_t(Variant(nan)), INT64_MIN);
	EXPECT_EQ(int64_t(Variant(1e300)), INT64_MIN);
	EXPECT_EQ(int32_t(Variant(-1e10)), INT32_MIN);

	EXPECT_EQ(uint64_t(ObjectID(Variant(int64_t(99)))), 99u);
	EXPECT_EQ(uint64_t(ObjectID(Variant("99"))), 0u);
}

TEST_F(VariantTest, VectorConversions) {
	EXPECT_EQ(Vector2i(Variant(Vector3(1.9, -1.9, 5))), Vector2i(1, -1));
	EXPECT_EQ(Vector4(Variant(Vector2i(3, 4))), Vector4(3, 4, 0, 0));
	EXPECT_EQ(Vector2(Variant(Rect2(1, 2, 3, 4))), Vector2());
	EXPECT_EQ(Vector3i(Variant(Vector4(1.5, 2.5, 3.5, 4.5))), Vector3i(1, 2, 3));
	// Integer components above 2^24 are copied exactly on every path.
	const int32_t big = (1 << 24) + 1;
	EXPECT_EQ(Vector2i(Variant(Vector3i(big, -big, 0))), Vector2i(big, -big));
	EXPECT_EQ(Vector2i(Variant(Vector4i(big, big + 2, 0, 0))), Vector2i(big, big + 2));
	EXPECT_EQ(Vector4i(Variant(Vector2i(big, 7))), Vector4i(big, 7, 0, 0));
	EXPECT_EQ(Rect2i(Variant(Rect2(1.5, 2.5, 3.5, 4.5))), Rect2i(1, 2, 3, 4));
	EXPECT_EQ(Rect2(Variant(Rect2i(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(Plane(Variant(Vector4(1, 2, 3, 4))), Plane());
}

TEST_F(VariantTest, MatrixConversions) {
	const Basis scale(2, 0, 0, 0, 3, 0, 0, 0, 4);
	const Transform3D t3(scale, Vector3(5, 6, 7));
	// Neither query admits it, but the conversion gives the basis.
	EXPECT_EQ(Basis(Variant(t3)), scale);
	EXPECT_EQ(Transform3D(Variant(scale)), Transform3D(scale, Vector3()));

	const Transform2D t2(1, 2, 3, 4, 5, 6);
	const Transform3D from2d = Variant(t2);
	EXPECT_EQ(from2d.basis.rows[0], Vector3(1, 3, 0));
	EXPECT_EQ(from2d.basis.rows[1], Vector3(2, 4, 0));
	EXPECT_EQ(from2d.basis.rows[2], Vector3(0, 0, 1));
	EXPECT_EQ(from2d.origin, Vector3(5, 6, 0));
	EXPECT_EQ(Transform2D(Variant(from2d)), t2);

	EXPECT_EQ(Projection(Variant(t3)), Projection(t3));
	EXPECT_EQ(Transform3D(Variant(Projection(t3))), t3);
	EXPECT_EQ(Projection(Variant(t2)), Projection(from2d));

	const Quaternion q(0, 0, 1, 0);
	EXPECT_TRUE(Quaternion(Variant(Basis(q))).is_equal_approx(q));
	EXPECT_TRUE(Basis(Variant(q)).is_equal_approx(Basis(q)));
	EXPECT_EQ(Quaternion(Variant(5)), Quaternion());
	EXPECT_EQ(Basis(Variant(5)), Basis());
	EXPECT_EQ(Transform2D(Variant("x")), Transform2D());
	EXPECT_EQ(Projection(Variant()), Projection());
	EXPECT_EQ(AABB(Variant(5)), AABB());
}

TEST_F(VariantTest, ColorAndNameConversions) {
	EXPECT_EQ(Color(Variant(int64_t(4278190335LL))), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant("#ff0000")), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant()), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(Variant(Vector4(1, 1, 1, 1))), Color(0, 0, 0, 1));

	EXPECT_EQ(StringName(Variant("abc")), StringName("abc"));
	EXPECT_TRUE(StringName(Variant(5)).is_empty());
	EXPECT_EQ(NodePath(Variant("a/b")), NodePath("a/b"));
	EXPECT_TRUE(NodePath(Variant(5)).is_empty());
	EXPECT_EQ(RID(Variant(RID::from_uint64(9))).get_id(), 9u);
	EXPECT_FALSE(RID(Variant(9)).is_valid());
	EXPECT_TRUE(Callable(Variant(5)).is_null());
	EXPECT_TRUE(Signal(Variant(5)).is_null());
	EXPECT_TRUE(Dictionary(Variant(5)).is_empty());
}

TEST_F(VariantTest, ArrayConversions) {
	const Variant bytes(PackedByteArray({ 1, 255 }));
	const Array arr = bytes;
	ASSERT_EQ(arr.size(), 2);
	EXPECT_EQ(arr[1].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(arr[1]), 255);

	EXPECT_EQ(PackedInt32Array(Variant(arr)), PackedInt32Array({ 1, 255 }));
	EXPECT_EQ(PackedByteArray(Variant(PackedFloat32Array({ -1.0f, 300.7f }))), PackedByteArray({ 255, 44 }));
	EXPECT_EQ(PackedStringArray(Variant(PackedFloat32Array({ 1.0f }))), PackedStringArray({ "1.0" }));
	EXPECT_EQ(PackedVector3Array(Variant(PackedVector2Array({ Vector2(1, 2) }))), PackedVector3Array({ Vector3(1, 2, 0) }));
	EXPECT_EQ(PackedColorArray(Variant(PackedInt64Array({ 0xFF0000FF }))), PackedColorArray({ Color(1, 0, 0, 1) }));
	EXPECT_EQ(PackedColorArray(Variant(PackedFloat64Array({ 1.0 }))), PackedColorArray({ Color(0, 0, 0, 1) }));
	EXPECT_TRUE(PackedInt32Array(Variant(5)).is_empty());
	EXPECT_TRUE(Array(Variant(5)).is_empty());

	// Same type: the buffer is shared, not copied.
	const PackedInt32Array source({ 4, 5 });
	const Variant holder(source);
	EXPECT_EQ(PackedInt32Array(holder).ptr(), source.ptr());

	const Vector<Variant> values = Variant(PackedStringArray({ "a" }));
	ASSERT_EQ(values.size(), 1);
	EXPECT_EQ(values[0].get_type(), Variant::STRING);

	Array mixed;
	mixed.push_back(Variant(Plane(1, 0, 0, 1)));
	mixed.push_back(Variant(5));
	const Vector<Plane> planes = Variant(mixed);
	EXPECT_EQ(planes, Vector<Plane>({ Plane(1, 0, 0, 1), Plane() }));
	const Vector<RID> rids = Variant(mixed);
	EXPECT_EQ(rids.size(), 2);
	EXPECT_FALSE(rids[0].is_valid());
	const Vector<StringName> names = Variant(PackedStringArray({ "x", "" }));
	EXPECT_EQ(names, Vector<StringName>({ StringName("x"), StringName() }));
}

// --- Hashing and equality -----------------------------------------------------

TEST_F(VariantTest, HashCompareAgreesWithHash) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const float fnan = std::numeric_limits<float>::quiet_NaN();
	struct Case {
		Variant a, b;
		bool equal;
		bool equal_strict;
	};
	const Case cases[] = {
		{ Variant(0.0), Variant(-0.0), true, true },
		{ Variant(nan), Variant(-nan), true, false },
		{ Variant(Vector2(fnan, 1)), Variant(Vector2(fnan, 1)), true, true },
		{ Variant(Color(fnan, 0, 0, 1)), Variant(Color(fnan, 0, 0, 1)), true, true },
		{ Variant(Transform3D(Basis(), Vector3(fnan, 0, 0))), Variant(Transform3D(Basis(), Vector3(fnan, 0, 0))), true, true },
		{ Variant(PackedFloat32Array({ fnan, -0.0f })), Variant(PackedFloat32Array({ fnan, 0.0f })), true, true },
		{ Variant(1), Variant(1.0), false, false },
		{ Variant("a"), Variant(StringName("a")), false, false },
		{ Variant(StringName("a")), Variant(StringName("a")), true, true },
		{ Variant(NodePath("a/b")), Variant(NodePath("a/b")), true, true },
		{ Variant(RID::from_uint64(3)), Variant(RID::from_uint64(3)), true, true },
		{ Variant(RID::from_uint64(3)), Variant(RID::from_uint64(4)), false, false },
		{ Variant(PackedByteArray({ 1, 2 })), Variant(PackedByteArray({ 1, 2 })), true, true },
		{ Variant(PackedStringArray({ "a" })), Variant(PackedStringArray({ "b" })), false, false },
		{ Variant(Callable(ObjectID(uint64_t(5)), "m")), Variant(Callable(ObjectID(uint64_t(5)), "m")), true, true },
		{ Variant(Callable(ObjectID(uint64_t(5)), "m")), Variant(Callable(ObjectID(uint64_t(6)), "m")), false, false },
		{ Variant(Signal(ObjectID(uint64_t(5)), "s")), Variant(Signal(ObjectID(uint64_t(5)), "s")), true, true },
		{ Variant(), Variant(), true, true },
		{ Variant(true), Variant(false), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.hash_compare(c.b), c.equal) << str(c.a.stringify());
		EXPECT_EQ(c.a.hash_compare(c.b, 0, false), c.equal_strict) << str(c.a.stringify());
		if (c.equal) {
			EXPECT_EQ(c.a.hash(), c.b.hash()) << str(c.a.stringify());
		}
	}
	// Same text: a String and a StringName hash alike.
	EXPECT_EQ(Variant("abc").hash(), Variant(StringName("abc")).hash());
	EXPECT_TRUE(Variant::string_like_equal(Variant("a"), Variant(StringName("a"))));
	EXPECT_TRUE(Variant::string_like_equal(Variant(StringName("a")), Variant("a")));
	EXPECT_FALSE(Variant::string_like_equal(Variant(1), Variant(1.0)));
	EXPECT_FALSE(Variant::string_like_equal(Variant("a"), Variant(StringName("b"))));
}

TEST_F(VariantTest, HashValues) {
	const uint32_t S = HASH_MURMUR3_DEFAULT_SEED;
	EXPECT_EQ(Variant().hash(), 0u);
	EXPECT_EQ(Variant(true).hash(), 1u);
	EXPECT_EQ(Variant(int64_t(12345)).hash(), hash_uint64_to_32(12345));
	EXPECT_EQ(Variant(1.5).hash(), hash_murmur3_double(1.5, S));
	EXPECT_EQ(Variant("abc").hash(), String("abc").hash());
	EXPECT_EQ(Variant(Vector2(1, 2)).hash(), hash_murmur3_finalize(hash_murmur3_one_float(2, hash_murmur3_one_float(1, S))));
	EXPECT_EQ(Variant(Vector2i(1, 2)).hash(), hash_murmur3_finalize(hash_murmur3_word(2, hash_murmur3_word(1, S))));
	EXPECT_EQ(Variant(RID::from_uint64(7)).hash(), hash_uint64_to_32(7));
	EXPECT_EQ(Variant(NodePath()).hash(), 0u);
	EXPECT_EQ(Variant(static_cast<const Object *>(nullptr)).hash(), hash_uint64_to_32(0));
	const Signal sig(ObjectID(uint64_t(0x100000002ULL)), "s");
	EXPECT_EQ(Variant(sig).hash(), hash_murmur3_word(1, hash_murmur3_word(2, StringName("s").hash())));

	EXPECT_EQ(Variant(PackedByteArray()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedInt32Array()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedInt64Array()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedStringArray()).hash(), 0x7F07C65u);
	EXPECT_EQ(Variant(PackedFloat32Array()).hash(), 0x3413905Au);
	EXPECT_EQ(Variant(PackedVector2Array()).hash(), S);
	const uint8_t bytes[] = { 1, 2, 3 };
	EXPECT_EQ(Variant(PackedByteArray({ 1, 2, 3 })).hash(), hash_murmur3_buffer(bytes, 3, S));
	EXPECT_EQ(Variant(Array()).hash(), 0xF4627479u);
	EXPECT_EQ(Variant(Dictionary()).hash(), 0xA0C1B158u);
	EXPECT_EQ(OddVariant(Variant::VARIANT_MAX).get().hash(), 0u);
}

TEST_F(VariantTest, ContainerEqualityAndHash) {
	Array a;
	a.push_back(Variant(1));
	a.push_back(Variant("x"));
	Array b;
	b.push_back(Variant(1));
	b.push_back(Variant("x"));
	EXPECT_TRUE(Variant(a).hash_compare(Variant(b)));
	EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
	b.push_back(Variant(2));
	EXPECT_FALSE(Variant(a).hash_compare(Variant(b)));

	// Dictionaries that compare equal hash equal whatever their insertion order.
	Dictionary d1;
	d1.set(Variant("one"), Variant(1));
	d1.set(Variant("two"), Variant(2));
	Dictionary d2;
	d2.set(Variant("two"), Variant(2));
	d2.set(Variant("one"), Variant(1));
	EXPECT_TRUE(Variant(d1).hash_compare(Variant(d2)));
	EXPECT_EQ(Variant(d1).hash(), Variant(d2).hash());
	d2.set(Variant("one"), Variant(3));
	EXPECT_FALSE(Variant(d1).hash_compare(Variant(d2)));
}

// Nested deeper than the limit: structures that differ at the bottom are not
// reported equal.
TEST_F(VariantTest, DeepContainersThatDifferAreNotEqual) {
	auto nest = [](int p_depth, int p_leaf) {
		Array inner;
		inner.push_back(Variant(p_leaf));
		for (int i = 0; i < p_depth; i++) {
			Array outer;
			outer.push_back(Variant(inner));
			inner = outer;
		}
		return Variant(inner);
	};
	ErrorCapture errors;
	EXPECT_FALSE(nest(150, 1).hash_compare(nest(150, 2)));
	EXPECT_TRUE(errors.contains("Max recursion reached"));
	const Variant shallow_a = nest(10, 1);
	EXPECT_TRUE(shallow_a.hash_compare(nest(10, 1)));
	EXPECT_FALSE(shallow_a.hash_compare(nest(10, 2)));
}

TEST_F(VariantTest, IdentityCompare) {
	Array arr;
	const Variant a(arr);
	const Variant same(a);
	const Variant other((Array()));
	EXPECT_TRUE(a.identity_compare(same));
	EXPECT_FALSE(a.identity_compare(other));
	EXPECT_TRUE(a.hash_compare(other));
	EXPECT_TRUE(Variant(5).identity_compare(Variant(5)));
	EXPECT_FALSE(Variant(5).identity_compare(Variant(5.0)));

	const Variant p(PackedInt32Array({ 1 }));
	EXPECT_TRUE(p.identity_compare(Variant(p)));
	EXPECT_FALSE(p.identity_compare(Variant(PackedInt32Array({ 1 }))));
}

TEST_F(VariantTest, VariantKeysInHashMaps) {
	HashMap<Variant, int> map;
	map[Variant(0.0)] = 1;
	map[Variant(-0.0)] = 2;
	map[Variant(std::numeric_limits<double>::quiet_NaN())] = 3;
	map[Variant(std::numeric_limits<double>::quiet_NaN())] = 4;
	map[Variant(1)] = 5;
	map[Variant(1.0)] = 6;
	map[Variant("k")] = 7;
	EXPECT_EQ(map.size(), 5u);
	EXPECT_EQ(map[Variant(0.0)], 2);
	EXPECT_EQ(map[Variant(std::numeric_limits<double>::quiet_NaN())], 4);
	EXPECT_EQ(map[Variant(1)], 5);
	EXPECT_EQ(map[Variant(1.0)], 6);
}

// --- Text forms -------------------------------------------------------------------

TEST_F(VariantTest, TextForms) {
	struct Case {
		Variant value;
		const char *text;
	};
	Dictionary dict;
	dict.set(Variant("k"), Variant(1));
	dict.set(Variant(StringName("n")), Variant(NodePath("p")));
	Array arr;
	arr.push_back(Variant("a\"b"));
	arr.push_back(Variant(StringName("n")));
	arr.push_back(Variant(1));
	const Case cases[] = {
		{ Variant(), "<null>" },
		{ Variant(true), "true" },
		{ Variant(false), "false" },
		{ Variant(-7), "-7" },
		{ Variant(3.0), "3.0" },
		{ Variant(0.5), "0.5" },
		{ Variant("a\"b"), "a\"b" },
		{ Variant(StringName("nm")), "nm" },
		{ Variant(StringName()), "" },
		{ Variant(NodePath("a/b:c")), "a/b:c" },
		{ Variant(RID::from_uint64(5)), "RID(5)" },
		{ Variant(Vector2(1, 2)), "(1.0, 2.0)" },
		{ Variant(Vector2i(1, 2)), "(1, 2)" },
		{ Variant(Quaternion()), "(0, 0, 0, 1)" },
		{ Variant(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]" },
		{ Variant(Transform3D(Basis(), Vector3(1, 2, 3))), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (1.0, 2.0, 3.0)]" },
		{ Variant(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]" },
		{ Variant(static_cast<const Object *>(nullptr)), "<Object#null>" },
		{ Variant(Callable()), "null::null" },
		{ Variant(arr), "[\"a\\\"b\", &\"n\", 1]" },
		{ Variant(Array()), "[]" },
		{ Variant(Dictionary()), "{  }" },
		{ Variant(dict), "{ \"k\": 1, &\"n\": ^\"p\" }" },
		{ Variant(PackedStringArray({ "x", "y" })), "[\"x\", \"y\"]" },
		{ Variant(PackedByteArray({ 1, 2 })), "[1, 2]" },
		{ Variant(PackedFloat32Array({ 1.0f })), "[1.0]" },
		{ Variant(PackedColorArray()), "[]" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(c.value.stringify()), c.text);
		EXPECT_EQ(str(String(c.value)), c.text);
	}
	EXPECT_EQ(str(OddVariant(Variant::VARIANT_MAX).get().stringify()), "<>");
	EXPECT_EQ(str(Variant("a\nb").stringify_element()), "\"a\\nb\"");
	EXPECT_EQ(str(Variant(NodePath("x")).stringify_element()), "^\"x\"");
	EXPECT_EQ(str(Variant(5).stringify_element()), "5");
}

TEST_F(VariantTest, SourceTextIsTheValueNotation) {
	struct Case {
		Variant value;
		const char *text;
	} cases[] = {
		{ Variant(), "null" },
		{ Variant(3.0), "3.0" },
		{ Variant("a\"b"), "\"a\\\"b\"" },
		{ Variant(StringName("n")), "&\"n\"" },
		{ Variant(Vector2(1, 2)), "Vector2(1, 2)" },
		{ Variant(Array({ 1, "x" })), "[1, \"x\"]" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(c.value.to_source_text()), c.text);
	}
}

TEST_F(VariantTest, SelfContainingArrayStopsAtTheLimit) {
	Array arr;
	arr.push_back(Variant());
	arr[0] = Variant(arr);
	ErrorCapture errors;
	const std::string text = str(Variant(arr).stringify());
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Maximum array recursion reached!"));
	const std::string expected = std::string(101, '[') + "[...]" + std::string(101, ']');
	EXPECT_EQ(text, expected);
	arr.clear();
}

TEST_F(VariantTest, SelfContainingDictionaryStopsAtTheLimit) {
	Dictionary dict;
	dict.set(Variant(1), Variant(dict));
	ErrorCapture errors;
	const std::string text = str(Variant(dict).stringify());
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Maximum dictionary recursion reached!"));
	EXPECT_NE(text.find("{ ... }"), std::string::npos);
	dict.clear();
}

TEST_F(VariantTest, CallErrorTexts) {
	using CE = Callable::CallError;
	const Variant s("text");
	const Variant *args[] = { &s };
	struct Case {
		CE error;
		const Variant **args;
		int count;
		const char *text;
	};
	const Case cases[] = {
		{ { CE::CALL_OK, 0, 0 }, args, 1, "Call OK" },
		{ { CE::CALL_METHOD_NOT_FOUND, 0, 0 }, args, 1, "'m': Method not found" },
		{ { CE::CALL_INVALID_ARGUMENT, 0, Variant::VECTOR2 }, args, 1, "'m': Cannot convert argument 1 from String to Vector2" },
		{ { CE::CALL_INVALID_ARGUMENT, 0, Variant::INT }, nullptr, 0, "'m': Cannot convert argument 1 from [missing argptr, type unknown] to int" },
		// An argument index the list does not have is never read.
		{ { CE::CALL_INVALID_ARGUMENT, 0, Variant::INT }, args, 0, "'m': Cannot convert argument 1 from [missing argptr, type unknown] to int" },
		{ { CE::CALL_INVALID_ARGUMENT, 3, Variant::INT }, args, 1, "'m': Cannot convert argument 4 from [missing argptr, type unknown] to int" },
		{ { CE::CALL_TOO_MANY_ARGUMENTS, 0, 0 }, args, 1, "'m': Method expected 0 argument(s), but called with 1" },
		{ { CE::CALL_TOO_FEW_ARGUMENTS, 0, 2 }, args, 1, "'m': Method expected 2 argument(s), but called with 1" },
		{ { CE::CALL_INSTANCE_IS_NULL, 0, 0 }, args, 1, "'m': Instance is null" },
		{ { CE::CALL_METHOD_NOT_CONST, 0, 0 }, args, 1, "'m': Method not const in const instance" },
		{ { CE::Error(9), 0, 0 }, args, 1, "'m': " },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(Variant::get_call_error_text(nullptr, "m", c.args, c.count, c.error)), c.text);
		EXPECT_EQ(str(Variant::get_call_error_text("m", c.args, c.count, c.error)), c.text);
	}
	const CE fresh;
	EXPECT_EQ(fresh.error, CE::CALL_OK);
	EXPECT_EQ(fresh.argument, 0);
	EXPECT_EQ(fresh.expected, 0);
	EXPECT_EQ(int(CE::CALL_METHOD_NOT_CONST), 6);
}

namespace {

// A custom callable that drops its last p_unbound arguments and binds values.
class UnbindingCallable : public CallableCustom {
	int unbound;
	Vector<Variant> binds;

public:
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "unbinding"; }
	CompareEqualFunc get_equal_function() const override { return [](const CallableCustom *a, const CallableCustom *b) { return a == b; }; }
	CompareLessFunc get_less_function() const override { return [](const CallableCustom *a, const CallableCustom *b) { return a < b; }; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}
	int get_bound_arguments_count() const override { return int(binds.size()); }
	void get_bound_arguments(Vector<Variant> &r_arguments) const override { r_arguments = binds; }
	int get_unbound_arguments_count() const override { return unbound; }

	UnbindingCallable(int p_unbound, const Vector<Variant> &p_binds) :
			unbound(p_unbound), binds(p_binds) {}
};

} // namespace

TEST_F(VariantTest, CallableErrorTexts) {
	using CE = Callable::CallError;
	const Variant one(1);
	const Variant *args[] = { &one, &one };

	const Callable unbinds(memnew(UnbindingCallable(2, Vector<Variant>())));
	EXPECT_EQ(str(Variant::get_callable_error_text(unbinds, args, 1, CE{ CE::CALL_INVALID_ARGUMENT, 0, Variant::INT })),
			"Callable unbinds 2 arguments, but called with 1");

	// Bound values follow the caller's remaining arguments.
	const Callable binds(memnew(UnbindingCallable(1, Vector<Variant>({ Variant("bound") }))));
	EXPECT_EQ(str(Variant::get_callable_error_text(binds, args, 2, CE{ CE::CALL_INVALID_ARGUMENT, 1, Variant::INT })),
			"'': Cannot convert argument 2 from String to int");
	EXPECT_EQ(str(Variant::get_callable_error_text(binds, args, 2, CE{ CE::CALL_TOO_FEW_ARGUMENTS, 0, 3 })),
			"'': Method expected 3 argument(s), but called with 2");

	const Callable standard(ObjectID(), "go");
	EXPECT_EQ(str(Variant::get_callable_error_text(standard, nullptr, 0, CE{ CE::CALL_INSTANCE_IS_NULL, 0, 0 })), "'go': Instance is null");
}

TEST_F(VariantTest, BuiltInCallErrorReports) {
	using CE = Callable::CallError;
	Variant v(5);
	{
		ErrorCapture errors;
		v._variant_call_error("m", CE{ CE::CALL_INVALID_ARGUMENT, 0, Variant::INT });
		EXPECT_TRUE(errors.contains("Invalid type for argument #0, expected 'int'."));
	}
	{
		ErrorCapture errors;
		v._variant_call_error("m", CE{ CE::CALL_METHOD_NOT_FOUND, 0, 0 });
		EXPECT_TRUE(errors.contains("Invalid method 'm' for type 'int'."));
	}
	{
		ErrorCapture errors;
		v._variant_call_error("m", CE{ CE::CALL_TOO_MANY_ARGUMENTS, 0, 0 });
		EXPECT_TRUE(errors.contains("Too many arguments for method 'm'"));
	}
	{
		ErrorCapture errors;
		v._variant_call_error("m", CE{ CE::CALL_TOO_FEW_ARGUMENTS, 0, 0 });
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

// --- Objects ------------------------------------------------------------------------

namespace {

bool alive(ObjectID p_id) {
	return ObjectDB::get_instance(p_id) != nullptr;
}

} // namespace

TEST_F(VariantTest, CountedObjectsLiveAsLongAsTheirVariants) {
	RefCounted *raw = memnew(RefCounted);
	const ObjectID id = raw->get_instance_id();
	{
		Variant a(raw);
		EXPECT_EQ(a.get_type(), Variant::OBJECT);
		EXPECT_TRUE(a.is_ref_counted());
		EXPECT_FALSE(a.is_null());
		EXPECT_FALSE(a.is_zero());
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_EQ(ObjectID(a), id);
		{
			Variant b(a);
			Variant c;
			c = b;
			EXPECT_EQ(raw->get_reference_count(), 3);
			// The same object again changes no count.
			c = a;
			c = Variant(static_cast<const Object *>(raw));
			EXPECT_EQ(raw->get_reference_count(), 3);
		}
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_EQ(a.get_validated_object(), raw);
		EXPECT_EQ(str(a.stringify()), str(raw->to_string()));
	}
	EXPECT_FALSE(alive(id));

	// Overwriting the last holder with another type releases the object.
	RefCounted *second = memnew(RefCounted);
	const ObjectID second_id = second->get_instance_id();
	Variant holder(second);
	holder = Variant(5);
	EXPECT_FALSE(alive(second_id));

	// Moving keeps the one reference.
	RefCounted *third = memnew(RefCounted);
	Variant from(third);
	Variant to(std::move(from));
	EXPECT_EQ(third->get_reference_count(), 1);
	to.clear();
}

TEST_F(VariantTest, PlainObjectsAreHeldWeakly) {
	Object *object = memnew(Object);
	const Variant a(object);
	const Variant b(a);
	EXPECT_FALSE(a.is_ref_counted());
	EXPECT_EQ(a.get_validated_object(), object);
	EXPECT_TRUE(a.hash_compare(b));
	EXPECT_FALSE(a.is_zero());
	memdelete(object);

	// The raw pointer still reads back; every checked access sees it gone.
	EXPECT_EQ(static_cast<Object *>(a), object);
	EXPECT_FALSE(a.is_null());
	EXPECT_EQ(a.get_validated_object(), nullptr);
	bool freed = false;
	EXPECT_EQ(a.get_validated_object_with_check(freed), nullptr);
	EXPECT_TRUE(freed);
	EXPECT_TRUE(a.is_zero());
	EXPECT_EQ(str(a.stringify()), "<Freed Object>");

	// A freed object equals a null one and another freed one, and hashes alike.
	Object *other = memnew(Object);
	const Variant c(other);
	memdelete(other);
	const Variant null_object(static_cast<const Object *>(nullptr));
	EXPECT_TRUE(a.hash_compare(c));
	EXPECT_EQ(a.hash(), c.hash());
	EXPECT_TRUE(a.hash_compare(null_object));
	EXPECT_EQ(a.hash(), null_object.hash());
	EXPECT_FALSE(a.identity_compare(c));

	ErrorCapture errors;
	EXPECT_FALSE(RID(a).is_valid());
	EXPECT_TRUE(errors.contains("Invalid pointer (object was freed)."));
}

namespace {

// Answers "get_rid" with what the test puts in `answer`.
class RidOwner : public Object {
	VXCLASS(RidOwner, Object);

public:
	Variant answer;
	int calls = 0;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("get_rid")) {
			calls++;
			r_error.error = Callable::CallError::CALL_OK;
			return answer;
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

} // namespace

TEST_F(VariantTest, ObjectsGiveTheirOwnRid) {
	RidOwner *owner = memnew(RidOwner);
	const Variant v(owner);
	owner->answer = RID::from_uint64(42);
	EXPECT_EQ(RID(v).get_id(), 42u);
	EXPECT_EQ(owner->calls, 1);

	// A result that is not an RID gives the empty RID.
	owner->answer = 42;
	EXPECT_FALSE(RID(v).is_valid());

	// An object without the method gives the empty RID.
	Object *plain = memnew(Object);
	EXPECT_FALSE(RID(Variant(plain)).is_valid());
	memdelete(plain);

	// A freed object is never called.
	memdelete(owner);
	ErrorCapture errors;
	EXPECT_FALSE(RID(v).is_valid());
	EXPECT_TRUE(errors.contains("Invalid pointer (object was freed)."));
}

TEST_F(VariantTest, TrianglesTravelAsCornerLists) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)));
	faces.push_back(Face3(Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1)));
	const Variant v(faces);
	ASSERT_EQ(v.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array corners = v;
	ASSERT_EQ(corners.size(), 6);
	EXPECT_EQ(corners[0], Vector3(1, 2, 3));
	EXPECT_EQ(corners[2], Vector3(7, 8, 9));
	EXPECT_EQ(corners[3], Vector3(-1, 0, 0));
	EXPECT_EQ(corners[5], Vector3(0, 0, -1));

	const Vector<Face3> back = v;
	ASSERT_EQ(back.size(), 2);
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_EQ(back[i].points[j], faces[i].points[j]);
		}
	}

	// Leftover corners are dropped; other sources convert through the
	// corner list (an array of vectors) or give nothing.
	struct Case {
		Variant source;
		int triangles;
	} cases[] = {
		{ Variant(PackedVector3Array({ Vector3(), Vector3(), Vector3(), Vector3(), Vector3(), Vector3(), Vector3(1, 1, 1) })), 2 },
		{ Variant(PackedVector3Array({ Vector3(), Vector3() })), 0 },
		{ Variant(Array({ Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) })), 1 },
		{ Variant(Vector<Face3>()), 0 },
		{ Variant(5), 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Vector<Face3>(c.source).size(), c.triangles) << str(c.source.stringify());
	}
	const Vector<Face3> from_array = cases[2].source;
	EXPECT_EQ(from_array[0].points[1], Vector3(0, 1, 0));
}

TEST_F(VariantTest, LiveObjectsHashByAddress) {
	Object *object = memnew(Object);
	const Variant a(object);
	EXPECT_EQ(a.hash(), hash_uint64_to_32(uint64_t(reinterpret_cast<intptr_t>(object))));
	EXPECT_EQ(uint64_t(ObjectID(a)), uint64_t(object->get_instance_id()));
	memdelete(object);
}
