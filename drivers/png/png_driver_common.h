// PNG codec over libpng's simplified API (no setjmp crosses engine frames).
// Decoding gives L8, LA8, RGB8 or RGBA8 at 8 bits per channel from every PNG
// colour type and bit depth; encoding writes level 0 of any image, converting
// other formats to RGBA8 when they carry alpha and to RGB8 otherwise.
// Stateless: any thread, one image per call.
#pragma once

#include "core/io/image.h"

namespace PNGDriverCommon {

// Decodes the bytes into p_image. With p_force_linear, 16-bit samples without
// gamma information are taken as linear light and converted to sRGB.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);

// Appends the PNG file after whatever p_buffer already holds.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer);

} // namespace PNGDriverCommon
