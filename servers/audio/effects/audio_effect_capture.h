// Lets a script read what passes through a bus. Each block is copied through
// unchanged and appended whole to a ring held by the resource; scripts pull
// frames with get_buffer. One writer (the mixing thread) and one reader, no
// lock: each side publishes its position with release ordering after copying.
// Every instance of one resource writes into the same ring.
#pragma once

#include "core/math/vector2.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectCapture;

class AudioEffectCaptureInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectCaptureInstance, AudioEffectInstance);
	friend class AudioEffectCapture;

	Ref<AudioEffectCapture> base;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	bool process_silence() const override { return true; }
};

class AudioEffectCapture : public AudioEffect {
	VXCLASS(AudioEffectCapture, AudioEffect);
	friend class AudioEffectCaptureInstance;

	Vector<AudioFrame> buffer;
	std::atomic<int32_t> ring_read_pos { 0 };
	std::atomic<int32_t> ring_write_pos { 0 };
	int32_t ring_mask = 0;
	std::atomic<uint64_t> discarded_frames { 0 };
	std::atomic<uint64_t> pushed_frames { 0 };
	float buffer_length_seconds = 0.1f;
	bool buffer_initialized = false;

	int32_t _waiting() const;

public:
	// Sizes the ring on the first call (null, with an error, for an impossible
	// size), then only clears what is waiting.
	Ref<AudioEffectInstance> instantiate() override;

	bool can_get_buffer(int p_frames) const;
	// Empty when fewer than p_frames wait; an index error at or past the length.
	PackedVector2Array get_buffer(int p_frames);
	void clear_buffer();
	// Takes effect at the first instantiate only.
	void set_buffer_length(float p_buffer_length_seconds) { buffer_length_seconds = p_buffer_length_seconds; }
	float get_buffer_length() { return buffer_length_seconds; }
	int get_frames_available() const;
	int64_t get_discarded_frames() const { return int64_t(discarded_frames.load()); }
	int get_buffer_length_frames() const;
	int64_t get_pushed_frames() const { return int64_t(pushed_frames.load()); }

	AudioEffectCapture();

protected:
	static void _bind_methods();
};
