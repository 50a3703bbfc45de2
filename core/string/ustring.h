// String: the engine's text type, 32-bit code points in one copy-on-write
// buffer; CharString / Char16String: 8-bit and 16-bit encoded text buffers.
//
// Invariants:
// - String's only member is a CowData<char32_t>. The buffer holds the code
//   points and one terminating 0, and the CowData size counts it (size =
//   length + 1). No buffer and a buffer of size 1 are both the empty text.
// - A String holds no 0 code point before its terminator: every entry point
//   for outside text replaces NUL by U+FFFD and reports it. String-to-String
//   operations copy code points without re-checking them.
// - Copies share the buffer; every write copies a shared buffer first, so a
//   String never sees another's writes.
// - 8-bit C strings are Latin-1, wide (char16_t) strings are UTF-16, encoded
//   byte text (files, network) is UTF-8.
//
// Threads: one String object must not be written by two threads at once;
// distinct Strings sharing a buffer may be used on any threads (the count is
// atomic and a shared buffer is never written).
//
// Costs: copy is O(1); += on an empty String shares the other buffer; substr,
// left, right and repeat(1) return the receiver's buffer when the result is
// the whole text. Decoders size the result once for the worst case.
//
// Sections: CharStringT; String (storage and core operations, ustring.cpp;
// encodings, ustring_encoding.cpp; number to text, ustring_number.cpp; text to
// number, ustring_parse.cpp; formatting, ustring_format.cpp); free operators;
// run-time translation of engine texts (ustring_translate.cpp).
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/string/char_tables.h"
#include "core/string/char_utils.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/typedefs.h"

template <typename T>
class Vector;
class Variant;

// ---------------------------------------------------------------------------
// CharStringT: encoded text (char for UTF-8/ASCII/Latin-1, char16_t for
// UTF-16). The size counts one terminating 0 unit; the empty text has no buffer.

template <typename T>
class CharStringT {
	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }

	_FORCE_INLINE_ T get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](int64_t p_index) const { return _cowdata.get(p_index); }

	_FORCE_INLINE_ int64_t length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	// Never null: "" when empty.
	_FORCE_INLINE_ const T *get_data() const { return size() ? ptr() : &_null; }

	// Equal lengths and equal units.
	bool operator==(const CharStringT &p_other) const {
		const int64_t len = length();
		return len == p_other.length() && memcmp(get_data(), p_other.get_data(), size_t(len) * sizeof(T)) == 0;
	}
	bool operator!=(const CharStringT &p_other) const { return !(*this == p_other); }

	// Null or empty text empties the buffer. A failed resize is reported and
	// nothing is copied.
	void copy_from(const T *p_cstr) {
		if (!p_cstr) {
			resize(0);
			return;
		}
		size_t len = 0;
		while (p_cstr[len]) {
			len++;
		}
		if (len == 0) {
			resize(0);
			return;
		}
		Error err = resize(int64_t(len) + 1);
		ERR_FAIL_COND_MSG(err != OK, "Failed to copy C-string.");
		memcpy(ptrw(), p_cstr, (len + 1) * sizeof(T));
	}

	CharStringT() = default;
	CharStringT(const CharStringT &p_other) = default;
	CharStringT(CharStringT &&p_other) = default;
	CharStringT &operator=(const CharStringT &p_other) = default;
	CharStringT &operator=(CharStringT &&p_other) = default;
	CharStringT(const T *p_cstr) { copy_from(p_cstr); }
	CharStringT &operator=(const T *p_cstr) {
		copy_from(p_cstr);
		return *this;
	}
};

using CharString = CharStringT<char>;
using Char16String = CharStringT<char16_t>;

// ---------------------------------------------------------------------------

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;

	// Shared by the C-string, wide and code-point comparisons.
	template <typename C>
	bool _equals_units(const C *p_units, int64_t p_len) const;

public:
	// --- Storage and element access ---------------------------------------

	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	// Null when there is no buffer.
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	// Never null: a static 0 code point when empty.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }
	// Counts the terminator; a caller that resizes writes the terminator.
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }

	_FORCE_INLINE_ char32_t get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, char32_t p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const char32_t &operator[](int64_t p_index) const { return _cowdata.get(p_index); }

	_FORCE_INLINE_ int length() const {
		int64_t s = size();
		return s ? int(s - 1) : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return size() < 2; }

	// Reports an index error and returns 0 for p_idx outside [0, length()).
	char32_t unicode_at(int p_idx) const;

	// --- Concatenation ----------------------------------------------------

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const char16_t *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(char32_t p_char);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(const char16_t *p_str) const;
	String operator+(const char32_t *p_str) const;
	String operator+(char32_t p_char) const;

	// --- Equality and order -----------------------------------------------

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	bool operator==(const char16_t *p_str) const;
	bool operator!=(const char16_t *p_str) const { return !(*this == p_str); }
	bool operator==(const char32_t *p_str) const;
	bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }
	bool operator==(const Span<char32_t> &p_span) const;
	bool operator!=(const Span<char32_t> &p_span) const { return !(*this == p_span); }

	// Code-point order: unsigned values, a proper prefix first.
	bool operator<(const String &p_str) const;
	bool operator<(const char *p_str) const;
	bool operator<(const char16_t *p_str) const;
	bool operator<(const char32_t *p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	// --- Hashing (djb2) ---------------------------------------------------

	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const char16_t *p_cstr);
	static uint32_t hash(const char16_t *p_cstr, int p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int p_len);

	// --- Substrings and editing primitives --------------------------------

	String substr(int p_from, int p_chars = -1) const;
	String left(int p_len) const;
	String right(int p_len) const;
	String insert(int p_at_pos, const String &p_string) const;
	// Reports and returns an empty String for a negative position or count.
	String erase(int p_pos, int p_chars = 1) const;
	// Reports and returns an empty String for a negative count.
	String repeat(int p_count) const;
	String reverse() const;

	// --- Encodings --------------------------------------------------------
	// Decoders append to this String, report each problem through
	// print_unicode_error and put U+FFFD in place of what they cannot decode.

	void append_latin1(const Span<char> &p_cstr);
	// OK, or ERR_INVALID_DATA when a byte above 0x7F was replaced.
	Error append_ascii(const Span<char> &p_range);
	// p_len < 0: up to the first NUL. OK, or ERR_INVALID_DATA when anything
	// was replaced (a NUL byte inside p_len bytes included) or p_utf8 is null.
	Error append_utf8(const char *p_utf8, int p_len = -1);
	// p_len < 0: up to the first 0 unit. OK, ERR_PARSE_ERROR when a surrogate
	// was unpaired or a 0 unit lay inside p_len (both replaced by U+FFFD),
	// ERR_INVALID_DATA for a null pointer.
	Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	// OK, or ERR_PARSE_ERROR when NUL, a surrogate or a value above U+10FFFF
	// was replaced.
	Error append_utf32(const Span<char32_t> &p_cstr);
	Error append_utf32(const char32_t *p_cstr);

	// Encoders never fail; what cannot be encoded is reported and substituted.
	CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16String utf16() const;
	CharString ascii(bool p_allow_extended = false) const;
	CharString latin1() const { return ascii(true); }

	Vector<uint8_t> to_ascii_buffer() const;
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_utf16_buffer() const;
	Vector<uint8_t> to_utf32_buffer() const;
	Vector<uint8_t> to_wchar_buffer() const;
	// The bytes of this text in the named code page, as the OS layer converts
	// them (empty, with the OS layer's report, when it cannot).
	Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding = String()) const;

	static void print_unicode_error(const String &p_message, bool p_critical = false);

	// --- Number to text ---------------------------------------------------

	static String num(double p_num, int p_decimals = -1);
	static String num_real(double p_num, bool p_trailing = true);
	static String num_real(float p_num, bool p_trailing = true);
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	static String num_int64(int64_t p_num, int base = 10, bool capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int base = 10, bool capitalize_hex = false);
	static int num_characters(int64_t p_int);
	static String humanize_size(uint64_t p_size);
	String pad_zeros(int p_digits) const;
	String pad_decimals(int p_digits) const;

	// --- Text to number ---------------------------------------------------
	// No scan fails as a whole: other characters are skipped or end the scan,
	// and a value outside the int64 range is reported and replaced by the
	// nearest limit.

	// Lenient: the code points before the first '.'.
	int64_t to_int() const;
	// Lenient; p_len < 0: up to the first NUL or '.'.
	static int64_t to_int(const char *p_str, int p_len = -1);
	static int64_t to_int(const char16_t *p_str, int p_len = -1);
	// Strict: an optional sign, then digits up to the first other code point.
	// p_clamp gives the limit without a report.
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	// Optional '-' and "0x"; an invalid character is reported and gives 0.
	int64_t hex_to_int() const;
	// Optional '-' and "0b"; an invalid character gives 0 silently.
	int64_t bin_to_int() const;
	// Correctly rounded; r_end receives the first code point not used (the
	// start of the text when no digit was found).
	double to_float() const;
	static double to_float(const char *p_str);
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	static double to_float(const char16_t *p_str, const char16_t **r_end = nullptr);

	// --- Construction -----------------------------------------------------

	String() = default;
	String(const String &p_str) = default;
	String(String &&p_str) = default;
	String &operator=(const String &p_str) = default;
	String &operator=(String &&p_str) = default;
	~String() = default;

	// Latin-1 bytes up to the first NUL; null gives the empty String.
	String(const char *p_cstr);
	// Code points up to the first 0, validated; null gives the empty String.
	String(const char32_t *p_cstr);
	String &operator=(const char *p_cstr);

	// --- Search and matching (ustring_search.cpp) ---------------------------
	// Positions are code-point indices, -1 means not found; an empty needle is
	// never found. C-string needles are Latin-1. The n forms compare through
	// char_to_lower (matchn: char_to_upper). A negative p_from counts from the
	// last position where the needle fits (from the end for the _char forms).

	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int rfindn(const char *p_str, int p_from = -1) const;
	// First position where one of p_keys occurs (an empty key matches at
	// once); r_key receives that key's index and is left alone on -1.
	int find_any(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
	bool contains(const String &p_str) const;
	bool containsn(const String &p_str) const;
	// Non-overlapping occurrences within [p_from, p_to); p_to 0 means the end.
	int count(const String &p_str, int p_from = 0, int p_to = 0) const;
	int count(const char *p_str, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_str, int p_from = 0, int p_to = 0) const;
	int countn(const char *p_str, int p_from = 0, int p_to = 0) const;
	bool begins_with(const String &p_str) const;
	// A null pointer gives false.
	bool begins_with(const char *p_str) const;
	bool ends_with(const String &p_str) const;
	bool ends_with(const char *p_str) const;
	bool is_wrapped_in(const String &p_wrapper) const;
	bool is_subsequence_of(const String &p_str) const;
	bool is_subsequence_ofn(const String &p_str) const;
	// Whole-text wildcard match: '*' any run, '?' one code point other than
	// '.'. An empty text or pattern never matches.
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;
	// Shared adjacent pairs, in [0, 1].
	float similarity(const String &p_str) const;
	Vector<String> bigrams() const;
	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	// A splitter that never occurs gives the whole text for any p_slice >= 0.
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	// A splitter that never occurs gives the whole text for p_slice 0 only.
	String get_slicec(char32_t p_splitter, int p_slice) const;

	// --- Editing and splitting (ustring_edit.cpp) ---------------------------
	// Each returns the receiver's own buffer when it changes nothing.
	// Whitespace here is every code point <= U+0020.

	String replace(const String &p_key, const String &p_with) const;
	// A null p_with replaces by nothing.
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replacen(const char *p_key, const char *p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	// p_with 0 is reported and gives the receiver.
	String replace_char(char32_t p_key, char32_t p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String remove_char(char32_t p_char) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	// Drops every code point below U+0020.
	String strip_escapes() const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	// The filler is repeated whole, never cut.
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;
	String indent(const String &p_prefix) const;
	String dedent() const;
	String quote(const String &p_quotechar = "\"") const;
	bool is_quoted() const;
	String unquote() const;
	// An empty splitter makes every code point a piece. p_maxsplit > 0 keeps
	// the unsplit rest as the last piece (rsplit: the first).
	Vector<String> split(const String &p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const String &p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split_spaces(int p_maxsplit = 0) const;
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	// Empty splitters in the list are ignored.
	Vector<double> split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	Vector<int> split_ints(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<int> split_ints_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	String join(const Vector<String> &p_parts) const;

	// --- Path strings (ustring_path.cpp) ------------------------------------
	// '/' and '\\' both separate when reading; results are written with '/'.
	// Nothing here touches the file system.

	bool is_absolute_path() const;
	bool is_relative_path() const;
	bool is_network_share_path() const;
	bool is_resource_file() const;
	String get_base_dir() const;
	String get_file() const;
	String get_basename() const;
	String get_extension() const;
	String path_join(const String &p_file) const;
	String simplify_path() const;
	// Relative directory path ending in '/'; p_path unchanged when the two
	// share no root.
	String path_to(const String &p_path) const;
	String path_to_file(const String &p_path) const;
	// OK or ERR_INVALID_PARAMETER; the outputs are filled as far as parsing got.
	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;

	// --- Comparison orders and case (ustring_case.cpp) ----------------------
	// Three-way results: -1, 0 or 1.

	String to_upper() const;
	String to_lower() const;
	bool is_lowercase() const;
	String to_snake_case() const;
	String to_kebab_case() const;
	String capitalize() const;
	String to_pascal_case() const;
	String to_camel_case() const;
	signed char casecmp_to(const String &p_str) const;
	signed char nocasecmp_to(const String &p_str) const;
	// Digit runs compare by value; names starting with '.' come first.
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	// Natural order with names starting with '.' first, then '_', then others.
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;

	// --- Escaping and validation (ustring_escape.cpp) -----------------------

	String c_escape() const;
	String c_unescape() const;
	String c_escape_quotes() const;
	// Unchanged when empty or every character is printable ASCII other than
	// '"', ';', '=', '[' and ']'; otherwise quoted, with '\\' and '"' escaped.
	String encode_property_name() const;
	String json_escape() const;
	String xml_escape(bool p_escape_quotes = false) const;
	String xml_unescape() const;
	String uri_encode() const;
	String uri_decode() const;
	// As uri_decode, but '+' stays '+'.
	String uri_file_decode() const;
	String quote_property_name() const;
	bool is_valid_ascii_identifier() const;
	bool is_valid_identifier() const;
	bool is_valid_unicode_identifier() const;
	String validate_ascii_identifier() const;
	String validate_unicode_identifier() const;
	bool is_valid_filename() const;
	String validate_filename() const;
	String validate_node_name() const;
	static String get_invalid_node_name_characters(bool p_allow_internal = false);
	bool is_valid_int() const;
	bool is_valid_float() const;
	bool is_valid_hex_number(bool p_with_prefix) const;
	bool is_numeric() const;
	bool is_valid_string() const;
	bool is_valid_ip_address() const;

	// --- Hexadecimal text (ustring_hex.cpp) ---------------------------------

	// Lower-case digits, high nibble first.
	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	static String md5(const uint8_t *p_md5);
	// Uneven length or a non-hexadecimal character is reported and gives an
	// empty Vector.
	Vector<uint8_t> hex_decode() const;
	// Digests of the UTF-8 bytes (no terminator): lower-case hexadecimal text
	// of 32, 40 or 64 digits, or the 16, 20 or 32 digest bytes.
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;

	// --- Formatting (ustring_format.cpp) ------------------------------------

	// printf-like conversions (%d %o %x %X %f %s %c %v, flags + - 0 u, width,
	// .precision, * from the values). On success *r_error is false and the
	// text is returned; on an error *r_error stays true and the result is the
	// error message. r_error may be null.
	String sprintf(const Span<Variant> &p_values, bool *r_error) const;
	// Replaces placeholders from an Array, a Dictionary or an Object's
	// properties; each '_' in p_placeholder stands for the key.
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;
	// Each line prefixed with its 1-based number ("%4d | ").
	String with_line_numbers() const;
};

// --- Free operators with the C string on the left ---------------------------

bool operator==(const char *p_chr, const String &p_str);
bool operator==(const char16_t *p_chr, const String &p_str);
bool operator==(const char32_t *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
bool operator!=(const char16_t *p_chr, const String &p_str);
bool operator!=(const char32_t *p_chr, const String &p_str);

bool operator<(const char *p_chr, const String &p_str);
bool operator<(const char16_t *p_chr, const String &p_str);
bool operator<(const char32_t *p_chr, const String &p_str);

String operator+(const char *p_chr, const String &p_str);
String operator+(const char16_t *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

// --- Run-time translation of the engine's own texts (ustring_translate.cpp) --
// Callable at any time and from any thread; before a translation server exists
// the source text is the answer.

// The translation of p_text in p_context.
String translate_runtime_text(const String &p_text, const String &p_context);
// The translation of the form for p_n (p_text is the singular source,
// p_plural_text the plural source).
String translate_runtime_text_plural(const String &p_text, const String &p_plural_text, int p_n, const String &p_context);

_FORCE_INLINE_ String itos(int64_t p_val) {
	return String::num_int64(p_val);
}

_FORCE_INLINE_ String uitos(uint64_t p_val) {
	return String::num_uint64(p_val);
}

_FORCE_INLINE_ String rtos(double p_val) {
	return String::num(p_val);
}

_FORCE_INLINE_ String rtoss(double p_val) {
	return String::num_scientific(p_val);
}
