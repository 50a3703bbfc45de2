#include "thirdparty/misc/smaz.h"

#include <cstring>

namespace {

constexpr uint32_t BUCKETS = 241;
constexpr int MAX_WORD = 7;
constexpr int MAX_VERBATIM = 256;

// Bucket of the first p_len bytes (1, 2, or 3 and more) of p_bytes. Bytes
// count as signed 8-bit values in 32-bit unsigned arithmetic.
constexpr uint32_t bucket_of(const char *p_bytes, int p_len) {
	const uint32_t h1 = uint32_t(int32_t(static_cast<signed char>(p_bytes[0]))) << 3;
	if (p_len == 1) {
		return h1 % BUCKETS;
	}
	const uint32_t h2 = h1 + uint32_t(int32_t(static_cast<signed char>(p_bytes[1])));
	if (p_len == 2) {
		return h2 % BUCKETS;
	}
	return (h2 ^ uint32_t(int32_t(static_cast<signed char>(p_bytes[2])))) % BUCKETS;
}

constexpr int word_length(const char *p_word) {
	int n = 0;
	while (p_word[n]) {
		n++;
	}
	return n;
}

// The codebook grouped by bucket: codes of bucket b are
// codes[first[b]] .. codes[first[b + 1] - 1], in code order.
struct BucketIndex {
	uint16_t first[BUCKETS + 1] = {};
	uint8_t codes[SMAZ_CODEBOOK_SIZE] = {};
	uint8_t lengths[SMAZ_CODEBOOK_SIZE] = {};
};

} // namespace

// Defined constexpr so that the bucket index below is built at compile time.
constexpr const char *const smaz_codebook[SMAZ_CODEBOOK_SIZE] = {
	" ", "the", "e", "t", "a", "of", "o", "and", "i", "n", "s", "e ", "r", " th",
	" t", "in", "he", "th", "h", "he ", "to", "\r\n", "l", "s ", "d", " a", "an",
	"er", "c", " o", "d ", "on", " of", "re", "of ", "t ", ", ", "is", "u", "at",
	"   ", "n ", "or", "which", "f", "m", "as", "it", "that", "\n", "was", "en",
	"  ", " w", "es", " an", " i", "\r", "f ", "g", "p", "nd", " s", "nd ", "ed ",
	"w", "ed", "http://", "for", "te", "ing", "y ", "The", " c", "ti", "r ", "his",
	"st", " in", "ar", "nt", ",", " to", "y", "ng", " h", "with", "le", "al", "to ",
	"b", "ou", "be", "were", " b", "se", "o ", "ent", "ha", "ng ", "their", "\"",
	"hi", "from", " f", "in ", "de", "ion", "me", "v", ".", "ve", "all", "re ",
	"ri", "ro", "is ", "co", "f t", "are", "ea", ". ", "her", " m", "er ", " p",
	"es ", "by", "they", "di", "ra", "ic", "not", "s, ", "d t", "at ", "ce", "la",
	"h ", "ne", "as ", "tio", "on ", "n t", "io", "we", " a ", "om", ", a", "s o",
	"ur", "li", "ll", "ch", "had", "this", "e t", "g ", "e\r\n", " wh", "ere",
	" co", "e o", "a ", "us", " d", "ss", "\n\r\n", "\r\n\r", "=\"", " be", " e",
	"s a", "ma", "one", "t t", "or ", "but", "el", "so", "l ", "e s", "s,", "no",
	"ter", " wa", "iv", "ho", "e a", " r", "hat", "s t", "ns", "ch ", "wh", "tr",
	"ut", "/", "have", "ly ", "ta", " ha", " on", "tha", "-", " l", "ati", "en ",
	"pe", " re", "there", "ass", "si", " fo", "wa", "ec", "our", "who", "its", "z",
	"fo", "rs", ">", "ot", "un", "<", "im", "th ", "nc", "ate", "><", "ver", "ad",
	" we", "ly", "ee", " n", "id", " cl", "ac", "il", "</", "rt", " wi", "div",
	"e, ", " it", "whi", " ma", "ge", "x", "e c", "men", ".com"
};

namespace {

constexpr BucketIndex build_index() {
	BucketIndex index;
	uint16_t counts[BUCKETS] = {};
	uint32_t buckets[SMAZ_CODEBOOK_SIZE] = {};
	for (int c = 0; c < SMAZ_CODEBOOK_SIZE; c++) {
		const int len = word_length(smaz_codebook[c]);
		index.lengths[c] = uint8_t(len);
		buckets[c] = bucket_of(smaz_codebook[c], len);
		counts[buckets[c]]++;
	}
	uint16_t at = 0;
	for (uint32_t b = 0; b < BUCKETS; b++) {
		index.first[b] = at;
		at += counts[b];
	}
	index.first[BUCKETS] = at;
	uint16_t fill[BUCKETS] = {};
	for (int c = 0; c < SMAZ_CODEBOOK_SIZE; c++) {
		const uint32_t b = buckets[c];
		index.codes[index.first[b] + fill[b]] = uint8_t(c);
		fill[b]++;
	}
	return index;
}

constexpr BucketIndex INDEX = build_index();

static_assert(INDEX.first[BUCKETS] == SMAZ_CODEBOOK_SIZE);

// Code of the word equal to the first p_len bytes of p_in, or -1.
int find_word(const char *p_in, int p_len) {
	const uint32_t b = bucket_of(p_in, p_len);
	for (uint16_t i = INDEX.first[b]; i < INDEX.first[b + 1]; i++) {
		const uint8_t code = INDEX.codes[i];
		if (INDEX.lengths[code] == p_len && memcmp(smaz_codebook[code], p_in, size_t(p_len)) == 0) {
			return code;
		}
	}
	return -1;
}

int flush_size(int p_verbatim) {
	return p_verbatim == 1 ? 2 : 2 + p_verbatim;
}

void write_flush(char *p_out, const char *p_verbatim, int p_len) {
	if (p_len == 1) {
		p_out[0] = char(254);
		p_out[1] = p_verbatim[0];
	} else {
		p_out[0] = char(255);
		p_out[1] = char(p_len - 1);
		memcpy(p_out + 2, p_verbatim, size_t(p_len));
	}
}

} // namespace

int smaz_compress(const char *p_in, int p_inlen, char *p_out, int p_outlen) {
	char verbatim[MAX_VERBATIM];
	int verbatim_len = 0;
	int written = 0;
	while (p_inlen > 0) {
		int code = -1;
		int len = p_inlen < MAX_WORD ? p_inlen : MAX_WORD;
		for (; len > 0; len--) {
			code = find_word(p_in, len);
			if (code >= 0) {
				break;
			}
		}
		if (code >= 0) {
			// A pending flush and the code go out together.
			const int needed = (verbatim_len ? flush_size(verbatim_len) : 0) + 1;
			if (p_outlen - written < needed) {
				return p_outlen + 1;
			}
			if (verbatim_len) {
				write_flush(p_out + written, verbatim, verbatim_len);
				written += flush_size(verbatim_len);
				verbatim_len = 0;
			}
			p_out[written++] = char(code);
			p_in += len;
			p_inlen -= len;
		} else {
			verbatim[verbatim_len++] = p_in[0];
			p_in++;
			p_inlen--;
		}
		if (verbatim_len == MAX_VERBATIM || (verbatim_len > 0 && p_inlen == 0)) {
			const int needed = flush_size(verbatim_len);
			if (p_outlen - written < needed) {
				return p_outlen + 1;
			}
			write_flush(p_out + written, verbatim, verbatim_len);
			written += needed;
			verbatim_len = 0;
		}
	}
	return written;
}

int smaz_decompress(const char *p_in, int p_inlen, char *p_out, int p_outlen) {
	const unsigned char *in = reinterpret_cast<const unsigned char *>(p_in);
	int ip = 0;
	int written = 0;
	while (ip < p_inlen) {
		const unsigned char op = in[ip];
		const char *src;
		int len;
		if (op == 254) {
			if (p_inlen - ip < 2) {
				return p_outlen + 1;
			}
			src = p_in + ip + 1;
			len = 1;
			ip += 2;
		} else if (op == 255) {
			if (p_inlen - ip < 2) {
				return p_outlen + 1;
			}
			len = int(in[ip + 1]) + 1;
			if (p_inlen - ip - 2 < len) {
				return p_outlen + 1;
			}
			src = p_in + ip + 2;
			ip += 2 + len;
		} else {
			src = smaz_codebook[op];
			len = INDEX.lengths[op];
			ip++;
		}
		if (p_outlen - written < len) {
			return p_outlen + 1;
		}
		memcpy(p_out + written, src, size_t(len));
		written += len;
	}
	return written;
}
