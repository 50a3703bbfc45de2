#include "servers/audio/effects/audio_effect_compressor.h"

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
