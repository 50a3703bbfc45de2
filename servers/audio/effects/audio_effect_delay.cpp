#include "servers/audio/effects/audio_effect_delay.h"

#include "core/math/math_funcs.h"
#include "servers/audio/audio_server.h"

#include <cmath>

namespace {
constexpr int CHUNK_FRAMES = 256;

inline float db_to_linear(float p_db) {
	return std::exp(AUDIO_DB_TO_LINEAR * p_db);
}
} // namespace

void AudioEffectDelayInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	int todo = p_frame_count;
	while (todo > 0) {
		const int n = MIN(todo, CHUNK_FRAMES);
		_process_chunk(p_src_frames, p_dst_frames, n);
		p_src_frames += n;
		p_dst_frames += n;
		todo -= n;
	}
}

void AudioEffectDelayInstance::_process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectDelay *fx = base.ptr();
	const float dry = fx->dry;
	const float rate = AudioServer::get_singleton()->get_mix_rate();

	const float g1 = fx->tap_1_active ? db_to_linear(fx->tap_1_level) : 0.0f;
	const float g2 = fx->tap_2_active ? db_to_linear(fx->tap_2_level) : 0.0f;
	const float gf = fx->feedback_active ? db_to_linear(fx->feedback_level) : 0.0f;
	const float t1l = float(CLAMP(1.0 - fx->tap_1_pan, 0.0, 1.0) * g1);
	const float t1r = float(CLAMP(1.0 + fx->tap_1_pan, 0.0, 1.0) * g1);
	const float t2l = float(CLAMP(1.0 - fx->tap_2_pan, 0.0, 1.0) * g2);
	const float t2r = float(CLAMP(1.0 + fx->tap_2_pan, 0.0, 1.0) * g2);
	const float c = float(std::exp(double(fx->feedback_lowpass) * -6.283185307179586 / rate));
	const float ci = 1.0f - c;

	const uint32_t d1 = uint32_t(int64_t(double(fx->tap_1_delay_ms) / 1000.0 * rate));
	const uint32_t d2 = uint32_t(int64_t(double(fx->tap_2_delay_ms) / 1000.0 * rate));
	// The feedback line is as long as the ring: a longer loop (a setting from a
	// file) is held at its length instead of running past it.
	const double df_wanted = double(fx->feedback_delay_ms) / 1000.0 * rate;
	const uint32_t line_len = uint32_t(feedback_line.size());
	const uint32_t df = df_wanted >= double(line_len) ? line_len : (df_wanted > 0.0 ? uint32_t(df_wanted) : 0);

	AudioFrame *hist = history.ptrw();
	AudioFrame *line = feedback_line.ptrw();
	const uint32_t m = history_mask;
	for (int k = 0; k < p_frame_count; k++) {
		const uint32_t w = uint32_t(write_pos) + uint32_t(k);
		const AudioFrame f = line[feedback_pos];
		hist[w & m] = p_src_frames[k];
		const AudioFrame a = hist[(w - d1) & m];
		const AudioFrame b = hist[(w - d2) & m];
		AudioFrame out;
		out.left = ((p_src_frames[k].left * dry + t1l * a.left) + t2l * b.left) + f.left;
		out.right = ((p_src_frames[k].right * dry + t1r * a.right) + t2r * b.right) + f.right;
		AudioFrame nf;
		nf.left = audio_flush_denormal((gf * out.left) * ci + feedback_state.left * c);
		nf.right = audio_flush_denormal((gf * out.right) * ci + feedback_state.right * c);
		feedback_state = nf;
		line[feedback_pos] = nf;
		p_dst_frames[k] = out;
		feedback_pos++;
		if (feedback_pos >= df) {
			feedback_pos = 0;
		}
	}
	write_pos = int32_t(uint32_t(write_pos) + uint32_t(p_frame_count));
}

Ref<AudioEffectInstance> AudioEffectDelay::instantiate() {
	Ref<AudioEffectDelayInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectDelay>(this);
	const int ring_frames = int(AudioServer::get_singleton()->get_mix_rate() * 3.1f);
	const uint32_t len = ring_frames > 0 ? 1u << audio_significant_bits(uint32_t(ring_frames)) : 1u;
	ins->history_mask = len - 1;
	ins->history.resize(len);
	ins->feedback_line.resize(len);
	ins->history.fill(AudioFrame());
	ins->feedback_line.fill(AudioFrame());
	return ins;
}
