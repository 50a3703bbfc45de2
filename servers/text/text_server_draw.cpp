// Drawing of shaped text, its outlines and hex code boxes, through the text
// server's own glyph drawing and the rendering server's canvas rectangles.
#include "servers/text/text_server.h"

#include "servers/rendering/rendering_server.h"

#include <cmath>

namespace {

// Seven-segment masks of the hexadecimal digits; bit 0x40 is the top bar.
constexpr uint8_t DIGIT_SEGMENTS[16] = { 0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0x7F, 0x7B, 0x77, 0x1F, 0x4E, 0x3D, 0x4F, 0x47 };

void add_rect(const RID &p_canvas, const Rect2 &p_rect, const Color &p_color) {
	RenderingServer::get_singleton()->canvas_item_add_rect(p_canvas, p_rect, p_color, false);
}

void draw_digit(const RID &p_canvas, int p_digit, real_t p_x, real_t p_y, real_t p_unit, const Color &p_color) {
	const uint8_t mask = DIGIT_SEGMENTS[p_digit & 0xF];
	const real_t u = p_unit;
	const Rect2 bars[7] = {
		Rect2(p_x, p_y, 3 * u, u), // 0x40 top
		Rect2(p_x + 2 * u, p_y, u, 3 * u), // 0x20 upper right
		Rect2(p_x + 2 * u, p_y + 2 * u, u, 3 * u), // 0x10 lower right
		Rect2(p_x, p_y + 4 * u, 3 * u, u), // 0x08 bottom
		Rect2(p_x, p_y + 2 * u, u, 3 * u), // 0x04 lower left
		Rect2(p_x, p_y, u, 3 * u), // 0x02 upper left
		Rect2(p_x, p_y + 2 * u, 3 * u, u), // 0x01 middle
	};
	for (int bar = 0; bar < 7; bar++) {
		if (mask & (0x40 >> bar)) {
			add_rect(p_canvas, bars[bar], p_color);
		}
	}
}

} // namespace

void TextServer::draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	_draw_hex_code_box(p_canvas, p_size, p_pos, p_index, p_color);
}

void TextServer::_draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	if (p_index == 0) {
		return;
	}
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	const int unit = MAX(1, int(std::round(float(p_size) / 15.0f)));
	const int width = p_index <= 0xFF ? 7 : (p_index <= 0xFFFF ? 11 : 15);
	const int columns = (width - 3) / 4;
	const real_t u = real_t(unit);
	const Vector2 p = p_pos - Vector2(0, real_t(int(15 * unit * 0.85)));

	add_rect(p_canvas, Rect2(p.x, p.y, u, 15 * u), p_color);
	add_rect(p_canvas, Rect2(p.x + (width - 1) * u, p.y, u, 15 * u), p_color);
	add_rect(p_canvas, Rect2(p.x, p.y, width * u, u), p_color);
	add_rect(p_canvas, Rect2(p.x, p.y + 15 * u - u, width * u, u), p_color);

	// Digits most significant first: the top row, then the bottom row.
	const int digits = columns * 2;
	for (int d = 0; d < digits; d++) {
		const int shift = 4 * (digits - 1 - d);
		const int row = d / columns;
		const int column = d % columns;
		draw_digit(p_canvas, int((p_index >> shift) & 0xF), p.x + (2 + 4 * column) * u, p.y + (row == 0 ? 2 : 8) * u, u, p_color);
	}
}

void TextServer::shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color, float p_oversampling) const {
	_draw_shaped(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, 0, p_color, p_oversampling, false);
}

void TextServer::shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling) const {
	_draw_shaped(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling, true);
}

void TextServer::_draw_shaped(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling, bool p_outline) const {
	const bool horizontal = shaped_text_get_orientation(p_shaped) == ORIENTATION_HORIZONTAL;
	bool hex_boxes = false;
	Direction direction;
	if (p_outline) {
		direction = shaped_text_get_inferred_direction(p_shaped);
	} else {
		hex_boxes = shaped_text_get_preserve_control(p_shaped) || shaped_text_get_preserve_invalid(p_shaped);
		direction = shaped_text_get_direction(p_shaped);
	}
	const int64_t ellipsis_pos = shaped_text_get_ellipsis_pos(p_shaped);
	const int64_t trim_pos = shaped_text_get_trim_pos(p_shaped);
	const Glyph *ellipsis = shaped_text_get_ellipsis_glyphs(p_shaped);
	const int64_t ellipsis_count = ellipsis != nullptr ? shaped_text_get_ellipsis_glyph_count(p_shaped) : 0;
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	const bool has_ellipsis = ellipsis_pos >= 0;
	const bool rtl = direction == DIRECTION_RTL;

	Vector2 ofs;
	auto advance = [&](const Glyph &p_glyph) {
		if (horizontal) {
			ofs.x += p_glyph.advance;
		} else {
			ofs.y += p_glyph.advance;
		}
	};
	auto draw = [&](const Glyph &p_glyph) {
		const Vector2 at = p_pos + ofs + Vector2(p_glyph.x_off, p_glyph.y_off);
		if (p_outline) {
			font_draw_glyph_outline(p_glyph.font_rid, p_canvas, p_glyph.font_size, p_outline_size, at, p_glyph.index, p_color, p_oversampling);
		} else {
			font_draw_glyph(p_glyph.font_rid, p_canvas, p_glyph.font_size, at, p_glyph.index, p_color, p_oversampling);
		}
	};
	auto draw_ellipsis = [&](bool p_backwards) {
		for (int64_t k = 0; k < ellipsis_count; k++) {
			const Glyph &g = ellipsis[p_backwards ? ellipsis_count - 1 - k : k];
			for (int r = 0; r < g.repeat; r++) {
				draw(g);
				advance(g);
			}
		}
	};

	if (rtl && has_ellipsis) {
		draw_ellipsis(true);
	}
	for (int64_t i = 0; glyphs != nullptr && i < glyph_count; i++) {
		if (trim_pos >= 0) {
			if (rtl) {
				if (i < trim_pos) {
					continue;
				}
			} else if (i == trim_pos) {
				break;
			}
		}
		const Glyph &g = glyphs[i];
		for (int r = 0; r < g.repeat; r++) {
			const double along = horizontal ? ofs.x : ofs.y;
			if (p_clip_r > 0 && along + g.advance > p_clip_r) {
				return;
			}
			if (!(p_clip_l > 0 && along < p_clip_l)) {
				if (g.font_rid.is_valid()) {
					draw(g);
				} else if (hex_boxes && (g.flags & (GRAPHEME_IS_VIRTUAL | GRAPHEME_IS_EMBEDDED_OBJECT)) == 0 && g.index != 0) {
					_draw_hex_code_box(p_canvas, g.font_size, p_pos + ofs + Vector2(g.x_off, g.y_off), g.index, p_color);
				}
			}
			advance(g);
		}
	}
	if (!rtl && has_ellipsis && ellipsis_count > 0) {
		draw_ellipsis(false);
	}
}
