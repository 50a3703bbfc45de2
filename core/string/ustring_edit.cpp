// Value-returning edits of String: replacing and removing, stripping and
// trimming, padding, indentation, quoting, splitting and joining. Each returns
// the receiver's own buffer when it changes nothing.
#include "core/string/ustring.h"

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

namespace {

template <typename C>
_FORCE_INLINE_ char32_t unit(C p_c) {
	return char32_t(std::make_unsigned_t<C>(p_c));
}

_FORCE_INLINE_ bool is_space(char32_t p_char) {
	return p_char <= 0x20;
}

// A run of units copied as code points (C strings are Latin-1).
template <typename C>
struct Run {
	const C *str;
	int len;
};

Run<char32_t> run_of(const String &p_str) {
	return { p_str.get_data(), p_str.length() };
}

Run<char> run_of(const char *p_str) {
	if (!p_str) {
		return { "", 0 };
	}
	const size_t len = strlen(p_str);
	return { p_str, len > size_t(INT32_MAX) ? INT32_MAX : int(len) };
}

template <typename C>
_FORCE_INLINE_ char32_t *copy_run(char32_t *p_dst, const C *p_src, int p_len) {
	for (int i = 0; i < p_len; i++) {
		p_dst[i] = unit(p_src[i]);
	}
	return p_dst + p_len;
}

template <typename C>
_FORCE_INLINE_ bool run_contains(const Run<C> &p_run, char32_t p_char) {
	for (int i = 0; i < p_run.len; i++) {
		if (unit(p_run.str[i]) == p_char) {
			return true;
		}
	}
	return false;
}

// Allocates a result of p_len code points with its terminator written; an
// empty String when the allocation fails.
bool alloc_result(String &r_result, int64_t p_len) {
	ERR_FAIL_COND_V_MSG(p_len > INT32_MAX - 1, false, "Resulting string is too long.");
	if (r_result.resize(p_len + 1) != OK) {
		return false;
	}
	r_result.ptrw()[p_len] = 0;
	return true;
}

// First position at or after p_from where p_key occurs in p_text, -1 when
// none; the search of String::find / findn over runs of either unit type, so
// that C-string keys need no String of their own.
template <bool CASE_INSENSITIVE, typename K>
int find_run(const Run<char32_t> &p_text, const Run<K> &p_key, int p_from) {
	const int last = p_text.len - p_key.len;
	for (int i = p_from; i <= last; i++) {
		int j = 0;
		if constexpr (CASE_INSENSITIVE) {
			while (j < p_key.len && char_to_lower(p_text.str[i + j]) == char_to_lower(unit(p_key.str[j]))) {
				j++;
			}
		} else {
			while (j < p_key.len && p_text.str[i + j] == unit(p_key.str[j])) {
				j++;
			}
		}
		if (j == p_key.len) {
			return i;
		}
	}
	return -1;
}

// Match positions: the first few on the stack, so a replacement with few
// matches allocates only its result.
class HitList {
	static constexpr uint32_t LOCAL = 32;
	int _local[LOCAL];
	LocalVector<int> _more;
	uint32_t _count = 0;

public:
	void push_back(int p_pos) {
		if (_count < LOCAL) {
			_local[_count] = p_pos;
		} else {
			_more.push_back(p_pos);
		}
		_count++;
	}
	uint32_t size() const { return _count; }
	int operator[](uint32_t p_index) const { return p_index < LOCAL ? _local[p_index] : _more[p_index - LOCAL]; }
};

template <bool CASE_INSENSITIVE, typename K, typename W>
String _replace_common(const String &p_this, const Run<K> &p_key, const W &p_with) {
	const Run<char32_t> text = run_of(p_this);
	const int64_t key_length = p_key.len;
	if (key_length == 0 || text.len == 0) {
		return p_this;
	}
	HitList hits;
	int64_t pos = 0;
	while (pos <= text.len) {
		const int64_t result = find_run<CASE_INSENSITIVE>(text, p_key, int(pos));
		if (result < 0) {
			break;
		}
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, p_this, "Key length too long");
		hits.push_back(int(result));
		pos = result + key_length;
	}
	if (hits.size() == 0) {
		return p_this;
	}
	const int64_t new_len = int64_t(text.len) + int64_t(hits.size()) * (int64_t(p_with.len) - key_length);
	String result;
	if (!alloc_result(result, new_len)) {
		return p_this;
	}
	char32_t *w = result.ptrw();
	int last = 0;
	for (uint32_t i = 0; i < hits.size(); i++) {
		w = copy_run(w, text.str + last, hits[i] - last);
		w = copy_run(w, p_with.str, p_with.len);
		last = hits[i] + int(key_length);
	}
	copy_run(w, text.str + last, text.len - last);
	return result;
}

template <typename K, typename W>
String replace_first_impl(const String &p_this, const Run<K> &p_key, const W &p_with) {
	const int key_length = p_key.len;
	if (key_length == 0) {
		return p_this;
	}
	const Run<char32_t> text = run_of(p_this);
	const int hit = find_run<false>(text, p_key, 0);
	if (hit < 0) {
		return p_this;
	}
	String result;
	if (!alloc_result(result, int64_t(text.len) + p_with.len - key_length)) {
		return p_this;
	}
	char32_t *w = result.ptrw();
	w = copy_run(w, text.str, hit);
	w = copy_run(w, p_with.str, p_with.len);
	copy_run(w, text.str + hit + key_length, text.len - hit - key_length);
	return result;
}

template <typename C>
String _replace_chars_common(const String &p_this, const Run<C> &p_keys, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_this, "`with` must not be the NUL character.");
	if (p_keys.len == 0) {
		return p_this;
	}
	if (p_keys.len == 1) {
		return p_this.replace_char(unit(p_keys.str[0]), p_with);
	}
	const Run<char32_t> text = run_of(p_this);
	int first = 0;
	while (first < text.len && !run_contains(p_keys, text.str[first])) {
		first++;
	}
	if (first == text.len) {
		return p_this;
	}
	String result;
	if (!alloc_result(result, text.len)) {
		return p_this;
	}
	char32_t *w = copy_run(result.ptrw(), text.str, first);
	for (int i = first; i < text.len; i++) {
		*w++ = run_contains(p_keys, text.str[i]) ? p_with : text.str[i];
	}
	return result;
}

// Keeps the code points for which p_remove is false.
template <typename F>
String remove_where(const String &p_this, const F &p_remove) {
	const Run<char32_t> text = run_of(p_this);
	int first = 0;
	while (first < text.len && !p_remove(text.str[first])) {
		first++;
	}
	if (first == text.len) {
		return p_this;
	}
	String result;
	if (!alloc_result(result, text.len - 1)) {
		return p_this;
	}
	char32_t *start = result.ptrw();
	char32_t *w = copy_run(start, text.str, first);
	for (int i = first + 1; i < text.len; i++) {
		if (!p_remove(text.str[i])) {
			*w++ = text.str[i];
		}
	}
	const int64_t kept = w - start;
	*w = 0;
	result.resize(kept + 1);
	return result;
}

// Pieces between the matches of p_find (which gives the next split point at
// or after a position and the length of the separator found there, or -1).
// An empty receiver gives one empty piece when p_allow_empty.
template <typename T, typename F, typename P>
Vector<T> split_pieces(const String &p_this, bool p_allow_empty, const F &p_find, const P &p_parse) {
	Vector<T> ret;
	const int len = p_this.length();
	int from = 0;
	while (true) {
		int step = 0;
		int end = p_find(from, step);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			ret.push_back(p_parse(from, end));
		}
		if (end == len) {
			break;
		}
		from = end + step;
	}
	return ret;
}

// The floating-point piece walk: a missing separator past the end stops
// unless empty pieces are wanted.
template <typename F>
Vector<double> split_floats_impl(const String &p_this, bool p_allow_empty, const F &p_find) {
	Vector<double> ret;
	const int len = p_this.length();
	String buffer = p_this;
	char32_t *w = buffer.is_empty() ? nullptr : buffer.ptrw();
	int from = 0;
	while (true) {
		int step = 0;
		int end = p_find(from, step);
		bool take = true;
		if (end < 0) {
			if (from >= len && !p_allow_empty) {
				break;
			}
			end = len;
		} else if (end <= from && !p_allow_empty) {
			take = false;
		}
		if (take) {
			if (w) {
				const char32_t saved = w[end];
				w[end] = 0;
				ret.push_back(String::to_float(w + from));
				w[end] = saved;
			} else {
				ret.push_back(0.0);
			}
		}
		if (end == len) {
			break;
		}
		from = end + step;
	}
	return ret;
}

// The splitters that can make progress: an empty one would match everywhere.
Vector<String> non_empty(const Vector<String> &p_splitters) {
	Vector<String> result;
	for (int64_t i = 0; i < p_splitters.size(); i++) {
		if (!p_splitters[i].is_empty()) {
			result.push_back(p_splitters[i]);
		}
	}
	return result;
}

} // namespace

// --- Replacing and removing -------------------------------------------------

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common<false>(*this, run_of(p_key), run_of(p_with));
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common<false>(*this, run_of(p_key), run_of(p_with));
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common<true>(*this, run_of(p_key), run_of(p_with));
}

String String::replacen(const char *p_key, const char *p_with) const {
	return _replace_common<true>(*this, run_of(p_key), run_of(p_with));
}

String String::replace_first(const String &p_key, const String &p_with) const {
	return replace_first_impl(*this, run_of(p_key), run_of(p_with));
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return replace_first_impl(*this, run_of(p_key), run_of(p_with));
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0 || is_empty()) {
		return *this;
	}
	const int first = find_char(p_key);
	if (first < 0) {
		return *this;
	}
	const Run<char32_t> text = run_of(*this);
	String result;
	if (!alloc_result(result, text.len)) {
		return *this;
	}
	char32_t *w = copy_run(result.ptrw(), text.str, first);
	for (int i = first; i < text.len; i++) {
		*w++ = text.str[i] == p_key ? p_with : text.str[i];
	}
	return result;
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, run_of(p_keys), p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, run_of(p_keys), p_with);
}

String String::remove_char(char32_t p_char) const {
	if (p_char == 0) {
		return *this;
	}
	return remove_where(*this, [p_char](char32_t c) { return c == p_char; });
}

String String::remove_chars(const String &p_chars) const {
	const Run<char32_t> chars = run_of(p_chars);
	if (chars.len == 0) {
		return *this;
	}
	if (chars.len == 1) {
		return remove_char(chars.str[0]);
	}
	return remove_where(*this, [&chars](char32_t c) { return run_contains(chars, c); });
}

String String::remove_chars(const char *p_chars) const {
	const Run<char> chars = run_of(p_chars);
	if (chars.len == 0) {
		return *this;
	}
	if (chars.len == 1) {
		return remove_char(unit(chars.str[0]));
	}
	return remove_where(*this, [&chars](char32_t c) { return run_contains(chars, c); });
}

// --- Stripping, trimming, padding, indentation ------------------------------

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *s = get_data();
	int beg = 0;
	int end = len;
	if (p_left) {
		while (beg < len && is_space(s[beg])) {
			beg++;
		}
	}
	if (p_right) {
		while (end > beg && is_space(s[end - 1])) {
			end--;
		}
	}
	if (beg == 0 && end == len) {
		return *this;
	}
	return substr(beg, end - beg);
}

String String::strip_escapes() const {
	return remove_where(*this, [](char32_t c) { return c < 0x20; });
}

String String::lstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *s = get_data();
	int beg = 0;
	while (beg < len && p_chars.find_char(s[beg]) != -1) {
		beg++;
	}
	if (beg == 0) {
		return *this;
	}
	return substr(beg);
}

String String::rstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *s = get_data();
	int end = len;
	while (end > 0 && p_chars.find_char(s[end - 1]) != -1) {
		end--;
	}
	if (end == len) {
		return *this;
	}
	return substr(0, end);
}

String String::trim_prefix(const String &p_prefix) const {
	return begins_with(p_prefix) ? substr(p_prefix.length()) : *this;
}

String String::trim_prefix(const char *p_prefix) const {
	return begins_with(p_prefix) ? substr(run_of(p_prefix).len) : *this;
}

String String::trim_suffix(const String &p_suffix) const {
	return ends_with(p_suffix) ? substr(0, length() - p_suffix.length()) : *this;
}

String String::trim_suffix(const char *p_suffix) const {
	return ends_with(p_suffix) ? substr(0, length() - run_of(p_suffix).len) : *this;
}

String String::lpad(int p_min_length, const String &p_character) const {
	// In 64 bits: a very negative minimum must not wrap into a positive count.
	const int64_t n = int64_t(p_min_length) - length();
	if (n <= 0) {
		return *this;
	}
	return p_character.repeat(int(n)) + *this;
}

String String::rpad(int p_min_length, const String &p_character) const {
	// In 64 bits: a very negative minimum must not wrap into a positive count.
	const int64_t n = int64_t(p_min_length) - length();
	if (n <= 0) {
		return *this;
	}
	return *this + p_character.repeat(int(n));
}

String String::indent(const String &p_prefix) const {
	const int len = length();
	const char32_t *s = get_data();
	String result;
	int line_start = 0;
	for (int i = 0; i < len; i++) {
		if (s[i] == '\n') {
			if (i == line_start) {
				result += "\n";
			} else {
				result += p_prefix + substr(line_start, i - line_start + 1);
			}
			line_start = i + 1;
		}
	}
	if (line_start != len) {
		result += p_prefix + substr(line_start);
	}
	return result;
}

String String::dedent() const {
	const int len = length();
	const char32_t *s = get_data();
	String result;
	String indent;
	bool has_indent = false;
	bool has_text = false;
	int line_start = 0;
	int indent_stop = -1;
	for (int i = 0; i < len; i++) {
		const char32_t c = s[i];
		if (c == '\n') {
			if (has_text) {
				result += substr(indent_stop, i - indent_stop);
			}
			result += "\n";
			has_text = false;
			line_start = i + 1;
			indent_stop = -1;
		} else if (!has_text) {
			if (!is_space(c)) {
				has_text = true;
				if (!has_indent) {
					has_indent = true;
					indent = substr(line_start, i - line_start);
					indent_stop = i;
				}
			}
			if (has_indent && indent_stop < 0) {
				const int column = i - line_start;
				if (column >= indent.length() || c != indent[column]) {
					indent_stop = i;
				}
			}
		}
	}
	if (has_text) {
		result += substr(indent_stop);
	}
	return result;
}

String String::quote(const String &p_quotechar) const {
	return p_quotechar + *this + p_quotechar;
}

bool String::is_quoted() const {
	return is_wrapped_in("\"") || is_wrapped_in("'");
}

String String::unquote() const {
	if (!is_quoted()) {
		return *this;
	}
	return substr(1, length() - 2);
}

// --- Splitting and joining --------------------------------------------------

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	if (len == 0) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	const int splitter_len = p_splitter.length();
	int from = 0;
	while (true) {
		int end;
		if (splitter_len == 0) {
			end = from + 1;
		} else {
			end = find(p_splitter, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
				ret.push_back(substr(from));
				break;
			}
			ret.push_back(substr(from, end - from));
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
	return ret;
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return split(String(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	const int splitter_len = p_splitter.length();
	int remaining = length();
	while (remaining >= splitter_len && !(p_maxsplit > 0 && ret.size() >= p_maxsplit)) {
		int left;
		if (splitter_len == 0) {
			left = remaining - 1;
			if (left == 0) {
				left = -1;
			}
		} else {
			left = rfind(p_splitter, remaining - splitter_len);
		}
		if (left < 0) {
			ret.push_back(substr(0, remaining));
			ret.reverse();
			return ret;
		}
		const int start = left + splitter_len;
		if (p_allow_empty || start < remaining) {
			ret.push_back(substr(start, remaining - start));
		}
		remaining = left;
	}
	if (p_allow_empty || remaining > 0) {
		ret.push_back(substr(0, remaining));
	}
	ret.reverse();
	return ret;
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return rsplit(String(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_spaces(int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	if (len == 0) {
		return ret;
	}
	const char32_t *s = get_data();
	int from = 0;
	bool in_word = false;
	for (int i = 0; i <= len; i++) {
		const bool space = is_space(s[i]); // the terminator closes the last word
		if (!in_word) {
			if (!space) {
				from = i;
				in_word = true;
			}
		} else if (space) {
			if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
				ret.push_back(substr(from));
				break;
			}
			ret.push_back(substr(from, i - from));
			in_word = false;
		}
	}
	return ret;
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	const int splitter_len = p_splitter.length();
	return split_floats_impl(*this, p_allow_empty, [&](int p_from, int &r_step) {
		r_step = splitter_len;
		return find(p_splitter, p_from);
	});
}

Vector<double> String::split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const Vector<String> splitters = non_empty(p_splitters);
	return split_floats_impl(*this, p_allow_empty, [&](int p_from, int &r_step) {
		int key = 0;
		const int end = find_any(splitters, p_from, &key);
		r_step = end < 0 ? 0 : splitters[key].length();
		return end;
	});
}

Vector<int> String::split_ints(const String &p_splitter, bool p_allow_empty) const {
	const int splitter_len = p_splitter.length();
	const char32_t *s = get_data();
	return split_pieces<int>(
		*this, p_allow_empty,
		[&](int p_from, int &r_step) {
			r_step = splitter_len;
			return find(p_splitter, p_from);
		},
		[s](int p_from, int p_end) { return int(String::to_int(s + p_from, p_end - p_from)); });
}

Vector<int> String::split_ints_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const Vector<String> splitters = non_empty(p_splitters);
	const char32_t *s = get_data();
	return split_pieces<int>(
		*this, p_allow_empty,
		[&](int p_from, int &r_step) {
			int key = 0;
			const int end = find_any(splitters, p_from, &key);
			r_step = end < 0 ? 0 : splitters[key].length();
			return end;
		},
		[s](int p_from, int p_end) { return int(String::to_int(s + p_from, p_end - p_from)); });
}

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}
	const int sep_len = length();
	int64_t total = int64_t(count - 1) * sep_len;
	for (int64_t i = 0; i < count; i++) {
		total += p_parts[i].length();
	}
	if (total == 0) {
		return String();
	}
	String result;
	if (!alloc_result(result, total)) {
		return String();
	}
	char32_t *w = result.ptrw();
	const char32_t *sep = get_data();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0) {
			w = copy_run(w, sep, sep_len);
		}
		w = copy_run(w, p_parts[i].get_data(), p_parts[i].length());
	}
	return result;
}
