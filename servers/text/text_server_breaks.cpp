// Line and word breaking shared by every text server, written against the
// glyph records and the abstract shaped-text queries only.
//
// The indent end is a character position (the end of the last leading space
// or tab); every test against it compares character positions, so ranges
// that do not start at 0 and graphemes of several characters break alike.
#include "servers/text/text_server.h"

namespace {

constexpr int64_t EDGE_FLAGS = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_BREAK_HARD | TextServer::GRAPHEME_IS_BREAK_SOFT;

bool is_edge(const Glyph &p_glyph, bool p_soft_hyphen_stops) {
	if ((p_glyph.flags & EDGE_FLAGS) == 0) {
		return false;
	}
	return !p_soft_hyphen_stops || (p_glyph.flags & TextServer::GRAPHEME_IS_SOFT_HYPHEN) == 0;
}

int step_of(const Glyph &p_glyph) {
	return MAX(int(p_glyph.count), 1);
}

float width_of(const Glyph &p_glyph) {
	return p_glyph.advance * p_glyph.repeat;
}

// Width and end of the leading spaces and tabs from glyph p_from on; an
// indent that exceeds p_width restarts at the glyph that overflowed it.
void measure_indent(const Glyph *p_glyphs, int p_count, int p_from, double p_width, double &r_indent, int &r_indent_end) {
	r_indent = 0;
	for (int i = p_from; i < p_count; i++) {
		if ((p_glyphs[i].flags & (TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_TAB)) == 0) {
			break;
		}
		r_indent += width_of(p_glyphs[i]);
		if (r_indent > p_width) {
			r_indent = width_of(p_glyphs[i]);
		}
		r_indent_end = p_glyphs[i].end;
	}
	r_indent = MIN(r_indent, 0.6 * p_width);
}

} // namespace

PackedInt32Array TextServer::shaped_text_get_line_breaks(const RID &p_shaped, double p_width, int64_t p_start, BitField<LineBreakFlag> p_break_flags) const {
	return _break_lines(p_shaped, nullptr, 0, p_width, false, p_start, p_break_flags);
}

PackedInt32Array TextServer::shaped_text_get_line_breaks_adv(const RID &p_shaped, const PackedFloat32Array &p_width, int64_t p_start, bool p_once, BitField<LineBreakFlag> p_break_flags) const {
	PackedInt32Array lines;
	ERR_FAIL_COND_V(p_width.is_empty(), lines);
	return _break_lines(p_shaped, p_width.ptr(), int(p_width.size()), 0, p_once, p_start, p_break_flags);
}

// p_widths null: one width (p_width) for every line, the line width summed in
// double precision; otherwise entry k is the width of line k.
PackedInt32Array TextServer::_break_lines(const RID &p_shaped, const float *p_widths, int p_width_count, double p_width, bool p_once, int64_t p_start, BitField<LineBreakFlag> p_break_flags) const {
	PackedInt32Array lines;
	const bool multi = p_widths != nullptr;
	BitField<LineBreakFlag> flags = p_break_flags;
	if (flags.has_flag(BREAK_TRIM_EDGE_SPACES)) {
		flags.set_flag(BREAK_TRIM_START_EDGE_SPACES).set_flag(BREAK_TRIM_END_EDGE_SPACES);
	}
	const bool trim_start = flags.has_flag(BREAK_TRIM_START_EDGE_SPACES);
	const bool trim_end = flags.has_flag(BREAK_TRIM_END_EDGE_SPACES);

	if (multi) {
		shaped_text_get_orientation(p_shaped);
	}
	// Bringing the break flags up to date changes no result of the server's
	// queries, so the breaking counts as a query.
	TextServer *self = const_cast<TextServer *>(this);
	self->shaped_text_update_breaks(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const Orientation orientation = shaped_text_get_orientation(p_shaped);
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = self->shaped_text_sort_logical(p_shaped);
	if (glyph_count <= 0 || glyphs == nullptr) {
		ERR_FAIL_COND_V_MSG(glyph_count > 0, lines, "Shaped text reports glyphs but hands back none.");
		lines.push_back(0);
		lines.push_back(0);
		return lines;
	}
	ERR_FAIL_COND_V(glyph_count > INT32_MAX, lines);
	const int count = int(glyph_count);

	int line_index = 0;
	int indent_line = -1;
	double indent = 0;
	int indent_end = 0;
	if (!multi && (flags & BREAK_TRIM_INDENT)) {
		measure_indent(glyphs, count, 0, p_width, indent, indent_end);
	}

	int line_start = int(MAX(int64_t(range.x), p_start));
	int last_end = line_start;
	int head = 0;
	int last_candidate = -1;
	int word_count = 0;
	bool trim_pending = false;
	double line_width = 0; // Rounded to single precision per step in the multi-width form.
	double available = p_width;

	auto line_width_limit = [&]() -> double { return multi ? double(p_widths[line_index]) : p_width; };
	auto add_width = [&](double p_amount) {
		line_width = multi ? double(float(line_width) + float(p_amount)) : line_width + p_amount;
	};
	auto narrow_after_break = [&](int p_glyph) {
		if (!multi && p_width > indent && glyphs[p_glyph].start > indent_end) {
			available = p_width - indent;
		}
	};
	auto emit = [&](int p_from, int p_to) {
		lines.push_back(p_from);
		lines.push_back(p_to);
	};
	// Emits the line ending after glyph p_break (an overflow candidate, or a
	// hard break when p_hard); p_current is the glyph being walked.
	auto emit_break = [&](int p_break, int p_current, bool p_hard) {
		const int break_end = glyphs[p_break].end;
		if (!trim_start && !trim_end) {
			if (line_start >= last_end) {
				emit(line_start, break_end);
				narrow_after_break(p_current);
				last_end = break_end;
			}
			line_start = break_end;
			return;
		}
		if (trim_start) {
			while (trim_pending && head < p_break && is_edge(glyphs[head], !p_hard)) {
				head += step_of(glyphs[head]);
			}
		}
		int end_index = p_break;
		if (trim_end && p_break >= head && p_break != 0) {
			while (is_edge(glyphs[end_index], !p_hard)) {
				end_index -= step_of(glyphs[end_index]);
				if (end_index < head || end_index <= 0) {
					break;
				}
			}
			end_index = MAX(end_index, 0);
		}
		if (head < count && glyphs[head].start >= last_end && glyphs[head].start != glyphs[end_index].end) {
			emit(glyphs[head].start, glyphs[end_index].end);
			narrow_after_break(p_current);
			last_end = p_hard ? break_end : glyphs[end_index].end;
		}
		line_start = break_end;
		trim_pending = true;
	};
	auto next_head = [&](int p_from) {
		int h = p_from;
		while (h < count && glyphs[h].end == line_start) {
			h++;
		}
		return h;
	};

	for (int i = 0; i < count; i++) {
		const Glyph &glyph = glyphs[i];
		if (multi) {
			if ((flags & BREAK_TRIM_INDENT) && indent_line != line_index) {
				int from = 0;
				while (from < count && glyphs[from].start < indent_end) {
					from++;
				}
				measure_indent(glyphs, count, from, p_widths[line_index], indent, indent_end);
				indent_line = line_index;
			}
			available = p_widths[line_index];
			if (available > indent && glyph.start > indent_end) {
				available -= indent;
			}
		}
		if (glyph.start < p_start) {
			head = i + 1;
			continue;
		}
		if (glyph.count > 0) {
			float grapheme_width = 0;
			for (int j = i; j < count && glyphs[j].start == glyph.start && glyphs[j].end == glyph.end; j++) {
				grapheme_width += width_of(glyphs[j]);
			}
			if (available > 0 && line_width + grapheme_width > available && last_candidate >= 0) {
				const int b = last_candidate;
				emit_break(b, i, false);
				line_start = glyphs[b].end;
				i = b;
				head = next_head(b + 1);
				word_count = 0;
				line_width = 0;
				last_candidate = -1;
				if (multi) {
					line_index++;
					if (line_index >= p_width_count) {
						if (p_once) {
							return lines;
						}
						line_index = 0;
					}
				}
				continue;
			}
			if ((flags & BREAK_MANDATORY) && (glyph.flags & GRAPHEME_IS_BREAK_HARD)) {
				emit_break(i, i, true);
				head = next_head(i + 1);
				line_width = 0;
				last_candidate = -1;
				if (multi) {
					if (p_once) {
						return lines;
					}
					line_index = 0;
				}
				continue;
			}
			if (flags & BREAK_WORD_BOUND) {
				if (glyph.flags & GRAPHEME_IS_BREAK_SOFT) {
					if (glyph.flags & GRAPHEME_IS_SOFT_HYPHEN) {
						const Vector2 hyphen = font_get_glyph_advance(glyph.font_rid, glyph.font_size, font_get_glyph_index(glyph.font_rid, glyph.font_size, 0x00AD, 0));
						const double hyphen_advance = orientation == ORIENTATION_HORIZONTAL ? hyphen.x : hyphen.y;
						if (line_width + grapheme_width + hyphen_advance <= line_width_limit()) {
							last_candidate = i;
							word_count++;
						}
					} else {
						last_candidate = i;
						if (glyph.start >= indent_end) {
							word_count++;
						}
					}
				}
				if ((flags & BREAK_ADAPTIVE) && word_count == 0) {
					last_candidate = i;
				}
			}
			if (flags & BREAK_GRAPHEME_BOUND) {
				last_candidate = i;
			}
		}
		add_width(width_of(glyph));
	}

	if (!lines.is_empty() && (last_end >= range.y || head >= count)) {
		return lines;
	}
	if (!trim_start) {
		emit(MAX(line_start, last_end), range.y);
	} else if (lines.is_empty() && head >= count) {
		emit(MAX(glyphs[count - 1].start, last_end), range.y);
	} else if (glyphs[head].start < last_end) {
		emit(last_end, range.y);
	} else {
		if (trim_pending) {
			while (head < count - 1 && is_edge(glyphs[head], false)) {
				head = MIN(head + step_of(glyphs[head]), count - 1);
			}
		}
		emit(glyphs[head].start, range.y);
	}
	return lines;
}

PackedInt32Array TextServer::shaped_text_get_word_breaks(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags, BitField<GraphemeFlag> p_skip_grapheme_flags) const {
	PackedInt32Array words;
	TextServer *self = const_cast<TextServer *>(this);
	self->shaped_text_update_justification_ops(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = self->shaped_text_sort_logical(p_shaped);
	if (count <= 0) {
		return words;
	}
	ERR_FAIL_NULL_V_MSG(glyphs, words, "Shaped text reports glyphs but hands back none.");

	int word_start = range.x;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &glyph = glyphs[i];
		if (glyph.count > 0 && p_grapheme_flags.has_flag(glyph.flags) && !p_skip_grapheme_flags.has_flag(glyph.flags)) {
			const int word_end = i == 0 ? glyph.start : glyphs[i - 1].end;
			if (word_end > word_start) {
				words.push_back(word_start);
				words.push_back(word_end);
			}
			word_start = glyph.end;
		}
	}
	if (word_start != range.y) {
		words.push_back(word_start);
		words.push_back(range.y);
	}
	return words;
}
