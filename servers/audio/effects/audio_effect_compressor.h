// Peak compressor with make-up gain, dry/wet mix and an optional sidechain: the
// envelope can follow another bus's channel buffer instead of the own input.
// The bus code tells each instance which channel pair it serves.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectCompressor;

class AudioEffectCompressorInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectCompressorInstance, AudioEffectInstance);
	friend class AudioEffectCompressor;

	Ref<AudioEffectCompressor> base;
	float envelope_db = 0.0f;
	int current_channel = -1;

public:
	void set_current_channel(int p_channel) { current_channel = p_channel; }
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectCompressor : public AudioEffect {
	VXCLASS(AudioEffectCompressor, AudioEffect);
	friend class AudioEffectCompressorInstance;

	float threshold = 0.0f;
	float ratio = 4.0f;
	float gain = 0.0f;
	float attack_us = 20.0f;
	float release_ms = 250.0f;
	float mix = 1.0f;
	StringName sidechain;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_threshold(float p_threshold) { threshold = p_threshold; }
	float get_threshold() const { return threshold; }
	void set_ratio(float p_ratio) { ratio = p_ratio; }
	float get_ratio() const { return ratio; }
	void set_gain(float p_gain) { gain = p_gain; }
	float get_gain() const { return gain; }
	void set_attack_us(float p_attack_us) { attack_us = p_attack_us; }
	float get_attack_us() const { return attack_us; }
	void set_release_ms(float p_release_ms) { release_ms = p_release_ms; }
	float get_release_ms() const { return release_ms; }
	void set_mix(float p_mix) { mix = p_mix; }
	float get_mix() const { return mix; }
	// Takes the server lock: the mixer reads the name during a block.
	void set_sidechain(const StringName &p_sidechain);
	StringName get_sidechain() const { return sidechain; }

protected:
	static void _bind_methods();
};
