// Portable compressed texture buffers (the "_data" property of a resource
// file) from outside: the header and every level are read, with the PNG and
// WebP decoders installed, into a texture of a recording rendering server.
#include "fuzz/fuzz_support.h"

#include "drivers/png/image_loader_png.h"
#include "drivers/webp/webp_driver.h"
#include "scene/resources/portable_compressed_texture.h"
#include "tests/support/rendering_server_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	// Made once and kept for the run: the decoders' hooks and the server.
	static ImageLoaderPNG *png_loader = nullptr;
	static RenderingServerRecorder *server = nullptr;
	if (!png_loader) {
		png_loader = memnew(ImageLoaderPNG);
		WebPDriver::install_webp_hooks();
		server = memnew(RenderingServerRecorder);
	}
	server->calls.clear();
	Ref<PortableCompressedTexture2D> texture;
	texture.instantiate();
	texture->_set_data(FuzzInput(p_data, p_size).rest_bytes());
	return 0;
}
