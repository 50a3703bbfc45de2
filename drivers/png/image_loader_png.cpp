#include "drivers/png/image_loader_png.h"

#include "core/error_reporting/error_macros.h"
#include "drivers/png/png_driver_common.h"

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags, float p_scale) {
	(void)p_scale;
	ERR_FAIL_COND_V(p_fileaccess.is_null(), ERR_INVALID_PARAMETER);
	// The loader reads from the current position to the end of the file.
	const uint64_t length = p_fileaccess->get_length();
	const uint64_t position = MIN(p_fileaccess->get_position(), length);
	const uint64_t size = length - position;
	Vector<uint8_t> file_buffer;
	const Error err = file_buffer.resize(int64_t(size));
	if (err) {
		return err;
	}
	const uint64_t read = size ? p_fileaccess->get_buffer(file_buffer.ptrw(), size) : 0;
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), size_t(read), p_flags & FLAG_FORCE_LINEAR, p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_png == nullptr || p_size <= 0, Ref<Image>());
	Ref<Image> img;
	img.instantiate();
	const Error err = PNGDriverCommon::png_to_image(p_png, size_t(p_size), false, img);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ', Ref<Image>());
	return load_mem_png(p_png + 4, p_size - 4);
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_data.size() > INT32_MAX, Ref<Image>());
	return unpack_mem_png(p_data.ptr(), int(p_data.size()));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;
	if (out_buffer.resize(4) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	memcpy(out_buffer.ptrw(), "PNG ", 4);
	if (PNGDriverCommon::image_to_png(p_image, out_buffer) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::_png_mem_loader_func = load_mem_png;
	Image::_png_lossless_unpack_func = unpack_mem_png;
	Image::png_lossless_unpacker = lossless_unpack_png;
	Image::png_lossless_packer = lossless_pack_png;
}
