#include "servers/audio/effects/audio_effect_amplify.h"

#include "core/object/class_db.h"
#include <cmath>

void AudioEffectAmplifyInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float target_db = base->volume_db;
	float g = std::exp(mix_volume_db * AUDIO_DB_TO_LINEAR);
	const float g_end = std::exp(target_db * AUDIO_DB_TO_LINEAR);
	if (p_frame_count >= 1) {
		const float step = (g_end - g) / float(p_frame_count);
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i].left = p_src_frames[i].left * g;
			p_dst_frames[i].right = p_src_frames[i].right * g;
			g += step;
		}
	}
	mix_volume_db = target_db;
}

Ref<AudioEffectInstance> AudioEffectAmplify::instantiate() {
	Ref<AudioEffectAmplifyInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectAmplify>(this);
	ins->mix_volume_db = volume_db;
	return ins;
}

void AudioEffectAmplify::set_volume_linear(float p_volume) {
	volume_db = std::log(p_volume) * AUDIO_LINEAR_TO_DB;
}

float AudioEffectAmplify::get_volume_linear() const {
	return std::exp(volume_db * AUDIO_DB_TO_LINEAR);
}

void AudioEffectAmplify::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_volume_db", "volume"), &AudioEffectAmplify::set_volume_db);
	ClassDB::bind_method(D_METHOD("get_volume_db"), &AudioEffectAmplify::get_volume_db);
	ClassDB::bind_method(D_METHOD("set_volume_linear", "volume"), &AudioEffectAmplify::set_volume_linear);
	ClassDB::bind_method(D_METHOD("get_volume_linear"), &AudioEffectAmplify::get_volume_linear);
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "volume_db", PROPERTY_HINT_RANGE, "-80,24,0.01,suffix:dB"), "set_volume_db", "get_volume_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "volume_linear", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_volume_linear", "get_volume_linear");
}
