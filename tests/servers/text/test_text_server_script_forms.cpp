#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(TextServerScriptForms, GlyphDictionaries) {
	FakeTextServer ts;
	ts.set_text("a");
	ts.glyphs[0].repeat = 3;
	ts.glyphs[0].flags = 0x1000;
	ts.glyphs[0].x_off = 1.5f;
	Array glyphs = ts._shaped_text_get_glyphs_wrapper(RID());
	ASSERT_EQ(glyphs.size(), 1);
	EXPECT_TRUE(glyphs.is_typed());
	Dictionary g = glyphs[0];
	const char *keys[] = { "start", "end", "repeat", "count", "flags", "offset", "advance", "font_rid", "font_size", "index" };
	ASSERT_EQ(g.size(), 10);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(String(g.keys()[i]), String(keys[i]));
	}
	EXPECT_EQ(int64_t(g["repeat"]), 3);
	EXPECT_EQ(int64_t(g["count"]), 1);
	EXPECT_EQ(int64_t(g["flags"]), 4096);
	EXPECT_EQ(Vector2(g["offset"]), Vector2(1.5f, 0));
	EXPECT_EQ(g["font_rid"].get_type(), Variant::RID);
	EXPECT_EQ(ts._shaped_text_sort_logical_wrapper(RID()).size(), 1);

	ts.glyphs.clear();
	EXPECT_TRUE(ts._shaped_text_get_glyphs_wrapper(RID()).is_empty());
	EXPECT_TRUE(ts._shaped_text_get_ellipsis_glyphs_wrapper(RID()).is_empty());
}

// A server that reports glyphs but hands back no array.
class LyingTextServer : public FakeTextServer {
public:
	int64_t shaped_text_get_glyph_count(const RID &) const override { return 5; }
	const Glyph *shaped_text_get_glyphs(const RID &) const override { return nullptr; }
};

TEST(TextServerScriptForms, CountWithoutGlyphsIsRefused) {
	LyingTextServer ts;
	ErrorCapture errors;
	EXPECT_TRUE(ts._shaped_text_get_glyphs_wrapper(RID()).is_empty());
	EXPECT_TRUE(errors.contains("hands back none"));
	EXPECT_EQ(ts.shaped_text_hit_test_grapheme(RID(), 3), -1);
}

TEST(TextServerScriptForms, CaretDictionary) {
	FakeTextServer ts;
	ts.set_text("ab");
	Dictionary caret = ts._shaped_text_get_carets_wrapper(RID(), 1);
	ASSERT_EQ(caret.size(), 4);
	EXPECT_EQ(String(caret.keys()[0]), String("leading_rect"));
	EXPECT_EQ(String(caret.keys()[3]), String("trailing_direction"));
	EXPECT_EQ(Rect2(caret["leading_rect"]), Rect2(10, -3, -10, 5));
	EXPECT_EQ(int64_t(caret["trailing_direction"]), int64_t(TextServer::DIRECTION_LTR));
	Dictionary none = ts._shaped_text_get_carets_wrapper(RID(), 99);
	EXPECT_EQ(Rect2(none["leading_rect"]), Rect2());
	EXPECT_EQ(int64_t(none["leading_direction"]), 0);
}

} // namespace
