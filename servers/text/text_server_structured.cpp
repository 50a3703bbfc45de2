// Structured text ranges, localised numbers and the glyph dump.
#include "servers/text/text_server.h"

#include "core/math/vector3i.h"
#include "core/string/char_tables.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/variant/variant_glue.h"

namespace {

class RangeBuilder {
public:
	Array ranges;
	int p = 0;

	RangeBuilder() { ranges.set_typed(Variant::VECTOR3I, StringName(), Variant()); }
	void add(int p_from, int p_to, TextServer::Direction p_direction) { ranges.push_back(Vector3i(p_from, p_to, p_direction)); }
	void pending(int p_i) {
		if (p_i != p) {
			add(p, p_i, TextServer::DIRECTION_AUTO);
		}
	}
	void delimiter(int p_i) {
		pending(p_i);
		add(p_i, p_i + 1, TextServer::DIRECTION_LTR);
		p = p_i + 1;
	}
	void finish(int p_length) {
		if (p != p_length) {
			add(p, p_length, TextServer::DIRECTION_AUTO);
		}
	}
};

bool is_delimiter(char32_t p_c, const char32_t *p_delimiters) {
	for (const char32_t *d = p_delimiters; *d; d++) {
		if (*d == p_c) {
			return true;
		}
	}
	return false;
}

constexpr const char *FLAG_LETTERS[] = { "v", "R", "V", "w", "h", "s", "t", "e", "p", "u", "C", "S", "E", "h" };

} // namespace

Array TextServer::parse_structured_text(StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const {
	RangeBuilder r;
	const int length = int(p_text.length());
	switch (p_parser_type) {
		case STRUCTURED_TEXT_URI:
		case STRUCTURED_TEXT_FILE: {
			const char32_t *delimiters = p_parser_type == STRUCTURED_TEXT_URI ? U"\\@#&./:=?" : U"\\/:";
			for (int i = 0; i < length; i++) {
				if (is_delimiter(p_text[i], delimiters)) {
					r.delimiter(i);
				}
			}
			r.finish(length);
		} break;
		case STRUCTURED_TEXT_EMAIL: {
			bool local = true;
			for (int i = 0; i < length; i++) {
				if (local && p_text[i] == '@') {
					r.add(r.p, i, DIRECTION_AUTO);
					r.add(i, i + 1, DIRECTION_LTR);
					r.p = i + 1;
					local = false;
				} else if (!local && p_text[i] == '.') {
					r.delimiter(i);
				}
			}
			r.finish(length);
		} break;
		case STRUCTURED_TEXT_LIST: {
			if (p_args.size() != 1 || (p_args[0].get_type() != Variant::STRING && p_args[0].get_type() != Variant::STRING_NAME)) {
				break;
			}
			const String separator = p_args[0];
			const int separator_length = int(separator.length());
			const Vector<String> parts = p_text.split(separator, true);
			// Separators of any length; the last part has none after it.
			for (int64_t k = 0; k < parts.size(); k++) {
				const int n = int(parts[k].length());
				if (n > 0) {
					r.add(r.p, r.p + n, DIRECTION_INHERITED);
				}
				const int separator_end = MIN(r.p + n + separator_length, length);
				if (separator_end > r.p + n) {
					r.add(r.p + n, separator_end, DIRECTION_INHERITED);
				}
				r.p += n + separator_length;
			}
		} break;
		case STRUCTURED_TEXT_VXSCRIPT: {
			enum Mode {
				PLAIN,
				IDENTIFIER,
				DOUBLE_QUOTED,
				SINGLE_QUOTED,
			};
			Mode mode = PLAIN;
			for (int i = 0; i < length; i++) {
				const char32_t c = p_text[i];
				switch (mode) {
					case PLAIN:
						if (is_unicode_identifier_start(c) || c == '_') {
							r.pending(i);
							r.p = i;
							mode = IDENTIFIER;
						} else if (c == '"' || c == '\'') {
							r.delimiter(i);
							mode = c == '"' ? DOUBLE_QUOTED : SINGLE_QUOTED;
						} else if (c == '#') {
							r.pending(i);
							r.add(i, length, DIRECTION_AUTO);
							return r.ranges;
						}
						break;
					case IDENTIFIER:
						if (!is_unicode_identifier_continue(c)) {
							// The character ending the identifier opens the next plain run
							// without being examined itself.
							r.pending(i);
							r.p = i;
							mode = PLAIN;
						}
						break;
					case DOUBLE_QUOTED:
					case SINGLE_QUOTED:
						if (c == '\\') {
							i++;
						} else if (c == (mode == DOUBLE_QUOTED ? '"' : '\'')) {
							r.delimiter(i);
							mode = PLAIN;
						}
						break;
				}
			}
			if (r.p < length) {
				r.add(r.p, length, DIRECTION_AUTO);
			}
		} break;
		default:
			r.add(0, length, DIRECTION_INHERITED);
			break;
	}
	return r.ranges;
}

String TextServer::format_number(const String &p_string, const String &p_language) const {
	TranslationServer *ts = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(ts, p_string);
	return ts->format_number(p_string, p_language.is_empty() ? ts->get_tool_locale() : p_language);
}

String TextServer::parse_number(const String &p_string, const String &p_language) const {
	TranslationServer *ts = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(ts, p_string);
	return ts->parse_number(p_string, p_language.is_empty() ? ts->get_tool_locale() : p_language);
}

String TextServer::percent_sign(const String &p_language) const {
	TranslationServer *ts = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(ts, "%");
	return ts->get_percent_sign(p_language.is_empty() ? ts->get_tool_locale() : p_language);
}

void TextServer::print_shaped_text_glyphs(const RID &p_shaped) const {
	const int64_t ellipsis_pos = shaped_text_get_ellipsis_pos(p_shaped);
	const int64_t trim_pos = shaped_text_get_trim_pos(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	print_line(vformat("%x: range: %d-%d glyps: %d trim: %d ellipsis: %d", int64_t(p_shaped.get_id()), range.x, range.y, count, trim_pos, ellipsis_pos));
	for (int64_t i = 0; glyphs != nullptr && i < count; i++) {
		const Glyph &g = glyphs[i];
		String flags;
		for (int bit = 0; bit < int(std::size(FLAG_LETTERS)); bit++) {
			if (g.flags & (1 << bit)) {
				flags += FLAG_LETTERS[bit];
			}
		}
		print_line(vformat("   %d => range: %d-%d cnt:%d index:%x font:%x(%d) offset:%fx%f adv:%f rep:%d flags:%s", i, g.start, g.end, g.count, g.index, int64_t(g.font_rid.get_id()), g.font_size, g.x_off, g.y_off, g.advance, g.repeat, flags));
	}
}
