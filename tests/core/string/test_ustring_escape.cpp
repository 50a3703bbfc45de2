#include "tests/core/string/string_expect.h"

#include <gtest/gtest.h>

using namespace string_expect;

TEST(StringEscape, CEscapeRoundTrip) {
	EXPECT_EQ(u8(String("\\\n\"").c_escape()), "\\\\\\n\\\"");
	EXPECT_EQ(u8(String("\a\b\f\n\r\t\v'\"").c_escape()), "\\a\\b\\f\\n\\r\\t\\v\\'\\\"");
	EXPECT_EQ(u8(String("\\a\\b\\f\\n\\r\\t\\v\\'\\\"\\\\").c_unescape()), "\a\b\f\n\r\t\v'\"\\");

	// Every text comes back from its escaped form, also a backslash followed
	// by an escape letter.
	const char *texts[] = { "\\n", "\\\\n", "a\\tb", "\\", "x\\", "\\\"", "plain", "", "\\q" };
	for (const char *t : texts) {
		EXPECT_EQ(u8(String(t).c_escape().c_unescape()), t) << t;
	}
	// An escaped backslash is not the start of another escape.
	EXPECT_EQ(u8(String("\\\\n").c_unescape()), "\\n");
	// Unknown escapes and a trailing backslash stay as they are.
	EXPECT_EQ(u8(String("\\q\\").c_unescape()), "\\q\\");
	const String plain = "abc";
	EXPECT_EQ(plain.c_unescape().ptr(), plain.ptr());

	EXPECT_EQ(u8(String("a\\\"\n").c_escape_quotes()), "a\\\\\\\"\n");
}

TEST(StringEscape, JsonAndXml) {
	EXPECT_EQ(u8(String("\t").json_escape()), "\\t");
	EXPECT_EQ(u8(String("\x01").json_escape()), "\x01");
	EXPECT_EQ(u8(String("/").json_escape()), "/");
	EXPECT_EQ(u8(String("\\\"\b\f\n\r\v").json_escape()), "\\\\\\\"\\b\\f\\n\\r\\v");

	EXPECT_EQ(u8(String("a<b & c").xml_escape(false)), "a&lt;b &amp; c");
	EXPECT_EQ(u8(String("it's \"x\" > y").xml_escape(false)), "it's \"x\" &gt; y");
	EXPECT_EQ(u8(String("it's \"x\"").xml_escape(true)), "it&apos;s &quot;x&quot;");
	EXPECT_EQ(u8(String("&lt;").xml_escape()), "&amp;lt;");
}

TEST(StringEscape, XmlUnescape) {
	const struct {
		const char *in, *out;
	} cases[] = {
		{ "&#65;", "A" },
		{ "&#x41;", "A" },
		{ "&#xe9;", "\xc3\xa9" },
		{ "&#x1F600;", "\xf0\x9f\x98\x80" },
		{ "&#0;", "&#0;" },
		{ "&#x;", "&#x;" },
		{ "&#;", "&#;" },
		{ "&#65", "&#65" },
		{ "&#6a;", "&#6a;" },
		{ "&lt;&gt;&amp;", "<>&" },
		{ "&quot;&apos;", "\"'" },
		{ "&LT;", "&LT;" },
		{ "&amp;lt;", "&lt;" },
		{ "a & b", "a & b" },
		{ "&", "&" },
		{ "&gt", "&gt" },
		{ "", "" },
		{ "x&#x41;y&#66;z", "xAyBz" },
		// Values that are no Unicode scalar value stay as text.
		{ "&#xD800;", "&#xD800;" },
		{ "&#x110000;", "&#x110000;" },
		{ "&#4294967295;", "&#4294967295;" },
		{ "&#4294967296;", "&#4294967296;" },
		{ "&#x123456789;", "&#x123456789;" },
		{ "&#1114111;", "\xf4\x8f\xbf\xbf" },
	};
	for (const auto &c : cases) {
		const String out = String(c.in).xml_unescape();
		EXPECT_EQ(u8(out), c.out) << c.in;
		EXPECT_TRUE(out.is_valid_string()) << c.in;
	}
}

TEST(StringEscape, Uri) {
	EXPECT_EQ(u8(s8("a b/é").uri_encode()), "a%20b%2F%C3%A9");
	EXPECT_EQ(u8(String("Az09-._~").uri_encode()), "Az09-._~");
	EXPECT_EQ(u8(String("a%20b%2F%C3%A9").uri_decode()), "a b/é");
	EXPECT_EQ(u8(String("a+b").uri_decode()), "a b");
	EXPECT_EQ(u8(String("a+b").uri_file_decode()), "a+b");
	EXPECT_EQ(u8(String("%2f").uri_decode()), "/");
	EXPECT_EQ(u8(String("%G1").uri_decode()), "%G1");
	EXPECT_EQ(u8(String("x%4").uri_decode()), "x%4");
	EXPECT_EQ(u8(String("%").uri_decode()), "%");
	EXPECT_EQ(u8(String("%41%").uri_decode()), "A%");
	EXPECT_EQ(u8(String().uri_decode()), "");
	const String round = s8("𐐀 ü+%");
	EXPECT_EQ(round.uri_encode().uri_decode(), round);
}

TEST(StringEscape, QuotePropertyName) {
	const struct {
		const char *in, *out;
	} cases[] = {
		{ "abc", "abc" },
		{ "a/b:c", "a/b:c" },
		{ "a b", "\"a b\"" },
		{ "a=b", "\"a=b\"" },
		{ "a;b", "\"a;b\"" },
		{ "a[0]", "\"a[0]\"" },
		{ "a\"b", "\"a\\\"b\"" },
		{ "a\\b", "a\\b" },
		{ "a\\ b", "\"a\\\\ b\"" },
		{ "\xe9", "\"\xc3\xa9\"" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(String(c.in).quote_property_name()), c.out) << c.in;
	}
}

TEST(StringEscape, Identifiers) {
	const struct {
		const char *in; // UTF-8
		bool ascii, unicode;
		const char *ascii_fixed, *unicode_fixed;
	} cases[] = {
		{ "_a1", true, true, "_a1", "_a1" },
		{ "1a", false, false, "_1a", "_1a" },
		{ "", false, false, "_", "_" },
		{ "a-b", false, false, "a_b", "a_b" },
		{ "1a-b", false, false, "_1a_b", "_1a_b" },
		{ "é", false, true, "_", "é" },
		{ "a·b", false, true, "a_b", "a·b" },
		{ "·a", false, false, "_a", "_·a" },
		{ "𐐀x", false, true, "_x", "𐐀x" },
	};
	for (const auto &c : cases) {
		const String in = s8(c.in);
		EXPECT_EQ(in.is_valid_ascii_identifier(), c.ascii) << c.in;
		EXPECT_EQ(in.is_valid_identifier(), c.ascii) << c.in;
		EXPECT_EQ(in.is_valid_unicode_identifier(), c.unicode) << c.in;
		EXPECT_EQ(u8(in.validate_ascii_identifier()), c.ascii_fixed) << c.in;
		EXPECT_EQ(u8(in.validate_unicode_identifier()), c.unicode_fixed) << c.in;
	}
}

TEST(StringEscape, FileAndNodeNames) {
	const struct {
		const char *in;
		bool valid;
		const char *fixed;
	} files[] = {
		{ "a.txt", true, "a.txt" },
		{ " a.txt", false, "a.txt" },
		{ "a.txt\n", false, "a.txt" },
		{ "a?.txt", false, "a_.txt" },
		{ "", false, "" },
		{ " a:b ", false, "a_b" },
		{ ":/\\?*\"|%<>", false, "__________" },
		{ "   ", false, "" },
	};
	for (const auto &c : files) {
		EXPECT_EQ(String(c.in).is_valid_filename(), c.valid) << c.in;
		EXPECT_EQ(u8(String(c.in).validate_filename()), c.fixed) << c.in;
	}

	EXPECT_EQ(u8(String("a.b").validate_node_name()), "a_b");
	EXPECT_EQ(u8(String(".:@/\"%x").validate_node_name()), "______x");
	const String ok = "ab";
	EXPECT_EQ(ok.validate_node_name().ptr(), ok.ptr());
	EXPECT_EQ(u8(String::get_invalid_node_name_characters()), ". : @ / \" %");
	EXPECT_EQ(u8(String::get_invalid_node_name_characters(true)), ". : / \" %");
}

TEST(StringEscape, NumberLiterals) {
	const struct {
		const char *in;
		bool is_int, is_float, is_numeric;
	} cases[] = {
		{ "-1", true, true, true },
		{ "+1", true, true, false },
		{ "0", true, true, true },
		{ "-", false, false, true },
		{ "+", false, false, false },
		{ "1-", false, false, false },
		{ " 1", false, false, false },
		{ "", false, false, false },
		{ "1.5", false, true, true },
		{ "-1.5e3", false, true, false },
		{ ".5", false, true, true },
		{ "-.5", false, true, true },
		{ "5.", false, true, true },
		{ "1.", false, true, true },
		{ "1E3", false, true, false },
		{ "1e", false, true, false },
		{ "1e-", false, true, false },
		{ "e3", false, false, false },
		{ ".", false, false, true },
		{ "-.", false, false, true },
		{ "1.5.2", false, false, false },
		{ "1..5", false, false, false },
		{ "1e3.5", false, false, false },
		{ "1ee3", false, false, false },
		{ "1e+-3", false, false, false },
		{ "1e3+", false, false, false },
		{ "12345678901234567890", true, true, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.in).is_valid_int(), c.is_int) << c.in;
		EXPECT_EQ(String(c.in).is_valid_float(), c.is_float) << c.in;
		EXPECT_EQ(String(c.in).is_numeric(), c.is_numeric) << c.in;
	}

	const struct {
		const char *in;
		bool plain, prefixed;
	} hex[] = {
		{ "1F", true, false },
		{ "+1f", true, false },
		{ "-1a", true, false },
		{ "0x1F", false, true },
		{ "-0x1F", false, true },
		{ "+0xab", false, true },
		{ "0X1F", false, false },
		{ "0x", false, false },
		{ "0", true, false },
		{ "-", false, false },
		{ "", false, false },
		{ "1g", false, false },
	};
	for (const auto &c : hex) {
		EXPECT_EQ(String(c.in).is_valid_hex_number(false), c.plain) << c.in;
		EXPECT_EQ(String(c.in).is_valid_hex_number(true), c.prefixed) << c.in;
	}
}

TEST(StringEscape, ValidStringRejectsNonScalarValues) {
	EXPECT_TRUE(String().is_valid_string());
	EXPECT_TRUE(s8("a\u00e9\U0010FFFF").is_valid_string());
	// Code points that no decoder produces, written directly.
	for (char32_t bad : { char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000) }) {
		String s = "ab";
		s.set(1, bad);
		EXPECT_FALSE(s.is_valid_string()) << std::hex << uint32_t(bad);
	}
}

TEST(StringEscape, IpAddresses) {
	const struct {
		const char *in;
		bool valid;
	} cases[] = {
		{ "127.0.0.1", true },
		{ "255.255.255.255", true },
		{ "0.0.0.0", true },
		{ "256.0.0.1", false },
		{ "1.2.3", false },
		{ "1.2.3.4.5", false },
		{ "1.2.3.", false },
		{ "1..3.4", false },
		{ "a.b.c.d", false },
		{ "+1.2.3.4", false },
		{ "001.002.003.004", true },
		{ "001.002.003.0004", false }, // over 15 code points
		{ "01.2.3.4", true },
		{ "", false },
		{ "::1", true },
		{ "::", true },
		{ "1::", true },
		{ "fe80::1:2", true },
		{ "2001:db8:0:0:0:0:2:1", true },
		{ "2001:db8:0:0:0:0:2", false },
		{ "1:2:3:4:5:6:7:8:9", false },
		{ "1:2:3:4:5:6:7::8", false },
		{ "1::2::3", false },
		{ ":::", false },
		{ "1:::2", false },
		{ ":1:2:3:4:5:6:7", false },
		{ "12345::", false },
		{ "g::", false },
		{ "::ffff:192.168.0.1", true },
		{ "1:2:3:4:5:6:1.2.3.4", true },
		{ "1:2:3:4:5:6:7:1.2.3.4", false },
		{ "::1.2.3.4:1", false },
		{ "::256.1.1.1", false },
		{ "0000:0000:0000:0000:0000:0000:0000:00001", false }, // over 39 code points
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.in).is_valid_ip_address(), c.valid) << c.in;
	}
}
