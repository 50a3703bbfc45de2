#include "core/crypto/hashing_context.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string to_hex(const PackedByteArray &p_bytes) {
	return hex_text(p_bytes);
}

PackedByteArray bytes(const char *p_text) {
	return text_bytes(p_text);
}

} // namespace

TEST(HashingContext, DigestsOfChunkedInput) {
	// RFC 1321 and FIPS 180-4 digests of "abc".
	struct Case {
		HashingContext::HashType type;
		const char *abc;
	};
	const Case cases[] = {
		{ HashingContext::HASH_MD5, "900150983cd24fb0d6963f7d28e17f72" },
		{ HashingContext::HASH_SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ HashingContext::HASH_SHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
	};
	Ref<HashingContext> ctx;
	ctx.instantiate();
	for (const Case &c : cases) {
		ASSERT_EQ(ctx->start(c.type), OK);
		ASSERT_EQ(ctx->update(bytes("abc")), OK);
		EXPECT_EQ(to_hex(ctx->finish()), c.abc) << c.type;

		// Two chunks, with an empty one between that is refused and changes
		// nothing.
		ASSERT_EQ(ctx->start(c.type), OK);
		ASSERT_EQ(ctx->update(bytes("a")), OK);
		{
			ErrorCapture errors;
			EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
			EXPECT_TRUE(errors.contains("Condition \"len == 0\" is true. Returning: FAILED"));
		}
		ASSERT_EQ(ctx->update(bytes("bc")), OK);
		EXPECT_EQ(to_hex(ctx->finish()), c.abc) << c.type;
	}
}

TEST(HashingContext, StateErrors) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	{
		ErrorCapture errors;
		EXPECT_TRUE(ctx->finish().is_empty());
		EXPECT_EQ(ctx->update(bytes("abc")), ERR_UNCONFIGURED);
		EXPECT_EQ(errors.count_reports(), 2u);
		EXPECT_TRUE(errors.contains("Parameter \"ctx\" is null."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(ctx->start(HashingContext::HashType(3)), ERR_UNAVAILABLE);
		EXPECT_TRUE(errors.contains("Parameter \"ctx\" is null."));
	}
	// The refused type leaves the context idle.
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	{
		ErrorCapture errors;
		EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1), ERR_ALREADY_IN_USE);
		EXPECT_TRUE(errors.contains("Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE"));
	}
	EXPECT_EQ(to_hex(ctx->finish()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(HashingContext, RunningContextIsFreedWithTheObject) {
	const uint64_t before = Memory::get_mem_usage();
	{
		Ref<HashingContext> ctx;
		ctx.instantiate();
		ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
		ASSERT_EQ(ctx->update(bytes("abc")), OK);
	}
	EXPECT_EQ(Memory::get_mem_usage(), before);
}

TEST(HashingContext, BoundForScripts) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<HashingContext>();
	for (const char *m : { "start", "update", "finish" }) {
		EXPECT_TRUE(ClassDB::has_method("HashingContext", m)) << m;
	}
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_SHA256", &found), 2);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("HashingContext", "HASH_MD5"), StringName("HashType"));
}
