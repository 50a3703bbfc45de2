// Conversions between sRGB and the Oklab perceptual colour model with its two
// cylindrical forms, Okhsl and Okhsv, after Björn Ottosson's published
// definition (2020/2021, MIT licence): every matrix, polynomial and fitting
// constant is the single-precision value of that definition.
//
// Stateless float functions: any thread, no allocation. Hues are in turns
// ([0, 1) for results; any value as input, used through cos and sin only).
// Results are not clamped. Two degenerate inputs of the published code give
// NaN there; here a grey (zero chroma) maps to hue 0 and saturation 0, and a
// value of 0 in Okhsv gives black.
#pragma once

namespace ok_color {

struct RGB {
	float r;
	float g;
	float b;
};

struct Lab {
	float L;
	float a;
	float b;
};

struct HSL {
	float h;
	float s;
	float l;
};

struct HSV {
	float h;
	float s;
	float v;
};

// Lightness and chroma of the most saturated in-gamut colour of one hue.
struct Cusp {
	float L;
	float C;
};

// Chroma limits for one lightness and hue direction: the low-saturation
// anchor, the mid point and the gamut edge.
struct ChromaBounds {
	float C_0;
	float C_mid;
	float C_max;
};

Lab linear_to_oklab(const RGB &p_rgb);
RGB oklab_to_linear(const Lab &p_lab);

// The largest C / L inside the gamut along the unit hue direction (a, b).
float max_saturation(float p_a, float p_b);
Cusp find_cusp(float p_a, float p_b);
// The parameter t along the line from (L0, 0) to (L1, C1) where it leaves
// the gamut, for the unit hue direction (a, b).
float gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const Cusp &p_cusp);
ChromaBounds chroma_bounds(float p_L, float p_a, float p_b);

// sRGB (gamma-encoded) results and arguments.
RGB okhsl_to_rgb(const HSL &p_hsl);
RGB okhsv_to_rgb(const HSV &p_hsv);
HSL rgb_to_okhsl(const RGB &p_rgb);

} // namespace ok_color
