#include "servers/audio/effects/audio_effect_delay.h"
#include "servers/audio/effects/audio_effect_distortion.h"
#include "servers/audio/effects/audio_effect_filter.h"
#include "servers/audio/effects/audio_effect_limiter.h"
#include "servers/audio/effects/audio_effect_panner.h"
#include "servers/audio/effects/audio_effect_phaser.h"
#include "servers/audio/effects/audio_effect_stereo_enhance.h"
#include "tests/servers/audio/audio_test_fixture.h"

#include <cmath>
#include <vector>

namespace {
std::vector<AudioFrame> run(const Ref<AudioEffect> &p_effect, const std::vector<AudioFrame> &p_in) {
	Ref<AudioEffectInstance> ins = p_effect->instantiate();
	std::vector<AudioFrame> out(p_in.size());
	ins->process(p_in.data(), out.data(), int(p_in.size()));
	return out;
}
} // namespace

TEST_F(AudioServerTest, PannerCrossFeedsTowardsTheNearSide) {
	struct Case {
		float pan;
		AudioFrame in, out;
	};
	const Case cases[] = {
		{ 0.0f, { 0.3f, 0.7f }, { 0.3f, 0.7f } },
		{ 0.5f, { 0.4f, 0.2f }, { 0.2f, 0.4f } }, // 0.5·l, 0.5·l + r
		{ 1.0f, { 0.25f, 0.5f }, { 0.0f, 0.75f } },
		{ -1.0f, { 0.25f, 0.5f }, { 0.75f, 0.0f } },
		{ 3.0f, { 0.25f, 0.5f }, { 0.0f, 0.75f } }, // beyond ±1 acts as ±1
		{ -1.0f, { 0.4f, 0.4f }, { 0.8f, 0.0f } }, // mono doubles on its side
	};
	for (const Case &c : cases) {
		Ref<AudioEffectPanner> fx;
		fx.instantiate();
		fx->set_pan(c.pan);
		const AudioFrame got = run(fx, { c.in })[0];
		EXPECT_FLOAT_EQ(got.left, c.out.left) << c.pan;
		EXPECT_FLOAT_EQ(got.right, c.out.right) << c.pan;
	}
}

TEST_F(AudioServerTest, StereoEnhanceWidensDelaysAndSurrounds) {
	Ref<AudioEffectStereoEnhance> fx;
	fx.instantiate();
	std::vector<AudioFrame> in(1000);
	for (size_t i = 0; i < in.size(); i++) {
		in[i] = AudioFrame(0.5f, float(i + 1) / 1000.0f);
	}
	// Defaults pass through (up to the rounding of the mid-side round trip).
	EXPECT_NEAR(run(fx, in)[10].right, in[10].right, 1e-6f);

	fx->set_pan_pullout(0.0f);
	const AudioFrame mono = run(fx, in)[10];
	EXPECT_EQ(mono.left, mono.right);

	fx->set_pan_pullout(1.0f);
	fx->set_time_pullout(10.0f); // 441 frames at 44100 Hz
	std::vector<AudioFrame> out = run(fx, in);
	EXPECT_EQ(out[440].right, 0.0f);
	EXPECT_NEAR(out[441].right, in[0].right, 1e-6f);
	EXPECT_EQ(out[441].left, 0.5f);

	fx->set_time_pullout(200.0f); // 8820 frames wrap the 4096-slot ring to 628
	out = run(fx, in);
	EXPECT_NEAR(out[628].right, in[0].right, 1e-6f);
	EXPECT_EQ(out[627].right, 0.0f);

	fx->set_time_pullout(0.0f);
	fx->set_surround(0.5f);
	const AudioFrame s = run(fx, { AudioFrame(1.0f, 0.0f) })[0];
	EXPECT_EQ(s, AudioFrame(1.25f, -0.25f));
}

TEST_F(AudioServerTest, DistortionShapesOnlyTheLowPart) {
	Ref<AudioEffectDistortion> fx;
	fx.instantiate();
	std::vector<AudioFrame> dc(2000, AudioFrame(0.25f, -0.25f));
	// Defaults: a quiet steady signal passes nearly unchanged.
	std::vector<AudioFrame> out = run(fx, dc);
	EXPECT_NEAR(out.back().left, 0.25f, 1e-3f);
	EXPECT_NEAR(out.back().right, -0.25f, 1e-3f);

	// A loud low part is clipped to 1.
	fx->set_pre_gain(20.0f);
	out = run(fx, dc);
	EXPECT_NEAR(out.back().left, 1.0f, 1e-3f);
	EXPECT_NEAR(out.back().right, -1.0f, 1e-3f);

	// Quantisation: drive 1 leaves steps of 1/4.
	fx->set_pre_gain(0.0f);
	fx->set_mode(AudioEffectDistortion::MODE_LOFI);
	fx->set_drive(1.0f);
	out = run(fx, std::vector<AudioFrame>(2000, AudioFrame(0.3f, 0.3f)));
	EXPECT_FLOAT_EQ(out.back().left, 0.25f);

	// Every curve stays finite and bounded on a full-scale signal.
	for (int m = AudioEffectDistortion::MODE_CLIP; m <= AudioEffectDistortion::MODE_WAVESHAPE; m++) {
		fx->set_mode(AudioEffectDistortion::Mode(m));
		fx->set_drive(0.5f);
		out = run(fx, std::vector<AudioFrame>(512, AudioFrame(1.0f, -1.0f)));
		for (const AudioFrame &f : out) {
			ASSERT_TRUE(std::isfinite(f.left) && std::fabs(f.left) <= 2.0f) << m;
		}
	}
}

TEST_F(AudioServerTest, DelayTapsAndFeedbackEchoes) {
	Ref<AudioEffectDelay> fx;
	fx.instantiate();
	fx->set_dry(0.0f);
	fx->set_tap1_delay_ms(10.0f); // 441 frames
	fx->set_tap1_level_db(0.0f);
	fx->set_tap1_pan(0.0f);
	fx->set_tap2_active(false);
	std::vector<AudioFrame> in(1024);
	in[0] = AudioFrame(1.0f, 0.5f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> out(in.size());
	ins->process(in.data(), out.data(), int(in.size()));
	EXPECT_EQ(out[441], AudioFrame(1.0f, 0.5f));
	EXPECT_EQ(out[440], AudioFrame());
	EXPECT_EQ(out[442], AudioFrame());
}

// A feedback loop longer than the line (a setting from a file) is held at the
// line's length instead of running past its end.
TEST_F(AudioServerTest, DelayFeedbackLongerThanLineStaysInside) {
	Ref<AudioEffectDelay> fx;
	fx.instantiate();
	fx->set_feedback_active(true);
	fx->set_feedback_delay_ms(60000.0f);
	fx->set_feedback_level_db(0.0f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in(512, AudioFrame(0.1f, 0.1f)), out(512);
	for (int block = 0; block < 600; block++) { // past one ring length
		ins->process(in.data(), out.data(), 512);
	}
	for (const AudioFrame &f : out) {
		ASSERT_TRUE(std::isfinite(f.left));
	}
}

namespace {
// Peak of the last half of a 512-frame tone through one filter instance.
float filtered_peak(const Ref<AudioEffect> &p_fx, float p_hz) {
	std::vector<AudioFrame> in(512);
	for (int i = 0; i < 512; i++) {
		const float v = std::sin(6.2831853f * p_hz * i / 44100.0f);
		in[i] = AudioFrame(v, v);
	}
	const std::vector<AudioFrame> out = run(p_fx, in);
	float peak = 0.0f;
	for (int i = 256; i < 512; i++) {
		peak = std::max(peak, std::fabs(out[i].left));
		EXPECT_EQ(out[i].left, out[i].right);
	}
	return peak;
}
} // namespace

TEST_F(AudioServerTest, FilterEffectsCascadeTheirSections) {
	Ref<AudioEffectLowPassFilter> lp;
	lp.instantiate();
	lp->set_cutoff(500.0f);
	EXPECT_NEAR(filtered_peak(lp, 100.0f), 1.0f, 0.1f);
	const float one = filtered_peak(lp, 8000.0f);
	EXPECT_LT(one, 0.05f);
	lp->set_db(AudioEffectFilter::FILTER_24DB);
	const float four = filtered_peak(lp, 8000.0f);
	EXPECT_LT(four, one / 10.0f);
	// A slope from a file beyond the four known ones runs four sections.
	lp->set_db(AudioEffectFilter::FilterDB(9));
	EXPECT_EQ(filtered_peak(lp, 8000.0f), four);

	Ref<AudioEffectHighPassFilter> hp;
	hp.instantiate();
	hp->set_cutoff(2000.0f);
	EXPECT_LT(filtered_peak(hp, 100.0f), 0.05f);
	EXPECT_GT(filtered_peak(hp, 10000.0f), 0.8f);
}

TEST_F(AudioServerTest, LimiterNeverExceedsCeilingAndKeepsSign) {
	Ref<AudioEffectLimiter> fx;
	fx.instantiate();
	const float ceiling = std::exp(-0.1f * AUDIO_DB_TO_LINEAR);
	std::vector<AudioFrame> in;
	for (float v : { 0.0f, 0.1f, 0.79f, 0.9f, 1.0f, 4.0f }) {
		in.push_back(AudioFrame(v, -v));
	}
	const std::vector<AudioFrame> out = run(fx, in);
	EXPECT_EQ(out[0], AudioFrame());
	for (const AudioFrame &f : out) {
		EXPECT_LE(f.left, ceiling);
		EXPECT_GE(f.left, 0.0f);
		EXPECT_EQ(f.right, -f.left);
	}
	EXPECT_EQ(out[5].left, ceiling);
	// Threshold equal to the ceiling: quiet material passes bit for bit.
	fx->set_threshold_db(-0.1f);
	EXPECT_EQ(run(fx, { AudioFrame(0.3f, -0.2f) })[0], AudioFrame(0.3f, -0.2f));
}

TEST_F(AudioServerTest, HardLimiterDelaysAndHoldsPeaksUnderCeiling) {
	Ref<AudioEffectHardLimiter> fx;
	fx.instantiate();
	fx->set_ceiling_db(-6.0206f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in(2048, AudioFrame(0.1f, 0.1f)), out(2048);
	in[200] = AudioFrame(1.0f, -1.0f);
	ins->process(in.data(), out.data(), 2048);
	for (int i = 0; i < 90; i++) { // ceil(0.002 × 44100) + 1 frames of delay
		ASSERT_EQ(out[i], AudioFrame()) << i;
	}
	EXPECT_EQ(out[90].left, 0.1f);
	EXPECT_NEAR(out[290].left, 0.5f, 1e-4f);
	EXPECT_NEAR(out[290].right, -0.5f, 1e-4f);
	EXPECT_LT(out[290 + 500].left, 0.1f); // still held down inside the window
}

// At a mix rate below 500 Hz the attack spans less than a frame; making an
// instance must still finish and process.
TEST_F(AudioServerTest, HardLimiterAtVeryLowMixRate) {
	dummy->set_mix_rate(200);
	Ref<AudioEffectHardLimiter> fx;
	fx.instantiate();
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in(64, AudioFrame(2.0f, 2.0f)), out(64);
	ins->process(in.data(), out.data(), 64);
	EXPECT_TRUE(std::isfinite(out[63].left));
	EXPECT_LT(out[63].left, 2.0f);
	dummy->set_mix_rate(44100);
}

TEST_F(AudioServerTest, PhaserMixesTheSweptChainOntoDry) {
	Ref<AudioEffectPhaser> fx;
	fx.instantiate();
	EXPECT_EQ(run(fx, std::vector<AudioFrame>(256))[255], AudioFrame()); // silence stays silence
	std::vector<AudioFrame> in(512);
	for (int i = 0; i < 512; i++) {
		in[i] = AudioFrame(std::sin(i * 0.3f), std::cos(i * 0.3f));
	}
	fx->set_depth(0.0f);
	EXPECT_EQ(run(fx, in)[300], in[300]);
	fx->set_depth(1.0f);
	EXPECT_NE(run(fx, in)[300], in[300]);
	// An oscillator faster than the mix rate, or an endless one, still finishes.
	for (float rate : { 1e6f, std::numeric_limits<float>::infinity() }) {
		fx->set_rate_hz(rate);
		const AudioFrame f = run(fx, in)[511];
		EXPECT_TRUE(std::isfinite(f.left) || rate > 1e30f);
	}
}
