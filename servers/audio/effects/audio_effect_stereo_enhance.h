// Widens or narrows the stereo image: scales each channel's distance from the
// mid signal, then delays the right channel by a few milliseconds or, in
// surround mode, adds a delayed mid copy to the left and takes it from the
// right. Each instance owns a power-of-two ring of about 52 ms.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectStereoEnhance;

class AudioEffectStereoEnhanceInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectStereoEnhanceInstance, AudioEffectInstance);
	friend class AudioEffectStereoEnhance;

	Ref<AudioEffectStereoEnhance> base;
	Vector<float> delay_ring;
	uint32_t ring_pos = 0;
	uint32_t ring_mask = 0;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectStereoEnhance : public AudioEffect {
	VXCLASS(AudioEffectStereoEnhance, AudioEffect);

	float pan_pullout = 1.0f;
	float time_pullout_ms = 0.0f;
	float surround = 0.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_pan_pullout(float p_amount) { pan_pullout = p_amount; }
	float get_pan_pullout() const { return pan_pullout; }
	// Delays past the ring's length wrap around it.
	void set_time_pullout(float p_amount) { time_pullout_ms = p_amount; }
	float get_time_pullout() const { return time_pullout_ms; }
	void set_surround(float p_amount) { surround = p_amount; }
	float get_surround() const { return surround; }

protected:
	static void _bind_methods();
};
