// Image pixel coding: one pixel of each uncompressed format to a Color and
// back, and whole-image conversion between formats.
//
// Decoding divides by 255, 15, 31 and 63 in double precision and by 65535 in
// single precision; encoding truncates (never rounds) after clamping, so a
// decode/encode round trip keeps every 8-bit and 4-bit value but not every
// 5-, 6- or 16-bit one.
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

#include <cmath>

namespace ImageHalf {

float half_bits_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t mantissa = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal: shift the mantissa up until its leading one is the
			// implicit bit of a normal float.
			exponent = 113;
			while (!(mantissa & 0x400)) {
				mantissa <<= 1;
				exponent--;
			}
			mantissa &= 0x3ff;
			bits = sign | (exponent << 23) | (mantissa << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7f800000u | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	float f;
	memcpy(&f, &bits, 4);
	return f;
}

uint16_t float_to_half_bits(float p_value) {
	uint32_t t;
	memcpy(&t, &p_value, 4);
	const uint32_t e = t & 0x7f800000u;
	const uint32_t m = t & 0x007fffffu;
	const uint16_t sign = uint16_t((t >> 16) & 0x8000);
	if (e >= 0x47800000u) {
		const bool nan = e == 0x7f800000u && m != 0;
		return uint16_t(sign | 0x7c00 | (nan ? 0x3ff : 0));
	}
	if (e < 0x38800000u) {
		return 0;
	}
	return uint16_t(sign | (m >> 13) | (((e >> 23) - 112) << 10));
}

} // namespace ImageHalf

namespace {

// trunc(clamp(c * scale, 0, scale)) in double precision; NaN stores 0.
inline uint32_t quantize(float p_c, double p_scale) {
	const double v = double(p_c) * p_scale;
	return v > 0.0 ? uint32_t(MIN(v, p_scale)) : 0;
}

inline uint16_t read_u16(const uint8_t *p_ptr) {
	uint16_t v;
	memcpy(&v, p_ptr, 2);
	return v;
}

inline void write_u16(uint8_t *p_ptr, uint16_t p_value) {
	memcpy(p_ptr, &p_value, 2);
}

} // namespace

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
	const int ps = get_format_bytes_per_pixel(format);
	const uint8_t *px = p_ptr + uint64_t(p_ofs) * ps;
	switch (format) {
		case FORMAT_L8: {
			const float l = float(px[0] / 255.0);
			return Color(l, l, l, 1);
		}
		case FORMAT_LA8: {
			const float l = float(px[0] / 255.0);
			return Color(l, l, l, float(px[1] / 255.0));
		}
		case FORMAT_R8:
		case FORMAT_RG8:
		case FORMAT_RGB8:
		case FORMAT_RGBA8: {
			float c[4] = { 0, 0, 0, 1 };
			for (int i = 0; i < ps; i++) {
				c[i] = float(px[i] / 255.0);
			}
			return Color(c[0], c[1], c[2], c[3]);
		}
		case FORMAT_RGBA4444: {
			const uint16_t v = read_u16(px);
			return Color(float((v >> 12) / 15.0), float(((v >> 8) & 15) / 15.0), float(((v >> 4) & 15) / 15.0), float((v & 15) / 15.0));
		}
		case FORMAT_RGB565: {
			const uint16_t v = read_u16(px);
			return Color(float((v >> 11) / 31.0), float(((v >> 5) & 63) / 63.0), float((v & 31) / 31.0), 1);
		}
		case FORMAT_RF:
		case FORMAT_RGF:
		case FORMAT_RGBF:
		case FORMAT_RGBAF: {
			float c[4] = { 0, 0, 0, 1 };
			memcpy(c, px, ps);
			return Color(c[0], c[1], c[2], c[3]);
		}
		case FORMAT_RH:
		case FORMAT_RGH:
		case FORMAT_RGBH:
		case FORMAT_RGBAH: {
			float c[4] = { 0, 0, 0, 1 };
			for (int i = 0; i < ps / 2; i++) {
				c[i] = ImageHalf::half_bits_to_float(read_u16(px + i * 2));
			}
			return Color(c[0], c[1], c[2], c[3]);
		}
		case FORMAT_RGBE9995: {
			uint32_t v;
			memcpy(&v, px, 4);
			return Color::from_rgbe9995(v);
		}
		case FORMAT_R16:
		case FORMAT_RG16:
		case FORMAT_RGB16:
		case FORMAT_RGBA16:
		case FORMAT_R16I:
		case FORMAT_RG16I:
		case FORMAT_RGB16I:
		case FORMAT_RGBA16I: {
			const bool normalized = format <= FORMAT_RGBA16;
			float c[4] = { 0, 0, 0, 1 };
			for (int i = 0; i < ps / 2; i++) {
				const float v = float(read_u16(px + i * 2));
				c[i] = normalized ? v / 65535.0f : v;
			}
			return Color(c[0], c[1], c[2], c[3]);
		}
		default:
			ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
	}
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *px = p_ptr + uint64_t(p_ofs) * ps;
	const float c[4] = { p_color.r, p_color.g, p_color.b, p_color.a };
	switch (format) {
		case FORMAT_L8:
			px[0] = uint8_t(quantize(p_color.get_v(), 255.0));
			return;
		case FORMAT_LA8:
			px[0] = uint8_t(quantize(p_color.get_v(), 255.0));
			px[1] = uint8_t(quantize(p_color.a, 255.0));
			return;
		case FORMAT_R8:
		case FORMAT_RG8:
		case FORMAT_RGB8:
		case FORMAT_RGBA8:
			for (int i = 0; i < ps; i++) {
				px[i] = uint8_t(quantize(c[i], 255.0));
			}
			return;
		case FORMAT_RGBA4444:
			write_u16(px, uint16_t((quantize(c[0], 15.0) << 12) | (quantize(c[1], 15.0) << 8) | (quantize(c[2], 15.0) << 4) | quantize(c[3], 15.0)));
			return;
		case FORMAT_RGB565:
			write_u16(px, uint16_t((quantize(c[0], 31.0) << 11) | (quantize(c[1], 63.0) << 5) | quantize(c[2], 31.0)));
			return;
		case FORMAT_RF:
		case FORMAT_RGF:
		case FORMAT_RGBF:
		case FORMAT_RGBAF:
			memcpy(px, c, ps);
			return;
		case FORMAT_RH:
		case FORMAT_RGH:
		case FORMAT_RGBH:
		case FORMAT_RGBAH:
			for (int i = 0; i < ps / 2; i++) {
				write_u16(px + i * 2, ImageHalf::float_to_half_bits(c[i]));
			}
			return;
		case FORMAT_RGBE9995: {
			const uint32_t v = p_color.to_rgbe9995();
			memcpy(px, &v, 4);
			return;
		}
		case FORMAT_R16:
		case FORMAT_RG16:
		case FORMAT_RGB16:
		case FORMAT_RGBA16:
			for (int i = 0; i < ps / 2; i++) {
				write_u16(px + i * 2, uint16_t(quantize(c[i], 65535.0)));
			}
			return;
		case FORMAT_R16I:
		case FORMAT_RG16I:
		case FORMAT_RGB16I:
		case FORMAT_RGBA16I:
			for (int i = 0; i < ps / 2; i++) {
				write_u16(px + i * 2, c[i] > 0.0f ? uint16_t(MIN(c[i], 65535.0f)) : 0);
			}
			return;
		default:
			ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
	}
}

Color Image::get_pixel(int p_x, int p_y) const {
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	ERR_FAIL_COND_V_MSG(is_compressed(), Color(), "Can't get_pixel() on compressed image, sorry.");
	return _get_color_at_ofs(data.ptr(), uint32_t(p_y) * uint32_t(width) + uint32_t(p_x));
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	ERR_FAIL_COND_MSG(is_compressed(), "Can't set_pixel() on compressed image, sorry.");
	_set_color_at_ofs(data.ptrw(), uint32_t(p_y) * uint32_t(width) + uint32_t(p_x), p_color);
}

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty() || uint32_t(format) >= uint32_t(FORMAT_MAX)) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return ALPHA_NONE;
	}
	const int ps = get_format_bytes_per_pixel(format);
	const int64_t n = get_image_data_size(width, height, format, false) / ps;
	const uint8_t *alpha = data.ptr() + ps - 1;
	bool bit = false;
	for (int64_t i = 0; i < n; i++) {
		const uint8_t a = alpha[i * ps];
		if (a < 2) {
			bit = true;
		} else if (a < 254) {
			return ALPHA_BLEND;
		}
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}

// --- Conversion ------------------------------------------------------------------

namespace {

enum FormatFamily {
	FAMILY_8BIT,
	FAMILY_FLOAT,
	FAMILY_HALF,
	FAMILY_OTHER,
};

FormatFamily family_of(Image::Format p_format) {
	if (p_format <= Image::FORMAT_RGBA8) {
		return FAMILY_8BIT;
	}
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		return FAMILY_FLOAT;
	}
	if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		return FAMILY_HALF;
	}
	return FAMILY_OTHER;
}

// 8-bit formats through (r, g, b, a) bytes; luminance from colour by integer
// weights that sum to 65536.
void convert_8bit(const uint8_t *p_src, Image::Format p_from, uint8_t *p_dst, Image::Format p_to, int64_t p_count) {
	const int sps = Image::get_format_bytes_per_pixel(p_from);
	const int dps = Image::get_format_bytes_per_pixel(p_to);
	const bool src_lum = p_from == Image::FORMAT_L8 || p_from == Image::FORMAT_LA8;
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t *s = p_src + i * sps;
		uint8_t *d = p_dst + i * dps;
		uint8_t rgba[4] = { 0, 0, 0, 255 };
		switch (p_from) {
			case Image::FORMAT_L8:
				rgba[0] = rgba[1] = rgba[2] = s[0];
				break;
			case Image::FORMAT_LA8:
				rgba[0] = rgba[1] = rgba[2] = s[0];
				rgba[3] = s[1];
				break;
			default:
				memcpy(rgba, s, sps);
				break;
		}
		switch (p_to) {
			case Image::FORMAT_L8:
			case Image::FORMAT_LA8:
				d[0] = src_lum ? rgba[0] : uint8_t((13938u * rgba[0] + 46869u * rgba[1] + 4729u * rgba[2] + 32768u) >> 16);
				if (p_to == Image::FORMAT_LA8) {
					d[1] = rgba[3];
				}
				break;
			default:
				memcpy(d, rgba, dps);
				break;
		}
	}
}

// Float or half formats: shared channels copied bit for bit; a missing g or b
// is 0, a missing alpha is 1.
template <typename T>
void convert_channels(const uint8_t *p_src, int p_src_channels, uint8_t *p_dst, int p_dst_channels, int64_t p_count, T p_one) {
	for (int64_t i = 0; i < p_count; i++) {
		T px[4] = { 0, 0, 0, p_one };
		memcpy(px, p_src + i * p_src_channels * sizeof(T), p_src_channels * sizeof(T));
		memcpy(p_dst + i * p_dst_channels * sizeof(T), px, p_dst_channels * sizeof(T));
	}
}

} // namespace

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	if (data.is_empty() || p_new_format == format) {
		return;
	}
	Ref<Image> target = create_empty(width, height, mipmaps, p_new_format);
	ERR_FAIL_COND(target->is_empty());

	const int levels = (mipmaps ? get_image_required_mipmaps(width, height, format) : 0) + 1;
	const FormatFamily from_family = family_of(format);
	const FormatFamily to_family = family_of(p_new_format);
	const uint8_t *src = data.ptr();
	uint8_t *dst = target->data.ptrw();
	for (int level = 0; level < levels; level++) {
		int64_t src_ofs, src_size, dst_ofs, dst_size;
		int w, h, tw, th;
		get_mipmap_offset_size_and_dimensions(level, src_ofs, src_size, w, h);
		target->get_mipmap_offset_size_and_dimensions(level, dst_ofs, dst_size, tw, th);
		const int64_t count = int64_t(w) * h;
		if (from_family == to_family && from_family == FAMILY_8BIT) {
			convert_8bit(src + src_ofs, format, dst + dst_ofs, p_new_format, count);
		} else if (from_family == to_family && from_family == FAMILY_FLOAT) {
			convert_channels<float>(src + src_ofs, get_format_bytes_per_pixel(format) / 4, dst + dst_ofs, get_format_bytes_per_pixel(p_new_format) / 4, count, 1.0f);
		} else if (from_family == to_family && from_family == FAMILY_HALF) {
			convert_channels<uint16_t>(src + src_ofs, get_format_bytes_per_pixel(format) / 2, dst + dst_ofs, get_format_bytes_per_pixel(p_new_format) / 2, count, uint16_t(0x3c00));
		} else {
			for (int64_t i = 0; i < count; i++) {
				target->_set_color_at_ofs(dst + dst_ofs, uint32_t(i), _get_color_at_ofs(src + src_ofs, uint32_t(i)));
			}
		}
	}
	copy_internals_from(target);
}

// --- Colour adjustments ------------------------------------------------------------

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
	if (data.is_empty()) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t count = data.size() / get_format_bytes_per_pixel(format);
	for (int64_t i = 0; i < count; i++) {
		Color c = _get_color_at_ofs(w, uint32_t(i));
		float rgb[3] = { c.r, c.g, c.b };
		for (float &v : rgb) {
			v = (v * p_brightness - 0.5f) * p_contrast + 0.5f;
		}
		const float mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
		for (float &v : rgb) {
			v = (v - mean) * p_saturation + mean;
		}
		c.r = rgb[0];
		c.g = rgb[1];
		c.b = rgb[2];
		_set_color_at_ofs(w, uint32_t(i), c);
	}
}

namespace {

// 256-entry byte maps of the standard sRGB curves: floor(255 * f(i / 255)).
struct SRGBTables {
	uint8_t to_linear[256];
	uint8_t to_srgb[256];

	SRGBTables() {
		for (int i = 0; i < 256; i++) {
			const double c = i / 255.0;
			const double lin = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
			const double srgb = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
			// A hair of slack keeps exact products such as 255 * 1.0 whole.
			to_linear[i] = uint8_t(CLAMP(std::floor(255.0 * lin + 1e-9), 0.0, 255.0));
			to_srgb[i] = uint8_t(CLAMP(std::floor(255.0 * srgb + 1e-9), 0.0, 255.0));
		}
	}
};

const SRGBTables &srgb_tables() {
	static const SRGBTables tables;
	return tables;
}

} // namespace

void Image::_map_colour_bytes(const uint8_t *p_table) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *w = data.ptrw();
	const int64_t count = data.size() / ps;
	for (int64_t i = 0; i < count; i++) {
		uint8_t *px = w + i * ps;
		px[0] = p_table[px[0]];
		px[1] = p_table[px[1]];
		px[2] = p_table[px[2]];
	}
}

void Image::srgb_to_linear() {
	_map_colour_bytes(srgb_tables().to_linear);
}

void Image::linear_to_srgb() {
	_map_colour_bytes(srgb_tables().to_srgb);
}

Ref<Image> Image::rgbe_to_srgb() {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());
	Ref<Image> new_image = create_empty(width, height, false, FORMAT_RGB8);
	ERR_FAIL_COND_V(new_image->is_empty(), Ref<Image>());
	const auto to_srgb = [](float p_c) -> float {
		return p_c < 0.0031308f ? float(double(p_c) * 12.92) : float(double(std::pow(p_c, 0.41666666f)) * 1.055 - 0.055);
	};
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const Color c = get_pixel(x, y);
			new_image->set_pixel(x, y, Color(to_srgb(c.r), to_srgb(c.g), to_srgb(c.b), c.a));
		}
	}
	if (mipmaps) {
		new_image->generate_mipmaps();
	}
	return new_image;
}

void Image::convert_to_used_channels() {
	static const Format formats[] = { FORMAT_L8, FORMAT_LA8, FORMAT_R8, FORMAT_RG8, FORMAT_RGB8, FORMAT_RGBA8 };
	convert(formats[detect_used_channels(COMPRESS_SOURCE_GENERIC)]);
}
