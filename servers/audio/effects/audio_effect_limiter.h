// Two bus limiters. AudioEffectLimiter is stateless: makeup gain, a soft-clip
// curve above its level and a hard clip at the ceiling, per sample.
// AudioEffectHardLimiter delays the signal by a 2 ms look-ahead and applies a
// gain that is already down when a peak arrives, held over a 22 ms window
// (kept as per-block minima) and then released linearly.
#pragma once

#include "core/templates/local_vector.h"
#include "servers/audio/audio_effect.h"

class AudioEffectLimiter;

class AudioEffectLimiterInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectLimiterInstance, AudioEffectInstance);
	friend class AudioEffectLimiter;

	Ref<AudioEffectLimiter> base;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectLimiter : public AudioEffect {
	VXCLASS(AudioEffectLimiter, AudioEffect);
	friend class AudioEffectLimiterInstance;

	float threshold = 0.0f;
	float ceiling = -0.1f;
	float soft_clip = 2.0f;
	float soft_clip_ratio = 10.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_threshold_db(float p_threshold) { threshold = p_threshold; }
	float get_threshold_db() const { return threshold; }
	void set_ceiling_db(float p_ceiling) { ceiling = p_ceiling; }
	float get_ceiling_db() const { return ceiling; }
	void set_soft_clip_db(float p_soft_clip) { soft_clip = p_soft_clip; }
	float get_soft_clip_db() const { return soft_clip; }
	// Stored and saved; processing does not read it.
	void set_soft_clip_ratio(float p_soft_clip) { soft_clip_ratio = p_soft_clip; }
	float get_soft_clip_ratio() const { return soft_clip_ratio; }

protected:
	static void _bind_methods();
};

class AudioEffectHardLimiter;

class AudioEffectHardLimiterInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectHardLimiterInstance, AudioEffectInstance);
	friend class AudioEffectHardLimiter;

	Ref<AudioEffectHardLimiter> base;
	int32_t lookahead_pos = 0;
	float release_remaining = 0.0f;
	float attack_remaining = 0.0f;
	float current_gain = 1.0f;
	float target_gain = 1.0f;
	LocalVector<float> lookahead_left;
	LocalVector<float> lookahead_right;
	int32_t window_frames = 0;
	int32_t block_cursor = 0;
	int32_t block_frames = 0;
	LocalVector<float> block_minima;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectHardLimiter : public AudioEffect {
	VXCLASS(AudioEffectHardLimiter, AudioEffect);
	friend class AudioEffectHardLimiterInstance;

	float pre_gain = 0.0f;
	float ceiling = -0.3f;
	float sustain = 0.02f;
	float release = 0.1f;
	float attack = 0.002f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_pre_gain_db(float p_pre_gain) { pre_gain = p_pre_gain; }
	float get_pre_gain_db() const { return pre_gain; }
	void set_ceiling_db(float p_ceiling) { ceiling = p_ceiling; }
	float get_ceiling_db() const { return ceiling; }
	void set_release(float p_release) { release = p_release; }
	float get_release() const { return release; }

protected:
	static void _bind_methods();
};
