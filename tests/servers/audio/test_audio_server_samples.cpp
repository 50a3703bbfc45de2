#include "tests/servers/audio/audio_test_fixture.h"

#include "tests/support/test_os.h"

namespace {
class SampledStream : public AudioStream {
	VXCLASS(SampledStream, AudioStream);

public:
	bool can_be_sampled() const override { return true; }
};

// A stream playback that keeps its sample record, as sample-capable ones do.
class LinkedPlayback : public FunctionPlayback {
	VXCLASS(LinkedPlayback, FunctionPlayback);

public:
	Ref<AudioSamplePlayback> sample;
	bool as_sample = false;
	void set_played_as_sample(bool p_enable) override { as_sample = p_enable; }
	bool is_played_as_sample() const override { return as_sample; }
	Ref<AudioSamplePlayback> get_sample_playback() const override { return sample; }
	void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) override { sample = p_playback; }
};
} // namespace

TEST_F(AudioServerTest, SamplePlaybacksAreListedOncePerStart) {
	Ref<AudioSamplePlayback> sp;
	sp.instantiate();
	sp->stream.instantiate();
	{
		ErrorCapture errors;
		server->start_sample_playback(sp);
		EXPECT_TRUE(errors.contains("but the driver doesn't support sample playback."));
	}
	server->start_sample_playback(sp);
	EXPECT_TRUE(server->is_sample_playback_active(sp));
	server->stop_sample_playback(sp);
	EXPECT_TRUE(server->is_sample_playback_active(sp));
	server->stop_sample_playback(sp);
	EXPECT_FALSE(server->is_sample_playback_active(sp));
	server->stop_sample_playback(sp); // silent
	EXPECT_EQ(server->get_sample_playback_position(sp), 0.0);
}

// Stopping unlinks the sample playback and its stream playback both ways, so
// neither keeps the other alive.
TEST_F(AudioServerTest, StoppingASampleBreaksTheLinkCycle) {
	Ref<LinkedPlayback> source;
	source.instantiate();
	Ref<AudioSamplePlayback> sp;
	sp.instantiate();
	sp->source_playback = source;
	source->set_sample_playback(sp);
	source->set_played_as_sample(true);
	ErrorCapture errors;
	server->start_sample_playback(sp);
	server->stop_sample_playback(sp);
	EXPECT_TRUE(sp->source_playback.is_null());
	EXPECT_TRUE(source->sample.is_null());
	EXPECT_EQ(sp->get_reference_count(), 1);
	EXPECT_EQ(source->get_reference_count(), 1);
}

TEST_F(AudioServerTest, SampleRegistrationChecksItsArguments) {
	ErrorCapture errors;
	Ref<AudioStream> plain;
	plain.instantiate();
	server->register_stream_as_sample(plain);
	EXPECT_TRUE(errors.contains("Parameter p_stream cannot be sampled."));
	EXPECT_TRUE(plain->generate_sample().is_null());
	Ref<AudioSample> empty;
	empty.instantiate();
	server->register_sample(empty);
	server->unregister_sample(empty);
	EXPECT_EQ(errors.count_reports(), 4u);
	Ref<SampledStream> sampled;
	sampled.instantiate();
	server->register_stream_as_sample(sampled); // the dummy driver ignores it
	EXPECT_FALSE(server->is_stream_registered_as_sample(sampled));
	EXPECT_EQ(sampled->generate_sample()->stream, Ref<AudioStream>(sampled));
}

TEST_F(AudioServerTest, DefaultPlaybackTypeFollowsTheSetting) {
	struct Case {
		int value;
		AudioServer::PlaybackType type;
		bool reports;
	};
	const Case cases[] = { { 0, AudioServer::PLAYBACK_TYPE_STREAM, false }, { 1, AudioServer::PLAYBACK_TYPE_SAMPLE, false }, { 2, AudioServer::PLAYBACK_TYPE_STREAM, false }, { 5, AudioServer::PLAYBACK_TYPE_STREAM, true }, { -1, AudioServer::PLAYBACK_TYPE_STREAM, true } };
	for (const Case &c : cases) {
		ps->set_setting("audio/general/default_playback_type", c.value);
		ErrorCapture errors;
		EXPECT_EQ(server->get_default_playback_type(), c.type) << c.value;
		EXPECT_EQ(errors.contains("is not supported"), c.reports) << c.value;
	}
}
