#include "core/io/delta_encoding.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

#include <zstd.h>
#include <zstd_errors.h>

namespace {

constexpr uint8_t DELTA_MAGIC[4] = { 'V', 'X', 'D', 'L' };

// Reports a Zstandard failure of one step.
void report_zstd(const char *p_function, int p_line, const char *p_step, size_t p_result) {
	_err_print_error(p_function, __FILE__, p_line, "Condition \"ZSTD_isError(zstd_result)\" is true. Returning: FAILED",
			vformat("%s Zstandard reported error code %d: \"%s\".", p_step, int(ZSTD_getErrorCode(p_result)), ZSTD_getErrorName(p_result)));
}

#define DELTA_ZSTD_CHECK(m_result, m_step, m_cleanup)                \
	if (ZSTD_isError(m_result)) {                                    \
		report_zstd(FUNCTION_STR, __LINE__, m_step, m_result);        \
		m_cleanup;                                                   \
		return FAILED;                                               \
	}

} // namespace

Error DeltaEncoding::encode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_new_data, Vector<uint8_t> &r_delta, int p_compression_level) {
	size_t zstd_result = ZSTD_compressBound(p_new_data.size());
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Calculating compression bounds failed.", (void)0);
	const size_t bound = zstd_result;

	ERR_FAIL_COND_V(r_delta.resize(int64_t(bound) + DELTA_HEADER_SIZE) != OK, ERR_OUT_OF_MEMORY);
	uint8_t *out = r_delta.ptrw();
	memcpy(out, DELTA_MAGIC, 4);
	out[4] = DELTA_VERSION_NUMBER;

	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	ERR_FAIL_NULL_V(cctx, ERR_OUT_OF_MEMORY);

	zstd_result = ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, p_compression_level);
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Setting compression level failed.", ZSTD_freeCCtx(cctx));
	zstd_result = ZSTD_CCtx_setPledgedSrcSize(cctx, p_new_data.size());
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Setting pledged source size failed.", ZSTD_freeCCtx(cctx));
	zstd_result = ZSTD_CCtx_refPrefix(cctx, p_old_data.ptr(), p_old_data.size());
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Setting prefix dictionary failed.", ZSTD_freeCCtx(cctx));
	zstd_result = ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Setting content size flag failed.", ZSTD_freeCCtx(cctx));
	zstd_result = ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Setting checksum flag failed.", ZSTD_freeCCtx(cctx));
	zstd_result = ZSTD_compress2(cctx, out + DELTA_HEADER_SIZE, bound, p_new_data.ptr(), p_new_data.size());
	DELTA_ZSTD_CHECK(zstd_result, "Failed to encode delta. Compression failed.", ZSTD_freeCCtx(cctx));

	r_delta.resize(int64_t(zstd_result) + DELTA_HEADER_SIZE);
	ZSTD_freeCCtx(cctx);
	return OK;
}

Error DeltaEncoding::decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data) {
	r_new_data.clear();
	ERR_FAIL_COND_V_MSG(p_delta.size() < DELTA_HEADER_SIZE, ERR_INVALID_DATA, vformat("Failed to decode delta. File size (%d) is too small.", int64_t(p_delta.size())));
	ERR_FAIL_COND_V_MSG(memcmp(p_delta.ptr(), DELTA_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid.");
	const uint8_t version = p_delta[4];
	ERR_FAIL_COND_V_MSG(version != DELTA_VERSION_NUMBER, ERR_FILE_UNRECOGNIZED, vformat("Failed to decode delta. Expected version %d but found %d.", DELTA_VERSION_NUMBER, version));

	const uint8_t *frame = p_delta.ptr() + DELTA_HEADER_SIZE;
	const size_t frame_size = size_t(p_delta.size()) - DELTA_HEADER_SIZE;
	const unsigned long long content_size = ZSTD_getFrameContentSize(frame, frame_size);
	if (content_size == ZSTD_CONTENTSIZE_ERROR || content_size == ZSTD_CONTENTSIZE_UNKNOWN) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ZSTD_isError(zstd_result)\" is true. Returning: FAILED", "Failed to decode delta. Unable to find decompressed size.");
		return FAILED;
	}
	// The size comes from the patch: an allocation it cannot get is refused,
	// not attempted blindly.
	ERR_FAIL_COND_V_MSG(content_size > uint64_t(INT64_MAX) || r_new_data.resize(int64_t(content_size)) != OK, ERR_FILE_CORRUPT,
			vformat("Failed to decode delta. Decompressed size %d cannot be held.", int64_t(MIN(uint64_t(content_size), uint64_t(INT64_MAX)))));

	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	ERR_FAIL_NULL_V(dctx, ERR_OUT_OF_MEMORY);
	size_t zstd_result = ZSTD_DCtx_refPrefix(dctx, p_old_data.ptr(), p_old_data.size());
	DELTA_ZSTD_CHECK(zstd_result, "Failed to decode delta. Setting prefix dictionary failed.", ZSTD_freeDCtx(dctx); r_new_data.clear());
	zstd_result = ZSTD_decompressDCtx(dctx, r_new_data.ptrw(), size_t(r_new_data.size()), frame, frame_size);
	DELTA_ZSTD_CHECK(zstd_result, "Failed to decode delta. Decompression failed.", ZSTD_freeDCtx(dctx); r_new_data.clear());
	ZSTD_freeDCtx(dctx);
	if (zstd_result != (size_t)r_new_data.size()) {
		r_new_data.clear();
		ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	return OK;
}
