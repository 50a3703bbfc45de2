#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <limits>

const char *VariantParser::token_names[VariantParser::TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

// --- Streams -------------------------------------------------------------------

char32_t VariantParser::Stream::_refill() {
	readahead_filled = _read_buffer(readahead_buffer, use_readahead ? READAHEAD_SIZE : 1);
	// A later call refills again, so a source that has grown still delivers.
	readahead_position = 1;
	if (readahead_filled == 0) {
		end_reached = true;
		return 0;
	}
	return readahead_buffer[0];
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);
	const int64_t available = MAX(int64_t(text.length()) - position, int64_t(0));
	const char32_t *src = text.get_data() + position;
	if (available >= int64_t(p_num_chars)) {
		memcpy(p_buffer, src, sizeof(char32_t) * p_num_chars);
		position += int32_t(p_num_chars);
		return p_num_chars;
	}
	if (available > 0) {
		memcpy(p_buffer, src, sizeof(char32_t) * size_t(available));
		position += int32_t(available);
	}
	p_buffer[available] = 0;
	return uint32_t(available);
}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);
	ERR_FAIL_COND_V(file.is_null(), 0);
	uint8_t temp[READAHEAD_SIZE];
	const uint32_t want = MIN(p_num_chars, READAHEAD_SIZE);
	const uint64_t num_read = file->get_buffer(temp, want);
	for (uint64_t i = 0; i < num_read; i++) {
		p_buffer[i] = temp[i];
	}
	return uint32_t(num_read);
}

bool VariantParser::StreamFile::_at_end() const {
	return file.is_null() || file->eof_reached();
}

bool VariantParser::StreamString::_at_end() const {
	return position > text.length();
}

// --- Tokenizer -----------------------------------------------------------------

namespace {

using TK = VariantParser::TokenKind;

bool is_text_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

bool is_text_letter(char32_t c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_text_hex_digit(char32_t c) {
	return is_text_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Token text: 63 characters and the terminator in place, longer texts on
// the heap, grown by powers of two. Code points (TokenText) or the raw bytes
// of a UTF-8 source (TokenBytes).
template <typename C>
class InlineText {
	C local[64];
	LocalVector<C> heap;
	uint32_t len = 0;

public:
	_FORCE_INLINE_ void push(C p_char) {
		if (likely(len < 63)) {
			local[len++] = p_char;
			return;
		}
		if (len == 63) {
			heap.reserve(next_power_of_2(uint32_t(len + 2)));
			for (uint32_t i = 0; i < len; i++) {
				heap.push_back(local[i]);
			}
		}
		heap.push_back(p_char);
		len++;
	}
	uint32_t size() const { return len; }
	void clear() {
		len = 0;
		heap.clear();
	}
	// NUL-terminated.
	const C *c_str() {
		if (len < 64) {
			local[len] = 0;
			return local;
		}
		// The terminator stays in the storage past the size; shrinking never
		// moves the storage, and nothing is pushed before the text is read.
		heap.push_back(0);
		heap.resize(len);
		return heap.ptr();
	}
	const C *ptr() const { return len < 64 ? local : heap.ptr(); }
	// Appends the text as a String does code points (checked once, in bulk).
	void append_to(String &r_str) const {
		if (len > 0) {
			r_str.append_utf32(Span<char32_t>(ptr(), len));
		}
	}
	String to_string() const {
		String s;
		append_to(s);
		return s;
	}
};

using TokenText = InlineText<char32_t>;
using TokenBytes = InlineText<char>;

Error fail_token(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.kind = VariantParser::TK_ERROR;
	return ERR_PARSE_ERROR;
}

// Appends pending UTF-8 bytes of a file-backed text, decoded. The decoder
// drops an encoded U+FEFF at the start as a byte order mark; inside a string
// the bytes come from the middle of the stream and that character is text,
// so p_in_string keeps it (strings and simple tags, which never start a
// stream; an unquoted key may, and its leading mark still goes).
void flush_utf8(TokenBytes &r_bytes, String &r_str, bool p_in_string = false) {
	if (r_bytes.size() == 0) {
		return;
	}
	const char *bytes = r_bytes.ptr();
	int count = int(r_bytes.size());
	if (p_in_string && count >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB && uint8_t(bytes[2]) == 0xBF) {
		r_str += char32_t(0xFEFF);
		bytes += 3;
		count -= 3;
	}
	r_str.append_utf8(bytes, count);
	r_bytes.clear();
}

Error read_string(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &r_line, String &r_err_str, bool p_string_name) {
	const bool utf8 = p_stream->is_utf8_source();
	String str;
	// Code points of a text source gather here and enter the String at once.
	TokenText chars;
	// Raw bytes of a UTF-8 source wait here; escapes are code points and are
	// appended after the bytes before them are decoded.
	TokenBytes bytes;
	char32_t lead = 0;
	while (true) {
		const char32_t ch = p_stream->read_char();
		if (ch == 0) {
			return fail_token(r_token, r_err_str, "Unterminated string");
		}
		if (ch == '"') {
			if (lead != 0) {
				return fail_token(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			break;
		}
		if (ch == '\\') {
			const char32_t e = p_stream->read_char();
			if (e == 0) {
				return fail_token(r_token, r_err_str, "Unterminated string");
			}
			char32_t r = 0;
			switch (e) {
				case 'b':
					r = 8;
					break;
				case 't':
					r = 9;
					break;
				case 'n':
					r = 10;
					break;
				case 'f':
					r = 12;
					break;
				case 'r':
					r = 13;
					break;
				// The writer escapes BEL and vertical tab this way in names,
				// paths and string lists; reading them as letters lost them.
				case 'a':
					r = 7;
					break;
				case 'v':
					r = 11;
					break;
				case 'u':
				case 'U': {
					const int digits = e == 'u' ? 4 : 6;
					for (int i = 0; i < digits; i++) {
						const char32_t h = p_stream->read_char();
						if (h == 0) {
							return fail_token(r_token, r_err_str, "Unterminated string");
						}
						if (!is_text_hex_digit(h)) {
							return fail_token(r_token, r_err_str, "Malformed hex constant in string");
						}
						char32_t v;
						if (is_text_digit(h)) {
							v = h - '0';
						} else if (h >= 'a') {
							v = h - 'a' + 10;
						} else {
							v = h - 'A' + 10;
						}
						r = (r << 4) | v;
					}
				} break;
				default:
					if (utf8 && e >= 0x80) {
						// The escaped character is a multi-byte one: its lead
						// byte joins the bytes that follow and is decoded with
						// them.
						if (lead != 0) {
							return fail_token(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						bytes.push(char(uint8_t(e)));
						continue;
					}
					r = e;
					break;
			}
			if (r >= 0xD800 && r <= 0xDBFF) {
				if (lead != 0) {
					return fail_token(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
				}
				lead = r;
				continue;
			}
			if (r >= 0xDC00 && r <= 0xDFFF) {
				if (lead == 0) {
					return fail_token(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
				}
				r = (lead - 0xD800) * 1024 + (r - 0xDC00) + 0x10000;
				lead = 0;
			} else if (lead != 0) {
				return fail_token(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			if (utf8) {
				// An escape names a code point, also in a byte source.
				flush_utf8(bytes, str, true);
				str += r;
			} else {
				chars.push(r);
			}
			continue;
		}
		if (lead != 0) {
			return fail_token(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
		}
		if (ch == '\n') {
			r_line++;
		}
		if (utf8) {
			bytes.push(char(uint8_t(ch)));
		} else {
			chars.push(ch);
		}
	}
	if (utf8) {
		flush_utf8(bytes, str, true);
	} else {
		chars.append_to(str);
	}
	if (p_string_name) {
		r_token.kind = VariantParser::TK_STRING_NAME;
		r_token.value = StringName(str);
	} else {
		r_token.kind = VariantParser::TK_STRING;
		r_token.value = str;
	}
	return OK;
}

} // namespace

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str) {
	while (true) {
		char32_t c;
		if (p_stream->pushed_back != 0) {
			c = p_stream->pushed_back;
			p_stream->pushed_back = 0;
		} else {
			c = p_stream->read_char();
			if (p_stream->at_end()) {
				r_token.kind = TK_EOF;
				return OK;
			}
		}

		switch (c) {
			case 0:
				r_token.kind = TK_EOF;
				return OK;
			case '\n':
				r_line++;
				continue;
			case ';': {
				// A NUL ends the comment too: a stream without read-ahead shows
				// its end only that way, and would otherwise never leave here.
				while (true) {
					const char32_t ch = p_stream->read_char();
					if (p_stream->at_end() || ch == 0) {
						r_token.kind = TK_EOF;
						return OK;
					}
					if (ch == '\n') {
						r_line++;
						break;
					}
				}
				continue;
			}
			case '{':
				r_token.kind = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.kind = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.kind = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.kind = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.kind = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.kind = TK_PARENTHESIS_CLOSE;
				return OK;
			case ':':
				r_token.kind = TK_COLON;
				return OK;
			case ',':
				r_token.kind = TK_COMMA;
				return OK;
			case '.':
				r_token.kind = TK_PERIOD;
				return OK;
			case '=':
				r_token.kind = TK_EQUAL;
				return OK;
			case '#': {
				TokenText text;
				text.push('#');
				while (true) {
					const char32_t ch = p_stream->read_char();
					if (p_stream->at_end()) {
						// The colour ends with the input; it is still a colour.
						break;
					}
					if (is_text_hex_digit(ch)) {
						text.push(ch);
					} else {
						p_stream->pushed_back = ch;
						break;
					}
				}
				r_token.value = Color::html(text.to_string());
				r_token.kind = TK_COLOR;
				return OK;
			}
			case '&':
			case '@': {
				const char32_t ch = p_stream->read_char();
				if (ch != '"') {
					return fail_token(r_token, r_err_str, c == '&' ? "Expected '\"' after '&'" : "Expected '\"' after '@'");
				}
				return read_string(p_stream, r_token, r_line, r_err_str, true);
			}
			case '"':
				return read_string(p_stream, r_token, r_line, r_err_str, false);
			default: {
				if (c <= 32) {
					continue;
				}
				TokenText text;
				if (c == '-') {
					text.push('-');
					c = p_stream->read_char();
				}
				if (is_text_digit(c)) {
					enum { READING_INT,
						READING_DEC,
						READING_EXP,
						READING_DONE } reading = READING_INT;
					bool is_real = false;
					bool exp_sign = false;
					bool exp_beg = false;
					while (reading != READING_DONE) {
						switch (reading) {
							case READING_INT:
								if (is_text_digit(c)) {
									text.push(c);
									c = p_stream->read_char();
								} else if (c == '.') {
									text.push(c);
									c = p_stream->read_char();
									reading = READING_DEC;
								} else if (c == 'e' || c == 'E') {
									text.push(c);
									c = p_stream->read_char();
									is_real = true;
									reading = READING_EXP;
								} else {
									reading = READING_DONE;
								}
								break;
							case READING_DEC:
								if (is_text_digit(c)) {
									text.push(c);
									c = p_stream->read_char();
								} else if (c == 'e' || c == 'E') {
									text.push(c);
									c = p_stream->read_char();
									is_real = true;
									reading = READING_EXP;
								} else {
									is_real = true;
									reading = READING_DONE;
								}
								break;
							case READING_EXP:
								if (is_text_digit(c)) {
									text.push(c);
									c = p_stream->read_char();
									exp_beg = true;
								} else if ((c == '-' || c == '+') && !exp_sign && !exp_beg) {
									text.push(c);
									c = p_stream->read_char();
									exp_sign = true;
								} else {
									reading = READING_DONE;
								}
								break;
							case READING_DONE:
								break;
						}
					}
					p_stream->pushed_back = c;
					r_token.kind = TK_NUMBER;
					if (is_real) {
						r_token.value = String::to_float(text.c_str());
					} else {
						r_token.value = String::to_int(text.c_str(), -1, false);
					}
					return OK;
				}
				if (is_text_letter(c) || c == '_') {
					while (is_text_letter(c) || is_text_digit(c) || c == '_') {
						text.push(c);
						c = p_stream->read_char();
					}
					p_stream->pushed_back = c;
					r_token.kind = TK_IDENTIFIER;
					r_token.value = text.to_string();
					return OK;
				}
				return fail_token(r_token, r_err_str, "Unexpected character");
			}
		}
	}
}

double VariantParser::special_word_to_real(const String &p_word) {
	if (p_word == "inf") {
		return std::numeric_limits<double>::infinity();
	}
	if (p_word == "-inf" || p_word == "inf_neg") {
		return -std::numeric_limits<double>::infinity();
	}
	if (p_word == "nan") {
		return std::numeric_limits<double>::quiet_NaN();
	}
	return -1.0;
}

// --- Value parser --------------------------------------------------------------

namespace {

Error fail(String &r_err_str, const String &p_message, Error p_error = ERR_PARSE_ERROR) {
	r_err_str = p_message;
	return p_error;
}

Error fail_too_deep(String &r_err_str) {
	return fail(r_err_str, "Containers nested more than " + itos(VariantParser::MAX_NESTING_DEPTH + 1) + " levels deep");
}

String expected_value_message(VariantParser::TokenKind p_kind) {
	return String("Expected value, got '") + VariantParser::token_names[p_kind] + "'";
}

// A "number" or a special number word turned into a number token; false
// for anything else.
bool take_number(VariantParser::Token &r_token) {
	if (r_token.kind == VariantParser::TK_NUMBER) {
		return true;
	}
	if (r_token.kind == VariantParser::TK_IDENTIFIER) {
		const String word = r_token.value;
		const double real = VariantParser::special_word_to_real(word);
		// -1.0 is the answer for "none of the words".
		if (real != -1.0) {
			r_token.kind = VariantParser::TK_NUMBER;
			r_token.value = real;
			return true;
		}
	}
	return false;
}

template <typename T>
T number_to(const Variant &p_value) {
	return T(p_value);
}

// Collects the values a form changed on the way in (a number narrowed to its
// element type, a container element converted to its typed slot) and reports
// them once per form: the first change and how many followed. The value is
// kept as the forms define it; it is only never changed silently.
class ChangeReport {
	int count = 0;
	String first;

public:
	void add(const Variant &p_before, const Variant &p_after) {
		if (count++ == 0) {
			first = String(p_before) + " became " + String(p_after);
		}
	}
	void add_text(const String &p_text) {
		if (count++ == 0) {
			first = p_text;
		}
	}
	void flush(const char *p_where) {
		if (count == 0) {
			return;
		}
		String message = String("Value changed while reading ") + p_where + ": " + first;
		if (count > 1) {
			message += " (and " + itos(count - 1) + " more)";
		}
		WARN_PRINT(message + ".");
		count = 0;
	}
};

// True when p_converted holds the number p_value: an integer element keeps
// the integer, or a real's integral value; a real element stays finite.
template <typename T>
bool number_kept(const Variant &p_value, T p_converted) {
	if constexpr (std::is_integral_v<T>) {
		if (p_value.get_type() == Variant::INT) {
			return int64_t(p_converted) == int64_t(p_value);
		}
		return double(p_converted) == double(p_value);
	} else {
		return std::isfinite(double(p_converted)) || !std::isfinite(double(p_value));
	}
}

// True when p_after, the conversion of p_before to a typed slot, is the same
// value. Values of one type compare as hash keys do (NaN equals NaN); a
// conversion across types compares with the equality operator, and a pair
// that operator does not know counts as kept.
bool conversion_kept(const Variant &p_before, const Variant &p_after) {
	if (p_before.get_type() == p_after.get_type()) {
		return p_before.hash_compare(p_after);
	}
	Variant equal;
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, p_before, p_after, equal, valid);
	return !valid || equal.booleanize();
}

// The table of type names for typed containers: the names of types 1 to 38.
struct TypeNameTable {
	HashMap<String, Variant::Type> names;
	TypeNameTable() {
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			names.insert(Variant::get_type_name(Variant::Type(i)), Variant::Type(i));
		}
	}
};

const HashMap<String, Variant::Type> &type_names() {
	// Built completely before any thread sees it (one-time initialisation).
	static const TypeNameTable table;
	return table.names;
}

// Sets a property of an object read from text. Whether the object accepts it
// is its own business: unknown names are skipped like any other refusal.
void set_object_property(Object *p_object, const StringName &p_name, const Variant &p_value) {
	p_object->set(p_name, p_value);
}

} // namespace

template <typename T>
Error VariantParser::parse_number_list(Stream *p_stream, Vector<T> &r_list, int &r_line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '(' in constructor");
	}
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TK_PARENTHESIS_CLOSE) {
		return OK;
	}
	LocalVector<T> values;
	ChangeReport changes;
	while (true) {
		if (!take_number(token)) {
			return fail(r_err_str, "Expected float in constructor");
		}
		const T value = number_to<T>(token.value);
		if (!number_kept(token.value, value)) {
			changes.add(token.value, Variant(value));
		}
		values.push_back(value);
		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == TK_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.kind != TK_COMMA) {
			return fail(r_err_str, "Expected ',' or ')' in constructor");
		}
		get_token(p_stream, token, r_line, r_err_str);
	}
	changes.flush("a constructor");
	r_list.resize(int64_t(values.size()));
	T *w = r_list.ptrw();
	for (uint32_t i = 0; i < values.size(); i++) {
		w[i] = values[i];
	}
	return OK;
}

Error VariantParser::parse_byte_list(Stream *p_stream, Vector<uint8_t> &r_list, int &r_line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '(' in constructor");
	}
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TK_PARENTHESIS_CLOSE) {
		return OK;
	}
	if (token.kind == TK_STRING) {
		// Base64 text. A code point above 0xFF cannot be a Base64 digit; it is
		// refused rather than narrowed to a byte that might be one.
		const String text = token.value;
		const int len = text.length();
		LocalVector<uint8_t> chars;
		chars.resize(uint32_t(len));
		for (int i = 0; i < len; i++) {
			if (text[i] > 0xFF) {
				return fail(r_err_str, "Invalid base64-encoded string");
			}
			chars[uint32_t(i)] = uint8_t(text[i]);
		}
		Vector<uint8_t> bytes;
		bytes.resize(int64_t(len / 4) * 3 + 1);
		size_t decoded = 0;
		if (CryptoCore::b64_decode(bytes.ptrw(), size_t(bytes.size()), &decoded, chars.ptr(), chars.size()) != OK) {
			return fail(r_err_str, "Invalid base64-encoded string");
		}
		bytes.resize(int64_t(decoded));
		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind != TK_PARENTHESIS_CLOSE) {
			return fail(r_err_str, "Expected ')' in constructor");
		}
		r_list = bytes;
		return OK;
	}
	// Any identifier starts the list, which then takes only the special
	// number words.
	if (token.kind != TK_NUMBER && token.kind != TK_IDENTIFIER) {
		return fail(r_err_str, "Expected base64 string, or list of numbers in constructor");
	}
	LocalVector<uint8_t> values;
	ChangeReport changes;
	while (true) {
		if (!take_number(token)) {
			return fail(r_err_str, "Expected number in constructor");
		}
		const uint8_t byte = uint8_t(token.value);
		if (!number_kept(token.value, byte)) {
			changes.add(token.value, Variant(byte));
		}
		values.push_back(byte);
		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == TK_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.kind != TK_COMMA) {
			return fail(r_err_str, "Expected ',' or ')' in constructor");
		}
		get_token(p_stream, token, r_line, r_err_str);
	}
	changes.flush("a PackedByteArray");
	r_list.resize(int64_t(values.size()));
	if (values.size() > 0) {
		memcpy(r_list.ptrw(), values.ptr(), values.size());
	}
	return OK;
}

Error VariantParser::parse_string_list(Stream *p_stream, Vector<String> &r_list, int &r_line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '('");
	}
	while (true) {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == TK_PARENTHESIS_CLOSE) {
			return OK;
		}
		if (token.kind != TK_STRING) {
			return fail(r_err_str, "Expected string");
		}
		r_list.push_back(token.value);
		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == TK_PARENTHESIS_CLOSE) {
			return OK;
		}
		if (token.kind != TK_COMMA) {
			return fail(r_err_str, "Expected ',' or ')'");
		}
	}
}

Error VariantParser::parse_array_body(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	if (p_depth > MAX_NESTING_DEPTH) {
		return fail_too_deep(r_err_str);
	}
	Token token;
	bool need_comma = false;
	while (true) {
		if (p_stream->at_end()) {
			return fail(r_err_str, "Unexpected EOF while parsing array", ERR_FILE_CORRUPT);
		}
		const Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.kind == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.kind != TK_COMMA) {
				return fail(r_err_str, "Expected ','");
			}
			need_comma = false;
			continue;
		}
		Variant v;
		const Error verr = parse_value(token, v, p_stream, r_line, r_err_str, p_hooks, p_depth + 1);
		if (verr != OK) {
			return verr;
		}
		r_array.push_back(v);
		need_comma = true;
	}
}

Error VariantParser::parse_dictionary_body(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	if (p_depth > MAX_NESTING_DEPTH) {
		return fail_too_deep(r_err_str);
	}
	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;
	while (true) {
		if (p_stream->at_end()) {
			return fail(r_err_str, "Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT);
		}
		if (at_key) {
			const Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.kind == TK_CURLY_BRACKET_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.kind != TK_COMMA) {
					return fail(r_err_str, "Expected '}' or ','");
				}
				need_comma = false;
				continue;
			}
			const Error kerr = parse_value(token, key, p_stream, r_line, r_err_str, p_hooks, p_depth + 1);
			if (kerr != OK) {
				return kerr;
			}
			get_token(p_stream, token, r_line, r_err_str);
			if (token.kind != TK_COLON) {
				return fail(r_err_str, "Expected ':'");
			}
			at_key = false;
		} else {
			const Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			Variant v;
			const Error verr = parse_value(token, v, p_stream, r_line, r_err_str, p_hooks, p_depth + 1);
			if (verr != OK && verr != ERR_FILE_MISSING_DEPENDENCIES) {
				return verr;
			}
			r_dictionary[key] = v;
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::parse_object(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	if (p_depth > MAX_NESTING_DEPTH) {
		return fail_too_deep(r_err_str);
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '('");
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_IDENTIFIER) {
		return fail(r_err_str, "Expected identifier with type of object");
	}
	const String type = r_token.value;
	Object *obj = ClassDB::instantiate(StringName(type));
	if (!obj) {
		return fail(r_err_str, "Can't instantiate Object() of type '" + type + "'");
	}
	// From here the instance is owned: a reference-counted one by this handle,
	// any other one until it is handed out or deleted on failure.
	Ref<RefCounted> ref = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));
	const auto discard = [&]() {
		if (ref.is_null()) {
			memdelete(obj);
		}
	};

	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_COMMA) {
		discard();
		return fail(r_err_str, "Expected ',' after object type");
	}

	bool at_key = true;
	bool need_comma = false;
	StringName key;
	while (true) {
		if (p_stream->at_end()) {
			discard();
			return fail(r_err_str, "Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT);
		}
		if (at_key) {
			const Error err = get_token(p_stream, r_token, r_line, r_err_str);
			if (err != OK) {
				discard();
				return err;
			}
			if (r_token.kind == TK_PARENTHESIS_CLOSE) {
				r_value = ref.is_valid() ? Variant(ref.ptr()) : Variant(obj);
				return OK;
			}
			if (need_comma) {
				if (r_token.kind != TK_COMMA) {
					discard();
					return fail(r_err_str, "Expected ',' or ')'");
				}
				need_comma = false;
				continue;
			}
			if (r_token.kind != TK_STRING) {
				discard();
				return fail(r_err_str, "Expected property name as string");
			}
			key = StringName(String(r_token.value));
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.kind != TK_COLON) {
				discard();
				return fail(r_err_str, "Expected ':'");
			}
			at_key = false;
		} else {
			const Error err = get_token(p_stream, r_token, r_line, r_err_str);
			if (err != OK) {
				discard();
				return err;
			}
			Variant v;
			const Error verr = parse_value(r_token, v, p_stream, r_line, r_err_str, p_hooks, p_depth + 1);
			if (verr != OK) {
				discard();
				return verr;
			}
			set_object_property(obj, key, v);
			at_key = true;
			need_comma = true;
		}
	}
}

Error VariantParser::parse_resource_reference(const String &p_word, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks) {
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '('");
	}
	if (p_hooks) {
		ParseResourceFunc hook = nullptr;
		if (p_word == "Resource") {
			hook = p_hooks->resource_hook;
		} else if (p_word == "ExtResource") {
			hook = p_hooks->ext_resource_hook;
		} else {
			hook = p_hooks->sub_resource_hook;
		}
		if (hook) {
			ResourceRef res;
			const Error err = hook(p_hooks->context, p_stream, res, r_line, r_err_str);
			if (err != OK) {
				// A missing external file leaves a null resource in place, so a
				// document with a lost dependency still loads.
				const bool forgiven = p_word == "ExtResource" && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN);
				if (!forgiven) {
					return err;
				}
			}
			r_value = res.is_valid() ? Variant(res.ptr()) : Variant(static_cast<Object *>(nullptr));
			return OK;
		}
	}

	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_STRING) {
		return fail(r_err_str, "Expected string as argument for Resource()");
	}
	String path = r_token.value;
	String uid_string;
	if (path.begins_with("uid://")) {
		uid_string = path;
		path = String();
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind == TK_COMMA) {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_STRING) {
			return fail(r_err_str, "Expected string in Resource reference");
		}
		const String extra = r_token.value;
		if (extra.begins_with("uid://")) {
			if (!uid_string.is_empty()) {
				return fail(r_err_str, "Two uid:// paths in one Resource reference");
			}
			uid_string = extra;
		} else {
			if (!path.is_empty()) {
				return fail(r_err_str, "Two non-uid paths in one Resource reference");
			}
			path = extra;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
	}
	// Text from outside the project names no file to load: a loaded
	// resource can bring a script with it, as an Object() form could.
	if (p_hooks && !p_hooks->allow_objects) {
		return fail(r_err_str, "Resource() is not allowed in this text");
	}
	// The identifier wins over the path when both resolve.
	Ref<Resource> loaded;
	const ResourceUID::ID uid = uid_string.is_empty() ? ResourceUID::INVALID_ID : ResourceUID::text_to_id(uid_string);
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
		const String uid_path = uids->get_id_path(uid);
		if (!uid_path.is_empty()) {
			loaded = ResourceLoader::load(uid_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
		}
	}
	if (loaded.is_null() && !path.is_empty()) {
		loaded = ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	const ResourceRef res(loaded.ptr());
	if (res.is_null()) {
		return fail(r_err_str, "Can't load resource at path: " + path + " with uid: " + uid_string);
	}
	if (r_token.kind != TK_PARENTHESIS_CLOSE) {
		return fail(r_err_str, "Expected ')'");
	}
	r_value = Variant(res.ptr());
	return OK;
}

struct VariantParser::TypePosition {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Variant script;
	bool is_typed() const { return type != Variant::NIL; }
};

Error VariantParser::parse_type_position(Token &r_token, TokenKind p_closing, TypePosition &r_position, bool &r_closing_consumed, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	r_closing_consumed = false;
	const String word = r_token.value;
	const Variant::Type *builtin = type_names().getptr(word);
	if (builtin) {
		r_position.type = *builtin;
		return OK;
	}
	if (word == "Resource" || word == "SubResource" || word == "ExtResource") {
		Variant resource;
		const Error err = parse_value(r_token, resource, p_stream, r_line, r_err_str, p_hooks, p_depth);
		if (err != OK) {
			// The bare word Resource names the class: the closing token arrived
			// where '(' was expected and still carries the word as its value.
			if (word == "Resource" && err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && r_token.kind == p_closing) {
				r_err_str = String();
				r_position.type = Variant::OBJECT;
				r_position.class_name = StringName(String(r_token.value));
				r_closing_consumed = true;
				return OK;
			}
			return err;
		}
		// A usable script types the position by the engine class its
		// instances extend; anything else leaves it untyped.
		Script *script = Object::cast_to<Script>(resource.get_validated_object());
		if (script && script->is_valid()) {
			r_position.type = Variant::OBJECT;
			r_position.class_name = script->get_instance_base_type();
			r_position.script = resource;
		}
		return OK;
	}
	if (ClassDB::class_exists(StringName(word))) {
		r_position.type = Variant::OBJECT;
		r_position.class_name = StringName(word);
	}
	return OK;
}

Error VariantParser::parse_typed_array(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_BRACKET_OPEN) {
		return fail(r_err_str, "Expected '['");
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_IDENTIFIER) {
		return fail(r_err_str, "Expected type identifier");
	}
	TypePosition element;
	bool consumed = false;
	const Error terr = parse_type_position(r_token, TK_BRACKET_CLOSE, element, consumed, p_stream, r_line, r_err_str, p_hooks, p_depth);
	if (terr != OK) {
		return terr;
	}
	Array array;
	if (element.is_typed()) {
		array.set_typed(uint32_t(element.type), element.class_name, element.script);
	}
	if (!consumed) {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_BRACKET_CLOSE) {
			return fail(r_err_str, "Expected ']'");
		}
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '('");
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_BRACKET_OPEN) {
		return fail(r_err_str, "Expected '['");
	}
	Array values;
	const Error err = parse_array_body(values, p_stream, r_line, r_err_str, p_hooks, p_depth);
	if (err != OK) {
		return err;
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_PARENTHESIS_CLOSE) {
		return fail(r_err_str, "Expected ')'");
	}
	array.assign(values);
	// assign reports and keeps nothing when it refuses; the elements are then
	// lost, which must not pass as success.
	if (array.size() != values.size()) {
		return fail(r_err_str, "Can't assign the elements to the typed Array");
	}
	ChangeReport changes;
	for (int i = 0; i < values.size(); i++) {
		if (!conversion_kept(values[i], array[i])) {
			changes.add(values[i], array[i]);
		}
	}
	changes.flush("a typed Array");
	r_value = array;
	return OK;
}

Error VariantParser::parse_typed_dictionary(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_BRACKET_OPEN) {
		return fail(r_err_str, "Expected '['");
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_IDENTIFIER) {
		return fail(r_err_str, "Expected type identifier for key");
	}
	TypePosition key;
	bool consumed = false;
	Error err = parse_type_position(r_token, TK_COMMA, key, consumed, p_stream, r_line, r_err_str, p_hooks, p_depth);
	if (err != OK) {
		return err;
	}
	if (!consumed) {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_COMMA) {
			return fail(r_err_str, "Expected ',' after key type");
		}
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_IDENTIFIER) {
		return fail(r_err_str, "Expected type identifier for value");
	}
	TypePosition value;
	err = parse_type_position(r_token, TK_BRACKET_CLOSE, value, consumed, p_stream, r_line, r_err_str, p_hooks, p_depth);
	if (err != OK) {
		return err;
	}
	if (!consumed) {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_BRACKET_CLOSE) {
			return fail(r_err_str, "Expected ']'");
		}
	}
	Dictionary dictionary;
	if (key.is_typed() || value.is_typed()) {
		dictionary.set_typed(uint32_t(key.type), key.class_name, key.script, uint32_t(value.type), value.class_name, value.script);
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_PARENTHESIS_OPEN) {
		return fail(r_err_str, "Expected '('");
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_CURLY_BRACKET_OPEN) {
		return fail(r_err_str, "Expected '{'");
	}
	Dictionary values;
	err = parse_dictionary_body(values, p_stream, r_line, r_err_str, p_hooks, p_depth);
	if (err != OK) {
		return err;
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_PARENTHESIS_CLOSE) {
		return fail(r_err_str, "Expected ')'");
	}
	dictionary.assign(values);
	// A refused assign keeps nothing (converted keys may merge, so only an
	// empty result tells).
	if (dictionary.is_empty() && !values.is_empty()) {
		return fail(r_err_str, "Can't assign the entries to the typed Dictionary");
	}
	ChangeReport changes;
	if (dictionary.size() != values.size()) {
		// Keys that became equal once converted: each kept the last value.
		changes.add_text(itos(values.size()) + " entries became " + itos(dictionary.size()) + ", converted keys collided");
	} else {
		// Without collisions the entries keep their order.
		LocalVector<const KeyValuePair<Variant, Variant> *> before;
		before.reserve(uint32_t(values.size()));
		for (const KeyValuePair<Variant, Variant> &entry : values) {
			before.push_back(&entry);
		}
		uint32_t i = 0;
		for (const KeyValuePair<Variant, Variant> &after : dictionary) {
			if (!conversion_kept(before[i]->key, after.key)) {
				changes.add(before[i]->key, after.key);
			}
			if (!conversion_kept(before[i]->value, after.value)) {
				changes.add(before[i]->value, after.value);
			}
			i++;
		}
	}
	changes.flush("a typed Dictionary");
	r_value = dictionary;
	return OK;
}

namespace {

// The fixed-size constructor forms: the word, its component count.
struct FixedForm {
	const char *words[2];
	int count;
	Variant::Type type;
};

const FixedForm FIXED_FORMS[] = {
	{ { "Vector2", nullptr }, 2, Variant::VECTOR2 },
	{ { "Vector2i", nullptr }, 2, Variant::VECTOR2I },
	{ { "Rect2", nullptr }, 4, Variant::RECT2 },
	{ { "Rect2i", nullptr }, 4, Variant::RECT2I },
	{ { "Vector3", nullptr }, 3, Variant::VECTOR3 },
	{ { "Vector3i", nullptr }, 3, Variant::VECTOR3I },
	{ { "Vector4", nullptr }, 4, Variant::VECTOR4 },
	{ { "Vector4i", nullptr }, 4, Variant::VECTOR4I },
	{ { "Transform2D", "Matrix32" }, 6, Variant::TRANSFORM2D },
	{ { "Plane", nullptr }, 4, Variant::PLANE },
	{ { "Quaternion", "Quat" }, 4, Variant::QUATERNION },
	{ { "AABB", "Rect3" }, 6, Variant::AABB },
	{ { "Basis", "Matrix3" }, 9, Variant::BASIS },
	{ { "Transform3D", "Transform" }, 12, Variant::TRANSFORM3D },
	{ { "Projection", nullptr }, 16, Variant::PROJECTION },
	{ { "Color", nullptr }, 4, Variant::COLOR },
};

bool is_integer_form(Variant::Type p_type) {
	return p_type == Variant::VECTOR2I || p_type == Variant::RECT2I || p_type == Variant::VECTOR3I || p_type == Variant::VECTOR4I;
}

Variant build_fixed(Variant::Type p_type, const float *f, const int32_t *i) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(f[0], f[1]);
		case Variant::VECTOR2I:
			return Vector2i(i[0], i[1]);
		case Variant::RECT2:
			return Rect2(f[0], f[1], f[2], f[3]);
		case Variant::RECT2I:
			return Rect2i(i[0], i[1], i[2], i[3]);
		case Variant::VECTOR3:
			return Vector3(f[0], f[1], f[2]);
		case Variant::VECTOR3I:
			return Vector3i(i[0], i[1], i[2]);
		case Variant::VECTOR4:
			return Vector4(f[0], f[1], f[2], f[3]);
		case Variant::VECTOR4I:
			return Vector4i(i[0], i[1], i[2], i[3]);
		case Variant::TRANSFORM2D: {
			Transform2D t;
			t.columns[0] = Vector2(f[0], f[1]);
			t.columns[1] = Vector2(f[2], f[3]);
			t.columns[2] = Vector2(f[4], f[5]);
			return t;
		}
		case Variant::PLANE:
			return Plane(f[0], f[1], f[2], f[3]);
		case Variant::QUATERNION: {
			Quaternion q;
			q.x = f[0];
			q.y = f[1];
			q.z = f[2];
			q.w = f[3];
			return q;
		}
		case Variant::AABB:
			return ::AABB(Vector3(f[0], f[1], f[2]), Vector3(f[3], f[4], f[5]));
		case Variant::BASIS: {
			Basis b;
			for (int r = 0; r < 3; r++) {
				b.rows[r] = Vector3(f[r * 3], f[r * 3 + 1], f[r * 3 + 2]);
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			Transform3D t;
			for (int r = 0; r < 3; r++) {
				t.basis.rows[r] = Vector3(f[r * 3], f[r * 3 + 1], f[r * 3 + 2]);
			}
			t.origin = Vector3(f[9], f[10], f[11]);
			return t;
		}
		case Variant::PROJECTION: {
			Projection p;
			for (int c = 0; c < 4; c++) {
				p.columns[c] = Vector4(f[c * 4], f[c * 4 + 1], f[c * 4 + 2], f[c * 4 + 3]);
			}
			return p;
		}
		case Variant::COLOR:
			return Color(f[0], f[1], f[2], f[3]);
		default:
			return Variant();
	}
}

// Packed forms read as number lists: words, element kind, group size.
enum PackedKind {
	PACKED_INT32,
	PACKED_INT64,
	PACKED_FLOAT32,
	PACKED_FLOAT64,
	PACKED_VECTOR2,
	PACKED_VECTOR3,
	PACKED_VECTOR4,
	PACKED_COLOR,
};

struct PackedForm {
	const char *words[4];
	PackedKind kind;
	int group;
};

const PackedForm PACKED_FORMS[] = {
	{ { "PackedInt32Array", "PackedIntArray", "PoolIntArray", "IntArray" }, PACKED_INT32, 1 },
	{ { "PackedInt64Array", nullptr, nullptr, nullptr }, PACKED_INT64, 1 },
	{ { "PackedFloat32Array", "PackedRealArray", "PoolRealArray", "FloatArray" }, PACKED_FLOAT32, 1 },
	{ { "PackedFloat64Array", nullptr, nullptr, nullptr }, PACKED_FLOAT64, 1 },
	{ { "PackedVector2Array", "PoolVector2Array", "Vector2Array", nullptr }, PACKED_VECTOR2, 2 },
	{ { "PackedVector3Array", "PoolVector3Array", "Vector3Array", nullptr }, PACKED_VECTOR3, 3 },
	{ { "PackedVector4Array", "PoolVector4Array", "Vector4Array", nullptr }, PACKED_VECTOR4, 4 },
	{ { "PackedColorArray", "PoolColorArray", "ColorArray", nullptr }, PACKED_COLOR, 4 },
};

template <typename T, typename F>
Vector<T> group_floats(const Vector<float> &p_numbers, int p_group, F p_make) {
	Vector<T> out;
	const int64_t count = p_numbers.size() / p_group;
	out.resize(count);
	T *w = out.ptrw();
	const float *r = p_numbers.ptr();
	for (int64_t i = 0; i < count; i++) {
		w[i] = p_make(r + i * p_group);
	}
	return out;
}

} // namespace

Error VariantParser::parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth) {
	switch (r_token.kind) {
		case TK_CURLY_BRACKET_OPEN: {
			Dictionary d;
			const Error err = parse_dictionary_body(d, p_stream, r_line, r_err_str, p_hooks, p_depth);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			const Error err = parse_array_body(a, p_stream, r_line, r_err_str, p_hooks, p_depth);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TK_STRING:
		case TK_STRING_NAME:
		case TK_NUMBER:
		case TK_COLOR:
			r_value = r_token.value;
			return OK;
		case TK_IDENTIFIER:
			break;
		default:
			return fail(r_err_str, expected_value_message(r_token.kind));
	}

	const String id = r_token.value;
	if (id == "true") {
		r_value = true;
		return OK;
	}
	if (id == "false") {
		r_value = false;
		return OK;
	}
	if (id == "null" || id == "nil") {
		r_value = Variant();
		return OK;
	}
	if (id == "inf") {
		r_value = std::numeric_limits<double>::infinity();
		return OK;
	}
	if (id == "-inf" || id == "inf_neg") {
		r_value = -std::numeric_limits<double>::infinity();
		return OK;
	}
	if (id == "nan") {
		r_value = std::numeric_limits<double>::quiet_NaN();
		return OK;
	}

	for (const FixedForm &form : FIXED_FORMS) {
		if (id != form.words[0] && !(form.words[1] && id == form.words[1])) {
			continue;
		}
		float f[16] = {};
		int32_t i[16] = {};
		int64_t count = 0;
		if (is_integer_form(form.type)) {
			Vector<int32_t> args;
			const Error err = parse_number_list(p_stream, args, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			count = args.size();
			for (int64_t k = 0; k < count && k < 16; k++) {
				i[k] = args[k];
			}
		} else {
			Vector<float> args;
			const Error err = parse_number_list(p_stream, args, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			count = args.size();
			for (int64_t k = 0; k < count && k < 16; k++) {
				f[k] = args[k];
			}
		}
		if (count != form.count) {
			return fail(r_err_str, "Expected " + itos(form.count) + " arguments for constructor");
		}
		r_value = build_fixed(form.type, f, i);
		return OK;
	}

	if (id == "NodePath") {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_PARENTHESIS_OPEN) {
			return fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_STRING) {
			return fail(r_err_str, "Expected string as argument for NodePath()");
		}
		r_value = NodePath(String(r_token.value));
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_PARENTHESIS_CLOSE) {
			return fail(r_err_str, "Expected ')'");
		}
		return OK;
	}
	if (id == "RID") {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_PARENTHESIS_OPEN) {
			return fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind == TK_PARENTHESIS_CLOSE) {
			r_value = ::RID();
			return OK;
		}
		if (r_token.kind != TK_NUMBER) {
			return fail(r_err_str, "Expected number as argument or ')'");
		}
		r_value = ::RID::from_uint64(uint64_t(r_token.value));
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_PARENTHESIS_CLOSE) {
			return fail(r_err_str, "Expected ')'");
		}
		return OK;
	}
	if (id == "Signal" || id == "Callable") {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_PARENTHESIS_OPEN) {
			return fail(r_err_str, "Expected '('");
		}
		if (id == "Signal") {
			r_value = Signal();
		} else {
			r_value = Callable();
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_PARENTHESIS_CLOSE) {
			return fail(r_err_str, "Expected ')'");
		}
		return OK;
	}
	if (id == "Object") {
		if (p_hooks && !p_hooks->allow_objects) {
			return fail(r_err_str, "Object() is not allowed in this text");
		}
		return parse_object(r_token, r_value, p_stream, r_line, r_err_str, p_hooks, p_depth);
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		return parse_resource_reference(id, r_token, r_value, p_stream, r_line, r_err_str, p_hooks);
	}
	if (id == "Dictionary") {
		return parse_typed_dictionary(r_token, r_value, p_stream, r_line, r_err_str, p_hooks, p_depth);
	}
	if (id == "Array") {
		return parse_typed_array(r_token, r_value, p_stream, r_line, r_err_str, p_hooks, p_depth);
	}

	if (id == "PackedByteArray" || id == "PoolByteArray" || id == "ByteArray") {
		Vector<uint8_t> bytes;
		const Error err = parse_byte_list(p_stream, bytes, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		r_value = bytes;
		return OK;
	}
	if (id == "PackedStringArray" || id == "PoolStringArray" || id == "StringArray") {
		Vector<String> strings;
		const Error err = parse_string_list(p_stream, strings, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		r_value = strings;
		return OK;
	}
	for (const PackedForm &form : PACKED_FORMS) {
		bool match = false;
		for (const char *word : form.words) {
			if (word && id == word) {
				match = true;
				break;
			}
		}
		if (!match) {
			continue;
		}
		Error err = OK;
		int64_t numbers = 0;
		switch (form.kind) {
			case PACKED_INT32: {
				Vector<int32_t> list;
				err = parse_number_list(p_stream, list, r_line, r_err_str);
				numbers = list.size();
				r_value = list;
			} break;
			case PACKED_INT64: {
				Vector<int64_t> list;
				err = parse_number_list(p_stream, list, r_line, r_err_str);
				numbers = list.size();
				r_value = list;
			} break;
			case PACKED_FLOAT64: {
				Vector<double> list;
				err = parse_number_list(p_stream, list, r_line, r_err_str);
				numbers = list.size();
				r_value = list;
			} break;
			default: {
				Vector<float> list;
				err = parse_number_list(p_stream, list, r_line, r_err_str);
				numbers = list.size();
				if (err != OK || numbers % form.group != 0) {
					break;
				}
				switch (form.kind) {
					case PACKED_FLOAT32:
						r_value = list;
						break;
					case PACKED_VECTOR2:
						r_value = group_floats<Vector2>(list, 2, [](const float *p) { return Vector2(p[0], p[1]); });
						break;
					case PACKED_VECTOR3:
						r_value = group_floats<Vector3>(list, 3, [](const float *p) { return Vector3(p[0], p[1], p[2]); });
						break;
					case PACKED_VECTOR4:
						r_value = group_floats<Vector4>(list, 4, [](const float *p) { return Vector4(p[0], p[1], p[2], p[3]); });
						break;
					default:
						r_value = group_floats<Color>(list, 4, [](const float *p) { return Color(p[0], p[1], p[2], p[3]); });
						break;
				}
			} break;
		}
		if (err != OK) {
			return err;
		}
		// Numbers left over after the last whole element would be dropped
		// without a word; the text is damaged, so it is refused.
		if (numbers % form.group != 0) {
			return fail(r_err_str, "Expected a multiple of " + itos(form.group) + " numbers in constructor");
		}
		return OK;
	}

	return fail(r_err_str, "Unexpected identifier '" + id + "'");
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceHooks *p_hooks) {
	Token token;
	const Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (token.kind == TK_EOF) {
		return ERR_FILE_EOF;
	}
	return parse_value(token, r_ret, p_stream, r_line, r_err_str, p_hooks);
}

// --- Tags and assignments ------------------------------------------------------

Error VariantParser::parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceHooks *p_hooks, bool p_simple_tag) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TK_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.kind != TK_BRACKET_OPEN) {
		return fail(r_err_str, "Expected '['");
	}
	return parse_tag_body(token, p_stream, r_line, r_err_str, r_tag, p_hooks, p_simple_tag);
}

Error VariantParser::parse_tag_body(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceHooks *p_hooks, bool p_simple_tag) {
	r_tag.fields.clear();
	if (r_token.kind != TK_BRACKET_OPEN) {
		return fail(r_err_str, "Expected '['");
	}

	if (p_simple_tag) {
		r_tag.name = String();
		const bool utf8 = p_stream->is_utf8_source();
		TokenBytes bytes;
		String text;
		bool escaping = false;
		while (true) {
			const char32_t c = p_stream->read_char();
			// A NUL is the end of a stream without read-ahead.
			if (p_stream->at_end() || c == 0) {
				return fail(r_err_str, "Unexpected EOF while parsing simple tag");
			}
			if (c == ']' && !escaping) {
				break;
			}
			escaping = c == '\\';
			if (utf8) {
				bytes.push(char(uint8_t(c)));
			} else {
				text += c;
			}
		}
		if (utf8) {
			flush_utf8(bytes, text, true);
		}
		r_tag.name = text.strip_edges();
		return OK;
	}

	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != TK_IDENTIFIER) {
		return fail(r_err_str, "Expected identifier (tag name)");
	}
	r_tag.name = r_token.value;
	bool parsing_name = true;
	while (true) {
		if (p_stream->at_end()) {
			return fail(r_err_str, "Unexpected EOF while parsing tag '" + r_tag.name + "'", ERR_FILE_CORRUPT);
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (parsing_name && (r_token.kind == TK_PERIOD || r_token.kind == TK_COLON)) {
			r_tag.name += r_token.kind == TK_PERIOD ? "." : ":";
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.kind != TK_IDENTIFIER) {
				return fail(r_err_str, "Expected identifier");
			}
			r_tag.name += String(r_token.value);
			continue;
		}
		parsing_name = false;
		if (r_token.kind != TK_IDENTIFIER) {
			return fail(r_err_str, "Expected identifier");
		}
		const String field = r_token.value;
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.kind != TK_EQUAL) {
			return fail(r_err_str, "Expected '=' after identifier");
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		Variant value;
		const Error err = parse_value(r_token, value, p_stream, r_line, r_err_str, p_hooks);
		if (err != OK) {
			return err;
		}
		r_tag.fields[field] = value;
	}
}

Error VariantParser::parse_tag_or_assignment(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceHooks *p_hooks, bool p_simple_tag) {
	r_assign = String();
	const bool utf8 = p_stream->is_utf8_source();
	// Unquoted key characters of a UTF-8 source are bytes, decoded at the end
	// after the text collected before them (a quoted key's string).
	TokenBytes key_bytes;
	String what;
	const auto key_text = [&]() {
		String text = what;
		flush_utf8(key_bytes, text);
		return text;
	};
	const auto key_is_empty = [&]() {
		return what.is_empty() && key_bytes.size() == 0;
	};
	while (true) {
		char32_t c;
		if (p_stream->pushed_back != 0) {
			c = p_stream->pushed_back;
			p_stream->pushed_back = 0;
		} else {
			c = p_stream->read_char();
		}
		// A NUL is the end of a stream without read-ahead.
		if (p_stream->at_end() || c == 0) {
			if (!key_is_empty()) {
				// A key without '=' at the end would vanish without a word.
				return fail(r_err_str, "Unexpected EOF while parsing key '" + key_text() + "'", ERR_FILE_CORRUPT);
			}
			return ERR_FILE_EOF;
		}
		if (c == ';') {
			while (true) {
				const char32_t ch = p_stream->read_char();
				if (p_stream->at_end() || ch == 0) {
					if (!key_is_empty()) {
						return fail(r_err_str, "Unexpected EOF while parsing key '" + key_text() + "'", ERR_FILE_CORRUPT);
					}
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					r_line++;
					break;
				}
			}
			continue;
		}
		if (c == '[' && key_is_empty()) {
			p_stream->pushed_back = '[';
			return parse_tag(p_stream, r_line, r_err_str, r_tag, p_hooks, p_simple_tag);
		}
		if (c > 32) {
			if (c == '"') {
				p_stream->pushed_back = '"';
				Token tk;
				const Error err = get_token(p_stream, tk, r_line, r_err_str);
				if (err != OK) {
					return err;
				}
				what = tk.value;
				key_bytes.clear();
			} else if (c == '=') {
				const String key = key_text();
				if (key.is_empty()) {
					// An empty key would read as a tag to every caller.
					return fail(r_err_str, "Expected key before '='");
				}
				r_assign = key;
				Token token;
				get_token(p_stream, token, r_line, r_err_str);
				return parse_value(token, r_value, p_stream, r_line, r_err_str, p_hooks);
			} else if (utf8) {
				key_bytes.push(char(uint8_t(c)));
			} else {
				what += c;
			}
		} else if (c == '\n') {
			r_line++;
		}
	}
}
