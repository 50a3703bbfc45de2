#include "tests/servers/audio/audio_test_fixture.h"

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
