#include "core/crypto/crypto_core.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

// The failed-entropy report quotes the code literally, so it must be the
// library's own.
static_assert(MBEDTLS_ERR_ENTROPY_SOURCE_FAILED == -0x003C);

namespace {

template <typename T>
T *alloc_context() {
	return static_cast<T *>(Memory::alloc_static(sizeof(T)));
}

_FORCE_INLINE_ Error result(int p_ret) {
	return p_ret ? FAILED : OK;
}

} // namespace

// --- Digests ------------------------------------------------------------------

CryptoCore::MD5Context::MD5Context() {
	ctx = alloc_context<mbedtls_md5_context>();
	mbedtls_md5_init(static_cast<mbedtls_md5_context *>(ctx));
}

CryptoCore::MD5Context::~MD5Context() {
	mbedtls_md5_free(static_cast<mbedtls_md5_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::MD5Context::start() {
	return result(mbedtls_md5_starts_ret(static_cast<mbedtls_md5_context *>(ctx)));
}

Error CryptoCore::MD5Context::update(const uint8_t *p_src, size_t p_len) {
	return result(mbedtls_md5_update_ret(static_cast<mbedtls_md5_context *>(ctx), p_src, p_len));
}

Error CryptoCore::MD5Context::finish(uint8_t r_hash[16]) {
	return result(mbedtls_md5_finish_ret(static_cast<mbedtls_md5_context *>(ctx), r_hash));
}

CryptoCore::SHA1Context::SHA1Context() {
	ctx = alloc_context<mbedtls_sha1_context>();
	mbedtls_sha1_init(static_cast<mbedtls_sha1_context *>(ctx));
}

CryptoCore::SHA1Context::~SHA1Context() {
	mbedtls_sha1_free(static_cast<mbedtls_sha1_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::SHA1Context::start() {
	return result(mbedtls_sha1_starts_ret(static_cast<mbedtls_sha1_context *>(ctx)));
}

Error CryptoCore::SHA1Context::update(const uint8_t *p_src, size_t p_len) {
	return result(mbedtls_sha1_update_ret(static_cast<mbedtls_sha1_context *>(ctx), p_src, p_len));
}

Error CryptoCore::SHA1Context::finish(uint8_t r_hash[20]) {
	return result(mbedtls_sha1_finish_ret(static_cast<mbedtls_sha1_context *>(ctx), r_hash));
}

CryptoCore::SHA256Context::SHA256Context() {
	ctx = alloc_context<mbedtls_sha256_context>();
	mbedtls_sha256_init(static_cast<mbedtls_sha256_context *>(ctx));
}

CryptoCore::SHA256Context::~SHA256Context() {
	mbedtls_sha256_free(static_cast<mbedtls_sha256_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::SHA256Context::start() {
	// 0 selects SHA-256 proper, never SHA-224.
	return result(mbedtls_sha256_starts_ret(static_cast<mbedtls_sha256_context *>(ctx), 0));
}

Error CryptoCore::SHA256Context::update(const uint8_t *p_src, size_t p_len) {
	return result(mbedtls_sha256_update_ret(static_cast<mbedtls_sha256_context *>(ctx), p_src, p_len));
}

Error CryptoCore::SHA256Context::finish(uint8_t r_hash[32]) {
	return result(mbedtls_sha256_finish_ret(static_cast<mbedtls_sha256_context *>(ctx), r_hash));
}

Error CryptoCore::md5(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[16]) {
	return result(mbedtls_md5_ret(p_src, p_src_len, r_hash));
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[20]) {
	return result(mbedtls_sha1_ret(p_src, p_src_len, r_hash));
}

Error CryptoCore::sha256(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[32]) {
	return result(mbedtls_sha256_ret(p_src, p_src_len, r_hash, 0));
}

// --- AES ----------------------------------------------------------------------

CryptoCore::AESContext::AESContext() {
	ctx = alloc_context<mbedtls_aes_context>();
	mbedtls_aes_init(static_cast<mbedtls_aes_context *>(ctx));
}

CryptoCore::AESContext::~AESContext() {
	mbedtls_aes_free(static_cast<mbedtls_aes_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t *p_key, size_t p_bits) {
	return result(mbedtls_aes_setkey_enc(static_cast<mbedtls_aes_context *>(ctx), p_key, unsigned(p_bits)));
}

Error CryptoCore::AESContext::set_decode_key(const uint8_t *p_key, size_t p_bits) {
	return result(mbedtls_aes_setkey_dec(static_cast<mbedtls_aes_context *>(ctx), p_key, unsigned(p_bits)));
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return result(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return result(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return result(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return result(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return result(mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_length, &iv_off, r_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return result(mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_length, &iv_off, r_iv, p_src, r_dst));
}

// --- Random generator ---------------------------------------------------------

int CryptoCore::RandomGenerator::_entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len) {
	(void)p_data;
	*r_len = 0;
	const Error err = OS::get_singleton()->get_entropy(r_buffer, int(p_len));
	ERR_FAIL_COND_V(err, -0x003C);
	*r_len = p_len;
	return 0;
}

CryptoCore::RandomGenerator::RandomGenerator() {
	mbedtls_entropy_context *e = alloc_context<mbedtls_entropy_context>();
	mbedtls_entropy_init(e);
	mbedtls_entropy_add_source(e, &_entropy_poll, nullptr, 256, MBEDTLS_ENTROPY_SOURCE_STRONG);
	entropy = e;
	mbedtls_ctr_drbg_context *c = alloc_context<mbedtls_ctr_drbg_context>();
	mbedtls_ctr_drbg_init(c);
	ctx = c;
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	if (ctx) {
		mbedtls_ctr_drbg_free(static_cast<mbedtls_ctr_drbg_context *>(ctx));
		Memory::free_static(ctx);
	}
	if (entropy) {
		mbedtls_entropy_free(static_cast<mbedtls_entropy_context *>(entropy));
		Memory::free_static(entropy);
	}
}

Error CryptoCore::RandomGenerator::init() {
	const int ret = mbedtls_ctr_drbg_seed(static_cast<mbedtls_ctr_drbg_context *>(ctx), mbedtls_entropy_func, entropy, nullptr, 0);
	ERR_FAIL_COND_V_MSG(ret, FAILED, String(" failed\n  ! mbedtls_ctr_drbg_seed returned an error ") + itos(ret) + ".");
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int ret = mbedtls_ctr_drbg_random(static_cast<mbedtls_ctr_drbg_context *>(ctx), r_buffer, p_bytes);
	ERR_FAIL_COND_V_MSG(ret, FAILED, String(" failed\n  ! mbedtls_ctr_drbg_random returned an error ") + itos(ret) + ".");
	return OK;
}

// --- Base64 -------------------------------------------------------------------

Error CryptoCore::b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	return result(mbedtls_base64_encode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}

Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	// The library decodes a trailing partial group ("A", "Zg=") as if it were
	// padded; standard Base64 comes in whole groups of four, so such text is
	// refused here. Blanks and line breaks are left to the library's rules.
	size_t digits = 0;
	for (size_t i = 0; i < p_src_len; i++) {
		digits += p_src[i] != ' ' && p_src[i] != '\r' && p_src[i] != '\n';
	}
	if (digits % 4 != 0) {
		*r_len = 0;
		return FAILED;
	}
	return result(mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}

String CryptoCore::b64_encode_str(const uint8_t *p_src, size_t p_src_len) {
	// Covers the 4 * ceil(n / 3) characters and the terminating zero.
	const size_t size = (p_src_len / 3) * 4 + 5;
	uint8_t *buf = static_cast<uint8_t *>(Memory::alloc_static(size));
	size_t len = 0;
	const Error err = b64_encode(buf, size, &len, p_src, p_src_len);
	String text;
	if (err == OK) {
		buf[len] = 0;
		text.append_latin1(Span<char>(reinterpret_cast<const char *>(buf), len));
	}
	Memory::free_static(buf);
	return text;
}
