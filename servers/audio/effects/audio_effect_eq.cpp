#include "servers/audio/effects/audio_effect_eq.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

AudioEffectEQ::AudioEffectEQ(EQFilter::Preset p_preset) {
	filter.set_mix_rate(AudioServer::get_singleton() ? AudioServer::get_singleton()->get_mix_rate() : 44100.0f);
	filter.set_preset_band_mode(p_preset);
	gain.resize(filter.get_band_count());
	for (int i = 0; i < gain.size(); i++) {
		gain.write[i] = 0.0f;
		const String name = "band_db/" + itos(int64_t(filter.get_band_frequency(i))) + "_hz";
		band_property_index[name] = i;
		band_property_names.push_back(name);
	}
}

void AudioEffectEQ::set_band_gain_db(int p_band, float p_volume) {
	ERR_FAIL_INDEX(p_band, gain.size());
	gain.write[p_band] = p_volume;
}

float AudioEffectEQ::get_band_gain_db(int p_band) const {
	ERR_FAIL_INDEX_V(p_band, gain.size(), 0);
	return gain[p_band];
}

bool AudioEffectEQ::_set(const StringName &p_name, const Variant &p_value) {
	const int *idx = band_property_index.getptr(p_name);
	if (!idx) {
		return false;
	}
	set_band_gain_db(*idx, p_value);
	return true;
}

bool AudioEffectEQ::_get(const StringName &p_name, Variant &r_ret) const {
	const int *idx = band_property_index.getptr(p_name);
	if (!idx) {
		return false;
	}
	r_ret = get_band_gain_db(*idx);
	return true;
}

void AudioEffectEQ::_get_property_list(List<PropertyInfo> *p_list) const {
	for (int i = 0; i < band_property_names.size(); i++) {
		p_list->push_back(PropertyInfo(Variant::FLOAT, band_property_names[i], PROPERTY_HINT_RANGE, "-60,24,0.1"));
	}
}

Ref<AudioEffectInstance> AudioEffectEQ::instantiate() {
	Ref<AudioEffectEQInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectEQ>(this);
	const int bands = filter.get_band_count();
	ins->linear_gains.resize(bands);
	for (int c = 0; c < 2; c++) {
		ins->processors[c].resize(bands);
		for (int j = 0; j < bands; j++) {
			ins->processors[c].write[j] = filter.get_band_processor(j);
		}
	}
	return ins;
}

void AudioEffectEQInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const int n = processors[0].size();
	const float *gains_db = base->gain.ptr();
	float *gains = linear_gains.ptrw();
	for (int j = 0; j < n; j++) {
		gains[j] = std::exp(AUDIO_DB_TO_LINEAR * gains_db[j]);
	}
	if (p_frame_count <= 0) {
		return;
	}
	if (n <= 0) {
		for (int k = 0; k < p_frame_count; k++) {
			p_dst_frames[k] = AudioFrame();
		}
		return;
	}
	EQFilter::BandProcessor *left = processors[0].ptrw();
	EQFilter::BandProcessor *right = processors[1].ptrw();
	for (int k = 0; k < p_frame_count; k++) {
		float sum_l = 0.0f, sum_r = 0.0f;
		for (int j = 0; j < n; j++) {
			float l = p_src_frames[k].left;
			float r = p_src_frames[k].right;
			left[j].process_one(l);
			right[j].process_one(r);
			sum_l += l * gains[j];
			sum_r += r * gains[j];
		}
		p_dst_frames[k] = AudioFrame(sum_l, sum_r);
	}
}

void AudioEffectEQ::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_band_gain_db", "band_idx", "volume_db"), &AudioEffectEQ::set_band_gain_db);
	ClassDB::bind_method(D_METHOD("get_band_gain_db", "band_idx"), &AudioEffectEQ::get_band_gain_db);
	ClassDB::bind_method(D_METHOD("get_band_count"), &AudioEffectEQ::get_band_count);
}
