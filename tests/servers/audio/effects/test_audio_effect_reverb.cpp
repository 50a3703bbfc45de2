#include "servers/audio/effects/audio_effect_reverb.h"
#include "tests/servers/audio/audio_test_fixture.h"

#include <cmath>

namespace {
std::vector<AudioFrame> impulse_response(const Ref<AudioEffectReverb> &p_fx, int p_frames) {
	Ref<AudioEffectInstance> ins = p_fx->instantiate();
	std::vector<AudioFrame> in(p_frames), out(p_frames);
	in[0] = AudioFrame(1.0f, 1.0f);
	for (int done = 0; done < p_frames; done += 512) {
		ins->process(in.data() + done, out.data() + done, std::min(512, p_frames - done));
	}
	return out;
}
} // namespace

TEST_F(AudioServerTest, ReverbAddsADifferentTailPerSide) {
	Ref<AudioEffectReverb> fx;
	fx.instantiate();
	fx->set_dry(0.0f);
	const std::vector<AudioFrame> out = impulse_response(fx, 8192);
	EXPECT_EQ(out[0], AudioFrame()); // the combs need a whole line before they answer
	float energy_l = 0.0f;
	bool sides_differ = false;
	for (const AudioFrame &f : out) {
		ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
		energy_l += f.left * f.left;
		sides_differ = sides_differ || f.left != f.right;
	}
	EXPECT_GT(energy_l, 0.01f);
	EXPECT_TRUE(sides_differ);

	fx->set_wet(0.0f);
	fx->set_dry(1.0f);
	EXPECT_EQ(impulse_response(fx, 16)[0], AudioFrame(1.0f, 1.0f));
	fx->set_predelay_feedback(3.0f);
	EXPECT_EQ(fx->get_predelay_feedback(), 0.98f);
}

// A spread from a file outside 0..1 would make the lines run past their
// buffers; it is held to the range where used.
TEST_F(AudioServerTest, ReverbSpreadOutOfRangeStaysInsideLines) {
	for (float spread : { 5.0f, -3.0f }) {
		Ref<AudioEffectReverb> fx;
		fx.instantiate();
		fx->set_spread(spread);
		const std::vector<AudioFrame> out = impulse_response(fx, 8192);
		Ref<AudioEffectReverb> clamped;
		clamped.instantiate();
		clamped->set_spread(spread > 1.0f ? 1.0f : 0.0f);
		EXPECT_EQ(out[5000], impulse_response(clamped, 8192)[5000]) << spread;
	}
}
