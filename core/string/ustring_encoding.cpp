// String decoders (Latin-1, ASCII, UTF-8, UTF-16, UTF-32) and encoders.
//
// Every decoder keeps going past bad input: each problem is reported once
// through print_unicode_error and replaced by U+FFFD, and the result code says
// whether anything was replaced. Encoders never fail either; what a target
// encoding cannot hold is reported and substituted. The resulting texts are
// always valid in their encoding: unpaired surrogates and values above
// U+10FFFF never pass through.
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant_glue.h"

#include <bit>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// The "%x" form of the messages: lower-case hexadecimal, no prefix.
String hx(uint64_t p_value) {
	return String::num_uint64(p_value, 16);
}

constexpr bool is_surrogate(char32_t c) {
	return c >= 0xD800 && c <= 0xDFFF;
}

constexpr bool is_lead_surrogate(char32_t c) {
	return c >= 0xD800 && c <= 0xDBFF;
}

constexpr bool is_trail_surrogate(char32_t c) {
	return c >= 0xDC00 && c <= 0xDFFF;
}

// Lengths and positions of a String are 32-bit; refuse appends beyond that.
bool exceeds_int_range(int64_t p_old_length, uint64_t p_added) {
	return p_added > uint64_t(INT32_MAX) - 1 - uint64_t(p_old_length);
}

} // namespace

void String::print_unicode_error(const String &p_message, bool p_critical) {
	if (p_critical) {
		print_error(vformat(String(U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): %s"), p_message));
	} else {
		print_error(vformat("Unicode parsing error: %s", p_message));
	}
}

// --- Decoders -----------------------------------------------------------------

void String::append_latin1(const Span<char> &p_cstr) {
	const uint64_t n = p_cstr.size();
	if (n == 0) {
		return;
	}
	const int old = length();
	ERR_FAIL_COND_MSG(exceeds_int_range(old, n), "Text too long for a String.");
	if (resize(int64_t(old) + int64_t(n) + 1) != OK) {
		return; // reported by the buffer; the text is unchanged
	}
	char32_t *dst = ptrw() + old;
	const char *src = p_cstr.ptr();
	for (uint64_t i = 0; i < n; i++) {
		const uint8_t c = uint8_t(src[i]);
		if (unlikely(c == 0)) {
			print_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT;
		} else {
			dst[i] = c;
		}
	}
	dst[n] = 0;
}

Error String::append_ascii(const Span<char> &p_range) {
	const uint64_t n = p_range.size();
	if (n == 0) {
		return OK;
	}
	const int old = length();
	ERR_FAIL_COND_V_MSG(exceeds_int_range(old, n), ERR_INVALID_DATA, "Text too long for a String.");
	if (resize(int64_t(old) + int64_t(n) + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw() + old;
	const char *src = p_range.ptr();
	Error err = OK;
	for (uint64_t i = 0; i < n; i++) {
		const uint8_t c = uint8_t(src[i]);
		if (unlikely(c == 0)) {
			print_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT;
		} else if (unlikely(c > 0x7F)) {
			print_unicode_error(String("Invalid ASCII codepoint (") + hx(c) + ")", true);
			dst[i] = REPLACEMENT;
			err = ERR_INVALID_DATA;
		} else {
			dst[i] = c;
		}
	}
	dst[n] = 0;
	return err;
}

Error String::append_utf32(const Span<char32_t> &p_cstr) {
	const uint64_t n = p_cstr.size();
	if (n == 0) {
		return OK;
	}
	const int old = length();
	ERR_FAIL_COND_V_MSG(exceeds_int_range(old, n), ERR_PARSE_ERROR, "Text too long for a String.");
	if (resize(int64_t(old) + int64_t(n) + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw() + old;
	const char32_t *src = p_cstr.ptr();
	Error err = OK;
	for (uint64_t i = 0; i < n; i++) {
		const char32_t c = src[i];
		if (unlikely(c == 0)) {
			print_unicode_error("Unexpected NUL character", true);
		} else if (unlikely(is_surrogate(c))) {
			print_unicode_error(String("Unpaired surrogate (") + hx(c) + ")", true);
		} else if (unlikely(c > 0x10FFFF)) {
			print_unicode_error(String("Invalid unicode codepoint (") + hx(c) + ")", true);
		} else {
			dst[i] = c;
			continue;
		}
		dst[i] = REPLACEMENT;
		err = ERR_PARSE_ERROR;
	}
	dst[n] = 0;
	return err;
}

Error String::append_utf32(const char32_t *p_cstr) {
	ERR_FAIL_NULL_V(p_cstr, ERR_INVALID_DATA);
	uint64_t n = 0;
	while (p_cstr[n]) {
		n++;
	}
	return append_utf32(Span<char32_t>(p_cstr, n));
}

Error String::append_utf8(const char *p_utf8, int p_len) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *s = reinterpret_cast<const uint8_t *>(p_utf8);
	// A byte-order mark is skipped; the short-circuit never reads past a NUL.
	if ((p_len > 2 || p_len < 0) && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
		s += 3;
		if (p_len > 0) {
			p_len -= 3;
		}
	}
	if (p_len < 0) {
		p_len = int(strlen(reinterpret_cast<const char *>(s)));
	}
	if (p_len == 0) {
		return OK;
	}

	const int old = length();
	ERR_FAIL_COND_V_MSG(exceeds_int_range(old, uint64_t(p_len)), ERR_INVALID_DATA, "Text too long for a String.");
	// One code point per byte at most; shrunk to the decoded length at the end.
	if (resize(int64_t(old) + p_len + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw() + old;
	int out = 0;
	int pos = 0;
	Error err = OK;

	auto missing = [&](int p_off) { return pos + p_off >= p_len || s[pos + p_off] == 0; };
	// One report per call: the first problem and how many followed, so a
	// large run of junk neither floods the log nor costs a message each.
	String first_problem;
	bool first_critical = false;
	int problems = 0;
	auto fail = [&](const auto &p_message, bool p_critical, int p_consume) {
		if (problems++ == 0) {
			first_problem = p_message();
			first_critical = p_critical;
		}
		dst[out++] = REPLACEMENT;
		err = ERR_INVALID_DATA;
		pos += p_consume;
	};
	auto not_cont = [](uint8_t b) { return (b & 0xC0) != 0x80; };

	while (pos < p_len) {
		const uint8_t l = s[pos];
		if (l == 0) {
			// A NUL inside the given length is data, not the end: replacing and
			// reporting it keeps what follows and tells the caller.
			fail([&] { return String("Unexpected NUL character"); }, true, 1);
			continue;
		}
		if (l < 0x80) {
			dst[out++] = l;
			pos++;
			continue;
		}
		if (l < 0xC0 || l >= 0xF8) {
			fail([&] { return String(String("Invalid UTF-8 leading byte (") + hx(l) + ")"); }, true, 1);
			continue;
		}
		if (l < 0xE0) {
			if (pos + 1 >= p_len) {
				fail([&] { return String(String("Missing ") + hx(l) + " UTF-8 continuation byte"); }, true, 1);
				break;
			}
			const uint8_t b2 = s[pos + 1];
			if (not_cont(b2)) {
				fail([&] { return String(String("Byte ") + hx(b2) + " is not a correct continuation byte after " + hx(l)); }, false, 1);
				continue;
			}
			const char32_t cp = (char32_t(l & 0x1F) << 6) | (b2 & 0x3F);
			if (cp < 0x80) {
				fail([&] { return String(String("Overlong encoding (") + hx(l) + " " + hx(b2) + ")"); }, false, 1);
				continue;
			}
			dst[out++] = cp;
			pos += 2;
			continue;
		}
		// Allowed second bytes exclude overlong forms, encoded surrogates and
		// (after F4) values above U+10FFFF.
		uint8_t lo = 0x80, hi = 0xBF;
		if (l == 0xE0) {
			lo = 0xA0;
		} else if (l == 0xED) {
			hi = 0x9F;
		} else if (l == 0xF0) {
			lo = 0x90;
		} else if (l == 0xF4) {
			hi = 0x8F;
		}
		if (missing(1)) {
			fail([&] { return String(String("Missing ") + hx(l) + " UTF-8 continuation byte"); }, true, 1);
			continue;
		}
		const uint8_t b2 = s[pos + 1];
		if (b2 < lo || b2 > hi) {
			fail([&] { return String(String("Byte ") + hx(b2) + " is not a correct continuation byte after " + hx(l)); }, false, 1);
			continue;
		}
		if (missing(2)) {
			fail([&] { return String(String("Missing ") + hx(l) + " " + hx(b2) + " UTF-8 continuation byte"); }, true, 1);
			continue;
		}
		const uint8_t b3 = s[pos + 2];
		if (not_cont(b3)) {
			fail([&] { return String(String("Byte ") + hx(b3) + " is not a correct continuation byte after " + hx(l) + " " + hx(b2)); }, false, 2);
			continue;
		}
		if (l < 0xF0) {
			dst[out++] = (char32_t(l & 0x0F) << 12) | (char32_t(b2 & 0x3F) << 6) | (b3 & 0x3F);
			pos += 3;
			continue;
		}
		if (missing(3)) {
			fail([&] { return String(String("Missing ") + hx(l) + " " + hx(b2) + " " + hx(b3) + " UTF-8 continuation byte"); }, true, 1);
			continue;
		}
		const uint8_t b4 = s[pos + 3];
		if (not_cont(b4)) {
			fail([&] { return String(String("Byte ") + hx(b4) + " is not a correct continuation byte after " + hx(l) + " " + hx(b2) + " " + hx(b3)); }, false, 3);
			continue;
		}
		const char32_t cp = (char32_t(l & 0x07) << 18) | (char32_t(b2 & 0x3F) << 12) | (char32_t(b3 & 0x3F) << 6) | (b4 & 0x3F);
		if (cp > 0x10FFFF) {
			fail([&] { return String(String("Invalid unicode codepoint (") + itos(cp) + ")"); }, true, 1);
			continue;
		}
		dst[out++] = cp;
		pos += 4;
	}
	dst[out] = 0;
	resize(int64_t(old) + out + 1);
	if (problems > 1) {
		print_unicode_error(first_problem + " (and " + itos(problems - 1) + " more)", first_critical);
	} else if (problems == 1) {
		print_unicode_error(first_problem, first_critical);
	}
	return err;
}

Error String::append_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	if (p_len == 0) {
		return OK;
	}
	constexpr bool native_little = std::endian::native == std::endian::little;
	bool swap = p_default_little_endian != native_little;
	const char16_t *s = p_utf16;
	if (s[0] == 0xFEFF) {
		swap = false;
		s++;
		if (p_len > 0) {
			p_len--;
		}
	} else if (s[0] == 0xFFFE) {
		swap = true;
		s++;
		if (p_len > 0) {
			p_len--;
		}
	}
	auto unit = [&](int i) -> char32_t {
		const uint16_t u = uint16_t(s[i]);
		return swap ? char32_t(uint16_t((u >> 8) | (u << 8))) : char32_t(u);
	};

	// First pass: count the code points and report every unpaired surrogate.
	int units = 0;
	int count = 0;
	bool pending = false;
	bool bad = false;
	char32_t prev = 0;
	for (; p_len < 0 || units < p_len; units++) {
		const char32_t c = unit(units);
		if (c == 0 && p_len < 0) {
			break;
		}
		if (pending) {
			pending = false;
			count++;
			if (is_trail_surrogate(c)) {
				prev = c;
				continue;
			}
			print_unicode_error(String("Unpaired lead surrogate (") + hx(prev) + " [trail?] " + hx(c) + ")", true);
			bad = true;
		}
		if (is_lead_surrogate(c)) {
			pending = true;
		} else {
			if (c == 0) {
				// A 0 unit inside the given length is data, not the end.
				print_unicode_error("Unexpected NUL character", true);
				bad = true;
			} else if (is_trail_surrogate(c)) {
				print_unicode_error(String("Unpaired trail surrogate (") + hx(prev) + " [lead?] " + hx(c) + ")", true);
				bad = true;
			}
			count++;
		}
		prev = c;
	}
	if (pending) {
		print_unicode_error(String("Unpaired lead surrogate (") + hx(prev) + " [eol])", true);
		bad = true;
		count++;
	}
	if (count == 0) {
		return OK;
	}

	// Second pass: pairs become one code point; a lone surrogate is not a
	// character and is replaced, so the String stays valid Unicode.
	const int old = length();
	ERR_FAIL_COND_V_MSG(exceeds_int_range(old, uint64_t(count)), ERR_PARSE_ERROR, "Text too long for a String.");
	if (resize(int64_t(old) + count + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw() + old;
	int out = 0;
	for (int i = 0; i < units; i++) {
		const char32_t c = unit(i);
		if (is_lead_surrogate(c) && i + 1 < units && is_trail_surrogate(unit(i + 1))) {
			dst[out++] = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
			i++;
		} else if (is_surrogate(c) || c == 0) {
			dst[out++] = REPLACEMENT;
		} else {
			dst[out++] = c;
		}
	}
	dst[out] = 0;
	return bad ? ERR_PARSE_ERROR : OK;
}

// --- Encoders -----------------------------------------------------------------

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int len = length();
	if (len == 0) {
		return CharString();
	}
	const char32_t *src = get_data();
	uint8_t *map = nullptr;
	if (r_ch_length_map && r_ch_length_map->resize(len) == OK) {
		map = r_ch_length_map->ptrw();
	}

	// Counting pass. Surrogates and values above U+10FFFF are not scalar
	// values: UTF-8 cannot carry them, so they become U+FFFD (three bytes).
	int64_t bytes = 0;
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		uint8_t n;
		if (c <= 0x7F) {
			n = 1;
		} else if (c <= 0x7FF) {
			n = 2;
		} else if (c <= 0xFFFF) {
			n = 3;
			if (is_surrogate(c)) {
				print_unicode_error(String("Unpaired surrogate (") + hx(c) + ")", true);
			}
		} else if (c <= 0x10FFFF) {
			n = 4;
		} else {
			print_unicode_error(String("Invalid unicode codepoint (") + hx(c) + "), cannot represent as UTF-8", true);
			n = 3;
		}
		if (map) {
			map[i] = n;
		}
		bytes += n;
	}

	CharString utf8s;
	if (utf8s.resize(bytes + 1) != OK) {
		return CharString();
	}
	uint8_t *dst = reinterpret_cast<uint8_t *>(utf8s.ptrw());
	for (int i = 0; i < len; i++) {
		char32_t c = src[i];
		if (is_surrogate(c) || c > 0x10FFFF) {
			c = REPLACEMENT;
		}
		if (c <= 0x7F) {
			*dst++ = uint8_t(c);
		} else if (c <= 0x7FF) {
			*dst++ = uint8_t(0xC0 | (c >> 6));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c <= 0xFFFF) {
			*dst++ = uint8_t(0xE0 | (c >> 12));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else {
			*dst++ = uint8_t(0xF0 | (c >> 18));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		}
	}
	*dst = 0;
	return utf8s;
}

Char16String String::utf16() const {
	const int len = length();
	if (len == 0) {
		return Char16String();
	}
	const char32_t *src = get_data();
	// Counting pass; what UTF-16 cannot carry becomes one U+FFFD unit.
	int64_t units = 0;
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c <= 0xFFFF) {
			if (is_surrogate(c)) {
				print_unicode_error(String("Unpaired surrogate (") + hx(c) + ")", true);
			}
			units += 1;
		} else if (c <= 0x10FFFF) {
			units += 2;
		} else {
			print_unicode_error(String("Invalid unicode codepoint (") + hx(c) + "), cannot represent as UTF-16", true);
			units += 1;
		}
	}

	Char16String utf16s;
	if (utf16s.resize(units + 1) != OK) {
		return Char16String();
	}
	char16_t *dst = utf16s.ptrw();
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (is_surrogate(c) || c > 0x10FFFF) {
			*dst++ = char16_t(REPLACEMENT);
		} else if (c <= 0xFFFF) {
			*dst++ = char16_t(c);
		} else {
			*dst++ = char16_t((c >> 10) + 0xD7C0);
			*dst++ = char16_t(0xDC00 | (c & 0x3FF));
		}
	}
	*dst = 0;
	return utf16s;
}

CharString String::ascii(bool p_allow_extended) const {
	const int len = length();
	if (len == 0) {
		return CharString();
	}
	const char32_t *src = get_data();
	const char32_t limit = p_allow_extended ? 0xFF : 0x7F;
	CharString cs;
	if (cs.resize(int64_t(len) + 1) != OK) {
		return CharString();
	}
	char *dst = cs.ptrw();
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c <= limit) {
			dst[i] = char(uint8_t(c));
		} else {
			print_unicode_error(String("Invalid unicode codepoint (") + hx(c) + "), cannot represent as ASCII/Latin-1");
			dst[i] = ' ';
		}
	}
	dst[len] = 0;
	return cs;
}

// --- Byte buffers ---------------------------------------------------------------

namespace {

Vector<uint8_t> bytes_of(const void *p_data, int64_t p_bytes) {
	Vector<uint8_t> ret;
	if (p_bytes <= 0) {
		return ret;
	}
	if (ret.resize(p_bytes) != OK) {
		return Vector<uint8_t>();
	}
	memcpy(ret.ptrw(), p_data, size_t(p_bytes));
	return ret;
}

} // namespace

Vector<uint8_t> String::to_ascii_buffer() const {
	const CharString cs = ascii();
	return bytes_of(cs.get_data(), cs.length());
}

Vector<uint8_t> String::to_utf8_buffer() const {
	const CharString cs = utf8();
	return bytes_of(cs.get_data(), cs.length());
}

Vector<uint8_t> String::to_utf16_buffer() const {
	const Char16String cs = utf16();
	return bytes_of(cs.get_data(), cs.length() * int64_t(sizeof(char16_t)));
}

Vector<uint8_t> String::to_wchar_buffer() const {
	return to_utf16_buffer();
}

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
	const OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, Vector<uint8_t>());
	return os->string_to_multibyte(p_encoding, *this);
}

Vector<uint8_t> String::to_utf32_buffer() const {
	return bytes_of(get_data(), int64_t(length()) * int64_t(sizeof(char32_t)));
}
