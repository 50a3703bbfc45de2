// String storage, construction, concatenation, comparison, hashing and the
// substring primitives. Encodings, number text and number parsing live in the
// ustring_*.cpp files.
#include "core/string/ustring.h"

namespace {

// Positions and lengths are 32-bit; one slot is the terminator's.
constexpr int64_t MAX_LENGTH = INT32_MAX - 1;

// djb2 over units taken unsigned, up to the first 0.
template <typename H, typename C>
H djb2_terminated(const C *p_str) {
	using U = std::make_unsigned_t<C>;
	H h = 5381;
	if (!p_str) {
		return h;
	}
	for (const C *c = p_str; *c; c++) {
		h = h * 33 + H(U(*c));
	}
	return h;
}

// djb2 over exactly p_len units; p_len < 1 gives 5381.
template <typename H, typename C>
H djb2_counted(const C *p_str, int p_len) {
	using U = std::make_unsigned_t<C>;
	H h = 5381;
	if (!p_str) {
		return h;
	}
	for (int i = 0; i < p_len; i++) {
		h = h * 33 + H(U(p_str[i]));
	}
	return h;
}

template <typename C>
size_t terminated_length(const C *p_str) {
	size_t n = 0;
	while (p_str[n]) {
		n++;
	}
	return n;
}

// Code-point order of a 0-terminated run against another; both are read as
// unsigned values, and a proper prefix orders first.
template <typename A, typename B>
bool units_less(const A *p_a, const B *p_b) {
	using UA = std::make_unsigned_t<A>;
	using UB = std::make_unsigned_t<B>;
	while (*p_a && uint32_t(UA(*p_a)) == uint32_t(UB(*p_b))) {
		p_a++;
		p_b++;
	}
	return uint32_t(UA(*p_a)) < uint32_t(UB(*p_b));
}

String from_utf16(const char16_t *p_str) {
	String s;
	if (p_str) {
		s.append_utf16(p_str);
	}
	return s;
}

} // namespace

// --- Construction -----------------------------------------------------------

String::String(const char *p_cstr) {
	if (p_cstr) {
		append_latin1(Span<char>(p_cstr, strlen(p_cstr)));
	}
}

String::String(const char32_t *p_cstr) {
	if (p_cstr) {
		append_utf32(p_cstr);
	}
}

String &String::operator=(const char *p_cstr) {
	resize(0);
	if (p_cstr) {
		append_latin1(Span<char>(p_cstr, strlen(p_cstr)));
	}
	return *this;
}

// --- Element access -----------------------------------------------------------

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return ptr()[p_idx];
}

// --- Concatenation ------------------------------------------------------------

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Share instead of copying; assigning our own buffer is a no-op.
		_cowdata = p_str._cowdata;
		return *this;
	}
	const int other_len = p_str.length();
	if (other_len == 0) {
		return *this;
	}
	const int old_len = length();
	ERR_FAIL_COND_V_MSG(int64_t(old_len) + other_len > MAX_LENGTH, *this, "Text too long for a String.");
	if (resize(int64_t(old_len) + other_len + 1) != OK) {
		return *this; // reported by the buffer; the text is unchanged
	}
	char32_t *dst = ptrw();
	// p_str is read after the resize: when it is this very String, its first
	// old_len code points are the ones just kept; a buffer that was shared
	// stays alive with its other owner.
	memcpy(dst + old_len, p_str.ptr(), size_t(other_len) * sizeof(char32_t));
	dst[old_len + other_len] = 0;
	return *this;
}

String &String::operator+=(const char *p_str) {
	if (p_str) {
		append_latin1(Span<char>(p_str, strlen(p_str)));
	}
	return *this;
}

String &String::operator+=(const char16_t *p_str) {
	*this += from_utf16(p_str);
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	if (p_str) {
		append_utf32(p_str);
	}
	return *this;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(Span<char32_t>(&p_char, 1));
	return *this;
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char16_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char32_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String res(p_chr);
	res += p_str;
	return res;
}

String operator+(const char16_t *p_chr, const String &p_str) {
	String res = from_utf16(p_chr);
	res += p_str;
	return res;
}

String operator+(char32_t p_chr, const String &p_str) {
	String res;
	res += p_chr;
	res += p_str;
	return res;
}

// --- Equality and order -------------------------------------------------------

template <typename C>
bool String::_equals_units(const C *p_units, int64_t p_len) const {
	using U = std::make_unsigned_t<C>;
	if (p_len != length()) {
		return false;
	}
	const char32_t *s = get_data();
	for (int64_t i = 0; i < p_len; i++) {
		if (s[i] != char32_t(U(p_units[i]))) {
			return false;
		}
	}
	return true;
}

bool String::operator==(const String &p_str) const {
	const int len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0 || ptr() == p_str.ptr()) {
		return true;
	}
	return memcmp(ptr(), p_str.ptr(), size_t(len) * sizeof(char32_t)) == 0;
}

bool String::operator==(const char *p_str) const {
	if (!p_str) {
		return is_empty();
	}
	return _equals_units(p_str, int64_t(strlen(p_str)));
}

bool String::operator==(const char16_t *p_str) const {
	return *this == from_utf16(p_str);
}

bool String::operator==(const char32_t *p_str) const {
	if (!p_str) {
		return is_empty();
	}
	return _equals_units(p_str, int64_t(terminated_length(p_str)));
}

bool String::operator==(const Span<char32_t> &p_span) const {
	return _equals_units(p_span.ptr(), int64_t(p_span.size()));
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const char16_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const char32_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const char16_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const char32_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool String::operator<(const String &p_str) const {
	if (is_empty()) {
		return !p_str.is_empty();
	}
	return units_less(get_data(), p_str.get_data());
}

bool String::operator<(const char *p_str) const {
	static constexpr char empty = 0;
	if (is_empty()) {
		return p_str && p_str[0];
	}
	return units_less(get_data(), p_str ? p_str : &empty);
}

bool String::operator<(const char16_t *p_str) const {
	return *this < from_utf16(p_str);
}

bool String::operator<(const char32_t *p_str) const {
	static constexpr char32_t empty = 0;
	if (is_empty()) {
		return p_str && p_str[0];
	}
	return units_less(get_data(), p_str ? p_str : &empty);
}

bool operator<(const char *p_chr, const String &p_str) {
	if (!p_chr || !p_chr[0]) {
		return !p_str.is_empty();
	}
	return units_less(p_chr, p_str.get_data());
}

bool operator<(const char16_t *p_chr, const String &p_str) {
	return from_utf16(p_chr) < p_str;
}

bool operator<(const char32_t *p_chr, const String &p_str) {
	if (!p_chr || !p_chr[0]) {
		return !p_str.is_empty();
	}
	return units_less(p_chr, p_str.get_data());
}

// --- Hashing ----------------------------------------------------------------

uint32_t String::hash() const {
	return djb2_terminated<uint32_t>(get_data());
}

uint64_t String::hash64() const {
	return djb2_terminated<uint64_t>(get_data());
}

uint32_t String::hash(const char *p_cstr) {
	return djb2_terminated<uint32_t>(p_cstr);
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	return djb2_counted<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const char16_t *p_cstr) {
	return djb2_terminated<uint32_t>(p_cstr);
}

uint32_t String::hash(const char16_t *p_cstr, int p_len) {
	return djb2_counted<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const char32_t *p_cstr) {
	return djb2_terminated<uint32_t>(p_cstr);
}

uint32_t String::hash(const char32_t *p_cstr, int p_len) {
	return djb2_counted<uint32_t>(p_cstr, p_len);
}

// --- Substrings and editing primitives ----------------------------------------

String String::substr(int p_from, int p_chars) const {
	const int len = length();
	if (is_empty() || p_from < 0 || p_from >= len || (p_chars != -1 && p_chars <= 0)) {
		return String();
	}
	if (p_chars == -1 || p_chars > len - p_from) {
		p_chars = len - p_from;
	}
	if (p_from == 0 && p_chars >= len) {
		return *this;
	}
	String s;
	if (s.resize(int64_t(p_chars) + 1) != OK) {
		return String();
	}
	char32_t *dst = s.ptrw();
	memcpy(dst, ptr() + p_from, size_t(p_chars) * sizeof(char32_t));
	dst[p_chars] = 0;
	return s;
}

String String::left(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
		if (p_len <= 0) {
			return String();
		}
	}
	if (p_len == 0) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	return substr(0, p_len);
}

String String::right(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
		if (p_len <= 0) {
			return String();
		}
	}
	if (p_len == 0) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	return substr(len - p_len, p_len);
}

String String::insert(int p_at_pos, const String &p_string) const {
	if (p_string.is_empty() || p_at_pos < 0) {
		return *this;
	}
	if (is_empty()) {
		return p_string;
	}
	const int len = length();
	const int ins = p_string.length();
	if (p_at_pos > len) {
		p_at_pos = len;
	}
	String s;
	ERR_FAIL_COND_V_MSG(int64_t(len) + ins > MAX_LENGTH, *this, "Text too long for a String.");
	if (s.resize(int64_t(len) + ins + 1) != OK) {
		return *this;
	}
	char32_t *dst = s.ptrw();
	const char32_t *src = ptr();
	memcpy(dst, src, size_t(p_at_pos) * sizeof(char32_t));
	memcpy(dst + p_at_pos, p_string.ptr(), size_t(ins) * sizeof(char32_t));
	memcpy(dst + p_at_pos + ins, src + p_at_pos, size_t(len - p_at_pos) * sizeof(char32_t));
	dst[len + ins] = 0;
	return s;
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, String(), String("Invalid starting position for `String.erase()`: ") + itos(p_pos) + ". Starting position must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, String(), String("Invalid character count for `String.erase()`: ") + itos(p_chars) + ". Character count must be positive or zero.");
	// The sum is done in 64 bits; a position past the end leaves nothing to take.
	const int64_t tail = int64_t(p_pos) + p_chars;
	return left(p_pos) + (tail >= length() ? String() : substr(int(tail)));
}

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, String(), "Parameter count should be a positive number.");
	if (p_count == 0) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const int64_t len = length();
	String res = *this;
	ERR_FAIL_COND_V_MSG(int64_t(p_count) * len > MAX_LENGTH, String(), "Text too long for a String.");
	if (res.resize(int64_t(p_count) * len + 1) != OK) {
		return String();
	}
	char32_t *dst = res.ptrw();
	int64_t done = 1;
	int64_t block = 1;
	while (done < p_count) {
		memcpy(dst + done * len, dst, size_t(block * len) * sizeof(char32_t));
		done += block;
		block = MIN<int64_t>(2 * block, p_count - done);
	}
	dst[p_count * len] = 0;
	return res;
}

String String::reverse() const {
	const int len = length();
	if (len <= 1) {
		return *this;
	}
	String res;
	if (res.resize(int64_t(len) + 1) != OK) {
		return *this;
	}
	char32_t *dst = res.ptrw();
	const char32_t *src = ptr();
	for (int i = 0; i < len; i++) {
		dst[i] = src[len - 1 - i];
	}
	dst[len] = 0;
	return res;
}

// --- Integer text -------------------------------------------------------------

namespace {

template <typename T>
String integer_text(T p_num, int base, bool capitalize_hex) {
	const bool sign = p_num < 0;
	T n = p_num;
	int chars = 0;
	do {
		n /= base;
		chars++;
	} while (n);
	if (sign) {
		chars++;
	}
	String s;
	if (s.resize(chars + 1) != OK) {
		return String();
	}
	char32_t *c = s.ptrw();
	c[chars] = 0;
	n = p_num;
	do {
		// |remainder| keeps the most negative value right.
		int mod = int(n % base);
		if (mod < 0) {
			mod = -mod;
		}
		if (mod >= 10) {
			const char a = capitalize_hex ? 'A' : 'a';
			c[--chars] = char32_t(a + (mod - 10));
		} else {
			c[--chars] = char32_t('0' + mod);
		}
		n /= base;
	} while (n);
	if (sign) {
		c[0] = '-';
	}
	return s;
}

} // namespace

String String::num_int64(int64_t p_num, int base, bool capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, String(), String("Cannot convert to base ") + itos(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));
	return integer_text<int64_t>(p_num, base, capitalize_hex);
}

String String::num_uint64(uint64_t p_num, int base, bool capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, String(), String("Cannot convert to base ") + itos(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));
	return integer_text<uint64_t>(p_num, base, capitalize_hex);
}

int String::num_characters(int64_t p_int) {
	int r = 1;
	if (p_int < 0) {
		r += 1;
		p_int = p_int == INT64_MIN ? INT64_MAX : -p_int;
	}
	while (p_int >= 10) {
		p_int /= 10;
		r++;
	}
	return r;
}
