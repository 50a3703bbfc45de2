#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> hex(const std::string &p_hex) {
	std::vector<uint8_t> out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return out;
}

std::string to_hex(const uint8_t *p_bytes, size_t p_len) {
	return hex_text(p_bytes, p_len);
}

std::string to_hex(const std::vector<uint8_t> &p_bytes) {
	return to_hex(p_bytes.data(), p_bytes.size());
}

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// --- Digests ------------------------------------------------------------------

struct DigestVectors {
	const char *empty;
	const char *abc;
	const char *million_a;
};

// FIPS 180-4 / RFC 1321 test vectors.
const DigestVectors MD5_VECTORS = { "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72", "7707d6ae4e027c70eea2a935c2296f21" };
const DigestVectors SHA1_VECTORS = { "da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d", "34aa973cd4c4daa4f61eeb2bdbad27316534016f" };
const DigestVectors SHA256_VECTORS = { "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" };

template <typename Context, size_t SIZE>
void check_digest(const DigestVectors &p_vectors, Error (*p_one_shot)(const uint8_t *, size_t, uint8_t *)) {
	uint8_t out[SIZE];

	// A null pointer with length 0 is the empty message.
	ASSERT_EQ(p_one_shot(nullptr, 0, out), OK);
	EXPECT_EQ(to_hex(out, SIZE), p_vectors.empty);
	ASSERT_EQ(p_one_shot(reinterpret_cast<const uint8_t *>("abc"), 3, out), OK);
	EXPECT_EQ(to_hex(out, SIZE), p_vectors.abc);

	{
		Context ctx;
		ASSERT_EQ(ctx.start(), OK);
		ASSERT_EQ(ctx.update(nullptr, 0), OK);
		ASSERT_EQ(ctx.finish(out), OK);
		EXPECT_EQ(to_hex(out, SIZE), p_vectors.empty);
	}
	{
		// The million 'a's go through update in uneven chunks that straddle
		// the 64-byte block boundaries.
		std::vector<uint8_t> chunk(1000, 'a');
		Context ctx;
		ASSERT_EQ(ctx.start(), OK);
		size_t done = 0;
		size_t step = 1;
		while (done < 1000000) {
			const size_t n = std::min(std::min(step, chunk.size()), size_t(1000000) - done);
			ASSERT_EQ(ctx.update(chunk.data(), n), OK);
			done += n;
			step = step * 7 % 997 + 1;
		}
		ASSERT_EQ(ctx.finish(out), OK);
		EXPECT_EQ(to_hex(out, SIZE), p_vectors.million_a);
	}
	{
		// A second start makes the context reusable after finish.
		Context ctx;
		ASSERT_EQ(ctx.start(), OK);
		ctx.update(reinterpret_cast<const uint8_t *>("xyz"), 3);
		ctx.finish(out);
		ASSERT_EQ(ctx.start(), OK);
		ctx.update(reinterpret_cast<const uint8_t *>("ab"), 2);
		ctx.update(reinterpret_cast<const uint8_t *>("c"), 1);
		ASSERT_EQ(ctx.finish(out), OK);
		EXPECT_EQ(to_hex(out, SIZE), p_vectors.abc);
	}
}

TEST(CryptoCoreDigest, MD5KnownVectors) {
	check_digest<CryptoCore::MD5Context, 16>(MD5_VECTORS, &CryptoCore::md5);
}

TEST(CryptoCoreDigest, SHA1KnownVectors) {
	check_digest<CryptoCore::SHA1Context, 20>(SHA1_VECTORS, &CryptoCore::sha1);
}

TEST(CryptoCoreDigest, SHA256KnownVectorsNeverSHA224) {
	check_digest<CryptoCore::SHA256Context, 32>(SHA256_VECTORS, &CryptoCore::sha256);
}

TEST(CryptoCoreDigest, ContextsComeFromTheEngineAllocator) {
	const uint64_t before = Memory::get_mem_usage();
	{
		CryptoCore::MD5Context md5;
		CryptoCore::SHA1Context sha1;
		CryptoCore::SHA256Context sha256;
		CryptoCore::AESContext aes;
		CryptoCore::RandomGenerator rng;
		// At least the AES context's key schedule (68 words) plus the rest.
		EXPECT_GT(Memory::get_mem_usage(), before + 272);
	}
	EXPECT_EQ(Memory::get_mem_usage(), before);
}

// --- AES ----------------------------------------------------------------------

TEST(CryptoCoreAES, ECBKnownAnswers) {
	// FIPS-197 appendix C: one block under a 128-bit and a 256-bit key.
	struct Case {
		const char *key;
		const char *cipher;
	};
	const Case cases[] = {
		{ "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089" },
	};
	const std::vector<uint8_t> plain = hex("00112233445566778899aabbccddeeff");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		const std::vector<uint8_t> key = hex(c.key);
		CryptoCore::AESContext aes;
		uint8_t block[16];
		ASSERT_EQ(aes.set_encode_key(key.data(), key.size() * 8), OK);
		ASSERT_EQ(aes.encrypt_ecb(plain.data(), block), OK);
		EXPECT_EQ(to_hex(block, 16), c.cipher);
		// Decryption needs the decryption schedule; in place is allowed.
		ASSERT_EQ(aes.set_decode_key(key.data(), key.size() * 8), OK);
		ASSERT_EQ(aes.decrypt_ecb(block, block), OK);
		EXPECT_EQ(to_hex(block, 16), to_hex(plain));
	}
}

TEST(CryptoCoreAES, BadKeyLengthFails) {
	const uint8_t key[32] = {};
	CryptoCore::AESContext aes;
	EXPECT_EQ(aes.set_encode_key(key, 100), FAILED);
	EXPECT_EQ(aes.set_decode_key(key, 0), FAILED);
}

// SP 800-38A F.2 (CBC) and F.3 (CFB128) with AES-128 and AES-256.
struct ModeCase {
	const char *key;
	const char *cbc;
	const char *cfb;
};
const char *MODE_IV = "000102030405060708090a0b0c0d0e0f";
const char *MODE_PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
const ModeCase MODE_CASES[] = {
	{ "2b7e151628aed2a6abf7158809cf4f3c",
			"7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2",
			"3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b" },
	{ "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
			"f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d",
			"dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b" },
};

TEST(CryptoCoreAES, CBCKnownAnswersAndIVCarriesOver) {
	const std::vector<uint8_t> plain = hex(MODE_PLAIN);
	for (const ModeCase &c : MODE_CASES) {
		SCOPED_TRACE(c.key);
		const std::vector<uint8_t> key = hex(c.key);
		CryptoCore::AESContext aes;
		ASSERT_EQ(aes.set_encode_key(key.data(), key.size() * 8), OK);

		std::vector<uint8_t> iv = hex(MODE_IV);
		std::vector<uint8_t> whole(32);
		ASSERT_EQ(aes.encrypt_cbc(32, iv.data(), plain.data(), whole.data()), OK);
		EXPECT_EQ(to_hex(whole), c.cbc);
		// The IV now holds the last cipher block.
		EXPECT_EQ(to_hex(iv), std::string(c.cbc).substr(32));

		// Two 16-byte calls give the same bytes as one 32-byte call.
		iv = hex(MODE_IV);
		std::vector<uint8_t> halves(32);
		ASSERT_EQ(aes.encrypt_cbc(16, iv.data(), plain.data(), halves.data()), OK);
		ASSERT_EQ(aes.encrypt_cbc(16, iv.data(), plain.data() + 16, halves.data() + 16), OK);
		EXPECT_EQ(halves, whole);

		ASSERT_EQ(aes.set_decode_key(key.data(), key.size() * 8), OK);
		iv = hex(MODE_IV);
		ASSERT_EQ(aes.decrypt_cbc(16, iv.data(), whole.data(), whole.data()), OK);
		ASSERT_EQ(aes.decrypt_cbc(16, iv.data(), whole.data() + 16, whole.data() + 16), OK);
		EXPECT_EQ(whole, plain);

		// A length that is not a multiple of the block size fails.
		iv = hex(MODE_IV);
		EXPECT_EQ(aes.encrypt_cbc(20, iv.data(), plain.data(), halves.data()), FAILED);
	}
}

TEST(CryptoCoreAES, CFBKnownAnswersAndContinuation) {
	const std::vector<uint8_t> plain = hex(MODE_PLAIN);
	for (const ModeCase &c : MODE_CASES) {
		SCOPED_TRACE(c.key);
		const std::vector<uint8_t> key = hex(c.key);
		CryptoCore::AESContext aes;
		// CFB runs on the encryption schedule in both directions.
		ASSERT_EQ(aes.set_encode_key(key.data(), key.size() * 8), OK);

		std::vector<uint8_t> iv = hex(MODE_IV);
		std::vector<uint8_t> whole(32);
		ASSERT_EQ(aes.encrypt_cfb(32, iv.data(), plain.data(), whole.data()), OK);
		EXPECT_EQ(to_hex(whole), c.cfb);

		// A first call of a whole block: the second call continues it.
		iv = hex(MODE_IV);
		std::vector<uint8_t> split(32);
		ASSERT_EQ(aes.encrypt_cfb(16, iv.data(), plain.data(), split.data()), OK);
		ASSERT_EQ(aes.encrypt_cfb(16, iv.data(), plain.data() + 16, split.data() + 16), OK);
		EXPECT_EQ(split, whole);

		// A first call of 5 bytes: the keystream position restarts at 0, so
		// only the first 5 bytes agree.
		iv = hex(MODE_IV);
		ASSERT_EQ(aes.encrypt_cfb(5, iv.data(), plain.data(), split.data()), OK);
		ASSERT_EQ(aes.encrypt_cfb(27, iv.data(), plain.data() + 5, split.data() + 5), OK);
		EXPECT_EQ(to_hex(split.data(), 5), to_hex(whole.data(), 5));
		EXPECT_NE(to_hex(split.data() + 5, 27), to_hex(whole.data() + 5, 27));

		// Any length works, in place.
		iv = hex(MODE_IV);
		std::vector<uint8_t> odd(whole.begin(), whole.begin() + 21);
		ASSERT_EQ(aes.decrypt_cfb(21, iv.data(), odd.data(), odd.data()), OK);
		EXPECT_EQ(to_hex(odd), to_hex(plain.data(), 21));
	}
}

// --- Random generator ---------------------------------------------------------

struct RandomGeneratorTest : ::testing::Test {
	void TearDown() override { TestOS::get()->entropy_fails = false; }
};

TEST_F(RandomGeneratorTest, SeededGeneratorDrawsBytes) {
	CryptoCore::RandomGenerator rng;
	ErrorCapture errors;
	ASSERT_EQ(rng.init(), OK);
	std::vector<uint8_t> a(64), b(64);
	ASSERT_EQ(rng.get_random_bytes(a.data(), a.size()), OK);
	ASSERT_EQ(rng.get_random_bytes(b.data(), b.size()), OK);
	EXPECT_NE(a, b);
	EXPECT_NE(a, std::vector<uint8_t>(64, 0));
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(RandomGeneratorTest, TooLargeRequestReportsLibraryCode) {
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	ErrorCapture errors;
	std::vector<uint8_t> big(4096);
	EXPECT_EQ(rng.get_random_bytes(big.data(), big.size()), FAILED);
	// MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG
	EXPECT_TRUE(errors.contains("mbedtls_ctr_drbg_random returned an error -54."));
}

TEST_F(RandomGeneratorTest, FailingEntropySourceFailsInit) {
	TestOS::get()->entropy_fails = true;
	CryptoCore::RandomGenerator *rng = memnew(CryptoCore::RandomGenerator);
	ErrorCapture errors;
	EXPECT_EQ(rng->init(), FAILED);
	EXPECT_TRUE(errors.contains("Condition \"err\" is true. Returning: -0x003C"));
	// MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED, after the message's own
	// leading blank and line break.
	EXPECT_TRUE(errors.contains("  ! mbedtls_ctr_drbg_seed returned an error -52."));
	// As callers do: a generator whose init failed is deleted, not used.
	memdelete(rng);
}

// --- Base64 -------------------------------------------------------------------

TEST(CryptoCoreBase64, EncodeTable) {
	// RFC 4648 section 10, plus the two non-alphanumeric digits.
	struct Case {
		std::string plain;
		const char *text;
	};
	const Case cases[] = {
		{ "", "" },
		{ "f", "Zg==" },
		{ "fo", "Zm8=" },
		{ "foo", "Zm9v" },
		{ "foob", "Zm9vYg==" },
		{ "fooba", "Zm9vYmE=" },
		{ "foobar", "Zm9vYmFy" },
		{ std::string("\xfb\xff", 2), "+/8=" },
		{ std::string("\x00\x00\x00\xff", 4), "AAAA/w==" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.plain);
		const uint8_t *src = reinterpret_cast<const uint8_t *>(c.plain.data());
		EXPECT_EQ(str(CryptoCore::b64_encode_str(src, c.plain.size())), c.text);

		const size_t want = strlen(c.text);
		std::vector<uint8_t> buf(want + 1, 0xAA);
		size_t len = 99;
		ASSERT_EQ(CryptoCore::b64_encode(buf.data(), buf.size(), &len, src, c.plain.size()), OK);
		EXPECT_EQ(len, want);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()), len), c.text);

		std::vector<uint8_t> back(c.plain.size() + 1);
		ASSERT_EQ(CryptoCore::b64_decode(back.data(), back.size(), &len, reinterpret_cast<const uint8_t *>(c.text), want), OK);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(back.data()), len), c.plain);
	}
}

TEST(CryptoCoreBase64, EncodeNeedsRoomForTheTerminator) {
	const uint8_t src[3] = { 'f', 'o', 'o' };
	uint8_t buf[5];
	size_t len = 0;
	EXPECT_EQ(CryptoCore::b64_encode(buf, 4, &len, src, 3), FAILED);
	EXPECT_EQ(CryptoCore::b64_encode(buf, 5, &len, src, 3), OK);
	EXPECT_EQ(buf[4], 0);
}

TEST(CryptoCoreBase64, EncodeStrOfLongInputs) {
	// Every length around the 5-byte slack of the buffer formula.
	for (size_t n = 0; n < 40; n++) {
		std::vector<uint8_t> src(n);
		for (size_t i = 0; i < n; i++) {
			src[i] = uint8_t(i * 37 + 11);
		}
		const String text = CryptoCore::b64_encode_str(src.data(), n);
		ASSERT_EQ(size_t(text.length()), (n + 2) / 3 * 4);
		std::vector<uint8_t> back(n + 1);
		size_t len = 0;
		const CharString cs = text.ascii();
		ASSERT_EQ(CryptoCore::b64_decode(back.data(), back.size(), &len, reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length()), OK);
		back.resize(len);
		EXPECT_EQ(back, src);
	}
}

TEST(CryptoCoreBase64, DecodeSkipsLineBreaks) {
	const char *text = "Zm9v\r\nYmFy\n";
	uint8_t buf[8];
	size_t len = 0;
	ASSERT_EQ(CryptoCore::b64_decode(buf, sizeof(buf), &len, reinterpret_cast<const uint8_t *>(text), strlen(text)), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), len), "foobar");
}

TEST(CryptoCoreBase64, DecodeRefusesBadInput) {
	struct Case {
		const char *text;
		size_t capacity;
	};
	const Case cases[] = {
		{ "A", 16 }, // one character is no group
		{ "Zg=", 16 }, // wrong group length
		{ "Zm9v!A==", 16 }, // outside the alphabet
		{ "Zm 9v", 16 }, // a blank inside a line
		{ "Zm9v-_==", 16 }, // the URL-safe alphabet is not standard Base64
		{ "Zg==Zg==", 16 }, // data after padding
		{ "Zm9vYmFy", 5 }, // too small a buffer
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<uint8_t> buf(c.capacity);
		size_t len = 0;
		EXPECT_EQ(CryptoCore::b64_decode(buf.data(), buf.size(), &len, reinterpret_cast<const uint8_t *>(c.text), strlen(c.text)), FAILED);
	}
}

} // namespace
