#include "servers/audio/effects/audio_effect_distortion.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

void AudioEffectDistortionInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const float a = float(std::exp(double(base->get_keep_hf_hz()) * -6.283185307179586 / rate));
	const float b = 1.0f - a;
	const float pg = std::exp(AUDIO_DB_TO_LINEAR * base->get_pre_gain());
	const float qg = std::exp(AUDIO_DB_TO_LINEAR * base->get_post_gain());
	const float d = base->get_drive();
	const float atan_mult = float((std::pow(10.0, 3.0 * double(d * d)) - 1.0) + 0.001);
	const float atan_div = float(1.0 / ((double(d * 8.0f) + 1.0) * double(std::atan(atan_mult))));
	const float lofi_mult = float(std::pow(2.0, 14.0 * (1.0 - d) + 2.0));
	const float shape_k = float(double(d + d) / (1.00001 - d));
	const AudioEffectDistortion::Mode mode = base->get_mode();

	const float *src = reinterpret_cast<const float *>(p_src_frames);
	float *dst = reinterpret_cast<float *>(p_dst_frames);
	for (int i = 0; i < p_frame_count * 2; i++) {
		const float x = src[i];
		float &h = lowpass_memory[i & 1];
		const float p = audio_flush_denormal(b * x + a * h);
		h = p;
		const float r = x - p;
		const float s = p * pg;
		float c;
		switch (mode) {
			case AudioEffectDistortion::MODE_CLIP: {
				const float sign = s < 0.0f ? -1.0f : 1.0f;
				c = float(sign * std::pow(double(std::fabs(s)), 1.0001 - d));
				c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
			} break;
			case AudioEffectDistortion::MODE_ATAN:
				c = std::atan(s * atan_mult) * atan_div;
				break;
			case AudioEffectDistortion::MODE_LOFI:
				c = float(std::floor(double(s * lofi_mult) + 0.5) / lofi_mult);
				break;
			case AudioEffectDistortion::MODE_OVERDRIVE: {
				const double y = double(s) * 0.686306;
				const double z = 1.0 + std::exp(-0.75 * std::sqrt(std::fabs(y)));
				c = float((std::exp(y) - std::exp(-y * z)) / (std::exp(y) + std::exp(-y)));
			} break;
			case AudioEffectDistortion::MODE_WAVESHAPE:
				c = float(double(s) * (double(shape_k) + 1.0) / (double(shape_k * std::fabs(s)) + 1.0));
				break;
			default:
				c = s;
				break;
		}
		dst[i] = c * qg + r;
	}
}

Ref<AudioEffectInstance> AudioEffectDistortion::instantiate() {
	Ref<AudioEffectDistortionInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectDistortion>(this);
	return ins;
}

void AudioEffectDistortion::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_mode", "mode"), &AudioEffectDistortion::set_mode);
	ClassDB::bind_method(D_METHOD("get_mode"), &AudioEffectDistortion::get_mode);
	ClassDB::bind_method(D_METHOD("set_pre_gain", "pre_gain"), &AudioEffectDistortion::set_pre_gain);
	ClassDB::bind_method(D_METHOD("get_pre_gain"), &AudioEffectDistortion::get_pre_gain);
	ClassDB::bind_method(D_METHOD("set_keep_hf_hz", "keep_hf_hz"), &AudioEffectDistortion::set_keep_hf_hz);
	ClassDB::bind_method(D_METHOD("get_keep_hf_hz"), &AudioEffectDistortion::get_keep_hf_hz);
	ClassDB::bind_method(D_METHOD("set_drive", "drive"), &AudioEffectDistortion::set_drive);
	ClassDB::bind_method(D_METHOD("get_drive"), &AudioEffectDistortion::get_drive);
	ClassDB::bind_method(D_METHOD("set_post_gain", "post_gain"), &AudioEffectDistortion::set_post_gain);
	ClassDB::bind_method(D_METHOD("get_post_gain"), &AudioEffectDistortion::get_post_gain);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mode", PROPERTY_HINT_ENUM, "Clip,ATan,LoFi,Overdrive,Wave Shape"), "set_mode", "get_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pre_gain", PROPERTY_HINT_RANGE, "-60,60,0.01,suffix:dB"), "set_pre_gain", "get_pre_gain");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "keep_hf_hz", PROPERTY_HINT_RANGE, "1,20500,1,suffix:Hz"), "set_keep_hf_hz", "get_keep_hf_hz");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "drive", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_drive", "get_drive");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "post_gain", PROPERTY_HINT_RANGE, "-80,24,0.01,suffix:dB"), "set_post_gain", "get_post_gain");

	ClassDB::bind_integer_constant(cls, "Mode", "MODE_CLIP", AudioEffectDistortion::MODE_CLIP);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_ATAN", AudioEffectDistortion::MODE_ATAN);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_LOFI", AudioEffectDistortion::MODE_LOFI);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_OVERDRIVE", AudioEffectDistortion::MODE_OVERDRIVE);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_WAVESHAPE", AudioEffectDistortion::MODE_WAVESHAPE);
}
