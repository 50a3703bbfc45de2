#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u32string u32(const String &p_str) {
	return std::u32string(p_str.get_data(), size_t(p_str.length()));
}

std::string bytes(const CharString &p_cs) {
	return std::string(p_cs.get_data(), size_t(p_cs.length()));
}

std::u16string units(const Char16String &p_cs) {
	return std::u16string(p_cs.get_data(), size_t(p_cs.length()));
}

std::vector<uint8_t> buffer(const Vector<uint8_t> &p_vec) {
	return std::vector<uint8_t>(p_vec.ptr(), p_vec.ptr() + p_vec.size());
}

// Report texts without the "Unicode parsing error..." heading, in order.
std::vector<std::string> unicode_reports(ErrorCapture &p_errors) {
	std::vector<std::string> out;
	const std::string critical = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
	const std::string plain = "Unicode parsing error: ";
	for (const std::string &l : p_errors.lines()) {
		if (l.rfind(critical, 0) == 0) {
			out.push_back("!" + l.substr(critical.size()));
		} else if (l.rfind(plain, 0) == 0) {
			out.push_back(l.substr(plain.size()));
		}
	}
	return out;
}

} // namespace

struct Utf8Case {
	std::string in;
	int len; // -2: the whole std::string; else passed as is
	std::u32string out;
	Error err;
	// One report per call: the first problem, and how many followed; "!"
	// marks the critical form.
	std::vector<std::string> reports;
};

TEST(StringEncoding, Utf8Decoding) {
	const Utf8Case cases[] = {
		{ "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", -2, U"A\u00e9\u20ac\U0001F600", OK, {} },
		{ "\xEF\xBB\xBF"
		  "A",
			-2, U"A", OK, {} },
		{ "\xEF\xBB\xBF"
		  "A",
			-1, U"A", OK, {} },
		{ "A\xEF\xBB\xBF", -2, U"A\uFEFF", OK, {} },
		{ "\xC0\x80", -2, U"\uFFFD\uFFFD", ERR_INVALID_DATA, { "Overlong encoding (c0 80) (and 1 more)" } },
		{ "\xE2\x82", -2, U"\uFFFD\uFFFD", ERR_INVALID_DATA, { "!Missing e2 82 UTF-8 continuation byte (and 1 more)" } },
		{ "\xE2\x28\xA1", -2, U"\uFFFD(\uFFFD", ERR_INVALID_DATA, { "Byte 28 is not a correct continuation byte after e2 (and 1 more)" } },
		{ "\xED\xA0\x80", -2, U"\uFFFD\uFFFD\uFFFD", ERR_INVALID_DATA, { "Byte a0 is not a correct continuation byte after ed (and 2 more)" } },
		{ "\xF4\x90\x80\x80", -2, U"\uFFFD\uFFFD\uFFFD\uFFFD", ERR_INVALID_DATA, { "Byte 90 is not a correct continuation byte after f4 (and 3 more)" } },
		{ "\xF5\x80\x80\x80", -2, U"\uFFFD\uFFFD\uFFFD\uFFFD", ERR_INVALID_DATA, { "!Invalid unicode codepoint (1310720) (and 3 more)" } },
		{ "a\xC3", -2, U"a\uFFFD", ERR_INVALID_DATA, { "!Missing c3 UTF-8 continuation byte" } },
		{ "\xF0\x9F\x98", -2, U"\uFFFD\uFFFD\uFFFD", ERR_INVALID_DATA, { "!Missing f0 9f 98 UTF-8 continuation byte (and 2 more)" } },
		{ "\xF0\x9F\x41\x41", -2, U"\uFFFDAA", ERR_INVALID_DATA, { "Byte 41 is not a correct continuation byte after f0 9f" } },
		{ "\xF8", -2, U"\uFFFD", ERR_INVALID_DATA, { "!Invalid UTF-8 leading byte (f8)" } },
		{ "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", -2, U"\uFFFF\U0010FFFF", OK, {} },
		// p_len stops before the end of the buffer.
		{ "abcdef", 3, U"abc", OK, {} },
	};
	for (const Utf8Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.in));
		ErrorCapture errors;
		String s;
		const Error err = s.append_utf8(c.in.data(), c.len == -2 ? int(c.in.size()) : c.len);
		EXPECT_EQ(u32(s), c.out);
		EXPECT_EQ(err, c.err);
		EXPECT_EQ(unicode_reports(errors), c.reports);
		EXPECT_EQ(s.size(), int64_t(c.out.size()) + 1); // sized exactly
	}
}

TEST(StringEncoding, Utf8NulInsideGivenLengthIsReportedNotDropped) {
	// A NUL inside the counted bytes used to end decoding and report success,
	// losing everything after it.
	ErrorCapture errors;
	String s;
	const char data[] = { '\xE2', '\x82', '\xAC', 0, 'A' };
	EXPECT_EQ(s.append_utf8(data, 5), ERR_INVALID_DATA);
	EXPECT_EQ(u32(s), U"\u20ac\uFFFDA");
	EXPECT_EQ(unicode_reports(errors), std::vector<std::string> { "!Unexpected NUL character" });

	// Without a length the NUL is the end of the text, as for any C string.
	String t;
	EXPECT_EQ(t.append_utf8(data), OK);
	EXPECT_EQ(u32(t), U"\u20ac");
}

TEST(StringEncoding, Utf8JunkIsReportedOncePerCall) {
	// A megabyte of bytes that are never valid UTF-8: every byte is replaced
	// as before, but one report tells the first problem and the count.
	const std::string junk(1 << 20, '\xFF');
	ErrorCapture errors;
	String s;
	EXPECT_EQ(s.append_utf8(junk.data(), int(junk.size())), ERR_INVALID_DATA);
	EXPECT_EQ(s.length(), 1 << 20);
	EXPECT_EQ(s[0], U'\uFFFD');
	EXPECT_EQ(s[(1 << 20) - 1], U'\uFFFD');
	EXPECT_EQ(unicode_reports(errors), std::vector<std::string> { "!Invalid UTF-8 leading byte (ff) (and 1048575 more)" });
}

TEST(StringEncoding, Utf8AppendsAfterExistingText) {
	String s = "ab";
	String shared = s;
	EXPECT_EQ(s.append_utf8("\xC3\xA9"), OK);
	EXPECT_EQ(s, U"ab\u00e9");
	EXPECT_EQ(shared, "ab");
	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_utf8("", 0), OK);
	EXPECT_EQ(s, U"ab\u00e9");
}

struct Utf16Case {
	std::u16string in;
	bool little;
	std::u32string out;
	Error err;
	std::vector<std::string> reports;
};

TEST(StringEncoding, Utf16Decoding) {
	const Utf16Case cases[] = {
		{ u"\xD83D\xDE00", true, U"\U0001F600", OK, {} },
		{ u"A\u00e9", true, U"A\u00e9", OK, {} },
		// Lone surrogates are reported and replaced, never stored.
		{ u"\xDE00", true, U"\uFFFD", ERR_PARSE_ERROR, { "!Unpaired trail surrogate (0 [lead?] de00)" } },
		{ u"\xD83D", true, U"\uFFFD", ERR_PARSE_ERROR, { "!Unpaired lead surrogate (d83d [eol])" } },
		{ u"\xD83D\x0041", true, U"\uFFFDA", ERR_PARSE_ERROR, { "!Unpaired lead surrogate (d83d [trail?] 41)" } },
		{ u"\xD83D\xD83D\xDE00", true, U"\uFFFD\U0001F600", ERR_PARSE_ERROR, { "!Unpaired lead surrogate (d83d [trail?] d83d)" } },
		// Byte-order marks: the mark is never part of the text.
		{ u"\xFEFF\x0041", true, U"A", OK, {} },
		{ u"\xFFFE\x4100\x4200", true, U"AB", OK, {} },
		{ u"\xFEFF\x0041", false, U"A", OK, {} },
		// Big-endian default without a mark.
		{ u"\x4100\x3DD8\x00DE", false, U"A\U0001F600", OK, {} },
	};
	for (const Utf16Case &c : cases) {
		ErrorCapture errors;
		String s;
		const Error err = s.append_utf16(c.in.data(), int(c.in.size()), c.little);
		EXPECT_EQ(u32(s), c.out);
		EXPECT_EQ(err, c.err);
		EXPECT_EQ(unicode_reports(errors), c.reports);
		// The 0-terminated form agrees.
		String t;
		EXPECT_EQ(t.append_utf16(c.in.c_str(), -1, c.little), c.err);
		EXPECT_EQ(u32(t), c.out);
	}
}

TEST(StringEncoding, Utf16NulInsideGivenLengthIsReportedNotDropped) {
	ErrorCapture errors;
	String s;
	const char16_t data[] = { u'a', 0, u'b', 0xD83D, 0 };
	EXPECT_EQ(s.append_utf16(data, 5), ERR_PARSE_ERROR);
	EXPECT_EQ(u32(s), U"a\uFFFDb\uFFFD\uFFFD");
	EXPECT_EQ(unicode_reports(errors), (std::vector<std::string> { "!Unexpected NUL character", "!Unpaired lead surrogate (d83d [trail?] 0)", "!Unexpected NUL character" }));
	String t;
	EXPECT_EQ(t.append_utf16(data), OK);
	EXPECT_EQ(t, "a");
}

TEST(StringEncoding, Utf16EmptyInputLeavesTextUnchanged) {
	String s = "keep";
	EXPECT_EQ(s.append_utf16(u"x", 0), OK);
	EXPECT_EQ(s.append_utf16(u"\xFEFF", 1), OK);
	EXPECT_EQ(s.append_utf16(u""), OK);
	EXPECT_EQ(s, "keep");
	EXPECT_EQ(s.append_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s, "keep");
}

TEST(StringEncoding, Utf32AndAsciiAndLatin1Decoding) {
	{
		ErrorCapture errors;
		String s;
		const char32_t cps[] = { 0x41, 0, 0x110000, 0xDC00 };
		EXPECT_EQ(s.append_utf32(Span<char32_t>(cps, 4)), ERR_PARSE_ERROR);
		EXPECT_EQ(u32(s), U"A\uFFFD\uFFFD\uFFFD");
		EXPECT_EQ(unicode_reports(errors), (std::vector<std::string> { "!Unexpected NUL character", "!Invalid unicode codepoint (110000)", "!Unpaired surrogate (dc00)" }));
	}
	{
		ErrorCapture errors;
		String s;
		EXPECT_EQ(s.append_ascii(Span<char>("A\x80", 2)), ERR_INVALID_DATA);
		EXPECT_EQ(u32(s), U"A\uFFFD");
		EXPECT_EQ(unicode_reports(errors), std::vector<std::string> { "!Invalid ASCII codepoint (80)" });
	}
	{
		ErrorCapture errors;
		String s;
		EXPECT_EQ(s.append_ascii(Span<char>("A\0", 2)), OK);
		EXPECT_EQ(u32(s), U"A\uFFFD");
		EXPECT_EQ(unicode_reports(errors), std::vector<std::string> { "!Unexpected NUL character" });
	}
	String s;
	s.append_latin1(Span<char>("\xff\x80", 2));
	EXPECT_EQ(u32(s), U"\u00ff\u0080");
	String e;
	e.append_latin1(Span<char>());
	EXPECT_EQ(e.size(), 0);
}

TEST(StringEncoding, Utf8Encoding) {
	Vector<uint8_t> map;
	const String s = U"a\u00e9\u20ac\U0001F600";
	EXPECT_EQ(bytes(s.utf8(&map)), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
	EXPECT_EQ(buffer(map), (std::vector<uint8_t> { 1, 2, 3, 4 }));
	EXPECT_EQ(bytes(String(U"\U0010FFFF").utf8()), "\xF4\x8F\xBF\xBF");
	EXPECT_EQ(String().utf8().size(), 0);
	Vector<uint8_t> untouched;
	untouched.push_back(7);
	String().utf8(&untouched);
	EXPECT_EQ(untouched.size(), 1);
}

TEST(StringEncoding, Utf8EncodingNeverEmitsInvalidUtf8) {
	// Code points that are not Unicode scalar values (they can only get in
	// through raw writes) come out as U+FFFD with a report.
	struct Case {
		char32_t cp;
		const char *report;
	};
	const Case cases[] = {
		{ 0xD800, "!Unpaired surrogate (d800)" },
		{ 0x110000, "!Invalid unicode codepoint (110000), cannot represent as UTF-8" },
		{ 0x3FFFFFF, "!Invalid unicode codepoint (3ffffff), cannot represent as UTF-8" },
		{ 0x80000000, "!Invalid unicode codepoint (80000000), cannot represent as UTF-8" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		String s = "ab";
		s.set(1, c.cp);
		Vector<uint8_t> map;
		EXPECT_EQ(bytes(s.utf8(&map)), "a\xEF\xBF\xBD");
		EXPECT_EQ(buffer(map), (std::vector<uint8_t> { 1, 3 }));
		EXPECT_EQ(unicode_reports(errors), std::vector<std::string> { c.report });
		// And the result decodes cleanly.
		String back;
		EXPECT_EQ(back.append_utf8(s.utf8().get_data()), OK);
	}
}

TEST(StringEncoding, Utf16Encoding) {
	EXPECT_EQ(units(String(U"A\U0001F600").utf16()), u"A\xD83D\xDE00");
	ErrorCapture errors;
	String s = "ab";
	s.set(0, 0x110000);
	s.set(1, 0xDC00);
	EXPECT_EQ(units(s.utf16()), u"\xFFFD\xFFFD");
	EXPECT_EQ(unicode_reports(errors), (std::vector<std::string> { "!Invalid unicode codepoint (110000), cannot represent as UTF-16", "!Unpaired surrogate (dc00)" }));
}

TEST(StringEncoding, AsciiAndLatin1Encoding) {
	const String s = U"a\u00e9\u20ac";
	{
		ErrorCapture errors;
		EXPECT_EQ(bytes(s.ascii()), "a  ");
		EXPECT_EQ(unicode_reports(errors), (std::vector<std::string> { "Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1", "Invalid unicode codepoint (20ac), cannot represent as ASCII/Latin-1" }));
	}
	ErrorCapture errors;
	EXPECT_EQ(bytes(s.latin1()), "a\xE9 ");
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(StringEncoding, ByteBuffers) {
	const String s = U"A\u00e9";
	EXPECT_EQ(buffer(s.to_utf8_buffer()), (std::vector<uint8_t> { 0x41, 0xC3, 0xA9 }));
	EXPECT_EQ(buffer(String("AB").to_ascii_buffer()), (std::vector<uint8_t> { 0x41, 0x42 }));
	EXPECT_EQ(buffer(s.to_utf16_buffer()), (std::vector<uint8_t> { 0x41, 0, 0xE9, 0 }));
	EXPECT_EQ(buffer(s.to_wchar_buffer()), buffer(s.to_utf16_buffer()));
	EXPECT_EQ(buffer(s.to_utf32_buffer()), (std::vector<uint8_t> { 0x41, 0, 0, 0, 0xE9, 0, 0, 0 }));
	EXPECT_TRUE(String().to_utf8_buffer().is_empty());
}

TEST(StringEncoding, RoundTripsThroughEveryEncoding) {
	const String s = U"plain \u00e9\u00ff \u20ac\uFFFF \U0001F600\U0010FFFF";
	String a, b;
	EXPECT_EQ(a.append_utf8(s.utf8().get_data()), OK);
	EXPECT_EQ(b.append_utf16(s.utf16().get_data()), OK);
	EXPECT_EQ(a, s);
	EXPECT_EQ(b, s);
}

TEST(StringEncoding, CharacterClasses) {
	EXPECT_FALSE(is_symbol('_'));
	EXPECT_TRUE(is_symbol(' '));
	EXPECT_TRUE(is_symbol('\t'));
	EXPECT_TRUE(is_symbol('!'));
	EXPECT_TRUE(is_symbol('~'));
	EXPECT_FALSE(is_symbol('a'));
	EXPECT_FALSE(is_symbol('5'));
	EXPECT_FALSE(is_symbol(0xA1));
	EXPECT_TRUE(is_hex_digit('F') && is_hex_digit('a') && is_hex_digit('9'));
	EXPECT_FALSE(is_hex_digit('g'));
	EXPECT_TRUE(is_binary_digit('1') && !is_binary_digit('2'));
	EXPECT_TRUE(is_digit('0') && !is_digit('a'));
}
