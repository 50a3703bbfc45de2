#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

#include <cmath>

TEST_F(AudioServerTest, SpectrumOfConstantShowsTheWindowLines) {
	Ref<AudioEffectSpectrumAnalyzer> fx;
	fx.instantiate();
	Ref<AudioEffectSpectrumAnalyzerInstance> ins = fx->instantiate();
	EXPECT_EQ(ins->get_magnitude_for_frequency_range(0, 20000), Vector2());

	std::vector<AudioFrame> in(2048, AudioFrame(0.5f, 0.25f)), out(2048);
	ins->process(in.data(), out.data(), 2048); // one whole frame of 2 × 1024
	EXPECT_EQ(out[1000], in[1000]);
	const float bin_hz = 44100.0f / 2048.0f;
	const Vector2 b0 = ins->get_magnitude_for_frequency_range(0, 0);
	EXPECT_NEAR(b0.x, 0.5f, 1e-4f);
	EXPECT_NEAR(b0.y, 0.25f, 1e-4f);
	EXPECT_NEAR(ins->get_magnitude_for_frequency_range(bin_hz * 1.01f, bin_hz * 1.01f).x, 0.0f, 1e-4f);
	EXPECT_NEAR(ins->get_magnitude_for_frequency_range(bin_hz * 2.01f, bin_hz * 2.01f).x, 0.25f, 1e-4f);
	// Reversed bands, averages of one bin and bands above Nyquist.
	EXPECT_EQ(ins->get_magnitude_for_frequency_range(5000, 100), ins->get_magnitude_for_frequency_range(100, 5000));
	EXPECT_EQ(ins->get_magnitude_for_frequency_range(0, 0, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_AVERAGE), b0);
	EXPECT_NEAR(ins->get_magnitude_for_frequency_range(30000, 40000).x, 0.0f, 1e-4f);
}

// A history length of zero or less still keeps one spectrum, and an endless
// look-back ends.
TEST_F(AudioServerTest, SpectrumHistoryAlwaysHasASlot) {
	Ref<AudioEffectSpectrumAnalyzer> fx;
	fx.instantiate();
	for (float len : { 0.0f, -5.0f, std::nanf("") }) {
		fx->set_buffer_length(len);
		Ref<AudioEffectSpectrumAnalyzerInstance> ins = fx->instantiate();
		std::vector<AudioFrame> in(4096, AudioFrame(0.5f, 0.5f)), out(4096);
		ins->process(in.data(), out.data(), 4096);
		EXPECT_NEAR(ins->get_magnitude_for_frequency_range(0, 0).x, 0.5f, 1e-4f) << len;
	}
	fx->set_buffer_length(2.0f);
	fx->set_tap_back_pos(std::numeric_limits<float>::infinity());
	Ref<AudioEffectSpectrumAnalyzerInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in(2048, AudioFrame(0.5f, 0.5f)), out(2048);
	ins->process(in.data(), out.data(), 2048);
	(void)ins->get_magnitude_for_frequency_range(0, 100);

	ErrorCapture errors;
	fx->set_fft_size(AudioEffectSpectrumAnalyzer::FFT_SIZE_MAX);
	EXPECT_TRUE(errors.contains("p_fft_size"));
	EXPECT_EQ(fx->get_fft_size(), AudioEffectSpectrumAnalyzer::FFT_SIZE_1024);
}
