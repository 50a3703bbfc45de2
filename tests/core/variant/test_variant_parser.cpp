#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_utility.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

String from_utf8(const std::string &p_text) {
	String s;
	s.append_utf8(p_text.data(), int(p_text.size()));
	return s;
}

// Delivers raw bytes, one character each, as a file does.
class ByteStream : public VariantParser::Stream {
	std::string bytes;
	size_t pos = 0;

protected:
	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		uint32_t n = 0;
		while (n < p_num_chars && pos < bytes.size()) {
			p_buffer[n++] = char32_t(uint8_t(bytes[pos++]));
		}
		return n;
	}
	bool _at_end() const override { return pos >= bytes.size(); }

public:
	bool is_utf8_source() const override { return true; }
	explicit ByteStream(const std::string &p_bytes) :
		bytes(p_bytes) {}
};

// A token as text: kind, then the value for the kinds that carry one.
std::string describe(const VariantParser::Token &p_token) {
	std::string s = VariantParser::token_names[p_token.kind];
	switch (p_token.kind) {
		case VariantParser::TK_NUMBER:
			if (p_token.value.get_type() == Variant::INT) {
				s += ":i" + std::to_string(int64_t(p_token.value));
			} else {
				char buf[64];
				snprintf(buf, sizeof(buf), ":f%.17g", double(p_token.value));
				s += buf;
			}
			break;
		case VariantParser::TK_IDENTIFIER:
		case VariantParser::TK_STRING:
		case VariantParser::TK_STRING_NAME:
			s += ":" + str(p_token.value);
			break;
		case VariantParser::TK_COLOR:
			s += ":" + str(Color(p_token.value).to_html());
			break;
		default:
			break;
	}
	return s;
}

struct Tokens {
	std::vector<std::string> tokens;
	std::string error;
	int line = 0;
};

Tokens tokenize(VariantParser::Stream &p_stream) {
	Tokens out;
	VariantParser::Token token;
	for (int guard = 0; guard < 64; guard++) {
		String err;
		if (VariantParser::get_token(&p_stream, token, out.line, err) != OK) {
			out.error = str(err);
			EXPECT_EQ(token.kind, VariantParser::TK_ERROR);
			break;
		}
		out.tokens.push_back(describe(token));
		if (token.kind == VariantParser::TK_EOF) {
			break;
		}
	}
	return out;
}

Tokens tokenize(const std::string &p_text, bool p_readahead = true) {
	VariantParser::StreamString stream(from_utf8(p_text), p_readahead);
	return tokenize(stream);
}

struct Parsed {
	Error err = OK;
	Variant value;
	std::string error;
	int line = 0;
};

Parsed parse(const std::string &p_text, VariantParser::ResourceHooks *p_hooks = nullptr, bool p_readahead = true) {
	VariantParser::StreamString stream(from_utf8(p_text), p_readahead);
	Parsed out;
	String err;
	out.err = VariantParser::parse(&stream, out.value, err, out.line, p_hooks);
	out.error = str(err);
	return out;
}

template <typename T>
Vector<T> vec_of(std::initializer_list<T> p_values) {
	Vector<T> v;
	for (const T &x : p_values) {
		v.push_back(x);
	}
	return v;
}

class TextNode : public Object {
	VXCLASS(TextNode, Object);
};

class TextResource : public RefCounted {
	VXCLASS(TextResource, RefCounted);

public:
	String path;
};

class VariantParserTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<TextNode>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<TextResource>();
	}
};

} // namespace

// --- Tokenizer ---------------------------------------------------------------------

TEST(VariantParserTokens, TableOfInputs) {
	struct Case {
		const char *text;
		std::vector<std::string> tokens;
	};
	const Case cases[] = {
		{ "", { "EOF" } },
		{ " \t\r\n ; a comment\n\n", { "EOF" } },
		{ "{}[]():,.=", { "'{'", "'}'", "'['", "']'", "'('", "')'", "':'", "','", "'.'", "'='", "EOF" } },
		{ "-5", { "number:i-5", "EOF" } },
		{ "-inf", { "identifier:-inf", "EOF" } },
		{ "1.", { "number:f1", "EOF" } },
		{ ".5", { "'.'", "number:i5", "EOF" } },
		{ "1e5 2E-3", { "number:f100000", "number:f0.002", "EOF" } },
		{ "1e5-3", { "number:f100000", "number:i-3", "EOF" } },
		{ "1e--5", { "number:f1", "number:i-5", "EOF" } },
		{ "0x1F", { "number:i0", "identifier:x1F", "EOF" } },
		{ "abc_1 1abc", { "identifier:abc_1", "number:i1", "identifier:abc", "EOF" } },
		{ "#ff8000 ", { "color:ff8000ff", "EOF" } },
		// A colour as the very last characters is still a colour.
		{ "#ff8000", { "color:ff8000ff", "EOF" } },
		{ "@\"a\" &\"a\"", { "string_name:a", "string_name:a", "EOF" } },
		{ "\"\\u00e9\"", { "string:\xc3\xa9", "EOF" } },
		{ "\"\\ud83d\\ude00\"", { "string:\xf0\x9f\x98\x80", "EOF" } },
		{ "\"\\U01F600\"", { "string:\xf0\x9f\x98\x80", "EOF" } },
		{ "\"a\\\"b\\\\c\\'\"", { "string:a\"b\\c'", "EOF" } },
		{ "\"t\\tn\\nr\\rb\\bf\\f\"", { "string:t\tn\nr\rb\bf\f", "EOF" } },
		// The writer escapes BEL and vertical tab in names; they read back.
		{ "\"\\a\\v\\0\"", { std::string("string:\a\v0"), "EOF" } },
		{ "\"raw\ttab\"", { "string:raw\ttab", "EOF" } },
		{ "; only a comment", { "EOF" } },
		{ "x;c\ny", { "identifier:x", "identifier:y", "EOF" } },
		{ "x\xc3\xa9", { "identifier:x" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Tokens t = tokenize(c.text);
		EXPECT_EQ(t.tokens, c.tokens);
	}
}

TEST(VariantParserTokens, ErrorMessages) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "- 5", "Unexpected character" },
		{ "+5", "Unexpected character" },
		{ "!", "Unexpected character" },
		{ "\xc3\xa9", "Unexpected character" },
		{ "&a", "Expected '\"' after '&'" },
		{ "@a", "Expected '\"' after '@'" },
		{ "\"abc", "Unterminated string" },
		{ "\"abc\\", "Unterminated string" },
		{ "\"\\u00", "Unterminated string" },
		{ "\"\\u12\"", "Malformed hex constant in string" },
		{ "\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83d\\n\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83d\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Tokens t = tokenize(c.text);
		EXPECT_EQ(t.error, c.message);
	}
}

TEST(VariantParserTokens, LineCounter) {
	EXPECT_EQ(tokenize("\n\n; c\n").line, 3);
	EXPECT_EQ(tokenize("\"a\nb\nc\"").line, 2);
	EXPECT_EQ(tokenize("\"a\\nb\"").line, 0);
}

TEST(VariantParserTokens, IntegerOverflowClampsWithReport) {
	ErrorCapture errors;
	EXPECT_EQ(tokenize("9999999999999999999").tokens[0], "number:i9223372036854775807");
	EXPECT_TRUE(errors.contains("Cannot represent 9999999999999999999 as a 64-bit signed integer, since the value is too large."));
	EXPECT_EQ(tokenize("-9999999999999999999").tokens[0], "number:i-9223372036854775808");
	EXPECT_TRUE(errors.contains("since the value is too small."));
	// Just past the largest value, where a test on the first 18 digits alone
	// would miss the overflow.
	EXPECT_EQ(tokenize("9223372036854775808").tokens[0], "number:i9223372036854775807");
	EXPECT_EQ(tokenize("-9223372036854775808").tokens[0], "number:i-9223372036854775808");
}

TEST(VariantParserTokens, LongTokenTextsLeaveTheInlineBuffer) {
	const std::string name(200, 'a');
	EXPECT_EQ(tokenize(name).tokens[0], "identifier:" + name);
	const std::string digits = "1." + std::string(150, '5');
	EXPECT_EQ(tokenize(digits).tokens[0], "number:f1.5555555555555556");
	// Strings of every length around the inline buffer keep every character.
	for (size_t n : { 62, 63, 64, 65, 300 }) {
		std::string text(n, 'x');
		text[n - 1] = 'y';
		EXPECT_EQ(tokenize("\"" + text + "\"").tokens[0], "string:" + text);
		EXPECT_EQ(tokenize("-" + text).tokens[0], "identifier:-" + text);
	}
}

TEST(VariantParserTokens, StreamWithoutReadAheadEndsAtTheNul) {
	const Tokens t = tokenize("-5 abc ; trailing comment", false);
	const std::vector<std::string> expected = { "number:i-5", "identifier:abc", "EOF" };
	EXPECT_EQ(t.tokens, expected);
	EXPECT_EQ(tokenize("#fff", false).tokens[0], "color:ffffffff");
}

TEST(VariantParserTokens, ByteSourceDecodesUtf8AndEscapes) {
	{
		ByteStream s("\"\xc3\xa9\"");
		EXPECT_EQ(tokenize(s).tokens[0], "string:\xc3\xa9");
	}
	{
		// Escapes are code points, also above 0xFF, and mix with raw bytes.
		ByteStream s("\"a\\u00e9\xc3\xa9\\u0101\"");
		EXPECT_EQ(tokenize(s).tokens[0], "string:a\xc3\xa9\xc3\xa9\xc4\x81");
	}
	{
		// Malformed bytes are replaced by the decoder; the string still ends.
		ByteStream s("\"\xff\"");
		const Tokens t = tokenize(s);
		EXPECT_TRUE(t.error.empty());
		EXPECT_EQ(t.tokens[0], "string:\xef\xbf\xbd");
	}
}

TEST(VariantParserTokens, ByteAndTextSourcesGiveTheSameStrings) {
	// A U+FEFF inside a string is text wherever it stands (only a stream's
	// very start may drop a byte order mark), and an escaped multi-byte
	// character is that character.
	const char *texts[] = {
		"\"\xef\xbb\xbf" "a\"",
		"\"\\n\xef\xbb\xbf" "b\"",
		"\"\\\xc3\xa9\"",
		"\"x\\\xe2\x82\xac\\\xef\xbb\xbf\"",
		"&\"\xef\xbb\xbf" "name\"",
	};
	for (const char *text : texts) {
		SCOPED_TRACE(text);
		ByteStream bytes(text);
		const Tokens from_bytes = tokenize(bytes);
		const Tokens from_text = tokenize(text);
		EXPECT_TRUE(from_bytes.error.empty()) << from_bytes.error;
		EXPECT_EQ(from_bytes.tokens, from_text.tokens);
	}
	ByteStream escaped("\"\\\xc3\xa9\"");
	EXPECT_EQ(tokenize(escaped).tokens[0], "string:\xc3\xa9");
}

TEST(VariantParserTokens, SpecialWords) {
	EXPECT_EQ(VariantParser::special_word_to_real("inf"), std::numeric_limits<double>::infinity());
	EXPECT_EQ(VariantParser::special_word_to_real("-inf"), -std::numeric_limits<double>::infinity());
	EXPECT_EQ(VariantParser::special_word_to_real("inf_neg"), -std::numeric_limits<double>::infinity());
	EXPECT_TRUE(std::isnan(VariantParser::special_word_to_real("nan")));
	EXPECT_EQ(VariantParser::special_word_to_real("Inf"), -1.0);
}

TEST(VariantParserTokens, StringStreamReadsInBlocks) {
	ErrorCapture errors;
	VariantParser::StreamString s(String("ab"));
	EXPECT_EQ(s.read_char(), U'a');
	EXPECT_EQ(s.read_char(), U'b');
	EXPECT_FALSE(s.at_end());
	EXPECT_EQ(s.read_char(), U'\0');
	EXPECT_TRUE(s.at_end());
	// A source that has grown delivers again; the end stays reported.
	s.text += "c";
	EXPECT_EQ(s.read_char(), U'c');
	EXPECT_TRUE(s.at_end());
	EXPECT_EQ(errors.count_reports(), 0u);
}

// --- Values --------------------------------------------------------------------------

TEST_F(VariantParserTest, TableOfValues) {
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Transform3D t3(basis, Vector3(10, 11, 12));
	Projection proj;
	for (int c = 0; c < 4; c++) {
		proj.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}
	Quaternion q;
	q.x = 1;
	q.y = 2;
	q.z = 3;
	q.w = 4;
	PackedVector2Array v2;
	v2.push_back(Vector2(1, 2));
	PackedStringArray strings;
	strings.push_back("a");
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	bytes.push_back(3);
	PackedByteArray wrapped;
	wrapped.push_back(0);
	wrapped.push_back(255);
	PackedInt64Array i64;
	i64.push_back(int64_t(1) << 40);
	PackedFloat64Array f64;
	f64.push_back(0.1);
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0, 1));

	struct Case {
		const char *text;
		Variant expected;
	};
	const Case cases[] = {
		{ "true", true },
		{ "false", false },
		{ "null", Variant() },
		{ "nil", Variant() },
		{ "42", 42 },
		{ "-1.5", -1.5 },
		{ "\"hi\"", "hi" },
		{ "&\"name\"", StringName("name") },
		{ "#ff0000", Color(1, 0, 0, 1) },
		{ "inf", std::numeric_limits<double>::infinity() },
		{ "-inf", -std::numeric_limits<double>::infinity() },
		{ "inf_neg", -std::numeric_limits<double>::infinity() },
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2(inf, -inf)", Vector2(INFINITY, -INFINITY) },
		{ "Vector2i(1.9, -1.9)", Vector2i(1, -1) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(1, 2, 3)", Vector3i(1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2 },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2 },
		{ "Plane(1, 2, 3, 4)", Plane(1, 2, 3, 4) },
		{ "Quaternion(1, 2, 3, 4)", q },
		{ "Quat(1, 2, 3, 4)", q },
		{ "AABB(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", proj },
		{ "Color(1, 0, 0, 1)", Color(1, 0, 0, 1) },
		{ "NodePath(\"/a/b:c\")", NodePath("/a/b:c") },
		{ "RID()", ::RID() },
		{ "RID(42)", ::RID::from_uint64(42) },
		{ "PackedVector2Array(1, 2)", v2 },
		{ "PoolVector2Array(1, 2)", v2 },
		{ "Vector2Array(1, 2)", v2 },
		{ "PackedVector3Array()", PackedVector3Array() },
		{ "PackedStringArray(\"a\",)", strings },
		{ "PackedByteArray(1, 2, 3)", bytes },
		{ "PackedByteArray(\"AQID\")", bytes },
		{ "PackedByteArray(\"AP8=\")", wrapped },
		{ "PackedByteArray(\"AQ\\nID\")", bytes }, // line breaks are skipped
		{ "PackedByteArray(\"\")", PackedByteArray() },
		{ "PackedByteArray(256, -1)", wrapped },
		{ "PackedByteArray()", PackedByteArray() },
		{ "PackedInt64Array(1099511627776)", i64 },
		{ "PackedFloat64Array(0.1)", f64 },
		{ "PackedColorArray(1, 0, 0, 1)", colors },
		// The special words in integer lists take the project-wide result of an
		// unrepresentable float: the target's minimum.
		{ "Vector2i(inf, nan)", Vector2i(INT32_MIN, INT32_MIN) },
		{ "PackedInt64Array(-inf)", vec_of<int64_t>({ INT64_MIN }) },
		{ "PackedByteArray(inf, 2)", vec_of<uint8_t>({ 0, 2 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse(c.text);
		ASSERT_EQ(p.err, OK) << p.error;
		EXPECT_EQ(p.value.get_type(), c.expected.get_type());
		EXPECT_TRUE(p.value == c.expected) << str(p.value.operator String());
	}
	const Parsed nan = parse("nan");
	ASSERT_EQ(nan.err, OK);
	EXPECT_TRUE(std::isnan(double(nan.value)));
	EXPECT_FALSE(std::signbit(double(nan.value)));
	const Parsed signal = parse("Signal()");
	EXPECT_EQ(signal.value.get_type(), Variant::SIGNAL);
	const Parsed callable = parse("Callable()");
	EXPECT_EQ(callable.value.get_type(), Variant::CALLABLE);
}

TEST_F(VariantParserTest, ErrorMessages) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "}", ERR_PARSE_ERROR, "Expected value, got ''}''" },
		{ "Nil", ERR_PARSE_ERROR, "Unexpected identifier 'Nil'" },
		{ "Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Vector2(1,)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(foo, 1)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "Vector3(1)", ERR_PARSE_ERROR, "Expected 3 arguments for constructor" },
		{ "Color(1, 0, 0)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor" },
		{ "Transform2D(1)", ERR_PARSE_ERROR, "Expected 6 arguments for constructor" },
		{ "Basis(1)", ERR_PARSE_ERROR, "Expected 9 arguments for constructor" },
		{ "Transform3D(1)", ERR_PARSE_ERROR, "Expected 12 arguments for constructor" },
		{ "Projection(1)", ERR_PARSE_ERROR, "Expected 16 arguments for constructor" },
		{ "NodePath \"a\"", ERR_PARSE_ERROR, "Expected '('" },
		{ "NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()" },
		{ "NodePath(\"a\"", ERR_PARSE_ERROR, "Expected ')'" },
		{ "RID(x)", ERR_PARSE_ERROR, "Expected number as argument or ')'" },
		{ "RID(1, 2)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Signal(1)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Callable", ERR_PARSE_ERROR, "Expected '('" },
		{ "Object(1,)", ERR_PARSE_ERROR, "Expected identifier with type of object" },
		{ "Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(TextNode)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(TextNode, \"a\": 1 \"b\": 2)", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "Object(TextNode,,)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(TextNode, \"a\" 1)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(TextNode, \"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(TextNode, \"a\": }", ERR_PARSE_ERROR, "Expected value, got ''}''" },
		{ "Resource(1)", ERR_PARSE_ERROR, "Expected string as argument for Resource()" },
		{ "Resource(\"res://a\", 1)", ERR_PARSE_ERROR, "Expected string in Resource reference" },
		{ "Resource(\"uid://a\", \"uid://b\")", ERR_PARSE_ERROR, "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a\", \"res://b\")", ERR_PARSE_ERROR, "Two non-uid paths in one Resource reference" },
		{ "Resource(\"res://a\")", ERR_PARSE_ERROR, "Can't load resource at path: res://a with uid: " },
		{ "ExtResource(\"uid://x\", \"res://a\")", ERR_PARSE_ERROR, "Can't load resource at path: res://a with uid: uid://x" },
		{ "SubResource(\"a\")", ERR_PARSE_ERROR, "Can't load resource at path: a with uid: " },
		{ "Array([1])", ERR_PARSE_ERROR, "Expected '['" },
		{ "Array[1]([])", ERR_PARSE_ERROR, "Expected type identifier" },
		{ "Array[int, int]([])", ERR_PARSE_ERROR, "Expected ']'" },
		{ "Array[int][]", ERR_PARSE_ERROR, "Expected '('" },
		{ "Array[int]({})", ERR_PARSE_ERROR, "Expected '['" },
		{ "Array[int]([]", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Array[SubResource]([])", ERR_PARSE_ERROR, "Expected '('" },
		{ "Dictionary[1, int]({})", ERR_PARSE_ERROR, "Expected type identifier for key" },
		{ "Dictionary[int]({})", ERR_PARSE_ERROR, "Expected ',' after key type" },
		{ "Dictionary[int, 1]({})", ERR_PARSE_ERROR, "Expected type identifier for value" },
		{ "Dictionary[int, int({})", ERR_PARSE_ERROR, "Expected ']'" },
		{ "Dictionary[int, int]([])", ERR_PARSE_ERROR, "Expected '{'" },
		{ "PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string" },
		{ "PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "PackedByteArray(x)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedByteArray(1,)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedByteArray(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "PackedByteArray([1])", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor" },
		{ "PackedByteArray \"AQID\"", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "PackedByteArray(\"A\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray(\"AQI\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray(\"AQ!D\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		// A code point that narrows to a Base64 digit (U+0141 to 'A') is not one.
		{ "PackedByteArray(\"AQI\u0141\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray(\"AQID\",)", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ "PackedByteArray(\"AQID\" 1)", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ "PackedVector2Array(1, 2, 3)", ERR_PARSE_ERROR, "Expected a multiple of 2 numbers in constructor" },
		{ "PackedColorArray(1, 0, 0)", ERR_PARSE_ERROR, "Expected a multiple of 4 numbers in constructor" },
		{ "[1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','" },
		{ "[,1]", ERR_PARSE_ERROR, "Expected value, got '',''" },
		{ "{1 2}", ERR_PARSE_ERROR, "Expected ':'" },
		{ "{1: 2 3: 4}", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "{1: 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary" },
		{ "[\"abc", ERR_PARSE_ERROR, "Unterminated string" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture errors;
		const Parsed p = parse(c.text);
		EXPECT_EQ(p.err, c.err);
		EXPECT_EQ(p.error, c.message);
	}
}

TEST_F(VariantParserTest, EmptyInputIsEndOfFileAndLeavesTheValue) {
	for (const char *text : { "", "  \n ; note\n" }) {
		VariantParser::StreamString stream { String(text) };
		Variant value = 7;
		String err;
		int line = 0;
		EXPECT_EQ(VariantParser::parse(&stream, value, err, line), ERR_FILE_EOF);
		EXPECT_EQ(int(value), 7);
	}
	EXPECT_EQ(parse("").error, "");
	// A lone EOF token handed to parse_value names itself.
	VariantParser::StreamString stream { String() };
	VariantParser::Token token;
	token.kind = VariantParser::TK_EOF;
	Variant value;
	String err;
	int line = 0;
	EXPECT_EQ(VariantParser::parse_value(token, value, &stream, line, err), ERR_PARSE_ERROR);
	EXPECT_EQ(str(err), "Expected value, got 'EOF'");
}

TEST_F(VariantParserTest, FormsStoreTheirValueBeforeTheClosingParenthesis) {
	const Parsed p = parse("NodePath(\"a\" x");
	EXPECT_EQ(p.err, ERR_PARSE_ERROR);
	EXPECT_EQ(p.value.get_type(), Variant::NODE_PATH);
}

TEST_F(VariantParserTest, Containers) {
	EXPECT_EQ(Array(parse("[]").value).size(), 0);
	const Array one = parse("[1,]").value;
	ASSERT_EQ(one.size(), 1);
	EXPECT_EQ(int(one[0]), 1);
	const Array nested = parse("[[1, [2]], {\"k\": [3]}]").value;
	ASSERT_EQ(nested.size(), 2);
	EXPECT_EQ(int(Array(Array(nested[0])[1])[0]), 2);
	EXPECT_EQ(Dictionary(parse("{}").value).size(), 0);
	const Dictionary d = parse("{1: 2,}").value;
	ASSERT_EQ(d.size(), 1);
	EXPECT_EQ(int(d[1]), 2);
	// Any value may be a key; a repeated key overwrites in place.
	const Dictionary keys = parse("{Vector2(1, 2): \"v\", \"a\": 1, \"b\": 2, \"a\": 3}").value;
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(str(String(keys[Vector2(1, 2)])), "v");
	EXPECT_EQ(int(keys.key_at_position(1) == Variant("a")), 1);
	EXPECT_EQ(int(keys["a"]), 3);
}

TEST_F(VariantParserTest, NestingBeyondTheLimitIsAParseError) {
	// p_levels containers around p_leaf, which itself holds p_leaf_levels.
	const auto nested = [](const char *p_open, const char *p_close, const char *p_leaf, int p_levels) {
		std::string text;
		for (int i = 0; i < p_levels; i++) {
			text += p_open;
		}
		text += p_leaf;
		for (int i = 0; i < p_levels; i++) {
			text += p_close;
		}
		return text;
	};
	const int limit = VariantParser::MAX_NESTING_DEPTH + 1;
	struct Case {
		const char *open;
		const char *close;
		const char *leaf;
		int leaf_levels;
	} forms[] = {
		{ "[", "]", "1", 0 },
		{ "{1:", "}", "1", 0 },
		{ "Array[Array]([", "])", "", 0 },
		{ "Dictionary[int, Dictionary]({1:", "})", "{}", 1 },
		{ "Object(RefCounted,\"x\":", ")", "1", 0 },
	};
	for (const Case &c : forms) {
		SCOPED_TRACE(c.open);
		ErrorCapture quiet;
		const Parsed kept = parse(nested(c.open, c.close, c.leaf, limit - c.leaf_levels));
		EXPECT_EQ(kept.err, OK) << kept.error;
		const Parsed refused = parse(nested(c.open, c.close, c.leaf, limit + 1 - c.leaf_levels));
		EXPECT_EQ(refused.err, ERR_PARSE_ERROR);
		EXPECT_EQ(refused.error, "Containers nested more than 101 levels deep");
	}
	// Deep enough to exhaust the stack without the limit; mixed forms too.
	EXPECT_EQ(parse(std::string(20000, '[')).err, ERR_PARSE_ERROR);
	EXPECT_EQ(parse(nested("[{1:", "}]", "1", 60)).err, ERR_PARSE_ERROR);
	ErrorCapture errors;
	EXPECT_EQ(VariantUtilityFunctions::str_to_var(from_utf8(std::string(20000, '['))).get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Containers nested more than 101 levels deep"));
}

TEST_F(VariantParserTest, TypedContainers) {
	const Array ints = parse("Array[int]([1, 2])").value;
	EXPECT_TRUE(ints.is_typed());
	EXPECT_EQ(ints.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints.size(), 2);

	// The bare word Resource names the class; the error text is emptied.
	const Parsed res = parse("Array[Resource]([])");
	ASSERT_EQ(res.err, OK) << res.error;
	EXPECT_EQ(res.error, "");
	const Array res_array = res.value;
	EXPECT_EQ(res_array.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(res_array.get_typed_class_name()), String("Resource"));

	const Array nodes = parse("Array[TextNode]([])").value;
	EXPECT_EQ(nodes.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(nodes.get_typed_class_name()), String("TextNode"));

	const Array untyped = parse("Array[NoSuchType]([1])").value;
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_EQ(untyped.size(), 1);

	const Dictionary sr = parse("Dictionary[String, Resource]({})").value;
	EXPECT_EQ(sr.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(sr.get_typed_value_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(sr.get_typed_value_class_name()), String("Resource"));

	const Dictionary ri = parse("Dictionary[Resource, int]({})").value;
	EXPECT_EQ(ri.get_typed_key_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(ri.get_typed_key_class_name()), String("Resource"));
	EXPECT_EQ(ri.get_typed_value_builtin(), uint32_t(Variant::INT));

	const Dictionary none = parse("Dictionary[NoSuch, NoSuch]({1: 2})").value;
	EXPECT_FALSE(none.is_typed());
	EXPECT_EQ(none.size(), 1);

	const Dictionary converted = parse("Dictionary[int, float]({1.0: 2})").value;
	EXPECT_EQ(converted.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_EQ(converted.size(), 1);
}

TEST_F(VariantParserTest, ValuesChangedOnTheWayInAreReported) {
	// The values stay as the forms and typed containers define them; what
	// changes is reported once per form, with the first change and a count.
	struct Case {
		const char *text;
		const char *value; // written back
		const char *report;
	} cases[] = {
		{ "Dictionary[int, int]({1.5: 2, 1: 3})", "Dictionary[int, int]({\n1: 3\n})", "Value changed while reading a typed Dictionary: 2 entries became 1, converted keys collided." },
		{ "Dictionary[int, int]({1.5: 2.25})", "Dictionary[int, int]({\n1: 2\n})", "Value changed while reading a typed Dictionary: 1.5 became 1 (and 1 more)." },
		{ "Vector2i(3000000000, 1)", "Vector2i(-1294967296, 1)", "Value changed while reading a constructor: 3000000000 became -1294967296." },
		{ "Vector2i(1.5, 2.5)", "Vector2i(1, 2)", "Value changed while reading a constructor: 1.5 became 1 (and 1 more)." },
		{ "PackedInt32Array(4294967297)", "PackedInt32Array(1)", "Value changed while reading a constructor: 4294967297 became 1." },
		{ "PackedFloat32Array(1e300)", "PackedFloat32Array(inf)", " became inf." },
		{ "PackedByteArray(300)", "PackedByteArray(44)", "Value changed while reading a PackedByteArray: 300 became 44." },
		{ "PackedByteArray(1, -1, 2.5)", "PackedByteArray(1, 255, 2)", "Value changed while reading a PackedByteArray: -1 became 255 (and 1 more)." },
		{ "Array[int]([1.5])", "Array[int]([1])", "Value changed while reading a typed Array: 1.5 became 1." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture errors;
		const Parsed p = parse(c.text);
		ASSERT_EQ(p.err, OK) << p.error;
		String text;
		ASSERT_EQ(VariantWriter::write_to_string(p.value, text), OK);
		EXPECT_EQ(str(text), c.value);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains(c.report));
	}
	// Values that fit, exact conversions and NaN in a float slot are quiet.
	const char *quiet[] = {
		"Vector2i(-2147483648, 2147483647)",
		"PackedByteArray(0, 255, 7.0)",
		"Array[float]([1, nan])",
		"Dictionary[int, float]({1.0: 2})",
		"Array[StringName]([\"a\"])",
		"PackedFloat32Array(0.1, inf)",
	};
	for (const char *text : quiet) {
		SCOPED_TRACE(text);
		ErrorCapture errors;
		EXPECT_EQ(parse(text).err, OK);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

TEST_F(VariantParserTest, RefusedTypedAssignmentIsAFailure) {
	ErrorCapture errors;
	const Parsed a = parse("Array[Vector2]([\"text\"])");
	EXPECT_EQ(a.err, ERR_PARSE_ERROR);
	EXPECT_EQ(a.error, "Can't assign the elements to the typed Array");
	const Parsed d = parse("Dictionary[Vector2, int]({\"text\": 1})");
	EXPECT_EQ(d.err, ERR_PARSE_ERROR);
	EXPECT_EQ(d.error, "Can't assign the entries to the typed Dictionary");
	EXPECT_GT(errors.count_reports(), 0u);
}

TEST_F(VariantParserTest, ObjectFormsMakeAndDiscardInstances) {
	const uint32_t before = ObjectDB::object_count();
	const Parsed p = parse("Object(TextNode, \"name\": \"n\", )");
	ASSERT_EQ(p.err, OK) << p.error;
	Object *obj = p.value.get_validated_object();
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(String(obj->get_class_name()), String("TextNode"));
	memdelete(obj);

	// Properties are set through the object; names it refuses are skipped.
	const Parsed with_meta = parse("Object(TextNode, \"metadata/tag\": 7, \"no_such\": 1)");
	ASSERT_EQ(with_meta.err, OK) << with_meta.error;
	obj = with_meta.value.get_validated_object();
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(int64_t(obj->get("metadata/tag")), 7);
	memdelete(obj);

	// Failed forms leave no instance behind, plain or reference-counted.
	for (const char *text : { "Object(TextNode, \"a\" 1)", "Object(TextResource, \"a\": }", "Object(TextNode, \"a\": " }) {
		SCOPED_TRACE(text);
		EXPECT_NE(parse(text).err, OK);
	}
	EXPECT_EQ(ObjectDB::object_count(), before);

	// A reference-counted instance lives as long as the value holds it.
	{
		const Parsed r = parse("Object(TextResource,)");
		ASSERT_EQ(r.err, OK);
		EXPECT_NE(r.value.get_validated_object(), nullptr);
	}
	EXPECT_EQ(ObjectDB::object_count(), before);
}

namespace {

struct HookLog {
	std::vector<std::string> calls;
	Error result = OK;
	bool give_resource = false;
};

Error consume_to_close(VariantParser::Stream *p_stream, int &r_line, String &r_err) {
	VariantParser::Token token;
	do {
		VariantParser::get_token(p_stream, token, r_line, r_err);
	} while (token.kind != VariantParser::TK_PARENTHESIS_CLOSE && token.kind != VariantParser::TK_EOF);
	return OK;
}

template <int WHICH>
Error hook(void *p_context, VariantParser::Stream *p_stream, VariantParser::ResourceRef &r_res, int &r_line, String &r_err) {
	HookLog *log = static_cast<HookLog *>(p_context);
	static const char *names[] = { "resource", "ext", "sub" };
	log->calls.push_back(names[WHICH]);
	consume_to_close(p_stream, r_line, r_err);
	if (log->give_resource) {
		r_res.instantiate();
	}
	if (log->result != OK) {
		r_err = "hook failed";
	}
	return log->result;
}

} // namespace

TEST_F(VariantParserTest, ResourceHooks) {
	HookLog log;
	VariantParser::ResourceHooks hooks;
	hooks.context = &log;
	hooks.resource_hook = hook<0>;
	hooks.ext_resource_hook = hook<1>;
	hooks.sub_resource_hook = hook<2>;

	log.give_resource = true;
	const Parsed ext = parse("ExtResource(\"1_abc\")", &hooks);
	ASSERT_EQ(ext.err, OK);
	EXPECT_NE(ext.value.get_validated_object(), nullptr);

	log.give_resource = false;
	const Parsed sub = parse("[SubResource(\"x\"), Resource(\"y\")]", &hooks);
	ASSERT_EQ(sub.err, OK);
	const Array both = sub.value;
	EXPECT_EQ(both[0].get_type(), Variant::OBJECT);
	EXPECT_EQ(both[0].get_validated_object(), nullptr);
	const std::vector<std::string> expected = { "ext", "sub", "resource" };
	EXPECT_EQ(log.calls, expected);

	// A missing external file leaves a null resource; other hooks fail.
	log.result = ERR_FILE_NOT_FOUND;
	const Parsed missing = parse("ExtResource(\"2\")", &hooks);
	EXPECT_EQ(missing.err, OK);
	EXPECT_EQ(missing.value.get_type(), Variant::OBJECT);
	const Parsed sub_missing = parse("SubResource(\"2\")", &hooks);
	EXPECT_EQ(sub_missing.err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(sub_missing.error, "hook failed");

	// A dictionary keeps an entry whose dependency is missing; an array does not.
	log.result = ERR_FILE_MISSING_DEPENDENCIES;
	const Parsed dict = parse("{\"a\": SubResource(\"3\"), \"b\": 1}", &hooks);
	ASSERT_EQ(dict.err, OK);
	const Dictionary d = dict.value;
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(d["a"].get_type(), Variant::NIL);
	EXPECT_EQ(parse("[SubResource(\"3\")]", &hooks).err, ERR_FILE_MISSING_DEPENDENCIES);

	// A hook record with no hook for the word reads the form itself.
	VariantParser::ResourceHooks only_ext;
	only_ext.context = &log;
	only_ext.ext_resource_hook = hook<1>;
	EXPECT_EQ(parse("SubResource(\"res://x\")", &only_ext).error, "Can't load resource at path: res://x with uid: ");
}

TEST_F(VariantParserTest, StreamWithoutReadAheadParsesWholeValues) {
	const Parsed p = parse("{\"a\": [1, Vector2(1, 2), #ff0000]}", nullptr, false);
	ASSERT_EQ(p.err, OK) << p.error;
	EXPECT_EQ(Dictionary(p.value).size(), 1);
	EXPECT_EQ(parse("", nullptr, false).err, ERR_FILE_EOF);
}

// --- Tags and assignments -----------------------------------------------------------

namespace {

struct Entry {
	Error err = OK;
	std::string key;
	std::string tag;
	VariantParser::Tag tag_value;
	Variant value;
	std::string error;
};

std::vector<Entry> read_entries(VariantParser::Stream &p_stream, bool p_simple, int *r_line = nullptr) {
	std::vector<Entry> out;
	int line = 0;
	for (int guard = 0; guard < 16; guard++) {
		Entry e;
		String key;
		String err;
		e.err = VariantParser::parse_tag_or_assignment(&p_stream, line, err, e.tag_value, key, e.value, nullptr, p_simple);
		e.key = str(key);
		e.tag = str(e.tag_value.name);
		e.error = str(err);
		const bool stop = e.err != OK;
		out.push_back(e);
		if (stop) {
			break;
		}
	}
	if (r_line) {
		*r_line = line;
	}
	return out;
}

std::vector<Entry> read_entries(const std::string &p_text, bool p_simple, int *r_line = nullptr, bool p_readahead = true) {
	VariantParser::StreamString stream(from_utf8(p_text), p_readahead);
	return read_entries(stream, p_simple, r_line);
}

} // namespace

TEST(VariantParserTags, SimpleTags) {
	struct Case {
		const char *text;
		const char *name;
	};
	const Case cases[] = {
		{ "[section]", "section" },
		{ "[ my section ]", "my section" },
		{ "[a\\]b]", "a\\]b" },
		{ "[]", "" },
		{ "[a.b:c/d]", "a.b:c/d" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::vector<Entry> e = read_entries(c.text, true);
		ASSERT_GE(e.size(), 2u);
		EXPECT_EQ(e[0].err, OK);
		EXPECT_EQ(e[0].key, "");
		EXPECT_EQ(e[0].tag, c.name);
		EXPECT_EQ(e[1].err, ERR_FILE_EOF);
	}
	for (bool readahead : { true, false }) {
		const std::vector<Entry> cut = read_entries("[section", true, nullptr, readahead);
		EXPECT_EQ(cut[0].err, ERR_PARSE_ERROR);
		EXPECT_EQ(cut[0].error, "Unexpected EOF while parsing simple tag");
	}
	ByteStream bytes("[caf\xc3\xa9]");
	EXPECT_EQ(read_entries(bytes, true)[0].tag, "caf\xc3\xa9");
}

TEST(VariantParserTags, StructuredTags) {
	const std::vector<Entry> e = read_entries("[a.b:c x=1 y=\"s\"]", false);
	ASSERT_EQ(e[0].err, OK) << e[0].error;
	EXPECT_EQ(e[0].tag, "a.b:c");
	ASSERT_EQ(e[0].tag_value.fields.size(), 2u);
	EXPECT_EQ(int(e[0].tag_value.fields["x"]), 1);
	const std::vector<Entry> repeated = read_entries("[a x=1 x=2]", false);
	ASSERT_EQ(repeated[0].tag_value.fields.size(), 1u);
	EXPECT_EQ(int(repeated[0].tag_value.fields["x"]), 2);

	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "[a x=1 .b]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[a.]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[a x]", ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[a x=]", ERR_PARSE_ERROR, "Expected value, got '']''" },
		{ "[1]", ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[a", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'a'" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::vector<Entry> r = read_entries(c.text, false);
		EXPECT_EQ(r[0].err, c.err);
		EXPECT_EQ(r[0].error, c.message);
	}
}

TEST(VariantParserTags, ParseTagDirectly) {
	VariantParser::Tag tag;
	String err;
	int line = 0;
	VariantParser::StreamString empty { String() };
	EXPECT_EQ(VariantParser::parse_tag(&empty, line, err, tag), ERR_FILE_EOF);
	VariantParser::StreamString other { String("x") };
	EXPECT_EQ(VariantParser::parse_tag(&other, line, err, tag), ERR_PARSE_ERROR);
	EXPECT_EQ(str(err), "Expected '['");
	// The fields are emptied first, also for a failed tag.
	tag.fields["old"] = 1;
	VariantParser::StreamString ok { String("[t]") };
	EXPECT_EQ(VariantParser::parse_tag(&ok, line, err, tag), OK);
	EXPECT_EQ(tag.fields.size(), 0u);
}

TEST(VariantParserTags, Assignments) {
	struct Case {
		const char *text;
		std::vector<std::string> keys;
	};
	const Case cases[] = {
		{ "key = 5", { "key" } },
		{ "a b = 1", { "ab" } },
		{ "path/to:x.y = 1", { "path/to:x.y" } },
		{ "a[0] = 1", { "a[0]" } },
		{ "x = 1 y = 2", { "x", "y" } },
		{ "\"a key\" = 1", { "a key" } },
		{ "\"a\"b = 1", { "ab" } },
		{ "; note\nk=1", { "k" } },
		{ "[s]\nk=1", { "", "k" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::vector<Entry> e = read_entries(c.text, true);
		ASSERT_EQ(e.size(), c.keys.size() + 1);
		for (size_t i = 0; i < c.keys.size(); i++) {
			EXPECT_EQ(e[i].err, OK) << e[i].error;
			EXPECT_EQ(e[i].key, c.keys[i]);
		}
		EXPECT_EQ(e.back().err, ERR_FILE_EOF);
	}
	int line = 0;
	const std::vector<Entry> commented = read_entries("; note\nk=1", true, &line);
	EXPECT_EQ(int(commented[0].value), 1);
	EXPECT_EQ(line, 1);
	EXPECT_EQ(read_entries("k = 1 ; trailing", true)[1].err, ERR_FILE_EOF);
}

TEST(VariantParserTags, AssignmentFailures) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "\"key = 1", ERR_PARSE_ERROR, "Unterminated string" },
		{ "k =", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		// A key that the input ends in would vanish; so would a key-less value.
		{ "key", ERR_FILE_CORRUPT, "Unexpected EOF while parsing key 'key'" },
		{ "key ; c", ERR_FILE_CORRUPT, "Unexpected EOF while parsing key 'key'" },
		{ "= 5", ERR_PARSE_ERROR, "Expected key before '='" },
		{ "\"\" = 5", ERR_PARSE_ERROR, "Expected key before '='" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::vector<Entry> e = read_entries(c.text, true);
		EXPECT_EQ(e[0].err, c.err);
		EXPECT_EQ(e[0].error, c.message);
	}
}

TEST(VariantParserTags, StreamWithoutReadAheadEnds) {
	// Such a stream shows its end only as NUL characters.
	const std::vector<Entry> e = read_entries("[s]\nk = 1\n; c", true, nullptr, false);
	ASSERT_EQ(e.size(), 3u);
	EXPECT_EQ(e[1].key, "k");
	EXPECT_EQ(e[2].err, ERR_FILE_EOF);
	EXPECT_EQ(read_entries("k", true, nullptr, false)[0].err, ERR_FILE_CORRUPT);
}

TEST(VariantParserTags, ByteSourceKeysAreDecoded) {
	ByteStream s("caf\xc3\xa9 = 1");
	const std::vector<Entry> e = read_entries(s, true);
	EXPECT_EQ(e[0].key, "caf\xc3\xa9");
	// Bytes after a quoted key are decoded too, and join its text.
	ByteStream mixed("\"na\xc3\xaf\"ve\xc3\xa9 = 1");
	const std::vector<Entry> m = read_entries(mixed, true);
	EXPECT_EQ(m[0].err, OK) << m[0].error;
	EXPECT_EQ(m[0].key, "na\xc3\xafve\xc3\xa9");
}

TEST_F(VariantParserTest, TextsLongerThanOneReadAheadBlock) {
	std::string text = "[";
	int64_t sum = 0;
	for (int i = 0; i < 3000; i++) {
		text += std::to_string(i) + ", ";
		sum += i;
	}
	text += "\"tail\"]";
	ASSERT_GT(text.size(), size_t(3 * VariantParser::Stream::READAHEAD_SIZE));
	for (bool readahead : { true, false }) {
		const Parsed p = parse(text, nullptr, readahead);
		ASSERT_EQ(p.err, OK) << p.error;
		const Array a = p.value;
		ASSERT_EQ(a.size(), 3001);
		int64_t got = 0;
		for (int i = 0; i < 3000; i++) {
			got += int64_t(a[i]);
		}
		EXPECT_EQ(got, sum);
		EXPECT_EQ(str(String(a[3000])), "tail");
	}
}

TEST(VariantParserThreads, TypedContainersParseOnManyThreadsAtOnce) {
	// The first typed container builds the shared type-name table; readers on
	// other threads must see it complete.
	std::vector<std::thread> threads;
	std::atomic<int> ok { 0 };
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&ok]() {
			for (int i = 0; i < 50; i++) {
				const Parsed p = parse("[Array[int]([1, 2]), Dictionary[String, PackedVector3Array]({\"a\": PackedVector3Array(1, 2, 3)})]");
				if (p.err == OK && Array(Array(p.value)[0]).get_typed_builtin() == uint32_t(Variant::INT)) {
					ok++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(ok.load(), 8 * 50);
}

namespace {

Ref<TestScript> &hooked_script() {
	static Ref<TestScript> script;
	return script;
}

Error script_hook(void *, VariantParser::Stream *p_stream, VariantParser::ResourceRef &r_res, int &r_line, String &r_err) {
	consume_to_close(p_stream, r_line, r_err);
	r_res = hooked_script();
	return OK;
}

String script_encoder(void *, const VariantParser::ResourceRef &p_res) {
	return p_res.ptr() == hooked_script().ptr() ? String("ExtResource(\"s\")") : String();
}

} // namespace

TEST_F(VariantParserTest, ScriptTypedContainersRoundTrip) {
	hooked_script().instantiate();
	VariantParser::ResourceHooks hooks;
	hooks.ext_resource_hook = script_hook;

	const Parsed p = parse("Array[ExtResource(\"s\")]([])", &hooks);
	ASSERT_EQ(p.err, OK) << p.error;
	const Array typed = p.value;
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(typed.get_typed_class_name()), String("Object"));
	EXPECT_EQ(typed.get_typed_script().get_validated_object(), hooked_script().ptr());

	String text;
	ASSERT_EQ(VariantWriter::write_to_string(p.value, text, script_encoder, nullptr), OK);
	EXPECT_EQ(str(text), "Array[ExtResource(\"s\")]([])");

	// Without a way to name the script, the class name stands for it.
	{
		ErrorCapture errors;
		ASSERT_EQ(VariantWriter::write_to_string(p.value, text), OK);
		EXPECT_EQ(str(text), "Array[Object]([])");
		EXPECT_TRUE(errors.contains("Failed to encode a path to a custom script for an array type."));
	}

	// A value that is no script leaves the position untyped.
	hooked_script().unref();
	const Parsed untyped = parse("Array[ExtResource(\"s\")]([])", &hooks);
	ASSERT_EQ(untyped.err, OK) << untyped.error;
	EXPECT_FALSE(Array(untyped.value).is_typed());
}

namespace {

Error read_value_text(const String &p_text, Variant &r_value) {
	VariantParser::StreamString stream(p_text);
	VariantParser::ResourceHooks hooks;
	hooks.allow_objects = false;
	String error;
	int line = 1;
	return VariantParser::parse(&stream, r_value, error, line, &hooks);
}

// Text that was read and written reads back as the same value. Dictionary
// keys of different kinds keep their order in memory when written (their
// order is not total), so the two texts may list them differently.
TEST(VariantParserRoundTrip, WrittenTextReadsBackTheSame) {
	const std::string inputs[] = {
		std::string("{\"") + std::string(40, '\xb1') + "a\": [1, 4,5, \"\xf8\", Vector2(1, 4)], #: PackedByteArray(1, 2), &\"n\": null}",
	};
	for (const std::string &input : inputs) {
		ErrorCapture errors;
		String source;
		source.append_utf8(input.c_str(), int(input.size()));
		Variant value;
		if (read_value_text(source, value) != OK) {
			continue;
		}
		String text;
		ASSERT_EQ(VariantWriter::write_to_string(value, text, nullptr, nullptr, false), OK);
		Variant again;
		ASSERT_EQ(read_value_text(text, again), OK) << text.utf8().get_data();
		EXPECT_TRUE(again.hash_compare(value)) << text.utf8().get_data();
	}
}

} // namespace
