// The text server interface: the vocabulary every text server shares (its
// enumerations and bit-flag sets), and the two records through which shaping
// results travel: Glyph, one placed glyph of a shaped text, and CaretInfo, the
// two carets at one caret position.
//
// Glyph arrays are contiguous: a grapheme of `count` glyphs occupies `count`
// consecutive records, the first of them carrying the count (0 on the rest).
// A glyph takes advance × repeat on its line.
#pragma once

#include "core/math/rect2.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/variant/type_info.h"

class TextServer : public RefCounted {
	VXCLASS(TextServer, RefCounted);

public:
#define TS_ENUM(m_name, m_bitfield) enum m_name {
#define TS_VALUE(m_name, m_value) m_name = m_value,
#define TS_ENUM_END(m_name) \
	}                       \
	;
#include "servers/text/text_server_enums.inc"
#undef TS_ENUM
#undef TS_VALUE
#undef TS_ENUM_END

	// The trimming flags a text control's overrun behaviour stands for; 0 for
	// OVERRUN_NO_TRIMMING and for any value outside the enumeration. A mask of
	// TextOverrunFlag bits.
	static int64_t overrun_behavior_to_flags(OverrunBehavior p_behavior);

protected:
	static void _bind_methods();
};

#define TS_ENUM(m_name, m_bitfield) VARIANT_ENUM_CAST(TextServer::m_name);
#define TS_VALUE(m_name, m_value)
#define TS_ENUM_END(m_name)
#include "servers/text/text_server_enums.inc"
#undef TS_ENUM
#undef TS_VALUE
#undef TS_ENUM_END

struct Glyph {
	int start = -1; // First character position of the grapheme.
	int end = -1; // Position just past the grapheme.
	uint8_t count = 0; // Glyphs of the grapheme, on its first glyph only.
	uint8_t repeat = 1; // Placements one after the other.
	uint16_t flags = 0; // TextServer::GraphemeFlag bits.
	float x_off = 0.f;
	float y_off = 0.f;
	float advance = 0.f; // Of one placement, along the line.
	RID font_rid;
	int font_size = 0;
	int32_t index = 0; // Glyph index, or the character code when font_rid is empty.
	int span_index = -1;

	// Same glyph of the same font at the same position.
	bool operator==(const Glyph &p_a) const;
	bool operator!=(const Glyph &p_a) const;
	// By position; within a grapheme the head (carrying the count) first.
	bool operator<(const Glyph &p_a) const;
	bool operator>(const Glyph &p_a) const;
};

struct CaretInfo {
	Rect2 leading_caret;
	Rect2 trailing_caret;
	TextServer::Direction leading_direction = TextServer::DIRECTION_AUTO;
	TextServer::Direction trailing_direction = TextServer::DIRECTION_AUTO;
};
