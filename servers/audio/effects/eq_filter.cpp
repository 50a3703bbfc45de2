#include "servers/audio/effects/eq_filter.h"

#include "core/error_reporting/error_macros.h"

#include <cmath>
#include <iterator>

namespace {
const double BANDS_6[] = { 32, 100, 320, 1000, 3200, 10000 };
const double BANDS_8[] = { 32, 72, 192, 512, 1200, 3000, 7500, 16000 };
const double BANDS_10[] = { 31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
const double BANDS_21[] = { 22, 32, 44, 63, 90, 125, 175, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000, 11000, 16000, 22000 };
const double BANDS_31[] = { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 };

constexpr double LN2 = 0.6931471805599453;
constexpr double TWO_PI = 6.283185307179586;

// A neighbour's logarithm is rounded to single precision first.
inline double log2_neighbour(float p_freq) {
	return double(float(std::log(double(p_freq)))) / LN2;
}
} // namespace

void EQFilter::recalculate_band_coefficients() {
	const int n = band.size();
	for (int i = 0; i < n; i++) {
		const double f = band[i].freq;
		const double own = std::log(f) / LN2;
		double w;
		if (n == 1) {
			w = 1.0;
		} else if (i == 0) {
			w = log2_neighbour(band[1].freq) - own;
		} else if (i == n - 1) {
			w = own - log2_neighbour(band[n - 2].freq);
		} else {
			w = ((log2_neighbour(band[i + 1].freq) - own) + (own - log2_neighbour(band[i - 1].freq))) * 0.5;
		}
		const double fl = std::round(f / std::pow(2.0, 0.5 * w));
		const double th = TWO_PI * f / double(mix_rate);
		const double thl = TWO_PI * fl / double(mix_rate);
		const double g = 0.5000000000000001;
		const double c2a = std::cos(th) * std::cos(th);
		const double cc = std::cos(thl) * std::cos(th);
		const double s2l = std::sin(thl) * std::sin(thl);
		const double c2l = std::cos(thl) * std::cos(thl);
		const double a = g * c2a - 1.0000000000000002 * cc + g - s2l;
		const double b = 1.0000000000000002 * c2l + g * c2a - 1.0000000000000002 * cc - g + s2l;
		const double c = 0.12500000000000003 * c2a - 0.25000000000000006 * cc + 0.12500000000000003 - 0.25 * s2l;
		const double disc = b * b - 4.0 * a * c;
		const bool roots = !(2.0 * a == 0.0 || disc < 0.0);
		if (!roots) {
			ERR_PRINT("Condition \"roots == 0\" is true. Continuing.");
			continue;
		}
		const double r = (-b + std::sqrt(disc)) / (2.0 * a);
		band.write[i].c1 = float(2.0 * ((0.5 - r) * 0.5));
		band.write[i].c2 = float(2.0 * r);
		band.write[i].c3 = float(2.0 * (0.5 + r) * std::cos(th));
	}
}

void EQFilter::set_mix_rate(float p_mix_rate) {
	mix_rate = p_mix_rate;
	recalculate_band_coefficients();
}

void EQFilter::set_preset_band_mode(Preset p_preset) {
	band.clear();
	const double *table = nullptr;
	int count = 0;
	switch (p_preset) {
		case PRESET_6_BANDS:
			table = BANDS_6;
			count = int(std::size(BANDS_6));
			break;
		case PRESET_8_BANDS:
			table = BANDS_8;
			count = int(std::size(BANDS_8));
			break;
		case PRESET_10_BANDS:
			table = BANDS_10;
			count = int(std::size(BANDS_10));
			break;
		case PRESET_21_BANDS:
			table = BANDS_21;
			count = int(std::size(BANDS_21));
			break;
		case PRESET_31_BANDS:
			table = BANDS_31;
			count = int(std::size(BANDS_31));
			break;
	}
	for (int i = 0; i < count; i++) {
		Band b;
		b.freq = float(table[i]);
		band.push_back(b);
	}
	recalculate_band_coefficients();
}

void EQFilter::set_bands(const Vector<float> &p_bands) {
	band.resize(p_bands.size());
	for (int i = 0; i < p_bands.size(); i++) {
		band.write[i].freq = p_bands[i];
	}
	recalculate_band_coefficients();
}

float EQFilter::get_band_frequency(int p_band) {
	ERR_FAIL_INDEX_V(p_band, band.size(), 0);
	return band[p_band].freq;
}

EQFilter::BandProcessor EQFilter::get_band_processor(int p_band) const {
	BandProcessor bp;
	ERR_FAIL_INDEX_V(p_band, band.size(), bp);
	bp.c1 = band[p_band].c1;
	bp.c2 = band[p_band].c2;
	bp.c3 = band[p_band].c3;
	return bp;
}
