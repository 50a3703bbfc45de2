#include "core/io/compression.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "thirdparty/misc/fastlz.h"

#include <brotli/decode.h>
#include <zlib.h>
// The advanced allocation entry points are exported by the shared library.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <climits>
#include <cstring>

int Compression::zlib_level = Z_DEFAULT_COMPRESSION;
int Compression::gzip_level = Z_DEFAULT_COMPRESSION;
int Compression::zstd_level = 3;
bool Compression::zstd_long_distance_matching = false;
int Compression::zstd_window_log_size = 27;
int Compression::gzip_chunk = 16384;

namespace {

// Blocks shorter than this are zero-padded on compression and decoded through
// a scratch block of this size, so no FastLZ block ever decodes to nothing.
constexpr int FASTLZ_MIN_BLOCK = 16;

// The one Zstandard decompression context of the process and the two
// settings it was made with.
Mutex zstd_mutex;
ZSTD_DCtx *zstd_dctx = nullptr;
bool zstd_dctx_long_distance_matching = false;
int zstd_dctx_window_log_size = 0;

voidpf zlib_alloc(voidpf, uInt p_items, uInt p_size) {
	const uint64_t bytes = uint64_t(p_items) * uint64_t(p_size);
	return Memory::alloc_static(size_t(bytes));
}

// The codecs allocate through the engine like everything else.
void *codec_alloc(void *, size_t p_size) {
	return Memory::alloc_static(p_size);
}

void codec_free(void *, void *p_address) {
	if (p_address) {
		Memory::free_static(p_address);
	}
}

constexpr ZSTD_customMem ZSTD_ENGINE_MEMORY = { codec_alloc, codec_free, nullptr };

BrotliDecoderState *new_brotli_decoder() {
	return BrotliDecoderCreateInstance(codec_alloc, codec_free, nullptr);
}

void init_zlib_stream(z_stream &r_strm) {
	memset(&r_strm, 0, sizeof(r_strm));
	r_strm.zalloc = zlib_alloc;
	r_strm.zfree = codec_free;
	r_strm.opaque = Z_NULL;
}

int window_bits(Compression::Mode p_mode) {
	// 15 + 16 asks zlib for the gzip wrapper instead of the zlib one.
	return p_mode == Compression::MODE_DEFLATE ? 15 : 15 + 16;
}

uInt clamp_uint(int64_t p_size) {
	return p_size > int64_t(UINT_MAX) ? UINT_MAX : uInt(p_size);
}

int decompress_dynamic_zlib(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Compression::Mode p_mode) {
	z_stream strm;
	init_zlib_stream(strm);
	int err = inflateInit2(&strm, window_bits(p_mode));
	ERR_FAIL_COND_V(err != Z_OK, -1);

	strm.next_in = const_cast<Bytef *>(p_src);
	strm.avail_in = clamp_uint(p_src_size);
	const int64_t chunk = Compression::gzip_chunk;
	p_dst_vect->clear();
	int64_t out_mark = 0;

	for (;;) {
		if (p_dst_vect->resize(out_mark + chunk) != OK) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_MEM_ERROR;
		}
		strm.next_out = p_dst_vect->ptrw() + out_mark;
		strm.avail_out = uInt(chunk);
		do {
			err = inflate(&strm, Z_SYNC_FLUSH);
			if (err == Z_NEED_DICT) {
				err = Z_DATA_ERROR;
			}
			switch (err) {
				case Z_DATA_ERROR:
				case Z_MEM_ERROR:
				case Z_STREAM_ERROR:
				case Z_BUF_ERROR:
					if (strm.msg) {
						ERR_PRINT(strm.msg);
					}
					inflateEnd(&strm);
					p_dst_vect->clear();
					return err;
				default:
					break;
			}
		} while (strm.avail_out > 0 && strm.avail_in > 0 && err != Z_STREAM_END);

		if (p_max_dst_size >= 0 && int64_t(strm.total_out) > p_max_dst_size) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
		out_mark += chunk;
		if (err == Z_STREAM_END) {
			const int64_t total = int64_t(strm.total_out);
			inflateEnd(&strm);
			p_dst_vect->resize(total);
			return Z_OK;
		}
	}
}

int decompress_dynamic_brotli(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size) {
	BrotliDecoderState *state = new_brotli_decoder();
	ERR_FAIL_NULL_V(state, Z_DATA_ERROR);

	const uint8_t *next_in = p_src;
	size_t avail_in = size_t(p_src_size);
	size_t avail_out = 0;
	size_t total_out = 0;
	const int64_t chunk = Compression::gzip_chunk;
	p_dst_vect->clear();

	for (;;) {
		const int64_t grown = p_dst_vect->size() + chunk;
		if (p_dst_vect->resize(grown) != OK) {
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_MEM_ERROR;
		}
		avail_out += size_t(chunk);
		// The vector may have moved: output resumes after what was written.
		uint8_t *next_out = p_dst_vect->ptrw() + total_out;
		const BrotliDecoderResult res = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, &total_out);

		if (res == BROTLI_DECODER_RESULT_ERROR) {
			ERR_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_DATA_ERROR;
		}
		if (p_max_dst_size >= 0 && int64_t(total_out) > p_max_dst_size) {
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
		if (res == BROTLI_DECODER_RESULT_SUCCESS) {
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->resize(int64_t(total_out));
			return Z_OK;
		}
		// All input was given and the decoder still wants more: the stream is
		// truncated. Growing the output further would never end it.
		if (res == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
			ERR_PRINT("Brotli stream ends before its last block.");
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_DATA_ERROR;
		}
	}
}

} // namespace

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. The FastLZ implementation counts sizes in signed 32-bit integers; use Zstandard for larger data.");
			if (p_src_size < FASTLZ_MIN_BLOCK) {
				uint8_t src[FASTLZ_MIN_BLOCK];
				memset(&src[p_src_size], 0, size_t(FASTLZ_MIN_BLOCK - p_src_size));
				if (p_src_size > 0) {
					memcpy(src, p_src, size_t(p_src_size));
				}
				return fastlz_compress(src, FASTLZ_MIN_BLOCK, p_dst);
			}
			return fastlz_compress(p_src, int(p_src_size), p_dst);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Both formats stop at 4 GiB and the zlib implementation counts sizes in signed 32-bit integers; use Zstandard for larger data.");
			const int level = p_mode == MODE_DEFLATE ? zlib_level : gzip_level;
			z_stream strm;
			init_zlib_stream(strm);
			const int err = deflateInit2(&strm, level, Z_DEFLATED, window_bits(p_mode), 8, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			strm.avail_in = uInt(p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(bound);
			strm.next_out = p_dst;
			deflate(&strm, Z_FINISH);
			const int64_t written = int64_t(bound) - int64_t(strm.avail_out);
			deflateEnd(&strm);
			return written;
		}
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx_advanced(ZSTD_ENGINE_MEMORY);
			ERR_FAIL_NULL_V(cctx, -1);
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			const size_t bound = ZSTD_compressBound(size_t(p_src_size));
			// compress2 honours the parameters set above (the level included).
			const size_t ret = ZSTD_compress2(cctx, p_dst, bound, p_src, size_t(p_src_size));
			ZSTD_freeCCtx(cctx);
			if (ZSTD_isError(ret)) {
				return -1;
			}
			return int64_t(ret);
		}
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		}
		default: {
			ERR_FAIL_V(-1);
		}
	}
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. The FastLZ implementation counts sizes in signed 32-bit integers; use Zstandard for larger data.");
			const int64_t ss = p_src_size + p_src_size * 6 / 100;
			return ss < 66 ? 66 : ss;
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Both formats stop at 4 GiB and the zlib implementation counts sizes in signed 32-bit integers; use Zstandard for larger data.");
			z_stream strm;
			init_zlib_stream(strm);
			const int err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits(p_mode), 8, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			deflateEnd(&strm);
			return int64_t(bound);
		}
		case MODE_ZSTD: {
			return int64_t(ZSTD_compressBound(size_t(p_src_size)));
		}
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		}
		default: {
			ERR_FAIL_V(-1);
		}
	}
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0 || p_dst_max_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. The FastLZ implementation counts sizes in signed 32-bit integers; use Zstandard for larger data.");
			const int src_size = p_src_size > INT_MAX ? INT_MAX : int(p_src_size);
			if (p_dst_max_size < FASTLZ_MIN_BLOCK) {
				// Counterpart of the zero padding of short blocks: decode the
				// whole padded block, keep its first bytes.
				uint8_t dst[FASTLZ_MIN_BLOCK];
				const int ret = fastlz_decompress(p_src, src_size, dst, FASTLZ_MIN_BLOCK);
				if (ret <= 0) {
					// Malformed: nothing was decoded, so nothing may be claimed.
					return 0;
				}
				const int64_t n = MIN<int64_t>(ret, p_dst_max_size);
				memcpy(p_dst, dst, size_t(n));
				return n;
			}
			return fastlz_decompress(p_src, src_size, p_dst, int(p_dst_max_size));
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, "Cannot decompress a Deflate or GZip file 2 GiB or larger. Both formats stop at 4 GiB and the zlib implementation counts sizes in signed 32-bit integers; use Zstandard for larger data.");
			z_stream strm;
			init_zlib_stream(strm);
			int err = inflateInit2(&strm, window_bits(p_mode));
			ERR_FAIL_COND_V(err != Z_OK, -1);
			strm.avail_in = clamp_uint(p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(p_dst_max_size);
			strm.next_out = p_dst;
			err = inflate(&strm, Z_FINISH);
			const int64_t total = int64_t(strm.total_out);
			inflateEnd(&strm);
			ERR_FAIL_COND_V(err != Z_STREAM_END, -1);
			return total;
		}
		case MODE_ZSTD: {
			MutexLock lock(zstd_mutex);
			if (!zstd_dctx || zstd_dctx_long_distance_matching != zstd_long_distance_matching || zstd_dctx_window_log_size != zstd_window_log_size) {
				if (zstd_dctx) {
					ZSTD_freeDCtx(zstd_dctx);
				}
				zstd_dctx = ZSTD_createDCtx_advanced(ZSTD_ENGINE_MEMORY);
				ERR_FAIL_NULL_V(zstd_dctx, -1);
				if (zstd_long_distance_matching) {
					ZSTD_DCtx_setParameter(zstd_dctx, ZSTD_d_windowLogMax, zstd_window_log_size);
				}
				zstd_dctx_long_distance_matching = zstd_long_distance_matching;
				zstd_dctx_window_log_size = zstd_window_log_size;
			}
			const size_t ret = ZSTD_decompressDCtx(zstd_dctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size));
			if (ZSTD_isError(ret)) {
				return -1;
			}
			return int64_t(ret);
		}
		case MODE_BROTLI: {
			// One pass over the whole input into the whole output: anything
			// but a finished stream (more input or more room wanted) fails.
			BrotliDecoderState *state = new_brotli_decoder();
			ERR_FAIL_NULL_V(state, -1);
			size_t avail_in = size_t(p_src_size);
			const uint8_t *next_in = p_src;
			size_t avail_out = size_t(p_dst_max_size);
			uint8_t *next_out = p_dst;
			size_t total_out = 0;
			const BrotliDecoderResult res = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, &total_out);
			BrotliDecoderDestroyInstance(state);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return int64_t(total_out);
		}
		default: {
			ERR_FAIL_V(-1);
		}
	}
}

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_NULL_V(p_dst_vect, Z_ERRNO);
	// Empty after any failure; filled only on success.
	p_dst_vect->clear();
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);
	if (p_mode == MODE_BROTLI) {
		return decompress_dynamic_brotli(p_dst_vect, p_max_dst_size, p_src, p_src_size);
	}
	ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO);
	return decompress_dynamic_zlib(p_dst_vect, p_max_dst_size, p_src, p_src_size, p_mode);
}
