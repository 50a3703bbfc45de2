#include "servers/audio/effects/audio_effect_compressor.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <algorithm>
#include <cmath>

void AudioEffectCompressorInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectCompressor *fx = base.ptr();
	AudioServer *server = AudioServer::get_singleton();
	const float threshold = std::exp(fx->threshold * AUDIO_DB_TO_LINEAR);
	const float rate = server->get_mix_rate();
	const float attack = std::exp(-1.0f / ((fx->attack_us / 1000000.0f) * rate));
	const float release = std::exp(-1.0f / ((fx->release_ms / 1000.0f) * rate));
	const float makeup = std::exp(fx->gain * AUDIO_DB_TO_LINEAR);
	const float wet = fx->mix;

	const AudioFrame *key = p_src_frames;
	if (fx->sidechain != StringName() && current_channel != -1) {
		const int bus = server->find_bus_index_for_mix(fx->sidechain);
		const AudioFrame *side = server->thread_get_channel_mix_buffer(bus, current_channel);
		if (side) {
			key = side;
		}
	}

	for (int i = 0; i < p_frame_count; i++) {
		const AudioFrame k = key[i];
		const AudioFrame x = p_src_frames[i];
		const float peak = std::max(std::fabs(k.left), std::fabs(k.right));
		float over = std::log(peak / threshold) * AUDIO_LINEAR_TO_DB * 2.0813689f;
		if (!(over > 0.0f)) {
			over = 0.0f;
		}
		const float coeff = over > envelope_db ? attack : release;
		envelope_db = over + (envelope_db - over) * coeff;
		const float g = std::exp(-envelope_db * (fx->ratio - 1.0f) / fx->ratio * AUDIO_DB_TO_LINEAR);
		p_dst_frames[i].left = x.left * g * makeup * wet + x.left * (1.0f - wet);
		p_dst_frames[i].right = x.right * g * makeup * wet + x.right * (1.0f - wet);
	}
}

Ref<AudioEffectInstance> AudioEffectCompressor::instantiate() {
	Ref<AudioEffectCompressorInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectCompressor>(this);
	return ins;
}

void AudioEffectCompressor::set_sidechain(const StringName &p_sidechain) {
	AudioServer *server = AudioServer::get_singleton();
	if (server) {
		server->lock();
	}
	sidechain = p_sidechain;
	if (server) {
		server->unlock();
	}
}

void AudioEffectCompressor::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_threshold", "threshold"), &AudioEffectCompressor::set_threshold);
	ClassDB::bind_method(D_METHOD("get_threshold"), &AudioEffectCompressor::get_threshold);
	ClassDB::bind_method(D_METHOD("set_ratio", "ratio"), &AudioEffectCompressor::set_ratio);
	ClassDB::bind_method(D_METHOD("get_ratio"), &AudioEffectCompressor::get_ratio);
	ClassDB::bind_method(D_METHOD("set_gain", "gain"), &AudioEffectCompressor::set_gain);
	ClassDB::bind_method(D_METHOD("get_gain"), &AudioEffectCompressor::get_gain);
	ClassDB::bind_method(D_METHOD("set_attack_us", "attack_us"), &AudioEffectCompressor::set_attack_us);
	ClassDB::bind_method(D_METHOD("get_attack_us"), &AudioEffectCompressor::get_attack_us);
	ClassDB::bind_method(D_METHOD("set_release_ms", "release_ms"), &AudioEffectCompressor::set_release_ms);
	ClassDB::bind_method(D_METHOD("get_release_ms"), &AudioEffectCompressor::get_release_ms);
	ClassDB::bind_method(D_METHOD("set_mix", "mix"), &AudioEffectCompressor::set_mix);
	ClassDB::bind_method(D_METHOD("get_mix"), &AudioEffectCompressor::get_mix);
	ClassDB::bind_method(D_METHOD("set_sidechain", "sidechain"), &AudioEffectCompressor::set_sidechain);
	ClassDB::bind_method(D_METHOD("get_sidechain"), &AudioEffectCompressor::get_sidechain);
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "threshold", PROPERTY_HINT_RANGE, "-60,0,0.1"), "set_threshold", "get_threshold");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "ratio", PROPERTY_HINT_RANGE, "1,48,0.1"), "set_ratio", "get_ratio");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "gain", PROPERTY_HINT_RANGE, "-20,20,0.1"), "set_gain", "get_gain");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "attack_us", PROPERTY_HINT_RANGE, "20,2000,1,suffix:µs"), "set_attack_us", "get_attack_us");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "release_ms", PROPERTY_HINT_RANGE, "20,2000,1,suffix:ms"), "set_release_ms", "get_release_ms");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "mix", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_mix", "get_mix");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING_NAME, "sidechain", PROPERTY_HINT_ENUM), "set_sidechain", "get_sidechain");
}
