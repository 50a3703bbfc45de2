#include "servers/audio/effects/audio_stream_generator.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

#include <cmath>

namespace {
Ref<AudioStreamGeneratorPlayback> make_playback(AudioStreamGenerator::AudioStreamGeneratorMixRate p_mode = AudioStreamGenerator::MIX_RATE_CUSTOM, float p_rate = 44100.0f, float p_length = 0.5f) {
	Ref<AudioStreamGenerator> gen;
	gen.instantiate();
	gen->set_mix_rate_mode(p_mode);
	gen->set_mix_rate(p_rate);
	gen->set_buffer_length(p_length);
	return gen->instantiate_playback();
}

PackedVector2Array frames(int p_count, int p_first = 0) {
	PackedVector2Array a;
	for (int i = 0; i < p_count; i++) {
		a.push_back(Vector2(float(p_first + i) / 40000.0f, -float(p_first + i) / 80000.0f));
	}
	return a;
}
} // namespace

TEST_F(AudioServerTest, GeneratorRingHoldsOneLessThanItsSize) {
	struct Case {
		AudioStreamGenerator::AudioStreamGeneratorMixRate mode;
		float rate, length;
		int available;
	};
	dummy->set_mix_rate(48000);
	const Case cases[] = {
		{ AudioStreamGenerator::MIX_RATE_CUSTOM, 44100.0f, 0.5f, 32767 },
		{ AudioStreamGenerator::MIX_RATE_OUTPUT, 0.0f, 0.5f, 32767 }, // T = 24000
		{ AudioStreamGenerator::MIX_RATE_CUSTOM, 20.0f, 0.01f, 0 }, // T = 0: one slot
		{ AudioStreamGenerator::MIX_RATE_CUSTOM, 1024.0f, 1.0f, 2047 },
	};
	for (const Case &c : cases) {
		Ref<AudioStreamGeneratorPlayback> pb = make_playback(c.mode, c.rate, c.length);
		EXPECT_EQ(pb->get_frames_available(), c.available);
		EXPECT_FALSE(pb->push_buffer(frames(c.available + 1)));
		EXPECT_EQ(pb->get_frames_available(), c.available);
		EXPECT_TRUE(pb->push_buffer(frames(c.available)));
		EXPECT_EQ(pb->get_frames_available(), 0);
		EXPECT_FALSE(pb->push_frame(Vector2()));
		EXPECT_FALSE(pb->can_push_buffer(1));
		EXPECT_TRUE(pb->push_buffer(PackedVector2Array()));
	}
	dummy->set_mix_rate(44100);
}

TEST_F(AudioServerTest, GeneratorUnderrunPlaysSilenceAndCountsSkips) {
	AudioFrame out[512];
	{
		// Before start a pull delivers nothing, which reads as the end.
		Ref<AudioStreamGeneratorPlayback> idle = make_playback();
		idle->push_buffer(frames(100, 1));
		EXPECT_EQ(idle->mix(out, 1.0f, 512), 128);
		EXPECT_EQ(idle->get_frames_available(), 32767 - 100);
		EXPECT_EQ(idle->get_playback_position(), 0.0);
	}
	Ref<AudioStreamGeneratorPlayback> pb = make_playback();
	pb->push_buffer(frames(100, 1));
	pb->start();
	EXPECT_EQ(pb->mix(out, 1.0f, 512), 512);
	EXPECT_EQ(pb->get_skips(), 4); // one per 128-frame pull that came up short
	EXPECT_EQ(pb->get_frames_available(), 32767);
	EXPECT_GT(pb->get_playback_position(), 0.0);

	ErrorCapture errors;
	pb->push_frame(Vector2(1, 1));
	pb->clear_buffer();
	EXPECT_TRUE(errors.contains("Condition \"active\" is true."));
	EXPECT_EQ(pb->get_frames_available(), 32766);
	pb->stop();
	pb->clear_buffer();
	EXPECT_EQ(pb->get_frames_available(), 32767);
}

TEST_F(AudioServerTest, GeneratorRefusesUnknownRateMode) {
	Ref<AudioStreamGenerator> gen;
	gen.instantiate();
	ErrorCapture errors;
	gen->set_mix_rate_mode(AudioStreamGenerator::MIX_RATE_MAX);
	EXPECT_TRUE(errors.contains("p_mix_rate_mode"));
	EXPECT_EQ(gen->get_mix_rate_mode(), AudioStreamGenerator::MIX_RATE_CUSTOM);
}

// The playback keeps its stream alive: dropping every other reference to the
// generator while it plays is safe.
TEST_F(AudioServerTest, GeneratorPlaybackOutlivesDroppedStream) {
	Ref<AudioStreamGeneratorPlayback> pb = make_playback();
	pb->start();
	AudioFrame out[256];
	EXPECT_EQ(pb->mix(out, 1.0f, 256), 256);
}

// Known frames pushed into a generator, played through a bus with an amplify
// effect that sends to Master, reach the driver sample for sample.
TEST_F(AudioServerTest, GeneratorThroughAmplifiedBusIsSampleExact) {
	server->set_bus_count(2);
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	amp->set_volume_db(-6.0206f);
	server->add_bus_effect(1, amp);
	const float g = std::exp(-6.0206f * AUDIO_DB_TO_LINEAR);

	Ref<AudioStreamGeneratorPlayback> pb = make_playback();
	const int pushed = 4000;
	const PackedVector2Array src = frames(pushed, 1);
	ASSERT_TRUE(pb->push_buffer(src));
	Vector<AudioFrame> gains;
	for (int i = 0; i < 4; i++) {
		gains.push_back(AudioFrame(1.0f, 1.0f));
	}
	server->start_playback_stream(pb, "New Bus", gains);

	// Delay: 64 frames of mixer look-ahead, 128 of the first resample block
	// (pre-filled before the playback turns active, so silent) and the 2 of
	// the interpolation window.
	const int delay = 64 + 128 + 2;
	const int total = 4096;
	const std::vector<int32_t> out = mix(total);
	for (int n = 0; n < total; n++) {
		const int s = n - delay;
		const Vector2 v = (s >= 0 && s < pushed) ? src[s] : Vector2();
		ASSERT_EQ(out[n * 2], to_output(v.x * g)) << n;
		ASSERT_EQ(out[n * 2 + 1], to_output(v.y * g)) << n;
	}
	EXPECT_GT(pb->get_skips(), 0);
}
