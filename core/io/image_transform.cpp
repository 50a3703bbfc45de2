// Image geometric edits that move whole pixels: rotations, flips, cropping
// and level extraction. Rotations and flips work in place with one pixel of
// temporary storage (at most 16 bytes).
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_glue.h"

namespace {

constexpr int MAX_PIXEL_SIZE = 16;

inline void swap_pixels(uint8_t *p_data, int64_t p_a, int64_t p_b, int p_ps) {
	uint8_t tmp[MAX_PIXEL_SIZE];
	memcpy(tmp, p_data + p_a * p_ps, p_ps);
	memcpy(p_data + p_a * p_ps, p_data + p_b * p_ps, p_ps);
	memcpy(p_data + p_b * p_ps, tmp, p_ps);
}

} // namespace

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	const int64_t w = width;
	const int64_t h = height;
	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *d = data.ptrw();
	// The new image is h wide: new pixel i = (x, y) takes the old pixel
	// (y, h - 1 - x) clockwise or (w - 1 - y, x) counterclockwise.
	const auto source_of = [&](int64_t p_index) -> int64_t {
		const int64_t x = p_index % h;
		const int64_t y = p_index / h;
		return p_direction == CLOCKWISE ? (h - 1 - x) * w + y : x * w + (w - 1 - y);
	};
	// Permutation cycles, each started once at its smallest index; a bit per
	// pixel marks those already moved.
	const int64_t count = w * h;
	LocalVector<uint64_t> moved;
	moved.resize(uint32_t((count + 63) / 64));
	memset(moved.ptr(), 0, moved.size() * sizeof(uint64_t));
	uint8_t tmp[MAX_PIXEL_SIZE];
	for (int64_t start = 0; start < count; start++) {
		if (moved[uint32_t(start / 64)] & (uint64_t(1) << (start % 64))) {
			continue;
		}
		memcpy(tmp, d + start * ps, ps);
		int64_t cur = start;
		while (true) {
			moved[uint32_t(cur / 64)] |= uint64_t(1) << (cur % 64);
			const int64_t src = source_of(cur);
			if (src == start) {
				memcpy(d + cur * ps, tmp, ps);
				break;
			}
			memcpy(d + cur * ps, d + src * ps, ps);
			cur = src;
		}
	}
	width = int(h);
	height = int(w);
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *d = data.ptrw();
	const int64_t count = int64_t(width) * height;
	for (int64_t i = 0; i < count / 2; i++) {
		swap_pixels(d, i, count - 1 - i, ps);
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	if (!data.is_empty()) {
		const int ps = get_format_bytes_per_pixel(format);
		uint8_t *d = data.ptrw();
		for (int64_t y = 0; y < height; y++) {
			for (int64_t x = 0; x < width / 2; x++) {
				swap_pixels(d, y * width + x, y * width + width - 1 - x, ps);
			}
		}
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	if (!data.is_empty()) {
		const int ps = get_format_bytes_per_pixel(format);
		uint8_t *d = data.ptrw();
		for (int64_t y = 0; y < height / 2; y++) {
			for (int64_t x = 0; x < width; x++) {
				swap_pixels(d, y * width + x, (height - 1 - y) * width + x, ps);
			}
		}
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	ERR_FAIL_COND_MSG(int64_t(p_x) + p_width > MAX_WIDTH, vformat("End x position cannot be greater than %d.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(int64_t(p_y) + p_height > MAX_HEIGHT, vformat("End y position cannot be greater than %d.", MAX_HEIGHT));
	if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
		return;
	}
	Ref<Image> dst = create_empty(p_width, p_height, false, format);
	ERR_FAIL_COND(dst->is_empty());
	const int ps = get_format_bytes_per_pixel(format);
	const uint8_t *r = data.ptr();
	uint8_t *w = dst->data.ptrw();
	// Rows that overlap the current image, copied in one piece each.
	const int64_t copy_width = MAX(int64_t(0), MIN(int64_t(p_width), int64_t(width) - p_x));
	const int64_t copy_height = MAX(int64_t(0), MIN(int64_t(p_height), int64_t(height) - p_y));
	for (int64_t j = 0; j < copy_height && r; j++) {
		memcpy(w + j * p_width * ps, r + ((p_y + j) * width + p_x) * ps, copy_width * ps);
	}
	if (mipmaps) {
		dst->generate_mipmaps();
	}
	copy_internals_from(dst);
}

Ref<Image> Image::extract_mipmap(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, Ref<Image>());
	ERR_FAIL_COND_V(data.is_empty(), Ref<Image>());
	int64_t ofs, size;
	int w, h;
	get_mipmap_offset_size_and_dimensions(p_mipmap, ofs, size, w, h);
	Vector<uint8_t> level;
	ERR_FAIL_COND_V(level.resize(size) != OK, Ref<Image>());
	memcpy(level.ptrw(), data.ptr() + ofs, size);
	return create_from_data(w, h, false, format, level);
}
