#include "servers/audio/effects/audio_effect_reverb.h"

#include "core/math/math_funcs.h"
#include "servers/audio/audio_server.h"

AudioEffectReverbInstance::AudioEffectReverbInstance() {
	const float rate = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_mix_rate() : 44100.0f;
	cores[0].set_mix_rate(rate);
	cores[0].set_spread_base(0.0f);
	cores[1].set_mix_rate(rate);
	cores[1].set_spread_base(0.000521f);
}

void AudioEffectReverbInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectReverb *fx = base.ptr();
	for (ReverbFilter &core : cores) {
		core.set_predelay(fx->predelay);
		core.set_predelay_feedback(fx->predelay_fb);
		core.set_highpass(fx->hpf);
		core.set_room_size(fx->room_size);
		core.set_damp(fx->damping);
		core.set_spread(fx->spread);
		core.set_wet(fx->wet);
		core.set_dry(fx->dry);
	}
	int offset = 0;
	while (offset < p_frame_count) {
		const int n = MIN(p_frame_count - offset, int(ReverbFilter::MAX_BLOCK));
		for (int side = 0; side < 2; side++) {
			const float *src = reinterpret_cast<const float *>(p_src_frames + offset) + side;
			float *dst = reinterpret_cast<float *>(p_dst_frames + offset) + side;
			for (int i = 0; i < n; i++) {
				scratch_in[i] = src[i * 2];
			}
			cores[side].process(scratch_in, scratch_out, n);
			for (int i = 0; i < n; i++) {
				dst[i * 2] = scratch_out[i];
			}
		}
		offset += n;
	}
}

Ref<AudioEffectInstance> AudioEffectReverb::instantiate() {
	Ref<AudioEffectReverbInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectReverb>(this);
	return ins;
}

void AudioEffectReverb::set_predelay_feedback(float p_feedback) {
	predelay_fb = CLAMP(p_feedback, 0.0f, 0.98f);
}
