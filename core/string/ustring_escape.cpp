// Escaped and quoted text forms (C, JSON, XML, URI, property names) and the
// validators and repairers of identifiers, file and node names, number
// literals and IP addresses.
//
// The escapers are ordered whole-text replacements: the order is part of the
// output format that configuration, scene and JSON files hold.
#include "core/string/ustring.h"

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

namespace {

constexpr char32_t INVALID_FILENAME_CHARS[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };
// '@' is the one internal names may use.
constexpr char32_t INVALID_NODE_NAME_CHARS[] = { '.', ':', '@', '/', '"', '%' };

bool is_ascii_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

bool is_ascii_identifier_char(char32_t p_char) {
	return is_ascii_letter(p_char) || is_digit(p_char) || p_char == '_';
}

int hex_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A' + 10);
	}
	return -1;
}

bool is_unicode_scalar(uint64_t p_value) {
	return p_value <= 0x10FFFF && !(p_value >= 0xD800 && p_value <= 0xDFFF);
}

// A numeric character reference "&#N;" or "&#xH;" at p_src (which points at
// the '&', with p_left code points left including it). Returns the number of
// code points consumed and the value in r_char, or 0 when it is not one.
int read_numeric_entity(const char32_t *p_src, int p_left, char32_t &r_char) {
	if (p_left < 4 || p_src[1] != '#') {
		return 0;
	}
	uint64_t value = 0;
	bool overflow = false;
	int i = 2;
	if (p_src[2] == 'x') {
		for (i = 3; i < p_left; i++) {
			const int digit = hex_value(p_src[i]);
			if (digit < 0) {
				break;
			}
			if (value > 0x0FFFFFFF) {
				overflow = true;
				break;
			}
			value = value * 16 + uint64_t(digit);
		}
	} else {
		int digits = 0;
		for (; i < p_left && is_digit(p_src[i]); i++, digits++) {
			if (value <= 4294967295ULL) {
				value = value * 10 + (p_src[i] - '0');
			}
		}
		if (digits == 0 || value > 4294967295ULL) {
			overflow = true;
		}
	}
	// Values outside Unicode (and surrogates) are left as text instead of
	// becoming code points no encoder can write.
	if (overflow || value == 0 || i >= p_left || p_src[i] != ';' || !is_unicode_scalar(value)) {
		return 0;
	}
	r_char = char32_t(value);
	return i + 1;
}

bool matches_at(const char32_t *p_src, int p_left, const char *p_name) {
	int i = 0;
	for (; p_name[i]; i++) {
		if (i >= p_left || p_src[i] != char32_t(uint8_t(p_name[i]))) {
			return false;
		}
	}
	return true;
}

// Percent-decoding of the UTF-8 bytes; p_plus_is_space maps '+' to ' '.
String uri_decode_common(const String &p_str, bool p_plus_is_space) {
	const CharString src = p_str.utf8();
	const char *s = src.get_data();
	const int64_t len = src.length();
	CharString dst;
	if (len == 0 || dst.resize(len + 1) != OK) {
		return String();
	}
	char *w = dst.ptrw();
	int64_t out = 0;
	for (int64_t i = 0; i < len; i++) {
		const char c = s[i];
		if (c == '%' && i + 2 < len) {
			const int hi = hex_value(uint8_t(s[i + 1]));
			const int lo = hex_value(uint8_t(s[i + 2]));
			if (hi >= 0 && lo >= 0) {
				w[out++] = char(hi * 16 + lo);
				i += 2;
				continue;
			}
			w[out++] = c;
		} else if (c == '+' && p_plus_is_space) {
			w[out++] = ' ';
		} else {
			w[out++] = c;
		}
	}
	String result;
	result.append_utf8(w, int(out));
	return result;
}

// IPv4: four '.'-separated decimal numbers 0..255, digits only.
bool is_ipv4(const char32_t *p_src, int p_len) {
	int parts = 0;
	int i = 0;
	while (true) {
		int digits = 0;
		int value = 0;
		for (; i < p_len && is_digit(p_src[i]); i++, digits++) {
			value = MIN(value * 10 + int(p_src[i] - '0'), 1000);
		}
		if (digits == 0 || value > 255) {
			return false;
		}
		parts++;
		if (i == p_len) {
			return parts == 4;
		}
		if (p_src[i] != '.' || parts == 4) {
			return false;
		}
		i++;
	}
}

// Counts the 16-bit groups of one side of an IPv6 address ("a:b:c", no
// empty groups); a final dotted IPv4 part counts as two. -1 when malformed.
int ipv6_groups(const char32_t *p_src, int p_len, bool p_may_end_in_ipv4) {
	if (p_len == 0) {
		return 0;
	}
	int groups = 0;
	int start = 0;
	for (int i = 0; i <= p_len; i++) {
		if (i < p_len && p_src[i] != ':') {
			continue;
		}
		const int n = i - start;
		if (n == 0) {
			return -1;
		}
		bool hex = n <= 4;
		for (int j = start; hex && j < i; j++) {
			hex = hex_value(p_src[j]) >= 0;
		}
		if (hex) {
			groups++;
		} else if (i == p_len && p_may_end_in_ipv4 && is_ipv4(p_src + start, n)) {
			groups += 2;
		} else {
			return -1;
		}
		start = i + 1;
	}
	return groups;
}

bool is_ipv6(const String &p_str) {
	const char32_t *s = p_str.get_data();
	const int len = p_str.length();
	const int gap = p_str.find("::");
	if (gap == -1) {
		return ipv6_groups(s, len, true) == 8;
	}
	if (p_str.find("::", gap + 1) != -1) {
		return false;
	}
	const int head = ipv6_groups(s, gap, false);
	const int tail = ipv6_groups(s + gap + 2, len - gap - 2, true);
	return head >= 0 && tail >= 0 && head + tail <= 7;
}

} // namespace

// --- Escaping ---------------------------------------------------------------

String String::c_escape() const {
	return replace("\\", "\\\\")
		.replace("\a", "\\a")
		.replace("\b", "\\b")
		.replace("\f", "\\f")
		.replace("\n", "\\n")
		.replace("\r", "\\r")
		.replace("\t", "\\t")
		.replace("\v", "\\v")
		.replace("'", "\\'")
		.replace("\"", "\\\"");
}

// One left-to-right pass, so that an escaped backslash is never read as the
// start of another escape and c_unescape undoes c_escape for every text.
String String::c_unescape() const {
	const int len = length();
	const char32_t *s = get_data();
	if (find_char('\\') == -1) {
		return *this;
	}
	String result;
	if (result.resize(int64_t(len) + 1) != OK) {
		return *this;
	}
	char32_t *w = result.ptrw();
	int out = 0;
	for (int i = 0; i < len; i++) {
		if (s[i] == '\\' && i + 1 < len) {
			char32_t decoded = 0;
			switch (s[i + 1]) {
				case 'a':
					decoded = '\a';
					break;
				case 'b':
					decoded = '\b';
					break;
				case 'f':
					decoded = '\f';
					break;
				case 'n':
					decoded = '\n';
					break;
				case 'r':
					decoded = '\r';
					break;
				case 't':
					decoded = '\t';
					break;
				case 'v':
					decoded = '\v';
					break;
				case '\'':
				case '"':
				case '\\':
					decoded = s[i + 1];
					break;
				default:
					break;
			}
			if (decoded) {
				w[out++] = decoded;
				i++;
				continue;
			}
		}
		w[out++] = s[i];
	}
	w[out] = 0;
	result.resize(int64_t(out) + 1);
	return result;
}

String String::c_escape_quotes() const {
	return replace("\\", "\\\\").replace("\"", "\\\"");
}

String String::encode_property_name() const {
	for (int i = 0; i < length(); i++) {
		const char32_t c = operator[](i);
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + c_escape_quotes() + "\"";
		}
	}
	return *this;
}

String String::json_escape() const {
	return replace("\\", "\\\\")
		.replace("\b", "\\b")
		.replace("\f", "\\f")
		.replace("\n", "\\n")
		.replace("\r", "\\r")
		.replace("\t", "\\t")
		.replace("\v", "\\v")
		.replace("\"", "\\\"");
}

String String::xml_escape(bool p_escape_quotes) const {
	String result = replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
	if (p_escape_quotes) {
		result = result.replace("'", "&apos;").replace("\"", "&quot;");
	}
	return result;
}

String String::xml_unescape() const {
	const int len = length();
	if (len == 0) {
		return String();
	}
	const char32_t *s = get_data();
	String result;
	if (result.resize(int64_t(len) + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	int out = 0;
	for (int i = 0; i < len; i++) {
		if (s[i] != '&') {
			w[out++] = s[i];
			continue;
		}
		const int left = len - i;
		const char32_t *at = s + i;
		char32_t c = 0;
		const int used = read_numeric_entity(at, left, c);
		if (used > 0) {
			w[out++] = c;
			i += used - 1;
		} else if (matches_at(at, left, "&gt;")) {
			w[out++] = '>';
			i += 3;
		} else if (matches_at(at, left, "&lt;")) {
			w[out++] = '<';
			i += 3;
		} else if (matches_at(at, left, "&amp;")) {
			w[out++] = '&';
			i += 4;
		} else if (matches_at(at, left, "&quot;")) {
			w[out++] = '"';
			i += 5;
		} else if (matches_at(at, left, "&apos;")) {
			w[out++] = '\'';
			i += 5;
		} else {
			w[out++] = '&';
		}
	}
	if (out == 0) {
		return String();
	}
	w[out] = 0;
	result.resize(int64_t(out) + 1);
	return result;
}

String String::uri_encode() const {
	static const char HEX[] = "0123456789ABCDEF";
	const CharString src = utf8();
	const int64_t len = src.length();
	if (len == 0) {
		return String();
	}
	CharString dst;
	if (dst.resize(len * 3 + 1) != OK) {
		return String();
	}
	char *w = dst.ptrw();
	int64_t out = 0;
	for (int64_t i = 0; i < len; i++) {
		const uint8_t c = uint8_t(src[i]);
		if (is_ascii_letter(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
			w[out++] = char(c);
		} else {
			w[out++] = '%';
			w[out++] = HEX[c >> 4];
			w[out++] = HEX[c & 0xF];
		}
	}
	String result;
	result.append_latin1(Span<char>(w, uint64_t(out)));
	return result;
}

String String::uri_decode() const {
	return uri_decode_common(*this, true);
}

String String::uri_file_decode() const {
	return uri_decode_common(*this, false);
}

String String::quote_property_name() const {
	for (const char32_t *s = get_data(); *s; s++) {
		const char32_t c = *s;
		if (c < 0x21 || c > 0x7E || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + c_escape_quotes() + "\"";
		}
	}
	return *this;
}

// --- Identifiers and names --------------------------------------------------

bool String::is_valid_ascii_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	if (is_digit(s[0])) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (!is_ascii_identifier_char(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_identifier() const {
	return is_valid_ascii_identifier();
}

bool String::is_valid_unicode_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	if (!is_unicode_identifier_start(s[0])) {
		return false;
	}
	for (int i = 1; i < len; i++) {
		if (!is_unicode_identifier_continue(s[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_ascii_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = is_digit(get_data()[0]) ? "_" + *this : *this;
	char32_t *w = result.ptrw();
	for (int i = 0; i < result.length(); i++) {
		if (!is_ascii_identifier_char(w[i])) {
			w[i] = '_';
		}
	}
	return result;
}

String String::validate_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = is_unicode_identifier_start(get_data()[0]) ? *this : "_" + *this;
	char32_t *w = result.ptrw();
	for (int i = 0; i < result.length(); i++) {
		if (!is_unicode_identifier_continue(w[i])) {
			w[i] = '_';
		}
	}
	return result;
}

bool String::is_valid_filename() const {
	const String stripped = strip_edges();
	if (stripped != *this || stripped.is_empty()) {
		return false;
	}
	for (char32_t c : INVALID_FILENAME_CHARS) {
		if (find_char(c) != -1) {
			return false;
		}
	}
	return true;
}

String String::validate_filename() const {
	String name = strip_edges();
	for (char32_t c : INVALID_FILENAME_CHARS) {
		name = name.replace_char(c, '_');
	}
	return name;
}

String String::validate_node_name() const {
	const auto is_invalid = [](char32_t p_char) {
		for (char32_t c : INVALID_NODE_NAME_CHARS) {
			if (c == p_char) {
				return true;
			}
		}
		return false;
	};
	const int len = length();
	const char32_t *s = get_data();
	int first = 0;
	while (first < len && !is_invalid(s[first])) {
		first++;
	}
	if (first == len) {
		return *this;
	}
	String result = *this;
	char32_t *w = result.ptrw();
	for (int i = first; i < len; i++) {
		if (is_invalid(w[i])) {
			w[i] = '_';
		}
	}
	return result;
}

String String::get_invalid_node_name_characters(bool p_allow_internal) {
	String result;
	for (char32_t c : INVALID_NODE_NAME_CHARS) {
		if (p_allow_internal && c == '@') {
			continue;
		}
		if (!result.is_empty()) {
			result += " ";
		}
		result += c;
	}
	return result;
}

// --- Number literals and other syntaxes -------------------------------------

bool String::is_valid_int() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (len != 1 && (s[0] == '+' || s[0] == '-')) {
		from++;
	}
	for (int i = from; i < len; i++) {
		if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (s[0] == '+' || s[0] == '-') {
		from++;
	}
	if (from == len) {
		return false;
	}
	bool number = false;
	bool exponent = false;
	bool exponent_digits = false;
	bool period = false;
	bool exponent_sign = false;
	for (int i = from; i < len; i++) {
		const char32_t c = s[i];
		if (is_digit(c)) {
			if (exponent) {
				exponent_digits = true;
			} else {
				number = true;
			}
		} else if ((c == 'e' || c == 'E') && number && !exponent) {
			exponent = true;
		} else if (c == '.' && !period && !exponent) {
			period = true;
		} else if ((c == '+' || c == '-') && exponent && !exponent_sign && !exponent_digits) {
			exponent_sign = true;
		} else {
			return false;
		}
	}
	return number;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int len = length();
	if (len == 0 || (p_with_prefix && len == 1)) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (s[0] == '+' || s[0] == '-') {
		from++;
	}
	if (p_with_prefix) {
		if (len - from < 2 || s[from] != '0' || s[from + 1] != 'x') {
			return false;
		}
		from += 2;
	}
	if (from == len) {
		return false;
	}
	for (int i = from; i < len; i++) {
		if (hex_value(s[i]) < 0) {
			return false;
		}
	}
	return true;
}

bool String::is_numeric() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = s[0] == '-' ? 1 : 0;
	bool dot = false;
	for (int i = from; i < len; i++) {
		if (s[i] == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_string() const {
	for (const char32_t *s = get_data(); *s; s++) {
		if (!is_unicode_scalar(*s)) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_ip_address() const {
	const int len = length();
	if (len > 39) {
		return false;
	}
	if (find_char(':') != -1) {
		return is_ipv6(*this);
	}
	return len <= 15 && is_ipv4(get_data(), len);
}
