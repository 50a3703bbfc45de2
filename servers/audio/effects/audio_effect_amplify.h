// Scales a bus by one gain in decibels. A gain change ramps linearly across
// the next block instead of jumping.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectAmplify;

class AudioEffectAmplifyInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectAmplifyInstance, AudioEffectInstance);
	friend class AudioEffectAmplify;

	Ref<AudioEffectAmplify> base;
	// The gain reached at the end of the previous block.
	float mix_volume_db = 0.0f;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectAmplify : public AudioEffect {
	VXCLASS(AudioEffectAmplify, AudioEffect);
	friend class AudioEffectAmplifyInstance;

	float volume_db = 0.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_volume_db(float p_volume) { volume_db = p_volume; }
	float get_volume_db() const { return volume_db; }
	void set_volume_linear(float p_volume);
	float get_volume_linear() const;

protected:
	static void _bind_methods();
};
