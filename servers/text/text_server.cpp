#include "servers/text/text_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"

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

int64_t TextServer::overrun_behavior_to_flags(OverrunBehavior p_behavior) {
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
