// The engine's one doorway to cryptographic primitives: MD5, SHA-1 and
// SHA-256 digests, AES block operations (ECB, CBC, CFB-128), Base64 and a
// CTR-DRBG random generator seeded from the OS entropy source. Nothing outside
// crypto_core.cpp sees the crypto library's types.
//
// Ownership: every nested class owns exactly one library context (the random
// generator two), taken from the engine allocator in its constructor and
// released in its destructor; they are not copyable. The contexts are
// allocated once per object, never per call, and hashing works directly on the
// caller's memory.
//
// Threads: nothing locks. One object is used by one thread at a time;
// independent objects may live on different threads.
//
// Results: OK on success, FAILED for any error the library returns, except
// where a function says otherwise. Only the random generator reports.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/typedefs.h"

#include <cstddef>
#include <cstdint>

class String;

class CryptoCore {
public:
	// start, any number of update, finish. finish without start, or reuse
	// after finish without a new start, is not guarded.
	class MD5Context {
		void *ctx = nullptr;

	public:
		MD5Context();
		~MD5Context();
		MD5Context(const MD5Context &) = delete;
		MD5Context &operator=(const MD5Context &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// r_hash holds 16 bytes.
		Error finish(uint8_t r_hash[16]);
	};

	class SHA1Context {
		void *ctx = nullptr;

	public:
		SHA1Context();
		~SHA1Context();
		SHA1Context(const SHA1Context &) = delete;
		SHA1Context &operator=(const SHA1Context &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// r_hash holds 20 bytes.
		Error finish(uint8_t r_hash[20]);
	};

	class SHA256Context {
		void *ctx = nullptr;

	public:
		SHA256Context();
		~SHA256Context();
		SHA256Context(const SHA256Context &) = delete;
		SHA256Context &operator=(const SHA256Context &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// r_hash holds 32 bytes.
		Error finish(uint8_t r_hash[32]);
	};

	// Source and destination may be the same buffer. ECB and CBC decryption
	// need set_decode_key; CFB uses the encryption schedule in both
	// directions, so CFB users install set_encode_key for reading as well.
	class AESContext {
		void *ctx = nullptr;

	public:
		AESContext();
		~AESContext();
		AESContext(const AESContext &) = delete;
		AESContext &operator=(const AESContext &) = delete;

		// p_bits is passed through unchanged (128, 192 or 256); installing a
		// key again replaces the schedule.
		Error set_encode_key(const uint8_t *p_key, size_t p_bits);
		Error set_decode_key(const uint8_t *p_key, size_t p_bits);
		Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		// p_length is a multiple of 16. r_iv (16 bytes) is read and, on
		// return, holds the chaining value for a following call.
		Error encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		// CFB-128 over any length. The position inside the keystream block
		// restarts at 0 on every call, so a call continues the previous one
		// only when the previous length was a multiple of 16 (the encrypted
		// file format depends on this).
		Error encrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
	};

	// Usable only after init() returned OK; a caller whose init fails deletes
	// the generator instead of drawing from it.
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;

		// The entropy source: asks OS::get_entropy for the whole request.
		static int _entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len);

	public:
		RandomGenerator();
		~RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;

		// Seeds from the OS entropy source; FAILED (reported) when seeding fails.
		Error init();
		// ERR_UNCONFIGURED without a generator context, FAILED (reported) on a
		// generator error.
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);
	};

	// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
	// r_dst must also hold a terminating zero byte.
	static Error b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	// The caller sizes r_dst (three bytes per four characters). Line breaks
	// are skipped; any other character outside the alphabet, a wrong group
	// length or a too small buffer fails.
	static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	// One code point per Base64 character; the empty String when encoding
	// fails (and for no bytes). Allocates one buffer.
	static String b64_encode_str(const uint8_t *p_src, size_t p_src_len);

	// One-shot digests over the caller's buffer; a null pointer with length 0
	// digests the empty message.
	static Error md5(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[32]);
};
