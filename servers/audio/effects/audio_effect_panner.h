// Balance with cross-feed: panning attenuates the far channel and adds what
// was removed to the near one; the centre passes the signal untouched.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectPanner;

class AudioEffectPannerInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectPannerInstance, AudioEffectInstance);
	friend class AudioEffectPanner;

	Ref<AudioEffectPanner> base;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectPanner : public AudioEffect {
	VXCLASS(AudioEffectPanner, AudioEffect);

	float pan = 0.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	// -1 full left to +1 full right; stored unclamped, acts clamped.
	void set_pan(float p_cpanume) { pan = p_cpanume; }
	float get_pan() const { return pan; }

protected:
	static void _bind_methods();
};
