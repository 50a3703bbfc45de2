#include "servers/audio/effects/audio_effect_panner.h"

#include "core/object/class_db.h"
#include "core/math/math_funcs.h"

void AudioEffectPannerInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float p = base->get_pan();
	const float lvol = CLAMP(1.0f - p, 0.0f, 1.0f);
	const float rvol = CLAMP(1.0f + p, 0.0f, 1.0f);
	for (int i = 0; i < p_frame_count; i++) {
		const AudioFrame in = p_src_frames[i];
		p_dst_frames[i].left = float(double(in.left * lvol) + double(in.right * (1.0f - rvol)));
		p_dst_frames[i].right = float(double(in.left * (1.0f - lvol)) + double(in.right * rvol));
	}
}

Ref<AudioEffectInstance> AudioEffectPanner::instantiate() {
	Ref<AudioEffectPannerInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectPanner>(this);
	return ins;
}

void AudioEffectPanner::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_pan", "cpanume"), &AudioEffectPanner::set_pan);
	ClassDB::bind_method(D_METHOD("get_pan"), &AudioEffectPanner::get_pan);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pan", PROPERTY_HINT_RANGE, "-1,1,0.01"), "set_pan", "get_pan");
}
