// The driver without a device. With threads on, a timer thread runs the mixer
// at the real-time pace and discards the result; with threads off (movie
// recording, headless tests) nothing runs by itself and mix_audio renders
// exactly the frames asked for on the caller's thread.
#pragma once

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "servers/audio/audio_driver.h"

class AudioDriverDummy : public AudioDriver {
	static AudioDriverDummy *singleton;

	Thread mix_thread;
	Mutex mutex;

	int32_t *output_buffer = nullptr;
	uint32_t buffer_frames = 4096;
	int32_t mix_rate = -1;
	SpeakerMode speaker_mode = SPEAKER_MODE_STEREO;
	int channels = 2;

	std::atomic<bool> active { false };
	std::atomic<bool> quit_requested { false };
	bool use_threads = true;

	static void thread_func(void *p_udata);
	// Sizes output_buffer for the current speaker mode, under the lock.
	void _resize_output_buffer();

public:
	const char *get_name() const override { return "Dummy"; }
	Error init() override;
	void start() override;
	int get_mix_rate() const override { return mix_rate; }
	SpeakerMode get_speaker_mode() const override { return speaker_mode; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override;

	void set_use_threads(bool p_use_threads) { use_threads = p_use_threads; }
	// After init, the output buffer follows the new mode before the next call.
	void set_speaker_mode(SpeakerMode p_mode);
	void set_mix_rate(int p_rate) { mix_rate = p_rate; }
	int get_channels() const { return get_total_channels_by_speaker_mode(speaker_mode); }

	// Manual mode only: renders p_frames frames of get_channels() samples
	// into p_buffer, in processing calls of at most 4096 frames.
	void mix_audio(int p_frames, int32_t *p_buffer);

	static AudioDriverDummy *get_dummy_instance() { return singleton; }

	AudioDriverDummy();
	~AudioDriverDummy() override;
};
