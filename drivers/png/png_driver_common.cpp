#include "drivers/png/png_driver_common.h"

#include "core/error_reporting/error_macros.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

namespace {

// Prints libpng's own message as a warning when the last call failed;
// warnings without an error stay quiet. Whether to fail is the caller's.
bool check_error(const png_image &p_image) {
	const png_uint_32 failed = p_image.warning_or_error & PNG_IMAGE_ERROR;
	if (failed) {
		WARN_PRINT(p_image.message);
	}
	return failed != 0;
}

} // namespace

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;

	bool success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	// Palette, BGR, linear and alpha-first variants all arrive as plain
	// gray, gray+alpha, RGB or RGBA at 8 bits.
	png_img.format &= ~(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST);
	Image::Format dest_format;
	switch (png_img.format) {
		case PNG_FORMAT_GRAY:
			dest_format = Image::FORMAT_L8;
			break;
		case PNG_FORMAT_GA:
			dest_format = Image::FORMAT_LA8;
			break;
		case PNG_FORMAT_RGB:
			dest_format = Image::FORMAT_RGB8;
			break;
		case PNG_FORMAT_RGBA:
			dest_format = Image::FORMAT_RGBA8;
			break;
		default:
			png_image_free(&png_img);
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
	}
	// Checked before allocating: the dimensions come from the file.
	if (png_img.width == 0 || png_img.height == 0 || png_img.width > uint32_t(Image::MAX_WIDTH) || png_img.height > uint32_t(Image::MAX_HEIGHT) || uint64_t(png_img.width) * png_img.height > uint64_t(Image::MAX_PIXELS)) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "PNG dimensions are out of range.");
	}
	if (!p_force_linear) {
		// 16-bit files without gamma information are sRGB-encoded: scale
		// them to 8 bits instead of converting from linear light.
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}

	const png_uint_32 stride = PNG_IMAGE_ROW_STRIDE(png_img);
	Vector<uint8_t> buffer;
	const Error err = buffer.resize(int64_t(PNG_IMAGE_BUFFER_SIZE(png_img, stride)));
	if (err) {
		png_image_free(&png_img);
		return err;
	}
	success = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), int32_t(stride), nullptr);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	p_image->initialize_data(int(png_img.width), int(png_img.height), false, dest_format, buffer);
	return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), ERR_INVALID_PARAMETER);
	// The caller's image is never changed: work on a copy-on-write duplicate.
	Ref<Image> source_image = p_image->duplicate();
	ERR_FAIL_COND_V(source_image.is_null(), FAILED);
	if (source_image->is_compressed()) {
		source_image->decompress();
	}
	ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);

	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;
	png_img.width = uint32_t(source_image->get_width());
	png_img.height = uint32_t(source_image->get_height());
	switch (source_image->get_format()) {
		case Image::FORMAT_L8:
			png_img.format = PNG_FORMAT_GRAY;
			break;
		case Image::FORMAT_LA8:
			png_img.format = PNG_FORMAT_GA;
			break;
		case Image::FORMAT_RGB8:
			png_img.format = PNG_FORMAT_RGB;
			break;
		case Image::FORMAT_RGBA8:
			png_img.format = PNG_FORMAT_RGBA;
			break;
		default:
			// Every format with an alpha channel keeps it.
			if (Image::get_format_component_mask(source_image->get_format()) & 8) {
				source_image->convert(Image::FORMAT_RGBA8);
				png_img.format = PNG_FORMAT_RGBA;
			} else {
				source_image->convert(Image::FORMAT_RGB8);
				png_img.format = PNG_FORMAT_RGB;
			}
	}
	const Vector<uint8_t> image_data = source_image->get_data();
	const uint8_t *reader = image_data.ptr();

	const int64_t offset = p_buffer.size();
	size_t png_size_estimate = PNG_IMAGE_PNG_SIZE_MAX(png_img);
	Error err = p_buffer.resize(offset + int64_t(png_size_estimate));
	ERR_FAIL_COND_V(err, err);

	png_alloc_size_t compressed_size = png_size_estimate;
	bool success = png_image_write_to_memory(&png_img, p_buffer.ptrw() + offset, &compressed_size, 0, reader, 0, nullptr);
	check_error(png_img);
	if (!success) {
		// libpng may ask for more than its own estimate: write once more.
		if (compressed_size <= png_size_estimate) {
			p_buffer.resize(offset);
			ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);
		}
		err = p_buffer.resize(offset + int64_t(compressed_size));
		ERR_FAIL_COND_V(err, err);
		success = png_image_write_to_memory(&png_img, p_buffer.ptrw() + offset, &compressed_size, 0, reader, 0, nullptr);
		check_error(png_img);
		if (!success) {
			p_buffer.resize(offset);
			ERR_FAIL_COND_V(!success, FAILED);
		}
	}
	err = p_buffer.resize(offset + int64_t(compressed_size));
	ERR_FAIL_COND_V(err, err);
	return OK;
}

} // namespace PNGDriverCommon
