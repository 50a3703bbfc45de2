// Carries interleaved float audio from a producer at its own rate (a video
// decoder) to the mixing thread at the mix rate: a power-of-two ring of frames,
// a 13-bit fixed-point read position advancing by the rate ratio × a speed,
// linear interpolation, a downmix of 4-, 6- and 8-channel frames to stereo,
// and a fade to silence when the producer falls behind.
//
// One producer (get_writable_frames, get_write_area, write) and one consumer
// (get_ready_frames, mix); each writes only its own position. The ring keeps
// one frame free. setup and clear run while neither side does. Rings are
// limited to 2^18 frames so the fixed-point offset fits in 32 bits.
#pragma once

#include "core/error_reporting/error_list.h"
#include "servers/audio/audio_frame.h"

#include <atomic>
#include <cstdint>

class AudioRBResampler {
	uint32_t ring_bits = 0;
	uint32_t rb_len = 0;
	uint32_t ring_mask = 0;
	uint32_t channels = 0;
	uint32_t source_rate = 0;
	uint32_t target_rate = 0;
	double playback_speed = 1.0;
	std::atomic<uint32_t> read_position { 0 };
	std::atomic<uint32_t> write_position { 0 };
	uint32_t read_offset = 0;
	float *staging = nullptr;
	float *ring = nullptr;

	template <int C>
	uint32_t _resample(AudioFrame *p_dest, int p_todo, int32_t p_increment);
	void _free();

public:
	enum {
		FRAC_BITS = 13,
		MAX_RING_BITS = 18,
	};

	// Refuses channel counts other than 1, 2, 4, 6, 8, a target rate of 0, and
	// a ring longer than 2^18 frames. Drops any buffered audio.
	Error setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed);
	void clear();
	void set_playback_speed(double p_speed) { playback_speed = p_speed; }
	double get_playback_speed() const { return playback_speed; }
	bool is_ready() const { return ring != nullptr; }
	uint32_t get_channel_total() const { return ring ? channels : 0; }
	uint32_t get_readable_frames() const;
	uint32_t get_writable_frames() const;
	float *get_write_area() { return staging; }
	// Moves p_frames frames from the write area into the ring.
	void write(uint32_t p_frames);
	int get_ready_frames() const;
	// Fills exactly p_frames stereo frames; false when not ready.
	bool mix(AudioFrame *p_dest, int p_frames);

	AudioRBResampler() = default;
	AudioRBResampler(const AudioRBResampler &) = delete;
	AudioRBResampler &operator=(const AudioRBResampler &) = delete;
	~AudioRBResampler();
};
