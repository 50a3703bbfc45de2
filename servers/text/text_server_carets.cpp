// Carets, selection spans, hit tests and caret navigation shared by every text
// server, written against the glyph records and the abstract shaped-text
// queries only. Offsets along the line are sums of glyph advances in visual
// order from the line's origin.
#include "servers/text/text_server.h"

#include <cmath>

namespace {

// Width of the cluster headed by p_glyphs[p_head] (its count glyphs), each
// glyph taken p_repeats ? repeat : 1 times.
float cluster_width(const Glyph *p_glyphs, int64_t p_glyph_count, int64_t p_head, bool p_repeats) {
	float width = 0;
	const int64_t last = MIN(p_head + MAX(int64_t(p_glyphs[p_head].count), int64_t(1)), p_glyph_count);
	for (int64_t j = p_head; j < last; j++) {
		width += p_repeats ? p_glyphs[j].repeat * p_glyphs[j].advance : p_glyphs[j].advance;
	}
	return width;
}

// A rectangle along the line: p_along/p_length on the line's axis, p_across/
// p_thickness across it.
Rect2 line_rect(bool p_horizontal, real_t p_along, real_t p_across, real_t p_length, real_t p_thickness) {
	return p_horizontal ? Rect2(p_along, p_across, p_length, p_thickness) : Rect2(p_across, p_along, p_thickness, p_length);
}

} // namespace

CaretInfo TextServer::shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const {
	const bool horizontal = shaped_text_get_orientation(p_shaped) == ORIENTATION_HORIZONTAL;
	const Vector2i range = shaped_text_get_range(p_shaped);
	const real_t s0 = real_t(range.x), s1 = real_t(range.y);
	const real_t ascent = real_t(shaped_text_get_ascent(p_shaped));
	const real_t descent = real_t(shaped_text_get_descent(p_shaped));
	const real_t full = ascent + descent;
	const real_t half = (ascent + descent) * real_t(0.5);
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);

	CaretInfo caret;
	if (glyph_count <= 0 || glyphs == nullptr) {
		return caret;
	}

	real_t off = 0;
	// Advances of zero-length inline objects waiting to be placed; several in
	// a row all count.
	real_t held = 0;
	for (int64_t i = 0; i < glyph_count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count > 0) {
			if ((g.flags & GRAPHEME_IS_EMBEDDED_OBJECT) && g.start == g.end) {
				held += g.advance;
				continue;
			}
			if ((g.flags & GRAPHEME_IS_VIRTUAL) == 0 && p_position >= g.start && p_position <= g.end) {
				const real_t cluster = cluster_width(glyphs, glyph_count, i, true);
				// A cluster without characters gets a zero-width caret.
				const real_t char_width = g.end > g.start ? cluster / real_t(g.end - g.start) : 0;
				const bool rtl = g.flags & GRAPHEME_IS_RTL;
				if (p_position == g.start) {
					const real_t height = s0 == real_t(g.start) ? full : half;
					caret.trailing_caret = rtl ? line_rect(horizontal, off + cluster, -ascent, -char_width, height) : line_rect(horizontal, off, -ascent, char_width, height);
					caret.trailing_direction = rtl ? DIRECTION_RTL : DIRECTION_LTR;
				}
				if (p_position == g.end) {
					const bool at_end = s1 == real_t(g.end);
					const real_t across = at_end ? -ascent : half - ascent;
					const real_t height = at_end ? full : half;
					caret.leading_caret = rtl ? line_rect(horizontal, off + held, across, char_width, height) : line_rect(horizontal, off + cluster + held, across, -char_width, height);
					caret.leading_direction = rtl ? DIRECTION_RTL : DIRECTION_LTR;
				}
				if (p_position > g.start && p_position < g.end) {
					const Rect2 inside = rtl ? line_rect(horizontal, off + real_t(g.end - p_position) * char_width, -ascent, -char_width, full) : line_rect(horizontal, off + real_t(p_position - g.start) * char_width, -ascent, char_width, full);
					caret.leading_caret = inside;
					caret.trailing_caret = inside;
				}
			}
		}
		off += g.repeat * g.advance;
		if (held != 0) {
			off += held;
			held = 0;
		}
	}
	return caret;
}

PackedVector2Array TextServer::shaped_text_get_selection(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	PackedVector2Array ranges;
	if (p_start == p_end) {
		return ranges;
	}
	const int64_t start = MIN(p_start, p_end);
	const int64_t end = MAX(p_start, p_end);
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyph_count <= 0 || glyphs == nullptr) {
		return ranges;
	}

	real_t off = 0;
	for (int64_t i = 0; i < glyph_count; i++) {
		const Glyph &g = glyphs[i];
		for (int k = 0; k < g.repeat; k++) {
			if (g.count > 0 && (g.index != 0 || (g.flags & GRAPHEME_IS_SPACE)) && g.start < end && g.end > start) {
				const real_t width = cluster_width(glyphs, glyph_count, i, false);
				const real_t per_char = g.end > g.start ? width / real_t(g.end - g.start) : 0;
				const bool rtl = g.flags & GRAPHEME_IS_RTL;
				Vector2 span;
				if (g.start >= start && g.end <= end) {
					span = Vector2(off, off + width);
				} else if (g.start >= start) {
					span = rtl ? Vector2(off + per_char * real_t(g.end - end), off + width) : Vector2(off, off + per_char * real_t(end - g.start));
				} else if (g.end <= end) {
					span = rtl ? Vector2(off, off + per_char * real_t(g.end - start)) : Vector2(off + per_char * real_t(start - g.start), off + width);
				} else {
					span = rtl ? Vector2(off + per_char * real_t(g.end - end), off + per_char * real_t(g.end - start)) : Vector2(off + per_char * real_t(start - g.start), off + per_char * real_t(end - g.start));
				}
				const int64_t last = ranges.size() - 1;
				if (last >= 0 && (ranges[last].y == span.x || std::fabs(ranges[last].y - span.x) < real_t(0.001))) {
					ranges.write[last].y = span.y;
				} else {
					ranges.push_back(span);
				}
			}
			off += g.advance;
		}
	}
	return ranges;
}

int64_t TextServer::shaped_text_next_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	int64_t previous = shaped_text_get_range(p_shaped).x;
	for (int64_t i = 0; i < breaks.size(); i++) {
		if (breaks[i] > p_pos) {
			return breaks[i];
		}
		previous = breaks[i];
	}
	return previous;
}

int64_t TextServer::shaped_text_prev_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	int64_t previous = shaped_text_get_range(p_shaped).x;
	for (int64_t i = 0; i < breaks.size(); i++) {
		if (breaks[i] >= p_pos) {
			return previous;
		}
		previous = breaks[i];
	}
	return previous;
}

int64_t TextServer::shaped_text_closest_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	int64_t previous = shaped_text_get_range(p_shaped).x;
	for (int64_t i = 0; i < breaks.size(); i++) {
		const int64_t boundary = breaks[i];
		if (boundary == p_pos) {
			return boundary;
		}
		if (boundary > p_pos) {
			return (boundary - p_pos) < (p_pos - previous) ? boundary : previous;
		}
		previous = boundary;
	}
	return previous;
}

PackedInt32Array TextServer::string_get_character_breaks(const String &p_string, const String &p_language) const {
	PackedInt32Array breaks;
	const int64_t length = p_string.length();
	breaks.resize(length);
	int32_t *w = breaks.ptrw();
	for (int64_t i = 0; i < length; i++) {
		w[i] = int32_t(i + 1);
	}
	return breaks;
}

TextServer::Direction TextServer::shaped_text_get_dominant_direction_in_range(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	if (p_start == p_end) {
		return DIRECTION_AUTO;
	}
	const int64_t low = MIN(p_start, p_end);
	const int64_t high = MAX(p_start, p_end);
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyph_count <= 0 || glyphs == nullptr) {
		return DIRECTION_AUTO;
	}
	int64_t ltr = 0, rtl = 0;
	for (int64_t i = 0; i < glyph_count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count > 0 && g.end > low && g.start < high) {
			if (g.flags & GRAPHEME_IS_RTL) {
				rtl++;
			} else {
				ltr++;
			}
		}
	}
	return ltr > rtl ? DIRECTION_LTR : (rtl > ltr ? DIRECTION_RTL : DIRECTION_AUTO);
}

int64_t TextServer::shaped_text_hit_test_grapheme(const RID &p_shaped, double p_coords) const {
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyph_count <= 0 || glyphs == nullptr) {
		return -1;
	}
	double off = 0;
	for (int64_t i = 0; i < glyph_count; i++) {
		for (int k = 0; k < glyphs[i].repeat; k++) {
			if (p_coords >= off && p_coords < off + glyphs[i].advance) {
				return i;
			}
			off += glyphs[i].advance;
		}
	}
	return -1;
}

int64_t TextServer::shaped_text_hit_test_position(const RID &p_shaped, double p_coords) const {
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	const bool empty = glyph_count <= 0 || glyphs == nullptr;
	if (std::floor(p_coords) <= 0) {
		if (empty) {
			return 0;
		}
		return (glyphs[0].flags & GRAPHEME_IS_RTL) ? glyphs[0].end : glyphs[0].start;
	}
	if (std::ceil(p_coords) >= shaped_text_get_width(p_shaped)) {
		if (empty) {
			return 0;
		}
		const Glyph &last = glyphs[glyph_count - 1];
		return (last.flags & GRAPHEME_IS_RTL) ? last.start : last.end;
	}
	if (empty) {
		return -1;
	}

	float off = 0;
	for (int64_t i = 0; i < glyph_count; i++) {
		const Glyph &g = glyphs[i];
		const float advance = g.advance * g.repeat;
		if (double(off) + advance < p_coords && g.count == 1) {
			// A one-glyph grapheme wholly before the offset decides nothing.
			off += advance;
			continue;
		}
		if (g.count > 0) {
			const float width = g.count == 1 ? advance : cluster_width(glyphs, glyph_count, i, true);
			const double middle = off + width / 2;
			const double end = off + width;
			const bool ltr = (g.flags & GRAPHEME_IS_RTL) == 0;
			if ((g.flags & GRAPHEME_IS_VIRTUAL) == 0 && off <= p_coords) {
				if (p_coords < end && g.start + 1 < g.end) {
					const int n = g.end - g.start;
					const double slice = width / n;
					for (int k = 0; k < n; k++) {
						const double from = off + k * slice;
						const double center = from + slice / 2;
						if (p_coords >= from && p_coords < center) {
							return ltr ? g.start + k : g.end - k;
						}
						if (p_coords >= center && p_coords < from + slice) {
							return ltr ? g.start + k + 1 : g.end - k - 1;
						}
					}
				} else if (p_coords < middle) {
					return ltr ? g.start : g.end;
				}
			}
			if ((g.flags & GRAPHEME_IS_VIRTUAL) && off <= p_coords && p_coords < end) {
				return ltr ? g.start : g.end;
			}
			if (middle <= p_coords && p_coords < end) {
				return ltr ? g.end : g.start;
			}
		}
		off += advance;
	}
	return -1;
}

Vector2 TextServer::shaped_text_get_grapheme_bounds(const RID &p_shaped, int64_t p_pos) const {
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyph_count <= 0 || glyphs == nullptr) {
		return Vector2();
	}
	float off = 0;
	for (int64_t i = 0; i < glyph_count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count > 0 && (g.index != 0 || (g.flags & GRAPHEME_IS_SPACE)) && g.start <= p_pos && p_pos <= g.end) {
			return Vector2(off, off + cluster_width(glyphs, glyph_count, i, false));
		}
		off += g.advance * g.repeat;
	}
	return Vector2();
}

int64_t TextServer::shaped_text_next_grapheme_pos(const RID &p_shaped, int64_t p_pos) const {
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	for (int64_t i = 0; glyphs != nullptr && i < glyph_count; i++) {
		if (glyphs[i].start <= p_pos && p_pos < glyphs[i].end) {
			return glyphs[i].end;
		}
	}
	return p_pos;
}

int64_t TextServer::shaped_text_prev_grapheme_pos(const RID &p_shaped, int64_t p_pos) const {
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	for (int64_t i = 0; glyphs != nullptr && i < glyph_count; i++) {
		if (glyphs[i].start < p_pos && p_pos <= glyphs[i].end) {
			return glyphs[i].start;
		}
	}
	return p_pos;
}
