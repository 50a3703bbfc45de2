// The interface between the audio server and a sound device, and the table of
// drivers the platform registers.
//
// One driver is current (AudioDriver::get_singleton). Its thread takes the
// driver lock and calls audio_server_process whenever the device needs frames;
// the server takes the same lock when it changes buses or effect chains.
// A capturing driver's thread writes captured samples into the input ring with
// input_buffer_write under that lock; the server reads them under it.
//
// AudioDriverManager is static: platforms add their drivers at start-up, the
// dummy driver is always the last entry and the final fallback.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <atomic>

class AudioSample;
class AudioSamplePlayback;
class AudioStream;
template <typename T>
class Ref;

class AudioDriver {
	static AudioDriver *singleton;

	uint64_t last_mix_time_usec = 0;
	uint64_t last_mix_frames = 0;

protected:
	std::atomic<uint64_t> process_start_usec { 0 };
	std::atomic<uint64_t> process_time_usec { 0 };

	Vector<int32_t> input_buffer;
	uint32_t input_position = 0;
	uint32_t input_size = 0;

	// Lets the server render frames × (2 × channel pairs) samples into p_buffer;
	// called from the driver's thread with its lock held.
	void audio_server_process(int p_frames, int32_t *p_buffer, bool p_update_mix_time = true);
	void record_mix_time(int p_frames);
	// The device period in frames: the ring holds eight periods of stereo.
	void setup_input_buffer(int p_period_frames);
	void input_buffer_write(int32_t p_sample);
	// audio/driver/mix_rate, or 44100 (with a warning) when it is below 1.
	int _get_configured_mix_rate();

public:
	enum SpeakerMode {
		SPEAKER_MODE_STEREO,
		SPEAKER_SURROUND_31,
		SPEAKER_SURROUND_51,
		SPEAKER_SURROUND_71,
	};

	static AudioDriver *get_singleton() { return singleton; }
	static void set_singleton(AudioDriver *p_driver) { singleton = p_driver; }

	virtual const char *get_name() const = 0;
	virtual Error init() = 0;
	virtual void start() = 0;
	virtual int get_mix_rate() const = 0;
	virtual int get_input_mix_rate() const { return get_mix_rate(); }
	virtual SpeakerMode get_speaker_mode() const = 0;
	virtual float get_latency() { return 0.0f; }
	virtual void lock() = 0;
	virtual void unlock() = 0;
	// Must be safe on a driver whose init never ran or failed.
	virtual void finish() = 0;

	virtual PackedStringArray get_output_device_list();
	virtual String get_output_device() { return "Default"; }
	virtual void set_output_device(const String &p_name) {}
	virtual Error input_start() { return FAILED; }
	virtual Error input_stop() { return FAILED; }
	virtual PackedStringArray get_input_device_list();
	virtual String get_input_device() { return "Default"; }
	virtual void set_input_device(const String &p_name) {}

	// Hooks of a driver that plays whole samples itself. The base plays none:
	// starting one only warns.
	virtual bool is_stream_registered_as_sample(const Ref<AudioStream> &p_stream) const { return false; }
	virtual void register_sample(const Ref<AudioSample> &p_sample) {}
	virtual void unregister_sample(const Ref<AudioSample> &p_sample) {}
	virtual void start_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	virtual void stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {}
	virtual void set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused) {}
	virtual bool is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback) { return false; }
	virtual double get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback) { return 0.0; }
	virtual void update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale = 0.0f) {}

	virtual void sample_bus_set_count(int p_count) {}
	virtual void sample_bus_remove(int p_index) {}
	virtual void sample_bus_add(int p_at_pos = -1) {}
	virtual void sample_bus_move(int p_bus, int p_position) {}
	virtual void sample_bus_set_send(int p_bus, const StringName &p_send) {}
	virtual void sample_bus_set_volume_db(int p_bus, float p_volume_db) {}
	virtual void sample_bus_set_solo(int p_bus, bool p_enable) {}
	virtual void sample_bus_set_mute(int p_bus, bool p_enable) {}

	// Seconds since the last processing call / until the next one (negative
	// once the device is late).
	double get_time_since_last_mix();
	double get_time_to_next_mix();

	static int get_total_channels_by_speaker_mode(SpeakerMode p_mode);
	static SpeakerMode get_speaker_mode_for_channels(int p_channels);

	Vector<int32_t> get_input_buffer() const { return input_buffer; }
	uint32_t get_input_position() const { return input_position; }
	uint32_t get_input_size() const { return input_size; }
	uint64_t get_process_time_usec() const { return process_time_usec.load(); }
	void reset_process_time_usec() { process_time_usec.store(0); }

	AudioDriver() = default;
	virtual ~AudioDriver() = default;
};

class AudioDriverManager {
	enum { MAX_DRIVERS = 10 };

	static AudioDriver *drivers[MAX_DRIVERS];
	static int driver_count;

public:
	// Ignored, with an error, once the table holds nine platform drivers.
	static void add_driver(AudioDriver *p_driver);
	// Inits the driver at p_driver_index, else the others in table order; the
	// first that starts becomes current. -1 (or any index out of range): no
	// choice, try them all.
	static void initialize(int p_driver_index);
	static int get_driver_count() { return driver_count; }
	// Null, with an index error, out of range.
	static AudioDriver *get_driver(int p_driver);
	// Back to the start-up table: the dummy driver alone.
	static void reset();
};
