#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"

#include <gtest/gtest.h>

namespace {

Glyph glyph(int p_start, int p_end, float p_advance, uint16_t p_flags = 0, uint8_t p_count = 1) {
	Glyph g;
	g.start = p_start;
	g.end = p_end;
	g.advance = p_advance;
	g.flags = p_flags;
	g.count = p_count;
	g.index = 'x';
	return g;
}

TEST(TextServerCarets, TwoCharactersLeftToRight) {
	FakeTextServer ts;
	ts.glyphs = { glyph(0, 1, 10), glyph(1, 2, 12) };
	ts.range = Vector2i(0, 2);
	CaretInfo at0 = ts.shaped_text_get_carets(RID(), 0);
	EXPECT_EQ(at0.trailing_caret, Rect2(0, -8, 10, 10));
	EXPECT_EQ(at0.trailing_direction, TextServer::DIRECTION_LTR);
	EXPECT_EQ(at0.leading_caret, Rect2());
	CaretInfo at1 = ts.shaped_text_get_carets(RID(), 1);
	EXPECT_EQ(at1.leading_caret, Rect2(10, -3, -10, 5));
	EXPECT_EQ(at1.trailing_caret, Rect2(10, -8, 12, 5));
	CaretInfo at2 = ts.shaped_text_get_carets(RID(), 2);
	EXPECT_EQ(at2.leading_caret, Rect2(22, -8, -12, 10));
	EXPECT_EQ(at2.trailing_caret, Rect2());
	ts.glyphs.clear();
	CaretInfo none = ts.shaped_text_get_carets(RID(), 0);
	EXPECT_EQ(none.leading_caret, Rect2());
	EXPECT_EQ(none.leading_direction, TextServer::DIRECTION_AUTO);
}

TEST(TextServerCarets, LigaturesRightToLeftAndVertical) {
	FakeTextServer ts;
	ts.glyphs = { glyph(0, 2, 20) };
	ts.range = Vector2i(0, 2);
	CaretInfo inside = ts.shaped_text_get_carets(RID(), 1);
	EXPECT_EQ(inside.leading_caret, Rect2(10, -8, 10, 10));
	EXPECT_EQ(inside.trailing_caret, Rect2(10, -8, 10, 10));
	EXPECT_EQ(inside.trailing_direction, TextServer::DIRECTION_AUTO);

	ts.glyphs = { glyph(0, 1, 10, TextServer::GRAPHEME_IS_RTL) };
	ts.range = Vector2i(0, 1);
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 0).trailing_caret, Rect2(10, -8, -10, 10));
	ts.orientation = TextServer::ORIENTATION_VERTICAL;
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 0).trailing_caret, Rect2(-8, 10, 10, -10));
}

TEST(TextServerCarets, InlineObjectsAndEmptyClusters) {
	FakeTextServer ts;
	ts.range = Vector2i(0, 1);
	// One zero-length object: its advance joins the following cluster's
	// leading caret and the pen after it.
	ts.glyphs = { glyph(0, 0, 7, TextServer::GRAPHEME_IS_EMBEDDED_OBJECT), glyph(0, 1, 10) };
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 0).trailing_caret.position.x, 0);
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 1).leading_caret.position.x, 17);
	// Two in a row: both advances count.
	ts.glyphs = { glyph(0, 0, 7, TextServer::GRAPHEME_IS_EMBEDDED_OBJECT), glyph(0, 0, 5, TextServer::GRAPHEME_IS_EMBEDDED_OBJECT), glyph(0, 1, 10) };
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 1).leading_caret.position.x, 22);
	// A cluster without characters that is no object: a zero-width caret.
	ts.glyphs = { glyph(0, 0, 10) };
	CaretInfo empty = ts.shaped_text_get_carets(RID(), 0);
	EXPECT_EQ(empty.trailing_caret.size.x, 0);
	EXPECT_TRUE(std::isfinite(empty.leading_caret.position.x));
	// Virtual glyphs give no caret but move the pen.
	ts.glyphs = { glyph(0, 1, 10, TextServer::GRAPHEME_IS_VIRTUAL), glyph(1, 2, 10) };
	ts.range = Vector2i(0, 2);
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 0).trailing_caret, Rect2());
	EXPECT_EQ(ts.shaped_text_get_carets(RID(), 1).trailing_caret.position.x, 10);
}

TEST(TextServerSelection, SpansMergeAndLigaturesSplit) {
	FakeTextServer ts;
	ts.set_text("abcde");
	PackedVector2Array spans = ts.shaped_text_get_selection(RID(), 4, 1);
	ASSERT_EQ(spans.size(), 1);
	EXPECT_EQ(spans[0], Vector2(10, 40));
	EXPECT_TRUE(ts.shaped_text_get_selection(RID(), 2, 2).is_empty());

	ts.glyphs = { glyph(0, 3, 30) };
	spans = ts.shaped_text_get_selection(RID(), 0, 1);
	ASSERT_EQ(spans.size(), 1);
	EXPECT_EQ(spans[0], Vector2(0, 10));
	ts.glyphs[0].flags = TextServer::GRAPHEME_IS_RTL;
	EXPECT_EQ(ts.shaped_text_get_selection(RID(), 0, 1)[0], Vector2(20, 30));

	// Glyph index 0 without the space flag yields no span but moves the pen.
	ts.set_text("abc");
	ts.glyphs[0].index = 0;
	spans = ts.shaped_text_get_selection(RID(), 0, 3);
	ASSERT_EQ(spans.size(), 1);
	EXPECT_EQ(spans[0], Vector2(10, 30));
}

TEST(TextServerSelection, HitTests) {
	FakeTextServer ts;
	ts.set_text("abc");
	struct Case {
		double coords;
		int64_t position;
	};
	for (Case c : { Case{ 4, 0 }, Case{ 6, 1 }, Case{ 25, 3 }, Case{ -3, 0 }, Case{ 0, 0 }, Case{ 30, 3 }, Case{ 45, 3 } }) {
		EXPECT_EQ(ts.shaped_text_hit_test_position(RID(), c.coords), c.position) << c.coords;
	}
	ts.glyphs = { glyph(0, 3, 30) };
	ts.range = Vector2i(0, 3);
	for (Case c : { Case{ 4, 0 }, Case{ 6, 1 }, Case{ 16, 2 } }) {
		EXPECT_EQ(ts.shaped_text_hit_test_position(RID(), c.coords), c.position) << c.coords;
	}
	ts.glyphs[0].flags = TextServer::GRAPHEME_IS_RTL;
	for (Case c : { Case{ 4, 3 }, Case{ 6, 2 }, Case{ 16, 1 } }) {
		EXPECT_EQ(ts.shaped_text_hit_test_position(RID(), c.coords), c.position) << c.coords;
	}

	ts.set_text("ab");
	ts.glyphs[1].repeat = 2;
	EXPECT_EQ(ts.shaped_text_hit_test_grapheme(RID(), 5), 0);
	EXPECT_EQ(ts.shaped_text_hit_test_grapheme(RID(), 15), 1);
	EXPECT_EQ(ts.shaped_text_hit_test_grapheme(RID(), 25), 1);
	EXPECT_EQ(ts.shaped_text_hit_test_grapheme(RID(), 30), -1);
	EXPECT_EQ(ts.shaped_text_hit_test_grapheme(RID(), -1), -1);
}

TEST(TextServerSelection, NavigationBoundsAndDirection) {
	FakeTextServer ts;
	ts.set_text("abcdef");
	for (int b : { 2, 4, 6 }) {
		ts.character_breaks.push_back(b);
	}
	EXPECT_EQ(ts.shaped_text_next_character_pos(RID(), 4), 6);
	EXPECT_EQ(ts.shaped_text_next_character_pos(RID(), 6), 6);
	EXPECT_EQ(ts.shaped_text_prev_character_pos(RID(), 4), 2);
	EXPECT_EQ(ts.shaped_text_prev_character_pos(RID(), 1), 0);
	EXPECT_EQ(ts.shaped_text_closest_character_pos(RID(), 3), 2);
	EXPECT_EQ(ts.shaped_text_closest_character_pos(RID(), 5), 4);
	EXPECT_EQ(ts.shaped_text_closest_character_pos(RID(), 6), 6);

	EXPECT_EQ(ts.shaped_text_get_grapheme_bounds(RID(), 1), Vector2(0, 10)); // first of the two
	EXPECT_EQ(ts.shaped_text_next_grapheme_pos(RID(), 6), 6);
	EXPECT_EQ(ts.shaped_text_next_grapheme_pos(RID(), 2), 3);
	EXPECT_EQ(ts.shaped_text_prev_grapheme_pos(RID(), 2), 1);

	EXPECT_EQ(ts.string_get_character_breaks("abc", "ar"), (PackedInt32Array{ 1, 2, 3 }));
	EXPECT_TRUE(ts.string_get_character_breaks("").is_empty());

	ts.glyphs[2].flags = TextServer::GRAPHEME_IS_RTL;
	ts.glyphs[3].flags = TextServer::GRAPHEME_IS_RTL;
	EXPECT_EQ(ts.shaped_text_get_dominant_direction_in_range(RID(), 0, 4), TextServer::DIRECTION_AUTO);
	EXPECT_EQ(ts.shaped_text_get_dominant_direction_in_range(RID(), 2, 5), TextServer::DIRECTION_RTL);
	EXPECT_EQ(ts.shaped_text_get_dominant_direction_in_range(RID(), 5, 0), TextServer::DIRECTION_LTR);
	EXPECT_EQ(ts.shaped_text_get_dominant_direction_in_range(RID(), 3, 3), TextServer::DIRECTION_AUTO);
}

} // namespace
