#include "servers/audio/effects/audio_stream_generator.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

void AudioStreamGenerator::set_mix_rate_mode(AudioStreamGeneratorMixRate p_mix_rate_mode) {
	ERR_FAIL_INDEX(p_mix_rate_mode, AudioStreamGeneratorMixRate::MIX_RATE_MAX);
	mix_rate_mode = p_mix_rate_mode;
}

float AudioStreamGenerator::get_target_rate() const {
	switch (mix_rate_mode) {
		case MIX_RATE_OUTPUT:
			return AudioServer::get_singleton()->get_mix_rate();
		case MIX_RATE_INPUT:
			return AudioServer::get_singleton()->get_input_mix_rate();
		default:
			return mix_rate;
	}
}

Ref<AudioStreamPlayback> AudioStreamGenerator::instantiate_playback() {
	Ref<AudioStreamGeneratorPlayback> playback;
	playback.instantiate();
	playback->generator = Ref<AudioStreamGenerator>(this);
	const uint32_t target = uint32_t(get_target_rate() * buffer_length);
	// Bit 31 is ignored, as a rate-times-length that large is no real ring.
	const uint32_t bits = audio_significant_bits(target & 0x7FFFFFFF);
	playback->ring.resize(1 << bits);
	playback->mask = (1u << bits) - 1;
	playback->read_pos.store(0);
	playback->write_pos.store(0);
	return playback;
}

uint32_t AudioStreamGeneratorPlayback::_space_left() const {
	const uint32_t r = read_pos.load(std::memory_order_acquire);
	const uint32_t w = write_pos.load(std::memory_order_acquire);
	return (r - w - 1) & mask;
}

uint32_t AudioStreamGeneratorPlayback::_data_left() const {
	const uint32_t r = read_pos.load(std::memory_order_acquire);
	const uint32_t w = write_pos.load(std::memory_order_acquire);
	return (w - r) & mask;
}

bool AudioStreamGeneratorPlayback::push_frame(const Vector2 &p_frame) {
	if (_space_left() < 1) {
		return false;
	}
	const uint32_t w = write_pos.load(std::memory_order_relaxed);
	ring.write[w] = AudioFrame(p_frame.x, p_frame.y);
	write_pos.store((w + 1) & mask, std::memory_order_release);
	return true;
}

bool AudioStreamGeneratorPlayback::can_push_buffer(int p_frames) const {
	return p_frames >= 0 && _space_left() >= uint32_t(p_frames);
}

bool AudioStreamGeneratorPlayback::push_buffer(const PackedVector2Array &p_frames) {
	const int n = p_frames.size();
	if (_space_left() < uint32_t(n)) {
		return false;
	}
	uint32_t w = write_pos.load(std::memory_order_relaxed);
	AudioFrame *data = ring.ptrw();
	const Vector2 *src = p_frames.ptr();
	for (int i = 0; i < n; i++) {
		data[w] = AudioFrame(src[i].x, src[i].y);
		w = (w + 1) & mask;
	}
	write_pos.store(w, std::memory_order_release);
	return true;
}

int AudioStreamGeneratorPlayback::get_frames_available() const {
	return int(_space_left());
}

void AudioStreamGeneratorPlayback::clear_buffer() {
	const bool active = this->active.load();
	ERR_FAIL_COND(active);
	read_pos.store(0);
	write_pos.store(0);
	mixed = 0.0f;
}

void AudioStreamGeneratorPlayback::start(double p_from_pos) {
	if (mixed == 0.0f) {
		begin_resample();
	}
	skips.store(0);
	active.store(true);
	mixed = 0.0f;
}

float AudioStreamGeneratorPlayback::get_stream_sampling_rate() {
	return generator->get_target_rate();
}

int AudioStreamGeneratorPlayback::_mix_internal(AudioFrame *p_buffer, int p_frames) {
	if (!active.load()) {
		return 0;
	}
	const uint32_t stored = _data_left();
	const uint32_t r_count = MIN(uint32_t(p_frames), stored);
	uint32_t r = read_pos.load(std::memory_order_relaxed);
	const AudioFrame *data = ring.ptr();
	for (uint32_t i = 0; i < r_count; i++) {
		p_buffer[i] = data[r];
		r = (r + 1) & mask;
	}
	read_pos.store(r, std::memory_order_release);
	if (r_count < uint32_t(p_frames)) {
		for (int i = int(r_count); i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		skips.fetch_add(1);
	}
	mixed += float(p_frames) / generator->get_target_rate();
	return p_frames;
}

void AudioStreamGenerator::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_mix_rate", "hz"), &AudioStreamGenerator::set_mix_rate);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioStreamGenerator::get_mix_rate);
	ClassDB::bind_method(D_METHOD("set_mix_rate_mode", "mode"), &AudioStreamGenerator::set_mix_rate_mode);
	ClassDB::bind_method(D_METHOD("get_mix_rate_mode"), &AudioStreamGenerator::get_mix_rate_mode);
	ClassDB::bind_method(D_METHOD("set_buffer_length", "seconds"), &AudioStreamGenerator::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioStreamGenerator::get_buffer_length);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mix_rate_mode", PROPERTY_HINT_ENUM, "System Output Rate,System Input Rate,Custom Rate"), "set_mix_rate_mode", "get_mix_rate_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "mix_rate", PROPERTY_HINT_RANGE, "20,192000,1,suffix:Hz"), "set_mix_rate", "get_mix_rate");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.01,10,0.01,suffix:s"), "set_buffer_length", "get_buffer_length");

	ClassDB::bind_integer_constant(cls, "AudioStreamGeneratorMixRate", "MIX_RATE_OUTPUT", AudioStreamGenerator::MIX_RATE_OUTPUT);
	ClassDB::bind_integer_constant(cls, "AudioStreamGeneratorMixRate", "MIX_RATE_INPUT", AudioStreamGenerator::MIX_RATE_INPUT);
	ClassDB::bind_integer_constant(cls, "AudioStreamGeneratorMixRate", "MIX_RATE_CUSTOM", AudioStreamGenerator::MIX_RATE_CUSTOM);
	ClassDB::bind_integer_constant(cls, "AudioStreamGeneratorMixRate", "MIX_RATE_MAX", AudioStreamGenerator::MIX_RATE_MAX);
}

void AudioStreamGeneratorPlayback::_bind_methods() {
	ClassDB::bind_method(D_METHOD("push_frame", "frame"), &AudioStreamGeneratorPlayback::push_frame);
	ClassDB::bind_method(D_METHOD("can_push_buffer", "amount"), &AudioStreamGeneratorPlayback::can_push_buffer);
	ClassDB::bind_method(D_METHOD("push_buffer", "frames"), &AudioStreamGeneratorPlayback::push_buffer);
	ClassDB::bind_method(D_METHOD("get_frames_available"), &AudioStreamGeneratorPlayback::get_frames_available);
	ClassDB::bind_method(D_METHOD("get_skips"), &AudioStreamGeneratorPlayback::get_skips);
	ClassDB::bind_method(D_METHOD("clear_buffer"), &AudioStreamGeneratorPlayback::clear_buffer);
}
