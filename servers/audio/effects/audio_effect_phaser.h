// Phaser: per channel six first-order all-pass stages whose shared
// coefficient a sine oscillator sweeps between two corner frequencies, with
// feedback from the chain's output to its input, mixed onto the dry signal.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectPhaser;

class AudioEffectPhaserInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectPhaserInstance, AudioEffectInstance);
	friend class AudioEffectPhaser;

	struct AllPassStage {
		float coefficient = 0.0f;
		float state = 0.0f;

		inline float update(float p_x) {
			const float y = -coefficient * p_x + state;
			state = coefficient * y + p_x;
			return y;
		}
	};

	Ref<AudioEffectPhaser> base;
	float lfo_phase = 0.0f;
	float last_left = 0.0f;
	float last_right = 0.0f;
	AllPassStage stages_left[6];
	AllPassStage stages_right[6];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectPhaser : public AudioEffect {
	VXCLASS(AudioEffectPhaser, AudioEffect);
	friend class AudioEffectPhaserInstance;

	float range_min = 440.0f;
	float range_max = 1600.0f;
	float rate = 0.5f;
	float feedback = 0.7f;
	float depth = 1.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_range_min_hz(float p_hz) { range_min = p_hz; }
	float get_range_min_hz() const { return range_min; }
	void set_range_max_hz(float p_hz) { range_max = p_hz; }
	float get_range_max_hz() const { return range_max; }
	void set_rate_hz(float p_hz) { rate = p_hz; }
	float get_rate_hz() const { return rate; }
	void set_feedback(float p_fbk) { feedback = p_fbk; }
	float get_feedback() const { return feedback; }
	void set_depth(float p_depth) { depth = p_depth; }
	float get_depth() const { return depth; }

protected:
	static void _bind_methods();
};
