#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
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

std::string write(const Variant &p_value, bool p_compat = true) {
	String out;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, out, nullptr, nullptr, p_compat), OK);
	return str(out);
}

Variant read(const String &p_text) {
	VariantParser::StreamString stream(p_text);
	Variant value;
	String err;
	int line = 0;
	const Error e = VariantParser::parse(&stream, value, err, line);
	EXPECT_EQ(e, OK) << str(err) << " in " << str(p_text);
	return value;
}

template <typename T>
Vector<T> vec(std::initializer_list<T> p_values) {
	Vector<T> v;
	for (const T &x : p_values) {
		v.push_back(x);
	}
	return v;
}

class WriterNode : public Object {
	VXCLASS(WriterNode, Object);
};

// Holds one stored property whose name needs quoting.
class OddlyNamed : public Object {
	VXCLASS(OddlyNamed, Object);

public:
	static StringName odd_name() { return StringName("say \"hi\" \\ bye"); }
	Variant slot = 1;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == odd_name()) {
			slot = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == odd_name()) {
			r_ret = slot;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, odd_name()));
	}
};

class WriterResource : public Resource {
	VXCLASS(WriterResource, Resource);
};

class VariantWriterTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<WriterNode>();
		ClassDB::register_class<OddlyNamed>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<WriterResource>();
	}
};

// A Variant whose type code lies outside the table; set back to NIL before it
// is destroyed.
class OddVariant {
	Variant v;
	void _set_code(int32_t p_code) { memcpy(reinterpret_cast<uint8_t *>(&v), &p_code, sizeof(p_code)); }

public:
	const Variant &get() const { return v; }
	explicit OddVariant(int32_t p_code) { _set_code(p_code); }
	~OddVariant() { _set_code(Variant::NIL); }
};

} // namespace

TEST(VariantWriterReals, TableOfFloats) {
	struct Case {
		double value;
		const char *compat;
		const char *plain;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{ 0.0, "0.0", "0.0" },
		{ -0.0, "0.0", "0.0" },
		{ 1.0, "1.0", "1.0" },
		{ 0.5, "0.5", "0.5" },
		{ -2.0, "-2.0", "-2.0" },
		{ 1e14, "100000000000000.0", "100000000000000.0" },
		{ 1e15, "1e+15", "1e+15" },
		{ 0.0001, "0.0001", "0.0001" },
		{ 0.00001, "1e-05", "1e-05" },
		{ 1e100, "1e+100", "1e+100" },
		{ std::nan(""), "nan", "nan" },
		{ inf, "inf", "inf" },
		{ -inf, "inf_neg", "-inf" },
		{ 0.1, "0.1", "0.1" },
		// A double that is also a float keeps a double's digits, so it reads
		// back as itself and not as the double nearest to 0.1.
		{ double(0.1f), "0.10000000149011612", "0.10000000149011612" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.compat);
		EXPECT_EQ(write(c.value, true), c.compat);
		EXPECT_EQ(write(c.value, false), c.plain);
	}
}

TEST(VariantWriterReals, RealToTextUsesTheFloatDigitsOfFloats) {
	EXPECT_EQ(str(VariantWriter::real_to_text(double(0.1f), false)), "0.1");
	EXPECT_EQ(str(VariantWriter::real_to_text(0.1, false)), "0.1");
	EXPECT_EQ(str(VariantWriter::real_to_text(1.0 / 3.0, false)), "0.3333333333333333");
	EXPECT_EQ(str(VariantWriter::real_to_text(-0.0, true)), "0");
	EXPECT_EQ(str(VariantWriter::real_to_text(-std::numeric_limits<double>::infinity(), true)), "inf_neg");
	EXPECT_EQ(str(VariantWriter::real_to_text(1.5e-7, true)), "1.5e-07");
}

TEST_F(VariantWriterTest, TableOfValues) {
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Projection proj;
	for (int c = 0; c < 4; c++) {
		proj.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}
	Quaternion q;
	q.x = 1;
	q.y = 2;
	q.z = 3;
	q.w = 4;
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	Dictionary typed_values;
	typed_values.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	Array typed_nodes;
	typed_nodes.set_typed(Variant::OBJECT, StringName("WriterNode"), Variant());
	Dictionary two;
	two["b"] = 1;
	two["a"] = 2;
	Dictionary mixed;
	mixed[2] = "int";
	mixed[StringName("b")] = "name";
	mixed["a"] = "string";
	mixed[Vector2(1, 1)] = "vector";

	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(), "null" },
		{ true, "true" },
		{ false, "false" },
		{ 42, "42" },
		{ int64_t(-9223372036854775807LL - 1), "-9223372036854775808" },
		{ "a\"b\\c\nd\te", "\"a\\\"b\\\\c\nd\te\"" },
		{ Vector2(0.1f, 1), "Vector2(0.1, 1)" },
		{ Vector2(-INFINITY, 0), "Vector2(inf_neg, 0)" },
		{ Vector2i(1, -2), "Vector2i(1, -2)" },
		{ Rect2(1, 2, 3, 4.5), "Rect2(1, 2, 3, 4.5)" },
		{ Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
		{ Vector3(1, 2, 3), "Vector3(1, 2, 3)" },
		{ Vector3i(1, 2, 3), "Vector3i(1, 2, 3)" },
		{ t2, "Transform2D(1, 2, 3, 4, 5, 6)" },
		{ Vector4(1, 2, 3, 4), "Vector4(1, 2, 3, 4)" },
		{ Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)" },
		{ Plane(1, 2, 3, 4), "Plane(1, 2, 3, 4)" },
		{ q, "Quaternion(1, 2, 3, 4)" },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)" },
		{ basis, "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)" },
		{ Transform3D(basis, Vector3(10, 11, 12)), "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)" },
		{ proj, "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)" },
		{ Color(1, 0.5, 0, 1), "Color(1, 0.5, 0, 1)" },
		{ StringName("a\nb"), "&\"a\\nb\"" },
		{ NodePath("/a/b:c"), "NodePath(\"/a/b:c\")" },
		{ ::RID(), "RID()" },
		{ ::RID::from_uint64(42), "RID(42)" },
		{ Callable(), "Callable()" },
		{ Signal(), "Signal()" },
		{ Array(), "[]" },
		{ Array({ 1, 2 }), "[1, 2]" },
		{ typed_ints, "Array[int]([])" },
		{ typed_nodes, "Array[WriterNode]([])" },
		{ typed_values, "Dictionary[Variant, int]({})" },
		{ Dictionary(), "{}" },
		{ two, "{\n\"a\": 2,\n\"b\": 1\n}" },
		// Strings and names sort together by text; other keys by type code.
		{ mixed, "{\n2: \"int\",\n\"a\": \"string\",\nVector2(1, 1): \"vector\",\n&\"b\": \"name\"\n}" },
		{ vec<uint8_t>({ 1, 2, 3 }), "PackedByteArray(1, 2, 3)" },
		{ PackedByteArray(), "PackedByteArray()" },
		{ vec<int32_t>({ 1, -2 }), "PackedInt32Array(1, -2)" },
		{ vec<int64_t>({ int64_t(1) << 40 }), "PackedInt64Array(1099511627776)" },
		{ vec<float>({ 0.1f, 1 }), "PackedFloat32Array(0.1, 1)" },
		{ vec<double>({ 0.1, double(0.1f) }), "PackedFloat64Array(0.1, 0.10000000149011612)" },
		{ vec<String>({ "a\ab\v", "q\"" }), "PackedStringArray(\"a\\ab\\v\", \"q\\\"\")" },
		{ vec<Vector2>({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)" },
		{ vec<Vector3>({ Vector3(1, 2, 3) }), "PackedVector3Array(1, 2, 3)" },
		{ vec<Color>({ Color(1, 0, 0, 1) }), "PackedColorArray(1, 0, 0, 1)" },
		{ vec<Vector4>({ Vector4(1, 2, 3, 4) }), "PackedVector4Array(1, 2, 3, 4)" },
		{ PackedVector3Array(), "PackedVector3Array()" },
		{ Variant(static_cast<Object *>(nullptr)), "null" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(write(c.value), c.text);
	}
}

TEST_F(VariantWriterTest, ByteArraysWithoutCompatAreBase64) {
	EXPECT_EQ(write(vec<uint8_t>({ 1, 2, 3 }), false), "PackedByteArray(\"AQID\")");
	// One and two bytes are padded.
	EXPECT_EQ(write(vec<uint8_t>({ 0xff }), false), "PackedByteArray(\"/w==\")");
	EXPECT_EQ(write(vec<uint8_t>({ 0xfb, 0xff }), false), "PackedByteArray(\"+/8=\")");
	// No bytes give the same text either way.
	EXPECT_EQ(write(PackedByteArray(), false), "PackedByteArray()");

	// Every byte value and the lengths around a group read back unchanged.
	for (int n : { 1, 2, 3, 4, 256, 257 }) {
		PackedByteArray bytes;
		for (int i = 0; i < n; i++) {
			bytes.push_back(uint8_t(i * 97 + n));
		}
		String text;
		ASSERT_EQ(VariantWriter::write_to_string(bytes, text, nullptr, nullptr, false), OK);
		EXPECT_TRUE(text.begins_with("PackedByteArray(\"")) << n;
		EXPECT_EQ(PackedByteArray(read(text)), bytes) << n;
	}
}

TEST_F(VariantWriterTest, RoundTrips) {
	Dictionary nested;
	nested["list"] = Array({ 1, 2.5, "three", Vector3(1, 2, 3) });
	nested[7] = Dictionary();
	Array typed;
	typed.set_typed(Variant::FLOAT, StringName(), Variant());
	typed.push_back(1.5);
	const std::vector<Variant> values = {
		Variant(),
		true,
		int64_t(9223372036854775807LL),
		0.1,
		1.0 / 3.0,
		1e300,
		5e-324,
		2.2250738585072014e-308,
		double(0.1f),
		-std::numeric_limits<double>::infinity(),
		String("all \a\b\f\n\r\t\v ' \" \\ \xc3\xa9 \U0001F600 chars"),
		StringName("bell\a vt\v nl\n"),
		NodePath("a/b\a:c"),
		vec<String>({ "bell\a", "vt\v", "\\\"" }),
		Vector2(0.1f, -3.75f),
		Color(0.2f, 0.4f, 0.6f, 0.8f),
		Transform3D(Basis(), Vector3(0.3f, 1e-7f, 3e8f)),
		vec<float>({ 0.1f, 1e-30f, 3.4028235e38f }),
		vec<double>({ 0.1, 1e-300 }),
		vec<int64_t>({ -1, int64_t(1) << 62 }),
		vec<uint8_t>({ 0, 127, 128, 255 }),
		nested,
		typed,
		::RID::from_uint64(~uint64_t(0)),
	};
	for (const Variant &v : values) {
		String text;
		ASSERT_EQ(VariantWriter::write_to_string(v, text), OK);
		SCOPED_TRACE(str(text));
		for (bool compat : { true, false }) {
			String t;
			VariantWriter::write_to_string(v, t, nullptr, nullptr, compat);
			const Variant back = read(t);
			EXPECT_EQ(back.get_type(), v.get_type());
			EXPECT_TRUE(back == v) << str(back.operator String());
		}
	}
	// NaN never equals itself; it reads back as NaN.
	EXPECT_TRUE(std::isnan(double(read(String(write(std::nan("")).c_str())))));
}

TEST_F(VariantWriterTest, DictionaryTextIgnoresInsertionOrder) {
	Dictionary a;
	Dictionary b;
	for (int i = 0; i < 20; i++) {
		a[itos(i)] = i;
		b[itos(19 - i)] = 19 - i;
	}
	EXPECT_EQ(write(a), write(b));
}

TEST_F(VariantWriterTest, KeysWithoutAConsistentOrderAreAllWritten) {
	// "b" < Vector2 by type, Vector2 < &"a" by type, &"a" < "b" by text: the
	// key order has cycles, and NaN is unordered against every number.
	Dictionary d;
	for (int i = 0; i < 12; i++) {
		d[itos(i)] = i;
		d[StringName("n" + itos(i))] = i;
		d[Vector2(float(i), 0)] = i;
		d[i % 3 == 0 ? std::nan("") : double(i)] = i;
	}
	const int keys = d.size();
	ErrorCapture errors;
	const Variant back = read(String(write(d).c_str()));
	EXPECT_EQ(Dictionary(back).size(), keys);
}

TEST_F(VariantWriterTest, PiecesReachTheStoreSeparately) {
	std::vector<std::string> pieces;
	const auto store = [](void *p_ud, const String &p_piece) {
		static_cast<std::vector<std::string> *>(p_ud)->push_back(str(p_piece));
		return OK;
	};
	EXPECT_EQ(VariantWriter::write(vec<int32_t>({ 1, 2 }), store, &pieces, nullptr, nullptr), OK);
	const std::vector<std::string> expected = { "PackedInt32Array(", "1", ", ", "2", ")" };
	EXPECT_EQ(pieces, expected);
	pieces.clear();
	EXPECT_EQ(VariantWriter::write(PackedInt32Array(), store, &pieces, nullptr, nullptr), OK);
	const std::vector<std::string> empty = { "PackedInt32Array(", ")" };
	EXPECT_EQ(pieces, empty);
}

TEST_F(VariantWriterTest, StoreFailureStopsTheWriter) {
	struct Sink {
		int calls = 0;
		int fail_at = 0;
	};
	const auto store = [](void *p_ud, const String &) {
		Sink *s = static_cast<Sink *>(p_ud);
		s->calls++;
		return s->calls >= s->fail_at ? ERR_FILE_CANT_WRITE : OK;
	};
	const Variant value = Array({ Array({ 1, 2 }), Dictionary({ { "k", vec<int32_t>({ 1, 2, 3 }) } }), 3 });
	int total = 0;
	{
		Sink count_all;
		count_all.fail_at = 1 << 30;
		ASSERT_EQ(VariantWriter::write(value, store, &count_all, nullptr, nullptr), OK);
		total = count_all.calls;
	}
	for (int fail_at = 1; fail_at <= total; fail_at++) {
		Sink sink;
		sink.fail_at = fail_at;
		EXPECT_EQ(VariantWriter::write(value, store, &sink, nullptr, nullptr), ERR_FILE_CANT_WRITE);
		EXPECT_EQ(sink.calls, fail_at);
	}
}

TEST_F(VariantWriterTest, RecursionLimit) {
	Array innermost = Array({ 1 });
	Array outer = innermost;
	for (int i = 0; i < 101; i++) {
		outer = Array({ outer });
	}
	ErrorCapture errors;
	const std::string text = write(outer);
	EXPECT_EQ(text, std::string(101, '[') + "[]" + std::string(101, ']'));
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Max recursion reached"));

	// A typed container past the limit keeps its type around the placeholder.
	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	String out;
	ErrorCapture more;
	const auto store = [](void *p_ud, const String &p_piece) {
		*static_cast<String *>(p_ud) += p_piece;
		return OK;
	};
	EXPECT_EQ(VariantWriter::write(typed, store, &out, nullptr, nullptr, 101), OK);
	EXPECT_EQ(str(out), "Dictionary[String, int]({})");
	out = String();
	EXPECT_EQ(VariantWriter::write(Variant(static_cast<Object *>(nullptr)), store, &out, nullptr, nullptr, 101), OK);
	EXPECT_EQ(str(out), "null");
	EXPECT_EQ(more.count_reports(), 2u);
}

TEST_F(VariantWriterTest, UnknownTypeWritesNothing) {
	ErrorCapture errors;
	const OddVariant odd(Variant::VARIANT_MAX);
	String out = "kept";
	const auto store = [](void *p_ud, const String &p_piece) {
		*static_cast<String *>(p_ud) += p_piece;
		return OK;
	};
	EXPECT_EQ(VariantWriter::write(odd.get(), store, &out, nullptr, nullptr), ERR_BUG);
	EXPECT_EQ(str(out), "kept");
	EXPECT_TRUE(errors.contains("Unknown variant type"));
}

TEST_F(VariantWriterTest, Objects) {
	WriterNode *node = memnew(WriterNode);
	const Variant v(node);
	// Every object lists its (empty) script slot among its stored properties.
	EXPECT_EQ(write(v), "Object(WriterNode,\"script\":null)\n");
	// The form reads back as a new instance of the class.
	const Variant back = read(String("Object(WriterNode,)\n"));
	Object *made = back.get_validated_object();
	ASSERT_NE(made, nullptr);
	EXPECT_NE(made, node);
	memdelete(made);

	// Stored properties follow in list order and read back.
	node->set_meta("tag", 7);
	const std::string text = write(v);
	EXPECT_EQ(text, "Object(WriterNode,\"script\":null,\"metadata/tag\":7)\n");
	const Variant again = read(String(text.c_str()));
	made = again.get_validated_object();
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(int64_t(made->get_meta("tag")), 7);
	memdelete(made);
	memdelete(node);
	EXPECT_EQ(write(v), "null");
}

TEST_F(VariantWriterTest, PropertyNamesAreQuotedLikeStrings) {
	OddlyNamed *obj = memnew(OddlyNamed);
	obj->slot = 5;
	const std::string text = write(Variant(obj));
	EXPECT_EQ(text, "Object(OddlyNamed,\"say \\\"hi\\\" \\\\ bye\":5,\"script\":null)\n");
	// The name reads back as itself, so the value lands in the property.
	const Variant back = read(String(text.c_str()));
	OddlyNamed *made = Object::cast_to<OddlyNamed>(back.get_validated_object());
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(int64_t(made->slot), 5);
	memdelete(made);
	memdelete(obj);
}

TEST_F(VariantWriterTest, ResourcesThroughTheCallback) {
	Ref<WriterResource> res;
	res.instantiate();
	res->set_path_cache("res://items/a_resource");
	const auto encode = [](void *p_ud, const VariantParser::ResourceRef &p_res) -> String {
		(*static_cast<int *>(p_ud))++;
		const Resource *r = Object::cast_to<Resource>(p_res.ptr());
		return r && !r->get_path().is_empty() ? "ExtResource(\"" + r->get_path() + "\")" : String();
	};
	int calls = 0;
	String out;
	ASSERT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), out, encode, &calls), OK);
	EXPECT_EQ(str(out), "ExtResource(\"res://items/a_resource\")");
	EXPECT_EQ(calls, 1);
	// An empty answer falls through to the Object form.
	res->set_path_cache(String());
	ASSERT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), out, encode, &calls), OK);
	EXPECT_EQ(str(out), "Object(WriterResource,\"resource_local_to_scene\":false,\"resource_name\":\"\",\"script\":null)\n");
	// Objects that are not resources never reach the callback.
	Ref<RefCounted> plain;
	plain.instantiate();
	ASSERT_EQ(VariantWriter::write_to_string(Variant(plain.ptr()), out, encode, &calls), OK);
	EXPECT_EQ(calls, 2);
}

TEST_F(VariantWriterTest, ResourcesWithAFileOfTheirOwnAreWrittenByPath) {
	Ref<WriterResource> res;
	res.instantiate();
	String out;
	struct Case {
		const char *path;
		const char *text;
	};
	const Case cases[] = {
		{ "res://items/sword.tres", "Resource(\"res://items/sword.tres\")" },
		{ "res://odd \"name\".tres", "Resource(\"res://odd \\\"name\\\".tres\")" },
		// Built-in and outside paths have no reference form of their own.
		{ "res://level.tscn::Gem_1", "Object(WriterResource," },
		{ "user://save.tres", "Object(WriterResource," },
	};
	for (const Case &c : cases) {
		res->set_path_cache(c.path);
		ASSERT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), out), OK);
		EXPECT_TRUE(str(out).rfind(c.text, 0) == 0) << str(out);
	}
}
