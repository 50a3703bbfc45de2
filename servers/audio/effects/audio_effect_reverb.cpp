#include "servers/audio/effects/audio_effect_reverb.h"

#include "core/object/class_db.h"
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

void AudioEffectReverb::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_predelay_msec", "msec"), &AudioEffectReverb::set_predelay_msec);
	ClassDB::bind_method(D_METHOD("get_predelay_msec"), &AudioEffectReverb::get_predelay_msec);
	ClassDB::bind_method(D_METHOD("set_predelay_feedback", "feedback"), &AudioEffectReverb::set_predelay_feedback);
	ClassDB::bind_method(D_METHOD("get_predelay_feedback"), &AudioEffectReverb::get_predelay_feedback);
	ClassDB::bind_method(D_METHOD("set_room_size", "size"), &AudioEffectReverb::set_room_size);
	ClassDB::bind_method(D_METHOD("get_room_size"), &AudioEffectReverb::get_room_size);
	ClassDB::bind_method(D_METHOD("set_damping", "amount"), &AudioEffectReverb::set_damping);
	ClassDB::bind_method(D_METHOD("get_damping"), &AudioEffectReverb::get_damping);
	ClassDB::bind_method(D_METHOD("set_spread", "amount"), &AudioEffectReverb::set_spread);
	ClassDB::bind_method(D_METHOD("get_spread"), &AudioEffectReverb::get_spread);
	ClassDB::bind_method(D_METHOD("set_dry", "amount"), &AudioEffectReverb::set_dry);
	ClassDB::bind_method(D_METHOD("get_dry"), &AudioEffectReverb::get_dry);
	ClassDB::bind_method(D_METHOD("set_wet", "amount"), &AudioEffectReverb::set_wet);
	ClassDB::bind_method(D_METHOD("get_wet"), &AudioEffectReverb::get_wet);
	ClassDB::bind_method(D_METHOD("set_hpf", "amount"), &AudioEffectReverb::set_hpf);
	ClassDB::bind_method(D_METHOD("get_hpf"), &AudioEffectReverb::get_hpf);

	ClassDB::add_property_group(cls, "Predelay", "predelay_");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "predelay_msec", PROPERTY_HINT_RANGE, "20,500,1,suffix:ms"), "set_predelay_msec", "get_predelay_msec");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "predelay_feedback", PROPERTY_HINT_RANGE, "0,0.98,0.01"), "set_predelay_feedback", "get_predelay_feedback");
	ClassDB::add_property_group(cls, "", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "room_size", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_room_size", "get_room_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "damping", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_damping", "get_damping");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "spread", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_spread", "get_spread");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "hipass", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_hpf", "get_hpf");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "wet", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_wet", "get_wet");
}
