#include "servers/audio/effects/audio_effect_chorus.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

#include <cmath>

TEST_F(AudioServerTest, ChorusVoiceIsADelayedPannedCopy) {
	Ref<AudioEffectChorus> fx;
	fx.instantiate();
	fx->set_voice_count(1);
	fx->set_dry(0.0f);
	fx->set_wet(1.0f);
	fx->set_voice_delay_ms(0, 10.0f); // 441 frames
	fx->set_voice_depth_ms(0, 0.0f);
	fx->set_voice_cutoff_hz(0, 16000.0f); // no filtering
	fx->set_voice_pan(0, 1.0f); // right only
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in(1024), out(1024);
	in[0] = AudioFrame(0.5f, 0.5f);
	ins->process(in.data(), out.data(), 1024);
	EXPECT_EQ(out[441], AudioFrame(0.0f, 0.5f));
	EXPECT_EQ(out[440], AudioFrame());

	// A swept voice stays finite and never reaches ahead of the input.
	fx->set_voice_depth_ms(0, 20.0f);
	fx->set_voice_delay_ms(0, 0.0f);
	Ref<AudioEffectInstance> swept = fx->instantiate();
	swept->process(in.data(), out.data(), 1024);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(out[i], AudioFrame()) << i;
	}

	fx->set_voice_cutoff_hz(0, 0.0f); // silences the voice
	Ref<AudioEffectInstance> muted = fx->instantiate();
	muted->process(in.data(), out.data(), 1024);
	for (const AudioFrame &f : out) {
		ASSERT_EQ(f, AudioFrame());
	}
}

TEST_F(AudioServerTest, ChorusRefusesBadVoiceArguments) {
	Ref<AudioEffectChorus> fx;
	fx.instantiate();
	ErrorCapture errors;
	fx->set_voice_count(0);
	fx->set_voice_count(5);
	EXPECT_EQ(fx->get_voice_count(), 2);
	fx->set_voice_pan(4, 1.0f);
	EXPECT_EQ(fx->get_voice_rate_hz(-1), 0.0f);
	EXPECT_EQ(errors.count_reports(), 4u);
	EXPECT_EQ(fx->get_voice_delay_ms(1), 20.0f);
}
