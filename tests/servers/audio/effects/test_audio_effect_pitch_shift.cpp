#include "servers/audio/effects/audio_effect_pitch_shift.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

#include <cmath>

TEST(FFT, ForwardThenInverseGivesNTimesTheInput) {
	for (int n : { 2, 8, 256, 4096 }) {
		std::vector<float> buf(2 * n), orig(2 * n);
		for (int i = 0; i < 2 * n; i++) {
			orig[i] = buf[i] = std::sin(float(i) * 0.37f) + (i % 3) * 0.1f;
		}
		fft_in_place(buf.data(), n, -1);
		fft_in_place(buf.data(), n, 1);
		for (int i = 0; i < 2 * n; i++) {
			ASSERT_NEAR(buf[i], orig[i] * n, 2e-3f * n) << n << " " << i;
		}
	}
	// A cosine at bin 3 of 16 puts n/2 into bins 3 and 13.
	std::vector<float> c(32);
	for (int i = 0; i < 16; i++) {
		c[2 * i] = std::cos(6.2831853f * 3 * i / 16);
	}
	fft_in_place(c.data(), 16, -1);
	EXPECT_NEAR(c[2 * 3], 8.0f, 1e-4f);
	EXPECT_NEAR(c[2 * 13], 8.0f, 1e-4f);
	EXPECT_NEAR(c[2 * 4], 0.0f, 1e-4f);
}

namespace {
// The bin (of 4096) where the left channel's last 4096 samples peak.
int dominant_bin(const std::vector<AudioFrame> &p_out) {
	std::vector<float> buf(2 * 4096);
	const size_t base = p_out.size() - 4096;
	for (int i = 0; i < 4096; i++) {
		buf[2 * i] = p_out[base + i].left;
	}
	fft_in_place(buf.data(), 4096, -1);
	int best = 0;
	float best_m = 0.0f;
	for (int k = 1; k < 2048; k++) {
		const float m = buf[2 * k] * buf[2 * k] + buf[2 * k + 1] * buf[2 * k + 1];
		if (m > best_m) {
			best_m = m;
			best = k;
		}
	}
	return best;
}
} // namespace

TEST_F(AudioServerTest, PitchShiftDoublesTheFrequency) {
	Ref<AudioEffectPitchShift> fx;
	fx.instantiate();
	const int frames = 512 * 40;
	std::vector<AudioFrame> in(frames), out(frames);
	for (int i = 0; i < frames; i++) {
		const float v = 0.5f * std::sin(6.2831853f * 64.0f * i / 4096.0f); // bin 64
		in[i] = AudioFrame(v, v);
	}
	Ref<AudioEffectInstance> ins = fx->instantiate();
	ins->process(in.data(), out.data(), 512);
	EXPECT_EQ(out[100], in[100]); // scale 1: copied

	fx->set_pitch_scale(2.0f);
	ins = fx->instantiate();
	for (int b = 0; b < frames; b += 512) {
		ins->process(in.data() + b, out.data() + b, 512);
	}
	EXPECT_NEAR(dominant_bin(out), 128, 2);
}

// The oversampling is read every block; raising it mid-stream (or a huge
// value from a file) must keep the vocoder inside its queues.
TEST_F(AudioServerTest, PitchShiftSurvivesOversamplingChanges) {
	Ref<AudioEffectPitchShift> fx;
	fx.instantiate();
	fx->set_pitch_scale(1.5f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in(512, AudioFrame(0.25f, 0.25f)), out(512);
	for (int over : { 4, 32, 8, 100000, 4 }) {
		fx->set_oversampling(over);
		for (int b = 0; b < 8; b++) {
			ins->process(in.data(), out.data(), 512);
			for (const AudioFrame &f : out) {
				ASSERT_TRUE(std::isfinite(f.left)) << over;
			}
		}
	}
}

TEST(AudioEffectPitchShiftSettings, RefusesBadValues) {
	Ref<AudioEffectPitchShift> fx;
	fx.instantiate();
	ErrorCapture errors;
	fx->set_pitch_scale(0.0f);
	fx->set_pitch_scale(std::nanf(""));
	fx->set_oversampling(3);
	fx->set_fft_size(AudioEffectPitchShift::FFT_SIZE_MAX);
	EXPECT_EQ(errors.count_reports(), 4u);
	EXPECT_EQ(fx->get_pitch_scale(), 1.0f);
	EXPECT_EQ(fx->get_oversampling(), 4);
	EXPECT_EQ(fx->get_fft_size(), AudioEffectPitchShift::FFT_SIZE_2048);
}
