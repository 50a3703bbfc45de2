#include "servers/text/text_server_extension.h"

#include "core/object/class_db.h"
#include "core/templates/local_vector.h"

#include <cstring>

void TextServerExtension::_bind_methods() {
#define TS_NAMES_OF_PARAMS(m_params, ...) TS_MAP(TS_P_STR, TS_COMMA, m_params)
#define TS_NAMES_GIVEN(m_params, ...) TS_EXPAND __VA_ARGS__
#define TS_NAMES(m_params, ...) TS_PICK(TS_NAMES_OF_PARAMS, TS_NAMES_GIVEN, __VA_ARGS__)(m_params, __VA_ARGS__)
#define TS_COMPAT_AFTER_font_draw_glyph VXVIRTUAL_BIND_COMPAT(_font_draw_glyph_compat);
#define TS_COMPAT_AFTER_font_draw_glyph_outline VXVIRTUAL_BIND_COMPAT(_font_draw_glyph_outline_compat);
#define TS_COMPAT_AFTER_shaped_text_draw VXVIRTUAL_BIND_COMPAT(_shaped_text_draw_compat);
#define TS_COMPAT_AFTER_shaped_text_draw_outline VXVIRTUAL_BIND_COMPAT(_shaped_text_draw_outline_compat);
#define TS_COMPAT_AFTER_font_get_global_oversampling
#define TS_COMPAT_AFTER_font_set_global_oversampling
#define TS_AFTER_S(m_name)
#define TS_AFTER_N(m_name)
#define TS_AFTER_Z(m_name)
#define TS_AFTER_X(m_name) TS_COMPAT_AFTER_##m_name
	struct Registration {
		const char *name;
		void (*bind)();
	};
	static const Registration table_order[] = {
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) \
	{ "_" #m_name, [] {                                                                         \
		 VXVIRTUAL_BIND(_##m_name, TS_NAMES(m_params, __VA_ARGS__));                            \
		 TS_AFTER_##m_bind(m_name)                                                              \
	 } },
#include "servers/text/text_server_ops.inc"
#undef TS_OP
	};
	// Where registration order differs from slot order: each overridable
	// moves to just before another.
	static const char *const moves[][2] = {
		{ "_shaped_text_get_ellipsis_glyph_count", "_shaped_text_get_ellipsis_glyphs" },
		{ "_shaped_text_draw", "_shaped_text_get_grapheme_bounds" },
		{ "_shaped_text_draw_outline", "_shaped_text_get_grapheme_bounds" },
		{ "_strip_diacritics", "_string_get_word_breaks" },
		{ "_is_valid_identifier", "_string_get_word_breaks" },
		{ "_is_valid_letter", "_string_get_word_breaks" },
	};
	LocalVector<const Registration *> order;
	for (const Registration &r : table_order) {
		order.push_back(&r);
	}
	const auto find = [&order](const char *p_name) {
		for (uint32_t i = 0; i < order.size(); i++) {
			if (strcmp(order[i]->name, p_name) == 0) {
				return i;
			}
		}
		CRASH_NOW_MSG("Unknown text server overridable.");
	};
	for (const auto &move : moves) {
		const Registration *moved = order[find(move[0])];
		order.remove_at(find(move[0]));
		order.insert(find(move[1]), moved);
	}
	for (uint32_t i = 0; i < order.size(); i++) {
		order[i]->bind();
	}
}

// --- Forwarding ----------------------------------------------------------------

#define TS_FALLBACK_PR(m_name, m_params)
#define TS_FALLBACK_PO(m_name, m_params)
#define TS_FALLBACK_BD(m_name, m_params)
#define TS_FALLBACK_BF(m_name, m_params) return TextServer::m_name(TS_MAP(TS_P_NAME, TS_COMMA, m_params));
#define TS_FWD_VOID(m_ret, m_name, m_kind, m_params, m_unsupplied)                 \
	if (_vxvirtual__##m_name##_call(TS_MAP(TS_P_NAME, TS_COMMA, m_params))) { \
		return;                                                                   \
	}                                                                             \
	TS_FALLBACK_##m_kind(m_name, m_params)
#define TS_FWD_RESULT(m_ret, m_name, m_kind, m_params, m_unsupplied)                    \
	ts_ext_arg<m_ret> ret = m_unsupplied;                                               \
	if (_vxvirtual__##m_name##_call(TS_MAP(TS_P_NAME_THEN, TS_NOSEP, m_params) ret)) { \
		return ret;                                                                     \
	}                                                                                   \
	TS_FALLBACK_##m_kind(m_name, m_params) return ret;
#define TS_FWD_S(m_ret, m_name, m_const, m_kind, m_params, m_unsupplied)                                       \
	auto TextServerExtension::m_name(TS_MAP(TS_P_DECL_NODEF, TS_COMMA, m_params)) TS_CONST_##m_const->m_ret { \
		TS_PICK(TS_FWD_VOID, TS_FWD_RESULT, m_unsupplied)(m_ret, m_name, m_kind, m_params, m_unsupplied) \
	}
#define TS_FWD_N TS_FWD_S
#define TS_FWD_X(m_ret, m_name, m_const, m_kind, m_params, m_unsupplied)
#define TS_FWD_Z(m_ret, m_name, m_const, m_kind, m_params, m_unsupplied)
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) TS_FWD_##m_bind(m_ret, m_name, m_const, m_kind, m_params, m_unsupplied)
#include "servers/text/text_server_ops.inc"
#undef TS_OP

// --- Operations written out ------------------------------------------------------

void TextServerExtension::font_draw_glyph(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const {
	if (_vxvirtual__font_draw_glyph_call(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color, p_oversampling)) {
		return;
	}
	_vxvirtual__font_draw_glyph_compat_call(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color);
}

void TextServerExtension::font_draw_glyph_outline(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const {
	if (_vxvirtual__font_draw_glyph_outline_call(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color, p_oversampling)) {
		return;
	}
	_vxvirtual__font_draw_glyph_outline_compat_call(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color);
}

void TextServerExtension::shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color, float p_oversampling) const {
	if (_vxvirtual__shaped_text_draw_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, p_oversampling)) {
		return;
	}
	if (_vxvirtual__shaped_text_draw_compat_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color)) {
		return;
	}
	TextServer::shaped_text_draw(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, p_oversampling);
}

void TextServerExtension::shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling) const {
	if (_vxvirtual__shaped_text_draw_outline_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling)) {
		return;
	}
	if (_vxvirtual__shaped_text_draw_outline_compat_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color)) {
		return;
	}
	TextServer::shaped_text_draw_outline(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling);
}

double TextServerExtension::font_get_global_oversampling() const {
	return 1.0;
}

void TextServerExtension::font_set_global_oversampling(double p_oversampling) {
}

CaretInfo TextServerExtension::shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const {
	CaretInfo caret;
	if (_vxvirtual__shaped_text_get_carets_call(p_shaped, p_position, &caret)) {
		return caret;
	}
	return TextServer::shaped_text_get_carets(p_shaped, p_position);
}
