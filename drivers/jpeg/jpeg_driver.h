// JPEG codec over libturbojpeg: decoding from memory to L8 or RGB8, encoding
// level 0 of any image at a quality in [0, 1]. install_jpeg_hooks() sets the
// Image hooks that load and save JPEG; stateless, any thread.
#pragma once

#include "core/io/image.h"

namespace JPEGDriver {

Ref<Image> load_mem_jpg(const uint8_t *p_data, int p_size);
// Empty on failure.
Vector<uint8_t> save_jpg_to_buffer(const Ref<Image> &p_image, float p_quality);
Error save_jpg(const String &p_path, const Ref<Image> &p_image, float p_quality);

void install_jpeg_hooks();

} // namespace JPEGDriver
