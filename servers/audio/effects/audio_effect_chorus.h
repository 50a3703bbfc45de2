// Chorus: up to four delayed copies of the signal, each with a sine-swept
// delay, its own low-pass, level and pan, added to the dry signal. The
// instance keeps a power-of-two ring of about 0.24 s of input; settings are
// read once per 256-frame chunk.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectChorus;

class AudioEffectChorusInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectChorusInstance, AudioEffectInstance);
	friend class AudioEffectChorus;

	Ref<AudioEffectChorus> base;
	Vector<AudioFrame> history;
	uint32_t history_pos = 0;
	uint32_t history_mask = 0;
	AudioFrame lowpass_state[4];
	uint64_t lfo_cycles[4] = {};

	void _process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectChorus : public AudioEffect {
	VXCLASS(AudioEffectChorus, AudioEffect);
	friend class AudioEffectChorusInstance;

public:
	enum {
		MAX_VOICES = 4,
	};

private:
	struct Voice {
		float delay_ms = 12.0f;
		float rate_hz = 1.0f;
		float depth_ms = 0.0f;
		float level_db = 0.0f;
		float cutoff_hz = 16000.0f;
		float pan = 0.0f;
	};

	Voice voice[MAX_VOICES];
	int voice_count = 2;
	float wet = 0.5f;
	float dry = 1.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;

	// 1 to 4; anything else is refused.
	void set_voice_count(int p_voices);
	int get_voice_count() const { return voice_count; }
	void set_voice_delay_ms(int p_voice, float p_delay_ms);
	float get_voice_delay_ms(int p_voice) const;
	void set_voice_rate_hz(int p_voice, float p_rate_hz);
	float get_voice_rate_hz(int p_voice) const;
	void set_voice_depth_ms(int p_voice, float p_depth_ms);
	float get_voice_depth_ms(int p_voice) const;
	void set_voice_level_db(int p_voice, float p_level_db);
	float get_voice_level_db(int p_voice) const;
	void set_voice_cutoff_hz(int p_voice, float p_cutoff_hz);
	float get_voice_cutoff_hz(int p_voice) const;
	void set_voice_pan(int p_voice, float p_pan);
	float get_voice_pan(int p_voice) const;
	void set_wet(float p_amount) { wet = p_amount; }
	float get_wet() const { return wet; }
	void set_dry(float p_amount) { dry = p_amount; }
	float get_dry() const { return dry; }

	AudioEffectChorus();

protected:
	static void _bind_methods();
};
