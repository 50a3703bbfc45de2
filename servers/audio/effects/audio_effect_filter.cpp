#include "servers/audio/effects/audio_effect_filter.h"

#include "core/math/math_funcs.h"
#include "servers/audio/audio_server.h"

AudioEffectFilterInstance::AudioEffectFilterInstance() {
	for (int c = 0; c < 2; c++) {
		for (int s = 0; s < 4; s++) {
			processors[c][s].attach(&filter, true);
		}
	}
}

void AudioEffectFilterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectFilter *fx = base.ptr();
	// The slope picks how many of the four sections run; a value from a file
	// outside the four known ones must not reach past them.
	const int stages = CLAMP(int(fx->db), 0, 3) + 1;
	filter.set_cutoff(fx->cutoff);
	filter.set_gain(fx->gain);
	filter.set_resonance(fx->resonance);
	filter.set_mode(fx->mode);
	filter.set_stages(stages);
	filter.set_sampling_rate(AudioServer::get_singleton()->get_mix_rate());
	for (int c = 0; c < 2; c++) {
		for (int s = 0; s < 4; s++) {
			processors[c][s].pull_coefficients(0);
		}
	}
	if (p_frame_count <= 0) {
		return;
	}
	for (int c = 0; c < 2; c++) {
		const float *src = reinterpret_cast<const float *>(p_src_frames) + c;
		float *dst = reinterpret_cast<float *>(p_dst_frames) + c;
		for (int i = 0; i < p_frame_count; i++) {
			float x = src[i * 2];
			for (int s = 0; s < stages; s++) {
				x = processors[c][s].process_one(x, false);
			}
			dst[i * 2] = x;
		}
	}
}

Ref<AudioEffectInstance> AudioEffectFilter::instantiate() {
	Ref<AudioEffectFilterInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectFilter>(this);
	return ins;
}
