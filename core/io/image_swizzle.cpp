// Byte swizzles of RGBA8 images, applied to every level.
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"

#include <utility>

template <typename F>
void Image::_swizzle_rgba8(F p_swizzle) {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t count = data.size() / 4;
	for (int64_t i = 0; i < count; i++) {
		p_swizzle(w + i * 4);
	}
}

void Image::convert_rg_to_ra_rgba8() {
	_swizzle_rgba8([](uint8_t *p_px) {
		p_px[3] = p_px[1];
		p_px[1] = 0;
		p_px[2] = 0;
	});
}

void Image::convert_ra_rgba8_to_rg() {
	_swizzle_rgba8([](uint8_t *p_px) {
		p_px[1] = p_px[3];
		p_px[2] = 0;
		p_px[3] = 255;
	});
}

void Image::convert_rgba8_to_bgra8() {
	_swizzle_rgba8([](uint8_t *p_px) {
		std::swap(p_px[0], p_px[2]);
	});
}
