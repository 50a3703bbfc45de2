#include "drivers/png/resource_saver_png.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/file_access.h"
#include "core/variant/variant_glue.h"
#include "drivers/png/png_driver_common.h"

namespace {

// Image textures are reached through their script interface (get_width,
// get_image), so this saver needs nothing from the scene layer.
bool is_image_texture(const Ref<Resource> &p_resource) {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

} // namespace

Error ResourceSaverPNG::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	(void)p_flags;
	ERR_FAIL_COND_V_MSG(!is_image_texture(p_resource), ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
	ERR_FAIL_COND_V_MSG(int(p_resource->call("get_width")) == 0, ERR_INVALID_PARAMETER, "Can't save empty texture as PNG.");
	const Ref<Image> img = p_resource->call("get_image");
	return save_image(p_path, img);
}

Error ResourceSaverPNG::save_image(const String &p_path, const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));
	file->store_buffer(buffer.ptr(), uint64_t(buffer.size()));
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	const Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
	return buffer;
}

bool ResourceSaverPNG::recognize(const Ref<Resource> &p_resource) const {
	return is_image_texture(p_resource);
}

void ResourceSaverPNG::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (is_image_texture(p_resource)) {
		p_extensions->push_back("png");
	}
}

ResourceSaverPNG::ResourceSaverPNG() {
	Image::png_file_saver = &save_image;
	Image::png_buffer_saver = &save_image_to_buffer;
}
