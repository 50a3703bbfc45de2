// Line breaking and caret hit tests of the shared text algorithms over 10k
// one-character glyphs (words of 2 to 9 letters, advance 7, soft breaks at the
// spaces), against a plain greedy loop doing the same: break at the last
// space before the width is exceeded, and find the caret under 100 offsets by
// summing advances. Read BM_GreedyLoop against BM_TextServer/100 (/0 is the
// line breaking alone).
#include "servers/text/text_server_dummy.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int GLYPHS = 10000;
constexpr double WIDTH = 400;
constexpr float ADVANCE = 7;

std::vector<Glyph> make_glyphs() {
	std::mt19937 rng(99);
	std::vector<Glyph> glyphs;
	int word_left = 0;
	for (int i = 0; i < GLYPHS; i++) {
		Glyph g;
		g.start = i;
		g.end = i + 1;
		g.count = 1;
		g.advance = ADVANCE;
		g.index = 'a';
		if (word_left == 0) {
			g.flags = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_BREAK_SOFT;
			word_left = 2 + int(rng() % 8);
		} else {
			word_left--;
		}
		glyphs.push_back(g);
	}
	return glyphs;
}

class BenchTextServer : public TextServerDummy {
public:
	std::vector<Glyph> glyphs = make_glyphs();
	String get_name() const override { return "Bench"; }
	int64_t get_features() const override { return 0; }
	Vector2i shaped_text_get_range(const RID &) const override { return Vector2i(0, GLYPHS); }
	Orientation shaped_text_get_orientation(const RID &) const override { return ORIENTATION_HORIZONTAL; }
	int64_t shaped_text_get_glyph_count(const RID &) const override { return int64_t(glyphs.size()); }
	const Glyph *shaped_text_get_glyphs(const RID &) const override { return glyphs.data(); }
	const Glyph *shaped_text_sort_logical(const RID &) override { return glyphs.data(); }
	double shaped_text_get_ascent(const RID &) const override { return 10; }
	double shaped_text_get_descent(const RID &) const override { return 3; }
	double shaped_text_get_width(const RID &) const override { return GLYPHS * ADVANCE; }
	PackedInt32Array shaped_text_get_character_breaks(const RID &) const override { return PackedInt32Array(); }
	Direction shaped_text_get_direction(const RID &) const override { return DIRECTION_LTR; }
	Direction shaped_text_get_inferred_direction(const RID &) const override { return DIRECTION_LTR; }
	bool shaped_text_get_preserve_invalid(const RID &) const override { return false; }
	bool shaped_text_get_preserve_control(const RID &) const override { return false; }
	int64_t shaped_text_get_trim_pos(const RID &) const override { return -1; }
	int64_t shaped_text_get_ellipsis_pos(const RID &) const override { return -1; }
	const Glyph *shaped_text_get_ellipsis_glyphs(const RID &) const override { return nullptr; }
	int64_t shaped_text_get_ellipsis_glyph_count(const RID &) const override { return 0; }
	void font_draw_glyph(const RID &, const RID &, int64_t, const Vector2 &, int64_t, const Color &, float) const override {}
	void font_draw_glyph_outline(const RID &, const RID &, int64_t, int64_t, const Vector2 &, int64_t, const Color &, float) const override {}
	bool shaped_text_update_breaks(const RID &) override { return true; }
	bool shaped_text_update_justification_ops(const RID &) override { return true; }
	int64_t font_get_glyph_index(const RID &, int64_t, int64_t, int64_t) const override { return 0; }
	Vector2 font_get_glyph_advance(const RID &, int64_t, int64_t) const override { return Vector2(); }
};

void BM_TextServer(benchmark::State &state) {
	BenchTextServer ts;
	int64_t sink = 0;
	for (auto _ : state) {
		PackedInt32Array lines = ts.shaped_text_get_line_breaks(RID(), WIDTH);
		sink += lines.size();
		for (int k = 0; k < state.range(0); k++) {
			sink += ts.shaped_text_hit_test_position(RID(), k * 691.3);
		}
		benchmark::DoNotOptimize(sink);
	}
	state.counters["lines"] = double(ts.shaped_text_get_line_breaks(RID(), WIDTH).size() / 2);
}
BENCHMARK(BM_TextServer)->Arg(0)->Arg(100);

void BM_GreedyLoop(benchmark::State &state) {
	const std::vector<Glyph> glyphs = make_glyphs();
	std::vector<int> lines;
	int64_t sink = 0;
	for (auto _ : state) {
		lines.clear();
		double line_width = 0;
		int line_start = 0;
		int candidate = -1;
		for (int i = 0; i < int(glyphs.size()); i++) {
			const Glyph &g = glyphs[i];
			if (line_width + g.advance > WIDTH && candidate >= 0) {
				lines.push_back(line_start);
				lines.push_back(glyphs[candidate].end);
				line_start = glyphs[candidate].end;
				i = candidate;
				candidate = -1;
				line_width = 0;
				continue;
			}
			if (g.flags & TextServer::GRAPHEME_IS_BREAK_SOFT) {
				candidate = i;
			}
			line_width += g.advance;
		}
		lines.push_back(line_start);
		lines.push_back(GLYPHS);
		sink += int64_t(lines.size());
		for (int k = 0; k < 100; k++) {
			const double x = k * 691.3;
			float off = 0;
			for (const Glyph &g : glyphs) {
				if (x < off + g.advance) {
					sink += x < off + g.advance / 2 ? g.start : g.end;
					break;
				}
				off += g.advance;
			}
		}
		benchmark::DoNotOptimize(sink);
	}
	state.counters["lines"] = double(lines.size() / 2);
}
BENCHMARK(BM_GreedyLoop);

} // namespace
