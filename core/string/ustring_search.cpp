// Forward and backward search, counting, prefix and suffix tests,
// subsequences, wildcard matching, bigram similarity and the slice accessors.
//
// Needles are handed around as (pointer, length) runs of units so that String
// and Latin-1 C-string needles share one implementation; a unit is always
// taken unsigned.
#include "core/string/ustring.h"

#include "core/templates/vector.h"

namespace {

template <typename C>
_FORCE_INLINE_ char32_t unit(C p_c) {
	return char32_t(std::make_unsigned_t<C>(p_c));
}

_FORCE_INLINE_ char32_t no_map(char32_t p_char) {
	return p_char;
}

template <typename C>
struct Needle {
	const C *str;
	int len;
};

Needle<char32_t> needle_of(const String &p_str) {
	return { p_str.get_data(), p_str.length() };
}

Needle<char> needle_of(const char *p_str) {
	if (!p_str) {
		return { "", 0 };
	}
	const size_t len = strlen(p_str);
	return { p_str, len > size_t(INT32_MAX) ? INT32_MAX : int(len) };
}

template <char32_t (*MAP)(char32_t), typename C>
_FORCE_INLINE_ bool equal_at(const char32_t *p_text, const Needle<C> &p_needle) {
	for (int j = 0; j < p_needle.len; j++) {
		if (MAP(p_text[j]) != MAP(unit(p_needle.str[j]))) {
			return false;
		}
	}
	return true;
}

template <char32_t (*MAP)(char32_t), typename C>
int find_impl(const String &p_this, const Needle<C> &p_needle, int p_from) {
	const int len = p_this.length();
	if (p_needle.len == 0 || p_needle.len > len) {
		return -1;
	}
	const int last = len - p_needle.len;
	if (p_from < 0) {
		p_from += last + 1;
		if (p_from < 0) {
			return -1;
		}
	}
	if (p_from > last) {
		return -1;
	}
	const char32_t *s = p_this.get_data();
	if (p_needle.len == 1) {
		const char32_t c = MAP(unit(p_needle.str[0]));
		for (int i = p_from; i <= last; i++) {
			if (MAP(s[i]) == c) {
				return i;
			}
		}
		return -1;
	}
	for (int i = p_from; i <= last; i++) {
		if (equal_at<MAP>(s + i, p_needle)) {
			return i;
		}
	}
	return -1;
}

template <char32_t (*MAP)(char32_t), typename C>
int rfind_impl(const String &p_this, const Needle<C> &p_needle, int p_from) {
	const int len = p_this.length();
	if (p_needle.len == 0 || p_needle.len > len) {
		return -1;
	}
	const int last = len - p_needle.len;
	if (p_from < 0) {
		p_from += last + 1;
		if (p_from < 0) {
			return -1;
		}
	}
	if (p_from > last) {
		return -1;
	}
	const char32_t *s = p_this.get_data();
	for (int i = p_from; i >= 0; i--) {
		if (equal_at<MAP>(s + i, p_needle)) {
			return i;
		}
	}
	return -1;
}

template <char32_t (*MAP)(char32_t), typename C>
int count_impl(const String &p_this, const Needle<C> &p_needle, int p_from, int p_to) {
	const int len = p_this.length();
	if (p_needle.len == 0 || len < p_needle.len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	} else if (p_from >= p_to) {
		return 0;
	}
	const String text = (p_from == 0 && p_to == len) ? p_this : p_this.substr(p_from, p_to - p_from);
	int count = 0;
	int pos = 0;
	while (true) {
		const int hit = find_impl<MAP>(text, p_needle, pos);
		if (hit < 0) {
			break;
		}
		count++;
		pos = hit + p_needle.len;
	}
	return count;
}

template <typename C>
bool begins_impl(const String &p_this, const Needle<C> &p_needle) {
	return p_needle.len <= p_this.length() && equal_at<no_map>(p_this.get_data(), p_needle);
}

template <typename C>
bool ends_impl(const String &p_this, const Needle<C> &p_needle) {
	const int len = p_this.length();
	return p_needle.len <= len && equal_at<no_map>(p_this.get_data() + (len - p_needle.len), p_needle);
}

template <char32_t (*MAP)(char32_t)>
bool subsequence_impl(const String &p_this, const String &p_other) {
	const int len = p_this.length();
	if (len == 0) {
		return true;
	}
	if (p_other.length() < len) {
		return false;
	}
	const char32_t *s = p_this.get_data();
	int matched = 0;
	for (const char32_t *o = p_other.get_data(); *o; o++) {
		if (MAP(*o) == MAP(s[matched])) {
			matched++;
			if (matched == len) {
				return true;
			}
		}
	}
	return false;
}

// Literal runs are walked in a loop and each '*' tries every rest of the
// text, so the recursion depth is the number of '*' runs in the pattern, not
// the length of the text.
template <char32_t (*MAP)(char32_t)>
bool wildcard_match(const char32_t *p_pattern, const char32_t *p_text) {
	while (*p_pattern != '*') {
		if (*p_pattern == 0) {
			return *p_text == 0;
		}
		if (*p_pattern == '?') {
			if (*p_text == 0 || *p_text == '.') {
				return false;
			}
		} else if (*p_text == 0 || MAP(*p_text) != MAP(*p_pattern)) {
			return false;
		}
		p_pattern++;
		p_text++;
	}
	while (p_pattern[1] == '*') {
		p_pattern++;
	}
	for (;; p_text++) {
		if (wildcard_match<MAP>(p_pattern + 1, p_text)) {
			return true;
		}
		if (*p_text == 0) {
			return false;
		}
	}
}

template <typename C>
int slice_count_impl(const String &p_this, const Needle<C> &p_splitter) {
	if (p_this.is_empty() || p_splitter.len == 0) {
		return 0;
	}
	int pos = 0;
	int slices = 1;
	while (true) {
		pos = find_impl<no_map>(p_this, p_splitter, pos);
		if (pos < 0) {
			break;
		}
		slices++;
		pos += p_splitter.len;
	}
	return slices;
}

template <typename C>
String slice_impl(const String &p_this, const Needle<C> &p_splitter, int p_slice) {
	if (p_this.is_empty() || p_splitter.len == 0 || p_slice < 0) {
		return String();
	}
	int pos = 0;
	int prev = 0;
	for (int i = 0; i <= p_slice; i++) {
		pos = find_impl<no_map>(p_this, p_splitter, pos);
		if (pos == -1) {
			if (i == 0) {
				return p_this; // the splitter never occurs
			}
			pos = p_this.length();
		}
		if (i == p_slice) {
			return p_this.substr(prev, pos - prev);
		}
		if (pos == p_this.length()) {
			return String(); // past the last piece
		}
		pos += p_splitter.len;
		prev = pos;
	}
	return String();
}

} // namespace

int String::find(const String &p_str, int p_from) const {
	return find_impl<no_map>(*this, needle_of(p_str), p_from);
}

int String::find(const char *p_str, int p_from) const {
	return find_impl<no_map>(*this, needle_of(p_str), p_from);
}

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	if (p_from < 0) {
		p_from += len;
		if (p_from < 0) {
			return -1;
		}
	}
	if (p_from >= len) {
		return -1;
	}
	const char32_t *s = get_data();
	for (int i = p_from; i < len; i++) {
		if (s[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::findn(const String &p_str, int p_from) const {
	return find_impl<char_to_lower>(*this, needle_of(p_str), p_from);
}

int String::findn(const char *p_str, int p_from) const {
	return find_impl<char_to_lower>(*this, needle_of(p_str), p_from);
}

int String::rfind(const String &p_str, int p_from) const {
	return rfind_impl<no_map>(*this, needle_of(p_str), p_from);
}

int String::rfind(const char *p_str, int p_from) const {
	return rfind_impl<no_map>(*this, needle_of(p_str), p_from);
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int len = length();
	if (p_from < 0) {
		p_from += len;
		if (p_from < 0) {
			return -1;
		}
	}
	if (p_from >= len) {
		return -1;
	}
	const char32_t *s = get_data();
	for (int i = p_from; i >= 0; i--) {
		if (s[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::rfindn(const String &p_str, int p_from) const {
	return rfind_impl<char_to_lower>(*this, needle_of(p_str), p_from);
}

int String::rfindn(const char *p_str, int p_from) const {
	return rfind_impl<char_to_lower>(*this, needle_of(p_str), p_from);
}

int String::find_any(const Vector<String> &p_keys, int p_from, int *r_key) const {
	const int len = length();
	const int key_count = int(p_keys.size());
	if (p_from < 0 || key_count == 0 || len == 0) {
		return -1;
	}
	const char32_t *s = get_data();
	for (int i = p_from; i < len; i++) {
		for (int k = 0; k < key_count; k++) {
			const Needle<char32_t> key = needle_of(p_keys[k]);
			if (i + int64_t(key.len) <= len && equal_at<no_map>(s + i, key)) {
				if (r_key) {
					*r_key = k;
				}
				return i;
			}
		}
	}
	return -1;
}

bool String::contains(const String &p_str) const {
	return find(p_str) != -1;
}

bool String::containsn(const String &p_str) const {
	return findn(p_str) != -1;
}

int String::count(const String &p_str, int p_from, int p_to) const {
	return count_impl<no_map>(*this, needle_of(p_str), p_from, p_to);
}

int String::count(const char *p_str, int p_from, int p_to) const {
	return count_impl<no_map>(*this, needle_of(p_str), p_from, p_to);
}

int String::countn(const String &p_str, int p_from, int p_to) const {
	return count_impl<char_to_lower>(*this, needle_of(p_str), p_from, p_to);
}

int String::countn(const char *p_str, int p_from, int p_to) const {
	return count_impl<char_to_lower>(*this, needle_of(p_str), p_from, p_to);
}

bool String::begins_with(const String &p_str) const {
	return begins_impl(*this, needle_of(p_str));
}

bool String::begins_with(const char *p_str) const {
	return p_str && begins_impl(*this, needle_of(p_str));
}

bool String::ends_with(const String &p_str) const {
	return ends_impl(*this, needle_of(p_str));
}

bool String::ends_with(const char *p_str) const {
	return p_str && ends_impl(*this, needle_of(p_str));
}

bool String::is_wrapped_in(const String &p_wrapper) const {
	return begins_with(p_wrapper) && ends_with(p_wrapper);
}

bool String::is_subsequence_of(const String &p_str) const {
	return subsequence_impl<no_map>(*this, p_str);
}

bool String::is_subsequence_ofn(const String &p_str) const {
	return subsequence_impl<char_to_lower>(*this, p_str);
}

bool String::match(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return wildcard_match<no_map>(p_wildcard.get_data(), get_data());
}

bool String::matchn(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return wildcard_match<char_to_upper>(p_wildcard.get_data(), get_data());
}

float String::similarity(const String &p_str) const {
	if (*this == p_str) {
		return 1.0f;
	}
	const int len = length();
	const int other_len = p_str.length();
	if (len < 2 || other_len < 2) {
		return 0.0f;
	}
	const char32_t *s = get_data();
	const char32_t *o = p_str.get_data();
	int matches = 0;
	for (int i = 0; i < len - 1; i++) {
		for (int j = 0; j < other_len - 1; j++) {
			if (s[i] == o[j] && s[i + 1] == o[j + 1]) {
				matches++;
				break;
			}
		}
	}
	return float(matches * 2) / float((len - 1) + (other_len - 1));
}

Vector<String> String::bigrams() const {
	Vector<String> result;
	const int n = length() - 1;
	if (n <= 0) {
		return result;
	}
	if (result.resize(n) != OK) {
		return Vector<String>();
	}
	String *w = result.ptrw();
	for (int i = 0; i < n; i++) {
		w[i] = substr(i, 2);
	}
	return result;
}

int String::get_slice_count(const String &p_splitter) const {
	return slice_count_impl(*this, needle_of(p_splitter));
}

int String::get_slice_count(const char *p_splitter) const {
	return slice_count_impl(*this, needle_of(p_splitter));
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	return slice_impl(*this, needle_of(p_splitter), p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	return slice_impl(*this, needle_of(p_splitter), p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return String();
	}
	const char32_t *s = get_data();
	int i = 0;
	int prev = 0;
	int count = 0;
	while (true) {
		if (s[i] == 0 || s[i] == p_splitter) {
			if (count == p_slice) {
				return substr(prev, i - prev);
			}
			if (s[i] == 0) {
				return String();
			}
			count++;
			prev = i + 1;
		}
		i++;
	}
}
