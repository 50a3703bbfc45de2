// PNG images from outside: decoded into an Image, plain and forced linear.
#include "fuzz/fuzz_support.h"

#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	if (p_size == 0) {
		return 0;
	}
	Ref<Image> image;
	image.instantiate();
	PNGDriverCommon::png_to_image(p_data + 1, p_size - 1, p_data[0] & 1, image);
	return 0;
}
