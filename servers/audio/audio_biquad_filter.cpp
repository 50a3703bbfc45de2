#include "servers/audio/audio_biquad_filter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double TWO_PI = 6.283185307179586;
// Above Nyquist a section's poles leave the unit circle; stay just below it.
constexpr double NYQUIST_GUARD = 0.499;
} // namespace

void AudioBiquadFilter::compute_coefficients(Coefficients *r_coeffs) const {
	const double nyquist_cap = NYQUIST_GUARD * double(sampling_rate);
	double b0, b1, b2, a0, a1, a2;

	if (mode == MODE_BANDLIMIT) {
		// Here the resonance is the lower edge frequency of the band.
		const float low = std::max(resonance, 0.0001f);
		double fc = double(cutoff + low) * 0.5;
		fc = std::min(fc, nyquist_cap);
		const double w = TWO_PI * fc / sampling_rate;
		const double s = std::sin(w);
		const double c = std::cos(w);
		const double bw = (std::log(fc) - std::log(double(low))) / 0.6931471805599453;
		const double alpha = s * std::sinh(0.34657359027997264 * bw * w / s);
		b0 = alpha;
		b1 = 0.0;
		b2 = -alpha;
		a0 = 1.0 + alpha;
		a1 = -2.0 * c;
		a2 = 1.0 - alpha;
	} else {
		const int64_t limit = int64_t(0.5f * sampling_rate + 512.0f);
		double f = std::min(double(cutoff), double(limit));
		f = std::min(f, nyquist_cap);
		if (f < 1.0) {
			f = 1.0;
		}
		const double w = TWO_PI * f / sampling_rate;
		const double s = std::sin(w);
		const double c = std::cos(w);
		double q = resonance > 0.0f ? double(resonance) : 0.0001;
		double g = gain < 0.001f ? 0.001 : double(gain);
		if (mode == MODE_BANDPASS) {
			q *= 2.0;
		} else if (mode == MODE_PEAK) {
			q *= 3.0;
		}
		if (stages > 1) {
			if (q > 1.0) {
				q = std::pow(q, 1.0 / stages);
			}
			g = std::pow(g, 1.0 / (stages + 1));
		}
		const double alpha = s / (2.0 * q);
		const double beta = std::sqrt(g) / std::sqrt(q) * s;
		a0 = 1.0 + alpha;
		a1 = -2.0 * c;
		a2 = 1.0 - alpha;
		switch (mode) {
			case MODE_BANDPASS:
				b0 = alpha * std::sqrt(q + 1.0);
				b1 = 0.0;
				b2 = -alpha * std::sqrt(q + 1.0);
				break;
			case MODE_HIGHPASS:
				b0 = (1.0 + c) / 2.0;
				b1 = -(1.0 + c);
				b2 = (1.0 + c) / 2.0;
				break;
			case MODE_NOTCH:
				b0 = 1.0;
				b1 = -2.0 * c;
				b2 = 1.0;
				break;
			case MODE_PEAK:
				b0 = 1.0 + alpha * g;
				b1 = -2.0 * c;
				b2 = 1.0 - alpha * g;
				a0 = 1.0 + alpha / g;
				a2 = 1.0 - alpha / g;
				break;
			case MODE_LOWSHELF:
				b0 = g * ((g + 1.0) - (g - 1.0) * c + beta);
				b1 = 2.0 * g * ((g - 1.0) - (g + 1.0) * c);
				b2 = g * ((g + 1.0) - (g - 1.0) * c - beta);
				a0 = (g + 1.0) + (g - 1.0) * c + beta;
				a1 = -2.0 * ((g - 1.0) + (g + 1.0) * c);
				a2 = (g + 1.0) + (g - 1.0) * c - beta;
				break;
			case MODE_HIGHSHELF:
				b0 = g * ((g + 1.0) + (g - 1.0) * c + beta);
				b1 = -2.0 * g * ((g - 1.0) + (g + 1.0) * c);
				b2 = g * ((g + 1.0) + (g - 1.0) * c - beta);
				a0 = (g + 1.0) - (g - 1.0) * c + beta;
				a1 = 2.0 * ((g - 1.0) - (g + 1.0) * c);
				a2 = (g + 1.0) - (g - 1.0) * c - beta;
				break;
			case MODE_LOWPASS:
			default:
				b0 = (1.0 - c) / 2.0;
				b1 = 1.0 - c;
				b2 = (1.0 - c) / 2.0;
				break;
		}
	}

	r_coeffs->b0 = b0 / a0;
	r_coeffs->b1 = b1 / a0;
	r_coeffs->b2 = b2 / a0;
	r_coeffs->a1 = -a1 / a0;
	r_coeffs->a2 = -a2 / a0;
}

float AudioBiquadFilter::get_power_response(float p_frequency, const Coefficients &p_coeffs) const {
	const float w = p_frequency / sampling_rate * float(TWO_PI);
	const float w2 = w * 2.0f;
	const float cw = std::cos(w), sw = std::sin(w);
	const float c2w = std::cos(w2), s2w = std::sin(w2);
	const double nr = p_coeffs.b0 + p_coeffs.b1 * cw + p_coeffs.b2 * c2w;
	const double ni = p_coeffs.b1 * sw + p_coeffs.b2 * s2w;
	const double dr = 1.0 - p_coeffs.a1 * cw - p_coeffs.a2 * c2w;
	const double di = p_coeffs.a1 * sw + p_coeffs.a2 * s2w;
	return float((nr * nr + ni * ni) / (dr * dr + di * di));
}

void AudioBiquadFilter::Processor::attach(AudioBiquadFilter *p_filter, bool p_clear_history) {
	if (p_clear_history) {
		out_1 = out_2 = in_1 = in_2 = 0.0f;
	}
	filter = p_filter;
}

void AudioBiquadFilter::Processor::pull_coefficients(int p_ramp_length) {
	if (!filter) {
		return;
	}
	if (p_ramp_length == 0) {
		filter->compute_coefficients(&coeffs);
		return;
	}
	const Coefficients old = coeffs;
	filter->compute_coefficients(&coeffs);
	const double l = p_ramp_length;
	ramp_step.a1 = (coeffs.a1 - old.a1) / l;
	ramp_step.a2 = (coeffs.a2 - old.a2) / l;
	ramp_step.b0 = (coeffs.b0 - old.b0) / l;
	ramp_step.b1 = (coeffs.b1 - old.b1) / l;
	ramp_step.b2 = (coeffs.b2 - old.b2) / l;
	coeffs = old;
}

void AudioBiquadFilter::Processor::process(float *p_samples, int p_count, int p_stride, bool p_ramp) {
	if (!filter || p_count <= 0) {
		return;
	}
	for (int i = 0; i < p_count; i++) {
		*p_samples = process_one(*p_samples, p_ramp);
		p_samples += p_stride;
	}
}
