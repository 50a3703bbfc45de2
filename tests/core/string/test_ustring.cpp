#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::u32string u32(const String &p_str) {
	return std::u32string(p_str.get_data(), size_t(p_str.length()));
}

// A String whose buffer holds only the terminator (size 1).
String terminator_only() {
	String s;
	s.resize(1);
	s.ptrw()[0] = 0;
	return s;
}

} // namespace

TEST(String, BuildsFromLatin1AndReadsBack) {
	String s = "h\xe9llo";
	EXPECT_EQ(s.length(), 5);
	EXPECT_EQ(s.size(), 6);
	EXPECT_EQ(s[1], U'\u00e9');
	EXPECT_EQ(s[5], 0u);
	EXPECT_EQ(u32(s), U"h\u00e9llo");
}

TEST(String, EmptyFormsBehaveAlike) {
	const String none;
	const String from_c("");
	const String term = terminator_only();
	for (const String *s : { &none, &from_c, &term }) {
		EXPECT_TRUE(s->is_empty());
		EXPECT_EQ(s->length(), 0);
		EXPECT_EQ(s->hash(), 5381u);
		EXPECT_EQ(s->hash64(), 5381u);
		EXPECT_TRUE(*s < String("a"));
		EXPECT_FALSE(String("a") < *s);
		EXPECT_TRUE(*s == none);
		EXPECT_TRUE(*s == "");
		EXPECT_EQ(s->get_data()[0], 0u);
		EXPECT_TRUE(s->substr(0).is_empty());
		EXPECT_TRUE(s->reverse().is_empty());
		EXPECT_TRUE(s->repeat(3).is_empty());
		EXPECT_EQ(*s + "x", "x");
		EXPECT_EQ(s->insert(0, "ab"), "ab");
	}
	EXPECT_EQ(none.size(), 0);
	EXPECT_EQ(none.ptr(), nullptr);
	EXPECT_EQ(String((const char *)nullptr), none);
	EXPECT_EQ(String((const char32_t *)nullptr), none);
}

TEST(String, CopiesShareAndWritesDoNotLeak) {
	String a = "abc";
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b.set(0, 'x');
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a, "abc");
	EXPECT_EQ(b, "xbc");
	String c = a;
	c += "d";
	EXPECT_EQ(a, "abc");
	EXPECT_EQ(c, "abcd");
}

TEST(String, AppendToEmptySharesTheOtherBuffer) {
	String a = "abc";
	String e;
	e += a;
	EXPECT_EQ(e.ptr(), a.ptr());
	e += a; // now a real append, must not touch a
	EXPECT_EQ(e, "abcabc");
	EXPECT_EQ(a, "abc");
}

TEST(String, AppendToItself) {
	String a = "ab";
	a += a;
	EXPECT_EQ(a, "abab");
	a = a + a;
	EXPECT_EQ(a, "abababab");
}

TEST(String, ConcatenationForms) {
	const String s = "ab";
	EXPECT_EQ(s + "cd", "abcd");
	EXPECT_EQ("cd" + s, "cdab");
	EXPECT_EQ(s + U'\u20ac', U"ab\u20ac");
	EXPECT_EQ(U'x' + s, "xab");
	EXPECT_EQ(s + U"\U0001F600", U"ab\U0001F600");
	EXPECT_EQ(s + u"\u00e9", U"ab\u00e9");
	EXPECT_EQ(u"\U0001F600" + s, U"\U0001F600ab");
	String t = s;
	t += (const char *)nullptr;
	EXPECT_EQ(t, "ab");
}

TEST(String, SingleCodePointAppendValidates) {
	struct Case {
		char32_t in;
		char32_t stored;
		const char *report;
	};
	const Case cases[] = {
		{ U'a', U'a', nullptr },
		{ 0, 0xFFFD, "Unexpected NUL character" },
		{ 0xD800, 0xFFFD, "Unpaired surrogate (d800)" },
		{ 0x110000, 0xFFFD, "Invalid unicode codepoint (110000)" },
		{ 0x10FFFF, 0x10FFFF, nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		String s = "x";
		s += c.in;
		ASSERT_EQ(s.length(), 2);
		EXPECT_EQ(s[1], c.stored);
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.report;
		} else {
			EXPECT_TRUE(errors.lines().empty());
		}
	}
}

TEST(String, EqualityAgainstEveryForm) {
	const String e = U"\u00e9";
	EXPECT_TRUE(e == "\xe9");
	EXPECT_TRUE("\xe9" == e);
	EXPECT_FALSE(e != "\xe9");
	EXPECT_FALSE(e == "\xea");
	EXPECT_TRUE(e == U"\u00e9");
	EXPECT_TRUE(U"\u00e9" == e);
	EXPECT_TRUE(e == u"\u00e9");
	EXPECT_TRUE(u"\u00e9" == e);
	EXPECT_FALSE(e == "\xe9x");
	const char32_t cps[] = { U'a', U'b' };
	EXPECT_TRUE(String("ab") == Span<char32_t>(cps, 2));
	EXPECT_FALSE(String("abc") == Span<char32_t>(cps, 2));
	EXPECT_NE(String("ab"), String("ba"));
}

TEST(String, CodePointOrder) {
	struct Case {
		const char32_t *a;
		const char32_t *b;
		bool less;
	};
	const Case cases[] = {
		{ U"abc", U"abd", true },
		{ U"ab", U"abc", true },
		{ U"abc", U"ab", false },
		{ U"abc", U"abc", false },
		{ U"", U"a", true },
		{ U"a", U"", false },
		{ U"\U0001F600", U"\uFFFF", false }, // unsigned code-point order, not UTF-16 order
		{ U"Z", U"a", true },
	};
	for (const Case &c : cases) {
		const String a = c.a, b = c.b;
		EXPECT_EQ(a < b, c.less);
		EXPECT_EQ(a < c.b, c.less);
		EXPECT_EQ(b > a, c.less);
		EXPECT_EQ(a >= b, !c.less);
		EXPECT_EQ(b <= a, !c.less);
	}
	EXPECT_TRUE(String("abc") <= String("abc"));
	EXPECT_TRUE(String("abc") >= String("abc"));
	// Against Latin-1 C strings, bytes are unsigned.
	const String e = U"\u00e9";
	EXPECT_FALSE(e < "\xe9");
	EXPECT_TRUE(e < "\xea");
	EXPECT_TRUE(String("a") < "\xe9");
	EXPECT_TRUE(String("a") < u"b");
	// The same order with the C string on the left.
	EXPECT_TRUE("\xe9" < String(U"\u00ea"));
	EXPECT_FALSE("\xe9" < e);
	EXPECT_TRUE("" < String("a"));
	EXPECT_FALSE("a" < String());
	EXPECT_TRUE(U"ab" < String("abc"));
	EXPECT_FALSE(U"abc" < String("ab"));
	EXPECT_TRUE(u"\U0001F600" < String(U"\U0001F601"));
}

TEST(String, HashIsDjb2) {
	// 5381 * 33 + 'a' = 177670, then * 33 + 'b' = 5863208.
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String("ab").hash(), 5863208u);
	EXPECT_EQ(String::hash("ab"), 5863208u);
	EXPECT_EQ(String::hash("abc", 2), 5863208u);
	EXPECT_EQ(String::hash("abc", 0), 5381u);
	EXPECT_EQ(String::hash("abc", -3), 5381u);
	EXPECT_EQ(String::hash(u"ab"), 5863208u);
	EXPECT_EQ(String::hash(U"ab"), 5863208u);
	EXPECT_EQ(String::hash(U"abc", 2), 5863208u);
	// Bytes are unsigned; code points above 0xFFFF are taken whole.
	EXPECT_EQ(String::hash("\xff"), 5381u * 33 + 255);
	EXPECT_EQ(String(U"\U0001F600").hash(), 5381u * 33 + 0x1F600);
	// The 32-bit form wraps, the 64-bit form does not (at this length).
	const String long_text = "abcdefgh";
	uint64_t h = 5381;
	for (char c : std::string("abcdefgh")) {
		h = h * 33 + uint8_t(c);
	}
	EXPECT_EQ(long_text.hash64(), h);
	EXPECT_EQ(long_text.hash(), uint32_t(h));
}

TEST(String, UnicodeAtReportsBadIndex) {
	const String s = "abc";
	EXPECT_EQ(s.unicode_at(2), U'c');
	for (int idx : { 3, -1 }) {
		ErrorCapture errors;
		EXPECT_EQ(s.unicode_at(idx), 0u);
		EXPECT_TRUE(errors.contains("Index p_idx = " + std::to_string(idx) + " is out of bounds (length() = 3)."));
		EXPECT_TRUE(errors.contains("unicode_at (core/string/ustring"));
	}
}

TEST(String, Substr) {
	const String s = "hello";
	EXPECT_EQ(s.substr(1), "ello");
	EXPECT_EQ(s.substr(1, 100), "ello");
	EXPECT_EQ(s.substr(1, 2), "el");
	EXPECT_TRUE(s.substr(5).is_empty());
	EXPECT_TRUE(s.substr(-1).is_empty());
	EXPECT_TRUE(s.substr(1, 0).is_empty());
	EXPECT_TRUE(s.substr(1, -2).is_empty());
	EXPECT_EQ(s.substr(0).ptr(), s.ptr());
	EXPECT_EQ(s.substr(0, 99).ptr(), s.ptr());
}

TEST(String, LeftAndRight) {
	const String s = "hello";
	EXPECT_EQ(s.left(2), "he");
	EXPECT_EQ(s.left(-2), "hel");
	EXPECT_TRUE(s.left(-9).is_empty());
	EXPECT_TRUE(s.left(0).is_empty());
	EXPECT_EQ(s.left(9).ptr(), s.ptr());
	EXPECT_EQ(s.right(2), "lo");
	EXPECT_EQ(s.right(-1), "ello");
	EXPECT_TRUE(s.right(-5).is_empty());
	EXPECT_TRUE(s.right(0).is_empty());
	EXPECT_EQ(s.right(5).ptr(), s.ptr());
}

TEST(String, Insert) {
	const String s = "abc";
	EXPECT_EQ(s.insert(99, "x"), "abcx");
	EXPECT_EQ(s.insert(-1, "x"), "abc");
	EXPECT_EQ(s.insert(0, "x"), "xabc");
	EXPECT_EQ(s.insert(1, "xy"), "axybc");
	EXPECT_EQ(s.insert(1, ""), "abc");
	EXPECT_EQ(String().insert(3, "x"), "x");
}

TEST(String, Erase) {
	const String s = "hello";
	EXPECT_EQ(s.erase(1, 2), "hlo");
	EXPECT_EQ(s.erase(0), "ello");
	EXPECT_EQ(s.erase(4, 100), "hell");
	EXPECT_EQ(s.erase(1, 0), "hello");
	EXPECT_EQ(s.erase(9), "hello");
	// A count that would overflow int still erases to the end.
	EXPECT_EQ(s.erase(2, INT32_MAX), "he");
	{
		ErrorCapture errors;
		EXPECT_TRUE(s.erase(-1).is_empty());
		EXPECT_TRUE(errors.contains("Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero."));
	}
	{
		ErrorCapture errors;
		EXPECT_TRUE(s.erase(1, -3).is_empty());
		EXPECT_TRUE(errors.contains("Invalid character count for `String.erase()`: -3. Character count must be positive or zero."));
	}
}

TEST(String, Repeat) {
	const String s = "ab";
	EXPECT_EQ(s.repeat(3), "ababab");
	EXPECT_TRUE(s.repeat(0).is_empty());
	EXPECT_EQ(s.repeat(1).ptr(), s.ptr());
	// Counts around the doubling steps.
	for (int n : { 2, 4, 5, 7, 8, 9, 33 }) {
		std::u32string expected;
		for (int i = 0; i < n; i++) {
			expected += U"ab";
		}
		EXPECT_EQ(u32(s.repeat(n)), expected) << n;
	}
	EXPECT_EQ(s, "ab");
	ErrorCapture errors;
	EXPECT_TRUE(s.repeat(-1).is_empty());
	EXPECT_TRUE(errors.contains("repeat (core/string/ustring"));
	EXPECT_TRUE(errors.contains("Parameter count should be a positive number."));
}

TEST(String, RepeatBeyondTheLengthLimitIsRefused) {
	// 2 * INT32_MAX code points cannot be indexed by the 32-bit positions;
	// refused before any allocation instead of overrunning the buffer.
	ErrorCapture errors;
	EXPECT_TRUE(String("ab").repeat(INT32_MAX).is_empty());
	EXPECT_TRUE(errors.contains("Text too long for a String."));
}

TEST(String, Reverse) {
	EXPECT_EQ(String("abc").reverse(), "cba");
	EXPECT_EQ(String(U"a\U0001F600").reverse(), U"\U0001F600a");
	const String one = "x";
	EXPECT_EQ(one.reverse().ptr(), one.ptr());
}

TEST(String, AssignFromCString) {
	String s = "long text";
	String keep = s;
	s = "ab";
	EXPECT_EQ(s, "ab");
	EXPECT_EQ(keep, "long text");
	s = (const char *)nullptr;
	EXPECT_TRUE(s.is_empty());
}

TEST(String, CStringWithNulInCountedSpanStoresReplacement) {
	ErrorCapture errors;
	String s;
	const char bytes[] = { 'a', 0, 'b' };
	s.append_latin1(Span<char>(bytes, 3));
	EXPECT_EQ(s, U"a\uFFFDb");
	EXPECT_TRUE(errors.contains("Unexpected NUL character"));
}

TEST(String, CharStringCopyFrom) {
	CharString cs;
	cs.copy_from("abc");
	EXPECT_EQ(cs.length(), 3);
	EXPECT_STREQ(cs.get_data(), "abc");
	CharString shared = cs;
	shared.copy_from("xy");
	EXPECT_STREQ(cs.get_data(), "abc");
	cs.copy_from(nullptr);
	EXPECT_EQ(cs.size(), 0);
	EXPECT_STREQ(cs.get_data(), "");
	cs.copy_from("");
	EXPECT_EQ(cs.size(), 0);
}

TEST(String, WorksAsHashMapKey) {
	HashMap<String, int> map;
	map.insert("one", 1);
	map.insert(U"\u00e9t\u00e9", 2);
	map.insert(String("one"), 3); // replaces
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map[String("one")], 3);
	EXPECT_EQ(map[String(U"\u00e9t\u00e9")], 2);
	EXPECT_FALSE(map.has(String("two")));
	EXPECT_EQ(HashMapDefaultHasher::hash(String("ab")), String("ab").hash());
	// Byte strings hash with the xor form of djb2.
	EXPECT_EQ(HashMapDefaultHasher::hash(CharString("a")), 177604u);
	EXPECT_TRUE(CharString("ab") == CharString("ab"));
	EXPECT_TRUE(CharString("ab") != CharString("abc"));
	EXPECT_TRUE(CharString() == CharString(""));
}

TEST(String, ErrorReportsTakeStringTexts) {
	ErrorCapture errors;
	ERR_PRINT(String(U"caf\u00e9 failed"));
	_err_print_error("f", "x.cpp", 1, "code", String(U"msg \u20ac"));
	_err_print_index_error("f", "x.cpp", 1, 5, 3, "i", "n", String(U"idx \u00e9"));
	_err_print_error_message_only(String(U"only \u00e9"));
	EXPECT_TRUE(errors.contains("ERROR: caf\xC3\xA9 failed"));
	EXPECT_TRUE(errors.contains("ERROR: msg \xE2\x82\xAC"));
	EXPECT_TRUE(errors.contains("ERROR: idx \xC3\xA9"));
	EXPECT_TRUE(errors.contains("ERROR: only \xC3\xA9"));
}

TEST(StringThreads, SharedBufferCopiedAndDroppedOnManyThreads) {
	const String base = "shared text";
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&base, t]() {
			for (int i = 0; i < 2000; i++) {
				String copy = base;
				if (i % 3 == 0) {
					copy += String::num_int64(t);
				}
				EXPECT_TRUE(copy.left(6) == "shared");
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(base, "shared text");
}
