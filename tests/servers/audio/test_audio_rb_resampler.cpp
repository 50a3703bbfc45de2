#include "servers/audio/audio_rb_resampler.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Writes p_frames frames whose every channel holds p_value(frame index).
template <typename F>
void push(AudioRBResampler &p_rb, int p_frames, F p_value) {
	float *area = p_rb.get_write_area();
	const uint32_t c = p_rb.get_channel_total();
	for (int i = 0; i < p_frames; i++) {
		for (uint32_t k = 0; k < c; k++) {
			area[i * c + k] = p_value(i);
		}
	}
	p_rb.write(p_frames);
}
} // namespace

TEST(AudioRBResampler, RingSizeIsNextPowerOfTwoAbove) {
	AudioRBResampler rb;
	EXPECT_FALSE(rb.is_ready());
	ASSERT_EQ(rb.setup(2, 44100, 48000, 500, 0), OK); // 22050 frames wanted
	EXPECT_EQ(rb.get_writable_frames(), 32767u);
	ASSERT_EQ(rb.setup(2, 16384, 48000, 1000, 0), OK); // exactly 16384
	EXPECT_EQ(rb.get_writable_frames(), 32767u);
	EXPECT_EQ(rb.get_channel_total(), 2u);
	rb.clear();
	EXPECT_FALSE(rb.is_ready());
	EXPECT_EQ(rb.get_channel_total(), 0u);
}

TEST(AudioRBResampler, RefusesImpossibleSetups) {
	AudioRBResampler rb;
	ErrorCapture errors;
	EXPECT_EQ(rb.setup(3, 44100, 48000, 500, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(rb.setup(2, 44100, 0, 500, 0), ERR_INVALID_PARAMETER);
	// 2^19 frames would overflow the fixed-point read offset.
	EXPECT_EQ(rb.setup(2, 44100, 48000, 0, 1 << 18), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(rb.is_ready());
	AudioFrame out[4];
	EXPECT_FALSE(rb.mix(out, 4));
}

TEST(AudioRBResampler, DownmixesEveryChannelLayout) {
	struct Case {
		int channels;
		float left, right; // for a frame whose channel k holds k + 1
	};
	const double r2 = 1.4142135623730951;
	const Case cases[] = {
		{ 1, 1.0f, 1.0f },
		{ 2, 1.0f, 2.0f },
		{ 4, 1.0f + 0.5f * 3.0f, 2.0f + 0.5f * 4.0f },
		{ 6, float(1.0 + 2.0 / r2 + 0.5 * 4.0), float(3.0 + 2.0 / r2 + 0.5 * 5.0) },
		{ 8, float(1.0 + 2.0 / r2 + 4.0 / r2 + 0.5 * 6.0), float(3.0 + 2.0 / r2 + 5.0 / r2 + 0.5 * 7.0) },
	};
	for (const Case &c : cases) {
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(c.channels, 48000, 48000, 100, 0), OK);
		float *area = rb.get_write_area();
		for (int i = 0; i < 600; i++) {
			for (int k = 0; k < c.channels; k++) {
				area[i * c.channels + k] = float(k + 1);
			}
		}
		rb.write(600);
		AudioFrame out[256];
		ASSERT_TRUE(rb.mix(out, 256));
		EXPECT_EQ(out[100].left, c.left) << c.channels;
		EXPECT_EQ(out[100].right, c.right) << c.channels;
	}
}

TEST(AudioRBResampler, ProducerBehindFadesThenSilence) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(1, 48000, 48000, 100, 0), OK);
	push(rb, 10, [](int) { return 1.0f; });
	EXPECT_EQ(rb.get_ready_frames(), 10);
	AudioFrame out[32];
	ASSERT_TRUE(rb.mix(out, 32));
	// Each output frame reads one ring frame ahead of its index, so frame 8
	// is the last that reads written audio: 1.0 faded by (10 - 8) / 10.
	EXPECT_EQ(out[0].left, 1.0f);
	EXPECT_EQ(out[8].left, 2.0f / 10.0f);
	for (int i = 10; i < 32; i++) {
		ASSERT_EQ(out[i], AudioFrame()) << i;
	}
}

// At twice the speed a frame reads two ring frames; what was written is never
// overrun, though the ready count stays that of speed 1.
TEST(AudioRBResampler, FastPlaybackNeverReadsUnwrittenFrames) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(1, 48000, 48000, 100, 0), OK);
	rb.set_playback_speed(2.0);
	push(rb, 100, [](int i) { return float(i + 1); });
	EXPECT_EQ(rb.get_ready_frames(), 100);
	AudioFrame out[100];
	ASSERT_TRUE(rb.mix(out, 100));
	// Frame i reads ring frame 2(i + 1): written ones up to frame 48, as at
	// speed 1 the last produced frame reads one ahead.
	for (int i = 0; i < 49; i++) {
		ASSERT_FLOAT_EQ(out[i].left, float(2 * (i + 1) + 1) * (float(50 - i) / 50.0f)) << i;
	}
	for (int i = 50; i < 100; i++) {
		ASSERT_EQ(out[i], AudioFrame()) << i;
	}
	EXPECT_LE(rb.get_readable_frames(), 100u);
}

TEST(AudioRBResampler, WriteOfWholeRingIsRefused) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(2, 1000, 1000, 100, 0), OK); // 128 frames
	ErrorCapture errors;
	rb.write(128);
	EXPECT_TRUE(errors.contains("p_frames >= rb_len"));
	EXPECT_EQ(rb.get_readable_frames(), 0u);
}
