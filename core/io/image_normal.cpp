// Image alpha and normal-map operations on RGBA8 level 0: alpha
// premultiplication, bleeding colour into transparent edges, bump maps to
// normal maps and normal maps to two channels.
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"

#include <cmath>

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t count = int64_t(width) * height;
	for (int64_t i = 0; i < count; i++) {
		uint8_t *px = w + i * 4;
		for (int c = 0; c < 3; c++) {
			px[c] = uint8_t((uint32_t(px[c]) * px[3] + 255) >> 8);
		}
	}
}

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	// Searches read the original pixels while the copy is written.
	const Vector<uint8_t> source = data;
	const uint8_t *r = source.ptr();
	uint8_t *w = data.ptrw();
	constexpr int RADIUS = 4;
	constexpr uint8_t ALPHA_THRESHOLD = 20;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8_t *px = w + (int64_t(y) * width + x) * 4;
			if (px[3] >= ALPHA_THRESHOLD) {
				continue;
			}
			int best = -1;
			const uint8_t *best_px = nullptr;
			for (int ty = MAX(0, y - RADIUS); ty <= MIN(height - 1, y + RADIUS); ty++) {
				for (int tx = MAX(0, x - RADIUS); tx <= MIN(width - 1, x + RADIUS); tx++) {
					const uint8_t *candidate = r + (int64_t(ty) * width + tx) * 4;
					if (candidate[3] < ALPHA_THRESHOLD) {
						continue;
					}
					const int dist = (x - tx) * (x - tx) + (y - ty) * (y - ty);
					if (best < 0 || dist < best) {
						best = dist;
						best_px = candidate;
					}
				}
			}
			if (best_px) {
				memcpy(px, best_px, 3);
			}
		}
	}
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(is_compressed());
	clear_mipmaps();
	convert(FORMAT_RF);
	Vector<uint8_t> result;
	ERR_FAIL_COND(result.resize(int64_t(width) * height * 4) != OK);
	const uint8_t *rp = data.ptr();
	ERR_FAIL_NULL(rp);
	const float *heights = reinterpret_cast<const float *>(rp);
	uint8_t *w = result.ptrw();
	for (int y = 0; y < height; y++) {
		const int yb = y + 1 == height ? 0 : y + 1;
		for (int x = 0; x < width; x++) {
			const int xr = x + 1 == width ? 0 : x + 1;
			const float h = heights[int64_t(y) * width + x];
			const float hr = heights[int64_t(y) * width + xr];
			const float hb = heights[int64_t(yb) * width + x];
			const float a = (hr - h) * p_bump_scale;
			const float b = (h - hb) * p_bump_scale;
			const float len = std::sqrt(a * a + b * b + 1.0f);
			uint8_t *px = w + (int64_t(y) * width + x) * 4;
			px[0] = uint8_t(127.5f * (-a / len) + 127.5f);
			px[1] = uint8_t(127.5f * (-b / len) + 127.5f);
			px[2] = uint8_t(127.5f * (1.0f / len) + 127.5f);
			px[3] = 255;
		}
	}
	format = FORMAT_RGBA8;
	data = result;
}

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	if (format != FORMAT_RGBA8 || data.is_empty()) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t count = data.size() / 4;
	for (int64_t i = 0; i < count; i++) {
		uint8_t *px = w + i * 4;
		const uint8_t red = px[0];
		px[0] = px[1];
		px[2] = px[1];
		px[3] = red;
	}
	convert(FORMAT_LA8);
}

void Image::renormalize_normal_map() {
	const bool had_mipmaps = mipmaps;
	if (had_mipmaps) {
		clear_mipmaps();
	}
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Color c = get_pixel(x, y);
			const float nx = c.r * 2.0f - 1.0f;
			const float ny = c.g * 2.0f - 1.0f;
			const float nz = c.b * 2.0f - 1.0f;
			const float len_sq = nx * nx + ny * ny + nz * nz;
			if (len_sq == 0.0f) {
				c.r = c.g = c.b = 0.5f;
			} else {
				const float len = std::sqrt(len_sq);
				c.r = nx / len * 0.5f + 0.5f;
				c.g = ny / len * 0.5f + 0.5f;
				c.b = nz / len * 0.5f + 0.5f;
			}
			set_pixel(x, y, c);
		}
	}
	if (had_mipmaps) {
		generate_mipmaps(true);
	}
}
