#include "servers/audio/effects/audio_effect_stereo_enhance.h"

#include "servers/audio/audio_server.h"

void AudioEffectStereoEnhanceInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float k = base->get_pan_pullout();
	const float s = base->get_surround();
	const uint32_t delay = uint32_t(base->get_time_pullout() / 1000.0 * AudioServer::get_singleton()->get_mix_rate());
	float *ring = delay_ring.ptrw();
	for (int i = 0; i < p_frame_count; i++) {
		float l = p_src_frames[i].left;
		float r = p_src_frames[i].right;
		const uint32_t p = ring_pos + uint32_t(i);
		const float m = (l + r) * 0.5f;
		l = (l - m) * k + m;
		r = (r - m) * k + m;
		if (s > 0.0f) {
			ring[p & ring_mask] = (l + r) * 0.5f;
			const float o = ring[(p - delay) & ring_mask] * s;
			l += o;
			r -= o;
		} else {
			ring[p & ring_mask] = r;
			r = ring[(p - delay) & ring_mask];
		}
		p_dst_frames[i] = AudioFrame(l, r);
	}
	ring_pos += uint32_t(p_frame_count);
}

Ref<AudioEffectInstance> AudioEffectStereoEnhance::instantiate() {
	Ref<AudioEffectStereoEnhanceInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectStereoEnhance>(this);
	const int n = int(AudioServer::get_singleton()->get_mix_rate() * 0.052f);
	const uint32_t slots = n >= 1 ? 1u << audio_significant_bits(uint32_t(n)) : 1u;
	ins->delay_ring.resize(slots);
	ins->delay_ring.fill(0.0f);
	ins->ring_mask = slots - 1;
	return ins;
}
