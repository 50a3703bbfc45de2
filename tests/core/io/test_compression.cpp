#include "core/io/compression.h"
#include "core/os/memory.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> sample(size_t p_size) {
	std::mt19937 rng{ uint32_t(p_size) };
	std::vector<uint8_t> data(p_size);
	for (size_t i = 0; i < p_size; i++) {
		// Compressible: short repeating phrases with some noise.
		data[i] = (rng() % 4 == 0) ? uint8_t(rng()) : uint8_t("engine data "[i % 12]);
	}
	return data;
}

std::vector<uint8_t> compress(const std::vector<uint8_t> &p_in, Compression::Mode p_mode) {
	const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(p_in.size()), p_mode);
	std::vector<uint8_t> out(size_t(std::max<int64_t>(bound, 0)));
	const int64_t n = Compression::compress(out.data(), p_in.data(), int64_t(p_in.size()), p_mode);
	out.resize(size_t(std::max<int64_t>(n, 0)));
	return out;
}

// "engine data " 4200 times (50400 bytes, several growth steps of the
// dynamic decoder), as made by the reference Brotli encoder at quality 9.
const std::vector<uint8_t> BROTLI_STREAM = { 0x1b, 0xdf, 0xc4, 0x00, 0x24, 0x40, 0x92, 0x90, 0x45, 0x1e, 0xcb, 0x65, 0x3b, 0x25, 0xf6, 0xb3, 0xec, 0xc8, 0x0b, 0x00 };

std::vector<uint8_t> brotli_plain() {
	std::vector<uint8_t> out;
	for (int i = 0; i < 4200; i++) {
		for (const char *c = "engine data "; *c; c++) {
			out.push_back(uint8_t(*c));
		}
	}
	return out;
}

std::vector<uint8_t> to_std(const Vector<uint8_t> &p_v) {
	return std::vector<uint8_t>(p_v.ptr(), p_v.ptr() + p_v.size());
}

} // namespace

TEST(Compression, RoundTripsInEveryCompressingMode) {
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
		for (size_t size : { size_t(1), size_t(15), size_t(16), size_t(1000), size_t(200000) }) {
			const std::vector<uint8_t> in = sample(size);
			const std::vector<uint8_t> packed = compress(in, mode);
			ASSERT_FALSE(packed.empty()) << mode;
			std::vector<uint8_t> out(size);
			EXPECT_EQ(Compression::decompress(out.data(), int64_t(size), packed.data(), int64_t(packed.size()), mode), int64_t(size)) << mode << " " << size;
			EXPECT_EQ(out, in) << mode << " " << size;
		}
	}
}

TEST(Compression, WrappersAndBounds) {
	const std::vector<uint8_t> in = sample(100);
	EXPECT_EQ(compress(in, Compression::MODE_GZIP)[0], 0x1f);
	EXPECT_EQ(compress(in, Compression::MODE_GZIP)[1], 0x8b);
	const std::vector<uint8_t> deflate = compress(in, Compression::MODE_DEFLATE);
	EXPECT_EQ(deflate[0] & 0x0f, 8); // zlib header: method deflate
	EXPECT_EQ(((deflate[0] << 8) | deflate[1]) % 31, 0);

	struct Bound {
		int64_t size;
		int64_t expected;
	};
	for (const Bound &b : { Bound{ 0, 66 }, Bound{ 63, 66 }, Bound{ 64, 67 }, Bound{ 100, 106 } }) {
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(b.size, Compression::MODE_FASTLZ), b.expected) << b.size;
	}
}

TEST(Compression, FastLZPadsShortBlocks) {
	const uint8_t five[5] = { 1, 2, 3, 4, 5 };
	uint8_t packed[66];
	const int64_t n = Compression::compress(packed, five, 5, Compression::MODE_FASTLZ);
	ASSERT_GT(n, 0);
	uint8_t expanded[16];
	EXPECT_EQ(Compression::decompress(expanded, 16, packed, n, Compression::MODE_FASTLZ), 16); // 5 bytes and 11 zeros
	EXPECT_EQ(expanded[4], 5);
	EXPECT_EQ(expanded[15], 0);

	uint8_t out[5] = {};
	EXPECT_EQ(Compression::decompress(out, 5, packed, n, Compression::MODE_FASTLZ), 5);
	EXPECT_EQ(memcmp(out, five, 5), 0);

	// A malformed block with a small maximum claims nothing.
	const uint8_t bad[2] = { 0xC0, 1 };
	EXPECT_EQ(Compression::decompress(out, 5, bad, 2, Compression::MODE_FASTLZ), 0);
}

TEST(Compression, RefusedModesAndSizes) {
	const uint8_t src[4] = { 1, 2, 3, 4 };
	uint8_t dst[128];
	{
		ErrorCapture errors;
		EXPECT_EQ(Compression::compress(dst, src, 4, Compression::MODE_BROTLI), -1);
		EXPECT_TRUE(errors.contains("Only brotli decompression is supported."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, Compression::Mode(5)), -1);
		EXPECT_EQ(Compression::decompress(dst, 128, src, 4, Compression::Mode(5)), -1);
		EXPECT_TRUE(errors.contains("Method/function failed. Returning: -1"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(int64_t(1) << 31, Compression::MODE_FASTLZ), -1);
		EXPECT_TRUE(errors.contains("Cannot compress a FastLZ/LZ77 file 2 GiB or larger."));
		EXPECT_EQ(Compression::decompress(dst, int64_t(1) << 31, src, 4, Compression::MODE_GZIP), -1);
		EXPECT_TRUE(errors.contains("Cannot decompress a Deflate or GZip file 2 GiB or larger."));
	}
	{
		// Data that is not a stream, and a stream that does not fit.
		ErrorCapture errors;
		EXPECT_EQ(Compression::decompress(dst, 128, src, 4, Compression::MODE_DEFLATE), -1);
		EXPECT_EQ(Compression::decompress(dst, 128, src, 4, Compression::MODE_ZSTD), -1);
		const std::vector<uint8_t> big = compress(sample(1000), Compression::MODE_DEFLATE);
		EXPECT_EQ(Compression::decompress(dst, 128, big.data(), int64_t(big.size()), Compression::MODE_DEFLATE), -1);
		EXPECT_TRUE(errors.contains("Condition \"err != 1\" is true. Returning: -1"));
	}
}

TEST(Compression, BrotliDecodes) {
	const std::vector<uint8_t> in = brotli_plain();
	const std::vector<uint8_t> &packed = BROTLI_STREAM;
	std::vector<uint8_t> out(in.size());
	EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI), int64_t(in.size()));
	EXPECT_EQ(out, in);

	Vector<uint8_t> dynamic;
	EXPECT_EQ(Compression::decompress_dynamic(&dynamic, -1, packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI), 0);
	EXPECT_EQ(to_std(dynamic), in);
	EXPECT_EQ(Compression::decompress_dynamic(&dynamic, 20000, packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI), -5);
	EXPECT_TRUE(dynamic.is_empty());

	// Too small a destination for the one-shot decoder.
	ErrorCapture errors;
	EXPECT_EQ(Compression::decompress(out.data(), 1000, packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI), -1);
	EXPECT_TRUE(errors.contains("Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1"));
}

TEST(Compression, DynamicDecompressionHonoursItsLimit) {
	const std::vector<uint8_t> in = sample(100000);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		const std::vector<uint8_t> packed = compress(in, mode);
		Vector<uint8_t> out;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), int64_t(packed.size()), mode), 0);
		EXPECT_EQ(to_std(out), in);

		// Exactly the size passes; one byte less does not, and leaves nothing.
		EXPECT_EQ(Compression::decompress_dynamic(&out, int64_t(in.size()), packed.data(), int64_t(packed.size()), mode), 0);
		EXPECT_EQ(Compression::decompress_dynamic(&out, 1000, packed.data(), int64_t(packed.size()), mode), -5);
		EXPECT_TRUE(out.is_empty());

		// Stray bytes after the stream are ignored.
		std::vector<uint8_t> stray = packed;
		stray.insert(stray.end(), { 1, 2, 3 });
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, stray.data(), int64_t(stray.size()), mode), 0);
		EXPECT_EQ(out.size(), int64_t(in.size()));
	}

	// A bomb-like input (a long run) stops at the maximum instead of growing.
	const std::vector<uint8_t> zeros(4 << 20, 0);
	const std::vector<uint8_t> bomb = compress(zeros, Compression::MODE_GZIP);
	Vector<uint8_t> out;
	EXPECT_EQ(Compression::decompress_dynamic(&out, 65536, bomb.data(), int64_t(bomb.size()), Compression::MODE_GZIP), -5);
	EXPECT_TRUE(out.is_empty());
}

TEST(Compression, DynamicDecompressionFailures) {
	const std::vector<uint8_t> in = sample(50000);
	const std::vector<uint8_t> gz = compress(in, Compression::MODE_GZIP);
	const std::vector<uint8_t> &br = BROTLI_STREAM;
	Vector<uint8_t> out;
	out.push_back(9);

	struct Case {
		const char *what;
		const std::vector<uint8_t> *data;
		size_t size;
		Compression::Mode mode;
		int expected;
		const char *report;
	};
	const Case cases[] = {
		{ "FastLZ is not supported", &gz, gz.size(), Compression::MODE_FASTLZ, -1, "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)" },
		{ "Zstandard is not supported", &gz, gz.size(), Compression::MODE_ZSTD, -1, "Returning: (-1)" },
		{ "empty source", &gz, 0, Compression::MODE_GZIP, -3, "Condition \"p_src_size <= 0\" is true. Returning: (-3)" },
		{ "truncated gzip", &gz, gz.size() / 2, Compression::MODE_GZIP, -5, nullptr },
		{ "gzip read as deflate", &gz, gz.size(), Compression::MODE_DEFLATE, -3, nullptr },
		{ "truncated brotli", &br, br.size() / 2, Compression::MODE_BROTLI, -3, nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, c.data->data(), int64_t(c.size), c.mode), c.expected) << c.what;
		EXPECT_TRUE(out.is_empty()) << c.what;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.what;
		}
		out.push_back(9);
	}
}

TEST(CompressionThreads, ZstandardContextFollowsItsSettings) {
	const std::vector<uint8_t> in = sample(100000);
	const std::vector<uint8_t> packed = compress(in, Compression::MODE_ZSTD);
	std::vector<uint8_t> out(in.size());
	EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), Compression::MODE_ZSTD), int64_t(in.size()));

	// A changed window setting makes a new context, which still decodes;
	// long-distance matching round-trips too.
	Compression::zstd_long_distance_matching = true;
	Compression::zstd_window_log_size = 20;
	const std::vector<uint8_t> ldm = compress(in, Compression::MODE_ZSTD);
	std::fill(out.begin(), out.end(), 0);
	EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), ldm.data(), int64_t(ldm.size()), Compression::MODE_ZSTD), int64_t(in.size()));
	EXPECT_EQ(out, in);
	Compression::zstd_long_distance_matching = false;
	Compression::zstd_window_log_size = 27;

	// Concurrent decompressions share the one context under its lock.
	std::vector<std::thread> threads;
	std::atomic<int> good{ 0 };
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			std::vector<uint8_t> local(in.size());
			for (int i = 0; i < 20; i++) {
				if (Compression::decompress(local.data(), int64_t(local.size()), packed.data(), int64_t(packed.size()), Compression::MODE_ZSTD) == int64_t(in.size()) && local == in) {
					good++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(good.load(), 80);
}

TEST(Compression, CodecsAllocateThroughTheEngine) {
	// Every codec's working memory shows in the engine's peak usage, and all
	// of it is given back (the one shared Zstandard decoder aside). The peak
	// only grows, so the codecs with the smaller working sets go first.
	const std::vector<uint8_t> in = sample(100000);
	for (Compression::Mode mode : { Compression::MODE_BROTLI, Compression::MODE_ZSTD, Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		const uint64_t before = Memory::get_mem_usage();
		const std::vector<uint8_t> packed = mode == Compression::MODE_BROTLI ? BROTLI_STREAM : compress(in, mode);
		std::vector<uint8_t> out(mode == Compression::MODE_BROTLI ? brotli_plain().size() : in.size());
		ASSERT_GT(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), mode), 0) << mode;
		EXPECT_GT(Memory::get_mem_max_usage(), before + 1024) << mode;
		if (mode != Compression::MODE_ZSTD) {
			EXPECT_EQ(Memory::get_mem_usage(), before) << mode;
		}
	}
}
