#include "core/templates/hashfuncs.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(HashFuncs, Djb2OfSimpleStrings) {
	EXPECT_EQ(hash_djb2_bytes(""), 5381u);
	EXPECT_EQ(hash_djb2_bytes(nullptr), 5381u);
	// 5381 * 33 xor 97.
	EXPECT_EQ(hash_djb2_bytes("a"), 177604u);
	// Bytes are read unsigned: 0xFF mixes in as 255, not -1.
	EXPECT_EQ(hash_djb2_bytes("\xff"), (5381u * 33u) ^ 255u);
}

// Published MurmurHash3 x86 32-bit vectors (reference implementation), so the
// block, tail and finaliser paths are checked against an independent source.
TEST(HashFuncs, Murmur3BufferMatchesReferenceVectors) {
	struct Case {
		std::string data;
		uint32_t seed;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "", 0, 0 },
		{ "", 1, 0x514E28B7 },
		{ "", 0xffffffff, 0x81F16F39 },
		{ std::string("\0\0\0\0", 4), 0, 0x2362F9DE },
		{ "\xff\xff\xff\xff", 0, 0x76293B50 },
		{ "\x21\x43\x65\x87", 0, 0xF55B516B },
		{ "\x21\x43\x65", 0, 0x7E4A8634 },
		{ "\x21\x43", 0, 0xA0F7B07A },
		{ "\x21", 0, 0x72661CF4 },
		{ "aaaa", 0x9747b28c, 0x5A97808A },
		{ "aaa", 0x9747b28c, 0x283E0130 },
		{ "aa", 0x9747b28c, 0x5D211726 },
		{ "a", 0x9747b28c, 0x7FA09EA6 },
		{ "abcd", 0x9747b28c, 0xF0478627 },
		{ "Hello, world!", 0x9747b28c, 0x24884CBA },
		{ "The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "length " << c.data.size() << " seed " << c.seed);
		EXPECT_EQ(hash_murmur3_buffer(c.data.data(), c.data.size(), c.seed), c.expected);
	}
}

TEST(HashFuncs, Murmur3BufferUsesDefaultSeed) {
	const char data[] = "abcdefg";
	EXPECT_EQ(hash_murmur3_buffer(data, 7), hash_murmur3_buffer(data, 7, HASH_MURMUR3_DEFAULT_SEED));
	EXPECT_NE(hash_murmur3_buffer(data, 7), hash_murmur3_buffer(data, 7, 0));
}

TEST(HashFuncs, FinalizeAndWordAgreeWithReferenceVectors) {
	EXPECT_EQ(hash_murmur3_finalize(0), 0u);
	// A four-byte reference vector is one word step, the length, and the finaliser.
	EXPECT_EQ(hash_murmur3_finalize(hash_murmur3_word(0x87654321, 0) ^ 4), 0xF55B516Bu);
	EXPECT_EQ(hash_murmur3_finalize(hash_murmur3_word(0, 0) ^ 4), 0x2362F9DEu);
}

TEST(HashFuncs, Uint64To32KnownValues) {
	EXPECT_EQ(hash_uint64_to_32(0), 720020139u);
	EXPECT_EQ(hash_uint64_to_32(0x7FF8000000000000ULL), 891552255u);
	EXPECT_NE(hash_uint64_to_32(1), hash_uint64_to_32(0));
	// The high half takes part.
	EXPECT_NE(hash_uint64_to_32(0x100000000ULL), hash_uint64_to_32(0));
}

TEST(HashFuncs, FloatStepNormalisesZerosAndNaNs) {
	const uint32_t seeds[] = { 0, HASH_MURMUR3_DEFAULT_SEED, 0xdeadbeef };
	const float qnan = std::numeric_limits<float>::quiet_NaN();
	const float other_nan = bit_cast_value<float>(uint32_t(0xffc01234));
	ASSERT_TRUE(std::isnan(other_nan));
	for (uint32_t h : seeds) {
		EXPECT_EQ(hash_murmur3_one_float(0.0f, h), hash_murmur3_word(0, h));
		EXPECT_EQ(hash_murmur3_one_float(-0.0f, h), hash_murmur3_word(0, h));
		EXPECT_EQ(hash_murmur3_one_float(qnan, h), hash_murmur3_word(0x7fc00000, h));
		EXPECT_EQ(hash_murmur3_one_float(other_nan, h), hash_murmur3_word(0x7fc00000, h));
		EXPECT_EQ(hash_murmur3_one_float(1.0f, h), hash_murmur3_word(0x3f800000, h));
	}
}

TEST(HashFuncs, DoubleStepNormalisesZerosAndNaNs) {
	const double qnan = std::numeric_limits<double>::quiet_NaN();
	const double other_nan = bit_cast_value<double>(uint64_t(0xFFF0000000000123ULL));
	ASSERT_TRUE(std::isnan(other_nan));
	const uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
	EXPECT_EQ(hash_murmur3_double(-0.0, h), hash_murmur3_double(0.0, h));
	EXPECT_EQ(hash_murmur3_double(0.0, h), hash_murmur3_word(0, hash_murmur3_word(0, h)));
	EXPECT_EQ(hash_murmur3_double(qnan, h), hash_murmur3_double(other_nan, h));
	EXPECT_EQ(hash_murmur3_double(qnan, h), hash_murmur3_word(0x7FF80000, hash_murmur3_word(0, h)));
	// Low word first, then the high word: 1.0 is 0x3FF00000'00000000.
	EXPECT_EQ(hash_murmur3_double(1.0, h), hash_murmur3_word(0x3FF00000, hash_murmur3_word(0, h)));
	EXPECT_NE(hash_murmur3_double(1.0, h), hash_murmur3_word(0, hash_murmur3_word(0x3FF00000, h)));
}

TEST(HashFuncs, DefaultHasherPicksPrimitivePerKeyType) {
	EXPECT_EQ(HashMapDefaultHasher::hash(int32_t(0)), 0u);
	EXPECT_EQ(HashMapDefaultHasher::hash(uint32_t(12345)), hash_murmur3_finalize(12345));
	EXPECT_EQ(HashMapDefaultHasher::hash(int32_t(-1)), hash_murmur3_finalize(0xFFFFFFFFu));
	// Narrow integers hash like the 32-bit value they widen to.
	EXPECT_EQ(HashMapDefaultHasher::hash(uint8_t(200)), hash_murmur3_finalize(200));
	EXPECT_EQ(HashMapDefaultHasher::hash(int64_t(0)), 720020139u);
	EXPECT_EQ(HashMapDefaultHasher::hash(uint64_t(0x7FF8000000000000ULL)), 891552255u);

	int object = 0;
	EXPECT_EQ(HashMapDefaultHasher::hash(&object), hash_uint64_to_32(reinterpret_cast<uintptr_t>(&object)));

	EXPECT_EQ(HashMapDefaultHasher::hash(2.5), hash_murmur3_double(2.5, HASH_MURMUR3_DEFAULT_SEED));
	EXPECT_EQ(HashMapDefaultHasher::hash(-0.0), HashMapDefaultHasher::hash(0.0));
}

TEST(HashFuncs, DefaultComparatorTreatsNaNAsEqualToNaN) {
	const double dnan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_TRUE(HashMapDefaultComparator<double>::compare(dnan, -dnan));
	EXPECT_TRUE(HashMapDefaultComparator<double>::compare(0.0, -0.0));
	EXPECT_FALSE(HashMapDefaultComparator<double>::compare(dnan, 0.0));
	EXPECT_FALSE(HashMapDefaultComparator<double>::compare(1.0, 2.0));

	const float fnan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(HashMapDefaultComparator<float>::compare(fnan, fnan));
	EXPECT_FALSE(HashMapDefaultComparator<float>::compare(fnan, 1.0f));

	EXPECT_TRUE(HashMapDefaultComparator<int>::compare(7, 7));
	EXPECT_FALSE(HashMapDefaultComparator<int>::compare(7, 8));
}

} // namespace
