#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/scripted_instance.h"

namespace {
// Delivers source frame j as (j + 1, -(j + 1)) at a chosen rate; ends after
// `length` frames.
class CountingResampled : public AudioStreamPlaybackResampled {
	VXCLASS(CountingResampled, AudioStreamPlaybackResampled);

public:
	float rate = 44100.0f;
	int64_t next = 0;
	int64_t length = INT64_MAX;
	int refills = 0;

protected:
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override {
		refills++;
		int i = 0;
		for (; i < p_frames && next < length; i++, next++) {
			p_buffer[i] = AudioFrame(float(next + 1), -float(next + 1));
		}
		return i;
	}
	float get_stream_sampling_rate() override { return rate; }
};
} // namespace

TEST_F(AudioServerTest, ResampledAtEqualRatesIsTheSourceTwoFramesLate) {
	Ref<CountingResampled> pb;
	pb.instantiate();
	pb->begin_resample();
	AudioFrame out[300];
	EXPECT_EQ(pb->mix(out, 1.0f, 300), 300);
	EXPECT_EQ(out[0], AudioFrame());
	EXPECT_EQ(out[1], AudioFrame());
	for (int i = 2; i < 300; i++) {
		ASSERT_EQ(out[i].left, float(i - 1)) << i;
	}
}

TEST_F(AudioServerTest, ResampledHalfRateInterpolatesHalfway) {
	Ref<CountingResampled> pb;
	pb.instantiate();
	pb->rate = 22050.0f;
	pb->begin_resample();
	AudioFrame out[64];
	pb->mix(out, 1.0f, 64);
	// On a straight line Catmull-Rom is exact: every odd frame is a midpoint.
	for (int i = 8; i < 64; i += 2) {
		ASSERT_EQ(out[i].left, float(i / 2 - 1)) << i;
		ASSERT_EQ(out[i + 1].left, float(i / 2 - 1) + 0.5f) << i;
	}
}

TEST_F(AudioServerTest, ResampledReportsEndAndRefusesBadCounts) {
	Ref<CountingResampled> pb;
	pb.instantiate();
	pb->length = 128 + 50;
	pb->begin_resample();
	AudioFrame out[512];
	EXPECT_EQ(pb->mix(out, 1.0f, 0), 0);
	EXPECT_EQ(pb->mix(out, 1.0f, -3), -1);
	// The refill of 50 frames at output 128 marks the end at k = 46 of the
	// new block.
	EXPECT_EQ(pb->mix(out, 1.0f, 512), 128 + 46);
	// Rate scale 2: one refill every 64 output frames.
	Ref<CountingResampled> fast;
	fast.instantiate();
	fast->begin_resample();
	fast->mix(out, 2.0f, 512);
	EXPECT_EQ(fast->refills, 1 + 8);
	// A scale a script could pass that gives no finite forward step holds the
	// position instead of refilling forever.
	for (float bad : { -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
		const int before = fast->refills;
		EXPECT_EQ(fast->mix(out, bad, 512), 512);
		EXPECT_EQ(fast->refills, before);
	}
}

TEST_F(AudioServerTest, MicrophonePlaysCapturedFramesOnceEnoughAreIn) {
	FakeAudioDriver capture;
	AudioDriver::set_singleton(&capture);
	ps->set_setting("audio/driver/enable_input", true);
	capture.setup_input_buffer(1000); // 8000 samples; 50 ms at 44100 Hz is 4410
	for (int i = 0; i < 3000; i++) {
		capture.input_buffer_write(i << 16);
		capture.input_buffer_write(-(i << 16));
	}
	Ref<AudioStreamMicrophone> mic;
	mic.instantiate();
	Ref<AudioStreamPlayback> pb = mic->instantiate_playback();
	pb->start();
	EXPECT_TRUE(pb->is_playing());
	AudioFrame out[200];
	EXPECT_EQ(pb->mix(out, 1.0f, 200), 200);
	for (int i = 2; i < 200; i++) { // two frames behind, as every resampled source
		ASSERT_EQ(out[i], AudioFrame(float(i - 2) / 32768.0f, -float(i - 2) / 32768.0f)) << i;
	}
	pb->stop();
	AudioDriver::set_singleton(dummy);
}

// A ring holding an odd number of samples has no right sample for its last
// frame yet: that frame waits instead of reading an unwritten slot.
TEST_F(AudioServerTest, MicrophoneNeverReadsPastCapturedSamples) {
	FakeAudioDriver capture;
	AudioDriver::set_singleton(&capture);
	ps->set_setting("audio/driver/enable_input", true);
	capture.setup_input_buffer(1000);
	for (int i = 0; i < 4411; i++) {
		capture.input_buffer_write(1 << 30);
	}
	Ref<AudioStreamMicrophone> mic;
	mic.instantiate();
	Ref<AudioStreamPlayback> pb = mic->instantiate_playback();
	pb->start();
	AudioFrame out[2400];
	pb->mix(out, 1.0f, 2400);
	EXPECT_EQ(out[2206], AudioFrame(0.5f, 0.5f)); // frame 2204, the last whole one
	EXPECT_EQ(out[2207], AudioFrame());
	AudioDriver::set_singleton(dummy);
}

TEST_F(AudioServerTest, CaptureStopsWithTheLastMicrophone) {
	FakeAudioDriver capture;
	AudioDriver::set_singleton(&capture);
	Ref<AudioStreamMicrophone> mic;
	mic.instantiate();
	{
		ErrorCapture errors;
		Ref<AudioStreamPlayback> off = mic->instantiate_playback();
		off->start(); // input disabled in the settings
		EXPECT_FALSE(off->is_playing());
		EXPECT_TRUE(errors.contains("audio/driver/enable_input"));
	}
	ps->set_setting("audio/driver/enable_input", true);
	Ref<AudioStreamPlayback> a = mic->instantiate_playback();
	Ref<AudioStreamPlayback> b = mic->instantiate_playback();
	a->start();
	b->start();
	EXPECT_EQ(capture.input_starts, 1);
	a->stop();
	EXPECT_EQ(capture.input_stops, 0);
	EXPECT_TRUE(b->is_playing());
	b.unref(); // dropping a capturing playback stops it
	EXPECT_EQ(capture.input_stops, 1);
	AudioDriver::set_singleton(dummy);
}

TEST_F(AudioServerTest, StreamTagsKeepEightOffsetsPerStep) {
	Ref<AudioStream> stream;
	stream.instantiate();
	EXPECT_TRUE(stream->is_monophonic());
	for (int i = 0; i < 9; i++) {
		stream->tag_used(float(i));
	}
	EXPECT_EQ(stream->get_tagged_frame_count(), 8u);
	EXPECT_EQ(stream->get_tagged_frame_offset(7), 7.0f);
	mix(512); // next step
	stream->tag_used(42.0f);
	EXPECT_EQ(stream->get_tagged_frame_count(), 1u);
	EXPECT_EQ(stream->get_tagged_frame_offset(0), 42.0f);
	EXPECT_EQ(stream->get_tagged_frame(), server->get_mixed_frame_count());
	ErrorCapture errors;
	EXPECT_EQ(stream->get_tagged_frame_offset(8), 0.0f);
	EXPECT_EQ(stream->get_tagged_frame_offset(-1), 0.0f);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(AudioServerTest, MixAudioReturnsOnlyValidFrames) {
	Ref<FunctionPlayback> pb;
	pb.instantiate();
	pb->frame_at = [](int64_t i) { return AudioFrame(float(i), -float(i)); };
	pb->length = 5;
	EXPECT_TRUE(pb->mix_audio(1.0f, 0).is_empty());
	const PackedVector2Array got = pb->mix_audio(1.0f, 8);
	ASSERT_EQ(got.size(), 5);
	EXPECT_EQ(got[4], Vector2(4.0f, -4.0f));
	ErrorCapture errors;
	EXPECT_TRUE(pb->mix_audio(1.0f, -2).is_empty());
}

// Bare base classes: required overridables report once and give neutral
// answers; optional ones answer their defaults silently.
TEST_F(AudioServerTest, BareStreamAndPlaybackAnswerDefaults) {
	ClassDB::register_class<AudioStream>();
	ClassDB::register_class<AudioStreamPlayback>();
	Ref<AudioStream> stream;
	stream.instantiate();
	ErrorCapture errors;
	EXPECT_TRUE(stream->instantiate_playback().is_null());
	EXPECT_TRUE(errors.contains("Required virtual method AudioStream::_instantiate_playback must be overridden before calling."));
	const size_t reports = errors.count_reports();
	EXPECT_TRUE(stream->instantiate_playback().is_null());
	EXPECT_TRUE(stream->is_monophonic());
	EXPECT_EQ(stream->get_length(), 0.0);
	EXPECT_EQ(stream->get_stream_name(), String());
	EXPECT_EQ(errors.count_reports(), reports);

	Ref<AudioStreamPlayback> pb;
	pb.instantiate();
	AudioFrame buf[4];
	EXPECT_EQ(pb->mix(buf, 1.0f, 4), 0);
	EXPECT_TRUE(errors.contains("AudioStreamPlayback::_mix must be overridden"));
	EXPECT_EQ(pb->get_loop_count(), 0);
	pb->seek(1.0);
	EXPECT_FALSE(pb->is_playing());
	// A bare playback on the server ends at once: mix gives no frames.
	Vector<AudioFrame> gains;
	for (int i = 0; i < 4; i++) {
		gains.push_back(AudioFrame(1.0f, 1.0f));
	}
	server->start_playback_stream(pb, "Master", gains);
	mix(512);
	EXPECT_EQ(server->find_playback_node(pb), nullptr);
}

// A script's overrides reach the stream's and the playback's queries; the
// parameter list skips entries without a default value and keeps the rest.
TEST_F(AudioServerTest, ScriptOverridesAnswerStreamQueriesAndParameters) {
	ClassDB::register_class<AudioStream>();
	ClassDB::register_class<AudioStreamPlayback>();
	Ref<AudioStream> stream;
	stream.instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(stream->get_bpm(), 0.0);
		EXPECT_FALSE(stream->has_loop());
		EXPECT_EQ(stream->get_bar_beats(), 0);
		EXPECT_EQ(stream->get_beat_count(), 0);
		EXPECT_TRUE(stream->get_tags().is_empty());
		List<AudioStream::Parameter> none;
		stream->get_parameter_list(&none);
		EXPECT_TRUE(none.is_empty());
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	ScriptedInstance *si = memnew(ScriptedInstance);
	si->methods["_get_bpm"] = [](const Variant **, int, Callable::CallError &) -> Variant { return 120.5; };
	si->methods["_has_loop"] = [](const Variant **, int, Callable::CallError &) -> Variant { return true; };
	si->methods["_get_bar_beats"] = [](const Variant **, int, Callable::CallError &) -> Variant { return 3; };
	si->methods["_get_beat_count"] = [](const Variant **, int, Callable::CallError &) -> Variant { return 16; };
	si->methods["_get_tags"] = [](const Variant **, int, Callable::CallError &) -> Variant {
		Dictionary d;
		d["title"] = "Theme";
		return d;
	};
	si->methods["_get_parameter_list"] = [](const Variant **, int, Callable::CallError &) -> Variant {
		Array list;
		for (const char *name : { "volume", "broken", "clip" }) {
			Dictionary d;
			d["name"] = name;
			d["type"] = Variant::FLOAT;
			if (String(name) != "broken") {
				d["default_value"] = String(name) == "clip" ? Variant(2) : Variant(0.5);
			}
			list.push_back(d);
		}
		return list;
	};
	stream->set_script_instance(si);
	EXPECT_EQ(stream->get_bpm(), 120.5);
	EXPECT_TRUE(stream->has_loop());
	EXPECT_EQ(stream->get_bar_beats(), 3);
	EXPECT_EQ(stream->get_beat_count(), 16);
	EXPECT_EQ(String(stream->get_tags()["title"]), "Theme");

	ErrorCapture errors;
	List<AudioStream::Parameter> params;
	stream->get_parameter_list(&params);
	ASSERT_EQ(params.size(), 2);
	EXPECT_EQ(String(params.front()->get().property.name), "volume");
	EXPECT_EQ(params.front()->get().property.type, Variant::FLOAT);
	EXPECT_EQ(double(params.front()->get().default_value), 0.5);
	EXPECT_EQ(String(params.back()->get().property.name), "clip");
	EXPECT_EQ(int(params.back()->get().default_value), 2);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("!d.has(\"default_value\")"));

	// A playback hands parameters to its script and answers null without one.
	Ref<AudioStreamPlayback> pb;
	pb.instantiate();
	EXPECT_EQ(pb->get_parameter("volume").get_type(), Variant::NIL);
	pb->set_parameter("volume", 0.25);
	ScriptedInstance *psi = memnew(ScriptedInstance);
	Variant stored;
	psi->methods["_set_parameter"] = [&stored](const Variant **p_args, int, Callable::CallError &) -> Variant {
		stored = *p_args[1];
		return Variant();
	};
	psi->methods["_get_parameter"] = [&stored](const Variant **p_args, int, Callable::CallError &) -> Variant {
		return StringName(*p_args[0]) == StringName("volume") ? stored : Variant();
	};
	pb->set_script_instance(psi);
	pb->set_parameter("volume", 0.25);
	EXPECT_EQ(double(pb->get_parameter("volume")), 0.25);
	EXPECT_EQ(pb->get_parameter("other").get_type(), Variant::NIL);
	pb->set_script_instance(nullptr);
	stream->set_script_instance(nullptr);
}
