#include "servers/audio/effects/audio_effect_stereo_enhance.h"

#include "core/object/class_db.h"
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

void AudioEffectStereoEnhance::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_pan_pullout", "amount"), &AudioEffectStereoEnhance::set_pan_pullout);
	ClassDB::bind_method(D_METHOD("get_pan_pullout"), &AudioEffectStereoEnhance::get_pan_pullout);
	ClassDB::bind_method(D_METHOD("set_time_pullout", "amount"), &AudioEffectStereoEnhance::set_time_pullout);
	ClassDB::bind_method(D_METHOD("get_time_pullout"), &AudioEffectStereoEnhance::get_time_pullout);
	ClassDB::bind_method(D_METHOD("set_surround", "amount"), &AudioEffectStereoEnhance::set_surround);
	ClassDB::bind_method(D_METHOD("get_surround"), &AudioEffectStereoEnhance::get_surround);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pan_pullout", PROPERTY_HINT_RANGE, "0,4,0.01"), "set_pan_pullout", "get_pan_pullout");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "time_pullout_ms", PROPERTY_HINT_RANGE, "0,50,0.01,suffix:ms"), "set_time_pullout", "get_time_pullout");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "surround", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_surround", "get_surround");
}
