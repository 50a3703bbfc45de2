// Image resampling and mipmap kernels, one instance per component type and
// channel count (CC 1 to 4) so the per-pixel loops carry no format switch.
//
// Component types: uint8_t (8-bit formats), float, half (binary16 bits in a
// uint16_t, computed in floats) and uint16_t (16-bit and 16-bit integer
// formats). Kernels read one source level and write every destination pixel
// once; only Lanczos allocates (its intermediate and weight buffers).
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/variant/variant_glue.h"

#include <cmath>

namespace {

struct Half {
	uint16_t bits;
};

// Reading a component as a number, and storing a computed result, per type.
template <typename T>
struct Component;

template <>
struct Component<uint8_t> {
	typedef uint8_t Stored;
	static float read(uint8_t p_v) { return float(p_v); }
};

template <>
struct Component<uint16_t> {
	typedef uint16_t Stored;
	static float read(uint16_t p_v) { return float(p_v); }
};

template <>
struct Component<float> {
	typedef float Stored;
	static float read(float p_v) { return p_v; }
};

template <>
struct Component<Half> {
	typedef uint16_t Stored;
	static float read(uint16_t p_v) { return ImageHalf::half_bits_to_float(p_v); }
};

// Round to nearest, ties to even, in single precision; then truncation.
int64_t round_even(double p_value) {
	float v = float(p_value);
	if (std::isnan(v)) {
		return 0;
	}
	v = CLAMP(v, -1e18f, 1e18f);
	if (std::fabs(v) < 8388608.0f) {
		const float magnitude = std::fabs(v) + 8388608.0f - 8388608.0f;
		v = std::copysign(magnitude, v);
	}
	return int64_t(v);
}

// Stores a cubic or Lanczos result: integers rounded and clamped.
template <typename T>
typename Component<T>::Stored store_rounded(double p_value) {
	if constexpr (std::is_same_v<T, uint8_t>) {
		return uint8_t(CLAMP(round_even(p_value), int64_t(0), int64_t(255)));
	} else if constexpr (std::is_same_v<T, uint16_t>) {
		return uint16_t(CLAMP(round_even(p_value), int64_t(0), int64_t(65535)));
	} else if constexpr (std::is_same_v<T, float>) {
		return float(p_value);
	} else {
		return ImageHalf::float_to_half_bits(float(p_value));
	}
}

template <int CC, typename S>
void resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	const S *src = reinterpret_cast<const S *>(p_src);
	S *dst = reinterpret_cast<S *>(p_dst);
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const uint32_t sy = uint32_t((y + 0.5) * p_src_height / p_dst_height);
		for (uint32_t x = 0; x < p_dst_width; x++) {
			const uint32_t sx = uint32_t((x + 0.5) * p_src_width / p_dst_width);
			for (int c = 0; c < CC; c++) {
				dst[(uint64_t(y) * p_dst_width + x) * CC + c] = src[(uint64_t(sy) * p_src_width + sx) * CC + c];
			}
		}
	}
}

// Fixed-point position of a destination index: the two neighbouring source
// indices and the distance (0 to 255) from the first one's centre.
struct BilinearTap {
	uint32_t lo, hi, frac;
};

BilinearTap bilinear_tap(uint32_t p_index, uint32_t p_src, uint32_t p_dst) {
	const uint32_t p = uint32_t((p_index + 0.5) * p_src * 256 / p_dst);
	BilinearTap t;
	t.lo = p >= 128 ? (p - 128) >> 8 : 0;
	t.hi = (p + 128) >> 8;
	if (t.hi >= p_src) {
		t.hi = p_src - 1;
	}
	const uint32_t f = p & 255;
	t.frac = f >= 128 ? f - 128 : f + 128;
	return t;
}

template <int CC, typename T>
void resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<T>::Stored S;
	const S *src = reinterpret_cast<const S *>(p_src);
	S *dst = reinterpret_cast<S *>(p_dst);
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const BilinearTap ty = bilinear_tap(y, p_src_height, p_dst_height);
		for (uint32_t x = 0; x < p_dst_width; x++) {
			const BilinearTap tx = bilinear_tap(x, p_src_width, p_dst_width);
			const S *s00 = src + (uint64_t(ty.lo) * p_src_width + tx.lo) * CC;
			const S *s10 = src + (uint64_t(ty.lo) * p_src_width + tx.hi) * CC;
			const S *s01 = src + (uint64_t(ty.hi) * p_src_width + tx.lo) * CC;
			const S *s11 = src + (uint64_t(ty.hi) * p_src_width + tx.hi) * CC;
			S *d = dst + (uint64_t(y) * p_dst_width + x) * CC;
			for (int c = 0; c < CC; c++) {
				if constexpr (std::is_same_v<T, uint8_t>) {
					const int32_t fx = int32_t(tx.frac);
					const int32_t fy = int32_t(ty.frac);
					const int32_t a = int32_t(s00[c]) << 8, b = int32_t(s10[c]) << 8;
					const int32_t e = int32_t(s01[c]) << 8, f = int32_t(s11[c]) << 8;
					const int32_t top = a + (((b - a) * fx) >> 8);
					const int32_t bottom = e + (((f - e) * fx) >> 8);
					d[c] = uint8_t((top + (((bottom - top) * fy) >> 8)) >> 8);
				} else {
					const float wx = float(tx.frac) * 0.00390625f;
					const float wy = float(ty.frac) * 0.00390625f;
					const float a = Component<T>::read(s00[c]), b = Component<T>::read(s10[c]);
					const float e = Component<T>::read(s01[c]), f = Component<T>::read(s11[c]);
					const float top = a + (b - a) * wx;
					const float bottom = e + (f - e) * wx;
					const float v = top + (bottom - top) * wy;
					if constexpr (std::is_same_v<T, uint16_t>) {
						d[c] = uint16_t(v);
					} else if constexpr (std::is_same_v<T, float>) {
						d[c] = v;
					} else {
						d[c] = ImageHalf::float_to_half_bits(v);
					}
				}
			}
		}
	}
}

double cubic_weight(double p_x) {
	const double t = std::fabs(p_x);
	if (t <= 1.0) {
		return (1.5 * t - 2.5) * t * t + 1.0;
	}
	if (t < 2.0) {
		return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
	}
	return 0.0;
}

template <int CC, typename T>
void resample_cubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<T>::Stored S;
	const S *src = reinterpret_cast<const S *>(p_src);
	S *dst = reinterpret_cast<S *>(p_dst);
	const double xfactor = double(p_src_width) / p_dst_width;
	const double yfactor = double(p_src_height) / p_dst_height;
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const double oy = (y + 0.5) * yfactor - 0.5;
		const int64_t iy = int64_t(oy); // toward zero, as the stored results rely on
		const double dy = oy - double(iy);
		for (uint32_t x = 0; x < p_dst_width; x++) {
			const double ox = (x + 0.5) * xfactor - 0.5;
			const int64_t ix = int64_t(ox);
			const double dx = ox - double(ix);
			double sum[CC] = {};
			for (int n = -1; n <= 2; n++) {
				const double wy = cubic_weight(dy - n);
				const int64_t row = CLAMP(iy + n, int64_t(0), int64_t(p_src_height) - 1);
				for (int m = -1; m <= 2; m++) {
					const double wx = cubic_weight(m - dx);
					const int64_t column = CLAMP(ix + m, int64_t(0), int64_t(p_src_width) - 1);
					const S *s = src + (uint64_t(row) * p_src_width + uint64_t(column)) * CC;
					for (int c = 0; c < CC; c++) {
						sum[c] += double(Component<T>::read(s[c])) * (wx * wy);
					}
				}
			}
			S *d = dst + (uint64_t(y) * p_dst_width + x) * CC;
			for (int c = 0; c < CC; c++) {
				d[c] = store_rounded<T>(sum[c]);
			}
		}
	}
}

float lanczos_weight(float p_x) {
	if (std::fabs(p_x) >= 3.0f) {
		return 0.0f;
	}
	const float pi = 3.1415927f;
	const float ax = pi * p_x;
	const float a = p_x == 0.0f ? 1.0f : std::sin(ax) / ax;
	const float u = (p_x / 3.0f) * pi;
	const float b = u == 0.0f ? 1.0f : std::sin(u) / u;
	return a * b;
}

// One pass's window for destination index p_index.
struct LanczosWindow {
	int64_t start, end;
	float centre;
};

// Also fills r_weights[0 .. end - start] with the window's tap weights.
LanczosWindow lanczos_window(uint32_t p_index, float p_factor, float p_scale, int64_t p_half_width, uint32_t p_src, float *r_weights) {
	LanczosWindow w;
	w.centre = (float(p_index) + 0.5f) * p_factor;
	const int64_t c = int64_t(w.centre);
	w.start = MAX(c - p_half_width + 1, int64_t(0));
	w.end = MIN(c + p_half_width, int64_t(p_src) - 1);
	for (int64_t j = w.start; j <= w.end; j++) {
		r_weights[j - w.start] = lanczos_weight((float(j) + 0.5f - w.centre) / p_scale);
	}
	return w;
}

// Sum of weight * sample over the window, divided by the sum of the weights.
template <typename F>
float lanczos_apply(const LanczosWindow &p_window, const float *p_weights, F p_sample) {
	float sum = 0.0f;
	float wsum = 0.0f;
	for (int64_t j = p_window.start; j <= p_window.end; j++) {
		sum += p_sample(j) * p_weights[j - p_window.start];
		wsum += p_weights[j - p_window.start];
	}
	return sum / wsum;
}

template <int CC, typename T>
void resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<T>::Stored S;
	if (p_dst_width == 0 || p_dst_height == 0) {
		return;
	}
	const S *src = reinterpret_cast<const S *>(p_src);
	S *dst = reinterpret_cast<S *>(p_dst);

	const float xfactor = float(p_src_width) / float(p_dst_width);
	const float xscale = xfactor > 1.0f ? xfactor : 1.0f;
	const int64_t xhalf = int64_t(3.0f * xscale);
	const float yfactor = float(p_src_height) / float(p_dst_height);
	const float yscale = yfactor > 1.0f ? yfactor : 1.0f;
	const int64_t yhalf = int64_t(3.0f * yscale);

	float *buffer = (float *)Memory::alloc_static(sizeof(float) * uint64_t(p_src_height) * p_dst_width * CC);
	float *weights = (float *)Memory::alloc_static(sizeof(float) * uint64_t(2 * MAX(xhalf, yhalf) + 1));
	if (!buffer || !weights) {
		if (buffer) {
			Memory::free_static(buffer);
		}
		if (weights) {
			Memory::free_static(weights);
		}
		ERR_FAIL_MSG("Out of memory for the resampling buffers.");
	}

	for (uint32_t x = 0; x < p_dst_width; x++) {
		const LanczosWindow w = lanczos_window(x, xfactor, xscale, xhalf, p_src_width, weights);
		for (uint32_t r = 0; r < p_src_height; r++) {
			const S *row = src + uint64_t(r) * p_src_width * CC;
			for (int c = 0; c < CC; c++) {
				buffer[(uint64_t(r) * p_dst_width + x) * CC + c] = lanczos_apply(w, weights, [&](int64_t j) { return Component<T>::read(row[uint64_t(j) * CC + c]); });
			}
		}
	}
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const LanczosWindow w = lanczos_window(y, yfactor, yscale, yhalf, p_src_height, weights);
		for (uint32_t x = 0; x < p_dst_width; x++) {
			for (int c = 0; c < CC; c++) {
				const float v = lanczos_apply(w, weights, [&](int64_t r) { return buffer[(uint64_t(r) * p_dst_width + x) * CC + c]; });
				dst[(uint64_t(y) * p_dst_width + x) * CC + c] = store_rounded<T>(v);
			}
		}
	}
	Memory::free_static(buffer);
	Memory::free_static(weights);
}

typedef void (*ResampleFunc)(const uint8_t *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);

// The kernel of a mode for a format, or null when the format has none.
ResampleFunc resample_kernel(Image::Format p_format, Image::Interpolation p_mode) {
#define ORVEX_KERNELS(m_family, m_type)                                                                                                  \
	{ &m_family<1, m_type>, &m_family<2, m_type>, &m_family<3, m_type>, &m_family<4, m_type> }
	static const ResampleFunc nearest[4][4] = { ORVEX_KERNELS(resample_nearest, uint8_t), ORVEX_KERNELS(resample_nearest, float), ORVEX_KERNELS(resample_nearest, uint16_t), ORVEX_KERNELS(resample_nearest, uint16_t) };
	static const ResampleFunc bilinear[4][4] = { ORVEX_KERNELS(resample_bilinear, uint8_t), ORVEX_KERNELS(resample_bilinear, float), ORVEX_KERNELS(resample_bilinear, Half), ORVEX_KERNELS(resample_bilinear, uint16_t) };
	static const ResampleFunc cubic[4][4] = { ORVEX_KERNELS(resample_cubic, uint8_t), ORVEX_KERNELS(resample_cubic, float), ORVEX_KERNELS(resample_cubic, Half), ORVEX_KERNELS(resample_cubic, uint16_t) };
	static const ResampleFunc lanczos[4][4] = { ORVEX_KERNELS(resample_lanczos, uint8_t), ORVEX_KERNELS(resample_lanczos, float), ORVEX_KERNELS(resample_lanczos, Half), ORVEX_KERNELS(resample_lanczos, uint16_t) };
#undef ORVEX_KERNELS
	int family;
	int component_size;
	if (p_format <= Image::FORMAT_RGBA8) {
		family = 0;
		component_size = 1;
	} else if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		family = 1;
		component_size = 4;
	} else if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		family = 2;
		component_size = 2;
	} else if (p_format >= Image::FORMAT_R16 && p_format <= Image::FORMAT_RGBA16I) {
		family = 3;
		component_size = 2;
	} else {
		return nullptr;
	}
	const int cc = Image::get_format_bytes_per_pixel(p_format) / component_size;
	switch (p_mode) {
		case Image::INTERPOLATE_NEAREST:
			return nearest[family][cc - 1];
		case Image::INTERPOLATE_CUBIC:
			return cubic[family][cc - 1];
		case Image::INTERPOLATE_LANCZOS:
			return lanczos[family][cc - 1];
		default:
			return bilinear[family][cc - 1];
	}
}

// --- Mipmap reduction --------------------------------------------------------------

template <typename T>
inline T average4(T p_a, T p_b, T p_c, T p_d) {
	if constexpr (std::is_same_v<T, float>) {
		return (p_a + p_b + p_c + p_d) * 0.25f;
	} else {
		return T((uint32_t(p_a) + p_b + p_c + p_d + 2) >> 2);
	}
}

// Keeps the first three components of a normal-map texel of unit length.
template <typename T>
void renormalize(T *p_px, bool p_half) {
	float n[3];
	for (int i = 0; i < 3; i++) {
		if constexpr (std::is_same_v<T, uint8_t>) {
			n[i] = float(p_px[i] / 255.0) * 2.0f - 1.0f;
		} else if constexpr (std::is_same_v<T, uint16_t>) {
			n[i] = p_half ? ImageHalf::half_bits_to_float(p_px[i]) * 2.0f - 1.0f : float(p_px[i] / 65535.0) * 2.0f - 1.0f;
		} else {
			n[i] = p_px[i] * 2.0f - 1.0f;
		}
	}
	const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
	for (int i = 0; i < 3; i++) {
		const float v = len2 == 0.0f ? 0.5f : (n[i] / std::sqrt(len2) + 1.0f) * 0.5f;
		if constexpr (std::is_same_v<T, uint8_t>) {
			p_px[i] = len2 == 0.0f ? 128 : uint8_t(CLAMP(std::round(v * 255.0f), 0.0f, 255.0f));
		} else if constexpr (std::is_same_v<T, uint16_t>) {
			if (p_half) {
				p_px[i] = ImageHalf::float_to_half_bits(v);
			} else {
				p_px[i] = len2 == 0.0f ? 32768 : uint16_t(CLAMP(std::round(v * 65535.0f), 0.0f, 65535.0f));
			}
		} else {
			p_px[i] = v;
		}
	}
}

// Visits every destination pixel of a 2x2 reduction of a w x h level with its
// pixel index and the indices of its four source pixels (top-left, top-right,
// bottom-left, bottom-right). A last odd row or column is not read; a side of
// 1 reads its one row or column twice.
template <typename F>
void for_each_2x2(int p_width, int p_height, F p_visit) {
	const int dw = MAX(1, p_width >> 1);
	const int dh = MAX(1, p_height >> 1);
	for (int y = 0; y < dh; y++) {
		const int64_t r0 = int64_t(2 * y) * p_width;
		const int64_t r1 = p_height == 1 ? r0 : r0 + p_width;
		for (int x = 0; x < dw; x++) {
			const int64_t c0 = 2 * x;
			const int64_t c1 = p_width == 1 ? c0 : c0 + 1;
			p_visit(int64_t(y) * dw + x, r0 + c0, r0 + c1, r1 + c0, r1 + c1);
		}
	}
}

// One 2x2 reduction of a level of CC components of type T. Half components
// (p_half) are averaged as floats and stored by the truncating conversion.
template <typename T>
void reduce_level(const T *p_src, T *p_dst, int p_cc, int p_width, int p_height, bool p_half, bool p_renormalize) {
	for_each_2x2(p_width, p_height, [&](int64_t p_out, int64_t p_a, int64_t p_b, int64_t p_c, int64_t p_d) {
		const T *a = p_src + p_a * p_cc;
		const T *b = p_src + p_b * p_cc;
		const T *c = p_src + p_c * p_cc;
		const T *d = p_src + p_d * p_cc;
		T *out = p_dst + p_out * p_cc;
		for (int k = 0; k < p_cc; k++) {
			if constexpr (std::is_same_v<T, uint16_t>) {
				if (p_half) {
					const float sum = ImageHalf::half_bits_to_float(a[k]) + ImageHalf::half_bits_to_float(b[k]) + ImageHalf::half_bits_to_float(c[k]) + ImageHalf::half_bits_to_float(d[k]);
					out[k] = ImageHalf::float_to_half_bits(sum * 0.25f);
					continue;
				}
			}
			out[k] = average4<T>(a[k], b[k], c[k], d[k]);
		}
		if (p_renormalize && p_cc >= 3) {
			renormalize<T>(out, p_half);
		}
	});
}

// Packed formats: decode, average as floats, encode.
void reduce_level_packed(Image *p_image, const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	for_each_2x2(p_width, p_height, [&](int64_t p_out, int64_t p_a, int64_t p_b, int64_t p_c, int64_t p_d) {
		const Color a = p_image->_get_color_at_ofs(p_src, uint32_t(p_a));
		const Color b = p_image->_get_color_at_ofs(p_src, uint32_t(p_b));
		const Color c = p_image->_get_color_at_ofs(p_src, uint32_t(p_c));
		const Color d = p_image->_get_color_at_ofs(p_src, uint32_t(p_d));
		const Color mean((a.r + b.r + c.r + d.r) * 0.25f, (a.g + b.g + c.g + d.g) * 0.25f, (a.b + b.b + c.b + d.b) * 0.25f, (a.a + b.a + c.a + d.a) * 0.25f);
		p_image->_set_color_at_ofs(p_dst, uint32_t(p_out), mean);
	});
}

bool can_renormalize(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH:
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGB16I:
		case Image::FORMAT_RGBA16I:
			return true;
		default:
			return false;
	}
}

// Reduces one w x h level of the image's format into the next level.
void reduce_2x2(Image *p_image, const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height, bool p_renormalize) {
	const Image::Format format = p_image->get_format();
	const int ps = Image::get_format_bytes_per_pixel(format);
	if (format <= Image::FORMAT_RGBA8) {
		reduce_level<uint8_t>(p_src, p_dst, ps, p_width, p_height, false, p_renormalize);
	} else if (format >= Image::FORMAT_RF && format <= Image::FORMAT_RGBAF) {
		reduce_level<float>(reinterpret_cast<const float *>(p_src), reinterpret_cast<float *>(p_dst), ps / 4, p_width, p_height, false, p_renormalize);
	} else if (format >= Image::FORMAT_RH && format <= Image::FORMAT_RGBAH) {
		reduce_level<uint16_t>(reinterpret_cast<const uint16_t *>(p_src), reinterpret_cast<uint16_t *>(p_dst), ps / 2, p_width, p_height, true, p_renormalize);
	} else if (format >= Image::FORMAT_R16 && format <= Image::FORMAT_RGBA16I) {
		reduce_level<uint16_t>(reinterpret_cast<const uint16_t *>(p_src), reinterpret_cast<uint16_t *>(p_dst), ps / 2, p_width, p_height, false, p_renormalize);
	} else {
		reduce_level_packed(p_image, p_src, p_dst, p_width, p_height);
	}
}

} // namespace

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");
	const int64_t size = get_image_data_size(width, height, format, true);
	const Error err = data.resize(size);
	ERR_FAIL_COND_V(err, err);
	uint8_t *w = data.ptrw();
	const int levels = get_image_required_mipmaps(width, height, format);
	const bool renormalize = p_renormalize && can_renormalize(format);
	mipmaps = true;
	for (int i = 1; i <= levels; i++) {
		int64_t src_ofs, src_size, dst_ofs, dst_size;
		int sw, sh, dw, dh;
		get_mipmap_offset_size_and_dimensions(i - 1, src_ofs, src_size, sw, sh);
		get_mipmap_offset_size_and_dimensions(i, dst_ofs, dst_size, dw, dh);
		reduce_2x2(this, w + src_ofs, w + dst_ofs, sw, sh, renormalize);
	}
	return OK;
}

void Image::clear_mipmaps() {
	if (!mipmaps) {
		return;
	}
	if (is_empty()) {
		mipmaps = false;
		return;
	}
	data.resize(get_image_data_size(width, height, format, false));
	mipmaps = false;
}

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	ERR_FAIL_COND_MSG(int64_t(p_width) * p_height > MAX_PIXELS, vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));
	if (p_width == width && p_height == height) {
		return;
	}
	const ResampleFunc kernel = resample_kernel(format, p_interpolation);
	// Packed formats have no kernel: a zero-filled result would lose the
	// picture, so they are refused.
	ERR_FAIL_COND_MSG(kernel == nullptr, vformat("Cannot resize images of format %s.", get_format_name(format)));

	Ref<Image> dst = create_empty(p_width, p_height, false, format);
	ERR_FAIL_COND(dst->is_empty());
	uint8_t *w = dst->data.ptrw();
	const uint8_t *r = data.ptr();

	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float s = (float(p_width) / float(width) + float(p_height) / float(height)) * 0.5f;
		if (s >= 1.0f || !mipmaps) {
			kernel(r, w, width, height, p_width, p_height);
		} else {
			const float level = std::log(1.0f / s) / 0.6931472f;
			const int count = get_mipmap_count();
			const int mip1 = CLAMP(int(std::floor(level)), 0, count);
			const int mip2 = CLAMP(int(std::ceil(level)), 0, count);
			const float w1 = 1.0f - (level - float(mip1));
			int64_t ofs, size;
			int mw, mh;
			get_mipmap_offset_size_and_dimensions(mip1, ofs, size, mw, mh);
			kernel(r + ofs, w, mw, mh, p_width, p_height);
			if (mip2 != mip1) {
				Ref<Image> second = create_empty(p_width, p_height, false, format);
				ERR_FAIL_COND(second->is_empty());
				uint8_t *w2 = second->data.ptrw();
				get_mipmap_offset_size_and_dimensions(mip2, ofs, size, mw, mh);
				kernel(r + ofs, w2, mw, mh, p_width, p_height);
				const uint32_t alpha = MIN(uint32_t(uint16_t(w1 * 256.0f)), 256u);
				if (format <= FORMAT_RGBA8) {
					for (int64_t i = 0; i < second->data.size(); i++) {
						w2[i] = uint8_t((w2[i] * (256 - alpha) + w[i] * alpha) >> 8);
					}
				} else {
					// Wider channels mix as values with the same weight.
					const float t = float(alpha) / 256.0f;
					for (uint32_t i = 0; i < uint32_t(p_width) * uint32_t(p_height); i++) {
						second->_set_color_at_ofs(w2, i, second->_get_color_at_ofs(w2, i).lerp(dst->_get_color_at_ofs(w, i), t));
					}
				}
				dst = second;
			}
		}
	} else {
		kernel(r, w, width, height, p_width, p_height);
	}
	if (mipmaps) {
		dst->generate_mipmaps();
	}
	copy_internals_from(dst);
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	const auto next_po2 = [](int p_v) -> int {
		if (p_v <= 0) {
			return 0;
		}
		int64_t po2 = 1;
		while (po2 < p_v) {
			po2 <<= 1;
		}
		return int(MIN(po2, int64_t(MAX_WIDTH)));
	};
	int w = next_po2(width);
	int h = next_po2(height);
	if (w == 0 && h == 0) {
		return;
	}
	if (p_square) {
		w = h = MAX(w, h);
	}
	if (w != width || h != height) {
		resize(w, h, p_interpolation);
	}
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());
	Vector<uint8_t> new_data;
	if (mipmaps) {
		int64_t ofs, level_size;
		get_mipmap_offset_and_size(1, ofs, level_size);
		const int64_t size = data.size() - ofs;
		if (size > 0) {
			ERR_FAIL_COND(new_data.resize(size) != OK);
			memcpy(new_data.ptrw(), data.ptr() + ofs, size);
		}
		ERR_FAIL_COND(new_data.is_empty());
	} else {
		ERR_FAIL_COND(is_compressed());
		const int64_t size = int64_t(width / 2) * (height / 2) * get_format_bytes_per_pixel(format);
		ERR_FAIL_COND(new_data.resize(size) != OK);
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
		reduce_2x2(this, data.ptr(), new_data.ptrw(), width, height, false);
	}
	width = MAX(1, width / 2);
	height = MAX(1, height / 2);
	data = new_data;
}
