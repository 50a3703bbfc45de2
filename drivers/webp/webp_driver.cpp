#include "drivers/webp/webp_driver.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"
#include "drivers/image_file_writer.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>

namespace WebPDriver {

Ref<Image> load_mem_webp(const uint8_t *p_data, int p_size) {
	ERR_FAIL_COND_V(p_data == nullptr || p_size <= 0, Ref<Image>());
	WebPBitstreamFeatures features;
	ERR_FAIL_COND_V_MSG(WebPGetFeatures(p_data, size_t(p_size), &features) != VP8_STATUS_OK, Ref<Image>(), "Invalid WebP data.");
	// The header's sizes are checked before anything is allocated for them.
	ERR_FAIL_COND_V(features.width <= 0 || features.height <= 0, Ref<Image>());
	ERR_FAIL_COND_V(int64_t(features.width) * features.height > Image::MAX_PIXELS, Ref<Image>());

	const bool alpha = features.has_alpha;
	const int channels = alpha ? 4 : 3;
	const int64_t stride = int64_t(features.width) * channels;
	Vector<uint8_t> data;
	ERR_FAIL_COND_V(data.resize(stride * features.height) != OK, Ref<Image>());
	uint8_t *w = data.ptrw();
	const uint8_t *decoded = alpha
			? WebPDecodeRGBAInto(p_data, size_t(p_size), w, size_t(data.size()), int(stride))
			: WebPDecodeRGBInto(p_data, size_t(p_size), w, size_t(data.size()), int(stride));
	ERR_FAIL_NULL_V_MSG(decoded, Ref<Image>(), "Failed decoding WebP image.");
	return Image::create_from_data(features.width, features.height, false, alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8, data);
}

Vector<uint8_t> save_webp_to_buffer(const Ref<Image> &p_image, bool p_lossy, float p_quality) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	ERR_FAIL_COND_V(p_image->get_width() > WEBP_MAX_DIMENSION || p_image->get_height() > WEBP_MAX_DIMENSION, Vector<uint8_t>());
	Ref<Image> source = p_image;
	if (source->is_compressed()) {
		source = source->duplicate();
		ERR_FAIL_COND_V(source->decompress() != OK, Vector<uint8_t>());
	}
	// Alpha is judged on 8-bit pixels, so float and packed formats keep it.
	if (source->get_format() != Image::FORMAT_RGB8 && source->get_format() != Image::FORMAT_RGBA8) {
		source = source->duplicate();
		source->convert(Image::FORMAT_RGBA8);
	}
	const bool alpha = source->get_format() == Image::FORMAT_RGBA8 && source->detect_alpha() != Image::ALPHA_NONE;
	const Image::Format target = alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8;
	if (source->get_format() != target) {
		source = source->duplicate();
		source->convert(target);
	}
	ERR_FAIL_COND_V(source->get_format() != target, Vector<uint8_t>());

	const int width = source->get_width();
	const int height = source->get_height();
	const int stride = width * (alpha ? 4 : 3);
	const float quality = CLAMP(p_quality, 0.0f, 1.0f) * 100.0f;
	uint8_t *out = nullptr;
	size_t out_size = 0;
	if (p_lossy) {
		out_size = alpha ? WebPEncodeRGBA(source->ptr(), width, height, stride, quality, &out) : WebPEncodeRGB(source->ptr(), width, height, stride, quality, &out);
	} else {
		out_size = alpha ? WebPEncodeLosslessRGBA(source->ptr(), width, height, stride, &out) : WebPEncodeLosslessRGB(source->ptr(), width, height, stride, &out);
	}
	Vector<uint8_t> result;
	if (out_size > 0 && result.resize(int64_t(out_size)) == OK) {
		memcpy(result.ptrw(), out, out_size);
	}
	WebPFree(out);
	ERR_FAIL_COND_V_MSG(out_size == 0, Vector<uint8_t>(), "WebP encoding failed.");
	return result;
}

Error save_webp(const String &p_path, const Ref<Image> &p_image, bool p_lossy, float p_quality) {
	return write_image_file(p_path, save_webp_to_buffer(p_image, p_lossy, p_quality), "WebP");
}

void install_webp_hooks() {
	Image::_webp_mem_loader_func = load_mem_webp;
	Image::webp_buffer_saver = save_webp_to_buffer;
	Image::webp_file_saver = save_webp;
}

} // namespace WebPDriver
