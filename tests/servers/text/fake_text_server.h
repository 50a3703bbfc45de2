// A fake text server for the shared text algorithms' tests: its one shaped
// text is a fixed glyph array, logical order equal to visual order.
#pragma once

#include "servers/text/text_server_dummy.h"

#include <vector>

// A text server whose shaped text is one fixed glyph array (logical order ==
// visual order), one glyph per character unless a test says otherwise.
class FakeTextServer : public TextServerDummy {
public:
	std::vector<Glyph> glyphs;
	Vector2i range;
	Orientation orientation = ORIENTATION_HORIZONTAL;
	float hyphen_advance = 5;
	double ascent = 8;
	double descent = 2;
	PackedInt32Array character_breaks;
	Direction direction = DIRECTION_LTR;
	bool preserve_invalid = true;
	int64_t trim_pos = -1;
	int64_t ellipsis_pos = -1;
	std::vector<Glyph> ellipsis;
	// Glyph draws in call order: (index, position); outline draws add 1000000.
	mutable std::vector<std::pair<int64_t, Vector2>> drawn;

	String name = "Fake";
	int64_t features = 0;
	String get_name() const override { return name; }
	int64_t get_features() const override { return features; }
	Vector2i shaped_text_get_range(const RID &) const override { return range; }
	Orientation shaped_text_get_orientation(const RID &) const override { return orientation; }
	int64_t shaped_text_get_glyph_count(const RID &) const override { return int64_t(glyphs.size()); }
	const Glyph *shaped_text_get_glyphs(const RID &) const override { return glyphs.empty() ? nullptr : glyphs.data(); }
	const Glyph *shaped_text_sort_logical(const RID &) override { return glyphs.empty() ? nullptr : glyphs.data(); }
	double shaped_text_get_ascent(const RID &) const override { return ascent; }
	double shaped_text_get_descent(const RID &) const override { return descent; }
	double shaped_text_get_width(const RID &) const override {
		double width = 0;
		for (const Glyph &g : glyphs) {
			width += g.advance * g.repeat;
		}
		return width;
	}
	PackedInt32Array shaped_text_get_character_breaks(const RID &) const override { return character_breaks; }
	Direction shaped_text_get_direction(const RID &) const override { return direction; }
	Direction shaped_text_get_inferred_direction(const RID &) const override { return direction; }
	bool shaped_text_get_preserve_invalid(const RID &) const override { return preserve_invalid; }
	bool shaped_text_get_preserve_control(const RID &) const override { return false; }
	int64_t shaped_text_get_trim_pos(const RID &) const override { return trim_pos; }
	int64_t shaped_text_get_ellipsis_pos(const RID &) const override { return ellipsis_pos; }
	const Glyph *shaped_text_get_ellipsis_glyphs(const RID &) const override { return ellipsis.empty() ? nullptr : ellipsis.data(); }
	int64_t shaped_text_get_ellipsis_glyph_count(const RID &) const override { return int64_t(ellipsis.size()); }
	void font_draw_glyph(const RID &, const RID &, int64_t, const Vector2 &p_pos, int64_t p_index, const Color &, float) const override { drawn.push_back({ p_index, p_pos }); }
	void font_draw_glyph_outline(const RID &, const RID &, int64_t, int64_t, const Vector2 &p_pos, int64_t p_index, const Color &, float) const override { drawn.push_back({ p_index + 1000000, p_pos }); }
	bool shaped_text_update_breaks(const RID &) override { return true; }
	bool shaped_text_update_justification_ops(const RID &) override { return true; }
	int64_t font_get_glyph_index(const RID &, int64_t, int64_t p_char, int64_t) const override { return p_char; }
	Vector2 font_get_glyph_advance(const RID &, int64_t, int64_t) const override { return Vector2(hyphen_advance, 0); }

	// One glyph per character from a pattern: ' ' space with a soft break,
	// '\n' hard break, '-' soft hyphen, ',' punctuation, other letters plain.
	void set_text(const char *p_text, float p_advance = 10, int p_offset = 0) {
		glyphs.clear();
		int pos = p_offset;
		for (const char *c = p_text; *c; c++, pos++) {
			Glyph g;
			g.start = pos;
			g.end = pos + 1;
			g.count = 1;
			g.advance = p_advance;
			g.index = *c;
			switch (*c) {
				case ' ':
					g.flags = GRAPHEME_IS_SPACE | GRAPHEME_IS_BREAK_SOFT;
					break;
				case '\n':
					g.flags = GRAPHEME_IS_BREAK_HARD;
					break;
				case '-':
					g.flags = GRAPHEME_IS_BREAK_SOFT | GRAPHEME_IS_SOFT_HYPHEN;
					break;
				case ',':
					g.flags = GRAPHEME_IS_PUNCTUATION;
					break;
				case '\t':
					g.flags = GRAPHEME_IS_TAB;
					break;
			}
			glyphs.push_back(g);
		}
		range = Vector2i(p_offset, pos);
	}
};

