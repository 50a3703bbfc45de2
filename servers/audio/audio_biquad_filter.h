// A second-order recursive filter (biquad) in eight designs, and the running
// state that applies one to a signal.
//
// AudioBiquadFilter only holds design parameters; coefficients are derived
// whenever a Processor pulls them. A Processor refers to a filter without
// owning it: the filter must live from attach() to pull_coefficients(); process()
// never reads it. Coefficients are normalised by a0 with the feedback terms
// negated: y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2.
//
// No locks: each processor belongs to one channel used by one thread (the
// mixing thread). Per sample: five multiplications, no allocation.
#pragma once

#include <cstdint>

class AudioBiquadFilter {
public:
	enum Mode : int32_t {
		MODE_BANDPASS = 0,
		MODE_HIGHPASS = 1,
		MODE_LOWPASS = 2,
		MODE_NOTCH = 3,
		MODE_PEAK = 4,
		MODE_BANDLIMIT = 5,
		MODE_LOWSHELF = 6,
		MODE_HIGHSHELF = 7,
	};

	struct Coefficients {
		double a1 = 0.0;
		double a2 = 0.0;
		double b0 = 0.0;
		double b1 = 0.0;
		double b2 = 0.0;
	};

	class Processor {
		AudioBiquadFilter *filter = nullptr;
		Coefficients coeffs;
		float out_1 = 0.0f;
		float out_2 = 0.0f;
		float in_1 = 0.0f;
		float in_2 = 0.0f;
		Coefficients ramp_step;

	public:
		void attach(AudioBiquadFilter *p_filter, bool p_clear_history);
		// 0: take the filter's set at once. L > 0: keep the current set and
		// step towards the new one over L ramped samples.
		void pull_coefficients(int p_ramp_length);
		// Filters p_count samples in place, p_stride floats apart.
		void process(float *p_samples, int p_count, int p_stride, bool p_ramp);
		// One sample of process(), for callers that expand their loop.
		inline float process_one(float p_x, bool p_ramp) {
			double y = coeffs.b0 * p_x + coeffs.b1 * in_1 + coeffs.b2 * in_2 + coeffs.a1 * out_1 + coeffs.a2 * out_2;
			float yf = float(y);
			in_2 = in_1;
			in_1 = p_x;
			out_2 = out_1;
			out_1 = yf;
			if (p_ramp) {
				coeffs.a1 += ramp_step.a1;
				coeffs.a2 += ramp_step.a2;
				coeffs.b0 += ramp_step.b0;
				coeffs.b1 += ramp_step.b1;
				coeffs.b2 += ramp_step.b2;
			}
			return yf;
		}
		bool has_filter() const { return filter != nullptr; }
		const Coefficients &get_coefficients() const { return coeffs; }
	};

private:
	float cutoff = 5000.0f;
	float resonance = 0.5f;
	float gain = 1.0f;
	float sampling_rate = 44100.0f;
	int32_t stages = 1;
	Mode mode = MODE_LOWPASS;

public:
	void set_mode(Mode p_mode) { mode = p_mode; }
	void set_cutoff(float p_cutoff) { cutoff = p_cutoff; }
	void set_resonance(float p_resonance) { resonance = p_resonance; }
	void set_gain(float p_gain) { gain = p_gain; }
	void set_sampling_rate(float p_rate) { sampling_rate = p_rate; }
	void set_stages(int32_t p_stages) { stages = p_stages; }

	// The cutoff is held below 0.499 × the sampling rate, so every design stays
	// stable; the band-limit design's lower frequency is held at 0.0001 Hz or
	// more, so its coefficients stay finite.
	void compute_coefficients(Coefficients *r_coeffs) const;
	// Squared magnitude of the response of p_coeffs at p_frequency Hz.
	float get_power_response(float p_frequency, const Coefficients &p_coeffs) const;
};
