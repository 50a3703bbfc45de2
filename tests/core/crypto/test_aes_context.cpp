#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PackedByteArray hex(const std::string &p_hex) {
	return hex_bytes(p_hex);
}

std::string to_hex(const PackedByteArray &p_bytes) {
	return hex_text(p_bytes);
}

PackedByteArray slice(const PackedByteArray &p_bytes, int64_t p_from, int64_t p_to) {
	return p_bytes.slice(p_from, p_to);
}

// NIST SP 800-38A, F.1.1 and F.2.1 (AES-128 ECB and CBC).
const std::string KEY = "2b7e151628aed2a6abf7158809cf4f3c";
const std::string PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
const std::string ECB_CIPHER = "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf";
const std::string CBC_IV = "000102030405060708090a0b0c0d0e0f";
const std::string CBC_CIPHER = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2";

} // namespace

TEST(AESContext, ECBEncryptsEachBlockAndDecryptsBack) {
	Ref<AESContext> aes;
	aes.instantiate();
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, hex(KEY)), OK);
	EXPECT_EQ(to_hex(aes->update(hex(PLAIN))), ECB_CIPHER);
	aes->finish();

	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, hex(KEY)), OK);
	EXPECT_EQ(to_hex(aes->update(hex(ECB_CIPHER))), PLAIN);
	aes->finish();
}

TEST(AESContext, CBCCarriesTheChainingValueAcrossUpdates) {
	Ref<AESContext> aes;
	aes.instantiate();
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, hex(KEY), hex(CBC_IV)), OK);
	const PackedByteArray first = aes->update(slice(hex(PLAIN), 0, 16));
	EXPECT_EQ(to_hex(aes->get_iv_state()), to_hex(first));
	const PackedByteArray second = aes->update(slice(hex(PLAIN), 16, 32));
	EXPECT_EQ(to_hex(aes->get_iv_state()), to_hex(second));
	EXPECT_EQ(to_hex(first) + to_hex(second), CBC_CIPHER);
	aes->finish();

	// Decrypting in one call; the chaining value is the last block consumed.
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, hex(KEY), hex(CBC_IV)), OK);
	EXPECT_EQ(to_hex(aes->update(hex(CBC_CIPHER))), PLAIN);
	EXPECT_EQ(to_hex(aes->get_iv_state()), CBC_CIPHER.substr(32));
	aes->finish();

	// The caller's IV array is not touched by the chaining.
	const PackedByteArray iv = hex(CBC_IV);
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, hex(KEY), iv), OK);
	aes->update(hex(PLAIN));
	EXPECT_EQ(to_hex(iv), CBC_IV);
}

TEST(AESContext, RefusedStarts) {
	struct Case {
		const char *what;
		int mode;
		std::string key;
		std::string iv;
		const char *report;
	};
	const Case cases[] = {
		{ "negative mode", -1, KEY, "", "Invalid mode requested." },
		{ "MODE_MAX", AESContext::MODE_MAX, KEY, "", "Invalid mode requested." },
		{ "empty key", AESContext::MODE_ECB_ENCRYPT, "", "", "AES key must be either 16 or 32 bytes" },
		{ "24-byte key", AESContext::MODE_ECB_ENCRYPT, KEY + KEY.substr(0, 16), "", "AES key must be either 16 or 32 bytes" },
		{ "CBC without IV", AESContext::MODE_CBC_ENCRYPT, KEY, "", "The initialization vector (IV) must be exactly 16 bytes." },
		{ "CBC with a 15-byte IV", AESContext::MODE_CBC_DECRYPT, KEY, CBC_IV.substr(2), "The initialization vector (IV) must be exactly 16 bytes." },
	};
	for (const Case &c : cases) {
		Ref<AESContext> aes;
		aes.instantiate();
		ErrorCapture errors;
		EXPECT_EQ(aes->start(AESContext::Mode(c.mode), hex(c.key), hex(c.iv)), ERR_INVALID_PARAMETER) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
		// Still not started: a correct start goes through.
		EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, hex(KEY)), OK) << c.what;
	}

	// A 32-byte key is taken; ECB ignores an IV.
	Ref<AESContext> aes;
	aes.instantiate();
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, hex(KEY + KEY), hex("00")), OK);
	ErrorCapture errors;
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, hex(KEY)), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(errors.contains("AESContext already started. Call 'finish' before starting a new one."));
	aes->finish();
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, hex(KEY)), OK);
}

TEST(AESContext, RefusedUpdatesAndIVQueries) {
	Ref<AESContext> aes;
	aes.instantiate();
	{
		ErrorCapture errors;
		EXPECT_TRUE(aes->update(hex(PLAIN)).is_empty());
		EXPECT_TRUE(errors.contains("AESContext not started. Call 'start' before calling 'update'."));
		EXPECT_TRUE(aes->get_iv_state().is_empty());
		EXPECT_TRUE(errors.contains("Calling 'get_iv_state' only makes sense when the context is started in CBC mode."));
	}
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, hex(KEY)), OK);
	{
		ErrorCapture errors;
		EXPECT_TRUE(aes->update(slice(hex(PLAIN), 0, 15)).is_empty());
		EXPECT_TRUE(errors.contains("The number of bytes to be encrypted must be multiple of 16. Add padding if needed"));
		EXPECT_TRUE(aes->get_iv_state().is_empty());
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	{
		// Empty input is no error; the context stays started.
		ErrorCapture errors;
		EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
		EXPECT_EQ(errors.count_reports(), 0u);
		EXPECT_EQ(to_hex(aes->update(hex(ECB_CIPHER))), PLAIN);
	}
}

TEST(AESContext, BoundForScripts) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AESContext>();
	for (const char *m : { "start", "update", "get_iv_state", "finish" }) {
		EXPECT_TRUE(ClassDB::has_method("AESContext", m)) << m;
	}
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("AESContext", "MODE_CBC_DECRYPT", &found), 3);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("AESContext", "MODE_MAX"), StringName("Mode"));

	// The IV argument defaults to empty.
	Ref<AESContext> aes;
	aes.instantiate();
	Callable::CallError ce;
	const Variant mode = int64_t(AESContext::MODE_ECB_ENCRYPT);
	const Variant key = hex(KEY);
	const Variant *args[] = { &mode, &key };
	EXPECT_EQ(int(aes->callp("start", args, 2, ce)), int(OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}
