#include "servers/audio/effects/audio_effect_compressor.h"
#include "tests/servers/audio/audio_test_fixture.h"

#include <cmath>

TEST_F(AudioServerTest, CompressorReducesPeaksAboveThreshold) {
	Ref<AudioEffectCompressor> fx;
	fx.instantiate();
	fx->set_threshold(-20.0f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> loud(4096, AudioFrame(1.0f, -1.0f)), out(4096);
	ins->process(loud.data(), out.data(), 4096);
	// 20 dB over at ratio 4 settles 15 dB down (the envelope counts scaled dB).
	EXPECT_LT(out.back().left, 0.5f);
	EXPECT_GT(out.back().left, 0.0f);
	EXPECT_EQ(out.back().right, -out.back().left);

	std::vector<AudioFrame> quiet(64, AudioFrame(0.05f, 0.05f));
	Ref<AudioEffectInstance> fresh = fx->instantiate();
	fresh->process(quiet.data(), out.data(), 64);
	EXPECT_EQ(out[63], quiet[63]); // below the threshold: untouched

	fx->set_mix(0.0f);
	ins->process(loud.data(), out.data(), 64);
	EXPECT_EQ(out[10], loud[10]); // all dry
}

// The sidechain's envelope follows another bus, on the channel pair the bus
// code gave the instance.
TEST_F(AudioServerTest, CompressorSidechainKeysOnAnotherBus) {
	// The key bus comes before the compressed one, so at the compressor's turn
	// it holds what was mixed into it, before its own mute.
	server->set_bus_count(3);
	server->set_bus_name(1, "Key");
	server->set_bus_mute(1, true); // heard only as a key
	Ref<AudioEffectCompressor> fx;
	fx.instantiate();
	fx->set_threshold(-30.0f);
	fx->set_sidechain("Key");
	server->add_bus_effect(2, fx);
	play([](int64_t) { return AudioFrame(0.01f, 0.01f); }, "New Bus 2");
	mix(2048);
	EXPECT_EQ(mix(600)[580 * 2], to_output(0.01f)); // key silent: no reduction
	play([](int64_t) { return AudioFrame(1.0f, 1.0f); }, "Key");
	mix(2048);
	EXPECT_LT(mix(600)[580 * 2], to_output(0.005f));
}
