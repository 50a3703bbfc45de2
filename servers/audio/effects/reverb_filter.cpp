#include "servers/audio/effects/reverb_filter.h"

#include "core/math/math_funcs.h"
#include "servers/audio/audio_frame.h"

#include <cmath>

namespace {
const float COMB_TUNINGS[ReverbFilter::COMBS] = { 0.025306122f, 0.026938776f, 0.028956916f, 0.030748298f, 0.0322449f, 0.033809524f, 0.035306122f, 0.036666665f };
const float ALLPASS_TUNINGS[ReverbFilter::ALLPASSES] = { 0.0051020407f, 0.0077324263f, 0.01f, 0.0126077095f };
constexpr int MIN_LINE = 5;
constexpr int MIN_PREDELAY = 10;
constexpr float ALLPASS_FEEDBACK = 0.7f;
constexpr float WET_SCALE = 0.6f;

template <typename Line>
void size_line(Line &r_line, float p_tuning, float p_spread_base, float p_rate) {
	r_line.spread_frames = int(std::nearbyint(p_spread_base * p_rate));
	r_line.length = MAX(int(std::nearbyint(p_rate * p_tuning)) + r_line.spread_frames, MIN_LINE);
	r_line.buffer.resize(r_line.length);
	for (int i = 0; i < r_line.length; i++) {
		r_line.buffer[i] = 0.0f;
	}
	r_line.position = 0;
}

// The part of a line in use for the current spread.
template <typename Line>
int line_limit(const Line &p_line, float p_spread) {
	return p_line.length - int(std::nearbyint(p_line.spread_frames * (1.0 - double(p_spread))));
}
} // namespace

ReverbFilter::ReverbFilter() {
	comb_input.resize(MAX_BLOCK);
	allocate_lines();
	update_coefficients();
}

void ReverbFilter::allocate_lines() {
	for (Comb &c : comb) {
		size_line(c, COMB_TUNINGS[&c - comb], spread_base_seconds, mix_rate);
	}
	for (AllPass &a : allpass) {
		size_line(a, ALLPASS_TUNINGS[&a - allpass], spread_base_seconds, mix_rate);
	}
	echo_buffer_size = int(double(mix_rate) * 0.5 + 1.0);
	echo_buffer.resize(MAX(echo_buffer_size, 0));
	for (uint32_t i = 0; i < echo_buffer.size(); i++) {
		echo_buffer[i] = 0.0f;
	}
	echo_buffer_pos = 0;
}

void ReverbFilter::update_coefficients() {
	for (Comb &c : comb) {
		c.feedback = CLAMP(0.7f + room_size * 0.28f, 0.7f, 0.98f);
		float a = float(double(damp) * 0.5 + 0.5);
		a = a * a;
		c.damp = float(std::exp(-6.283185307179586 * a * 10000.0 / mix_rate));
	}
}

void ReverbFilter::set_room_size(float p_size) {
	room_size = p_size;
	update_coefficients();
}

void ReverbFilter::set_damp(float p_damp) {
	damp = p_damp;
	update_coefficients();
}

void ReverbFilter::set_mix_rate(float p_mix_rate) {
	mix_rate = p_mix_rate;
	allocate_lines();
}

void ReverbFilter::set_spread_base(float p_seconds) {
	spread_base_seconds = p_seconds;
	allocate_lines();
}

void ReverbFilter::set_highpass(float p_frq) {
	highpass = CLAMP(p_frq, 0.0f, 1.0f);
}

void ReverbFilter::process(const float *p_src, float *p_dst, int p_frames) {
	if (p_frames <= 0 || echo_buffer_size <= 0) {
		return;
	}
	p_frames = MIN(p_frames, int(MAX_BLOCK));
	const float use_spread = CLAMP(spread, 0.0f, 1.0f);

	int predelay_frames = int(std::nearbyint(double(predelay) / 1000.0 * mix_rate));
	predelay_frames = MAX(predelay_frames, MIN_PREDELAY);
	if (predelay_frames >= echo_buffer_size) {
		predelay_frames = echo_buffer_size - 1;
	}
	for (int i = 0; i < p_frames; i++) {
		if (echo_buffer_pos >= echo_buffer_size) {
			echo_buffer_pos = 0;
		}
		int r = echo_buffer_pos - predelay_frames;
		while (r < 0) {
			r += echo_buffer_size;
		}
		const float v = audio_flush_denormal(echo_buffer[r] * predelay_feedback + p_src[i]);
		echo_buffer[echo_buffer_pos] = v;
		comb_input[i] = v;
		p_dst[i] = 0.0f;
		echo_buffer_pos++;
	}

	if (highpass > 0.0f) {
		const float h = float(std::exp(highpass * -6.283185307179586 * 6000.0 / mix_rate));
		const float a1 = (h + 1.0f) * 0.5f;
		const float a2 = -a1;
		for (int i = 0; i < p_frames; i++) {
			const float u = comb_input[i];
			const float out = (hp_prev_in * a2 + a1 * u) + hp_prev_out * h;
			comb_input[i] = out;
			hp_prev_out = out;
			hp_prev_in = u;
		}
	}

	for (Comb &c : comb) {
		const int limit = line_limit(c, use_spread);
		for (int i = 0; i < p_frames; i++) {
			if (c.position >= limit) {
				c.position = 0;
			}
			float o = audio_flush_denormal(c.buffer[c.position] * c.feedback);
			o = float(double((1.0f - c.damp) * o) + double(c.damp * c.last_output));
			c.last_output = o;
			c.buffer[c.position] = comb_input[i] + o;
			p_dst[i] += o;
			c.position++;
		}
	}

	for (AllPass &a : allpass) {
		const int limit = line_limit(a, use_spread);
		for (int i = 0; i < p_frames; i++) {
			if (a.position >= limit) {
				a.position = 0;
			}
			const float held = a.buffer[a.position];
			const float v = audio_flush_denormal(ALLPASS_FEEDBACK * held + p_dst[i]);
			a.buffer[a.position] = v;
			p_dst[i] = held - v * ALLPASS_FEEDBACK;
			a.position++;
		}
	}

	for (int i = 0; i < p_frames; i++) {
		p_dst[i] = p_dst[i] * wet * WET_SCALE + p_src[i] * dry;
	}
}
