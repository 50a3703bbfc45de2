#include "servers/audio/effects/audio_effect_delay.h"

#include "core/object/class_db.h"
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

void AudioEffectDelay::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_dry", "amount"), &AudioEffectDelay::set_dry);
	ClassDB::bind_method(D_METHOD("get_dry"), &AudioEffectDelay::get_dry);
	ClassDB::bind_method(D_METHOD("set_tap1_active", "amount"), &AudioEffectDelay::set_tap1_active);
	ClassDB::bind_method(D_METHOD("is_tap1_active"), &AudioEffectDelay::is_tap1_active);
	ClassDB::bind_method(D_METHOD("set_tap1_delay_ms", "amount"), &AudioEffectDelay::set_tap1_delay_ms);
	ClassDB::bind_method(D_METHOD("get_tap1_delay_ms"), &AudioEffectDelay::get_tap1_delay_ms);
	ClassDB::bind_method(D_METHOD("set_tap1_level_db", "amount"), &AudioEffectDelay::set_tap1_level_db);
	ClassDB::bind_method(D_METHOD("get_tap1_level_db"), &AudioEffectDelay::get_tap1_level_db);
	ClassDB::bind_method(D_METHOD("set_tap1_pan", "amount"), &AudioEffectDelay::set_tap1_pan);
	ClassDB::bind_method(D_METHOD("get_tap1_pan"), &AudioEffectDelay::get_tap1_pan);
	ClassDB::bind_method(D_METHOD("set_tap2_active", "amount"), &AudioEffectDelay::set_tap2_active);
	ClassDB::bind_method(D_METHOD("is_tap2_active"), &AudioEffectDelay::is_tap2_active);
	ClassDB::bind_method(D_METHOD("set_tap2_delay_ms", "amount"), &AudioEffectDelay::set_tap2_delay_ms);
	ClassDB::bind_method(D_METHOD("get_tap2_delay_ms"), &AudioEffectDelay::get_tap2_delay_ms);
	ClassDB::bind_method(D_METHOD("set_tap2_level_db", "amount"), &AudioEffectDelay::set_tap2_level_db);
	ClassDB::bind_method(D_METHOD("get_tap2_level_db"), &AudioEffectDelay::get_tap2_level_db);
	ClassDB::bind_method(D_METHOD("set_tap2_pan", "amount"), &AudioEffectDelay::set_tap2_pan);
	ClassDB::bind_method(D_METHOD("get_tap2_pan"), &AudioEffectDelay::get_tap2_pan);
	ClassDB::bind_method(D_METHOD("set_feedback_active", "amount"), &AudioEffectDelay::set_feedback_active);
	ClassDB::bind_method(D_METHOD("is_feedback_active"), &AudioEffectDelay::is_feedback_active);
	ClassDB::bind_method(D_METHOD("set_feedback_delay_ms", "amount"), &AudioEffectDelay::set_feedback_delay_ms);
	ClassDB::bind_method(D_METHOD("get_feedback_delay_ms"), &AudioEffectDelay::get_feedback_delay_ms);
	ClassDB::bind_method(D_METHOD("set_feedback_level_db", "amount"), &AudioEffectDelay::set_feedback_level_db);
	ClassDB::bind_method(D_METHOD("get_feedback_level_db"), &AudioEffectDelay::get_feedback_level_db);
	ClassDB::bind_method(D_METHOD("set_feedback_lowpass", "amount"), &AudioEffectDelay::set_feedback_lowpass);
	ClassDB::bind_method(D_METHOD("get_feedback_lowpass"), &AudioEffectDelay::get_feedback_lowpass);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");
	for (const char *tap : { "1", "2" }) {
		const String prefix = String("tap") + tap + "_";
		ClassDB::add_property_group(cls, String("Tap ") + tap, prefix);
		ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, prefix + "active"), "set_" + prefix + "active", "is_" + prefix + "active");
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, prefix + "delay_ms", PROPERTY_HINT_RANGE, "0,1500,1,suffix:ms"), "set_" + prefix + "delay_ms", "get_" + prefix + "delay_ms");
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, prefix + "level_db", PROPERTY_HINT_RANGE, "-60,0,0.01,suffix:dB"), "set_" + prefix + "level_db", "get_" + prefix + "level_db");
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, prefix + "pan", PROPERTY_HINT_RANGE, "-1,1,0.01"), "set_" + prefix + "pan", "get_" + prefix + "pan");
	}
	ClassDB::add_property_group(cls, "Feedback", "feedback_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "feedback_active"), "set_feedback_active", "is_feedback_active");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "feedback_delay_ms", PROPERTY_HINT_RANGE, "0,1500,1,suffix:ms"), "set_feedback_delay_ms", "get_feedback_delay_ms");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "feedback_level_db", PROPERTY_HINT_RANGE, "-60,0,0.01,suffix:dB"), "set_feedback_level_db", "get_feedback_level_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "feedback_lowpass", PROPERTY_HINT_RANGE, "1,16000,1"), "set_feedback_lowpass", "get_feedback_lowpass");
}
