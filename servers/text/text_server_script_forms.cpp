// Dictionary forms of glyph and caret records for scripts.
#include "servers/text/text_server.h"

namespace {

Array glyphs_to_array(const Glyph *p_glyphs, int64_t p_count) {
	Array result;
	result.set_typed(Variant::DICTIONARY, StringName(), Variant());
	if (p_count <= 0) {
		return result;
	}
	ERR_FAIL_NULL_V_MSG(p_glyphs, result, "The text server reports glyphs but hands back none.");
	for (int64_t i = 0; i < p_count; i++) {
		const Glyph &g = p_glyphs[i];
		Dictionary glyph;
		glyph["start"] = g.start;
		glyph["end"] = g.end;
		glyph["repeat"] = g.repeat;
		glyph["count"] = g.count;
		glyph["flags"] = g.flags;
		glyph["offset"] = Vector2(g.x_off, g.y_off);
		glyph["advance"] = g.advance;
		glyph["font_rid"] = g.font_rid;
		glyph["font_size"] = g.font_size;
		glyph["index"] = g.index;
		result.push_back(glyph);
	}
	return result;
}

} // namespace

Array TextServer::_shaped_text_get_glyphs_wrapper(const RID &p_shaped) const {
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	return glyphs_to_array(glyphs, shaped_text_get_glyph_count(p_shaped));
}

Array TextServer::_shaped_text_sort_logical_wrapper(const RID &p_shaped) {
	const Glyph *glyphs = shaped_text_sort_logical(p_shaped);
	return glyphs_to_array(glyphs, shaped_text_get_glyph_count(p_shaped));
}

Array TextServer::_shaped_text_get_ellipsis_glyphs_wrapper(const RID &p_shaped) const {
	const Glyph *glyphs = shaped_text_get_ellipsis_glyphs(p_shaped);
	return glyphs_to_array(glyphs, shaped_text_get_ellipsis_glyph_count(p_shaped));
}

Dictionary TextServer::_shaped_text_get_carets_wrapper(const RID &p_shaped, int64_t p_position) const {
	const CaretInfo caret = shaped_text_get_carets(p_shaped, p_position);
	Dictionary result;
	result["leading_rect"] = caret.leading_caret;
	result["leading_direction"] = caret.leading_direction;
	result["trailing_rect"] = caret.trailing_caret;
	result["trailing_direction"] = caret.trailing_direction;
	return result;
}
