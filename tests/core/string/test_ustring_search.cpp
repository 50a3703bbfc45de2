#include "tests/core/string/string_expect.h"

#include <gtest/gtest.h>

using namespace string_expect;

TEST(StringSearch, FindStartPositions) {
	const String hello = "hello";
	const struct {
		const char *needle;
		int from;
		int find, rfind;
	} cases[] = {
		{ "lo", 0, 3, -1 },
		{ "lo", -1, 3, 3 },	 // -1: the last position where the needle fits
		{ "lo", -4, 3, -1 }, // start 0: -4 + (last + 1 = 4)
		{ "lo", -5, -1, -1 },
		{ "lo", -10, -1, -1 },
		{ "lo", 3, 3, 3 },
		{ "lo", 4, -1, -1 }, // past the last fit, not clamped
		{ "l", -1, -1, 3 },
		{ "l", 2, 2, 2 },
		{ "l", 10, -1, -1 },
		{ "", 0, -1, -1 },
		{ "hello!", 0, -1, -1 },
		{ "hello", 0, 0, 0 },
		{ "hello", -1, 0, 0 },
		{ "h", 0, 0, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(hello.find(c.needle, c.from), c.find) << c.needle << " from " << c.from;
		EXPECT_EQ(hello.find(String(c.needle), c.from), c.find) << c.needle << " from " << c.from;
		EXPECT_EQ(hello.rfind(c.needle, c.from), c.rfind) << c.needle << " from " << c.from;
		EXPECT_EQ(hello.rfind(String(c.needle), c.from), c.rfind) << c.needle << " from " << c.from;
	}
	EXPECT_EQ(String().find("a"), -1);
	EXPECT_EQ(String().rfind("a"), -1);
	EXPECT_EQ(hello.find((const char *)nullptr), -1);
}

TEST(StringSearch, FindCharStartPositions) {
	const String hello = "hello";
	const struct {
		char32_t c;
		int from;
		int find, rfind;
	} cases[] = {
		{ 'l', 0, 2, -1 },
		{ 'l', -1, -1, 3 }, // start 4
		{ 'l', -2, 3, 3 },
		{ 'l', -5, 2, -1 },
		{ 'l', -6, -1, -1 },
		{ 'l', 5, -1, -1 },
		{ 'h', 4, -1, 0 },
		{ 'o', 4, 4, 4 },
		{ 0, 0, -1, -1 }, // the terminator is never found
	};
	for (const auto &c : cases) {
		EXPECT_EQ(hello.find_char(c.c, c.from), c.find) << char(c.c) << " from " << c.from;
		EXPECT_EQ(hello.rfind_char(c.c, c.from), c.rfind) << char(c.c) << " from " << c.from;
	}
	EXPECT_EQ(String().find_char('a'), -1);
	EXPECT_EQ(String().rfind_char('a'), -1);
}

TEST(StringSearch, CaseInsensitiveAndNonBmp) {
	const String hello = "hello";
	EXPECT_EQ(hello.findn("LL"), 2);
	EXPECT_EQ(hello.findn(String("LL")), 2);
	EXPECT_EQ(hello.rfindn("H", -1), 0);
	EXPECT_EQ(hello.rfindn(String("L"), -1), 3);
	EXPECT_EQ(hello.find("LL"), -1);
	EXPECT_TRUE(hello.containsn("ELL"));
	EXPECT_FALSE(hello.contains("ELL"));

	const String deseret = s8("x𐐀y𐐨");
	EXPECT_EQ(deseret.length(), 4);
	EXPECT_EQ(deseret.find(s8("𐐨")), 3);
	EXPECT_EQ(deseret.findn(s8("𐐨")), 1);
	EXPECT_EQ(deseret.rfindn(s8("𐐀")), 3);
	EXPECT_EQ(deseret.find_char(U'\U00010400'), 1);
}

TEST(StringSearch, CStringNeedlesAreLatin1) {
	const String e_acute = s8("caf\u00e9");
	const char *needle = "\xe9";
	EXPECT_EQ(e_acute.find(needle), 3);
	EXPECT_EQ(e_acute.rfind(needle), 3);
	EXPECT_EQ(e_acute.count(needle), 1);
	EXPECT_TRUE(e_acute.ends_with(needle));
	EXPECT_TRUE(s8("\u00e9t\u00e9").begins_with(needle));
	EXPECT_EQ(e_acute.findn("\xc9"), 3);
}

TEST(StringSearch, FindAny) {
	const String text = "one, two; three";
	const Vector<String> keys = strings({ ";", "," });
	int key = -7;
	EXPECT_EQ(text.find_any(keys, 0, &key), 3);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(text.find_any(keys, 4, &key), 8);
	EXPECT_EQ(key, 0);
	key = -7;
	EXPECT_EQ(text.find_any(keys, 9, &key), -1);
	EXPECT_EQ(key, -7); // untouched when nothing matches
	EXPECT_EQ(text.find_any(keys, -1, &key), -1);
	EXPECT_EQ(text.find_any(Vector<String>(), 0, &key), -1);
	EXPECT_EQ(String().find_any(keys, 0, &key), -1);
	EXPECT_EQ(text.find_any(keys), 3);

	// An empty key matches at once.
	EXPECT_EQ(text.find_any(strings({ "two", "" }), 2, &key), 2);
	EXPECT_EQ(key, 1);
	// A key must fit before the end.
	EXPECT_EQ(String("ab").find_any(strings({ "bc" })), -1);
}

TEST(StringSearch, Count) {
	const struct {
		const char *text, *needle;
		int from, to;
		int count;
	} cases[] = {
		{ "aaaa", "aa", 0, 0, 2 },
		{ "aaaa", "a", 1, 3, 2 },
		{ "aaaa", "a", 3, 1, 0 },
		{ "aaaa", "a", -1, 0, 0 },
		{ "aaaa", "a", 0, -1, 0 },
		{ "aaaa", "a", 2, 0, 2 }, // to 0 is the end
		{ "aaaa", "", 0, 0, 0 },
		{ "a", "aa", 0, 0, 0 },
		{ "abcabc", "bc", 0, 6, 2 },
		{ "abcabc", "bc", 0, 5, 1 },
		{ "", "a", 0, 0, 0 },
	};
	for (const auto &c : cases) {
		const String text(c.text);
		EXPECT_EQ(text.count(c.needle, c.from, c.to), c.count) << c.text << " " << c.needle;
		EXPECT_EQ(text.count(String(c.needle), c.from, c.to), c.count) << c.text << " " << c.needle;
	}
	EXPECT_EQ(String("aAaA").countn("a"), 4);
	EXPECT_EQ(String("aAaA").countn(String("AA"), 1, 0), 1);
	EXPECT_EQ(String("aAaA").count("a"), 2);
}

TEST(StringSearch, PrefixSuffixAndWrapping) {
	const String abc = "abc";
	EXPECT_TRUE(abc.begins_with(""));
	EXPECT_TRUE(abc.begins_with(String()));
	EXPECT_FALSE(abc.begins_with((const char *)nullptr));
	EXPECT_FALSE(abc.ends_with((const char *)nullptr));
	EXPECT_TRUE(abc.begins_with("ab"));
	EXPECT_TRUE(abc.begins_with(String("abc")));
	EXPECT_FALSE(abc.begins_with("abcd"));
	EXPECT_TRUE(abc.ends_with("bc"));
	EXPECT_TRUE(abc.ends_with(String("")));
	EXPECT_FALSE(abc.ends_with(String("ab")));

	const String empty;
	EXPECT_TRUE(empty.ends_with(""));
	EXPECT_TRUE(empty.begins_with(""));
	EXPECT_FALSE(empty.ends_with("a"));
	EXPECT_FALSE(empty.begins_with(String("a")));

	EXPECT_TRUE(String("\"x\"").is_wrapped_in("\""));
	EXPECT_TRUE(String("\"").is_wrapped_in("\""));
	EXPECT_FALSE(String("\"x'").is_wrapped_in("\""));
}

TEST(StringSearch, Subsequence) {
	const struct {
		const char *a, *b;
		bool sub, subn;
	} cases[] = {
		{ "ac", "abc", true, true },
		{ "ca", "abc", false, false },
		{ "", "", true, true },
		{ "", "abc", true, true },
		{ "a", "", false, false },
		{ "abcd", "abc", false, false },
		{ "AC", "abc", false, true },
		{ "aa", "a", false, false },
		{ "aa", "aba", true, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.a).is_subsequence_of(c.b), c.sub) << c.a << " in " << c.b;
		EXPECT_EQ(String(c.a).is_subsequence_ofn(c.b), c.subn) << c.a << " in " << c.b;
	}
}

TEST(StringSearch, WildcardMatch) {
	const struct {
		const char *text, *pattern;
		bool match, matchn;
	} cases[] = {
		{ "a.txt", "*.txt", true, true },
		{ "a.txt", "?.txt", true, true },
		{ "a.txt", "a?txt", false, false }, // '?' refuses '.'
		{ "a.txt", "a*txt", true, true },	// '*' takes '.'
		{ "", "*", false, false },
		{ "abc", "", false, false },
		{ "abc", "A*", false, true },
		{ "abc", "*", true, true },
		{ "abc", "***", true, true },
		{ "abc", "ab", false, false },
		{ "abc", "abc*", true, true },
		{ "abc", "a*b*c", true, true },
		{ "abc", "a*c*b", false, false },
		{ "ab", "???", false, false },
		{ "aXbXc", "*X*X*", true, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).match(c.pattern), c.match) << c.text << " ~ " << c.pattern;
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn) << c.text << " ~ " << c.pattern;
	}
	EXPECT_TRUE(s8("ÿ.txt").matchn(s8("Ÿ*")));
}

TEST(StringSearch, WildcardMatchOnLongTextDoesNotRecursePerCodePoint) {
	// A star over a million code points must not take one stack frame each.
	const String text = String("a").repeat(1 << 20) + "b";
	EXPECT_TRUE(text.match("*b"));
	EXPECT_TRUE(text.match("a*"));
	EXPECT_FALSE(text.match("*c"));
}

TEST(StringSearch, SimilarityAndBigrams) {
	EXPECT_FLOAT_EQ(String("night").similarity("nacht"), 0.25f);
	EXPECT_FLOAT_EQ(String("a").similarity("a"), 1.0f);
	EXPECT_FLOAT_EQ(String().similarity(String()), 1.0f);
	EXPECT_FLOAT_EQ(String("a").similarity("b"), 0.0f);
	EXPECT_FLOAT_EQ(String("ab").similarity("a"), 0.0f);
	// Each pair of this counts once, a pair of the other may serve several.
	EXPECT_FLOAT_EQ(String("aaa").similarity("aa"), 2.0f * 2 / (2 + 1));

	EXPECT_EQ(u8(String("abc").bigrams()), (std::vector<std::string> { "ab", "bc" }));
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());
}

TEST(StringSearch, Slices) {
	const struct {
		const char *text, *splitter;
		int count;
		int slice;
		const char *piece;
	} cases[] = {
		{ "a,,b", ",", 3, 0, "a" },
		{ "a,,b", ",", 3, 1, "" },
		{ "a,,b", ",", 3, 2, "b" },
		{ "a,,b", ",", 3, 3, "" },
		{ "abc", ",", 1, 5, "abc" }, // no splitter: the whole text, any slice
		{ "abc", ",", 1, -1, "" },
		{ "", ",", 0, 0, "" },
		{ "abc", "", 0, 0, "" },
		{ "a::b::c", "::", 3, 1, "b" },
		{ "a::b::c", "::", 3, 2, "c" },
		{ "a,", ",", 2, 1, "" },
		{ ",", ",", 2, 0, "" },
	};
	for (const auto &c : cases) {
		const String text(c.text);
		EXPECT_EQ(text.get_slice_count(c.splitter), c.count) << c.text;
		EXPECT_EQ(text.get_slice_count(String(c.splitter)), c.count) << c.text;
		EXPECT_EQ(u8(text.get_slice(c.splitter, c.slice)), c.piece) << c.text << " " << c.slice;
		EXPECT_EQ(u8(text.get_slice(String(c.splitter), c.slice)), c.piece) << c.text << " " << c.slice;
	}
	EXPECT_EQ(String("abc").get_slice_count((const char *)nullptr), 0);
	EXPECT_TRUE(String("abc").get_slice((const char *)nullptr, 0).is_empty());
}

TEST(StringSearch, SlicesBySingleCodePoint) {
	const struct {
		const char *text;
		int slice;
		const char *piece;
	} cases[] = {
		{ "abc", 0, "abc" },
		{ "abc", 5, "" }, // unlike get_slice
		{ "abc", -1, "" },
		{ "a,,b", 1, "" },
		{ "a,,b", 2, "b" },
		{ "a,,b", 3, "" },
		{ "a,", 1, "" },
		{ "", 0, "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(String(c.text).get_slicec(',', c.slice)), c.piece) << c.text << " " << c.slice;
	}
}
