#include "servers/audio/effects/audio_effect_limiter.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <algorithm>
#include <cmath>

namespace {
inline float db_to_linear(float p_db) {
	return std::exp(p_db * AUDIO_DB_TO_LINEAR);
}
} // namespace

void AudioEffectLimiterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float ceiling_db = base->ceiling;
	const float soft_clip_db = base->soft_clip;
	const float ceiling_lin = db_to_linear(ceiling_db);
	const float makeup = db_to_linear(ceiling_db - base->threshold);
	const float scv = db_to_linear(-soft_clip_db);
	const float scmult = std::fabs((ceiling_db + soft_clip_db) / (soft_clip_db + (ceiling_db + 25.0f)));

	const float *src = reinterpret_cast<const float *>(p_src_frames);
	float *dst = reinterpret_cast<float *>(p_dst_frames);
	for (int i = 0; i < p_frame_count * 2; i++) {
		float s = src[i] * makeup;
		const float sign = s < 0.0f ? -1.0f : 1.0f;
		const float db = std::log(std::fabs(s)) * AUDIO_LINEAR_TO_DB;
		if (std::fabs(s) > scv) {
			s = sign * (scv + db_to_linear((db - ceiling_db) * scmult));
		}
		const float mag = std::min(ceiling_lin, std::fabs(s));
		dst[i] = s < 0.0f ? -mag : mag;
	}
}

Ref<AudioEffectInstance> AudioEffectLimiter::instantiate() {
	Ref<AudioEffectLimiterInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectLimiter>(this);
	return ins;
}

void AudioEffectHardLimiterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const float ceiling = db_to_linear(base->ceiling);
	const float pre = db_to_linear(base->pre_gain);
	const float release = base->release;
	const float attack = base->attack;
	const uint32_t line_len = lookahead_left.size();

	for (int i = 0; i < p_frame_count; i++) {
		const float l = p_src_frames[i].left * pre;
		const float r = p_src_frames[i].right * pre;
		const float peak = std::max(std::fabs(l), std::fabs(r));

		release_remaining = float(std::max(0.0, double(release_remaining) - 1.0 / rate));
		release_remaining = std::min(release_remaining, release);
		if (release_remaining > 0.0f) {
			current_gain = target_gain + (1.0f - release_remaining / release) * (1.0f - target_gain);
		}

		float attack_from = attack_remaining;
		if (peak * current_gain > ceiling) {
			release_remaining = release;
			target_gain = ceiling / peak;
			attack_from = attack;
		}
		attack_remaining = std::max(0.0f, attack_from - 1.0f / rate);
		if (attack_remaining > 0.0f) {
			current_gain = target_gain + (1.0f - attack_remaining / attack) * (current_gain - target_gain);
		}

		const int32_t b = block_cursor / block_frames;
		if (block_cursor % block_frames == 0) {
			block_minima[b] = std::min(1.0f, current_gain);
		} else {
			block_minima[b] = std::min(block_minima[b], current_gain);
		}
		block_cursor = (block_cursor + 1) % window_frames;
		for (uint32_t k = 0; k < block_minima.size(); k++) {
			current_gain = std::min(current_gain, block_minima[k]);
		}

		const float dl = lookahead_left[lookahead_pos];
		const float dr = lookahead_right[lookahead_pos];
		lookahead_left[lookahead_pos] = l;
		lookahead_right[lookahead_pos] = r;
		lookahead_pos = int32_t((uint32_t(lookahead_pos) + 1) % line_len);

		p_dst_frames[i] = AudioFrame(dl * current_gain, dr * current_gain);
	}
}

Ref<AudioEffectInstance> AudioEffectHardLimiter::instantiate() {
	Ref<AudioEffectHardLimiterInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectHardLimiter>(this);
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const int32_t delay = int32_t(std::ceil(attack * rate));
	for (int32_t i = 0; i <= delay; i++) {
		ins->lookahead_left.push_back(0.0f);
		ins->lookahead_right.push_back(0.0f);
	}
	ins->window_frames = std::max(int32_t(std::ceil((attack + sustain) * rate + 1.0f)), 1);
	// Below 500 Hz the attack spans no whole frame; a block of at least one
	// frame keeps the window finite.
	ins->block_frames = std::max(int32_t(attack * rate), 1);
	int32_t sum = 0;
	while (sum < ins->window_frames) {
		ins->block_minima.push_back(1.0f);
		sum += ins->block_frames;
	}
	return ins;
}

void AudioEffectLimiter::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_ceiling_db", "ceiling"), &AudioEffectLimiter::set_ceiling_db);
	ClassDB::bind_method(D_METHOD("get_ceiling_db"), &AudioEffectLimiter::get_ceiling_db);
	ClassDB::bind_method(D_METHOD("set_threshold_db", "threshold"), &AudioEffectLimiter::set_threshold_db);
	ClassDB::bind_method(D_METHOD("get_threshold_db"), &AudioEffectLimiter::get_threshold_db);
	ClassDB::bind_method(D_METHOD("set_soft_clip_db", "soft_clip"), &AudioEffectLimiter::set_soft_clip_db);
	ClassDB::bind_method(D_METHOD("get_soft_clip_db"), &AudioEffectLimiter::get_soft_clip_db);
	ClassDB::bind_method(D_METHOD("set_soft_clip_ratio", "soft_clip"), &AudioEffectLimiter::set_soft_clip_ratio);
	ClassDB::bind_method(D_METHOD("get_soft_clip_ratio"), &AudioEffectLimiter::get_soft_clip_ratio);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "ceiling_db", PROPERTY_HINT_RANGE, "-20,-0.1,0.1,suffix:dB"), "set_ceiling_db", "get_ceiling_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "threshold_db", PROPERTY_HINT_RANGE, "-30,0,0.1,suffix:dB"), "set_threshold_db", "get_threshold_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "soft_clip_db", PROPERTY_HINT_RANGE, "0,6,0.1,suffix:dB"), "set_soft_clip_db", "get_soft_clip_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "soft_clip_ratio", PROPERTY_HINT_RANGE, "3,20,0.1"), "set_soft_clip_ratio", "get_soft_clip_ratio");
}

void AudioEffectHardLimiter::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_ceiling_db", "ceiling"), &AudioEffectHardLimiter::set_ceiling_db);
	ClassDB::bind_method(D_METHOD("get_ceiling_db"), &AudioEffectHardLimiter::get_ceiling_db);
	ClassDB::bind_method(D_METHOD("set_pre_gain_db", "p_pre_gain"), &AudioEffectHardLimiter::set_pre_gain_db);
	ClassDB::bind_method(D_METHOD("get_pre_gain_db"), &AudioEffectHardLimiter::get_pre_gain_db);
	ClassDB::bind_method(D_METHOD("set_release", "p_release"), &AudioEffectHardLimiter::set_release);
	ClassDB::bind_method(D_METHOD("get_release"), &AudioEffectHardLimiter::get_release);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pre_gain_db", PROPERTY_HINT_RANGE, "-24,24,0.01,suffix:dB"), "set_pre_gain_db", "get_pre_gain_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "ceiling_db", PROPERTY_HINT_RANGE, "-24,0.0,0.01,suffix:dB"), "set_ceiling_db", "get_ceiling_db");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "release", PROPERTY_HINT_RANGE, "0.01,3,0.01"), "set_release", "get_release");
}
