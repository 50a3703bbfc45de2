#include "core/math/math_funcs.h"
#include "servers/audio/audio_stream_randomizer.h"
#include "servers/audio/register_audio_types.h"
#include "tests/servers/audio/audio_test_fixture.h"

#include <string>

namespace {
// A stream of constant frames (value, value); its length names it in tests.
class ToneStream : public AudioStream {
	VXCLASS(ToneStream, AudioStream);

public:
	float value = 1.0f;
	double length = 1.0;
	bool mono = false;

	Ref<AudioStreamPlayback> instantiate_playback() override {
		Ref<FunctionPlayback> pb;
		pb.instantiate();
		const float v = value;
		pb->frame_at = [v](int64_t) { return AudioFrame(v, v); };
		return pb;
	}
	double get_length() const override { return length; }
	bool is_monophonic() const override { return mono; }
};

Ref<ToneStream> tone(double p_length, float p_value = 1.0f) {
	Ref<ToneStream> s;
	s.instantiate();
	s->length = p_length;
	s->value = p_value;
	return s;
}

// The lengths of the streams chosen by successive playbacks.
std::string choices(const Ref<AudioStreamRandomizer> &p_rnd, int p_count) {
	std::string out;
	for (int i = 0; i < p_count; i++) {
		Ref<AudioStreamPlayback> pb = p_rnd->instantiate_playback();
		EXPECT_TRUE(pb.is_valid());
		out += std::to_string(int(p_rnd->get_length()));
	}
	return out;
}
} // namespace

class AudioStreamRandomizerTest : public AudioServerTest {
protected:
	void SetUp() override {
		AudioServerTest::SetUp();
		register_audio_server_types();
		Math::seed(4242);
		rnd.instantiate();
	}
	void TearDown() override {
		rnd.unref();
		IndexedPropertyHelper::clear_base_helpers();
		AudioServerTest::TearDown();
	}
	Ref<AudioStreamRandomizer> rnd;
};

TEST_F(AudioStreamRandomizerTest, RandomModesOnlyPlayUsableEntries) {
	EXPECT_EQ(rnd->get_length(), 0.0);
	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM);
	rnd->add_stream(-1, tone(1), 1.0f);
	rnd->add_stream(-1, tone(2), 0.0f);
	rnd->add_stream(-1, Ref<AudioStream>(), 5.0f);
	EXPECT_EQ(choices(rnd, 6), "111111");

	// Avoiding repeats alternates between two usable streams...
	rnd->set_stream_probability_weight(1, 1.0f);
	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM_NO_REPEATS);
	const std::string seq = choices(rnd, 6);
	for (size_t i = 1; i < seq.size(); i++) {
		EXPECT_NE(seq[i], seq[i - 1]) << seq;
	}
	// ...and falls back to the weighted choice with only one.
	rnd->remove_stream(1);
	EXPECT_EQ(choices(rnd, 3), "111");
}

TEST_F(AudioStreamRandomizerTest, SequentialIgnoresWeightsAndWarnsOnDuplicates) {
	Ref<ToneStream> a = tone(1);
	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_SEQUENTIAL);
	rnd->add_stream(-1, a);
	rnd->add_stream(-1, tone(2), 0.0f);
	rnd->add_stream(-1, a);
	ErrorCapture errors;
	EXPECT_EQ(choices(rnd, 4), "1212");
	EXPECT_EQ(errors.count_reports(), 4u);
	EXPECT_TRUE(errors.contains("Duplicate stream in sequential playback pool"));
}

TEST_F(AudioStreamRandomizerTest, PoolEditing) {
	Ref<ToneStream> s[3] = { tone(1), tone(2), tone(3) };
	for (const Ref<ToneStream> &t : s) {
		rnd->add_stream(-1, t);
	}
	EXPECT_EQ(rnd->get_stream_probability_weight(0), 1.0f);
	{
		ErrorCapture errors;
		rnd->add_stream(4, tone(9));
		rnd->move_stream(0, 4);
		rnd->move_stream(3, 0);
		EXPECT_TRUE(rnd->get_stream(3).is_null());
		EXPECT_EQ(rnd->get_stream_probability_weight(-1), 0.0f);
		EXPECT_EQ(errors.count_reports(), 5u);
	}
	ASSERT_EQ(rnd->get_streams_count(), 3);
	rnd->move_stream(0, 3); // to the end: 2 3 1
	EXPECT_EQ(rnd->get_stream(2), s[0]);
	rnd->move_stream(2, 0); // back to the front: 1 2 3
	EXPECT_EQ(rnd->get_stream(0), s[0]);
	EXPECT_EQ(rnd->get_stream(2), s[2]);

	Ref<AudioStreamRandomizer> fresh;
	fresh.instantiate();
	fresh->set_streams_count(3);
	ASSERT_EQ(fresh->get_streams_count(), 3);
	EXPECT_TRUE(fresh->get_stream(2).is_null());
	EXPECT_EQ(fresh->get_stream_probability_weight(2), 1.0f);
	EXPECT_FALSE(fresh->is_monophonic());
	s[1]->mono = true;
	EXPECT_TRUE(rnd->is_monophonic());
}

TEST_F(AudioStreamRandomizerTest, PitchAndVolumeRanges) {
	struct {
		float semitones;
		float stored;
		float read_back;
	} cases[] = { { 12.0f, 2.0f, 12.0f }, { -12.0f, 0.5f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
	for (const auto &c : cases) {
		rnd->set_random_pitch_semitones(c.semitones);
		EXPECT_FLOAT_EQ(rnd->get_random_pitch(), c.stored) << c.semitones;
		EXPECT_FLOAT_EQ(rnd->get_random_pitch_semitones(), c.read_back) << c.semitones;
	}
	rnd->set_random_pitch(0.5f);
	EXPECT_EQ(rnd->get_random_pitch(), 1.0f);
	rnd->set_random_volume_offset_db(-3.0f);
	EXPECT_EQ(rnd->get_random_volume_offset_db(), 0.0f);
}

// Pitch 1 and no volume range leave the chosen stream untouched; a range
// scales it within its bounds; nothing to play is endless silence.
TEST_F(AudioStreamRandomizerTest, PlaybackAppliesDrawnPitchAndVolume) {
	rnd->add_stream(-1, tone(1, 0.5f));
	Ref<AudioStreamPlaybackRandomizer> pb = rnd->instantiate_playback();
	ASSERT_TRUE(pb.is_valid());
	EXPECT_FALSE(pb->is_playing());
	pb->start(0.0);
	EXPECT_EQ(pb->get_applied_pitch_scale(), 1.0f);
	EXPECT_EQ(pb->get_applied_volume(), 1.0f);
	EXPECT_TRUE(pb->is_playing());
	AudioFrame buf[8];
	EXPECT_EQ(pb->mix(buf, 1.0f, 8), 8);
	EXPECT_EQ(buf[7].left, 0.5f);

	rnd->set_random_pitch(2.0f);
	rnd->set_random_volume_offset_db(6.0f);
	for (int i = 0; i < 20; i++) {
		pb->start(0.0);
		EXPECT_GE(pb->get_applied_pitch_scale(), 0.5f - 1e-6f);
		EXPECT_LE(pb->get_applied_pitch_scale(), 2.0f + 1e-6f);
		EXPECT_GE(pb->get_applied_volume(), 0.5f);
		EXPECT_LE(pb->get_applied_volume(), 2.0f);
		pb->mix(buf, 1.0f, 1);
		EXPECT_FLOAT_EQ(buf[0].left, 0.5f * pb->get_applied_volume());
	}

	Ref<AudioStreamRandomizer> empty;
	empty.instantiate();
	Ref<AudioStreamPlayback> silent = empty->instantiate_playback();
	silent->start(0.0);
	buf[0] = AudioFrame(1.0f, 1.0f);
	EXPECT_EQ(silent->mix(buf, 1.0f, 8), 8);
	EXPECT_EQ(buf[0].left, 0.0f);
	EXPECT_FALSE(silent->is_playing());
}

// The pool is edited as stream_<N>/stream and stream_<N>/weight.
TEST_F(AudioStreamRandomizerTest, PoolEntriesAreIndexedProperties) {
	Ref<ToneStream> a = tone(1);
	rnd->set_streams_count(2);
	bool valid = false;
	rnd->set("stream_1/stream", Variant(a.ptr()), &valid);
	EXPECT_TRUE(valid);
	rnd->set("stream_1/weight", 3.0, &valid);
	EXPECT_EQ(rnd->get_stream(1), a);
	EXPECT_EQ(rnd->get_stream_probability_weight(1), 3.0f);
	EXPECT_EQ(float(rnd->get("stream_1/weight")), 3.0f);
	rnd->set("stream_2/weight", 3.0, &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> list;
	rnd->get_property_list(&list);
	int entries = 0;
	for (const List<PropertyInfo>::Element *e = list.front(); e; e = e->next()) {
		if (String(e->get().name).begins_with("stream_")) {
			entries++;
			// Entry 0 holds only defaults and is not saved; entry 1 is.
			const bool stored = e->get().usage & PROPERTY_USAGE_STORAGE;
			EXPECT_EQ(stored, String(e->get().name).begins_with("stream_1/")) << String(e->get().name).utf8().get_data();
		}
	}
	EXPECT_EQ(entries, 4);
	EXPECT_TRUE(rnd->property_can_revert("stream_0/weight"));
	EXPECT_EQ(float(rnd->property_get_revert("stream_1/weight")), 1.0f);
}
