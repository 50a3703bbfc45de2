// The band splitter of the graphic equalizers: a preset list of band centre
// frequencies and, per band, the coefficients of a second-order band-pass
// resonator at the mix rate. Processors are plain values handed out per band
// and channel; recalculating does not reach processors already handed out.
#pragma once

#include "core/templates/vector.h"

class EQFilter {
public:
	enum Preset {
		PRESET_6_BANDS,
		PRESET_8_BANDS,
		PRESET_10_BANDS,
		PRESET_21_BANDS,
		PRESET_31_BANDS,
	};

	struct BandProcessor {
		float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
		float x0 = 0.0f, x1 = 0.0f, x2 = 0.0f;
		float y0 = 0.0f, y1 = 0.0f, y2 = 0.0f;

		// y[k] = c1·(x[k] − x[k−2]) + c3·y[k−1] − c2·y[k−2], in place.
		inline void process_one(float &p_sample) {
			x0 = p_sample;
			y0 = c1 * (x0 - x2) + c3 * y1 - c2 * y2;
			p_sample = y0;
			x2 = x1;
			x1 = x0;
			y2 = y1;
			y1 = y0;
		}
	};

private:
	struct Band {
		float freq = 0.0f;
		float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
	};

	Vector<Band> band;
	float mix_rate = 44100.0f;

	void recalculate_band_coefficients();

public:
	void set_mix_rate(float p_mix_rate);
	// Any value outside the presets leaves no bands.
	void set_preset_band_mode(Preset p_preset);
	void set_bands(const Vector<float> &p_bands);
	int get_band_count() const { return band.size(); }
	// 0, with an index error, for a bad band.
	float get_band_frequency(int p_band);
	// An all-zero processor, with an index error, for a bad band.
	BandProcessor get_band_processor(int p_band) const;
};
