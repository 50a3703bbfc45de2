// Number to text: fixed-point (num, num_real), shortest round-trip digits
// (num_scientific, by the Grisu2 method over a table of cached powers of ten),
// zero and decimal padding, and human-readable byte sizes.
//
// The exact texts are part of saved files and script output: the digit
// generation below must not be swapped for another shortest-digits method,
// whose digits can differ in the last place.
#include "core/string/cached_powers.gen.h"
#include "core/string/ustring.h"

#include <cmath>
#include <cstdio>

static_assert(grisu_tables::CACHED_POWERS_COUNT == 79);
static_assert(grisu_tables::CACHED_POWERS[0].f == 0xAB70FE17C79AC6CAULL && grisu_tables::CACHED_POWERS[0].e == -1060);
static_assert(grisu_tables::CACHED_POWERS[78].f == 0x9E19DB92B4E31BA9ULL && grisu_tables::CACHED_POWERS[78].e == 1013);

namespace {

// --- Fixed point ----------------------------------------------------------------

constexpr int FIXED_BUFFER = 325;

String fixed_text(double p_num, int p_decimals) {
	// The format is assembled at run time: '%', '.', the count, "lf".
	char fmt[16];
	if (p_decimals >= 0) {
		snprintf(fmt, sizeof(fmt), "%%.%dlf", p_decimals);
	} else {
		snprintf(fmt, sizeof(fmt), "%%lf");
	}
	char buf[FIXED_BUFFER];
	snprintf(buf, sizeof(buf), fmt, p_num);
	buf[FIXED_BUFFER - 1] = 0;

	int len = int(strlen(buf));
	if (strchr(buf, '.')) {
		while (len > 0 && buf[len - 1] == '0') {
			len--;
		}
		if (buf[len - 1] == '.') {
			buf[len++] = '0';
		}
		buf[len] = 0;
	}
	String s;
	s.append_ascii(Span<char>(buf, size_t(len)));
	return s;
}

// --- Grisu2 -----------------------------------------------------------------------

struct DiyFp {
	uint64_t f = 0;
	int e = 0;
};

DiyFp diy_mul(const DiyFp &p_a, const DiyFp &p_b) {
	// Upper 64 bits of the 128-bit product, rounded half up.
	const unsigned __int128 p = (unsigned __int128)p_a.f * p_b.f + ((unsigned __int128)1 << 63);
	return { uint64_t(p >> 64), p_a.e + p_b.e + 64 };
}

DiyFp diy_normalize(DiyFp p_v) {
	const int shift = __builtin_clzll(p_v.f);
	return { p_v.f << shift, p_v.e - shift };
}

// The value as f * 2^e and its two rounding boundaries, both normalized to the
// upper boundary's exponent. T is double or float.
template <typename T>
void diy_boundaries(T p_value, DiyFp &r_v, DiyFp &r_minus, DiyFp &r_plus) {
	using Bits = std::conditional_t<std::is_same_v<T, double>, uint64_t, uint32_t>;
	constexpr int SIGNIFICAND_BITS = std::numeric_limits<T>::digits - 1;					   // 52 / 23
	constexpr int EXPONENT_BIAS = std::numeric_limits<T>::max_exponent - 1 + SIGNIFICAND_BITS; // 1075 / 150
	constexpr Bits HIDDEN = Bits(1) << SIGNIFICAND_BITS;
	constexpr Bits SIGNIFICAND_MASK = HIDDEN - 1;

	Bits bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const int biased = int((bits >> SIGNIFICAND_BITS) & ((Bits(1) << (sizeof(T) * 8 - 1 - SIGNIFICAND_BITS)) - 1));
	const Bits significand = bits & SIGNIFICAND_MASK;
	DiyFp v;
	if (biased != 0) {
		v = { uint64_t(significand + HIDDEN), biased - EXPONENT_BIAS };
	} else {
		v = { uint64_t(significand), 1 - EXPONENT_BIAS };
	}

	DiyFp plus = diy_normalize({ (v.f << 1) + 1, v.e - 1 });
	DiyFp minus;
	// The lower neighbour is half as far when the significand is a power of
	// two (and the exponent is not the smallest).
	if (v.f == HIDDEN && biased > 1) {
		minus = { (v.f << 2) - 1, v.e - 2 };
	} else {
		minus = { (v.f << 1) - 1, v.e - 1 };
	}
	minus.f <<= minus.e - plus.e;
	minus.e = plus.e;

	r_v = diy_normalize(v);
	r_minus = minus;
	r_plus = plus;
}

const grisu_tables::CachedPower &cached_power_for(int p_e) {
	const int f = -61 - p_e;
	int k = (f * 78913) / (1 << 18);
	if (f > 0) {
		k++;
	}
	const int index = (300 + k + 7) / 8;
	return grisu_tables::CACHED_POWERS[index];
}

constexpr uint64_t POW10[] = {
	1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL,
	10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
	1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
	10000000000000000000ULL
};

// Moves the last digit down while that brings the digit string closer to the
// scaled value without leaving the interval.
void grisu_round(char *p_buffer, int p_len, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_kappa, uint64_t p_wp_w) {
	while (p_rest < p_wp_w && p_delta - p_rest >= p_ten_kappa && (p_rest + p_ten_kappa < p_wp_w || p_wp_w - p_rest > p_rest + p_ten_kappa - p_wp_w)) {
		p_buffer[p_len - 1]--;
		p_rest += p_ten_kappa;
	}
}

void digit_gen(const DiyFp &p_w, const DiyFp &p_mp, uint64_t p_delta, char *r_buffer, int &r_len, int &r_k) {
	const DiyFp one = { uint64_t(1) << -p_mp.e, p_mp.e };
	const uint64_t wp_w = p_mp.f - p_w.f;
	uint32_t p1 = uint32_t(p_mp.f >> -one.e);
	uint64_t p2 = p_mp.f & (one.f - 1);
	int kappa = 10;
	r_len = 0;

	while (kappa > 0) {
		const uint32_t div = uint32_t(POW10[kappa - 1]);
		const uint32_t d = p1 / div;
		if (d || r_len) {
			r_buffer[r_len++] = char('0' + d);
		}
		p1 %= div;
		kappa--;
		const uint64_t tmp = (uint64_t(p1) << -one.e) + p2;
		if (tmp <= p_delta) {
			r_k += kappa;
			grisu_round(r_buffer, r_len, p_delta, tmp, POW10[kappa] << -one.e, wp_w);
			return;
		}
	}

	for (;;) {
		p2 *= 10;
		p_delta *= 10;
		const char d = char(p2 >> -one.e);
		if (d || r_len) {
			r_buffer[r_len++] = char('0' + d);
		}
		p2 &= one.f - 1;
		kappa--;
		if (p2 < p_delta) {
			r_k += kappa;
			// The distance to the value scales with the digits generated
			// past the binary point.
			grisu_round(r_buffer, r_len, p_delta, p2, one.f, -kappa < 20 ? wp_w * POW10[-kappa] : 0);
			return;
		}
	}
}

// Shortest digits d1..dk and exponent e with value = d1..dk * 10^e, for a
// positive finite value.
template <typename T>
void grisu2(T p_value, char *r_buffer, int &r_len, int &r_exp) {
	DiyFp v, minus, plus;
	diy_boundaries(p_value, v, minus, plus);
	const grisu_tables::CachedPower &cp = cached_power_for(plus.e);
	const DiyFp c = { cp.f, cp.e };
	const DiyFp w = diy_mul(v, c);
	DiyFp wp = diy_mul(plus, c);
	DiyFp wm = diy_mul(minus, c);
	wm.f++;
	wp.f--;
	r_exp = -cp.k;
	digit_gen(w, wp, wp.f - wm.f, r_buffer, r_len, r_exp);
	while (r_len > 1 && r_buffer[r_len - 1] == '0') {
		r_len--;
		r_exp++;
	}
}

template <typename T>
String scientific_text(T p_value) {
	if (std::isnan(p_value) || std::isinf(p_value)) {
		return String::num(double(p_value), 0);
	}
	char out[40];
	int pos = 0;
	if (std::signbit(p_value)) {
		out[pos++] = '-';
		p_value = -p_value;
	}
	if (p_value == 0) {
		out[pos++] = '0';
	} else {
		char digits[24];
		int k = 0;
		int e = 0;
		grisu2(p_value, digits, k, e);
		const int n = k + e;
		if (k <= n && n <= 15) {
			memcpy(out + pos, digits, size_t(k));
			pos += k;
			for (int i = k; i < n; i++) {
				out[pos++] = '0';
			}
		} else if (0 < n && n <= 15) {
			memcpy(out + pos, digits, size_t(n));
			pos += n;
			out[pos++] = '.';
			memcpy(out + pos, digits + n, size_t(k - n));
			pos += k - n;
		} else if (-4 < n && n <= 0) {
			out[pos++] = '0';
			out[pos++] = '.';
			for (int i = 0; i < -n; i++) {
				out[pos++] = '0';
			}
			memcpy(out + pos, digits, size_t(k));
			pos += k;
		} else {
			out[pos++] = digits[0];
			if (k > 1) {
				out[pos++] = '.';
				memcpy(out + pos, digits + 1, size_t(k - 1));
				pos += k - 1;
			}
			out[pos++] = 'e';
			int x = n - 1;
			out[pos++] = x < 0 ? '-' : '+';
			x = x < 0 ? -x : x;
			if (x >= 100) {
				out[pos++] = char('0' + x / 100);
				x %= 100;
			}
			out[pos++] = char('0' + x / 10);
			out[pos++] = char('0' + x % 10);
		}
	}
	String s;
	s.append_ascii(Span<char>(out, size_t(pos)));
	return s;
}

} // namespace

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return p_num < 0 ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			p_decimals -= int(std::floor(std::log10(abs_num)));
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}
	return fixed_text(p_num, p_decimals);
}

String String::num_real(double p_num, bool p_trailing) {
	if (!std::isfinite(p_num)) {
		return num(p_num, 0);
	}
	// Only values inside the int64 range are converted; the conversion of
	// anything else is undefined.
	if (p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0) {
		const int64_t i = int64_t(p_num);
		if (double(i) == p_num) {
			return p_trailing ? num_int64(i) + ".0" : num_int64(i);
		}
	}
	int decimals = 14;
	const double abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return num(p_num, decimals);
}

String String::num_real(float p_num, bool p_trailing) {
	if (!std::isfinite(p_num)) {
		return num(double(p_num), 0);
	}
	if (p_num >= -9223372036854775808.0f && p_num < 9223372036854775808.0f) {
		const int64_t i = int64_t(p_num);
		if (float(i) == p_num) {
			return p_trailing ? num_int64(i) + ".0" : num_int64(i);
		}
	}
	int decimals = 6;
	const float abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return num(double(p_num), decimals);
}

String String::num_scientific(double p_num) {
	return scientific_text(p_num);
}

String String::num_scientific(float p_num) {
	return scientific_text(p_num);
}

String String::pad_zeros(int p_digits) const {
	String s = *this;
	const int len = s.length();
	int end = 0;
	while (end < len && s[end] != '.') {
		end++;
	}
	if (end == 0) {
		return s;
	}
	int begin = 0;
	while (begin < end && !is_digit(s[begin])) {
		begin++;
	}
	// In 64 bits: a very negative count must not wrap into a positive one.
	const int64_t pad = int64_t(p_digits) - (end - begin);
	if (pad <= 0) {
		return s;
	}
	return s.insert(begin, String("0").repeat(int(pad)));
}

String String::pad_decimals(int p_digits) const {
	String s = *this;
	const int len = s.length();
	int c = -1;
	for (int i = 0; i < len; i++) {
		if (s[i] == '.') {
			c = i;
			break;
		}
	}
	if (c == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += ".";
		c = len;
	} else if (p_digits <= 0) {
		return s.substr(0, c);
	}
	const int decimals = s.length() - (c + 1);
	if (decimals > p_digits) {
		return s.substr(0, c + p_digits + 1);
	}
	return s + String("0").repeat(p_digits - decimals);
}

String String::humanize_size(uint64_t p_size) {
	if (p_size <= 1024) {
		return num_uint64(p_size) + " " + translate_runtime_text("B", String());
	}
	static const char *const suffixes[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	int magnitude = 1;
	uint64_t divisor = 1024;
	// divisor * 1024 stays below 2^64 while magnitude < 6.
	while (magnitude < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		magnitude++;
	}
	const uint64_t whole = p_size / divisor;
	const int digits = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
	return num(double(p_size) / double(divisor)).pad_decimals(digits) + " " + translate_runtime_text(suffixes[magnitude - 1], String());
}
