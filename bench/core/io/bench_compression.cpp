// The compression layer against direct calls of the codec libraries, on the
// same 1 MiB of mixed data (text-like phrases, runs and noise) per mode.
// Engine rows come first ("BM_Compress/Engine/deflate"), the raw library call
// after them ("BM_Compress/raw/deflate"), so the ratio shows the wrapper's
// cost. Brotli is decode-only here and has no encoder in the build: it
// decodes a fixed 50400-byte stream instead.
#include "core/io/compression.h"
#include "thirdparty/misc/fastlz.h"
#include "bench/core/io/bench_mixed_data.h"

#include <benchmark/benchmark.h>

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t DATA_SIZE = 1 << 20;

const std::vector<uint8_t> &mixed_data() {
	static const std::vector<uint8_t> data = make_mixed_data(DATA_SIZE, 2024);
	return data;
}

// "engine data " 4200 times, by the reference Brotli encoder.
const std::vector<uint8_t> BROTLI_STREAM = { 0x1b, 0xdf, 0xc4, 0x00, 0x24, 0x40, 0x92, 0x90, 0x45, 0x1e, 0xcb, 0x65, 0x3b, 0x25, 0xf6, 0xb3, 0xec, 0xc8, 0x0b, 0x00 };
constexpr size_t BROTLI_PLAIN_SIZE = 50400;

const char *mode_name(Compression::Mode p_mode) {
	switch (p_mode) {
		case Compression::MODE_FASTLZ:
			return "fastlz";
		case Compression::MODE_DEFLATE:
			return "deflate";
		case Compression::MODE_ZSTD:
			return "zstd";
		case Compression::MODE_GZIP:
			return "gzip";
		default:
			return "brotli";
	}
}

std::vector<uint8_t> engine_compressed(Compression::Mode p_mode) {
	const std::vector<uint8_t> &in = mixed_data();
	std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(int64_t(in.size()), p_mode)));
	out.resize(size_t(Compression::compress(out.data(), in.data(), int64_t(in.size()), p_mode)));
	return out;
}

// One zlib deflate stream as the engine sets it up (level -1, memory level 8).
size_t raw_deflate(uint8_t *p_dst, size_t p_cap, const uint8_t *p_src, size_t p_size, int p_window_bits) {
	z_stream strm = {};
	deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, p_window_bits, 8, Z_DEFAULT_STRATEGY);
	strm.next_in = const_cast<Bytef *>(p_src);
	strm.avail_in = uInt(p_size);
	strm.next_out = p_dst;
	strm.avail_out = uInt(p_cap);
	deflate(&strm, Z_FINISH);
	const size_t n = strm.total_out;
	deflateEnd(&strm);
	return n;
}

size_t raw_inflate(uint8_t *p_dst, size_t p_cap, const uint8_t *p_src, size_t p_size, int p_window_bits) {
	z_stream strm = {};
	inflateInit2(&strm, p_window_bits);
	strm.next_in = const_cast<Bytef *>(p_src);
	strm.avail_in = uInt(p_size);
	strm.next_out = p_dst;
	strm.avail_out = uInt(p_cap);
	inflate(&strm, Z_FINISH);
	const size_t n = strm.total_out;
	inflateEnd(&strm);
	return n;
}

void BM_Compress_Engine(benchmark::State &state, Compression::Mode p_mode) {
	const std::vector<uint8_t> &in = mixed_data();
	std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(int64_t(in.size()), p_mode)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::compress(out.data(), in.data(), int64_t(in.size()), p_mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_Compress_Raw(benchmark::State &state, Compression::Mode p_mode) {
	const std::vector<uint8_t> &in = mixed_data();
	std::vector<uint8_t> out(std::max<size_t>(ZSTD_compressBound(in.size()), in.size() + in.size() / 10 + 1024));
	for (auto _ : state) {
		size_t n = 0;
		switch (p_mode) {
			case Compression::MODE_FASTLZ:
				n = size_t(fastlz_compress(in.data(), int(in.size()), out.data()));
				break;
			case Compression::MODE_DEFLATE:
				n = raw_deflate(out.data(), out.size(), in.data(), in.size(), 15);
				break;
			case Compression::MODE_GZIP:
				n = raw_deflate(out.data(), out.size(), in.data(), in.size(), 31);
				break;
			default:
				n = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3);
				break;
		}
		benchmark::DoNotOptimize(n);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_Decompress_Engine(benchmark::State &state, Compression::Mode p_mode) {
	const bool brotli = p_mode == Compression::MODE_BROTLI;
	const std::vector<uint8_t> packed = brotli ? BROTLI_STREAM : engine_compressed(p_mode);
	const size_t plain = brotli ? BROTLI_PLAIN_SIZE : DATA_SIZE;
	std::vector<uint8_t> out(plain);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress(out.data(), int64_t(plain), packed.data(), int64_t(packed.size()), p_mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain));
}

void BM_Decompress_Raw(benchmark::State &state, Compression::Mode p_mode) {
	const bool brotli = p_mode == Compression::MODE_BROTLI;
	const std::vector<uint8_t> packed = brotli ? BROTLI_STREAM : engine_compressed(p_mode);
	const size_t plain = brotli ? BROTLI_PLAIN_SIZE : DATA_SIZE;
	std::vector<uint8_t> out(plain);
	for (auto _ : state) {
		size_t n = 0;
		switch (p_mode) {
			case Compression::MODE_FASTLZ:
				n = size_t(fastlz_decompress(packed.data(), int(packed.size()), out.data(), int(plain)));
				break;
			case Compression::MODE_DEFLATE:
				n = raw_inflate(out.data(), plain, packed.data(), packed.size(), 15);
				break;
			case Compression::MODE_GZIP:
				n = raw_inflate(out.data(), plain, packed.data(), packed.size(), 31);
				break;
			case Compression::MODE_ZSTD:
				n = ZSTD_decompress(out.data(), plain, packed.data(), packed.size());
				break;
			default: {
				n = plain;
				BrotliDecoderDecompress(packed.size(), packed.data(), &n, out.data());
			} break;
		}
		benchmark::DoNotOptimize(n);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain));
}

// The growing, size-limited form against a one-shot inflate into a buffer of
// the known size.
void BM_DecompressDynamic_Engine(benchmark::State &state, Compression::Mode p_mode) {
	const std::vector<uint8_t> packed = engine_compressed(p_mode);
	Vector<uint8_t> out;
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress_dynamic(&out, int64_t(DATA_SIZE), packed.data(), int64_t(packed.size()), p_mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

void BM_DecompressDynamic_Raw(benchmark::State &state, Compression::Mode p_mode) {
	const std::vector<uint8_t> packed = engine_compressed(p_mode);
	for (auto _ : state) {
		std::vector<uint8_t> out(DATA_SIZE);
		benchmark::DoNotOptimize(raw_inflate(out.data(), DATA_SIZE, packed.data(), packed.size(), p_mode == Compression::MODE_GZIP ? 31 : 15));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

const int registered = [] {
	const Compression::Mode compressing[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	for (Compression::Mode m : compressing) {
		const std::string name = mode_name(m);
		benchmark::RegisterBenchmark(("BM_Compress/Engine/" + name).c_str(), BM_Compress_Engine, m)->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("BM_Compress/raw/" + name).c_str(), BM_Compress_Raw, m)->Unit(benchmark::kMicrosecond);
	}
	const Compression::Mode decoding[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI };
	for (Compression::Mode m : decoding) {
		const std::string name = mode_name(m);
		benchmark::RegisterBenchmark(("BM_Decompress/Engine/" + name).c_str(), BM_Decompress_Engine, m)->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("BM_Decompress/raw/" + name).c_str(), BM_Decompress_Raw, m)->Unit(benchmark::kMicrosecond);
	}
	for (Compression::Mode m : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		const std::string name = mode_name(m);
		benchmark::RegisterBenchmark(("BM_DecompressDynamic/Engine/" + name).c_str(), BM_DecompressDynamic_Engine, m)->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("BM_DecompressDynamic/raw/" + name).c_str(), BM_DecompressDynamic_Raw, m)->Unit(benchmark::kMicrosecond);
	}
	return 0;
}();

} // namespace
