// Records what passes through a bus. The effect passes every block through
// unchanged; while recording, the mixing thread also copies each block into
// a power-of-two ring of stereo frames (about 1.5 s long) and a drain thread
// moves them from the ring into recording_data, interleaved left, right,
// every 500 microseconds. Only the instance made last (the current one)
// records; rebuilding the bus's effects makes a new instance and carries an
// active recording over to it, starting from an empty buffer.
//
// Threads: process runs on the mixing thread, which neither locks nor
// allocates; write_count is published with release after the frames are in
// the ring. The drain thread alone moves read_count and appends to
// recording_data, under data_mutex, which the caller's thread takes to copy
// the data. Stopping lets the drain thread make a last pass; reading the
// recording waits for that pass. A drain that falls a whole ring behind
// reports how many frames were lost and keeps the newest ring's worth.
//
// Encoding (8-bit, 16-bit, IMA ADPCM) happens on the caller's thread.
#pragma once

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectRecord;

class AudioEffectRecordInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectRecordInstance, AudioEffectInstance);
	friend class AudioEffectRecord;

	std::atomic<bool> recording_active { false };
	Thread io_thread;
	Vector<AudioFrame> ring;
	AudioFrame *ring_frames = nullptr; // ring's storage, sized once
	Vector<float> recording_data;
	Mutex data_mutex;
	std::atomic<uint32_t> write_count { 0 };
	uint32_t ring_mask = 0;
	std::atomic<uint32_t> read_count { 0 };

	static void _thread_func(void *p_instance);
	// Moves every frame written so far out of the ring.
	void _drain();
	void _start_recording();
	// Clears the flag and waits for the drain thread's last pass.
	void _stop_and_wait();

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	bool process_silence() const override { return true; }

	// A copy of the samples recorded so far (interleaved); after a stop it
	// holds every frame the mixer wrote before it.
	Vector<float> _get_recording_data();
	uint32_t _get_ring_length() const { return ring_mask + 1; }

	~AudioEffectRecordInstance() override;
};

class AudioEffectRecord : public AudioEffect {
	VXCLASS(AudioEffectRecord, AudioEffect);

public:
	// The sampled stream's formats, by value.
	enum {
		FORMAT_8_BITS,
		FORMAT_16_BITS,
		FORMAT_IMA_ADPCM,
		FORMAT_QOA,
	};

private:
	Ref<AudioEffectRecordInstance> current_instance;
	int format = FORMAT_16_BITS;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_recording_active(bool p_record);
	bool is_recording_active() const;
	void set_format(int p_format) { format = p_format; }
	int get_format() const { return format; }
	// The recording as a sampled stream. Null (reported) without an instance,
	// without data, and in this build, where the sampled stream resource
	// does not exist yet.
	Ref<Resource> get_recording();
	Ref<AudioEffectRecordInstance> _get_current_instance() const { return current_instance; }

	// Interleaved stereo samples encoded in p_format (empty, reported, for an
	// unknown format or one whose encoder this build lacks).
	static Vector<uint8_t> encode_recording(const Vector<float> &p_data, int p_format);

	~AudioEffectRecord() override;
};
