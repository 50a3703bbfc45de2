// The text server interface: the vocabulary every text server shares (its
// enumerations and bit-flag sets), and the two records through which shaping
// results travel: Glyph, one placed glyph of a shaped text, and CaretInfo, the
// two carets at one caret position.
//
// Glyph arrays are contiguous: a grapheme of `count` glyphs occupies `count`
// consecutive records, the first of them carrying the count (0 on the rest).
// A glyph takes advance × repeat on its line.
#pragma once

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/vector2i.h"
#include "core/variant/variant.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"
#include "core/templates/rid.h"
#include "core/variant/type_info.h"
#include "core/io/image.h"
#include "core/math/transform_2d.h"
#include "core/variant/array.h"
#include "servers/text/text_server_op_macros.h"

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

struct CaretInfo;

class TextServer : public RefCounted {
	VXCLASS(TextServer, RefCounted);

	// Accented letter -> base letter, filled once by the constructor.
	HashMap<char32_t, char32_t> diacritics_table;
	void _build_diacritics_table();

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

	// Every operation of a text server, in slot order (text_server_ops.inc
	// says which are pure and which have a body here). Positions count
	// characters of the source text; offsets are distances along the line.
	//
	// Bodies here: name_to_tag / tag_to_name know only the generic
	// "custom_abcd" names (four characters, space-padded, first one highest);
	// strip_diacritics drops U+02B0..U+036F and replaces accented Latin, Greek
	// and Cyrillic letters by their base letters; line breaks are flat
	// (start, end) pairs (a text without glyphs gives (0, 0), a width of 0 or
	// less breaks only at hard breaks, an empty width list is refused); word
	// breaks end before every grapheme with one of the grapheme flags and none
	// of the skip flags; carets, selection (spans in visual order, adjacent
	// ones merged), hit tests (-1 when nothing is hit) and navigation read the
	// glyphs alone; parse_structured_text gives (start, end, Direction)
	// Vector3i ranges; format_number and friends use the translation server's
	// tool locale for an empty language; every code point is one character for
	// string_get_character_breaks; the drawing skips glyphs starting before a
	// positive clip_l and stops at the first glyph ending past a positive
	// clip_r; the hex code box shows a code in hexadecimal digits, nothing for
	// code 0.
#define TS_PURE_PR = 0
#define TS_PURE_PO = 0
#define TS_PURE_BF
#define TS_PURE_BD
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) \
	virtual m_ret m_name(TS_MAP(TS_P_DECL, TS_COMMA, m_params)) TS_CONST_##m_const TS_PURE_##m_kind;
#include "servers/text/text_server_ops.inc"
#undef TS_OP
#undef TS_PURE_PR
#undef TS_PURE_PO
#undef TS_PURE_BF
#undef TS_PURE_BD

	// The trimming flags a text control's overrun behaviour stands for; 0 for
	// OVERRUN_NO_TRIMMING and for any value outside the enumeration.
	static BitField<TextOverrunFlag> overrun_behavior_to_flags(OverrunBehavior p_behavior);
	// True when one glyph has a glyph index and is not virtual.
	bool shaped_text_has_visible_chars(const RID &p_shaped) const;
	// Prints the shaped text's glyph list, for debugging.
	void print_shaped_text_glyphs(const RID &p_shaped) const;

	// Script forms of the record operations: glyphs as {"start", "end",
	// "repeat", "count", "flags", "offset", "advance", "font_rid", "font_size",
	// "index"} dictionaries, carets as {"leading_rect", "leading_direction",
	// "trailing_rect", "trailing_direction"}. A count above 0 with no glyph
	// array is refused.
	Array _shaped_text_get_glyphs_wrapper(const RID &p_shaped) const;
	Array _shaped_text_sort_logical_wrapper(const RID &p_shaped);
	Array _shaped_text_get_ellipsis_glyphs_wrapper(const RID &p_shaped) const;
	Dictionary _shaped_text_get_carets_wrapper(const RID &p_shaped, int64_t p_position) const;

	// Defines the font and text settings every text server reads and fills the
	// diacritics table.
	TextServer();

protected:
	static void _bind_methods();

private:
	// Older script forms: drawing without oversampling (0 is passed), word
	// breaks without skip flags.
	void _font_draw_glyph_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	void _font_draw_glyph_outline_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	void _shaped_text_draw_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color) const;
	void _shaped_text_draw_outline_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color) const;
	PackedInt32Array _shaped_text_get_word_breaks_compat(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags) const;

	void _draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	void _draw_shaped(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling, bool p_outline) const;
	PackedInt32Array _break_lines(const RID &p_shaped, const float *p_widths, int p_width_count, double p_width, bool p_once, int64_t p_start, BitField<LineBreakFlag> p_break_flags) const;
};

VARIANT_ENUM_CAST(InlineAlignment)
VX_ENUM_TYPE_NAME(InlineAlignment)
#define TS_ENUM(m_name, m_bitfield) VARIANT_ENUM_CAST(TextServer::m_name) VX_ENUM_TYPE_NAME(TextServer::m_name)
#define TS_VALUE(m_name, m_value)
#define TS_ENUM_END(m_name)
#include "servers/text/text_server_enums.inc"
#undef TS_ENUM
#undef TS_VALUE
#undef TS_ENUM_END


struct CaretInfo {
	Rect2 leading_caret;
	Rect2 trailing_caret;
	TextServer::Direction leading_direction = TextServer::DIRECTION_AUTO;
	TextServer::Direction trailing_direction = TextServer::DIRECTION_AUTO;
};

// Native extensions read both records with these layouts.
static_assert(sizeof(Glyph) == 48);
static_assert(sizeof(CaretInfo) == 40);

// The registry of the process's text servers, in registration order, and the
// holder of the primary one every text user calls. One per process, created
// by start-up on the main thread before the other servers; it takes no lock.
class TextServerManager : public Object {
	VXCLASS(TextServerManager, Object);

	static inline TextServerManager *singleton = nullptr;

	Ref<TextServer> primary_interface;
	Vector<Ref<TextServer>> interfaces;

protected:
	static void _bind_methods();

public:
	static TextServerManager *get_singleton() { return singleton; }

	// Refuses null and an interface already added.
	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const;
	// Refuses null, the primary interface and one never added.
	void remove_interface(const Ref<TextServer> &p_interface);
	// Null, reported, for an index out of range.
	Ref<TextServer> get_interface(int p_index) const;
	// One {"id", "name"} dictionary per interface, in index order.
	Array get_interfaces() const; // Typed to Dictionary.
	// The first interface of that exact name; null, reported, when none.
	Ref<TextServer> find_interface(const String &p_name) const;
	// Null clears the primary without notifying; otherwise the main loop gets
	// NOTIFICATION_TEXT_SERVER_CHANGED, even when it already was the primary.
	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	Ref<TextServer> get_primary_interface() const;

	TextServerManager();
	~TextServerManager() override;
};
