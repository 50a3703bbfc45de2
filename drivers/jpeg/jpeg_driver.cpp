#include "drivers/jpeg/jpeg_driver.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"
#include "core/math/math_funcs.h"
#include "drivers/image_file_writer.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstring>

namespace JPEGDriver {

namespace {

// Owns a turbojpeg handle for one call.
struct TJHandle {
	tjhandle handle;
	explicit TJHandle(tjhandle p_handle) :
			handle(p_handle) {}
	~TJHandle() {
		if (handle) {
			tjDestroy(handle);
		}
	}
};

} // namespace

Ref<Image> load_mem_jpg(const uint8_t *p_data, int p_size) {
	ERR_FAIL_COND_V(p_data == nullptr || p_size <= 0, Ref<Image>());
	TJHandle tj(tjInitDecompress());
	ERR_FAIL_NULL_V(tj.handle, Ref<Image>());
	int width = 0;
	int height = 0;
	int subsampling = 0;
	int colorspace = 0;
	if (tjDecompressHeader3(tj.handle, p_data, (unsigned long)p_size, &width, &height, &subsampling, &colorspace) != 0) {
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Invalid JPEG data: %s", String(tjGetErrorStr2(tj.handle))));
	}
	// The header's sizes are checked before anything is allocated for them.
	ERR_FAIL_COND_V(width <= 0 || height <= 0, Ref<Image>());
	ERR_FAIL_COND_V(width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT, Ref<Image>());
	ERR_FAIL_COND_V(int64_t(width) * height > Image::MAX_PIXELS, Ref<Image>());

	const bool gray = colorspace == TJCS_GRAY;
	const int channels = gray ? 1 : 3;
	Vector<uint8_t> data;
	ERR_FAIL_COND_V(data.resize(int64_t(width) * height * channels) != OK, Ref<Image>());
	if (tjDecompress2(tj.handle, p_data, (unsigned long)p_size, data.ptrw(), width, 0, height, gray ? TJPF_GRAY : TJPF_RGB, TJFLAG_ACCURATEDCT) != 0) {
		// Warnings (such as a truncated tail) still give an image.
		ERR_FAIL_COND_V_MSG(tjGetErrorCode(tj.handle) != TJERR_WARNING, Ref<Image>(), vformat("Invalid JPEG data: %s", String(tjGetErrorStr2(tj.handle))));
	}
	return Image::create_from_data(width, height, false, gray ? Image::FORMAT_L8 : Image::FORMAT_RGB8, data);
}

Vector<uint8_t> save_jpg_to_buffer(const Ref<Image> &p_image, float p_quality) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	Ref<Image> source = p_image;
	if (source->is_compressed()) {
		source = source->duplicate();
		ERR_FAIL_COND_V(source->decompress() != OK, Vector<uint8_t>());
	}
	// JPEG has no alpha: everything is written from RGB8 or, for L8, gray.
	const bool gray = source->get_format() == Image::FORMAT_L8;
	if (!gray && source->get_format() != Image::FORMAT_RGB8) {
		source = source->duplicate();
		source->convert(Image::FORMAT_RGB8);
	}
	ERR_FAIL_COND_V(source->get_format() != (gray ? Image::FORMAT_L8 : Image::FORMAT_RGB8), Vector<uint8_t>());

	TJHandle tj(tjInitCompress());
	ERR_FAIL_NULL_V(tj.handle, Vector<uint8_t>());
	const int quality = CLAMP(int(std::lround(p_quality * 100.0f)), 1, 100);
	unsigned char *out = nullptr;
	unsigned long out_size = 0;
	const int status = tjCompress2(tj.handle, source->ptr(), source->get_width(), 0, source->get_height(), gray ? TJPF_GRAY : TJPF_RGB, &out, &out_size, gray ? TJSAMP_GRAY : TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
	Vector<uint8_t> result;
	if (status == 0 && result.resize(int64_t(out_size)) == OK) {
		memcpy(result.ptrw(), out, out_size);
	}
	tjFree(out);
	ERR_FAIL_COND_V_MSG(status != 0, Vector<uint8_t>(), vformat("JPEG encoding failed: %s", String(tjGetErrorStr2(tj.handle))));
	return result;
}

Error save_jpg(const String &p_path, const Ref<Image> &p_image, float p_quality) {
	return write_image_file(p_path, save_jpg_to_buffer(p_image, p_quality), "JPEG");
}

void install_jpeg_hooks() {
	Image::_jpg_mem_loader_func = load_mem_jpg;
	Image::jpg_buffer_saver = save_jpg_to_buffer;
	Image::jpg_file_saver = save_jpg;
}

} // namespace JPEGDriver
