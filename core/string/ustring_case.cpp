// Case mapping of whole Strings, the case property test, the compound-word
// splitter behind the case styles, and the three-way comparison orders
// (plain, case-insensitive, natural and file-name).
#include "core/string/ustring.h"

namespace {

_FORCE_INLINE_ char32_t same_case(char32_t p_char) {
	return p_char;
}

// Three-way code-point order through a per-code-point mapping.
template <char32_t (*MAP)(char32_t)>
signed char compare_mapped(const String &p_this, const String &p_other) {
	if (p_this.is_empty()) {
		return p_other.is_empty() ? 0 : -1;
	}
	if (p_other.is_empty()) {
		return 1;
	}
	const char32_t *a = p_this.get_data();
	const char32_t *b = p_other.get_data();
	while (true) {
		if (*b == 0) {
			return *a == 0 ? 0 : 1;
		}
		if (*a == 0) {
			return -1;
		}
		const char32_t ca = MAP(*a);
		const char32_t cb = MAP(*b);
		if (ca < cb) {
			return -1;
		}
		if (ca > cb) {
			return 1;
		}
		a++;
		b++;
	}
}

// Natural order over two 0-terminated runs, starting with the leading-dot
// rule; digit runs compare by value, leading zeros ignored.
template <char32_t (*MAP)(char32_t)>
signed char natural_compare(const char32_t *p_a, const char32_t *p_b) {
	const char32_t *a = p_a;
	const char32_t *b = p_b;
	while (*a == '.' || *b == '.') {
		if (*a != '.') {
			return 1;
		}
		if (*b != '.') {
			return -1;
		}
		a++;
		b++;
		if (*b == 0) {
			return 1;
		}
		if (*a == 0) {
			return -1;
		}
	}
	while (*a) {
		if (*b == 0) {
			return 1;
		}
		const bool da = is_digit(*a);
		const bool db = is_digit(*b);
		if (da && !db) {
			return -1;
		}
		if (db && !da) {
			return 1;
		}
		if (da && db) {
			const char32_t *a_end = a;
			while (is_digit(*a_end)) {
				a_end++;
			}
			const char32_t *b_end = b;
			while (is_digit(*b_end)) {
				b_end++;
			}
			while (*a == '0' && a < a_end) {
				a++;
			}
			while (*b == '0' && b < b_end) {
				b++;
			}
			if (a_end - a < b_end - b) {
				return -1;
			}
			if (a_end - a > b_end - b) {
				return 1;
			}
			for (; a < a_end; a++, b++) {
				if (*a < *b) {
					return -1;
				}
				if (*a > *b) {
					return 1;
				}
			}
			b = b_end;
			continue;
		}
		const char32_t ca = MAP(*a);
		const char32_t cb = MAP(*b);
		if (ca < cb) {
			return -1;
		}
		if (ca > cb) {
			return 1;
		}
		a++;
		b++;
	}
	return *b ? -1 : 0;
}

// Leading underscores sort after leading dots and before everything else;
// equal underscore prefixes are skipped together.
template <char32_t (*MAP)(char32_t)>
signed char file_compare(const String &p_this, const String &p_other) {
	const char32_t *a = p_this.get_data();
	const char32_t *b = p_other.get_data();
	if (*a) {
		while (*a == '_') {
			if (*b == 0) {
				break;
			}
			if (*b == '_') {
				a++;
				b++;
				continue;
			}
			return *b == '.' ? 1 : -1;
		}
		if (*a && *b == '_') {
			return *a == '.' ? -1 : 1;
		}
	}
	return natural_compare<MAP>(a, b);
}

String map_string(const String &p_str, void (*p_map)(const char32_t *, char32_t *, int64_t)) {
	if (p_str.is_empty()) {
		return p_str;
	}
	const int len = p_str.length();
	String result;
	if (result.resize(int64_t(len) + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	p_map(p_str.get_data(), w, len);
	w[len] = 0;
	return result;
}

enum class CharClass {
	UPPER,
	LOWER,
	DIGIT,
	OTHER,
};

CharClass classify(char32_t p_char) {
	if (is_unicode_upper_case(p_char)) {
		return CharClass::UPPER;
	}
	if (is_unicode_lower_case(p_char)) {
		return CharClass::LOWER;
	}
	if (is_digit(p_char)) {
		return CharClass::DIGIT;
	}
	return CharClass::OTHER;
}

// Spaces, line breaks, hyphens and underscores all separate words.
bool is_word_separator(char32_t p_char) {
	return p_char == 0x0020 || p_char == 0x00A0 || p_char == 0x1680 || (p_char >= 0x2000 && p_char <= 0x200B) || p_char == 0x202F || p_char == 0x205F || p_char == 0x2028 || p_char == 0x2029 || p_char == 0x3000 || (p_char >= 0x0009 && p_char <= 0x000D) || p_char == 0x0085 || p_char == '-' || p_char == '_' || p_char == 0x2010 || p_char == 0x2011;
}

// Lower-case words separated by single spaces (runs of separators give runs
// of spaces). Boundaries fall at 'aA', 'AAa', '2Aa', '2aa', 'A2' and 'a2'.
String split_compound_words(const String &p_str) {
	if (p_str.is_empty()) {
		return p_str;
	}
	const int len = p_str.length();
	const char32_t *s = p_str.get_data();
	String result;
	int start = 0;
	for (int i = 1; i < len; i++) {
		const CharClass prev = classify(s[i - 1]);
		const CharClass cur = classify(s[i]);
		const bool next_lower = i + 1 < len && classify(s[i + 1]) == CharClass::LOWER;
		const bool boundary = (prev == CharClass::LOWER && cur == CharClass::UPPER) ||
							  ((prev == CharClass::UPPER || prev == CharClass::DIGIT) && cur == CharClass::UPPER && next_lower) ||
							  (prev == CharClass::DIGIT && cur == CharClass::LOWER && next_lower) ||
							  ((prev == CharClass::UPPER || prev == CharClass::LOWER) && cur == CharClass::DIGIT);
		if (boundary) {
			result += p_str.substr(start, i - start) + " ";
			start = i;
		}
	}
	result += p_str.substr(start, len - start);
	if (result.is_empty()) {
		return result;
	}
	char32_t *w = result.ptrw();
	for (int i = 0; i < result.length(); i++) {
		if (is_word_separator(w[i])) {
			w[i] = ' ';
		}
	}
	return result.to_lower();
}

// The words of the compound-word split with their first code point mapped;
// the first word through p_first_map, the others through char_to_upper.
String join_words(const String &p_str, const char *p_separator, char32_t (*p_first_map)(char32_t)) {
	const String words = split_compound_words(p_str).strip_edges();
	String result;
	const int count = words.get_slice_count(" ");
	for (int i = 0; i < count; i++) {
		String word = words.get_slicec(' ', i);
		if (word.is_empty()) {
			continue;
		}
		word.set(0, i == 0 ? p_first_map(word[0]) : char_to_upper(word[0]));
		if (i > 0) {
			result += p_separator;
		}
		result += word;
	}
	return result;
}

} // namespace

String String::to_upper() const {
	return map_string(*this, chars_to_upper);
}

String String::to_lower() const {
	return map_string(*this, chars_to_lower);
}

bool String::is_lowercase() const {
	for (const char32_t *s = get_data(); *s; s++) {
		if (is_unicode_upper_case(*s)) {
			return false;
		}
	}
	return true;
}

String String::to_snake_case() const {
	return split_compound_words(*this).replace_char(' ', '_');
}

String String::to_kebab_case() const {
	return split_compound_words(*this).replace_char(' ', '-');
}

String String::capitalize() const {
	return join_words(*this, " ", char_to_upper);
}

String String::to_pascal_case() const {
	return join_words(*this, "", char_to_upper);
}

String String::to_camel_case() const {
	return join_words(*this, "", char_to_lower);
}

signed char String::casecmp_to(const String &p_str) const {
	return compare_mapped<same_case>(*this, p_str);
}

signed char String::nocasecmp_to(const String &p_str) const {
	return compare_mapped<char_to_upper>(*this, p_str);
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	return natural_compare<same_case>(get_data(), p_str.get_data());
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	return natural_compare<char_to_upper>(get_data(), p_str.get_data());
}

signed char String::filecasecmp_to(const String &p_str) const {
	return file_compare<same_case>(*this, p_str);
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return file_compare<char_to_upper>(*this, p_str);
}
