// Named members, indexed and keyed access, the generic get/set, iteration,
// property lists and duplication of Variant values.
#include "core/object/object.h"
#include "core/variant/variant_setget.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class VariantSetGetTest : public testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

// A property "slot" through the virtual set/get chain.
class SetGetHolder : public Object {
	VXCLASS(SetGetHolder, Object);

	Variant slot = 1;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("slot")) {
			slot = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("slot")) {
			r_ret = slot;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "slot"));
	}
};

// A script-style iterator object counting from 0 below a limit; with
// "shrink" its _iter_init empties the state array it receives.
class CountingIterator : public Object {
	VXCLASS(CountingIterator, Object);

public:
	int64_t limit = 3;
	bool shrink = false;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("_iter_init") && p_argcount == 1) {
			Array state = *p_args[0];
			if (shrink) {
				state.clear();
				return true;
			}
			state[0] = int64_t(0);
			return limit > 0;
		}
		if (p_method == StringName("_iter_next") && p_argcount == 1) {
			Array state = *p_args[0];
			const int64_t next = int64_t(state[0]) + 1;
			state[0] = next;
			return next < limit;
		}
		if (p_method == StringName("_iter_get") && p_argcount == 1) {
			return int64_t(*p_args[0]) * 10;
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

std::vector<Variant> iterate(const Variant &p_value, bool &r_valid) {
	std::vector<Variant> out;
	Variant iter;
	if (!p_value.iter_init(iter, r_valid)) {
		return out;
	}
	do {
		out.push_back(p_value.iter_get(iter, r_valid));
		if (!r_valid || out.size() > 100) {
			break;
		}
	} while (p_value.iter_next(iter, r_valid));
	return out;
}

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> out;
	for (const List<PropertyInfo>::Element *e = p_list.front(); e; e = e->next()) {
		out.push_back(str(e->get().name) + ":" + str(Variant::get_type_name(e->get().type)));
	}
	return out;
}

} // namespace

TEST_F(VariantSetGetTest, MemberOfAVector) {
	Variant v = Vector2(1, 2);
	bool valid = false;
	EXPECT_EQ(v.get_named("y", valid), Variant(2.0));
	EXPECT_TRUE(valid);
}

// --- Named members -----------------------------------------------------------------

TEST_F(VariantSetGetTest, MemberCatalogueCountsTypesAndOrder) {
	int total = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		total += Variant::get_member_count(Variant::Type(t));
	}
	EXPECT_EQ(total, 62);
	EXPECT_EQ(Variant::get_member_count(Variant::VECTOR2), 2);
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 14);
	EXPECT_EQ(Variant::get_member_count(Variant::PLANE), 5);
	EXPECT_EQ(Variant::get_member_count(Variant::INT), 0);
	EXPECT_EQ(Variant::get_member_type(Variant::COLOR, "r8"), Variant::INT);
	EXPECT_EQ(Variant::get_member_type(Variant::TRANSFORM3D, "basis"), Variant::BASIS);
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, "z"), Variant::NIL);
	EXPECT_TRUE(Variant::has_member(Variant::AABB, "end"));
	EXPECT_FALSE(Variant::has_member(Variant::STRING, "x"));
	List<StringName> members;
	Variant::get_member_list(Variant::COLOR, &members);
	std::string joined;
	for (const List<StringName>::Element *e = members.front(); e; e = e->next()) {
		joined += str(e->get()) + " ";
	}
	EXPECT_EQ(joined, "r g b a r8 g8 b8 a8 h s v ok_hsl_h ok_hsl_s ok_hsl_l ");

	ErrorCapture errors;
	EXPECT_EQ(Variant::get_member_count(Variant::Type(39)), -1);
	EXPECT_EQ(Variant::get_member_type(Variant::Type(39), "x"), Variant::VARIANT_MAX);
	EXPECT_FALSE(Variant::has_member(Variant::Type(-1), "x"));
	EXPECT_EQ(Variant::get_member_ptr_getter(Variant::Type(40), "x"), nullptr);
	EXPECT_EQ(errors.count_reports(), 4u);
	EXPECT_TRUE(errors.contains("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
	EXPECT_EQ(Variant::get_member_validated_setter(Variant::VECTOR2, "z"), nullptr);
}

TEST_F(VariantSetGetTest, NamedWritesConvertOrRefuse) {
	struct Case {
		const char *what;
		Variant base;
		const char *member;
		Variant value;
		bool valid;
		Variant after;
	};
	const Case cases[] = {
		{ "float member takes an int", Vector2(1, 1), "x", 3, true, Vector2(3, 1) },
		{ "float member refuses a string", Vector2(1, 1), "x", "3", false, Vector2(1, 1) },
		{ "int member truncates", Vector2i(0, 0), "x", 2.9, true, Vector2i(2, 0) },
		{ "int member truncates negatives", Vector2i(0, 0), "x", -2.9, true, Vector2i(-2, 0) },
		{ "int member out of range", Vector2i(0, 0), "y", 1e20, true, Vector2i(0, INT32_MIN) },
		{ "int member keeps the low bits", Vector3i(), "z", int64_t(0x100000005), true, Vector3i(0, 0, 5) },
		{ "rect position takes only Vector2", Rect2(1, 1, 2, 2), "position", Vector2i(5, 5), false, Rect2(1, 1, 2, 2) },
		{ "rect end moves the size", Rect2(1, 1, 2, 2), "end", Vector2(5, 5), true, Rect2(1, 1, 4, 4) },
		{ "r8 clamps high", Color(0, 0, 0, 1), "r8", 300, true, Color(1, 0, 0, 1) },
		{ "r8 clamps low", Color(0.5, 0, 0, 1), "r8", -5, true, Color(0, 0, 0, 1) },
		{ "plane distance", Plane(0, 1, 0, 0), "d", 2, true, Plane(0, 1, 0, 2) },
		{ "basis column", Basis(), "y", Vector3(7, 8, 9), true, Basis(Vector3(1, 0, 0), Vector3(7, 8, 9), Vector3(0, 0, 1)) },
		{ "method names are not members", Vector2(), "length", 1, false, Vector2() },
		{ "types without members", 5, "x", 1, false, 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant v = c.base;
		bool valid = !c.valid;
		v.set_named(c.member, c.value, valid);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(v, c.after) << str(v.stringify());
	}
}

TEST_F(VariantSetGetTest, ComputedMembersRead) {
	bool valid = false;
	EXPECT_EQ(Variant(Rect2(1, 1, 2, 2)).get_named("end", valid), Variant(Vector2(3, 3)));
	EXPECT_EQ(Variant(Color(0.5, 0, 0, 1)).get_named("r8", valid), Variant(128));
	const Basis rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(Variant(rows).get_named("x", valid), Variant(Vector3(1, 4, 7)));

	Variant c = Color(0.2, 0.4, 0.6, 0.5);
	const double s = double(c.get_named("s", valid));
	const double v = double(c.get_named("v", valid));
	c.set_named("h", 0.5, valid);
	EXPECT_TRUE(valid);
	EXPECT_NEAR(double(c.get_named("h", valid)), 0.5, 1e-5);
	EXPECT_NEAR(double(c.get_named("s", valid)), s, 1e-5);
	EXPECT_NEAR(double(c.get_named("v", valid)), v, 1e-5);
	EXPECT_EQ(double(c.get_named("a", valid)), 0.5);
}

TEST_F(VariantSetGetTest, NamedReadOfAMethodGivesACallable) {
	bool valid = false;
	const Variant m = Variant(Vector2(3, 4)).get_named("length", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(m.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(m).get_method(), StringName("length"));
	// A name that is neither member nor method stays invalid.
	EXPECT_EQ(Variant(Vector2()).get_named("no_such", valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(VariantSetGetTest, NamedFallsBackToDictionariesAndObjects) {
	Dictionary d;
	d[StringName("x")] = 4;
	Variant dv = d;
	bool valid = false;
	EXPECT_EQ(dv.get_named("x", valid), Variant(4));
	EXPECT_TRUE(valid);
	EXPECT_EQ(dv.get_named("missing", valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(dv.get_named("keys", valid), Variant());
	EXPECT_FALSE(valid);
	dv.set_named("y", 5, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(d[StringName("y")], Variant(5));

	SetGetHolder *holder = memnew(SetGetHolder);
	Variant ov = holder;
	ov.set_named("slot", 9, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ov.get_named("slot", valid), Variant(9));
	EXPECT_TRUE(valid);
	memdelete(holder);
	EXPECT_EQ(ov.get_named("slot", valid), Variant("Instance base is null."));
	EXPECT_FALSE(valid);
	ov.set_named("slot", 1, valid);
	EXPECT_FALSE(valid);
}

TEST_F(VariantSetGetTest, ValidatedAndPointerMemberForms) {
	Variant v = Vector2i(1, 2);
	Variant out = int64_t(0);
	Variant::get_member_validated_getter(Variant::VECTOR2I, "y")(&v, &out);
	EXPECT_EQ(out, Variant(2));
	const Variant value = int64_t(7);
	Variant::get_member_validated_setter(Variant::VECTOR2I, "x")(&v, &value);
	EXPECT_EQ(v, Variant(Vector2i(7, 2)));

	Vector2i raw(1, 2);
	const int64_t big = int64_t(0x100000003);
	Variant::get_member_ptr_setter(Variant::VECTOR2I, "x")(&raw, &big);
	EXPECT_EQ(raw, Vector2i(3, 2));
	Color color(0.25, 0, 0, 1);
	double channel = 0;
	Variant::get_member_ptr_getter(Variant::COLOR, "r")(&color, &channel);
	EXPECT_EQ(channel, 0.25);
}

// --- Indexed access ----------------------------------------------------------------

TEST_F(VariantSetGetTest, IndexedReadsAndWrites) {
	struct Case {
		const char *what;
		Variant base;
		int64_t index;
		Variant value; // NIL: a read
		bool valid;
		bool oob;
		Variant expected; // the element read or the base after the write
	};
	const Array three = { 1, 2, 3 };
	const Case cases[] = {
		{ "string from the end", "abc", -1, Variant(), true, false, "c" },
		{ "string past the end", "abc", 3, Variant(), false, true, Variant() },
		{ "string before the start", "abc", -4, Variant(), false, true, Variant() },
		{ "string first character of the value", "abc", 1, "XY", true, false, "aXc" },
		{ "string empty value removes", "abc", 1, "", true, false, "ac" },
		{ "string refuses an int", "abc", 1, 5, false, false, "abc" },
		{ "empty string", "", 0, "x", false, true, "" },
		{ "vector2 no negative index", Vector2(1, 2), -1, Variant(), false, true, Variant() },
		{ "vector2 takes an int", Vector2(1, 2), 1, 5, true, false, Vector2(1, 5) },
		{ "vector2 past the end", Vector2(1, 2), 2, 5, false, true, Vector2(1, 2) },
		{ "vector2i truncates", Vector2i(1, 2), 0, -2.7, true, false, Vector2i(-2, 2) },
		{ "vector2i refuses a string first by index", Vector2i(1, 2), 5, "x", false, true, Vector2i(1, 2) },
		{ "color channel", Color(0.5, 0.25, 0, 1), 1, Variant(), true, false, 0.25 },
		{ "transform2d origin", Transform2D(0, Vector2(3, 4)), 2, Variant(), true, false, Vector2(3, 4) },
		{ "transform2d refuses a vector3 before the index", Transform2D(), 7, Vector3(), false, false, Transform2D() },
		{ "transform2d column past the end", Transform2D(), 3, Vector2(), false, true, Transform2D() },
		{ "basis first column", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 0, Variant(), true, false, Vector3(1, 4, 7) },
		{ "array from the end", three, -1, Variant(), true, false, 3 },
		{ "array first from the end", three, -3, Variant(), true, false, 1 },
		{ "array before the start", three, -4, Variant(), false, true, Variant() },
		{ "array past the end", three, 3, Variant(), false, true, Variant() },
		{ "byte keeps the low bits", PackedByteArray({ 0, 0 }), 1, 300, true, false, PackedByteArray({ 0, 44 }) },
		{ "byte truncates a float", PackedByteArray({ 0 }), 0, 3.7, true, false, PackedByteArray({ 3 }) },
		{ "byte refuses a string", PackedByteArray({ 0 }), 0, "x", false, false, PackedByteArray({ 0 }) },
		{ "empty byte array", PackedByteArray(), 0, 1, false, true, PackedByteArray() },
		{ "int32 low bits", PackedInt32Array({ 0 }), -1, int64_t(0x100000002), true, false, PackedInt32Array({ 2 }) },
		{ "strings test the type first", PackedStringArray({ "a" }), 9, 1, false, false, PackedStringArray({ "a" }) },
		{ "strings past the end", PackedStringArray({ "a" }), 9, "b", false, true, PackedStringArray({ "a" }) },
		{ "float32 from the end", PackedFloat32Array({ 1, 2 }), -2, Variant(), true, false, 1.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant v = c.base;
		bool valid = !c.valid, oob = !c.oob;
		if (c.value.get_type() == Variant::NIL) {
			const Variant got = v.get_indexed(c.index, valid, oob);
			EXPECT_EQ(got, c.expected);
			EXPECT_EQ(got.get_type(), c.expected.get_type());
		} else {
			v.set_indexed(c.index, c.value, valid, oob);
			EXPECT_TRUE(v.hash_compare(c.expected)) << str(v.stringify());
		}
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(oob, c.oob);
	}
}

TEST_F(VariantSetGetTest, EveryIndexableTypeRefusesIndicesOutsideIt) {
	const std::vector<Variant> samples = {
		"ab", Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i(), Quaternion(), Color(),
		Transform2D(), Basis(), Projection(), Array({ 1, 2 }),
		PackedByteArray({ 1 }), PackedInt32Array({ 1 }), PackedInt64Array({ 1 }), PackedFloat32Array({ 1 }),
		PackedFloat64Array({ 1 }), PackedStringArray({ "a" }), PackedVector2Array({ Vector2() }),
		PackedVector3Array({ Vector3() }), PackedColorArray({ Color() }), PackedVector4Array({ Vector4() }),
	};
	int indexable = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		indexable += Variant::has_indexing(Variant::Type(t));
	}
	EXPECT_EQ(indexable, 24);
	for (const Variant &sample : samples) {
		SCOPED_TRACE(str(Variant::get_type_name(sample.get_type())));
		ASSERT_TRUE(Variant::has_indexing(sample.get_type()));
		const bool fixed = !sample.is_array() && sample.get_type() != Variant::STRING;
		const int64_t size = sample.get_type() == Variant::STRING ? 2 : sample.get_type() == Variant::ARRAY ? 2 : fixed ? int64_t(sample.get_indexed_size()) : int64_t(sample.get_indexed_size());
		ASSERT_GT(size, 0);
		for (const int64_t index : { size, -size - 1, int64_t(INT64_MAX), int64_t(INT64_MIN) }) {
			bool valid = true, oob = false;
			Variant copy = sample;
			copy.get_indexed(index, valid, oob);
			EXPECT_TRUE(oob) << index;
			EXPECT_FALSE(valid);
			// A value of the element type, so only the index can fail.
			bool ok = false;
			const Variant element = sample.get_indexed(0, ok, oob);
			ASSERT_TRUE(ok);
			copy.set_indexed(index, element, valid, oob);
			EXPECT_TRUE(oob) << index;
			EXPECT_FALSE(valid);
			EXPECT_EQ(copy, sample);
		}
		if (fixed) {
			bool valid = true, oob = false;
			sample.get_indexed(-1, valid, oob);
			EXPECT_TRUE(oob);
		}
	}
}

TEST_F(VariantSetGetTest, DictionaryIndexIsAnIntegerKey) {
	Dictionary d;
	d[5] = "five";
	d["x"] = 1;
	const Variant v = d;
	bool valid = false, oob = true;
	EXPECT_EQ(v.get_indexed(5, valid, oob), Variant("five"));
	EXPECT_FALSE(oob);
	v.get_indexed(0, valid, oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(v.get_indexed_size(), 2u);
	// The array record has no size function.
	EXPECT_EQ(Variant(Array({ 1, 2 })).get_indexed_size(), 0u);
}

TEST_F(VariantSetGetTest, ArrayWritesAreRefusedByReadOnlyStateAndTyping) {
	Array ro = { 1 };
	ro.make_read_only();
	Variant v = ro;
	bool valid = true, oob = false;
	v.set_indexed(0, 2, valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	Variant tv = typed;
	ErrorCapture errors;
	tv.set_indexed(0, "text", valid, oob);
	// Refused by the typing: invalid, not out of bounds, element kept.
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
	EXPECT_EQ(typed[0], Variant(1));
	EXPECT_GE(errors.count_reports(), 1u);
	tv.set_indexed(0, 2.0, valid, oob);
	EXPECT_TRUE(valid);
	EXPECT_EQ(typed[0].get_type(), Variant::INT);
}

TEST_F(VariantSetGetTest, IndexedQueries) {
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::ARRAY), Variant::NIL);
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::COLOR), Variant::FLOAT);
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::PACKED_BYTE_ARRAY), Variant::INT);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::ARRAY), 131072u);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::INT), 6u);
	EXPECT_FALSE(Variant::has_indexing(Variant::RECT2));
	EXPECT_EQ(Variant::get_member_validated_indexed_setter(Variant::RECT2), nullptr);
	EXPECT_TRUE(Variant::is_keyed(Variant::DICTIONARY));
	EXPECT_TRUE(Variant::is_keyed(Variant::OBJECT));
	EXPECT_FALSE(Variant::is_keyed(Variant::ARRAY));
	ErrorCapture errors;
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::Type(39)), Variant::VARIANT_MAX);
	EXPECT_FALSE(Variant::is_keyed(Variant::Type(39)));
	EXPECT_TRUE(errors.contains("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
	EXPECT_TRUE(errors.contains("Index p_type = 39 is out of bounds (VARIANT_MAX = 39)."));
}

TEST_F(VariantSetGetTest, PointerIndexedFormsReportIndexErrors) {
	ErrorCapture errors;
	String s = "abc";
	String out = "kept";
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&s, 3, &out);
	EXPECT_EQ(out, String("kept"));
	EXPECT_TRUE(errors.contains("Index index = 3 is out of bounds (v.length() = 3)."));
	Vector2 v2(1, 2);
	const double five = 5;
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR2)(&v2, -1, &five);
	EXPECT_EQ(v2, Vector2(1, 2));
	EXPECT_TRUE(errors.contains("Index index = -1 is out of bounds (2 = 2)."));
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR2)(&v2, 1, &five);
	EXPECT_EQ(v2, Vector2(1, 5));
	PackedInt32Array ints({ 1, 2 });
	int64_t got = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, -1, &got);
	EXPECT_EQ(got, 2);
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, 2, &got);
	EXPECT_TRUE(errors.contains("Index index = 2 is out of bounds (v.size() = 2)."));
	Dictionary d;
	Variant missing;
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&d, 1, &missing);
	EXPECT_TRUE(errors.contains("Parameter \"ptr\" is null."));
}

// --- Keyed access and the generic get / set ---------------------------------------

TEST_F(VariantSetGetTest, GenericSetChoosesAccessByKey) {
	struct Case {
		const char *what;
		Variant base;
		Variant key;
		Variant value;
		bool valid;
		Variant::VariantSetError error;
		Variant after;
	};
	const Case cases[] = {
		{ "float key toward zero", Vector2(), 1.9, 4, true, Variant::SET_OK, Vector2(0, 4) },
		{ "negative float key to zero", Vector2(), -0.5, 4, true, Variant::SET_OK, Vector2(4, 0) },
		{ "bool key", Vector2(), true, 4, false, Variant::SET_OK, Vector2() },
		{ "string key names a member", Vector2(), "x", 4, true, Variant::SET_OK, Vector2(4, 0) },
		{ "unknown member", Vector2(), StringName("q"), 4, false, Variant::SET_NAMED_ERR, Vector2() },
		{ "array index out of range", Array({ 1 }), 5, 4, false, Variant::SET_INDEXED_ERR, Array({ 1 }) },
		{ "type without indexing", Rect2(), 0, 4, false, Variant::SET_OK, Rect2() },
		{ "refused value type", Vector2(), 0, "x", false, Variant::SET_OK, Vector2() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant v = c.base;
		bool valid = !c.valid;
		Variant::VariantSetError error = Variant::SET_KEYED_ERR;
		v.set(c.key, c.value, &valid, &error);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(error, c.error);
		EXPECT_TRUE(v.hash_compare(c.after));
	}
}

TEST_F(VariantSetGetTest, KeyedErrorsAreReportedWithoutAValidityFlag) {
	Dictionary ro;
	ro.make_read_only();
	Variant v = ro;
	Variant::VariantSetError error = Variant::SET_OK;
	ErrorCapture errors;
	v.set("k", 1, nullptr, &error);
	EXPECT_EQ(error, Variant::SET_KEYED_ERR);

	Variant::VariantGetError get_error = Variant::GET_OK;
	EXPECT_EQ(Variant(Dictionary()).get("k", nullptr, &get_error), Variant());
	EXPECT_EQ(get_error, Variant::GET_KEYED_ERR);
}

TEST_F(VariantSetGetTest, GenericGetAndKeyedObjects) {
	bool valid = false;
	Variant::VariantGetError error = Variant::GET_OK;
	EXPECT_EQ(Variant("abc").get(1, &valid, &error), Variant("b"));
	EXPECT_EQ(Variant(Array()).get(0, &valid, &error), Variant());
	EXPECT_EQ(error, Variant::GET_INDEXED_ERR);
	EXPECT_EQ(Variant(Color(1, 0, 0, 1)).get("r8", &valid, &error), Variant(255));
	EXPECT_EQ(error, Variant::GET_OK);

	SetGetHolder *holder = memnew(SetGetHolder);
	Variant ov = holder;
	ov.set("slot", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ov.get(StringName("slot"), &valid), Variant(3));
	EXPECT_TRUE(ov.has_key("slot", valid));
	EXPECT_FALSE(ov.has_key(1, valid));
	ov.get(1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::GET_KEYED_ERR);
	memdelete(holder);
	EXPECT_EQ(ov.get("slot", &valid, &error), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::GET_KEYED_ERR);
	EXPECT_FALSE(ov.has_key("slot", valid));
	EXPECT_FALSE(valid);

	ErrorCapture errors;
	Object *none = nullptr;
	Variant out;
	const Variant key = "slot";
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&none, &key, &out);
	EXPECT_TRUE(errors.contains("Parameter \"obj\" is null."));
}

// --- Iteration ----------------------------------------------------------------------

TEST_F(VariantSetGetTest, IterationOverNumbersRangesAndContainers) {
	Dictionary d;
	d["b"] = 1;
	d["a"] = 2;
	struct Case {
		const char *what;
		Variant value;
		std::vector<Variant> expected;
	};
	const Case cases[] = {
		{ "int", 3, { 0, 1, 2 } },
		{ "zero int", 0, {} },
		{ "negative int", -2, {} },
		{ "float", 2.5, { 0.0, 1.0, 2.0 } },
		{ "zero float", 0.0, {} },
		{ "vector2 range", Vector2(1.5, 4), { 1.5, 2.5, 3.5 } },
		{ "empty vector2 range", Vector2(4, 4), {} },
		{ "vector2i range", Vector2i(-2, 1), { -2, -1, 0 } },
		{ "vector3 step up", Vector3(0, 1, 0.25), { 0.0, 0.25, 0.5, 0.75 } },
		{ "vector3 step down", Vector3(5, 0, -2), { 5.0, 3.0, 1.0 } },
		{ "vector3 wrong direction", Vector3(0, 1, -1), {} },
		{ "vector3 empty", Vector3(0, 0, 1), {} },
		{ "vector3 zero step", Vector3(0, 1, 0), {} },
		{ "vector3i step down", Vector3i(10, 0, -3), { 10, 7, 4, 1 } },
		{ "string", "abc", { "a", "b", "c" } },
		{ "empty string", "", {} },
		{ "dictionary keys in order", d, { "b", "a" } },
		{ "array", Array({ 7, "x" }), { 7, "x" } },
		{ "packed bytes", PackedByteArray({ 200 }), { 200 } },
		{ "packed float32", PackedFloat32Array({ 0.5f }), { 0.5 } },
		// A range beyond the doubles' integer precision ends instead of
		// repeating one value for ever.
		{ "huge range", Vector2(1e17f, 2e17f), { double(1e17f) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		bool valid = false;
		const std::vector<Variant> got = iterate(c.value, valid);
		EXPECT_TRUE(valid);
		ASSERT_EQ(got.size(), c.expected.size());
		for (size_t i = 0; i < got.size(); i++) {
			EXPECT_EQ(got[i], c.expected[i]);
			EXPECT_EQ(got[i].get_type(), c.expected[i].get_type());
		}
	}
	for (const Variant &v : { Variant(true), Variant(Color()), Variant(), Variant(Rect2()) }) {
		bool valid = true;
		Variant iter;
		EXPECT_FALSE(v.iter_init(iter, valid));
		EXPECT_FALSE(valid);
	}
}

TEST_F(VariantSetGetTest, FloatRangesEndWhereAStepNoLongerMoves) {
	// Past 2^53 adding 1.0 gives the same double; the step must end the loop.
	const double top = 9007199254740992.0;
	struct Case {
		const char *what;
		Variant range;
		double at;
	};
	const Case cases[] = {
		{ "float", 1e17, top },
		{ "vector2", Vector2(0, 1e17f), top },
		{ "vector3 with a step below the precision", Vector3(1e17f, 2e17f, 1), double(1e17f) },
		{ "vector3 stepping down", Vector3(-1e17f, -2e17f, -1), double(-1e17f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant iter = c.at;
		bool valid = false;
		EXPECT_FALSE(c.range.iter_next(iter, valid));
		EXPECT_TRUE(valid);
	}
}

TEST_F(VariantSetGetTest, EmptyContainersLeaveTheIteratorAndNumbersReset) {
	bool valid = false;
	Variant iter = "untouched";
	EXPECT_FALSE(Variant("").iter_init(iter, valid));
	EXPECT_EQ(iter, Variant("untouched"));
	EXPECT_FALSE(Variant(Array()).iter_init(iter, valid));
	EXPECT_EQ(iter, Variant("untouched"));
	EXPECT_FALSE(Variant(0).iter_init(iter, valid));
	EXPECT_EQ(iter, Variant(0));
	EXPECT_TRUE(valid);
}

TEST_F(VariantSetGetTest, IterGetOutOfBoundsReportsAndIsInvalid) {
	ErrorCapture errors;
	bool valid = true;
	EXPECT_EQ(Variant(Array({ 1, 2 })).iter_get(5, valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(errors.contains("iter_get: Index 5 is out of bounds for Array of size 2."));
	Variant(Array({ 1, 2 })).iter_get(-1, valid);
	EXPECT_TRUE(errors.contains("iter_get: Index -1 is out of bounds for Array of size 2."));
	Variant(PackedVector3Array({ Vector3() })).iter_get(1, valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(errors.contains("iter_get: Index 1 is out of bounds for PackedVector3Array of size 1."));
	valid = false;
	EXPECT_EQ(Variant("ab").iter_get(9, valid), Variant(""));
	EXPECT_TRUE(valid);
}

TEST_F(VariantSetGetTest, IteratorObjects) {
	CountingIterator *it = memnew(CountingIterator);
	bool valid = false;
	const std::vector<Variant> got = iterate(Variant(it), valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(got.size(), 3u);
	EXPECT_EQ(got[2], Variant(20));

	it->shrink = true;
	Variant iter;
	EXPECT_FALSE(Variant(it).iter_init(iter, valid));
	EXPECT_FALSE(valid);

	const Variant gone = it;
	memdelete(it);
	EXPECT_FALSE(gone.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(gone.iter_get(iter, valid), Variant());
	EXPECT_FALSE(valid);
}

// --- Property lists and duplication -----------------------------------------------

TEST_F(VariantSetGetTest, PropertyLists) {
	List<PropertyInfo> list;
	Variant(Vector3()).get_property_list(&list);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "x:float", "y:float", "z:float" }));

	Dictionary d;
	d["a"] = Vector2();
	d[1] = 2;
	d[StringName("b")] = "t";
	List<PropertyInfo> dl;
	Variant(d).get_property_list(&dl);
	EXPECT_EQ(names_of(dl), (std::vector<std::string>{ "a:Vector2", "b:String" }));

	SetGetHolder *holder = memnew(SetGetHolder);
	Variant ov = holder;
	List<PropertyInfo> ol;
	ov.get_property_list(&ol);
	bool has_slot = false;
	for (const std::string &n : names_of(ol)) {
		has_slot |= n == "slot:int";
	}
	EXPECT_TRUE(has_slot);
	memdelete(holder);
	ErrorCapture errors;
	List<PropertyInfo> none;
	ov.get_property_list(&none);
	EXPECT_EQ(none.size(), 0);
	EXPECT_TRUE(errors.contains("Parameter \"obj\" is null."));
}

TEST_F(VariantSetGetTest, Duplication) {
	Array inner = { 1 };
	const Variant outer = Array({ inner });
	Array shallow = outer.duplicate(false);
	Array deep = outer.duplicate(true);
	inner.push_back(2);
	EXPECT_EQ(Array(shallow[0]).size(), 2);
	EXPECT_EQ(Array(deep[0]).size(), 1);
	EXPECT_FALSE(Array(Array(outer.duplicate_deep(2))[0]).shares_data_with(inner));
	EXPECT_TRUE(Array(shallow[0]).shares_data_with(inner));

	PackedInt32Array source({ 1, 2 });
	Variant copy = Variant(source).duplicate();
	bool valid = false, oob = false;
	copy.set_indexed(0, 9, valid, oob);
	EXPECT_EQ(source[0], 1);

	ErrorCapture errors;
	EXPECT_EQ(outer.duplicate_deep(3), Variant());
	EXPECT_EQ(outer.duplicate_deep(-1), Variant());
	EXPECT_TRUE(errors.contains("Index p_deep_subresources_mode = 3 is out of bounds (RESOURCE_DEEP_DUPLICATE_MAX = 3)."));
	EXPECT_TRUE(errors.contains("Index p_deep_subresources_mode = -1 is out of bounds"));
}
