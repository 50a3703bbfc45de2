// Text to number: lenient and strict integer scans, hexadecimal and binary
// integers, and the decimal reader behind every to_float.
//
// The decimal reader accepts the engine's number syntax (leading tab, line feed
// and blank; a sign; digits with at most one '.'; an optional exponent) and
// returns the correctly rounded double of the text, so that every text written
// by num_scientific reads back as exactly the value it came from.
#include "core/string/ustring.h"

#include <charconv>
#include <cmath>

namespace {

constexpr uint64_t INT64_MAX_DIV_10 = uint64_t(INT64_MAX) / 10;

template <typename C>
_FORCE_INLINE_ char32_t unit_of(C p_c) {
	return char32_t(std::make_unsigned_t<C>(p_c));
}

// Magnitude and sign to int64; the magnitude of INT64_MIN is 2^63.
_FORCE_INLINE_ int64_t apply_sign(uint64_t p_magnitude, bool p_positive) {
	return p_positive ? int64_t(p_magnitude) : int64_t(0 - p_magnitude);
}

// Lenient scan: digits accumulate, '-' before any non-zero digit flips the
// sign, everything else is skipped. p_whole builds the text for the report.
template <typename C, typename W>
int64_t _to_int(const C *p_in, int p_len, const W &p_whole) {
	uint64_t integer = 0;
	int digits = 0;
	bool positive = true;
	for (int i = 0; i < p_len; i++) {
		const char32_t c = unit_of(p_in[i]);
		if (is_digit(c)) {
			const bool overflow = digits >= 18 && (integer > INT64_MAX_DIV_10 || (integer == INT64_MAX_DIV_10 && ((positive && c > '7') || (!positive && c > '8'))));
			ERR_FAIL_COND_V_MSG(overflow, positive ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + p_whole() + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
			integer = integer * 10 + (c - '0');
			digits++;
		} else if (c == '-' && integer == 0) {
			positive = !positive;
		}
	}
	return apply_sign(integer, positive);
}

// Significant digits handed to the correctly rounded conversion. More than
// any double needs (767 decide a halfway case); what lies beyond only matters
// as "some non-zero digit follows", kept as one extra digit 1.
constexpr int MAX_SIGNIFICANT = 780;

template <typename C>
double built_in_strtod(const C *p_string, const C **r_end = nullptr) {
	const C *p = p_string;
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}
	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	} else if (*p == '+') {
		p++;
	}

	// Mantissa: digits with at most one '.'. The value is the integer of all
	// digits times 10^(point - count).
	char digits[MAX_SIGNIFICANT + 2];
	int kept = 0;
	int64_t count = 0;
	int64_t point = -1;
	int64_t dropped = 0;
	bool dropped_nonzero = false;
	for (;; p++) {
		const char32_t c = unit_of(*p);
		if (is_digit(c)) {
			count++;
			if (kept == 0 && c == '0') {
				continue; // leading zeros carry no value
			}
			if (kept < MAX_SIGNIFICANT) {
				digits[kept++] = char(c);
			} else {
				dropped++;
				dropped_nonzero = dropped_nonzero || c != '0';
			}
		} else if (c == '.' && point < 0) {
			point = count;
		} else {
			break;
		}
	}
	if (count == 0) {
		if (r_end) {
			*r_end = p_string;
		}
		return negative ? -0.0 : 0.0;
	}
	if (point < 0) {
		point = count;
	}

	// Exponent: 'e' or 'E', an optional sign, then at least one digit;
	// otherwise the 'e' is not part of the number.
	int64_t exponent = 0;
	if (*p == 'e' || *p == 'E') {
		const C *e = p + 1;
		bool exp_negative = false;
		if (*e == '-') {
			exp_negative = true;
			e++;
		} else if (*e == '+') {
			e++;
		}
		if (is_digit(unit_of(*e))) {
			// Saturates far beyond any meaningful exponent.
			while (is_digit(unit_of(*e))) {
				if (exponent < 1000000000) {
					exponent = exponent * 10 + (unit_of(*e) - '0');
				}
				e++;
			}
			if (exp_negative) {
				exponent = -exponent;
			}
			p = e;
		}
	}
	if (r_end) {
		*r_end = p;
	}

	// The engine's exponent limit, measured as it always was (on the first 18
	// digits), is still reported.
	const int64_t scaled_exponent = (count > 18 ? point - 18 : point - count) + exponent;
	if (scaled_exponent > 511 || scaled_exponent < -511) {
		WARN_PRINT("Exponent too high");
	}

	double value = 0.0;
	if (kept > 0) {
		int64_t exp10 = point - count + dropped + exponent;
		if (dropped_nonzero) {
			digits[kept++] = '1';
			exp10--;
		}
		exp10 = CLAMP<int64_t>(exp10, -100000, 100000);
		char text[MAX_SIGNIFICANT + 2 + 16];
		memcpy(text, digits, size_t(kept));
		int len = kept;
		text[len++] = 'e';
		const std::to_chars_result written = std::to_chars(text + len, text + sizeof(text), exp10);
		len = int(written.ptr - text);
		const std::from_chars_result r = std::from_chars(text, text + len, value, std::chars_format::general);
		if (r.ec == std::errc::result_out_of_range) {
			// Beyond the double range on one side or the other.
			value = (exp10 + kept > 0) ? INFINITY : 0.0;
		}
	}
	return negative ? -value : value;
}

} // namespace

int64_t String::to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = ptr();
	int to = 0;
	while (to < len && s[to] != '.') {
		to++;
	}
	return _to_int(s, to, [this]() { return *this; });
}

int64_t String::to_int(const char *p_str, int p_len) {
	if (!p_str || p_len == 0 || p_str[0] == 0 || p_str[0] == '.') {
		return 0;
	}
	int to = p_len;
	if (p_len < 0) {
		to = 0;
		while (p_str[to] != 0 && p_str[to] != '.') {
			to++;
		}
	}
	return _to_int(p_str, to, [p_str]() { return String(p_str); });
}

int64_t String::to_int(const char16_t *p_str, int p_len) {
	if (!p_str || p_len == 0 || p_str[0] == 0 || p_str[0] == '.') {
		return 0;
	}
	int to = p_len;
	if (p_len < 0) {
		to = 0;
		while (p_str[to] != 0 && p_str[to] != '.') {
			to++;
		}
	}
	return _to_int(p_str, to, [p_str]() {
		String s;
		s.append_utf16(p_str);
		return s;
	});
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	if (!p_str || p_len == 0 || p_str[0] == 0) {
		return 0;
	}
	uint64_t integer = 0;
	int64_t sign = 1;
	bool reading_digits = false;
	const char32_t *str = p_str;
	for (; *str && (p_len < 0 || str - p_str < p_len); str++) {
		const char32_t c = *str;
		if (!reading_digits) {
			if (is_digit(c)) {
				reading_digits = true;
			} else {
				if (c == '-') {
					sign = -1;
					reading_digits = true;
				} else if (c == '+') {
					sign = 1;
					reading_digits = true;
				}
				continue;
			}
		}
		if (!is_digit(c)) {
			break;
		}
		const bool overflow = integer > INT64_MAX_DIV_10 || (integer == INT64_MAX_DIV_10 && ((sign == 1 && c > '7') || (sign == -1 && c > '8')));
		if (overflow) {
			if (p_clamp) {
				return sign == 1 ? INT64_MAX : INT64_MIN;
			}
			int64_t n = 0;
			while (p_str[n] && (p_len < 0 || n < p_len)) {
				n++;
			}
			String text;
			text.append_utf32(Span<char32_t>(p_str, uint64_t(n)));
			ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + text + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		}
		integer = integer * 10 + (c - '0');
	}
	return apply_sign(integer, sign == 1);
}

int64_t String::hex_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = ptr();
	const int64_t sign = s[0] == '-' ? -1 : 1;
	if (sign < 0) {
		s++;
	}
	if (len > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		s += 2;
	}
	uint64_t hex = 0;
	for (; *s; s++) {
		const char32_t c = *s;
		uint64_t n;
		if (is_digit(c)) {
			n = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			n = c - 'a' + 10;
		} else if (c >= 'A' && c <= 'F') {
			n = c - 'A' + 10;
		} else {
			ERR_FAIL_V_MSG(0, String("Invalid hexadecimal notation character \"") + c + "\" (U+" + num_uint64(c, 16, true).pad_zeros(4) + ") in string \"" + *this + "\".");
		}
		// A negative value may reach exactly 2^63 (INT64_MIN).
		const bool overflow = hex > 0x07FFFFFFFFFFFFFFULL && !(sign == -1 && hex == 0x0800000000000000ULL && n == 0);
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		hex = hex * 16 + n;
	}
	return apply_sign(hex, sign == 1);
}

int64_t String::bin_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = ptr();
	const int64_t sign = s[0] == '-' ? -1 : 1;
	if (sign < 0) {
		s++;
	}
	if (len > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
		s += 2;
	}
	uint64_t binary = 0;
	for (; *s; s++) {
		const char32_t c = *s;
		if (!is_binary_digit(c)) {
			return 0;
		}
		const uint64_t n = c - '0';
		const bool overflow = binary > 0x3FFFFFFFFFFFFFFFULL && !(sign == -1 && binary == 0x4000000000000000ULL && n == 0);
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		binary = binary * 2 + n;
	}
	return apply_sign(binary, sign == 1);
}

double String::to_float() const {
	if (is_empty()) {
		return 0.0;
	}
	return built_in_strtod<char32_t>(get_data());
}

double String::to_float(const char *p_str) {
	return p_str ? built_in_strtod<char>(p_str) : 0.0;
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	return p_str ? built_in_strtod<char32_t>(p_str, r_end) : 0.0;
}

double String::to_float(const char16_t *p_str, const char16_t **r_end) {
	return p_str ? built_in_strtod<char16_t>(p_str, r_end) : 0.0;
}
