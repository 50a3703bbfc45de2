// Roughness mipmaps: the normal-map detail a mip level loses (its average
// normal gets shorter) comes back as extra roughness, added in quadrature.
// A summed-area table of the normal map makes every footprint four lookups.
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"

#include <cmath>

Error Image::generate_mipmap_roughness(RoughnessSource p_roughness_channel, const Ref<Image> &p_normal_map) {
	ERR_FAIL_COND_V_MSG(p_normal_map.is_null() || p_normal_map->is_empty(), ERR_INVALID_PARAMETER, "Must provide a valid normal map for roughness mipmaps");
	// Levels 1 and below are rewritten: without a chain there are none.
	ERR_FAIL_COND_V_MSG(!mipmaps, ERR_UNCONFIGURED, "The roughness image needs its mipmaps generated first.");

	Ref<Image> nm = p_normal_map->duplicate();
	if (nm->is_compressed()) {
		nm->decompress();
	}
	const int normal_w = nm->get_width();
	const int normal_h = nm->get_height();
	LocalVector<double> table;
	table.resize(uint32_t(int64_t(normal_w) * normal_h * 3));
	for (int y = 0; y < normal_h; y++) {
		double row[3] = { 0, 0, 0 };
		for (int x = 0; x < normal_w; x++) {
			const Color c = nm->get_pixel(x, y);
			const double nx = double(c.r) * 2.0 - 1.0;
			const double ny = double(c.g) * 2.0 - 1.0;
			const double nz = std::sqrt(MAX(0.0, 1.0 - nx * nx - ny * ny));
			row[0] += nx;
			row[1] += ny;
			row[2] += nz;
			double *entry = &table[uint32_t((int64_t(y) * normal_w + x) * 3)];
			for (int k = 0; k < 3; k++) {
				entry[k] = row[k] + (y > 0 ? table[uint32_t((int64_t(y - 1) * normal_w + x) * 3 + k)] : 0.0);
			}
		}
	}
	const auto corner = [&](int64_t p_x, int64_t p_y, double *r_sum, double p_sign) {
		if (p_x < 0 || p_y < 0) {
			return;
		}
		const double *entry = &table[uint32_t((p_y * normal_w + p_x) * 3)];
		for (int k = 0; k < 3; k++) {
			r_sum[k] += p_sign * entry[k];
		}
	};

	const int mm = get_image_required_mipmaps(width, height, format);
	uint8_t *w = data.ptrw();
	for (int i = 1; i <= mm; i++) {
		int64_t ofs, size;
		int lw, lh;
		get_mipmap_offset_size_and_dimensions(i, ofs, size, lw, lh);
		uint8_t *level = w + ofs;
		for (int x = 0; x < lw; x++) {
			const int64_t from_x = int64_t(x) * normal_w / lw;
			const int64_t to_x = int64_t(x + 1) * normal_w / lw - 1;
			for (int y = 0; y < lh; y++) {
				const int64_t from_y = int64_t(y) * normal_h / lh;
				const int64_t to_y = int64_t(y + 1) * normal_h / lh - 1;
				double sum[3] = { 0, 0, 0 };
				corner(to_x, to_y, sum, 1.0);
				corner(from_x - 1, to_y, sum, -1.0);
				corner(to_x, from_y - 1, sum, -1.0);
				corner(from_x - 1, from_y - 1, sum, 1.0);
				const double area = double(to_x - from_x + 1) * double(to_y - from_y + 1);
				const float mx = float(sum[0] / area), my = float(sum[1] / area), mz = float(sum[2] / area);
				const float r = std::sqrt(mx * mx + my * my + mz * mz);

				const uint32_t index = uint32_t(y) * uint32_t(lw) + uint32_t(x);
				Color c = _get_color_at_ofs(level, index);
				float roughness = 0.0f;
				switch (p_roughness_channel) {
					case ROUGHNESS_FROM_R:
						roughness = c.r;
						break;
					case ROUGHNESS_FROM_G:
						roughness = c.g;
						break;
					case ROUGHNESS_FROM_B:
						roughness = c.b;
						break;
					case ROUGHNESS_FROM_A:
						roughness = c.a;
						break;
					case ROUGHNESS_FROM_L:
						roughness = c.get_v();
						break;
				}
				float variance = 0.0f;
				if (r < 1.0f) {
					const float kappa = (3.0f * r - r * r * r) / (1.0f - r * r);
					variance = (0.25f / kappa) * 3.0f;
				}
				roughness = std::sqrt(roughness * roughness + MIN(variance, 0.16000001f));
				switch (p_roughness_channel) {
					case ROUGHNESS_FROM_R:
						c.r = roughness;
						break;
					case ROUGHNESS_FROM_G:
						c.g = roughness;
						break;
					case ROUGHNESS_FROM_B:
						c.b = roughness;
						break;
					case ROUGHNESS_FROM_A:
						c.a = roughness;
						break;
					case ROUGHNESS_FROM_L:
						c.r = c.g = c.b = roughness;
						break;
				}
				_set_color_at_ofs(level, index, c);
			}
		}
	}
	return OK;
}
