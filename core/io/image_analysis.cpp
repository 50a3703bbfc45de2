// Image content analysis: visible bounds, transparency, used channels and
// error metrics against another image. Only level 0 is read.
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"

#include <cmath>

Rect2i Image::get_used_rect() const {
	switch (format) {
		case FORMAT_LA8:
		case FORMAT_RGBA8:
		case FORMAT_RGBA4444:
		case FORMAT_RGB565:
		case FORMAT_RGBAF:
		case FORMAT_RGBAH:
			break;
		default:
			return Rect2i(0, 0, width, height);
	}
	if (data.is_empty() || height <= 0) {
		return Rect2i();
	}
	int min_x = width, min_y = height, max_x = -1, max_y = -1;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (!(get_pixel(x, y).a > 0.0f)) {
				continue;
			}
			min_x = MIN(min_x, x);
			max_x = MAX(max_x, x);
			min_y = MIN(min_y, y);
			max_y = MAX(max_y, y);
		}
	}
	if (max_x < 0) {
		return Rect2i();
	}
	return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

bool Image::is_invisible() const {
	if (uint32_t(format) >= uint32_t(FORMAT_MAX)) {
		return true;
	}
	const int ps = get_format_bytes_per_pixel(format);
	const int64_t size = get_image_data_size(width, height, format, false);
	if (size == 0 || data.size() < size) {
		return true;
	}
	const int64_t n = size / ps;
	const uint8_t *r = data.ptr();
	for (int64_t i = 0; i < n; i++) {
		const uint8_t *px = r + i * ps;
		uint32_t alpha_bits;
		switch (format) {
			case FORMAT_LA8:
				alpha_bits = px[1];
				break;
			case FORMAT_RGBA8:
				alpha_bits = px[3];
				break;
			case FORMAT_RGBA4444:
				alpha_bits = px[0] & 0x0f;
				break;
			case FORMAT_RGBAF: {
				memcpy(&alpha_bits, px + 12, 4);
				alpha_bits &= 0x7fffffffu; // -0 is invisible, NaN visible
				break;
			}
			case FORMAT_RGBAH: {
				uint16_t h;
				memcpy(&h, px + 6, 2);
				alpha_bits = h & 0x7fffu;
				break;
			}
			case FORMAT_RGBA16:
			case FORMAT_RGBA16I: {
				uint16_t a;
				memcpy(&a, px + 6, 2);
				alpha_bits = a;
				break;
			}
			default:
				return false;
		}
		if (alpha_bits) {
			return false;
		}
	}
	return true;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);
	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	switch (format) {
		case FORMAT_L8:
			return USED_CHANNELS_L;
		case FORMAT_R8:
		case FORMAT_RF:
		case FORMAT_RH:
		case FORMAT_R16:
		case FORMAT_R16I:
			return USED_CHANNELS_R;
		default:
			break;
	}
	const bool has_alpha = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH || format == FORMAT_RGBA16 || format == FORMAT_RGBA16I;
	bool r = false, g = false, b = false, a = false, c = false;
	const uint8_t *level = data.ptr();
	const uint32_t count = uint32_t(width) * uint32_t(height);
	for (uint32_t i = 0; i < count; i++) {
		const Color col = _get_color_at_ofs(level, i);
		r = r || double(col.r) > 0.001;
		g = g || double(col.g) > 0.001;
		b = b || double(col.b) > 0.001;
		a = a || double(col.a) < 0.999;
		c = c || col.r != col.g || col.g != col.b;
		if (r && g && b && c && (a || !has_alpha)) {
			break;
		}
	}
	if (!c) {
		return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	}
	if (a) {
		return USED_CHANNELS_RGBA;
	}
	if (b || p_source == COMPRESS_SOURCE_SRGB) {
		return USED_CHANNELS_RGB;
	}
	return g ? USED_CHANNELS_RG : USED_CHANNELS_R;
}

namespace {

// c * 255 rounded half away from zero, limited to 0 .. 255.
uint32_t metric_q(float p_c) {
	return uint32_t(CLAMP(std::round(p_c * 255.0f), 0.0f, 255.0f));
}

uint32_t metric_luma(const Color &p_c) {
	return (13938u * metric_q(p_c.r) + 46869u * metric_q(p_c.g) + 4729u * metric_q(p_c.b) + 32768u) >> 16;
}

bool is_hdr_format(Image::Format p_format) {
	return p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBE9995;
}

} // namespace

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) const {
	Dictionary result;
	result["max"] = INFINITY;
	result["mean"] = INFINITY;
	result["mean_squared"] = INFINITY;
	result["root_mean_squared"] = INFINITY;
	result["peak_snr"] = 0.0;
	ERR_FAIL_COND_V(p_compared_image.is_null(), result);
	// Private copies: a compressed one is decompressed first.
	Ref<Image> source_image = duplicate();
	Ref<Image> compared_image = p_compared_image->duplicate();
	Error err = source_image->is_compressed() ? source_image->decompress() : OK;
	ERR_FAIL_COND_V(err != OK, result);
	err = compared_image->is_compressed() ? compared_image->decompress() : OK;
	ERR_FAIL_COND_V(err != OK, result);
	ERR_FAIL_COND_V_MSG(is_hdr_format(source_image->get_format()), result, "Metrics on HDR images are not supported.");
	ERR_FAIL_COND_V_MSG(is_hdr_format(compared_image->get_format()), result, "Metrics on HDR images are not supported.");

	const int w = MIN(source_image->get_width(), compared_image->get_width());
	const int h = MIN(source_image->get_height(), compared_image->get_height());
	double hist[256] = {};
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color ca = source_image->get_pixel(x, y);
			const Color cb = compared_image->get_pixel(x, y);
			if (p_luma_metric) {
				ERR_FAIL_COND_V_MSG(ca.r > 1.0f || cb.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				const int64_t diff = int64_t(metric_luma(ca)) - int64_t(metric_luma(cb));
				hist[diff < 0 ? -diff : diff] += 1;
				continue;
			}
			const float a[4] = { ca.r, ca.g, ca.b, ca.a };
			const float b[4] = { cb.r, cb.g, cb.b, cb.a };
			for (int i = 0; i < 4; i++) {
				ERR_FAIL_COND_V_MSG(a[i] > 1.0f || b[i] > 1.0f, Dictionary(), "Can't compare HDR colors.");
				const int64_t diff = int64_t(metric_q(a[i])) - int64_t(metric_q(b[i]));
				hist[diff < 0 ? -diff : diff] += 1;
			}
		}
	}
	int max = 0;
	double sum = 0.0;
	double sum2 = 0.0;
	for (int i = 0; i < 256; i++) {
		if (hist[i] != 0.0) {
			max = i;
		}
		sum += i * hist[i];
		sum2 += double(i) * i * hist[i];
	}
	// One sample per pixel in luma mode, four otherwise.
	const double total = double(w) * h * (p_luma_metric ? 1 : 4);
	const double mean = CLAMP(total > 0 ? sum / total : 0.0, 0.0, 255.0);
	const double mean_squared = CLAMP(total > 0 ? sum2 / total : 0.0, 0.0, 65025.0);
	const double rms = std::sqrt(mean_squared);
	result["max"] = double(max);
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = rms;
	result["peak_snr"] = rms == 0.0 ? 1e10 : CLAMP(20.0 * std::log10(255.0 / rms), 0.0, 500.0);
	return result;
}
