#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> pairs(const PackedInt32Array &p_array) {
	return std::vector<int>(p_array.ptr(), p_array.ptr() + p_array.size());
}

TEST(TextServerBreaks, LineBreaksAtOneWidth) {
	struct Case {
		const char *text;
		double width;
		int64_t flags;
		std::vector<int> expected;
	};
	const int64_t DEFAULT = TextServer::BREAK_MANDATORY | TextServer::BREAK_WORD_BOUND;
	const Case cases[] = {
		{ "abc defg", 45, DEFAULT, { 0, 4, 4, 8 } },
		{ "abc defg", 45, DEFAULT | TextServer::BREAK_TRIM_EDGE_SPACES, { 0, 3, 4, 8 } },
		{ "a\nb", 0, TextServer::BREAK_MANDATORY, { 0, 2, 2, 3 } },
		{ "a\nb", 0, TextServer::BREAK_MANDATORY | TextServer::BREAK_TRIM_END_EDGE_SPACES, { 0, 1, 2, 3 } },
		// No word boundary: one overflowing line, unless adaptive.
		{ "abcdefgh", 35, TextServer::BREAK_WORD_BOUND, { 0, 8 } },
		{ "abcdefgh", 35, TextServer::BREAK_WORD_BOUND | TextServer::BREAK_ADAPTIVE, { 0, 3, 3, 6, 6, 8 } },
		{ "abcdefgh", 35, TextServer::BREAK_GRAPHEME_BOUND, { 0, 3, 3, 6, 6, 8 } },
		// Width 0 or less: only hard breaks split.
		{ "ab cd ef", 0, DEFAULT, { 0, 8 } },
		// The soft hyphen is a candidate only while the hyphen still fits.
		{ "abc-defg", 45, DEFAULT, { 0, 4, 4, 8 } },
		{ "abcd-efg", 45, DEFAULT, { 0, 8 } },
	};
	FakeTextServer ts;
	for (const Case &c : cases) {
		ts.set_text(c.text);
		EXPECT_EQ(pairs(ts.shaped_text_get_line_breaks(RID(), c.width, 0, c.flags)), c.expected) << c.text << " width " << c.width << " flags " << c.flags;
	}
	ts.glyphs.clear();
	EXPECT_EQ(pairs(ts.shaped_text_get_line_breaks(RID(), 10)), (std::vector<int>{ 0, 0 }));
}

TEST(TextServerBreaks, StartArgumentSkipsGlyphs) {
	FakeTextServer ts;
	ts.set_text("abcdef gh");
	EXPECT_EQ(pairs(ts.shaped_text_get_line_breaks(RID(), 45, 3)), (std::vector<int>{ 3, 7, 7, 9 }));
}

TEST(TextServerBreaks, IndentShortensLaterLinesInCharacterPositions) {
	FakeTextServer ts;
	const int64_t flags = TextServer::BREAK_MANDATORY | TextServer::BREAK_WORD_BOUND | TextServer::BREAK_TRIM_INDENT;
	// Two leading spaces (indent 20); later lines get 80 of 100.
	ts.set_text("  aaaaaa bbbbbbb ccc");
	std::vector<int> at_zero = pairs(ts.shaped_text_get_line_breaks(RID(), 100, 0, flags));
	EXPECT_EQ(at_zero, (std::vector<int>{ 0, 9, 9, 17, 17, 20 }));
	// The same text starting at character 40 breaks the same way.
	ts.set_text("  aaaaaa bbbbbbb ccc", 10, 40);
	std::vector<int> shifted = pairs(ts.shaped_text_get_line_breaks(RID(), 100, 0, flags));
	ASSERT_EQ(shifted.size(), at_zero.size());
	for (size_t i = 0; i < shifted.size(); i++) {
		EXPECT_EQ(shifted[i], at_zero[i] + 40) << i;
	}
}

TEST(TextServerBreaks, LineBreaksWithWidthPerLine) {
	FakeTextServer ts;
	ts.set_text("aaa bb cccc ddd ee");
	PackedFloat32Array widths;
	widths.push_back(50);
	widths.push_back(30);
	EXPECT_EQ(pairs(ts.shaped_text_get_line_breaks_adv(RID(), widths, 0, true)), (std::vector<int>{ 0, 4, 4, 7 }));
	EXPECT_EQ(pairs(ts.shaped_text_get_line_breaks_adv(RID(), widths, 0, false)), (std::vector<int>{ 0, 4, 4, 7, 7, 12, 12, 16, 16, 18 }));
	ts.set_text("a\nbbb ccc");
	EXPECT_EQ(pairs(ts.shaped_text_get_line_breaks_adv(RID(), widths, 0, true)), (std::vector<int>{ 0, 2 }));

	ErrorCapture errors;
	EXPECT_TRUE(ts.shaped_text_get_line_breaks_adv(RID(), PackedFloat32Array()).is_empty());
	EXPECT_TRUE(errors.contains("p_width.is_empty()"));
}

TEST(TextServerBreaks, WordBreaks) {
	FakeTextServer ts;
	ts.set_text("ab, cd");
	EXPECT_EQ(pairs(ts.shaped_text_get_word_breaks(RID())), (std::vector<int>{ 0, 2, 4, 6 }));
	// Skipped flags keep a grapheme inside its word.
	ts.glyphs[3].flags |= TextServer::GRAPHEME_IS_VIRTUAL;
	EXPECT_EQ(pairs(ts.shaped_text_get_word_breaks(RID())), (std::vector<int>{ 0, 2, 3, 6 }));
	ts.glyphs.clear();
	EXPECT_TRUE(ts.shaped_text_get_word_breaks(RID()).is_empty());
}

} // namespace
