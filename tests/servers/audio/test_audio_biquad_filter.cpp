#include "servers/audio/audio_biquad_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
AudioBiquadFilter::Coefficients design(AudioBiquadFilter::Mode p_mode, float p_cutoff, float p_resonance = 0.5f, float p_gain = 1.0f, int p_stages = 1, float p_rate = 44100.0f) {
	AudioBiquadFilter f;
	f.set_mode(p_mode);
	f.set_cutoff(p_cutoff);
	f.set_resonance(p_resonance);
	f.set_gain(p_gain);
	f.set_stages(p_stages);
	f.set_sampling_rate(p_rate);
	AudioBiquadFilter::Coefficients c;
	f.compute_coefficients(&c);
	return c;
}

bool poles_inside_unit_circle(const AudioBiquadFilter::Coefficients &p_c) {
	// Denominator 1 - a1 z^-1 - a2 z^-2: stable when |a2| < 1 and |a1| < 1 - a2.
	return std::fabs(p_c.a2) < 1.0 && std::fabs(p_c.a1) < 1.0 - p_c.a2;
}
} // namespace

TEST(AudioBiquadFilter, LowpassPassesDcHighpassBlocksIt) {
	AudioBiquadFilter f;
	AudioBiquadFilter::Coefficients c = design(AudioBiquadFilter::MODE_LOWPASS, 1000.0f);
	EXPECT_NEAR(f.get_power_response(0.0f, c), 1.0f, 1e-5f);
	c = design(AudioBiquadFilter::MODE_HIGHPASS, 1000.0f);
	EXPECT_NEAR(f.get_power_response(0.0f, c), 0.0f, 1e-6f);
}

// No setting may give an unstable section: cutoffs at and above Nyquist and a
// zero or negative resonance.
TEST(AudioBiquadFilter, EveryExtremeSettingStaysStableAndFinite) {
	const AudioBiquadFilter::Mode modes[] = { AudioBiquadFilter::MODE_BANDPASS, AudioBiquadFilter::MODE_HIGHPASS, AudioBiquadFilter::MODE_LOWPASS, AudioBiquadFilter::MODE_NOTCH, AudioBiquadFilter::MODE_PEAK, AudioBiquadFilter::MODE_LOWSHELF, AudioBiquadFilter::MODE_HIGHSHELF };
	const float cutoffs[] = { -5.0f, 0.0f, 1.0f, 1000.0f, 22050.0f, 22500.0f, 30000.0f, 1e9f };
	const float resonances[] = { -1.0f, 0.0f, 0.5f, 1.0f, 20.0f };
	for (AudioBiquadFilter::Mode m : modes) {
		for (float fc : cutoffs) {
			for (float q : resonances) {
				for (int stages : { 1, 4 }) {
					const AudioBiquadFilter::Coefficients c = design(m, fc, q, 0.0f, stages);
					const double v[] = { c.a1, c.a2, c.b0, c.b1, c.b2 };
					for (double x : v) {
						ASSERT_TRUE(std::isfinite(x)) << m << " " << fc << " " << q;
					}
					ASSERT_TRUE(poles_inside_unit_circle(c)) << m << " " << fc << " " << q;
				}
			}
		}
	}
}

// The band limit reads its resonance as the band's lower edge in Hz; an edge
// at or below 0 has no logarithm and is held at 0.0001 Hz.
TEST(AudioBiquadFilter, BandLimitLowerEdgeIsFloored) {
	struct Case {
		float cutoff, low;
	};
	const Case cases[] = { { 1000.0f, 0.0f }, { 1000.0f, -3.0f }, { 1000.0f, 100.0f }, { 20000.0f, 5000.0f }, { 30000.0f, 10000.0f } };
	for (const Case &k : cases) {
		const AudioBiquadFilter::Coefficients c = design(AudioBiquadFilter::MODE_BANDLIMIT, k.cutoff, k.low);
		const double v[] = { c.a1, c.a2, c.b0, c.b1, c.b2 };
		for (double x : v) {
			ASSERT_TRUE(std::isfinite(x)) << k.cutoff << " " << k.low;
		}
		EXPECT_TRUE(poles_inside_unit_circle(c)) << k.cutoff << " " << k.low;
	}
	EXPECT_EQ(design(AudioBiquadFilter::MODE_BANDLIMIT, 1000.0f, 0.0f).b0, design(AudioBiquadFilter::MODE_BANDLIMIT, 1000.0f, 0.0001f).b0);
}

TEST(AudioBiquadFilter, StagesReshapeQAndGain) {
	// Band pass with resonance 1: Q doubles to 2, then two stages give √2.
	AudioBiquadFilter::Coefficients two = design(AudioBiquadFilter::MODE_BANDPASS, 1000.0f, 1.0f, 1.0f, 2);
	AudioBiquadFilter::Coefficients one = design(AudioBiquadFilter::MODE_BANDPASS, 1000.0f, std::sqrt(2.0f) / 2.0f, 1.0f, 1);
	EXPECT_NEAR(two.b0, one.b0, 1e-6);
	EXPECT_NEAR(two.a1, one.a1, 1e-7);
	// A Q of 0.5 is not above 1 and stays; the gain still takes its cube root.
	AudioBiquadFilter::Coefficients shelf2 = design(AudioBiquadFilter::MODE_HIGHSHELF, 1000.0f, 0.5f, 8.0f, 2);
	AudioBiquadFilter::Coefficients shelf1 = design(AudioBiquadFilter::MODE_HIGHSHELF, 1000.0f, 0.5f, 2.0f, 1);
	EXPECT_NEAR(shelf2.b0, shelf1.b0, 1e-6);
}

TEST(AudioBiquadFilter, ProcessorRampsToNewSetOverItsLength) {
	AudioBiquadFilter f;
	f.set_cutoff(500.0f);
	AudioBiquadFilter::Processor p;
	std::vector<float> buf(64, 1.0f);
	p.process(buf.data(), 64, 1, false); // no filter: untouched
	EXPECT_EQ(buf[0], 1.0f);

	p.attach(&f, true);
	p.pull_coefficients(0);
	const AudioBiquadFilter::Coefficients start = p.get_coefficients();
	f.set_cutoff(5000.0f);
	p.pull_coefficients(64);
	EXPECT_EQ(p.get_coefficients().b0, start.b0); // first ramped sample uses the old set
	p.process(buf.data(), 64, 1, true);
	AudioBiquadFilter::Coefficients target;
	f.compute_coefficients(&target);
	EXPECT_NEAR(p.get_coefficients().b0, target.b0, 1e-12);
	EXPECT_NEAR(p.get_coefficients().a1, target.a1, 1e-12);
}

TEST(AudioBiquadFilter, StridedProcessingMatchesOneSampleSteps) {
	AudioBiquadFilter f;
	f.set_cutoff(2000.0f);
	AudioBiquadFilter::Processor a, b;
	a.attach(&f, true);
	b.attach(&f, true);
	a.pull_coefficients(0);
	b.pull_coefficients(0);
	float interleaved[32];
	for (int i = 0; i < 32; i++) {
		interleaved[i] = (i % 2) ? 99.0f : float(i % 7) - 3.0f;
	}
	a.process(interleaved, 16, 2, false);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(interleaved[i * 2], b.process_one(float((i * 2) % 7) - 3.0f, false));
		EXPECT_EQ(interleaved[i * 2 + 1], 99.0f);
	}
}
