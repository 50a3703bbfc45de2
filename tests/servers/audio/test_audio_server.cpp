#include "tests/servers/audio/audio_test_fixture.h"

#include "servers/audio/effects/audio_effect_amplify.h"
#include "tests/support/test_os.h"

#include <cmath>
#include <limits>

namespace {
AudioFrame ramp_frame(int64_t p_i) {
	const float v = float(p_i % 100) / 200.0f;
	return AudioFrame(v, -v);
}
} // namespace

TEST_F(AudioServerTest, StartsWithMasterAndSilence) {
	EXPECT_EQ(server->get_bus_count(), 1);
	EXPECT_EQ(server->get_bus_name(0), String("Master"));
	EXPECT_EQ(server->get_mix_buffer_size(), 512u);
	EXPECT_EQ(server->get_driver_name(), "Dummy");
	const std::vector<int32_t> out = mix(700);
	for (int32_t s : out) {
		ASSERT_EQ(s, 0);
	}
}

// A playback through a bus with an amplify effect that sends to Master: every
// 32-bit output sample is the source sample × the effect's gain, heard 64
// frames late.
TEST_F(AudioServerTest, PlaybackThroughEffectBusIsSampleExact) {
	server->set_bus_count(2);
	server->set_bus_name(1, "FX");
	EXPECT_EQ(server->get_bus_send(1), StringName("Master"));
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	amp->set_volume_db(-6.0206f);
	server->add_bus_effect(1, amp);
	const float g = std::exp(-6.0206f * AUDIO_DB_TO_LINEAR);
	EXPECT_EQ(g, 0.5f);

	play(ramp_frame, "FX");
	const int frames = 3000; // several blocks and a partial one
	const std::vector<int32_t> out = mix(frames);
	for (int n = 0; n < frames; n++) {
		const AudioFrame src = n < 64 ? AudioFrame() : ramp_frame(n - 64);
		ASSERT_EQ(out[n * 2], to_output(src.left * g)) << "frame " << n;
		ASSERT_EQ(out[n * 2 + 1], to_output(src.right * g)) << "frame " << n;
	}
	// The last block holds every value of the ramp; its peak is 0.495 × 0.5.
	EXPECT_NEAR(server->get_bus_peak_volume_left_db(1, 0), std::log(0.495f * 0.5f) * AUDIO_LINEAR_TO_DB, 0.01f);
}

// Requests smaller than a block continue inside it; larger ones span blocks.
TEST_F(AudioServerTest, RequestSizesDoNotChangeTheSignal) {
	play(ramp_frame);
	std::vector<int32_t> pieces;
	for (int n : { 100, 412, 1, 1000, 87 }) {
		std::vector<int32_t> part = mix(n);
		pieces.insert(pieces.end(), part.begin(), part.end());
	}
	for (size_t n = 64; n < pieces.size() / 2; n++) {
		ASSERT_EQ(pieces[n * 2], to_output(ramp_frame(int64_t(n) - 64).left)) << n;
	}
}

// Values the conversion must survive: NaN becomes silence, infinities and
// overs clamp to full scale.
TEST_F(AudioServerTest, OutputConversionClampsAndSilencesNaN) {
	struct Case {
		float in;
		int32_t out;
	};
	const int32_t full = 1048575 * 2048;
	const Case cases[] = {
		{ 0.25f, to_output(0.25f) },
		{ 1.0f, full },
		{ 7.0f, full },
		{ -1.0f, -full },
		{ -1.5f, -full },
		{ std::numeric_limits<float>::infinity(), full },
		{ -std::numeric_limits<float>::infinity(), -full },
		{ std::numeric_limits<float>::quiet_NaN(), 0 },
	};
	for (const Case &c : cases) {
		const float v = c.in;
		Ref<FunctionPlayback> pb = play([v](int64_t) { return AudioFrame(v, v); });
		const std::vector<int32_t> out = mix(512);
		EXPECT_EQ(out[100 * 2], c.out) << "input " << c.in;
		server->stop_playback_stream(pb);
		mix(1024);
		server->update();
	}
}

// A stream ending mid-block: its last 64 frames fade by 0.94 per frame and
// nothing another playback left in the shared render buffer is heard.
TEST_F(AudioServerTest, EndedStreamFadesWithoutLeakingOtherPlaybacks) {
	server->set_bus_count(2);
	server->set_bus_mute(1, true);
	Ref<FunctionPlayback> ending = play([](int64_t) { return AudioFrame(1.0f, 1.0f); }, "Master", 1.0f, 100);
	// Newer, so rendered first each block: its frames sit in the render buffer.
	play([](int64_t) { return AudioFrame(0.9f, 0.9f); }, "New Bus");

	const std::vector<int32_t> out = mix(512);
	for (int n = 0; n < 64; n++) {
		ASSERT_EQ(out[n * 2], 0);
	}
	for (int n = 64; n < 100; n++) {
		ASSERT_EQ(out[n * 2], to_output(1.0f)) << n;
	}
	float coeff = 1.0f;
	for (int n = 100; n < 164; n++) {
		coeff *= 0.94f;
		ASSERT_EQ(out[n * 2], to_output(coeff)) << n;
	}
	for (int n = 164; n < 512; n++) {
		ASSERT_EQ(out[n * 2], 0) << n;
	}
	EXPECT_FALSE(server->is_playback_active(ending));
	EXPECT_EQ(server->find_playback_node(ending), nullptr);
}

TEST_F(AudioServerTest, PauseFadesOneBlockThenResumes) {
	Ref<FunctionPlayback> pb = play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	mix(512);
	server->set_playback_paused(pb, true);
	EXPECT_TRUE(server->is_playback_paused(pb));
	EXPECT_FALSE(server->is_playback_active(pb));
	std::vector<int32_t> out = mix(512);
	EXPECT_EQ(out[0], to_output(0.5f));
	EXPECT_EQ(out[256 * 2], to_output(0.5f * 0.5f));
	out = mix(512);
	for (int32_t s : out) {
		ASSERT_EQ(s, 0);
	}
	server->set_playback_paused(pb, false);
	EXPECT_TRUE(server->is_playback_active(pb));
	out = mix(512);
	EXPECT_EQ(out[0], 0); // ramps up from the paused gain of zero
	EXPECT_EQ(out[511 * 2], to_output((511.0f / 512.0f) * 0.5f));
}

// A playing stream is faded and removed by the mixer, not stopped from here.
TEST_F(AudioServerTest, StopFadesOutAndRetiresNode) {
	Ref<FunctionPlayback> pb = play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	mix(512);
	server->stop_playback_stream(pb);
	EXPECT_EQ(pb->stop_calls, 0);
	EXPECT_FALSE(server->is_playback_active(pb));
	const std::vector<int32_t> out = mix(512);
	EXPECT_EQ(out[0], to_output(0.5f));
	EXPECT_EQ(server->find_playback_node(pb), nullptr);
	const int refs = pb->get_reference_count();
	server->update();
	EXPECT_EQ(pb->get_reference_count(), refs - 1);
	for (int32_t s : mix(512)) {
		ASSERT_EQ(s, 0);
	}
}

TEST_F(AudioServerTest, RoutingChangeRampsOldBusDown) {
	server->set_bus_count(3);
	Ref<FunctionPlayback> pb = play([](int64_t) { return AudioFrame(0.5f, 0.5f); }, "New Bus");
	mix(512);
	Vector<AudioFrame> gains;
	for (int i = 0; i < 4; i++) {
		gains.push_back(AudioFrame(1.0f, 1.0f));
	}
	server->set_playback_bus_exclusive(pb, "New Bus 2", gains);
	// The old bus ramps down over the block while the new one gets its full
	// gain at once; both send to Master.
	const std::vector<int32_t> out = mix(512);
	for (int n = 0; n < 512; n += 37) {
		const float t = float(n) / 512.0f;
		EXPECT_NEAR(out[n * 2], to_output(0.5f + 0.5f * (1.0f - t)), 4096) << n;
	}
	server->update();
	server->update(); // the replaced routing is freed here
}

TEST_F(AudioServerTest, SoloKeepsChainToMasterAudible) {
	server->set_bus_count(4); // 1: New Bus, 2: New Bus 2, 3: New Bus 3
	server->set_bus_send(2, "New Bus");
	server->set_bus_solo(2, true);
	play([](int64_t) { return AudioFrame(0.25f, 0.25f); }, "New Bus 2");
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); }, "New Bus 3");
	const std::vector<int32_t> out = mix(600);
	EXPECT_EQ(out[580 * 2], to_output(0.25f));
}

TEST_F(AudioServerTest, SendToMissingOrLaterBusGoesToMaster) {
	server->set_bus_count(3);
	server->set_bus_send(1, "New Bus 2"); // placed after bus 1
	server->set_bus_send(2, "Nowhere");
	play([](int64_t) { return AudioFrame(0.25f, 0.25f); }, "New Bus");
	play([](int64_t) { return AudioFrame(0.125f, 0.125f); }, "New Bus 2");
	const std::vector<int32_t> out = mix(600);
	EXPECT_EQ(out[580 * 2], to_output(0.375f));
}

TEST_F(AudioServerTest, DebugMuteSilencesOutputButKeepsMeters) {
	server->set_debug_mute(true);
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	for (int32_t s : mix(1024)) {
		ASSERT_EQ(s, 0);
	}
	EXPECT_NEAR(server->get_bus_peak_volume_left_db(0, 0), -6.0206f, 0.01f);
}

TEST_F(AudioServerTest, HighShelfBypassedAtZeroGainAndFiltersOtherwise) {
	Ref<FunctionPlayback> pb;
	pb.instantiate();
	pb->frame_at = [](int64_t i) { return AudioFrame(i % 2 ? 0.5f : -0.5f, 0.0f); }; // Nyquist tone
	HashMap<StringName, Vector<AudioFrame>> map;
	Vector<AudioFrame> gains;
	for (int i = 0; i < 4; i++) {
		gains.push_back(AudioFrame(1.0f, 1.0f));
	}
	map["Master"] = gains;
	server->start_playback_stream(pb, map, 0.0f, 1.0f, 0.1f, 2000.0f);
	mix(2048);
	const std::vector<int32_t> out = mix(512);
	int32_t peak = 0;
	for (int n = 0; n < 512; n++) {
		peak = std::max(peak, std::abs(out[n * 2]));
	}
	// The shelf takes its gain as the design's A, so the top of the band is cut
	// to A² = 0.01 of the 0.5 input.
	EXPECT_LT(peak, to_output(0.5f * 0.02f));
	EXPECT_GT(peak, to_output(0.5f * 0.005f));
}

TEST_F(AudioServerTest, RefusesBadPlaybackArguments) {
	ErrorCapture errors;
	Ref<FunctionPlayback> pb;
	pb.instantiate();
	pb->frame_at = ramp_frame;
	Vector<AudioFrame> two;
	two.push_back(AudioFrame());
	two.push_back(AudioFrame());
	server->start_playback_stream(pb, "Master", two);
	EXPECT_TRUE(errors.contains("Method/function failed."));
	EXPECT_EQ(server->find_playback_node(pb), nullptr);
	EXPECT_EQ(pb->get_reference_count(), 1);

	server->start_playback_stream(Ref<AudioStreamPlayback>(), "Master", two);
	EXPECT_TRUE(errors.contains("p_playback.is_null()"));
	server->set_playback_speed_scale(0.0f);
	EXPECT_EQ(server->get_playback_speed_scale(), 1.0f);
}

TEST_F(AudioServerTest, BusNamesAreUnique) {
	server->set_bus_count(3);
	EXPECT_EQ(server->get_bus_name(1), String("New Bus"));
	EXPECT_EQ(server->get_bus_name(2), String("New Bus 2"));
	// The bus being renamed counts too: its own name is taken as well.
	server->set_bus_name(2, "New Bus");
	EXPECT_EQ(server->get_bus_name(2), String("New Bus 3"));
	server->set_bus_name(0, "Other");
	EXPECT_EQ(server->get_bus_name(0), String("Master"));
	server->set_bus_name(1, "Music");
	EXPECT_EQ(server->get_bus_index("Music"), 1);
	EXPECT_EQ(server->get_bus_index("New Bus"), -1);
	server->set_bus_count(1);
	EXPECT_EQ(server->get_bus_index("Music"), -1);
	ErrorCapture errors;
	server->set_bus_count(0);
	server->set_bus_count(256);
	EXPECT_EQ(server->get_bus_count(), 1);
}

TEST_F(AudioServerTest, RemovedMixCallbackStopsAtNextStep) {
	int calls = 0;
	auto cb = [](void *p_ud) { (*static_cast<int *>(p_ud))++; };
	server->add_mix_callback(cb, &calls);
	server->add_mix_callback(cb, &calls);
	mix(512);
	EXPECT_EQ(calls, 2);
	server->remove_mix_callback(cb, &calls);
	mix(512);
	EXPECT_EQ(calls, 2);
	server->update();
}

// An effect that yields NaN (a negative linear gain) reaches the driver as
// silence.
TEST_F(AudioServerTest, NaNFromEffectBecomesSilence) {
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	amp->set_volume_linear(-1.0f);
	server->add_bus_effect(0, amp);
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	for (int32_t s : mix(1024)) {
		ASSERT_EQ(s, 0);
	}
}

TEST_F(AudioServerTest, AmplifyRampsToNewGainAcrossOneBlock) {
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	Ref<AudioEffectInstance> ins = amp->instantiate();
	AudioFrame src[512], dst[512];
	for (AudioFrame &f : src) {
		f = AudioFrame(1.0f, 1.0f);
	}
	ins->process(src, dst, 512);
	EXPECT_EQ(dst[511].left, 1.0f);
	amp->set_volume_db(-6.0206f);
	ins->process(src, dst, 512);
	EXPECT_EQ(dst[0].left, 1.0f);
	EXPECT_NEAR(dst[256].left, 0.75f, 1e-5f);
	ins->process(src, dst, 512);
	EXPECT_EQ(dst[0].left, 0.5f);
	amp->set_volume_db(24.0f);
	EXPECT_FLOAT_EQ(amp->get_volume_linear(), 15.848931f);
}

TEST_F(AudioServerTest, InputFramesReadFromDriverRing) {
	FakeAudioDriver capture;
	AudioDriver::set_singleton(&capture);
	capture.feed(1, { 1 << 30, -(1 << 30), 1 << 29, 0 });
	EXPECT_EQ(server->get_input_frames_available(), 2);
	EXPECT_EQ(server->get_input_buffer_length_frames(), 4);
	EXPECT_TRUE(server->get_input_frames(3).is_empty());
	EXPECT_TRUE(server->get_input_frames(0).is_empty());
	const PackedVector2Array got = server->get_input_frames(2);
	ASSERT_EQ(got.size(), 2);
	EXPECT_EQ(got[0].x, 0.5f);
	EXPECT_EQ(got[0].y, -0.5f);
	EXPECT_EQ(got[1].x, 0.25f);
	EXPECT_EQ(server->get_input_frames_available(), 0);

	ErrorCapture errors;
	EXPECT_EQ(server->set_input_device_active(true), FAILED);
	EXPECT_TRUE(errors.contains("audio/driver/enable_input"));
	EXPECT_EQ(server->set_input_device_active(false), OK);
	AudioDriver::set_singleton(dummy);
}
