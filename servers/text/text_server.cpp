#include "servers/text/text_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/string/char_tables.h"

#include <cmath>
#include <iterator>

bool Glyph::operator==(const Glyph &p_a) const {
	return p_a.index == index && p_a.font_rid == font_rid && p_a.font_size == font_size && p_a.start == start;
}

bool Glyph::operator!=(const Glyph &p_a) const {
	return !(*this == p_a);
}

bool Glyph::operator<(const Glyph &p_a) const {
	if (p_a.start == start) {
		if (p_a.count == count) {
			return (p_a.flags & TextServer::GRAPHEME_IS_VIRTUAL) == 0;
		}
		return p_a.count < count;
	}
	return p_a.start > start;
}

bool Glyph::operator>(const Glyph &p_a) const {
	if (p_a.start == start) {
		if (p_a.count == count) {
			return (p_a.flags & TextServer::GRAPHEME_IS_VIRTUAL) != 0;
		}
		return p_a.count > count;
	}
	return p_a.start < start;
}

BitField<TextServer::TextOverrunFlag> TextServer::overrun_behavior_to_flags(OverrunBehavior p_behavior) {
	static constexpr int64_t FLAGS[] = {
		OVERRUN_NO_TRIM,
		OVERRUN_TRIM,
		OVERRUN_TRIM | OVERRUN_TRIM_WORD_ONLY,
		OVERRUN_TRIM | OVERRUN_ADD_ELLIPSIS,
		OVERRUN_TRIM | OVERRUN_TRIM_WORD_ONLY | OVERRUN_ADD_ELLIPSIS,
		OVERRUN_TRIM | OVERRUN_ADD_ELLIPSIS | OVERRUN_SHORT_STRING_ELLIPSIS,
		OVERRUN_TRIM | OVERRUN_TRIM_WORD_ONLY | OVERRUN_ADD_ELLIPSIS | OVERRUN_SHORT_STRING_ELLIPSIS,
	};
	const int64_t index = int64_t(p_behavior);
	if (index < 0 || index >= int64_t(std::size(FLAGS))) {
		return OVERRUN_NO_TRIM;
	}
	return FLAGS[index];
}

void TextServer::_bind_methods() {
	const StringName cls = get_class_static();
	// The enumeration name as the registry files it: the part after the class.
#define TS_ENUM(m_name, m_bitfield)                                                                         \
	{                                                                                                       \
		const StringName enum_name = GetTypeInfo<TextServer::m_name>::get_class_info().class_name;          \
		const bool bitfield = m_bitfield;
#define TS_VALUE(m_name, m_value) ClassDB::bind_integer_constant(cls, enum_name, #m_name, m_name, bitfield);
#define TS_ENUM_END(m_name) }
#include "servers/text/text_server_enums.inc"
#undef TS_ENUM
#undef TS_VALUE
#undef TS_ENUM_END

	// Every operation bound for scripts under its own name, in slot order.
#define TS_BIND_S(m_name, m_params) ClassDB::bind_method(D_METHOD(#m_name TS_MAP(TS_P_STR_THEN, TS_NOSEP, m_params)), &TextServer::m_name TS_MAP(TS_P_DEFVAL_THEN, TS_NOSEP, m_params));
#define TS_BIND_X(m_name, m_params) TS_BIND_S(m_name, m_params)
#define TS_BIND_N(m_name, m_params)
#define TS_BIND_Z(m_name, m_params)
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) TS_BIND_##m_bind(m_name, m_params)
#include "servers/text/text_server_ops.inc"
#undef TS_OP
#undef TS_BIND_S
#undef TS_BIND_X
#undef TS_BIND_N
#undef TS_BIND_Z

	// The script forms of the record operations, which are not virtual.
	ClassDB::bind_method(D_METHOD("shaped_text_has_visible_chars", "shaped"), &TextServer::shaped_text_has_visible_chars);
	ClassDB::bind_method(D_METHOD("shaped_text_get_glyphs", "shaped"), &TextServer::_shaped_text_get_glyphs_wrapper);
	ClassDB::bind_method(D_METHOD("shaped_text_sort_logical", "shaped"), &TextServer::_shaped_text_sort_logical_wrapper);
	ClassDB::bind_method(D_METHOD("shaped_text_get_ellipsis_glyphs", "shaped"), &TextServer::_shaped_text_get_ellipsis_glyphs_wrapper);
	ClassDB::bind_method(D_METHOD("shaped_text_get_carets", "shaped", "position"), &TextServer::_shaped_text_get_carets_wrapper);

	// Older signatures kept for scripts and extensions built against them.
	const Color white(1, 1, 1, 1);
	ClassDB::bind_compatibility_method(D_METHOD("font_draw_glyph", "font_rid", "canvas", "size", "pos", "index", "color"), &TextServer::_font_draw_glyph_compat, white);
	ClassDB::bind_compatibility_method(D_METHOD("font_draw_glyph_outline", "font_rid", "canvas", "size", "outline_size", "pos", "index", "color"), &TextServer::_font_draw_glyph_outline_compat, white);
	ClassDB::bind_compatibility_method(D_METHOD("shaped_text_draw", "shaped", "canvas", "pos", "clip_l", "clip_r", "color"), &TextServer::_shaped_text_draw_compat, -1, -1, white);
	ClassDB::bind_compatibility_method(D_METHOD("shaped_text_draw_outline", "shaped", "canvas", "pos", "clip_l", "clip_r", "outline_size", "color"), &TextServer::_shaped_text_draw_outline_compat, -1, -1, 1, white);
	ClassDB::bind_compatibility_method(D_METHOD("shaped_text_get_word_breaks", "shaped", "grapheme_flags"), &TextServer::_shaped_text_get_word_breaks_compat, int64_t(GRAPHEME_IS_SPACE | GRAPHEME_IS_PUNCTUATION));
}

void TextServer::_font_draw_glyph_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	font_draw_glyph(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color, 0.0);
}

void TextServer::_font_draw_glyph_outline_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	font_draw_glyph_outline(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color, 0.0);
}

void TextServer::_shaped_text_draw_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color) const {
	shaped_text_draw(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, 0.0);
}

void TextServer::_shaped_text_draw_outline_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color) const {
	shaped_text_draw_outline(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, 0.0);
}

PackedInt32Array TextServer::_shaped_text_get_word_breaks_compat(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags) const {
	return shaped_text_get_word_breaks(p_shaped, p_grapheme_flags, 0);
}

// --- Bodies every text server may replace ------------------------------------

bool TextServer::is_locale_using_support_data(const String &p_locale) const {
	return false;
}

Dictionary TextServer::font_get_ot_name_strings(const RID &p_font_rid) const {
	return Dictionary();
}

void TextServer::font_clear_system_fallback_cache() {
}

double TextServer::font_get_global_oversampling() const {
	return 1.0;
}

void TextServer::font_set_global_oversampling(double p_oversampling) {
}

void TextServer::reference_oversampling_level(double p_oversampling) {
}

void TextServer::unreference_oversampling_level(double p_oversampling) {
}

Vector2 TextServer::get_hex_code_box_size(int64_t p_size, int64_t p_index) const {
	const int scale = MAX(1, int(std::round(float(p_size) / 15.0f)));
	const int digits = p_index <= 0xFF ? 2 : (p_index <= 0xFFFF ? 3 : 4);
	return Vector2(4 * digits * scale, 15 * scale);
}

int64_t TextServer::is_confusable(const String &p_string, const PackedStringArray &p_dict) const {
	return -1;
}

bool TextServer::spoof_check(const String &p_string) const {
	return false;
}

bool TextServer::is_valid_identifier(const String &p_string) const {
	return p_string.is_valid_unicode_identifier();
}

bool TextServer::is_valid_letter(uint64_t p_unicode) const {
	return is_unicode_letter(char32_t(uint32_t(p_unicode)));
}

void TextServer::cleanup() {
}

bool TextServer::shaped_text_has_visible_chars(const RID &p_shaped) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	if (count <= 0) {
		return false;
	}
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	ERR_FAIL_NULL_V(glyphs, false);
	for (int64_t i = 0; i < count; i++) {
		if (glyphs[i].index != 0 && (glyphs[i].flags & GRAPHEME_IS_VIRTUAL) == 0) {
			return true;
		}
	}
	return false;
}

TextServer::TextServer() {
	if (ProjectSettings::get_singleton() != nullptr) {
		_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_antialiasing", PROPERTY_HINT_ENUM, "None,Grayscale,LCD Subpixel", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
		_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_hinting", PROPERTY_HINT_ENUM, "None,Light,Normal", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
		_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_subpixel_positioning", PROPERTY_HINT_ENUM, "Disabled,Auto,One Half of a Pixel,One Quarter of a Pixel", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
		_GLOBAL_DEF("gui/theme/default_font_multichannel_signed_distance_field", false, true);
		_GLOBAL_DEF("gui/theme/default_font_generate_mipmaps", false, true);
		_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/lcd_subpixel_layout", PROPERTY_HINT_ENUM, "Disabled,Horizontal RGB,Horizontal BGR,Vertical RGB,Vertical BGR", PROPERTY_USAGE_DEFAULT), 1);
		_GLOBAL_DEF("internationalization/locale/include_text_server_data", false, false, false, true);
		_GLOBAL_DEF(PropertyInfo(Variant::INT, "internationalization/locale/line_breaking_strictness", PROPERTY_HINT_ENUM, "Auto,Loose,Normal,Strict", PROPERTY_USAGE_DEFAULT), 0, false, false, true);
	}
	_build_diacritics_table();
}

int64_t TextServer::name_to_tag(const String &p_name) const {
	const CharString name = p_name.replace("custom_", "").ascii();
	if (name.length() == 0 || name.get_data()[0] == 0) {
		return 0;
	}
	uint8_t bytes[4] = { ' ', ' ', ' ', ' ' };
	for (int i = 0; i < 4 && i < name.length(); i++) {
		bytes[i] = uint8_t(name.get_data()[i]);
	}
	const uint32_t tag = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
	return int64_t(int32_t(tag));
}

String TextServer::tag_to_name(int64_t p_tag) const {
	String name = "custom_";
	for (int shift = 24; shift >= 0; shift -= 8) {
		const char32_t c = char32_t((uint64_t(p_tag) >> shift) & 0xFF);
		if (c == 0) {
			break;
		}
		name += c;
	}
	return name;
}

String TextServer::strip_diacritics(const String &p_string) const {
	String result;
	const int64_t length = p_string.length();
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = p_string[i];
		if (c >= 0x02B0 && c <= 0x036F) {
			continue;
		}
		const char32_t *base = diacritics_table.getptr(c);
		result += base != nullptr ? *base : c;
	}
	return result;
}
