#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"

#include "tests/support/rendering_server_recorder.h"

#include <gtest/gtest.h>

namespace {

class RectRecorder : public RenderingServerRecorder {
public:
	std::vector<Rect2> rects;
	void canvas_item_add_rect(RID, const Rect2 &p_rect, const Color &, bool p_antialiased) override {
		EXPECT_FALSE(p_antialiased);
		rects.push_back(p_rect);
	}
};

TEST(TextServerDraw, HexCodeBoxes) {
	RectRecorder rs;
	FakeTextServer ts;
	ts.draw_hex_code_box(RID(), 15, Vector2(100, 50), 0, Color());
	EXPECT_TRUE(rs.rects.empty());

	// 0x41 at size 15: a 7 x 15 box raised by 12, the digits 4 and 1 stacked.
	ts.draw_hex_code_box(RID(), 15, Vector2(100, 50), 0x41, Color());
	ASSERT_EQ(rs.rects.size(), 10u);
	EXPECT_EQ(rs.rects[0], Rect2(100, 38, 1, 15));
	EXPECT_EQ(rs.rects[1], Rect2(106, 38, 1, 15));
	EXPECT_EQ(rs.rects[2], Rect2(100, 38, 7, 1));
	EXPECT_EQ(rs.rects[3], Rect2(100, 52, 7, 1));
	EXPECT_EQ(rs.rects[4], Rect2(104, 40, 1, 3)); // digit 4, upper right bar

	struct Case {
		int64_t size;
		real_t unit;
	};
	for (Case c : { Case{ 16, 1 }, Case{ 22, 1 }, Case{ 23, 2 }, Case{ 0, 1 } }) {
		rs.rects.clear();
		ts.draw_hex_code_box(RID(), c.size, Vector2(), 0x41, Color());
		EXPECT_EQ(rs.rects[0].size.x, c.unit) << c.size;
	}

	// Six digits 0, 1, F, 6, 0, 0: 4 frame bars + 6 + 2 + 4 + 6 + 6 + 6.
	rs.rects.clear();
	ts.draw_hex_code_box(RID(), 15, Vector2(), 0x1F600, Color());
	EXPECT_EQ(rs.rects[2].size.x, 15);
	EXPECT_EQ(rs.rects.size(), 4u + 6 + 2 + 4 + 6 + 6 + 6);
}

TEST(TextServerDraw, TrimEllipsisAndClips) {
	RectRecorder rs;
	FakeTextServer ts;
	ts.set_text("abcde");
	for (Glyph &g : ts.glyphs) {
		g.font_rid = RID::from_uint64(1);
	}
	Glyph dot;
	dot.count = 1;
	dot.advance = 3;
	dot.index = '.';
	dot.font_rid = RID::from_uint64(1);
	Glyph dot2 = dot;
	dot2.index = ':';
	ts.ellipsis = { dot, dot2 };
	ts.ellipsis_pos = 3;
	ts.trim_pos = 3;

	auto indices = [&]() {
		std::vector<int64_t> out;
		for (const auto &d : ts.drawn) {
			out.push_back(d.first);
		}
		ts.drawn.clear();
		return out;
	};
	ts.shaped_text_draw(RID(), RID(), Vector2());
	EXPECT_EQ(indices(), (std::vector<int64_t>{ 'a', 'b', 'c', '.', ':' }));
	ts.direction = TextServer::DIRECTION_RTL;
	ts.shaped_text_draw(RID(), RID(), Vector2());
	EXPECT_EQ(indices(), (std::vector<int64_t>{ ':', '.', 'd', 'e' }));

	// clip_r ends everything (no ellipsis); clip_l skips but still advances.
	ts.direction = TextServer::DIRECTION_LTR;
	ts.shaped_text_draw(RID(), RID(), Vector2(), -1, 25);
	EXPECT_EQ(indices(), (std::vector<int64_t>{ 'a', 'b' }));
	ts.shaped_text_draw(RID(), RID(), Vector2(), 15, -1);
	ASSERT_EQ(ts.drawn.size(), 3u);
	EXPECT_EQ(ts.drawn[0].second, Vector2(20, 0));
	ts.drawn.clear();

	// Repeat 0 neither draws nor moves.
	ts.trim_pos = -1;
	ts.ellipsis_pos = -1;
	ts.glyphs[0].repeat = 0;
	ts.shaped_text_draw(RID(), RID(), Vector2());
	ASSERT_EQ(ts.drawn.size(), 4u);
	EXPECT_EQ(ts.drawn[0].second, Vector2(0, 0));
}

TEST(TextServerDraw, HexBoxesOnlyForMissingRealGlyphs) {
	RectRecorder rs;
	FakeTextServer ts;
	ts.set_text("ab");
	ts.glyphs[1].flags |= TextServer::GRAPHEME_IS_VIRTUAL;
	ts.shaped_text_draw(RID(), RID(), Vector2());
	EXPECT_EQ(rs.rects.size(), 4u + 6 + 2); // the box of 0x61 only
	rs.rects.clear();
	ts.shaped_text_draw_outline(RID(), RID(), Vector2());
	EXPECT_TRUE(rs.rects.empty());
	EXPECT_TRUE(ts.drawn.empty());
}

} // namespace
