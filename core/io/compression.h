// Compression: the engine's one entry point for compressing and
// decompressing byte buffers, in five modes: FastLZ (our own LZ77 codec),
// Deflate and GZip (zlib), Zstandard, and Brotli (decompression only).
//
// Static members only. Every function may be called from any thread; the only
// shared mutable state is one Zstandard decompression context, used and
// replaced under a mutex, so Zstandard decompressions are serialised. The
// settings below are written at start-up only (project settings copy them in)
// and read on every call.
//
// Bounds: `decompress` never writes more than its destination maximum, and
// `decompress_dynamic` stops at its maximum output size (a negative maximum
// means no limit; the output then still grows only while the stream produces
// bytes). FastLZ, Deflate and GZip refuse sizes above 2147483647 bytes.
//
// Costs: one codec state per call (Zstandard decompression reuses its cached
// context); dynamic decompression grows its output in gzip_chunk steps.
#pragma once

#include "core/templates/vector.h"

#include <cstdint>

class Compression {
public:
	static int zlib_level;
	static int gzip_level;
	static int zstd_level;
	static bool zstd_long_distance_matching;
	static int zstd_window_log_size;
	static int gzip_chunk;

	enum Mode : int32_t {
		MODE_FASTLZ = 0,
		MODE_DEFLATE = 1,
		MODE_ZSTD = 2,
		MODE_GZIP = 3,
		MODE_BROTLI = 4,
	};

	// Bytes written, or -1 after a report. `p_dst` must have room for
	// get_max_compressed_buffer_size(p_src_size, p_mode) bytes.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Worst-case compressed size, or -1 after a report.
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Bytes produced (at most p_dst_max_size), or -1 after a report. FastLZ
	// gives 0 for a malformed block.
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Deflate, GZip and Brotli only. 0 with the vector sized to the output;
	// otherwise a zlib-style code (-1 wrong mode or set-up failure, -3 bad
	// data or size, -4 out of memory, -5 over the maximum or truncated input)
	// with the vector empty.
	static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
