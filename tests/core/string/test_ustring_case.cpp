#include "tests/core/string/string_expect.h"

#include <gtest/gtest.h>

using namespace string_expect;

TEST(StringCase, UpperAndLowerMapEveryCodePoint) {
	EXPECT_EQ(u8(s8("Héllo ÿ ß ı 𐐀").to_upper()), "HÉLLO Ÿ ß I 𐐀");
	EXPECT_EQ(u8(s8("HÉLLO Ÿ ẞ İ K 𐐀").to_lower()), "héllo ÿ ß i k 𐐨");
	EXPECT_EQ(String("abc").to_upper().length(), 3);

	// Nothing to map still returns the same text; the empty String itself.
	const String empty;
	EXPECT_TRUE(empty.to_upper().is_empty());
	EXPECT_EQ(empty.to_upper().ptr(), nullptr);
}

TEST(StringCase, IsLowercase) {
	const struct {
		const char *text;
		bool lower;
	} cases[] = {
		{ "abc1", true },
		{ "aBc", false },
		{ "", true },
		{ "é_-", true },
		{ "É", false },
		{ "🅰", false }, // U+1F170 has the Uppercase property
	};
	for (const auto &c : cases) {
		EXPECT_EQ(s8(c.text).is_lowercase(), c.lower) << c.text;
	}
}

TEST(StringCase, CaseStyles) {
	const struct {
		const char *in;
		const char *snake, *kebab, *camel, *pascal, *capitalized;
	} cases[] = {
		{ "camelCase", "camel_case", "camel-case", "camelCase", "CamelCase", "Camel Case" },
		{ "UpperCamel", "upper_camel", "upper-camel", "upperCamel", "UpperCamel", "Upper Camel" },
		{ "some_name", "some_name", "some-name", "someName", "SomeName", "Some Name" },
		{ "some name", "some_name", "some-name", "someName", "SomeName", "Some Name" },
		{ "hello_world", "hello_world", "hello-world", "helloWorld", "HelloWorld", "Hello World" },
		{ "XMLParser2Go", "xml_parser_2_go", "xml-parser-2-go", "xmlParser2Go", "XmlParser2Go", "Xml Parser 2 Go" },
		{ "snake_case-name", "snake_case_name", "snake-case-name", "snakeCaseName", "SnakeCaseName", "Snake Case Name" },
		{ "2dArray", "2d_array", "2d-array", "2dArray", "2dArray", "2d Array" },
		{ "v2Aa", "v_2_aa", "v-2-aa", "v2Aa", "V2Aa", "V 2 Aa" },
		{ "  a__b  ", "__a__b__", "--a--b--", "aB", "AB", "A B" },
		{ "", "", "", "", "", "" },
	};
	for (const auto &c : cases) {
		const String in = s8(c.in);
		EXPECT_EQ(u8(in.to_snake_case()), c.snake) << c.in;
		EXPECT_EQ(u8(in.to_kebab_case()), c.kebab) << c.in;
		EXPECT_EQ(u8(in.to_camel_case()), c.camel) << c.in;
		EXPECT_EQ(u8(in.to_pascal_case()), c.pascal) << c.in;
		EXPECT_EQ(u8(in.capitalize()), c.capitalized) << c.in;
	}
	// Unicode spaces and hyphens separate words too.
	EXPECT_EQ(u8(s8("a\u00a0b\u2010c\u3000d").to_snake_case()), "a_b_c_d");
}

TEST(StringCase, PlainAndCaseInsensitiveOrder) {
	const struct {
		const char *a, *b;
		int cmp, nocase;
	} cases[] = {
		{ "a", "b", -1, -1 },
		{ "ab", "a", 1, 1 },
		{ "a", "a", 0, 0 },
		{ "", "a", -1, -1 },
		{ "a", "", 1, 1 },
		{ "", "", 0, 0 },
		{ "abc", "ABC", 1, 0 },
		{ "abc", "ABD", 1, -1 },
		{ "B", "a", -1, 1 },
		{ "\xe9", "\xc9", 1, 0 }, // Latin-1 e acute against E acute
		{ "a", "\xff", -1, -1 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.a).casecmp_to(c.b), c.cmp) << c.a << " vs " << c.b;
		EXPECT_EQ(String(c.a).nocasecmp_to(c.b), c.nocase) << c.a << " vs " << c.b;
	}
}

TEST(StringCase, NaturalAndFileOrders) {
	const struct {
		const char *a, *b;
		int natural, natural_nocase, file, file_nocase;
	} cases[] = {
		{ "file2", "file10", -1, -1, -1, -1 },
		{ "file10", "file2", 1, 1, 1, 1 },
		{ "file02", "file2", 0, 0, 0, 0 },
		{ "a1", "ab", -1, -1, -1, -1 },
		{ "ab", "a1", 1, 1, 1, 1 },
		{ ".b", "a", -1, -1, -1, -1 },
		{ "a", ".b", 1, 1, 1, 1 },
		{ "", ".a", 1, 1, 1, 1 },
		{ ".a", "", -1, -1, -1, -1 },
		{ "", "", 0, 0, 0, 0 },
		{ "", "a", -1, -1, -1, -1 },
		{ "a", "B", 1, -1, 1, -1 },
		{ "x.2", "x.10", -1, -1, -1, -1 }, // later dots are ordinary
		{ "10", "9", 1, 1, 1, 1 },
		{ "000", "0", 0, 0, 0, 0 },
		{ "a01b", "a1c", -1, -1, -1, -1 },
		{ "_b", "a", -1, 1, -1, -1 },
		{ "_b", ".a", 1, 1, 1, 1 },
		{ ".a", "_b", -1, -1, -1, -1 },
		{ "a", "_b", 1, -1, 1, 1 },
		{ "__a", "__b", -1, -1, -1, -1 },
		{ "_", "", 1, 1, 1, 1 },
		{ "_a", "_", 1, 1, 1, 1 },
	};
	for (const auto &c : cases) {
		const String a(c.a);
		EXPECT_EQ(a.naturalcasecmp_to(c.b), c.natural) << c.a << " vs " << c.b;
		EXPECT_EQ(a.naturalnocasecmp_to(c.b), c.natural_nocase) << c.a << " vs " << c.b;
		EXPECT_EQ(a.filecasecmp_to(c.b), c.file) << c.a << " vs " << c.b;
		EXPECT_EQ(a.filenocasecmp_to(c.b), c.file_nocase) << c.a << " vs " << c.b;
	}
}

TEST(StringCase, FileOrderSortsDotsThenUnderscoresThenNames) {
	std::vector<String> names = { "b", "_z", ".git", "a10", "A2", "_a", ".b", "a2" };
	std::sort(names.begin(), names.end(), [](const String &x, const String &y) { return x.filenocasecmp_to(y) < 0; });
	std::vector<std::string> got;
	for (const String &n : names) {
		got.push_back(u8(n));
	}
	// A2 and a2 are equal without case; the stable pair order is not checked.
	ASSERT_EQ(got.size(), 8u);
	EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4), (std::vector<std::string> { ".b", ".git", "_a", "_z" }));
	EXPECT_EQ(got[6], "a10");
	EXPECT_EQ(got[7], "b");
}
