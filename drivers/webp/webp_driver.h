// WebP codec over libwebp: decoding from memory to RGB8 or RGBA8, encoding
// level 0 lossless or lossy (quality in [0, 1]). install_webp_hooks() sets
// the Image hooks that load and save WebP; stateless, any thread.
#pragma once

#include "core/io/image.h"

namespace WebPDriver {

Ref<Image> load_mem_webp(const uint8_t *p_data, int p_size);
// Empty on failure.
Vector<uint8_t> save_webp_to_buffer(const Ref<Image> &p_image, bool p_lossy, float p_quality);
Error save_webp(const String &p_path, const Ref<Image> &p_image, bool p_lossy, float p_quality);

void install_webp_hooks();

} // namespace WebPDriver
