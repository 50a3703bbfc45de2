#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_glue.h"
#include "tests/core/string/string_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace string_expect;

namespace {

struct Formatted {
	std::string text;
	bool error = false;
};

Formatted run(const char *p_format, std::vector<Variant> p_values) {
	Formatted f;
	f.error = false;
	f.text = u8(String(p_format).sprintf(Span<Variant>(p_values.data(), p_values.size()), &f.error));
	return f;
}

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double QNAN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(StringSprintf, Conversions) {
	const struct {
		const char *format;
		std::vector<Variant> values;
		const char *expected;
	} cases[] = {
		// Plain text, literal percent.
		{ "", {}, "" },
		{ "no conversions", {}, "no conversions" },
		{ "50%%", {}, "50%" },
		{ "%%%d%%", { 7 }, "%7%" },
		// Integers: bases, signs, width, zero padding, justification.
		{ "%d", { 42 }, "42" },
		{ "%d", { -42 }, "-42" },
		{ "%5d", { 42 }, "   42" },
		{ "%-5d", { 42 }, "42   " },
		{ "%05d", { -42 }, "-0042" },
		{ "%05d", { 42 }, "00042" },
		{ "%+d", { 5 }, "+5" },
		{ "%+d", { 0 }, "+0" },
		{ "%+d", { -5 }, "-5" },
		{ "%+5d", { 5 }, "   +5" },
		{ "%5d", { -5 }, "   -5" },
		{ "%-+5d", { 5 }, "+5   " },
		{ "%+05d", { 5 }, "+0005" },
		{ "%1d", { 12345 }, "12345" },
		{ "%x", { 255 }, "ff" },
		{ "%X", { 255 }, "FF" },
		{ "%o", { 8 }, "10" },
		{ "%x", { -255 }, "-ff" },
		{ "%ux", { -1 }, "ffffffff" },
		{ "%uX", { int64_t(INT32_MIN) }, "80000000" },
		{ "%ux", { int64_t(INT32_MIN) - 1 }, "ffffffff7fffffff" },
		{ "%ud", { -1 }, "18446744073709551615" },
		{ "%uo", { -1 }, "1777777777777777777777" },
		{ "%+ud", { 3 }, "+3" },
		{ "%d", { std::numeric_limits<int64_t>::min() }, "-9223372036854775808" },
		{ "%d", { std::numeric_limits<int64_t>::max() }, "9223372036854775807" },
		{ "%x", { std::numeric_limits<int64_t>::min() }, "-8000000000000000" },
		{ "%d", { 3.99 }, "3" },
		{ "%d", { -3.99 }, "-3" },
		{ "%.3d", { 7 }, "7" },
		// Reals.
		{ "%f", { 3.14159 }, "3.141590" },
		{ "%.2f", { 3.14159 }, "3.14" },
		{ "%08.3f", { -3.14159 }, "-003.142" },
		{ "%.0f", { 2.7 }, "3" },
		{ "%f", { -0.0 }, "-0.000000" },
		{ "%+f", { 0.0 }, "+0.000000" },
		{ "%f", { 2 }, "2.000000" },
		{ "%.1f", { 0.05 }, "0.1" },
		{ "%10.3f", { 1.5 }, "     1.500" },
		{ "%-10.3f|", { 1.5 }, "1.500     |" },
		{ "%+8.2f", { 1.5 }, "   +1.50" },
		{ "%5.1f", { INF }, "  inf" },
		{ "%5.1f", { -INF }, " -inf" },
		{ "%05.1f", { -INF }, "- inf" },
		{ "%05.1f", { QNAN }, "  nan" },
		{ "%.3f", { 1e20 }, "100000000000000000000.000" },
		// Width and precision from the values.
		{ "%*d", { 5, 42 }, "   42" },
		{ "%.*f", { 2, 3.14159 }, "3.14" },
		{ "%*.*f", { 7, 1, 2.25 }, "    2.2" },
		{ "%*d", { 2.9, 1 }, " 1" },
		{ "%*d", { Vector2(9, 9), 1 }, "1" },
		{ "%-*d|", { 4, 1 }, "1   |" },
		// Text.
		{ "%s", { "abc" }, "abc" },
		{ "%5s", { "abc" }, "  abc" },
		{ "%-5s|", { "abc" }, "abc  |" },
		{ "%05s", { "abc" }, "  abc" },
		{ "%.1s", { "abc" }, "abc" },
		{ "%s", { 12 }, "12" },
		{ "%s", { 1.5 }, "1.5" },
		{ "%s", { Variant() }, "<null>" },
		{ "%s", { Vector2(1, 2) }, "(1.0, 2.0)" },
		{ "%s and %s", { "a", "b" }, "a and b" },
		{ "%s", { "%d" }, "%d" },
		// Characters.
		{ "%c", { 65 }, "A" },
		{ "%c", { 65.7 }, "A" },
		{ "%c", { 0x1F600 }, "\xF0\x9F\x98\x80" },
		{ "%c", { 0x10FFFF }, "\xF4\x8F\xBF\xBF" },
		{ "%c", { "z" }, "z" },
		{ "%3c", { "z" }, "  z" },
		{ "%-3c|", { 66 }, "B  |" },
		// Vectors.
		{ "%v", { Vector2(1, -2.5) }, "(1.000000, -2.500000)" },
		{ "%.1v", { Vector2(1, -2.5) }, "(1.0, -2.5)" },
		{ "%.1v", { Vector2i(3, -4) }, "(3.0, -4.0)" },
		{ "%.0v", { Vector3(1, 2, 3) }, "(1, 2, 3)" },
		{ "%.0v", { Vector3i(1, 2, 3) }, "(1, 2, 3)" },
		{ "%.1v", { Vector4(1, 2, 3, 4) }, "(1.0, 2.0, 3.0, 4.0)" },
		{ "%.1v", { Vector4i(1, 2, 3, -4) }, "(1.0, 2.0, 3.0, -4.0)" },
		{ "%.1v", { Vector2(-0.0f, 0) }, "(0.0, 0.0)" },
		{ "%+.1v", { Vector2(1, -1) }, "(1.0, -1.0)" },
		{ "%5.1v", { Vector2(1, -1) }, "(  1.0,  -1.0)" },
		{ "%06.1v", { Vector2(1, -1) }, "(0001.0, -001.0)" },
		{ "%.1v", { Vector2(float(INF), 1) }, "(inf, 1.0)" },
		// Several conversions; a literal after the last.
		{ "%s=%d (%.1f%%)", { "n", 3, 37.51 }, "n=3 (37.5%)" },
	};
	for (const auto &c : cases) {
		const Formatted f = run(c.format, c.values);
		EXPECT_FALSE(f.error) << c.format << " -> " << f.text;
		EXPECT_EQ(f.text, c.expected) << c.format;
	}
}

TEST(StringSprintf, Errors) {
	const struct {
		const char *format;
		std::vector<Variant> values;
		const char *message;
	} cases[] = {
		{ "", { 1 }, "not all arguments converted during string formatting" },
		{ "%s", { "a", "b" }, "not all arguments converted during string formatting" },
		{ "plain", { 1 }, "not all arguments converted during string formatting" },
		{ "%s and %s", { "a" }, "not enough arguments for format string" },
		{ "%d", {}, "not enough arguments for format string" },
		{ "%f", {}, "not enough arguments for format string" },
		{ "%c", {}, "not enough arguments for format string" },
		{ "%v", {}, "not enough arguments for format string" },
		{ "%*d", {}, "not enough arguments for format string" },
		{ "%*d", { 5 }, "not enough arguments for format string" },
		{ "abc%", {}, "incomplete format" },
		{ "%5", { 1 }, "incomplete format" },
		{ "%+-", {}, "incomplete format" },
		{ "%u", { 1 }, "incomplete format" },
		{ "%y", { 1 }, "unsupported format character" },
		{ "% d", { 1 }, "unsupported format character" },
		{ "%1.2.3f", { 1.0 }, "too many decimal points in format" },
		{ "%..f", { 1.0 }, "too many decimal points in format" },
		{ "%*d", { "5", 1 }, "* wants number or vector" },
		{ "%*d", { Variant(), 1 }, "* wants number or vector" },
		{ "%d", { "12" }, "a number is required" },
		{ "%x", { Vector2() }, "a number is required" },
		{ "%f", { "1.5" }, "a number is required" },
		{ "%f", { Variant() }, "a number is required" },
		{ "%c", { -1 }, "unsigned integer is lower than minimum" },
		{ "%c", { 0xD800 }, "unsigned integer is invalid Unicode character" },
		{ "%c", { 0xDFFF }, "unsigned integer is invalid Unicode character" },
		{ "%c", { 0x110000 }, "unsigned integer is greater than maximum" },
		{ "%c", { "xy" }, "%c requires number or single-character string" },
		{ "%c", { "" }, "%c requires number or single-character string" },
		{ "%c", { Vector2() }, "%c requires number or single-character string" },
		{ "%v", { 1 }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)" },
		{ "%v", { "(1, 2)" }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)" },
		// What was formatted before the error is dropped.
		{ "ok %d %q", { 1 }, "unsupported format character" },
	};
	for (const auto &c : cases) {
		const Formatted f = run(c.format, c.values);
		EXPECT_TRUE(f.error) << c.format;
		EXPECT_EQ(f.text, c.message) << c.format;
	}
}

TEST(StringSprintf, ErrorFlagAndNullFlag) {
	const Variant values[] = { 1 };
	bool error = false;
	EXPECT_EQ(String("%s").sprintf(Span<Variant>(), &error), "not enough arguments for format string");
	EXPECT_TRUE(error);
	// A flag that was true before is cleared by a successful run.
	EXPECT_EQ(String("%s").sprintf(Span<Variant>(values, 1), &error), "1");
	EXPECT_FALSE(error);
	// The flag may be left out.
	EXPECT_EQ(String("%d!").sprintf(Span<Variant>(values, 1), nullptr), "1!");
	EXPECT_EQ(String("%d%d").sprintf(Span<Variant>(values, 1), nullptr), "not enough arguments for format string");
	// The format itself is untouched.
	const String format = "%05d";
	EXPECT_EQ(format.sprintf(Span<Variant>(values, 1), nullptr), "00001");
	EXPECT_EQ(format, "%05d");
}

TEST(StringSprintf, ZeroFlagAfterMinusWarns) {
	{
		ErrorCapture errors;
		const Formatted f = run("%-05d|", { 1 });
		EXPECT_FALSE(f.error);
		EXPECT_EQ(f.text, "1    |");
		EXPECT_TRUE(errors.contains("WARNING: '0' flag ignored with '-' flag in string format"));
		EXPECT_TRUE(errors.contains("sprintf"));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	// '0' given before '-': left justification still pads with blanks, so
	// the digits read back as the same number (never "100" for 1).
	{
		ErrorCapture errors;
		EXPECT_EQ(run("%0-3d|", { 1 }).text, "1  |");
		EXPECT_EQ(run("%0-+4d|", { 1 }).text, "+1  |");
		EXPECT_EQ(run("%0-6.1f|", { 2.5 }).text, "2.5   |");
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// A '0' after a width digit is part of the width.
	EXPECT_EQ(run("%10d", { 1 }).text, "         1");
}

TEST(StringSprintf, NonAsciiFormatAndValues) {
	const Variant values[] = { s8("ü€𐐀") };
	EXPECT_EQ(u8(s8("«%5s»").sprintf(Span<Variant>(values, 1), nullptr)), "«  ü€𐐀»");
	const Variant ch[] = { 0x20AC };
	EXPECT_EQ(u8(s8("𐐀%c").sprintf(Span<Variant>(ch, 1), nullptr)), "𐐀€");
}

TEST(StringSprintf, FieldsWiderThanTheBoundAreRefusedUnallocated) {
	// One Mi characters is the widest field and the longest precision; past
	// it the method's error comes back at once, whatever the conversion, and
	// a width or precision taken from the values counts alike.
	const struct {
		const char *format;
		std::vector<Variant> values;
	} cases[] = {
		{ "%2000000000d", { 5 } },
		{ "%.2000000000f", { 1.5 } },
		{ "%-2000000000s|", { "a" } },
		{ "%099999999999999999999x", { 5 } },
		{ "%.99999999999999999999d", { 5 } },
		{ "%*d", { 2000000000, 5 } },
		{ "%.*f", { 2000000000, 1.0 } },
		{ "%1048577d", { 5 } },
		{ "%.1048577v", { Vector2() } },
	};
	for (const auto &c : cases) {
		const Formatted f = run(c.format, c.values);
		EXPECT_TRUE(f.error) << c.format;
		EXPECT_EQ(f.text, "field width or precision too large in format") << c.format;
	}
	// The bound itself is allowed.
	const Formatted widest = run("%1048576d", { 5 });
	EXPECT_FALSE(widest.error);
	EXPECT_EQ(widest.text.size(), 1048576u);
	EXPECT_EQ(widest.text.back(), '5');
}

TEST(StringSprintf, HugeWidthDigitsDoNotOverflow) {
	// A '*' may give a negative width or precision; digits written after it
	// keep scaling it and must saturate at the negative end too.
	const struct {
		const char *format;
		std::vector<Variant> values;
		const char *expected;
	} cases[] = {
		{ "%*9d", { -300000000, 5 }, "5" },
		{ "%*99999999999d|", { -1, 5 }, "5|" },
		{ "%-*99999999999d|", { -1, 5 }, "5|" },
		{ "%.*99999999999d", { -1, 5 }, "5" },
		{ "%*1d", { -2, 5 }, "5" },
		// The sign's column comes off a saturated width without wrapping.
		{ "%+*9d", { -300000000, 5 }, "+5" },
		{ "%-+*9d|", { -300000000, 5 }, "+5|" },
		{ "%*9d", { -300000000, -5 }, "-5" },
		{ "%*9f", { -300000000, -0.5 }, "-0.500000" },
	};
	for (const auto &c : cases) {
		const Formatted g = run(c.format, c.values);
		EXPECT_FALSE(g.error) << c.format;
		EXPECT_EQ(g.text, c.expected) << c.format;
	}
}

TEST(StringVformat, FormatsOrReportsAndGivesEmpty) {
	EXPECT_EQ(vformat("%s has %d items (%.1f%%)", String("box"), 3, 12.25), "box has 3 items (12.2%)");
	EXPECT_EQ(vformat("plain"), "plain");
	ErrorCapture errors;
	EXPECT_EQ(vformat("%s and %s", 1), "");
	EXPECT_TRUE(errors.contains("Formatting error in string \"%s and %s\": not enough arguments for format string."));
	EXPECT_TRUE(errors.contains("vformat"));
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST(StringFormat, ArrayDictionaryAndPlaceholders) {
	const struct {
		const char *text;
		Variant values;
		const char *placeholder;
		const char *expected;
	} cases[] = {
		{ "{0}{1}{0}", Array({ "a", "b" }), "{_}", "aba" },
		{ "{} and {}", Array({ "x", "y" }), "{}", "x and y" },
		{ "{} {} {}", Array({ "x", "y" }), "{}", "x y {}" },
		{ "<0>-<1>", Array({ 1, 2.5 }), "<_>", "1-2.5" },
		{ "$a $b", Array({ Array({ "a", 1 }), Array({ "b", 2 }) }), "$_", "1 2" },
		{ "{x}{y}", Array(), "{_}", "{x}{y}" },
		{ "no placeholders", Array({ 1 }), "{_}", "no placeholders" },
		// Later placeholders in an inserted value are replaced too.
		{ "{0}", Array({ "{1}", "z" }), "{_}", "z" },
		// A key repeated through '_' twice in the placeholder.
		{ "[a|a]", Array({ Array({ "a", "v" }) }), "[_|_]", "v" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(String(c.text).format(c.values, c.placeholder)), c.expected) << c.text;
	}

	Dictionary person;
	person["name"] = "Ann";
	person["age"] = 3;
	EXPECT_EQ(String("{name} is {age}").format(person), "Ann is 3");
	// Insertion order: the first entry's value is searched by later keys.
	Dictionary chain;
	chain["a"] = "{b}";
	chain["b"] = "done";
	EXPECT_EQ(String("{a}").format(chain), "done");
	Dictionary reversed;
	reversed["b"] = "done";
	reversed["a"] = "{b}";
	EXPECT_EQ(String("{a}").format(reversed), "{b}");
	Dictionary numbered;
	numbered[1] = "one";
	EXPECT_EQ(String("%1%").format(numbered, "%_%"), "one");
}

TEST(StringFormat, BadInnerArrayIsReportedAndSkipped) {
	ErrorCapture errors;
	const Array values = { Array({ "k", 1 }), Array({ "z" }) };
	EXPECT_EQ(String("{k}{z}").format(values), "1{z}");
	EXPECT_TRUE(errors.contains("ERROR: Invalid format: the inner Array at index 1 needs to contain only 2 elements, as a key-value pair."));
	EXPECT_TRUE(errors.contains("format"));
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST(StringFormat, WrongTypeReturnsTextUnchanged) {
	const struct {
		Variant values;
	} cases[] = { { Variant() }, { 12 }, { "text" }, { Vector2(1, 2) } };
	for (const auto &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(String("{0}").format(c.values), "{0}");
		EXPECT_TRUE(errors.contains("ERROR: Invalid type: use Array, Dictionary or Object."));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
}

namespace {

class FormatSource : public Object {
	VXCLASS(FormatSource, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("name")) {
			r_ret = "Ann";
			return true;
		}
		if (p_name == StringName("age")) {
			r_ret = 3;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::STRING, "name"));
		p_list->push_back(PropertyInfo(Variant::INT, "age"));
	}
};

class StringFormatObject : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<FormatSource>(); }
};

} // namespace

TEST_F(StringFormatObject, PropertiesFillPlaceholders) {
	FormatSource *source = memnew(FormatSource);
	EXPECT_EQ(String("{name} is {age}, {missing}").format(Variant(source)), "Ann is 3, {missing}");
	EXPECT_EQ(String("<name>").format(Variant(source), "<_>"), "Ann");
	const Variant held(source);
	memdelete(source);

	// A freed object and a null object.
	const Variant gone[] = { held, Variant(static_cast<Object *>(nullptr)) };
	for (const Variant &v : gone) {
		ErrorCapture errors;
		EXPECT_EQ(String("{name}").format(v), "{name}");
		EXPECT_TRUE(errors.contains("ERROR: Parameter \"obj\" is null."));
		EXPECT_TRUE(errors.contains("format"));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
}

TEST(StringWithLineNumbers, NumbersEveryLine) {
	const struct {
		const char *text;
		const char *expected;
	} cases[] = {
		{ "", "   1 | " },
		{ "one", "   1 | one" },
		{ "a\nb", "   1 | a\n   2 | b" },
		{ "a\n", "   1 | a\n   2 | " },
		{ "%d\n%s", "   1 | %d\n   2 | %s" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(String(c.text).with_line_numbers()), c.expected) << c.text;
	}
	const String many = String("x\n").repeat(10000) + "y";
	const String numbered = many.with_line_numbers();
	EXPECT_TRUE(numbered.ends_with("10001 | y"));
	EXPECT_TRUE(numbered.contains("\n 999 | x\n1000 | x\n"));
}
