#include "servers/text/text_server.h"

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
