// Bytes to hexadecimal text and back, and the digests of a text.
#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/templates/vector.h"

namespace {

using DigestFunction = Error (*)(const uint8_t *, size_t, uint8_t *);

// The digest functions cannot fail on a valid buffer; their result is not
// looked at.
template <size_t SIZE>
String digest_text(const String &p_text, DigestFunction p_digest) {
	const CharString cs = p_text.utf8();
	uint8_t hash[SIZE];
	p_digest(reinterpret_cast<const uint8_t *>(cs.get_data()), size_t(cs.length()), hash);
	return String::hex_encode_buffer(hash, int(SIZE));
}

template <size_t SIZE>
Vector<uint8_t> digest_buffer(const String &p_text, DigestFunction p_digest) {
	const CharString cs = p_text.utf8();
	Vector<uint8_t> out;
	if (out.resize(int64_t(SIZE)) != OK) {
		return Vector<uint8_t>();
	}
	p_digest(reinterpret_cast<const uint8_t *>(cs.get_data()), size_t(cs.length()), out.ptrw());
	return out;
}

} // namespace

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	static const char32_t HEX[] = U"0123456789abcdef";
	String result;
	if (p_len < 0 || (p_len > 0 && !p_buffer) || result.resize(int64_t(p_len) * 2 + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	for (int i = 0; i < p_len; i++) {
		w[i * 2] = HEX[p_buffer[i] >> 4];
		w[i * 2 + 1] = HEX[p_buffer[i] & 0xF];
	}
	w[int64_t(p_len) * 2] = 0;
	return result;
}

String String::md5(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, 16);
}

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");
	Vector<uint8_t> out;
	const int len = length();
	if (len == 0 || out.resize(len / 2) != OK) {
		return Vector<uint8_t>();
	}
	const char32_t *s = get_data();
	uint8_t *w = out.ptrw();
	for (int i = 0; i < len; i++) {
		const char32_t c = s[i];
		uint8_t nibble;
		if (is_digit(c)) {
			nibble = uint8_t(c - '0');
		} else if (c >= 'a' && c <= 'f') {
			nibble = uint8_t(c - 'a' + 10);
		} else if (c >= 'A' && c <= 'F') {
			nibble = uint8_t(c - 'A' + 10);
		} else {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), String("Invalid hexadecimal character \"") + c + "\" at index " + itos(i) + ".");
		}
		if (i % 2 == 0) {
			w[i / 2] = uint8_t(nibble << 4);
		} else {
			w[i / 2] |= nibble;
		}
	}
	return out;
}

String String::md5_text() const {
	return digest_text<16>(*this, &CryptoCore::md5);
}

String String::sha1_text() const {
	return digest_text<20>(*this, &CryptoCore::sha1);
}

String String::sha256_text() const {
	return digest_text<32>(*this, &CryptoCore::sha256);
}

Vector<uint8_t> String::md5_buffer() const {
	return digest_buffer<16>(*this, &CryptoCore::md5);
}

Vector<uint8_t> String::sha1_buffer() const {
	return digest_buffer<20>(*this, &CryptoCore::sha1);
}

Vector<uint8_t> String::sha256_buffer() const {
	return digest_buffer<32>(*this, &CryptoCore::sha256);
}
