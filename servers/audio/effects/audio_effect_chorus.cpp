#include "servers/audio/effects/audio_effect_chorus.h"

#include "core/object/class_db.h"
#include "core/math/math_funcs.h"
#include "servers/audio/audio_server.h"

#include <cmath>

namespace {
constexpr int CHUNK_FRAMES = 256;
} // namespace

AudioEffectChorus::AudioEffectChorus() {
	voice[0].delay_ms = 15.0f;
	voice[0].rate_hz = 0.8f;
	voice[0].depth_ms = 2.0f;
	voice[0].cutoff_hz = 8000.0f;
	voice[0].pan = -0.5f;
	voice[1].delay_ms = 20.0f;
	voice[1].rate_hz = 1.2f;
	voice[1].depth_ms = 3.0f;
	voice[1].cutoff_hz = 8000.0f;
	voice[1].pan = 0.5f;
}

void AudioEffectChorus::set_voice_count(int p_voices) {
	ERR_FAIL_COND(p_voices < 1 || p_voices > MAX_VOICES);
	voice_count = p_voices;
}

#define CHORUS_VOICE_ACCESSORS(m_name, m_field)                        \
	void AudioEffectChorus::set_voice_##m_name(int p_voice, float p_v) { \
		ERR_FAIL_INDEX(p_voice, MAX_VOICES);                           \
		voice[p_voice].m_field = p_v;                                  \
	}                                                                  \
	float AudioEffectChorus::get_voice_##m_name(int p_voice) const {   \
		ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0);                      \
		return voice[p_voice].m_field;                                 \
	}
CHORUS_VOICE_ACCESSORS(delay_ms, delay_ms)
CHORUS_VOICE_ACCESSORS(rate_hz, rate_hz)
CHORUS_VOICE_ACCESSORS(depth_ms, depth_ms)
CHORUS_VOICE_ACCESSORS(level_db, level_db)
CHORUS_VOICE_ACCESSORS(cutoff_hz, cutoff_hz)
CHORUS_VOICE_ACCESSORS(pan, pan)
#undef CHORUS_VOICE_ACCESSORS

Ref<AudioEffectInstance> AudioEffectChorus::instantiate() {
	Ref<AudioEffectChorusInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectChorus>(this);
	const int m = int(AudioServer::get_singleton()->get_mix_rate() * 0.24f);
	const uint32_t len = 1u << (m > 0 ? audio_significant_bits(uint32_t(m)) : 0);
	ins->history.resize(len);
	ins->history.fill(AudioFrame());
	ins->history_mask = len - 1;
	return ins;
}

void AudioEffectChorusInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	int todo = p_frame_count;
	while (todo > 0) {
		const int n = MIN(todo, CHUNK_FRAMES);
		_process_chunk(p_src_frames, p_dst_frames, n);
		p_src_frames += n;
		p_dst_frames += n;
		todo -= n;
	}
}

void AudioEffectChorusInstance::_process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectChorus *fx = base.ptr();
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	AudioFrame *ring = history.ptrw();
	for (int i = 0; i < p_frame_count; i++) {
		ring[(history_pos + uint32_t(i)) & history_mask] = p_src_frames[i];
		p_dst_frames[i] = p_src_frames[i] * fx->dry;
	}
	const double time = double(float(p_frame_count) / rate);

	for (int v = 0; v < fx->voice_count && v < AudioEffectChorus::MAX_VOICES; v++) {
		const AudioEffectChorus::Voice &vc = fx->voice[v];
		const double cycles = time * vc.rate_hz;
		uint32_t d = uint32_t(std::nearbyint(float(double(vc.delay_ms) / 1000.0 * rate)));
		const float depth = float(double(vc.depth_ms) / 1000.0 * rate);
		const uint32_t guard = uint32_t(int64_t(depth)) + 10;
		if (d < guard) {
			d = guard;
		}
		if (vc.cutoff_hz == 0.0f) {
			continue;
		}
		float c2 = float(std::exp(double(vc.cutoff_hz) * -6.283185307179586 / rate));
		float c1 = 1.0f - c2;
		if (vc.cutoff_hz >= 16000.0f) {
			c1 = 1.0f;
			c2 = 0.0f;
		}
		const float g = std::exp(vc.level_db * AUDIO_DB_TO_LINEAR) * fx->wet;
		const float gl = float(g * CLAMP(1.0 - vc.pan, 0.0, 1.0));
		const float gr = float(g * CLAMP(1.0 + vc.pan, 0.0, 1.0));
		const uint64_t inc = uint64_t(std::llround(cycles / p_frame_count * 65536.0));

		uint64_t p = lfo_cycles[v];
		AudioFrame h = lowpass_state[v];
		const uint32_t r = history_pos - d;
		for (int i = 0; i < p_frame_count; i++) {
			const float phase = float(p & 0xFFFF) / 65536.0f;
			const float w = float(std::sin(phase * 6.283185307179586) * depth);
			const int k = int(std::floor(w));
			const float f = w - float(k);
			const AudioFrame a = ring[(r + uint32_t(i) - uint32_t(k)) & history_mask];
			const AudioFrame b = ring[(r + uint32_t(i) - uint32_t(k) - 1) & history_mask];
			const AudioFrame x = a + (b - a) * f;
			h = h * c2 + x * c1;
			p_dst_frames[i].left += gl * h.left;
			p_dst_frames[i].right += gr * h.right;
			p += inc;
		}
		lowpass_state[v] = h;
		lfo_cycles[v] += uint64_t(int64_t(int32_t(std::lround(float(cycles * 65536.0)))));
	}
	history_pos += uint32_t(p_frame_count);
}

void AudioEffectChorus::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_voice_count", "voices"), &AudioEffectChorus::set_voice_count);
	ClassDB::bind_method(D_METHOD("get_voice_count"), &AudioEffectChorus::get_voice_count);
	ClassDB::bind_method(D_METHOD("set_voice_delay_ms", "voice_idx", "delay_ms"), &AudioEffectChorus::set_voice_delay_ms);
	ClassDB::bind_method(D_METHOD("get_voice_delay_ms", "voice_idx"), &AudioEffectChorus::get_voice_delay_ms);
	ClassDB::bind_method(D_METHOD("set_voice_rate_hz", "voice_idx", "rate_hz"), &AudioEffectChorus::set_voice_rate_hz);
	ClassDB::bind_method(D_METHOD("get_voice_rate_hz", "voice_idx"), &AudioEffectChorus::get_voice_rate_hz);
	ClassDB::bind_method(D_METHOD("set_voice_depth_ms", "voice_idx", "depth_ms"), &AudioEffectChorus::set_voice_depth_ms);
	ClassDB::bind_method(D_METHOD("get_voice_depth_ms", "voice_idx"), &AudioEffectChorus::get_voice_depth_ms);
	ClassDB::bind_method(D_METHOD("set_voice_level_db", "voice_idx", "level_db"), &AudioEffectChorus::set_voice_level_db);
	ClassDB::bind_method(D_METHOD("get_voice_level_db", "voice_idx"), &AudioEffectChorus::get_voice_level_db);
	ClassDB::bind_method(D_METHOD("set_voice_cutoff_hz", "voice_idx", "cutoff_hz"), &AudioEffectChorus::set_voice_cutoff_hz);
	ClassDB::bind_method(D_METHOD("get_voice_cutoff_hz", "voice_idx"), &AudioEffectChorus::get_voice_cutoff_hz);
	ClassDB::bind_method(D_METHOD("set_voice_pan", "voice_idx", "pan"), &AudioEffectChorus::set_voice_pan);
	ClassDB::bind_method(D_METHOD("get_voice_pan", "voice_idx"), &AudioEffectChorus::get_voice_pan);
	ClassDB::bind_method(D_METHOD("set_wet", "amount"), &AudioEffectChorus::set_wet);
	ClassDB::bind_method(D_METHOD("get_wet"), &AudioEffectChorus::get_wet);
	ClassDB::bind_method(D_METHOD("set_dry", "amount"), &AudioEffectChorus::set_dry);
	ClassDB::bind_method(D_METHOD("get_dry"), &AudioEffectChorus::get_dry);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "voice_count", PROPERTY_HINT_RANGE, "1,4,1", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED), "set_voice_count", "get_voice_count");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "wet", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_wet", "get_wet");
	// One indexed property per voice setting; the index is the voice.
	static const struct {
		const char *name;
		const char *range;
	} voice_props[] = {
		{ "delay_ms", "0,50,0.01,suffix:ms" },
		{ "rate_hz", "0.1,20,0.1,suffix:Hz" },
		{ "depth_ms", "0,20,0.01,suffix:ms" },
		{ "level_db", "-60,24,0.1,suffix:dB" },
		{ "cutoff_hz", "1,20500,1,suffix:Hz" },
		{ "pan", "-1,1,0.01" },
	};
	for (int v = 0; v < MAX_VOICES; v++) {
		for (const auto &p : voice_props) {
			ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, String("voice/") + itos(v + 1) + "/" + p.name, PROPERTY_HINT_RANGE, p.range), String("set_voice_") + p.name, String("get_voice_") + p.name, v);
		}
	}
}
