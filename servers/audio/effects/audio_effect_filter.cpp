#include "servers/audio/effects/audio_effect_filter.h"

#include "core/object/class_db.h"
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

void AudioEffectFilter::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_cutoff", "freq"), &AudioEffectFilter::set_cutoff);
	ClassDB::bind_method(D_METHOD("get_cutoff"), &AudioEffectFilter::get_cutoff);
	ClassDB::bind_method(D_METHOD("set_resonance", "amount"), &AudioEffectFilter::set_resonance);
	ClassDB::bind_method(D_METHOD("get_resonance"), &AudioEffectFilter::get_resonance);
	ClassDB::bind_method(D_METHOD("set_gain", "amount"), &AudioEffectFilter::set_gain);
	ClassDB::bind_method(D_METHOD("get_gain"), &AudioEffectFilter::get_gain);
	ClassDB::bind_method(D_METHOD("set_db", "amount"), &AudioEffectFilter::set_db);
	ClassDB::bind_method(D_METHOD("get_db"), &AudioEffectFilter::get_db);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "cutoff_hz", PROPERTY_HINT_RANGE, "1,20500,1,suffix:Hz"), "set_cutoff", "get_cutoff");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "resonance", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_resonance", "get_resonance");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "gain", PROPERTY_HINT_RANGE, "0,4,0.01"), "set_gain", "get_gain");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "db", PROPERTY_HINT_ENUM, "6 dB,12 dB,18 dB,24 dB"), "set_db", "get_db");

	ClassDB::bind_integer_constant(cls, "FilterDB", "FILTER_6DB", AudioEffectFilter::FILTER_6DB);
	ClassDB::bind_integer_constant(cls, "FilterDB", "FILTER_12DB", AudioEffectFilter::FILTER_12DB);
	ClassDB::bind_integer_constant(cls, "FilterDB", "FILTER_18DB", AudioEffectFilter::FILTER_18DB);
	ClassDB::bind_integer_constant(cls, "FilterDB", "FILTER_24DB", AudioEffectFilter::FILTER_24DB);
}
