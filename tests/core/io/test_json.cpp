#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/variant/container_type_validate.h"
#include "core/io/file_access.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <fstream>
#include <string>

namespace {

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

struct Parsed {
	Error err;
	Variant data;
	std::string message;
	int line;
};

Parsed parse(const String &p_text) {
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(p_text);
	return { err, json->get_data(), str(json->get_error_message()), json->get_error_line() };
}

// p_levels arrays, the innermost holding p_inner when it is not empty.
Array nested_arrays(int p_levels, const Variant &p_inner = Variant()) {
	Array deep;
	if (p_inner.get_type() != Variant::NIL) {
		deep.push_back(p_inner);
	}
	for (int i = 1; i < p_levels; i++) {
		Array outer;
		outer.push_back(deep);
		deep = outer;
	}
	return deep;
}

String nested_arrays_text(int p_levels, const char *p_inner = "") {
	String text;
	for (int i = 0; i < p_levels; i++) {
		text += "[";
	}
	text += p_inner;
	for (int i = 0; i < p_levels; i++) {
		text += "]";
	}
	return text;
}

TEST(JSONParse, ReadsValues) {
	Parsed p = parse("{\"a\": [1, 2.5, true, false, null, \"x\"], \"b\": {}}");
	ASSERT_EQ(p.err, OK);
	const Dictionary d = p.data;
	const Array a = d["a"];
	ASSERT_EQ(a.size(), 6);
	EXPECT_EQ(a[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(a[0]), 1.0);
	EXPECT_EQ(double(a[1]), 2.5);
	EXPECT_EQ(a[2], Variant(true));
	EXPECT_EQ(a[3], Variant(false));
	EXPECT_EQ(a[4].get_type(), Variant::NIL);
	EXPECT_EQ(String(a[5]), "x");
	EXPECT_EQ(d["b"].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(str(d.key_at_position(0)), "a");

	p = parse("-0");
	EXPECT_TRUE(std::signbit(double(p.data)));
	EXPECT_EQ(double(parse("007").data), 7.0);
	EXPECT_TRUE(std::isinf(double(parse("1e99999").data)));
	// Trailing commas and trailing whitespace are accepted.
	EXPECT_EQ(Array(parse("[1, 2,]").data).size(), 2);
	EXPECT_EQ(parse("{\"a\": 1,}").err, OK);
	EXPECT_EQ(parse("[1]  \n ").err, OK);
	// A repeated key keeps the later value.
	EXPECT_EQ(double(Dictionary(parse("{\"a\": 1, \"a\": 2}").data)["a"]), 2.0);
}

TEST(JSONParse, StringEscapes) {
	const String s = parse("\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t \\u0041 \\ud83d\\ude00\"").data;
	EXPECT_EQ(s, from_utf8("q\" b\\ s/ \b\f\n\r\t A \xF0\x9F\x98\x80"));
	// Raw control characters stay in the text.
	EXPECT_EQ(String(parse("\"a\tb\nc\"").data), "a\tb\nc");
}

TEST(JSONParse, Errors) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
		int line;
	} cases[] = {
		{ "", ERR_PARSE_ERROR, "Unknown error getting token", 0 },
		{ "  \n \n ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 2 },
		{ "+1", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ ".5", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "[,]", ERR_PARSE_ERROR, "Expected value, got '',''", 0 },
		{ "]", ERR_PARSE_ERROR, "Expected value, got '']''", 0 },
		{ "{1: 2}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ "{\"a\" 2}", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\": 1 \"b\"}", ERR_PARSE_ERROR, "Expected '}' or ','", 0 },
		{ "tru", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'tru'", 0 },
		{ "True", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'True'", 0 },
		{ "nulls", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'nulls'", 0 },
		{ "[1] x", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "1 2", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "[1", ERR_PARSE_ERROR, "Expected ']'", 0 },
		{ "[1 ", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "{\"a\": 1", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "{\"a\":", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "\"abc", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\v\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "\"\\u12g4\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "\"\\u12", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\ude00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		{ "\"\\ud83dx\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\u0041\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"a\nb\"\n\n]", ERR_PARSE_ERROR, "Expected 'EOF'", 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse(c.text);
		EXPECT_EQ(p.err, c.err);
		EXPECT_EQ(p.message, c.message);
		EXPECT_EQ(p.line, c.line);
	}
}

TEST(JSONParse, DepthLimit) {
	EXPECT_EQ(parse(nested_arrays_text(1025)).err, OK);
	for (const String &text : { nested_arrays_text(1026), nested_arrays_text(1025, "1") }) {
		const Parsed p = parse(text);
		EXPECT_EQ(p.err, ERR_OUT_OF_MEMORY);
		EXPECT_EQ(p.message, "JSON structure is too deep");
	}
}

TEST(JSONParse, ObjectStateAcrossParses) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
	EXPECT_EQ(json->get_error_line(), 0);
	json->set_data(5.0);
	EXPECT_EQ(json->parse("\n[1", true), ERR_PARSE_ERROR);
	EXPECT_EQ(double(json->get_data()), 5.0);
	EXPECT_EQ(json->get_error_line(), 1);
	EXPECT_EQ(json->get_parsed_text(), "\n[1");
	EXPECT_EQ(json->parse("[2]"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(str(json->get_error_message()), "Expected ']'");
	EXPECT_EQ(json->get_parsed_text(), "\n[1");
	json->set_data(1);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	// Trailing text leaves the data nil.
	EXPECT_EQ(json->parse("1 2"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);

	ErrorCapture errors;
	EXPECT_EQ(JSON::parse_string("[1").get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Parse JSON failed. Error at line 0: Expected ']'"));
	EXPECT_EQ(Array(JSON::parse_string("[1]")).size(), 1);
}

TEST(JSONStringify, Layout) {
	Dictionary d;
	d["b"] = int64_t(1);
	Array a;
	a.push_back(int64_t(1));
	a.push_back(int64_t(2));
	d["a"] = a;
	EXPECT_EQ(str(JSON::stringify(d)), "{\"a\":[1,2],\"b\":1}");
	EXPECT_EQ(str(JSON::stringify(d, "\t", false)), "{\n\t\"b\": 1,\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}");
	EXPECT_EQ(str(Variant(d).to_json_text()), "{\"a\":[1,2],\"b\":1}");
	EXPECT_EQ(str(JSON::stringify(Dictionary())), "{}");
	EXPECT_EQ(str(JSON::stringify(Dictionary(), "\t")), "{\n\n}");
	EXPECT_EQ(str(JSON::stringify(Array(), "\t")), "[]");

	Dictionary keys;
	keys[int64_t(1)] = true;
	keys[StringName("ab")] = Variant();
	keys["a"] = false;
	EXPECT_EQ(str(JSON::stringify(keys)), "{\"1\":true,\"a\":false,\"ab\":null}");

	EXPECT_EQ(str(JSON::stringify(PackedInt32Array({ 1, -2 }))), "[1,-2]");
	EXPECT_EQ(str(JSON::stringify(PackedFloat32Array({ 0.1f }))), "[0.100000001490116]");
	EXPECT_EQ(str(JSON::stringify(Vector2(1, 2))), "\"(1.0, 2.0)\"");
	EXPECT_EQ(str(JSON::stringify(String("q\"b\\n\n"))), "\"q\\\"b\\\\n\\n\"");
}

TEST(JSONStringify, Floats) {
	struct Case {
		double value;
		const char *plain;
		const char *full;
	} cases[] = {
		{ 1.0, "1.0", "1.0" },
		{ 0.1, "0.1", "0.1" },
		{ 1e20, "100000000000000000000.0", "1e+20" },
		{ 1e-20, "0.00000000000000000001", "1e-20" },
		{ 1.0 / 3.0, "0.333333333333333", "0.3333333333333333" },
		{ 1e-40, "0.0", "1e-40" },
		{ -0.0, "0.0", "0.0" },
		{ std::numeric_limits<double>::infinity(), "1e99999", "1e99999" },
		{ -std::numeric_limits<double>::infinity(), "-1e99999", "-1e99999" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.plain);
		EXPECT_EQ(str(JSON::stringify(c.value)), c.plain);
		EXPECT_EQ(str(JSON::stringify(c.value, "", true, true)), c.full);
	}
	EXPECT_TRUE(std::isinf(double(JSON::parse_string(JSON::stringify(std::numeric_limits<double>::infinity())))));

	ErrorCapture errors;
	EXPECT_EQ(str(JSON::stringify(std::nan(""))), "null");
	EXPECT_EQ(str(JSON::stringify(std::nan(""))), "null");
	size_t warnings = 0;
	for (const std::string &line : errors.lines()) {
		warnings += line.find("`NaN` (\"Not a Number\") found") != std::string::npos;
	}
	EXPECT_LE(warnings, 1u);
}

TEST(JSONStringify, CyclesAndDepth) {
	Array self;
	self.push_back(int64_t(1));
	self.push_back(self);
	{
		ErrorCapture errors;
		EXPECT_EQ(str(JSON::stringify(self)), "[1,\"[...]\"]");
		EXPECT_TRUE(errors.contains("Converting circular structure to JSON."));
	}
	self.clear();

	Array shared;
	shared.push_back(int64_t(3));
	Array twice;
	twice.push_back(shared);
	twice.push_back(shared);
	EXPECT_EQ(str(JSON::stringify(twice)), "[[3],[3]]");

	const Array deep = nested_arrays(1026, int64_t(1));
	ErrorCapture errors;
	const std::string text = str(JSON::stringify(deep));
	EXPECT_NE(text.find("[...]"), std::string::npos);
	EXPECT_EQ(text.find('1'), std::string::npos);
	EXPECT_TRUE(errors.contains("JSON structure is too deep. Bailing."));
}

// A stored class for the object forms.
class JSONThing : public RefCounted {
	VXCLASS(JSONThing, RefCounted);

	int64_t count = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_count", "count"), &JSONThing::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &JSONThing::get_count);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
	}

public:
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
};

class JSONNative : public testing::Test {
protected:
	static void SetUpTestSuite() {
		if (!ClassDB::class_exists("JSONThing")) {
			ClassDB::register_class<JSONThing>();
		}
	}

	// Through JSON text and back.
	static Variant round_trip(const Variant &p_value) {
		return JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(p_value))));
	}
};

TEST_F(JSONNative, TaggedForms) {
	EXPECT_EQ(String(JSON::from_native(int64_t(42))), "i:42");
	EXPECT_EQ(String(JSON::from_native(2.0)), "f:2.0");
	EXPECT_EQ(String(JSON::from_native(0.1 + 0.2)), "f:0.3");
	EXPECT_EQ(String(JSON::from_native(1e-20)), "f:0.0");
	EXPECT_EQ(str(JSON::stringify(JSON::from_native(Vector2i(3, 4)))), "{\"args\":[3,4],\"type\":\"Vector2i\"}");
	const Basis b(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
	EXPECT_EQ(str(JSON::stringify(Dictionary(JSON::from_native(b))["args"])), "[1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0]");

	Dictionary typed;
	typed.set_typed(ContainerElementType(Variant::STRING), ContainerElementType(Variant::INT));
	typed["k"] = int64_t(1);
	EXPECT_EQ(str(JSON::stringify(JSON::from_native(typed), "", false)), "{\"type\":\"Dictionary\",\"key_type\":\"String\",\"value_type\":\"int\",\"args\":[\"s:k\",\"i:1\"]}");
	Array plain;
	plain.push_back(int64_t(1));
	EXPECT_EQ(str(JSON::stringify(JSON::from_native(plain))), "[\"i:1\"]");
}

TEST_F(JSONNative, RoundTripsThroughText) {
	Array typed;
	typed.set_typed(Variant::FLOAT, StringName(), Variant());
	typed.push_back(1.5);
	Dictionary dict;
	dict[Vector3i(1, 2, 3)] = NodePath("a/b:c");
	dict["k"] = StringName("n");
	const Variant values[] = {
		int64_t(1) << 60,
		0.25,
		"text",
		Vector2i(3, 4),
		Rect2(1, 2, 3, 4),
		Transform2D(0.5, Vector2(1, 2)),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
		Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(1, 2, 3)),
		Projection(),
		Color(0.5, 0.25, 1, 1),
		Plane(Vector3(0, 1, 0), 2),
		Quaternion(0, 0, 0, 1),
		::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Vector4i(1, 2, 3, 4),
		typed,
		dict,
		PackedByteArray({ 0, 255 }),
		PackedInt64Array({ -5 }),
		PackedStringArray({ String("a"), String("s:b") }),
		PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }),
		PackedColorArray({ Color(1, 0, 0, 1) }),
	};
	for (const Variant &v : values) {
		SCOPED_TRACE(str(Variant::get_type_name(v.get_type())));
		const Variant back = round_trip(v);
		EXPECT_EQ(back.get_type(), v.get_type());
		EXPECT_TRUE(back.hash_compare(v)) << str(String(back));
	}
	EXPECT_EQ(Array(round_trip(typed)).get_typed_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_TRUE(std::isinf(double(JSON::to_native("f:inf"))));
	EXPECT_TRUE(std::isnan(double(JSON::to_native("f:nan"))));
	EXPECT_EQ(JSON::to_native(JSON::from_native(::RID::from_uint64(5))), Variant(::RID()));
}

TEST_F(JSONNative, RefusedForms) {
	auto dict = [](const char *p_json) { return JSON::parse_string(p_json); };
	struct Case {
		Variant json;
		const char *report;
	} cases[] = {
		{ "x:1", "Invalid string, the type prefix is not recognized." },
		{ 1.0, "Variant type \"float\" is not JSON-compliant." },
		{ dict("{\"type\": \"Vector3\", \"args\": [1, 2]}"), "args.size() != component_count<T>" },
		{ dict("{\"type\": \"PackedVector2Array\", \"args\": [1, 2, 3]}"), "p_args.size() % n != 0" },
		{ dict("{\"type\": \"Nil\"}"), "Variant type \"Nil\" is JSON-compliant." },
		{ dict("{\"type\": \"int\"}"), "Variant type \"int\" must be represented as a string." },
		{ dict("{\"type\": \"Nothing\"}"), "Invalid type \"Nothing\"." },
		{ dict("{\"args\": []}"), "!dict.has(\"type\")" },
		{ dict("{\"type\": \"JSONThing\", \"props\": []}"), "!p_allow_objects" },
		{ dict("{\"type\": \"Array\", \"elem_type\": \"JSONThing\", \"args\": []}"), "!p_allow_objects" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.report);
		ErrorCapture errors;
		EXPECT_EQ(JSON::to_native(c.json).get_type(), Variant::NIL);
		EXPECT_TRUE(errors.contains(c.report));
	}
	ErrorCapture errors;
	Ref<JSONThing> thing;
	thing.instantiate();
	EXPECT_EQ(JSON::from_native(Variant(thing.ptr())).get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("!p_full_objects"));
	Array of_things;
	of_things.set_typed(Variant::OBJECT, "JSONThing", Variant());
	EXPECT_EQ(JSON::from_native(of_things).get_type(), Variant::NIL);
}

TEST_F(JSONNative, ObjectsWhenAllowed) {
	Ref<JSONThing> thing;
	thing.instantiate();
	thing->set_count(9);
	const Variant tagged = JSON::from_native(Variant(thing.ptr()), true);
	EXPECT_EQ(String(Dictionary(tagged)["type"]), "JSONThing");
	const Variant back = JSON::to_native(JSON::parse_string(JSON::stringify(tagged)), true);
	JSONThing *copy = Object::cast_to<JSONThing>(back.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_count(), 9);

	Array of_things;
	of_things.set_typed(Variant::OBJECT, "JSONThing", Variant());
	const Dictionary typed = JSON::from_native(of_things, true);
	EXPECT_EQ(String(typed["elem_type"]), "JSONThing");
	EXPECT_EQ(Array(JSON::to_native(typed, true)).get_typed_class_name(), StringName("JSONThing"));
}

TEST_F(JSONNative, DepthLimit) {
	const Array deep = nested_arrays(1026, int64_t(1));
	// 1026 levels: the innermost comes back empty, with a report.
	ErrorCapture errors;
	Variant tagged = JSON::from_native(deep);
	EXPECT_TRUE(errors.contains("Variant is too deep. Bailing."));
	Array a = JSON::to_native(tagged);
	int levels = 1;
	while (!a.is_empty() && a[0].get_type() == Variant::ARRAY) {
		a = a[0];
		levels++;
	}
	EXPECT_EQ(levels, 1026);
	EXPECT_TRUE(a.is_empty());
}

class JSONResource : public testing::Test {
protected:
	ResTestDir dir;
	Ref<ResourceFormatLoaderJSON> loader;
	Ref<ResourceFormatSaverJSON> saver;

	void SetUp() override {
		loader.instantiate();
		saver.instantiate();
	}

	std::string read_res(const std::string &p_rel) const {
		std::ifstream in(dir.root / "res" / p_rel, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

TEST_F(JSONResource, LoadsAndSavesFiles) {
	dir.write_res("a.json", "[1, 2]");
	Error err = FAILED;
	const Ref<JSON> json = loader->load("res://a.json", "", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(json.is_valid());
	const Array data = json->get_data();
	ASSERT_EQ(data.size(), 2);
	EXPECT_EQ(data[0].get_type(), Variant::FLOAT);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_EQ(json->get_error_line(), 0);

	ASSERT_EQ(saver->save(json, "res://out.json"), OK);
	EXPECT_EQ(read_res("out.json"), "[\n\t1.0,\n\t2.0\n]");

	// Kept text is written as it stands, until the data is replaced.
	ASSERT_EQ(json->parse("{ \"k\" : 1 }", true), OK);
	ASSERT_EQ(saver->save(json, "res://out.json"), OK);
	EXPECT_EQ(read_res("out.json"), "{ \"k\" : 1 }");
	json->set_data(true);
	ASSERT_EQ(saver->save(json, "res://out.json"), OK);
	EXPECT_EQ(read_res("out.json"), "true");
}

TEST_F(JSONResource, RefusalsAndTypes) {
	dir.write_res("x.json", "[\n1,\n2 3]");
	Error err = OK;
	ErrorCapture errors;
	EXPECT_TRUE(loader->load("res://x.json", "", &err).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_TRUE(errors.contains("Error parsing JSON file at 'res://x.json', on line 2: Expected ','"));
	EXPECT_TRUE(loader->load("res://none.json", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	EXPECT_EQ(str(loader->get_resource_type("res://A.JSON")), "JSON");
	EXPECT_EQ(str(loader->get_resource_type("res://a.txt")), "");
	EXPECT_TRUE(loader->handles_type("JSON"));
	EXPECT_FALSE(loader->handles_type("Resource"));

	Ref<Resource> other;
	other.instantiate();
	EXPECT_FALSE(saver->recognize(other));
	EXPECT_EQ(saver->save(other, "res://o.json"), ERR_INVALID_PARAMETER);
	List<String> extensions;
	saver->get_recognized_extensions(other, &extensions);
	EXPECT_EQ(extensions.size(), 0);
}

} // namespace
