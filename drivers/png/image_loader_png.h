// The ".png" image format loader. Creating it installs the Image hooks that
// decode PNG bytes from memory and read and write the tagged lossless form
// used inside textures ("PNG " followed by a PNG file).
#pragma once

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
	VXCLASS(ImageLoaderPNG, ImageFormatLoader);

public:
	static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);
	// Null unless the bytes start with the tag "PNG ".
	static Ref<Image> unpack_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> lossless_unpack_png(const Vector<uint8_t> &p_data);
	// Empty on failure.
	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderPNG();
};
