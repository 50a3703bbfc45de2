// Two panned echo taps plus a low-passed feedback echo. The instance keeps a
// power-of-two ring of recent input (at least 3.1 s) and a feedback line of
// the same length; settings are read once per 256-frame chunk. A feedback
// delay longer than the line is held at the line's length.
#pragma once

#include "servers/audio/audio_effect.h"

class AudioEffectDelay;

class AudioEffectDelayInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectDelayInstance, AudioEffectInstance);
	friend class AudioEffectDelay;

	Ref<AudioEffectDelay> base;
	Vector<AudioFrame> history;
	int32_t write_pos = 0;
	uint32_t history_mask = 0;
	Vector<AudioFrame> feedback_line;
	uint32_t feedback_pos = 0;
	AudioFrame feedback_state;

	void _process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectDelay : public AudioEffect {
	VXCLASS(AudioEffectDelay, AudioEffect);
	friend class AudioEffectDelayInstance;

	float dry = 1.0f;
	bool tap_1_active = true;
	float tap_1_delay_ms = 250.0f;
	float tap_1_level = -6.0f;
	float tap_1_pan = 0.2f;
	bool tap_2_active = true;
	float tap_2_delay_ms = 500.0f;
	float tap_2_level = -12.0f;
	float tap_2_pan = -0.4f;
	bool feedback_active = false;
	float feedback_delay_ms = 340.0f;
	float feedback_level = -6.0f;
	float feedback_lowpass = 16000.0f;

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_dry(float p_amount) { dry = p_amount; }
	float get_dry() const { return dry; }
	void set_tap1_active(bool p_amount) { tap_1_active = p_amount; }
	bool is_tap1_active() const { return tap_1_active; }
	void set_tap1_delay_ms(float p_amount) { tap_1_delay_ms = p_amount; }
	float get_tap1_delay_ms() const { return tap_1_delay_ms; }
	void set_tap1_level_db(float p_amount) { tap_1_level = p_amount; }
	float get_tap1_level_db() const { return tap_1_level; }
	void set_tap1_pan(float p_amount) { tap_1_pan = p_amount; }
	float get_tap1_pan() const { return tap_1_pan; }
	void set_tap2_active(bool p_amount) { tap_2_active = p_amount; }
	bool is_tap2_active() const { return tap_2_active; }
	void set_tap2_delay_ms(float p_amount) { tap_2_delay_ms = p_amount; }
	float get_tap2_delay_ms() const { return tap_2_delay_ms; }
	void set_tap2_level_db(float p_amount) { tap_2_level = p_amount; }
	float get_tap2_level_db() const { return tap_2_level; }
	void set_tap2_pan(float p_amount) { tap_2_pan = p_amount; }
	float get_tap2_pan() const { return tap_2_pan; }
	void set_feedback_active(bool p_amount) { feedback_active = p_amount; }
	bool is_feedback_active() const { return feedback_active; }
	void set_feedback_delay_ms(float p_amount) { feedback_delay_ms = p_amount; }
	float get_feedback_delay_ms() const { return feedback_delay_ms; }
	void set_feedback_level_db(float p_amount) { feedback_level = p_amount; }
	float get_feedback_level_db() const { return feedback_level; }
	void set_feedback_lowpass(float p_amount) { feedback_lowpass = p_amount; }
	float get_feedback_lowpass() const { return feedback_lowpass; }

protected:
	static void _bind_methods();
};
