// A mono reverberator: a predelay echo line, an optional one-pole high-pass,
// eight damped comb filters in parallel and four all-passes in series, then a
// wet/dry mix. Blocks of at most 1024 frames; buffers are sized when the mix
// rate or the spread base changes, never while processing.
#pragma once

#include "core/templates/local_vector.h"

class ReverbFilter {
public:
	enum {
		COMBS = 8,
		ALLPASSES = 4,
		MAX_BLOCK = 1024,
	};

private:
	struct Comb {
		int length = 0;
		LocalVector<float> buffer;
		float feedback = 0.0f;
		float damp = 0.0f;
		float last_output = 0.0f;
		int position = 0;
		int spread_frames = 0;
	};

	struct AllPass {
		int length = 0;
		LocalVector<float> buffer;
		int position = 0;
		int spread_frames = 0;
	};

	Comb comb[COMBS];
	AllPass allpass[ALLPASSES];
	LocalVector<float> comb_input;
	LocalVector<float> echo_buffer;
	int echo_buffer_size = 0;
	int echo_buffer_pos = 0;
	float hp_prev_in = 0.0f;
	float hp_prev_out = 0.0f;

	float room_size = 0.8f;
	float damp = 0.5f;
	float wet = 0.0f;
	float dry = 1.0f;
	float mix_rate = 44100.0f;
	float spread_base_seconds = 0.0f;
	float spread = 1.0f;
	float predelay = 150.0f;
	float predelay_feedback = 0.4f;
	float highpass = 0.0f;

	void allocate_lines();
	void update_coefficients();

public:
	void set_room_size(float p_size);
	void set_damp(float p_damp);
	void set_mix_rate(float p_mix_rate);
	void set_spread_base(float p_seconds);
	void set_wet(float p_wet) { wet = p_wet; }
	void set_dry(float p_dry) { dry = p_dry; }
	// Held to 0..1 where used: more would read past the delay lines.
	void set_spread(float p_spread) { spread = p_spread; }
	void set_predelay(float p_msec) { predelay = p_msec; }
	void set_predelay_feedback(float p_feedback) { predelay_feedback = p_feedback; }
	void set_highpass(float p_frq);
	// Up to 1024 frames; more are ignored.
	void process(const float *p_src, float *p_dst, int p_frames);

	ReverbFilter();
};
