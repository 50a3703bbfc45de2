// Imported texture files from outside: the same bytes are read as a 2D
// (.ctex), layered (.ccube) and 3D (.ctex3d) file, headers and image records,
// with the PNG and WebP decoders installed, as at run time.
#include "fuzz/fuzz_support.h"

#include "drivers/png/image_loader_png.h"
#include "drivers/webp/webp_driver.h"
#include "scene/resources/compressed_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	// Constructing the PNG loader installs its hooks; kept for the run.
	static ImageLoaderPNG *png_loader = nullptr;
	if (!png_loader) {
		png_loader = memnew(ImageLoaderPNG);
		WebPDriver::install_webp_hooks();
	}
	Vector<uint8_t> bytes = FuzzInput(p_data, p_size).rest_bytes();
	if (fuzz_memory_file(bytes).is_null()) {
		return 0;
	}
	int width = 0;
	int height = 0;
	int mipmap_limit = 0;
	bool request_3d = false;
	bool request_normal = false;
	bool request_roughness = false;
	Ref<Image> image;
	image.instantiate();
	CompressedTexture2D::load_data_from_file(fuzz_memory_file(bytes), width, height, image, request_3d, request_normal, request_roughness, mipmap_limit);

	Vector<Ref<Image>> layers;
	CompressedTextureLayered::load_data_from_file(fuzz_memory_file(bytes), TextureLayered::LAYERED_TYPE_CUBEMAP, layers, mipmap_limit);

	Vector<Ref<Image>> slices;
	Image::Format format = Image::FORMAT_L8;
	int depth = 0;
	bool mipmaps = false;
	CompressedTexture3D::load_data_from_file(fuzz_memory_file(bytes), slices, format, width, height, depth, mipmaps);
	return 0;
}
