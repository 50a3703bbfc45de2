// Wave shaping of the low part of the signal: a one-pole low-pass splits each
// channel at keep_hf_hz, the low part goes through one of five curves between
// a pre and a post gain, and the high part is added back unshaped.
#pragma once

#include "core/variant/type_info.h"
#include "servers/audio/audio_effect.h"

class AudioEffectDistortion;

class AudioEffectDistortionInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectDistortionInstance, AudioEffectInstance);
	friend class AudioEffectDistortion;

	Ref<AudioEffectDistortion> base;
	float lowpass_memory[2] = { 0.0f, 0.0f };

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectDistortion : public AudioEffect {
	VXCLASS(AudioEffectDistortion, AudioEffect);

public:
	enum Mode {
		MODE_CLIP,
		MODE_ATAN,
		MODE_LOFI,
		MODE_OVERDRIVE,
		MODE_WAVESHAPE,
	};

private:
	Mode mode = MODE_CLIP;
	float pre_gain = 0.0f;
	float post_gain = 0.0f;
	float keep_hf_hz = 16000.0f;
	float drive = 0.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_mode(Mode p_mode) { mode = p_mode; }
	Mode get_mode() const { return mode; }
	void set_pre_gain(float p_pre_gain) { pre_gain = p_pre_gain; }
	float get_pre_gain() const { return pre_gain; }
	void set_keep_hf_hz(float p_keep_hf_hz) { keep_hf_hz = p_keep_hf_hz; }
	float get_keep_hf_hz() const { return keep_hf_hz; }
	void set_drive(float p_drive) { drive = p_drive; }
	float get_drive() const { return drive; }
	void set_post_gain(float p_post_gain) { post_gain = p_post_gain; }
	float get_post_gain() const { return post_gain; }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(AudioEffectDistortion::Mode)
