#include "tests/core/string/string_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

using namespace string_expect;

TEST(StringEdit, Replace) {
	const struct {
		const char *text, *key, *with;
		const char *replaced, *replacedn, *first;
	} cases[] = {
		{ "aaa", "aa", "b", "ba", "ba", "ba" },
		{ "abc", "", "x", "abc", "abc", "abc" },
		{ "aAa", "A", "x", "axa", "xxx", "axa" },
		{ "banana", "a", "bb", "bbbnbbnbb", "bbbnbbnbb", "bbbnana" },
		{ "banana", "na", "", "ba", "ba", "bana" },
		{ "banana", "x", "y", "banana", "banana", "banana" },
		{ "", "a", "b", "", "", "" },
		{ "a-b-c", "-", "--", "a--b--c", "a--b--c", "a--b-c" },
		{ "caf\xe9", "\xe9", "e", "cafe", "cafe", "cafe" },
	};
	for (const auto &c : cases) {
		const String text(c.text);
		EXPECT_EQ(text.replace(c.key, c.with), c.replaced) << c.text;
		EXPECT_EQ(text.replace(String(c.key), String(c.with)), c.replaced) << c.text;
		EXPECT_EQ(text.replacen(c.key, c.with), c.replacedn) << c.text;
		EXPECT_EQ(text.replacen(String(c.key), String(c.with)), c.replacedn) << c.text;
		EXPECT_EQ(text.replace_first(c.key, c.with), c.first) << c.text;
		EXPECT_EQ(text.replace_first(String(c.key), String(c.with)), c.first) << c.text;
	}
	EXPECT_EQ(String("abc").replace("b", nullptr), "ac");
	EXPECT_EQ(u8(s8("x𐐀x").replace(s8("𐐀"), s8("ÿ"))), "xÿx");
	EXPECT_EQ(u8(s8("x𐐀x𐐨").replacen(s8("𐐨"), "-")), "x-x-");
	// Many matches, beyond any small fixed list of positions.
	EXPECT_EQ(String("a,").repeat(1000).replace(",", ", "), String("a, ").repeat(1000));
	EXPECT_EQ(String("aA").repeat(500).replacen("a", "b"), String("b").repeat(1000));

	// No match: the receiver's own buffer comes back.
	const String text = "hello";
	EXPECT_EQ(text.replace("x", "y").ptr(), text.ptr());
	EXPECT_EQ(text.replace_first("x", "y").ptr(), text.ptr());
	EXPECT_EQ(text.replace_char('x', 'y').ptr(), text.ptr());
}

TEST(StringEdit, ReplaceAndRemoveCodePoints) {
	EXPECT_EQ(String("cabbage").replace_chars("ab", '-'), "c----ge");
	EXPECT_EQ(String("cabbage").replace_chars(String("ab"), '-'), "c----ge");
	EXPECT_EQ(String("cabbage").replace_chars("a", '-'), "c-bb-ge");
	EXPECT_EQ(String("cabbage").replace_chars("", '-'), "cabbage");
	EXPECT_EQ(String("cabbage").replace_chars("xy", '-'), "cabbage");
	EXPECT_EQ(String("cabbage").replace_char('b', 'd'), "caddage");
	EXPECT_EQ(String("cabbage").replace_char(0, 'd'), "cabbage");
	EXPECT_EQ(u8(s8("a𐐀b").replace_char(U'\U00010400', U'é')), "aéb");

	EXPECT_EQ(String("cabbage").remove_chars("ab"), "cge");
	EXPECT_EQ(String("cabbage").remove_chars(String("ab")), "cge");
	EXPECT_EQ(String("cabbage").remove_chars(""), "cabbage");
	EXPECT_EQ(String("aaa").remove_char('a'), "");
	EXPECT_EQ(String("abc").remove_char(0), "abc");
	EXPECT_EQ(String("abc").remove_char('c'), "ab");
	EXPECT_EQ(String("abc").remove_char('c').length(), 2);
	EXPECT_EQ(String("a\tb\x01 c\n").strip_escapes(), "ab c");
}

TEST(StringEdit, NulReplacementIsRefused) {
	const String text = "cabbage";
	{
		ErrorCapture errors;
		EXPECT_EQ(text.replace_char('a', 0), text);
		EXPECT_TRUE(errors.contains("`with` must not be the NUL character."));
		EXPECT_TRUE(errors.contains("replace_char"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(text.replace_chars("ab", 0), text);
		EXPECT_TRUE(errors.contains("`with` must not be the NUL character."));
		EXPECT_TRUE(errors.contains("_replace_chars_common"));
	}
}

TEST(StringEdit, StripAndTrim) {
	const String spaced = "\t a b \n";
	EXPECT_EQ(spaced.strip_edges(), "a b");
	EXPECT_EQ(spaced.strip_edges(true, false), "a b \n");
	EXPECT_EQ(spaced.strip_edges(false, true), "\t a b");
	EXPECT_EQ(spaced.strip_edges(false, false).ptr(), spaced.ptr());
	EXPECT_EQ(String("   ").strip_edges(), "");
	EXPECT_EQ(String("   ").strip_edges(false, true), "");
	EXPECT_EQ(String().strip_edges(), "");
	const String nbsp = s8("\u00a0a\u00a0"); // not whitespace here
	EXPECT_EQ(nbsp.strip_edges(), nbsp);

	const struct {
		const char *text, *chars, *l, *r;
	} strips[] = {
		{ "abcba", "ab", "cba", "abc" },
		{ "abcba", "abc", "", "" },
		{ "abcba", "", "abcba", "abcba" },
		{ "abcba", "x", "abcba", "abcba" },
		{ "", "a", "", "" },
	};
	for (const auto &c : strips) {
		EXPECT_EQ(String(c.text).lstrip(c.chars), c.l) << c.text;
		EXPECT_EQ(String(c.text).rstrip(c.chars), c.r) << c.text;
	}

	EXPECT_EQ(String("abc").trim_prefix("ab"), "c");
	EXPECT_EQ(String("abc").trim_prefix(String("ab")), "c");
	EXPECT_EQ(String("abc").trim_prefix("x"), "abc");
	EXPECT_EQ(String("abc").trim_prefix("abc"), "");
	EXPECT_EQ(String("abc").trim_suffix("bc"), "a");
	EXPECT_EQ(String("abc").trim_suffix(String("bc")), "a");
	EXPECT_EQ(String("abc").trim_suffix("x"), "abc");
	EXPECT_EQ(String("abc").trim_suffix(nullptr), "abc");
}

TEST(StringEdit, PadIndentQuote) {
	EXPECT_EQ(String("42").lpad(5, "0"), "00042");
	EXPECT_EQ(String("42").lpad(5, "xy"), "xyxyxy42");
	EXPECT_EQ(String("42").rpad(5, "0"), "42000");
	EXPECT_EQ(String("42").rpad(1, "0"), "42");
	EXPECT_EQ(String("42").lpad(4), "  42");
	// A minimum far below the length pads nothing (the count must not wrap).
	const String padded = "42";
	EXPECT_EQ(padded.lpad(INT32_MIN, "0").ptr(), padded.ptr());
	EXPECT_EQ(padded.rpad(INT32_MIN, "0").ptr(), padded.ptr());

	EXPECT_EQ(String("a\n\nb").indent("> "), "> a\n\n> b");
	EXPECT_EQ(String("a\n").indent("> "), "> a\n");
	EXPECT_EQ(String("").indent("> "), "");

	const struct {
		const char *in, *out;
	} dedents[] = {
		{ "  a\n    b\n c", "a\n  b\nc" },
		{ "  a\n   \n  b", "a\n\nb" }, // a whitespace-only line becomes empty
		{ "\n\t\tx\n\ty\n", "\nx\ny\n" },
		{ "a\n  b", "a\n  b" },
		{ "", "" },
	};
	for (const auto &c : dedents) {
		EXPECT_EQ(String(c.in).dedent(), c.out) << c.in;
	}

	EXPECT_EQ(String("x").quote(), "\"x\"");
	EXPECT_EQ(String("x").quote("'"), "'x'");
	EXPECT_TRUE(String("\"x\"").is_quoted());
	EXPECT_TRUE(String("'x'").is_quoted());
	EXPECT_FALSE(String("\"x'").is_quoted());
	EXPECT_FALSE(String("x").is_quoted());
	EXPECT_EQ(String("\"x\"").unquote(), "x");
	EXPECT_TRUE(String("\"").is_quoted());
	EXPECT_EQ(String("\"").unquote(), "");
	EXPECT_EQ(String("x").unquote(), "x");
}

TEST(StringEdit, Split) {
	const struct {
		const char *text, *splitter;
		bool allow_empty;
		int maxsplit;
		std::vector<std::string> split, rsplit;
	} cases[] = {
		{ "a,,b", ",", true, 0, { "a", "", "b" }, { "a", "", "b" } },
		{ "a,,b", ",", false, 0, { "a", "b" }, { "a", "b" } },
		{ "a,b,c", ",", true, 1, { "a", "b,c" }, { "a,b", "c" } },
		{ "a,b,c", ",", true, 2, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "abc", "", true, 0, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "a", "bc" }, { "ab", "c" } },
		{ "", ",", true, 0, { "" }, { "" } },
		{ "", ",", false, 0, {}, {} },
		{ ",a,", ",", true, 0, { "", "a", "" }, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" }, { "a" } },
		{ "a::b::", "::", true, 0, { "a", "b", "" }, { "a", "b", "" } },
		{ "abc", ",", true, 0, { "abc" }, { "abc" } },
	};
	for (const auto &c : cases) {
		const String text(c.text);
		EXPECT_EQ(u8(text.split(c.splitter, c.allow_empty, c.maxsplit)), c.split) << c.text << " / " << c.splitter;
		EXPECT_EQ(u8(text.split(String(c.splitter), c.allow_empty, c.maxsplit)), c.split) << c.text << " / " << c.splitter;
		EXPECT_EQ(u8(text.rsplit(c.splitter, c.allow_empty, c.maxsplit)), c.rsplit) << c.text << " / " << c.splitter;
		EXPECT_EQ(u8(text.rsplit(String(c.splitter), c.allow_empty, c.maxsplit)), c.rsplit) << c.text << " / " << c.splitter;
	}
	EXPECT_EQ(u8(s8("𐐀,é").split(",")), (std::vector<std::string> { "𐐀", "é" }));
}

TEST(StringEdit, SplitSpaces) {
	EXPECT_EQ(u8(String(" a  b\tc ").split_spaces()), (std::vector<std::string> { "a", "b", "c" }));
	EXPECT_EQ(u8(String("a b c").split_spaces(1)), (std::vector<std::string> { "a", "b c" }));
	EXPECT_EQ(u8(String("a b  c ").split_spaces(1)), (std::vector<std::string> { "a", "b  c " }));
	EXPECT_EQ(u8(String("abc").split_spaces()), (std::vector<std::string> { "abc" }));
	EXPECT_TRUE(String().split_spaces().is_empty());
	EXPECT_TRUE(String(" \n ").split_spaces().is_empty());
}

TEST(StringEdit, SplitNumbers) {
	EXPECT_EQ(to_std(String("1.5,,2").split_floats(",", false)), (std::vector<double> { 1.5, 2.0 }));
	EXPECT_EQ(to_std(String("1.5,,2").split_floats(",", true)), (std::vector<double> { 1.5, 0.0, 2.0 }));
	EXPECT_EQ(to_std(String("1,").split_floats(",", true)), (std::vector<double> { 1.0, 0.0 }));
	EXPECT_EQ(to_std(String("1,").split_floats(",", false)), (std::vector<double> { 1.0 }));
	// The piece ends at the splitter even when the splitter could be read as part of a number.
	EXPECT_EQ(to_std(String("152").split_floats("5")), (std::vector<double> { 1.0, 2.0 }));
	EXPECT_EQ(to_std(String(" 1e3, -2.5x").split_floats(",")), (std::vector<double> { 1000.0, -2.5 }));
	// An empty splitter is never found: the whole text is one number.
	EXPECT_EQ(to_std(String("1,2").split_floats("")), (std::vector<double> { 1.0 }));
	EXPECT_EQ(to_std(String().split_floats(",", true)), (std::vector<double> { 0.0 }));

	const Vector<String> seps = strings({ ",", ";;" });
	EXPECT_EQ(to_std(String("1;;2,3").split_floats_mk(seps)), (std::vector<double> { 1.0, 2.0, 3.0 }));
	EXPECT_EQ(to_std(String("1;;2,,3").split_ints_mk(seps, false)), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(to_std(String("1,,-2").split_ints(",", true)), (std::vector<int> { 1, 0, -2 }));
	EXPECT_EQ(to_std(String("1,,-2").split_ints(",", false)), (std::vector<int> { 1, -2 }));
	EXPECT_EQ(to_std(String("7x,+8").split_ints(",")), (std::vector<int> { 7, 8 }));
	// The 64-bit value is truncated to 32 bits.
	EXPECT_EQ(to_std(String("4294967297").split_ints(",")), (std::vector<int> { 1 }));
}

TEST(StringEdit, EmptySplitterInListMakesProgress) {
	// An empty splitter would match everywhere without moving on.
	const Vector<String> seps = strings({ "", "," });
	EXPECT_EQ(to_std(String("1,2").split_floats_mk(seps)), (std::vector<double> { 1.0, 2.0 }));
	EXPECT_EQ(to_std(String("1,2").split_ints_mk(seps)), (std::vector<int> { 1, 2 }));
	EXPECT_EQ(to_std(String("1,2").split_ints_mk(strings({ "" }))), (std::vector<int> { 1 }));
	EXPECT_EQ(to_std(String("1,2").split_floats_mk(Vector<String>())), (std::vector<double> { 1.0 }));
}

TEST(StringEdit, Join) {
	EXPECT_EQ(String(", ").join(strings({ "a", "b", "c" })), "a, b, c");
	EXPECT_EQ(String("").join(strings({ "a", "b" })), "ab");
	EXPECT_EQ(String(", ").join(strings({ "", "" })), ", ");
	EXPECT_EQ(String(", ").join(Vector<String>()), "");
	const Vector<String> one = strings({ "only" });
	EXPECT_EQ(String(", ").join(one).ptr(), one[0].ptr());
}
