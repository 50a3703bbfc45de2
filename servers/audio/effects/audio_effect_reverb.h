// Room reverb bus effect: one reverberator per side, the right one with
// slightly longer lines so the two tails differ.
#pragma once

#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/reverb_filter.h"

class AudioEffectReverb;

class AudioEffectReverbInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectReverbInstance, AudioEffectInstance);
	friend class AudioEffectReverb;

	Ref<AudioEffectReverb> base;
	float scratch_in[ReverbFilter::MAX_BLOCK];
	float scratch_out[ReverbFilter::MAX_BLOCK];
	ReverbFilter cores[2];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	AudioEffectReverbInstance();
};

class AudioEffectReverb : public AudioEffect {
	VXCLASS(AudioEffectReverb, AudioEffect);
	friend class AudioEffectReverbInstance;

	float predelay = 150.0f;
	float predelay_fb = 0.4f;
	float hpf = 0.0f;
	float room_size = 0.8f;
	float damping = 0.5f;
	float spread = 1.0f;
	float dry = 1.0f;
	float wet = 0.5f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_predelay_msec(float p_msec) { predelay = p_msec; }
	float get_predelay_msec() const { return predelay; }
	// Held to 0..0.98.
	void set_predelay_feedback(float p_feedback);
	float get_predelay_feedback() const { return predelay_fb; }
	void set_room_size(float p_size) { room_size = p_size; }
	float get_room_size() const { return room_size; }
	void set_damping(float p_amount) { damping = p_amount; }
	float get_damping() const { return damping; }
	void set_spread(float p_amount) { spread = p_amount; }
	float get_spread() const { return spread; }
	void set_dry(float p_amount) { dry = p_amount; }
	float get_dry() const { return dry; }
	void set_wet(float p_amount) { wet = p_amount; }
	float get_wet() const { return wet; }
	void set_hpf(float p_amount) { hpf = p_amount; }
	float get_hpf() const { return hpf; }

protected:
	static void _bind_methods();
};
