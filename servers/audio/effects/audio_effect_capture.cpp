#include "servers/audio/effects/audio_effect_capture.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

AudioEffectCapture::AudioEffectCapture() {
	buffer.resize(1);
}

int32_t AudioEffectCapture::_waiting() const {
	const int32_t r = ring_read_pos.load(std::memory_order_acquire);
	const int32_t w = ring_write_pos.load(std::memory_order_acquire);
	return (w - r) & ring_mask;
}

Ref<AudioEffectInstance> AudioEffectCapture::instantiate() {
	if (!buffer_initialized) {
		const float target_buffer_size = AudioServer::get_singleton()->get_mix_rate() * buffer_length_seconds;
		ERR_FAIL_COND_V(target_buffer_size <= 0 || target_buffer_size >= (1 << 27), Ref<AudioEffectInstance>());
		const uint32_t bits = audio_significant_bits(uint32_t(target_buffer_size) & 0x7FFFFFFF);
		buffer.resize(1 << bits);
		buffer.fill(AudioFrame());
		ring_mask = (1 << bits) - 1;
		ring_read_pos.store(ring_read_pos.load() & ring_mask);
		ring_write_pos.store(ring_write_pos.load() & ring_mask);
		buffer_initialized = true;
	}
	clear_buffer();
	Ref<AudioEffectCaptureInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectCapture>(this);
	return ins;
}

bool AudioEffectCapture::can_get_buffer(int p_frames) const {
	return _waiting() >= p_frames;
}

PackedVector2Array AudioEffectCapture::get_buffer(int p_frames) {
	ERR_FAIL_COND_V(!buffer_initialized, PackedVector2Array());
	ERR_FAIL_INDEX_V(p_frames, buffer.size(), PackedVector2Array());
	PackedVector2Array ret;
	if (p_frames == 0 || _waiting() < p_frames) {
		return ret;
	}
	ret.resize(p_frames);
	int32_t r = ring_read_pos.load(std::memory_order_relaxed);
	const AudioFrame *src = buffer.ptr();
	Vector2 *dst = ret.ptrw();
	for (int i = 0; i < p_frames; i++) {
		dst[i] = Vector2(src[r].left, src[r].right);
		r = (r + 1) & ring_mask;
	}
	ring_read_pos.store(r, std::memory_order_release);
	return ret;
}

void AudioEffectCapture::clear_buffer() {
	ring_read_pos.store(ring_write_pos.load(std::memory_order_acquire), std::memory_order_release);
}

int AudioEffectCapture::get_frames_available() const {
	ERR_FAIL_COND_V(!buffer_initialized, 0);
	return _waiting();
}

int AudioEffectCapture::get_buffer_length_frames() const {
	ERR_FAIL_COND_V(!buffer_initialized, 0);
	return buffer.size();
}

void AudioEffectCaptureInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	AudioEffectCapture *fx = base.ptr();
	const int32_t free_frames = fx->ring_mask - fx->_waiting();
	if (free_frames < p_frame_count) {
		fx->discarded_frames.fetch_add(uint64_t(p_frame_count));
		return;
	}
	int32_t w = fx->ring_write_pos.load(std::memory_order_relaxed);
	AudioFrame *ring = fx->buffer.ptrw();
	for (int i = 0; i < p_frame_count; i++) {
		ring[w] = p_src_frames[i];
		w = (w + 1) & fx->ring_mask;
	}
	fx->ring_write_pos.store(w, std::memory_order_release);
	fx->pushed_frames.fetch_add(uint64_t(p_frame_count));
}

void AudioEffectCapture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_get_buffer", "frames"), &AudioEffectCapture::can_get_buffer);
	ClassDB::bind_method(D_METHOD("get_buffer", "frames"), &AudioEffectCapture::get_buffer);
	ClassDB::bind_method(D_METHOD("clear_buffer"), &AudioEffectCapture::clear_buffer);
	ClassDB::bind_method(D_METHOD("set_buffer_length", "buffer_length_seconds"), &AudioEffectCapture::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioEffectCapture::get_buffer_length);
	ClassDB::bind_method(D_METHOD("get_frames_available"), &AudioEffectCapture::get_frames_available);
	ClassDB::bind_method(D_METHOD("get_discarded_frames"), &AudioEffectCapture::get_discarded_frames);
	ClassDB::bind_method(D_METHOD("get_buffer_length_frames"), &AudioEffectCapture::get_buffer_length_frames);
	ClassDB::bind_method(D_METHOD("get_pushed_frames"), &AudioEffectCapture::get_pushed_frames);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.01,10,0.01,suffix:s"), "set_buffer_length", "get_buffer_length");
}
