#include "thirdparty/misc/smolv.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<uint8_t> header(uint32_t p_version_word, size_t p_size) {
	std::vector<uint8_t> bytes(p_size, 0);
	const uint32_t words[2] = { 0x534D4F4C, p_version_word };
	for (int w = 0; w < 2; w++) {
		for (int b = 0; b < 4; b++) {
			bytes[w * 4 + b] = uint8_t(words[w] >> (8 * b));
		}
	}
	return bytes;
}

struct Decoded {
	bool ok;
	uint32_t length;
	uint32_t code;
	size_t consumed;
};

Decoded decode(const std::vector<uint8_t> &p_bytes) {
	const uint8_t *pos = p_bytes.data();
	Decoded d {};
	d.ok = smolv::read_length_and_opcode(pos, p_bytes.data() + p_bytes.size(), d.length, d.code);
	d.consumed = size_t(pos - p_bytes.data());
	return d;
}

} // namespace

TEST(Smolv, RemapIsAnInvolution) {
	EXPECT_EQ(smolv::remap_opcode(5), 5u);
	EXPECT_EQ(smolv::remap_opcode(248), 8u);
	EXPECT_EQ(smolv::remap_opcode(8), 248u);
	EXPECT_EQ(smolv::remap_opcode(300), 300u);
	EXPECT_EQ(smolv::remap_opcode(0), 71u);
	EXPECT_EQ(smolv::remap_opcode(127), 15u);
	for (uint32_t code = 0; code < 1024; code++) {
		EXPECT_EQ(smolv::remap_opcode(smolv::remap_opcode(code)), code);
	}
}

TEST(Smolv, CompactHeader) {
	struct Case {
		uint32_t version_word;
		size_t size;
		bool ok;
	};
	const Case cases[] = {
		{ 0x00010300, 24, true },
		{ 0x00010000, 24, true },
		{ 0x00010600, 24, true },
		{ 0x01010600, 24, true },  // header version 1
		{ 0x00010601, 24, false }, // SPIR-V version too new
		{ 0x0000FFFF, 24, false }, // too old (wraps in the unsigned test)
		{ 0x02010000, 24, false }, // header version 2
		{ 0x00010300, 20, false },
		{ 0x00010300, 23, false },
		{ 0x00010300, 19, false },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> bytes = header(c.version_word, c.size);
		EXPECT_EQ(smolv::check_compact_header(bytes.data(), bytes.size()), c.ok) << std::hex << c.version_word << " " << std::dec << c.size;
	}
	std::vector<uint8_t> bad_magic = header(0x00010300, 24);
	bad_magic[0] ^= 1;
	EXPECT_FALSE(smolv::check_compact_header(bad_magic.data(), bad_magic.size()));
	EXPECT_FALSE(smolv::check_compact_header(nullptr, 24));
}

TEST(Smolv, InstructionHeaders) {
	struct Case {
		std::vector<uint8_t> bytes;
		bool ok;
		uint32_t length;
		uint32_t code;
		size_t consumed;
	};
	const Case cases[] = {
		{ { 0x11 }, true, 5, 61, 1 },
		{ { 0x12 }, true, 2, 62, 1 },
		// Two bytes: value 0x0153 -> code (0x10 | 3) = 19, count 5 + 1.
		{ { 0xD3, 0x02 }, true, 6, 19, 2 },
		// Count bits above bit 20: value 0x100000 -> count 16 + bias 71's 3.
		{ { 0x80, 0x80, 0x40 }, true, 19, 71, 3 },
		// Ends inside the number: what was read, and false.
		{ { 0x91 }, false, 5, 61, 1 },
		{ {}, false, 3, 71, 0 },
		// Five bytes whose last carries bits past 32, and six bytes.
		{ { 0x81, 0x80, 0x80, 0x80, 0x10 }, false, 4, 61, 5 },
		{ { 0x81, 0x80, 0x80, 0x80, 0x80, 0x00 }, false, 4, 61, 6 },
		// Largest 32-bit value.
		{ { 0xFF, 0xFF, 0xFF, 0xFF, 0x0F }, true, 0xFFFF + 1, 0xFFFF, 5 },
	};
	for (const Case &c : cases) {
		const Decoded d = decode(c.bytes);
		EXPECT_EQ(d.ok, c.ok) << c.bytes.size();
		EXPECT_EQ(d.length, c.length) << c.bytes.size();
		EXPECT_EQ(d.code, c.code) << c.bytes.size();
		EXPECT_EQ(d.consumed, c.consumed) << c.bytes.size();
	}
}

TEST(Smolv, BytesAndCounts) {
	smolv::ByteArray bytes;
	bytes.push_back(7);
	smolv::write_u32_bytes(bytes, 0x534D4F4C);
	ASSERT_EQ(bytes.size(), 5u);
	EXPECT_EQ(std::vector<uint8_t>(bytes.ptr(), bytes.ptr() + 5), (std::vector<uint8_t> { 7, 0x4C, 0x4F, 0x4D, 0x53 }));

	std::vector<smolv::OpcodeCount> counts = { { 1, 5 }, { 2, 9 }, { 3, 1 } };
	std::sort(counts.begin(), counts.end(), smolv::compare_count_descending);
	EXPECT_EQ(counts[0].code, 2u);
	EXPECT_EQ(counts[2].code, 3u);
	EXPECT_FALSE(smolv::compare_count_descending({ 1, 4 }, { 2, 4 }));
}
