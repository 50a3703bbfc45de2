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

	// The trimming flags a text control's overrun behaviour stands for; 0 for
	// OVERRUN_NO_TRIMMING and for any value outside the enumeration. A mask of
	// TextOverrunFlag bits.
	static int64_t overrun_behavior_to_flags(OverrunBehavior p_behavior);

	// OpenType feature tags: the base knows only the generic "custom_abcd"
	// names; a tag is four characters, space-padded, first one highest.
	virtual int64_t name_to_tag(const String &p_name) const;
	virtual String tag_to_name(int64_t p_tag) const;
	// Drops spacing modifiers and combining marks (U+02B0..U+036F) and replaces
	// accented Latin, Greek and Cyrillic letters by their base letters.
	virtual String strip_diacritics(const String &p_string) const;

	// Ranges (start, end, Direction) that give a URI, path, e-mail address,
	// list or script line its own reading order; an Array of Vector3i.
	virtual Array parse_structured_text(StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const;
	// Localised digits, decimal point, minus and percent signs; an empty
	// language means the translation server's tool locale.
	virtual String format_number(const String &p_string, const String &p_language = String()) const;
	virtual String parse_number(const String &p_string, const String &p_language = String()) const;
	virtual String percent_sign(const String &p_language = String()) const;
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

	// The server's name as the manager lists it, and the Feature bits it has.
	virtual String get_name() const = 0;
	virtual int64_t get_features() const = 0;

	// Shaped-text queries every text server answers; the shared algorithms
	// below are written against these alone.
	virtual Vector2i shaped_text_get_range(const RID &p_shaped) const = 0;
	virtual Orientation shaped_text_get_orientation(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_glyph_count(const RID &p_shaped) const = 0;
	// Glyphs in visual order; valid until the shaped text changes.
	virtual const Glyph *shaped_text_get_glyphs(const RID &p_shaped) const = 0;
	// Glyphs in logical (ascending character) order.
	virtual const Glyph *shaped_text_sort_logical(const RID &p_shaped) = 0;
	virtual Direction shaped_text_get_direction(const RID &p_shaped) const = 0;
	virtual Direction shaped_text_get_inferred_direction(const RID &p_shaped) const = 0;
	virtual bool shaped_text_get_preserve_invalid(const RID &p_shaped) const = 0;
	virtual bool shaped_text_get_preserve_control(const RID &p_shaped) const = 0;
	// Glyph indices where trimming cut the text and where the ellipsis went;
	// below 0 when there is none.
	virtual int64_t shaped_text_get_trim_pos(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_ellipsis_pos(const RID &p_shaped) const = 0;
	virtual const Glyph *shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_ellipsis_glyph_count(const RID &p_shaped) const = 0;
	virtual void font_draw_glyph(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0) const = 0;
	virtual void font_draw_glyph_outline(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0) const = 0;
	virtual double shaped_text_get_ascent(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_descent(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_width(const RID &p_shaped) const = 0;
	// Ascending character positions at which a character ends.
	virtual PackedInt32Array shaped_text_get_character_breaks(const RID &p_shaped) const = 0;
	virtual bool shaped_text_update_breaks(const RID &p_shaped) = 0;
	virtual bool shaped_text_update_justification_ops(const RID &p_shaped) = 0;
	virtual int64_t font_get_glyph_index(const RID &p_font_rid, int64_t p_size, int64_t p_char, int64_t p_variation_selector) const = 0;
	virtual Vector2 font_get_glyph_advance(const RID &p_font_rid, int64_t p_size, int64_t p_glyph) const = 0;

	// Line breaking: flat (start, end) pairs of character positions; p_break_flags
	// is a mask of LineBreakFlag bits. A text without glyphs gives (0, 0); a
	// width of 0 or less breaks only at hard breaks.
	virtual PackedInt32Array shaped_text_get_line_breaks(const RID &p_shaped, double p_width, int64_t p_start = 0, int64_t p_break_flags = BREAK_MANDATORY | BREAK_WORD_BOUND);
	// One width per line; with p_once the text past the last width is left out,
	// otherwise the widths repeat. An empty p_width is refused.
	virtual PackedInt32Array shaped_text_get_line_breaks_adv(const RID &p_shaped, const PackedFloat32Array &p_width, int64_t p_start = 0, bool p_once = true, int64_t p_break_flags = BREAK_MANDATORY | BREAK_WORD_BOUND);
	// Words end before every grapheme carrying one of p_grapheme_flags and none
	// of p_skip_grapheme_flags.
	virtual PackedInt32Array shaped_text_get_word_breaks(const RID &p_shaped, int64_t p_grapheme_flags = GRAPHEME_IS_SPACE | GRAPHEME_IS_PUNCTUATION, int64_t p_skip_grapheme_flags = GRAPHEME_IS_VIRTUAL);

	// Carets at a text position: the trailing one where the cluster starting
	// there begins, the leading one where the cluster ending there ends.
	virtual CaretInfo shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const;

	// Highlight spans (start, end offsets along the line) of a character range,
	// in visual order, adjacent spans merged.
	virtual PackedVector2Array shaped_text_get_selection(const RID &p_shaped, int64_t p_start, int64_t p_end) const;
	virtual int64_t shaped_text_next_character_pos(const RID &p_shaped, int64_t p_pos) const;
	virtual int64_t shaped_text_prev_character_pos(const RID &p_shaped, int64_t p_pos) const;
	virtual int64_t shaped_text_closest_character_pos(const RID &p_shaped, int64_t p_pos) const;
	// Every code point is one character: 1, 2, ..., length.
	virtual PackedInt32Array string_get_character_breaks(const String &p_string, const String &p_language = String()) const;
	virtual Direction shaped_text_get_dominant_direction_in_range(const RID &p_shaped, int64_t p_start, int64_t p_end) const;
	// Index of the glyph under an offset along the line, or -1.
	virtual int64_t shaped_text_hit_test_grapheme(const RID &p_shaped, double p_coords) const;
	// Caret position nearest an offset along the line, or -1.
	virtual int64_t shaped_text_hit_test_position(const RID &p_shaped, double p_coords) const;
	virtual Vector2 shaped_text_get_grapheme_bounds(const RID &p_shaped, int64_t p_pos) const;
	virtual int64_t shaped_text_next_grapheme_pos(const RID &p_shaped, int64_t p_pos) const;
	virtual int64_t shaped_text_prev_grapheme_pos(const RID &p_shaped, int64_t p_pos) const;

	// A box showing a character code in hexadecimal digits, standing on the
	// baseline at p_pos like a glyph; nothing for code 0.
	virtual void draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	// Draws the glyphs (and ellipsis) of a shaped text onto a canvas item;
	// clips of 0 or less are off. A glyph reaching past p_clip_r ends the
	// drawing.
	virtual void shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l = -1.0, double p_clip_r = -1.0, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0) const;
	virtual void shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l = -1.0, double p_clip_r = -1.0, int64_t p_outline_size = 1, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0) const;

	// Defines the font and text settings every text server reads and fills the
	// diacritics table.
	TextServer();

protected:
	static void _bind_methods();

private:
	void _draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	void _draw_shaped(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling, bool p_outline) const;
	PackedInt32Array _break_lines(const RID &p_shaped, const float *p_widths, int p_width_count, double p_width, bool p_once, int64_t p_start, int64_t p_break_flags);
};

#define TS_ENUM(m_name, m_bitfield) VARIANT_ENUM_CAST(TextServer::m_name);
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
