#include "thirdparty/misc/fastlz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> compress(int p_level, const std::vector<uint8_t> &p_in) {
	std::vector<uint8_t> out(std::max<size_t>(66, p_in.size() + p_in.size() * 6 / 100));
	const int n = p_level == 0 ? fastlz_compress(p_in.data(), int(p_in.size()), out.data()) : fastlz_compress_level(p_level, p_in.data(), int(p_in.size()), out.data());
	out.resize(size_t(n));
	return out;
}

std::vector<uint8_t> decompress(const std::vector<uint8_t> &p_block, size_t p_max) {
	std::vector<uint8_t> out(p_max);
	const int n = fastlz_decompress(p_block.data(), int(p_block.size()), out.data(), int(p_max));
	out.resize(size_t(n));
	return out;
}

// Text-like data with plenty of near and far repeats, plus noise.
std::vector<uint8_t> mixed_data(size_t p_size, uint32_t p_seed) {
	std::mt19937 rng{ p_seed };
	std::vector<uint8_t> data;
	const char *words[] = { "alpha ", "beta ", "gamma ", "delta ", "epsilon ", "\n" };
	while (data.size() < p_size) {
		const uint32_t pick = rng() % 10;
		if (pick < 6) {
			for (const char *c = words[pick]; *c; c++) {
				data.push_back(uint8_t(*c));
			}
		} else if (pick < 8 && data.size() > 100000) {
			// A far repeat, beyond the near window.
			const size_t from = data.size() - 70000 + rng() % 1000;
			for (int i = 0; i < 40; i++) {
				data.push_back(data[from + i]);
			}
		} else {
			data.push_back(uint8_t(rng()));
		}
	}
	data.resize(p_size);
	return data;
}

} // namespace

TEST(FastLZ, ShortInputsAreOneLiteralRun) {
	const std::vector<uint8_t> in = { 7, 8, 9 };
	for (int level : { 1, 2 }) {
		const std::vector<uint8_t> block = compress(level, in);
		// No level-2 marker on the short form, at either level.
		EXPECT_EQ(block, (std::vector<uint8_t>{ 2, 7, 8, 9 })) << level;
		EXPECT_EQ(decompress(block, 3), in);
	}
	EXPECT_EQ(fastlz_compress(in.data(), 0, nullptr), 0);
	uint8_t out[8];
	EXPECT_EQ(fastlz_compress_level(3, in.data(), 3, out), 0);
}

TEST(FastLZ, RoundTripsAcrossSizesAndLevels) {
	// Sizes around the literal-run length, the loop bounds and the level
	// switch; the 300000-byte case reaches the far distances of level 2.
	for (size_t size : { 1u, 4u, 13u, 14u, 15u, 31u, 32u, 33u, 100u, 4096u, 65535u, 65536u, 300000u }) {
		const std::vector<uint8_t> in = mixed_data(size, uint32_t(size));
		for (int level : { 0, 1, 2 }) {
			const std::vector<uint8_t> block = compress(level, in);
			ASSERT_LE(block.size(), std::max<size_t>(66, size + size * 6 / 100));
			EXPECT_EQ(decompress(block, size), in) << "size " << size << " level " << level;
		}
	}
}

TEST(FastLZ, LevelTwoEncodesARunAsDistanceOneMatch) {
	const std::vector<uint8_t> in(100000, 0x55);
	const std::vector<uint8_t> block = compress(0, in);
	ASSERT_GE(block.size(), 3u);
	EXPECT_GE(block[0], 32);
	EXPECT_LE(block[0], 63);
	// Two literals, then a long match whose distance byte is 0 (distance 1).
	EXPECT_EQ(block[0] & 31, 1);
	EXPECT_EQ(block[3] >> 5, 7);
	EXPECT_LT(block.size(), 1000u);
	EXPECT_EQ(decompress(block, in.size()), in);
}

TEST(FastLZ, LevelOneSplitsLongMatchesInto262BytePieces) {
	const std::vector<uint8_t> in(70000, 0xAA);
	const std::vector<uint8_t> block = compress(1, in);
	ASSERT_GE(block.size(), 6u);
	EXPECT_EQ(block[0], 1); // Two literals, level 1.
	EXPECT_EQ(block[3] >> 5, 7);
	EXPECT_EQ(block[4], 253);
	EXPECT_EQ(decompress(block, in.size()), in);
}

TEST(FastLZ, MalformedBlocksDecodeToZeroWithoutOverrun) {
	uint8_t out[64];
	struct Case {
		const char *what;
		std::vector<uint8_t> block;
		int maxout;
	};
	const Case cases[] = {
		{ "level bits above 2", { 64, 1 }, 64 },
		{ "literal run past the input", { 5, 1, 2 }, 64 },
		{ "literal run past the output", { 3, 1, 2, 3, 4 }, 3 },
		{ "match before the start of the output", { 0, 9, (1 << 5) | 0, 5 }, 64 },
		{ "match past the output", { 1, 9, 9, (6 << 5) | 0, 0 }, 6 },
		{ "match without its distance byte (level 2)", { 32, 9, (1 << 5) }, 64 },
		{ "far match without its distance bytes", { 32 | 1, 9, 9, (1 << 5) | 31, 255, 0 }, 64 },
		{ "long match without its length byte (level 2)", { 32, 9, (7 << 5) }, 64 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(fastlz_decompress(c.block.data(), int(c.block.size()), out, c.maxout), 0) << c.what;
	}
	// A match at distance 1 right after one literal repeats it (overlap).
	const std::vector<uint8_t> run = { 0, 7, (2 << 5) | 0, 0 };
	EXPECT_EQ(decompress(run, 16), (std::vector<uint8_t>{ 7, 7, 7, 7, 7 }));
}

TEST(FastLZ, LevelTwoReachesFarDistances) {
	// 1000 random bytes, a 70000-byte run (runs leave the position table
	// alone), then the random bytes again: only a far match (distance above
	// 8191) avoids storing them twice.
	std::mt19937 rng{ 7 };
	std::vector<uint8_t> random(1000);
	for (uint8_t &b : random) {
		b = uint8_t(rng());
	}
	std::vector<uint8_t> in = random;
	in.insert(in.end(), 70000, 0);
	in.insert(in.end(), random.begin(), random.end());
	in.insert(in.end(), 20, 1);

	const std::vector<uint8_t> block = compress(2, in);
	EXPECT_LT(block.size(), 1500u);
	EXPECT_EQ(decompress(block, in.size()), in);
}
