#include "core/string/string_builder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringBuilder, PiecesComeOutInAppendOrder) {
	StringBuilder sb;
	sb.append("ab");
	sb.append(String("cd"));
	sb.append("e");
	EXPECT_EQ(sb.as_string(), String("abcde"));
}

TEST(StringBuilder, NothingOrOnlyEmptyPiecesGiveTheEmptyString) {
	StringBuilder none;
	EXPECT_TRUE(none.as_string().is_empty());
	StringBuilder empties;
	empties.append(String());
	empties.append("");
	empties.append(String(""));
	const String s = empties.as_string();
	EXPECT_TRUE(s.is_empty());
	EXPECT_EQ(s.size(), 0);
}

TEST(StringBuilder, CStringBytesAreLatinOne) {
	StringBuilder sb;
	sb.append("caf\xE9 ");
	sb.append(String(U"\u263A"));
	EXPECT_EQ(sb.as_string(), String(U"caf\u00e9 \u263A"));
}

TEST(StringBuilder, KeepsGrowingAfterAsString) {
	StringBuilder sb;
	sb.append("x");
	const String first = sb.as_string();
	EXPECT_EQ(first, sb.as_string());
	sb.append(String("y"));
	EXPECT_EQ(sb.as_string(), String("xy"));
	EXPECT_EQ(first, String("x"));

	StringBuilder copy(sb);
	copy.append("z");
	EXPECT_EQ(copy.as_string(), String("xyz"));
	EXPECT_EQ(sb.as_string(), String("xy"));
}

TEST(StringBuilder, ManyPiecesMatchPlainConcatenation) {
	StringBuilder sb;
	String expected;
	for (int i = 0; i < 500; i++) {
		const String piece = itos(i);
		if (i % 3 == 0) {
			sb.append(piece);
		} else {
			sb.append(i % 2 ? "-" : "+");
			sb.append(piece);
			expected += i % 2 ? "-" : "+";
		}
		expected += piece;
	}
	EXPECT_EQ(sb.as_string(), expected);
}

TEST(StringBuilder, NullCStringIsRefused) {
	ErrorCapture errors;
	StringBuilder sb;
	sb.append("a");
	sb.append((const char *)nullptr);
	EXPECT_TRUE(errors.contains("Parameter \"p_cstring\" is null."));
	EXPECT_EQ(sb.as_string(), String("a"));
}

TEST(StringAccumulator, ShortTextStaysInline) {
	StringAccumulator acc;
	EXPECT_TRUE(acc.as_string().is_empty());
	for (char32_t c : std::u32string(U"-12\u00e9")) {
		acc.append(c);
	}
	EXPECT_EQ(acc.as_string(), String(U"-12\u00e9"));
	EXPECT_EQ(acc.length(), 4);
}

TEST(StringAccumulator, MovesToTheHeapAtTheSixtyFourthCodePoint) {
	StringAccumulator acc;
	String expected;
	for (int i = 0; i < 63; i++) {
		const char32_t c = char32_t('a' + i % 26);
		acc.append(c);
		expected += c;
	}
	const String inline_text = acc.as_string();
	EXPECT_EQ(inline_text, expected);
	acc.append(U'Z');
	expected += U'Z';
	const String heap_text = acc.as_string();
	EXPECT_EQ(heap_text, expected);
	EXPECT_EQ(heap_text.length(), 64);

	// The shared heap buffer is copied before the next write.
	acc.append(U'!');
	EXPECT_EQ(heap_text, expected);
	EXPECT_EQ(acc.as_string(), expected + "!");
	for (int i = 0; i < 200; i++) {
		acc.append(U'.');
	}
	EXPECT_EQ(acc.as_string().length(), 265);
}

TEST(StringAccumulator, InvalidCodePointsInlineAreReplaced) {
	ErrorCapture errors;
	StringAccumulator acc;
	acc.append(U'a');
	acc.append(char32_t(0xD800));
	EXPECT_EQ(acc.as_string(), String(U"a\uFFFD"));
}

TEST(StringAccumulator, ReadsAsAnInteger) {
	const std::pair<const char32_t *, int64_t> cases[] = {
		{ U"123", 123 },
		{ U"-45", -45 },
		{ U"+7", 7 },
		{ U"12ab", 12 },
		{ U"", 0 },
	};
	for (const auto &c : cases) {
		StringAccumulator acc;
		for (const char32_t *p = c.first; *p; p++) {
			acc.append(*p);
		}
		EXPECT_EQ(acc.as_int(), c.second);
	}
	StringAccumulator long_number;
	for (int i = 0; i < 70; i++) {
		long_number.append(U'0');
	}
	long_number.append(U'9');
	EXPECT_EQ(long_number.as_int(), 9);
}
