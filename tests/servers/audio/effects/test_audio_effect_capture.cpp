#include "servers/audio/effects/audio_effect_capture.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

TEST_F(AudioServerTest, CaptureRingTakesWholeBlocksOrNone) {
	dummy->set_mix_rate(48000);
	Ref<AudioEffectCapture> fx;
	fx.instantiate();
	ErrorCapture errors;
	EXPECT_TRUE(fx->get_buffer(1).is_empty()); // not sized yet
	EXPECT_TRUE(errors.contains("!buffer_initialized"));
	Ref<AudioEffectInstance> ins = fx->instantiate();
	EXPECT_EQ(fx->get_buffer_length_frames(), 8192);

	std::vector<AudioFrame> in(512), out(512);
	for (int block = 0; block < 16; block++) {
		for (int i = 0; i < 512; i++) {
			in[i] = AudioFrame(float(block * 512 + i), 0.0f);
		}
		ins->process(in.data(), out.data(), 512);
		ASSERT_EQ(out[7], in[7]); // passes through unchanged
	}
	EXPECT_EQ(fx->get_pushed_frames(), 7680);
	EXPECT_EQ(fx->get_discarded_frames(), 512);
	EXPECT_EQ(fx->get_frames_available(), 7680);

	EXPECT_TRUE(fx->get_buffer(0).is_empty());
	EXPECT_TRUE(fx->get_buffer(8192).is_empty());
	EXPECT_TRUE(errors.contains("p_frames"));
	const PackedVector2Array got = fx->get_buffer(100);
	ASSERT_EQ(got.size(), 100);
	EXPECT_EQ(got[99].x, 99.0f);
	EXPECT_EQ(fx->get_frames_available(), 7580);
	EXPECT_FALSE(fx->can_get_buffer(7581));
	fx->clear_buffer();
	EXPECT_EQ(fx->get_frames_available(), 0);
	dummy->set_mix_rate(44100);
}

TEST_F(AudioServerTest, CaptureRefusesImpossibleRingAndTriesAgain) {
	Ref<AudioEffectCapture> fx;
	fx.instantiate();
	fx->set_buffer_length(0.0f);
	ErrorCapture errors;
	EXPECT_TRUE(fx->instantiate().is_null());
	EXPECT_TRUE(errors.contains("target_buffer_size <= 0"));
	fx->set_buffer_length(0.1f);
	EXPECT_TRUE(fx->instantiate().is_valid());
	EXPECT_EQ(fx->get_buffer_length_frames(), 8192);
}

// On a bus, the instance keeps capturing while nothing plays.
TEST_F(AudioServerTest, CaptureOnMasterSeesTheMix) {
	Ref<AudioEffectCapture> fx;
	fx.instantiate();
	server->add_bus_effect(0, fx);
	mix(1024);
	EXPECT_EQ(fx->get_frames_available(), 1024);
	play([](int64_t) { return AudioFrame(0.5f, -0.5f); });
	fx->clear_buffer();
	mix(1024);
	const PackedVector2Array got = fx->get_buffer(1024);
	ASSERT_EQ(got.size(), 1024);
	EXPECT_EQ(got[100], Vector2(0.5f, -0.5f));
}
