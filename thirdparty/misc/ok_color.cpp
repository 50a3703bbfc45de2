#include "thirdparty/misc/ok_color.h"

#include <cfloat>
#include <cmath>

namespace ok_color {

namespace {

constexpr float PI = 3.1415927f;
constexpr float TAU = 6.2831855f;

// Lightness toe: maps Oklab L to a lightness with a more even perceptual
// spacing near black.
constexpr float K1 = 0.206f;
constexpr float K2 = 0.03f;
constexpr float K3 = (1.0f + K1) / (1.0f + K2);

float toe(float p_x) {
	return 0.5f * (K3 * p_x - K1 + std::sqrt((K3 * p_x - K1) * (K3 * p_x - K1) + 4 * K2 * K3 * p_x));
}

float toe_inv(float p_x) {
	return (p_x * p_x + K1 * p_x) / (K3 * (p_x + K2));
}

float srgb_transfer(float p_x) {
	return p_x > 0.0031308f ? 1.055f * std::pow(p_x, 0.41666666f) - 0.055f : 12.92f * p_x;
}

float srgb_transfer_inv(float p_x) {
	return p_x > 0.04045f ? std::pow((p_x + 0.055f) / 1.055f, 2.4f) : p_x / 12.92f;
}

RGB to_srgb(const RGB &p_linear) {
	return { srgb_transfer(p_linear.r), srgb_transfer(p_linear.g), srgb_transfer(p_linear.b) };
}

struct ST {
	float S;
	float T;
};

ST to_st(const Cusp &p_cusp) {
	return { p_cusp.C / p_cusp.L, p_cusp.C / (1.0f - p_cusp.L) };
}

// Rational fits of the saturation and "toe" slopes at the middle chroma,
// smooth in the hue direction.
ST get_st_mid(float p_a, float p_b) {
	const float S = 0.11516993f + 1.0f / (+7.44778970f + 4.15901240f * p_b + p_a * (-2.19557347f + 1.75198401f * p_b + p_a * (-2.13704948f - 10.02301043f * p_b + p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));
	const float T = 0.11239642f + 1.0f / (+1.61320320f - 0.68124379f * p_b + p_a * (+0.40370612f + 0.90148123f * p_b + p_a * (-0.27087943f + 0.61223990f * p_b + p_a * (+0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));
	return { S, T };
}

} // namespace

Lab linear_to_oklab(const RGB &p_rgb) {
	const float l = 0.4122214708f * p_rgb.r + 0.5363325363f * p_rgb.g + 0.0514459929f * p_rgb.b;
	const float m = 0.2119034982f * p_rgb.r + 0.6806995451f * p_rgb.g + 0.1073969566f * p_rgb.b;
	const float s = 0.0883024619f * p_rgb.r + 0.2817188376f * p_rgb.g + 0.6299787005f * p_rgb.b;

	const float l_ = std::cbrt(l);
	const float m_ = std::cbrt(m);
	const float s_ = std::cbrt(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

RGB oklab_to_linear(const Lab &p_lab) {
	const float l_ = p_lab.L + 0.3963377774f * p_lab.a + 0.2158037573f * p_lab.b;
	const float m_ = p_lab.L - 0.1055613458f * p_lab.a - 0.0638541728f * p_lab.b;
	const float s_ = p_lab.L - 0.0894841775f * p_lab.a - 1.2914855480f * p_lab.b;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	return {
		+4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
		-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
		-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
	};
}

float max_saturation(float p_a, float p_b) {
	// The channel that clips first picks the polynomial and the row of the
	// inverse matrix.
	float k0, k1, k2, k3, k4, wl, wm, ws;
	if (-1.88170328f * p_a - 0.80936493f * p_b > 1) {
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
		wl = +4.0767416621f;
		wm = -3.3077115913f;
		ws = +0.2309699292f;
	} else if (1.81444104f * p_a - 1.19445276f * p_b > 1) {
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
		wl = -1.2684380046f;
		wm = +2.6097574011f;
		ws = -0.3413193965f;
	} else {
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
		wl = -0.0041960863f;
		wm = -0.7034186147f;
		ws = +1.7076147010f;
	}

	float S = k0 + k1 * p_a + k2 * p_b + k3 * p_a * p_a + k4 * p_a * p_b;

	// One Halley step on the clipping channel reaching 0.
	const float k_l = +0.3963377774f * p_a + 0.2158037573f * p_b;
	const float k_m = -0.1055613458f * p_a - 0.0638541728f * p_b;
	const float k_s = -0.0894841775f * p_a - 1.2914855480f * p_b;

	const float l_ = 1.0f + S * k_l;
	const float m_ = 1.0f + S * k_m;
	const float s_ = 1.0f + S * k_s;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	const float l_dS = 3.0f * k_l * l_ * l_;
	const float m_dS = 3.0f * k_m * m_ * m_;
	const float s_dS = 3.0f * k_s * s_ * s_;

	const float l_dS2 = 6.0f * k_l * k_l * l_;
	const float m_dS2 = 6.0f * k_m * k_m * m_;
	const float s_dS2 = 6.0f * k_s * k_s * s_;

	const float f = wl * l + wm * m + ws * s;
	const float f1 = wl * l_dS + wm * m_dS + ws * s_dS;
	const float f2 = wl * l_dS2 + wm * m_dS2 + ws * s_dS2;

	S = S - f * f1 / (f1 * f1 - 0.5f * f * f2);
	return S;
}

Cusp find_cusp(float p_a, float p_b) {
	const float S_cusp = max_saturation(p_a, p_b);
	const RGB rgb_at_max = oklab_to_linear({ 1, S_cusp * p_a, S_cusp * p_b });
	const float L_cusp = std::cbrt(1.0f / std::fmax(std::fmax(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	const float C_cusp = L_cusp * S_cusp;
	return { L_cusp, C_cusp };
}

float gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const Cusp &p_cusp) {
	float t;
	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.0f) {
		// Below the cusp line: the triangle edge towards black is exact.
		t = p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
	} else {
		// Above it: intersect the edge towards white, then refine with one
		// Halley step per channel and keep the smallest positive step.
		t = p_cusp.C * (p_L0 - 1.0f) / (p_C1 * (p_cusp.L - 1.0f) + p_cusp.C * (p_L0 - p_L1));

		const float dL = p_L1 - p_L0;
		const float dC = p_C1;

		const float k_l = +0.3963377774f * p_a + 0.2158037573f * p_b;
		const float k_m = -0.1055613458f * p_a - 0.0638541728f * p_b;
		const float k_s = -0.0894841775f * p_a - 1.2914855480f * p_b;

		const float l_dt = dL + dC * k_l;
		const float m_dt = dL + dC * k_m;
		const float s_dt = dL + dC * k_s;

		const float L = p_L0 * (1.0f - t) + t * p_L1;
		const float C = t * p_C1;

		const float l_ = L + C * k_l;
		const float m_ = L + C * k_m;
		const float s_ = L + C * k_s;

		const float l = l_ * l_ * l_;
		const float m = m_ * m_ * m_;
		const float s = s_ * s_ * s_;

		const float ldt = 3 * l_dt * l_ * l_;
		const float mdt = 3 * m_dt * m_ * m_;
		const float sdt = 3 * s_dt * s_ * s_;

		const float ldt2 = 6 * l_dt * l_dt * l_;
		const float mdt2 = 6 * m_dt * m_dt * m_;
		const float sdt2 = 6 * s_dt * s_dt * s_;

		const float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s - 1;
		const float r1 = 4.0767416621f * ldt - 3.3077115913f * mdt + 0.2309699292f * sdt;
		const float r2 = 4.0767416621f * ldt2 - 3.3077115913f * mdt2 + 0.2309699292f * sdt2;

		const float u_r = r1 / (r1 * r1 - 0.5f * r * r2);
		float t_r = -r * u_r;

		const float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s - 1;
		const float g1 = -1.2684380046f * ldt + 2.6097574011f * mdt - 0.3413193965f * sdt;
		const float g2 = -1.2684380046f * ldt2 + 2.6097574011f * mdt2 - 0.3413193965f * sdt2;

		const float u_g = g1 / (g1 * g1 - 0.5f * g * g2);
		float t_g = -g * u_g;

		const float b = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s - 1;
		const float b1 = -0.0041960863f * ldt - 0.7034186147f * mdt + 1.7076147010f * sdt;
		const float b2 = -0.0041960863f * ldt2 - 0.7034186147f * mdt2 + 1.7076147010f * sdt2;

		const float u_b = b1 / (b1 * b1 - 0.5f * b * b2);
		float t_b = -b * u_b;

		t_r = u_r >= 0.0f ? t_r : FLT_MAX;
		t_g = u_g >= 0.0f ? t_g : FLT_MAX;
		t_b = u_b >= 0.0f ? t_b : FLT_MAX;

		t += std::fmin(t_r, std::fmin(t_g, t_b));
	}
	return t;
}

ChromaBounds chroma_bounds(float p_L, float p_a, float p_b) {
	const Cusp cusp = find_cusp(p_a, p_b);

	// At constant lightness with unit chroma at the far end, the parameter is
	// the chroma itself.
	const float C_max = gamut_intersection(p_a, p_b, p_L, 1, p_L, cusp);
	const ST st_max = to_st(cusp);

	// Scale factor to compensate for the curved part of the gamut shape.
	const float k = C_max / std::fmin((p_L * st_max.S), (1 - p_L) * st_max.T);

	float C_mid;
	{
		const ST st_mid = get_st_mid(p_a, p_b);
		const float C_a = p_L * st_mid.S;
		const float C_b = (1.0f - p_L) * st_mid.T;
		C_mid = 0.9f * k * std::sqrt(std::sqrt(1.0f / (1.0f / (C_a * C_a * C_a * C_a) + 1.0f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		const float C_a = p_L * 0.4f;
		const float C_b = (1.0f - p_L) * 0.8f;
		C_0 = std::sqrt(1.0f / (1.0f / (C_a * C_a) + 1.0f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

RGB okhsl_to_rgb(const HSL &p_hsl) {
	const float h = p_hsl.h;
	const float s = p_hsl.s;
	const float l = p_hsl.l;

	if (l == 1.0f) {
		return { 1.0f, 1.0f, 1.0f };
	} else if (l == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	const float a_ = std::cos(TAU * h);
	const float b_ = std::sin(TAU * h);
	const float L = toe_inv(l);

	const ChromaBounds cs = chroma_bounds(L, a_, b_);
	const float C_0 = cs.C_0;
	const float C_mid = cs.C_mid;
	const float C_max = cs.C_max;

	const float mid = 0.8f;
	const float mid_inv = 1.25f;

	float C, t, k_0, k_1, k_2;
	if (s < mid) {
		t = mid_inv * s;
		k_1 = mid * C_0;
		k_2 = (1.0f - k_1 / C_mid);
		C = t * k_1 / (1.0f - k_2 * t);
	} else {
		t = (s - mid) / (1 - mid);
		k_0 = C_mid;
		k_1 = (1.0f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		k_2 = (1.0f - (k_1) / (C_max - C_mid));
		C = k_0 + t * k_1 / (1.0f - k_2 * t);
	}

	return to_srgb(oklab_to_linear({ L, C * a_, C * b_ }));
}

RGB okhsv_to_rgb(const HSV &p_hsv) {
	const float h = p_hsv.h;
	const float s = p_hsv.s;
	const float v = p_hsv.v;

	if (v == 0.0f) {
		// Black whatever the hue and saturation (the general path divides
		// the zero lightness by itself).
		return { 0.0f, 0.0f, 0.0f };
	}

	const float a_ = std::cos(TAU * h);
	const float b_ = std::sin(TAU * h);

	const Cusp cusp = find_cusp(a_, b_);
	const ST st_max = to_st(cusp);
	const float S_max = st_max.S;
	const float T_max = st_max.T;
	const float S_0 = 0.5f;
	const float k = 1 - S_0 / S_max;

	// L, C of the colour with the same hue and saturation at value 1.
	const float L_v = 1 - s * S_0 / (S_0 + T_max - T_max * k * s);
	const float C_v = s * T_max * S_0 / (S_0 + T_max - T_max * k * s);

	float L = v * L_v;
	float C = v * C_v;

	// Undo the toe.
	const float L_vt = toe_inv(L_v);
	const float C_vt = C_v * L_vt / L_v;

	const float L_new = toe_inv(L);
	C = C * L_new / L;
	L = L_new;

	const RGB rgb_scale = oklab_to_linear({ L_vt, a_ * C_vt, b_ * C_vt });
	const float scale_L = std::cbrt(1.0f / std::fmax(std::fmax(rgb_scale.r, rgb_scale.g), std::fmax(rgb_scale.b, 0.0f)));

	L = L * scale_L;
	C = C * scale_L;

	return to_srgb(oklab_to_linear({ L, C * a_, C * b_ }));
}

HSL rgb_to_okhsl(const RGB &p_rgb) {
	if (p_rgb.r == 0.0f && p_rgb.g == 0.0f && p_rgb.b == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	const Lab lab = linear_to_oklab({ srgb_transfer_inv(p_rgb.r), srgb_transfer_inv(p_rgb.g), srgb_transfer_inv(p_rgb.b) });

	const float C = std::sqrt(lab.a * lab.a + lab.b * lab.b);
	const float L = lab.L;
	if (C == 0.0f || (p_rgb.r == p_rgb.g && p_rgb.g == p_rgb.b)) {
		// A grey has no hue direction. The published code divides by its
		// (zero or rounding-noise) chroma, and for white by 1 - L = 0, and
		// returns NaN or a meaningless hue; a grey is hue 0, saturation 0.
		return { 0.0f, 0.0f, toe(L) };
	}
	const float a_ = lab.a / C;
	const float b_ = lab.b / C;

	const float h = 0.5f + 0.5f * std::atan2(-lab.b, -lab.a) / PI;

	const ChromaBounds cs = chroma_bounds(L, a_, b_);
	const float C_0 = cs.C_0;
	const float C_mid = cs.C_mid;
	const float C_max = cs.C_max;

	const float mid = 0.8f;
	const float mid_inv = 1.25f;

	float s;
	if (C < C_mid) {
		const float k_1 = mid * C_0;
		const float k_2 = (1.0f - k_1 / C_mid);

		const float t = C / (k_1 + k_2 * C);
		s = t * mid;
	} else {
		const float k_0 = C_mid;
		const float k_1 = (1.0f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		const float k_2 = (1.0f - (k_1) / (C_max - C_mid));

		const float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = mid + (1.0f - mid) * t;
	}

	const float l = toe(L);
	return { h, s, l };
}

} // namespace ok_color
