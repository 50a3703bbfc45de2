// The platform's audio driver: plays the audio server's mix through a
// shared-mode output endpoint and captures microphone input. One mixing
// thread pulls a block from the server under the driver lock, converts it to
// the endpoint's sample format and channel count, writes it in as many
// pieces as the endpoint has room for, captures input, and follows endpoint
// changes (a device chosen by name, a device lost). Endpoints are reached
// through WASAPIEndpointApi; the default one opens ALSA devices.
#pragma once

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "servers/audio/audio_driver.h"

#include <atomic>

// One open endpoint stream, shaped like the system's audio client.
class WASAPIEndpoint {
public:
	enum Result {
		RESULT_OK,
		RESULT_DEVICE_INVALIDATED,
		RESULT_FAILED,
	};
	// Format tag 1: integer PCM; 3: IEEE float.
	struct Format {
		uint16_t format_tag = 3;
		uint16_t bits_per_sample = 32;
		uint32_t channels = 2;
		uint32_t sample_rate = 44100;
	};

	virtual Format get_mix_format() const = 0;
	// Opens the stream at p_rate (resampling when it differs from the mix
	// format's rate); the buffer size and latency are known afterwards.
	virtual Result initialize(uint32_t p_rate) = 0;
	virtual uint32_t get_buffer_size() const = 0;
	virtual float get_latency() const = 0;
	virtual Result start() = 0;
	virtual Result stop() = 0;
	// Output: frames queued and not yet played; a buffer for p_frames.
	virtual Result get_current_padding(uint32_t &r_padding) = 0;
	virtual uint8_t *get_buffer(uint32_t p_frames, Result &r_result) = 0;
	virtual Result release_buffer(uint32_t p_frames) = 0;
	// Input: the next packet's frames (0 when none), its data.
	virtual Result get_next_packet_size(uint32_t &r_frames) = 0;
	virtual const uint8_t *get_capture_buffer(uint32_t &r_frames, bool &r_silent, Result &r_result) = 0;
	virtual Result release_capture_buffer(uint32_t p_frames) = 0;

	virtual ~WASAPIEndpoint() {}
};

struct WASAPIEndpointApi {
	// Active endpoints' names.
	PackedStringArray (*get_device_names)(bool p_input) = nullptr;
	// "Default" or a name; an unknown name opens the default endpoint. Null
	// when none can be opened.
	WASAPIEndpoint *(*open)(const String &p_name, bool p_input) = nullptr;
};

const WASAPIEndpointApi *wasapi_alsa_api();

class AudioDriverWASAPI : public AudioDriver {
public:
	struct WASAPIDevice {
		WASAPIEndpoint *endpoint = nullptr;
		std::atomic<bool> active{ false };
		uint16_t format_tag = 0;
		uint16_t bits_per_sample = 0;
		uint32_t channels = 0;
		uint32_t frame_size = 0;
		String device_name = "Default";
		String new_device = "Default";
	};

private:
	const WASAPIEndpointApi *api = nullptr;
	WASAPIDevice audio_input;
	WASAPIDevice audio_output;
	Mutex mutex;
	Thread thread;
	Vector<int32_t> samples_in;
	uint32_t channels = 0;
	int mix_rate = 0;
	int buffer_frames = 0;
	int target_latency_ms = 0;
	float real_latency = 0.0f;
	std::atomic<bool> exit_thread{ false };
	int output_reopen_countdown = 0;
	int input_reopen_countdown = 0;

	static void thread_func(void *p_udata);
	Error audio_device_init(WASAPIDevice &p_device, bool p_input, bool p_reinit);
	Error init_output_device(bool p_reinit = false);
	Error init_input_device(bool p_reinit = false);
	void finish_device(WASAPIDevice &p_device);

public:
	// Engine samples are signed 32-bit at full scale; p_index counts samples.
	static void write_sample(uint16_t p_format_tag, int p_bits_per_sample, uint8_t *p_buffer, int p_i, int32_t p_sample);
	static int32_t read_sample(uint16_t p_format_tag, int p_bits_per_sample, const uint8_t *p_buffer, int p_i);
	// Engine channels for an endpoint's: 2, 4, 6, 8 as they are, one more
	// for 1, 3, 5, 7, stereo (with a warning) for any other count.
	static uint32_t engine_channels_for(uint32_t p_endpoint_channels);
	// Converts p_frames engine frames of p_engine_channels samples each to
	// the endpoint's format and channel count: the same count unchanged, one
	// channel fewer with the last two averaged, more channels as the engine's
	// followed by silence.
	static void write_frames(const WASAPIDevice &p_device, uint32_t p_engine_channels, const int32_t *p_in, uint8_t *p_buffer, uint32_t p_frames);
	// One pass of the mixing thread; false once it asked to end.
	bool process_pass(uint32_t &r_avail_frames, uint32_t &r_write_ofs);

	const char *get_name() const override { return "WASAPI"; }
	Error init() override;
	void start() override;
	int get_mix_rate() const override { return mix_rate; }
	SpeakerMode get_speaker_mode() const override { return get_speaker_mode_for_channels(int(channels)); }
	float get_latency() override { return real_latency; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override;
	PackedStringArray get_output_device_list() override;
	String get_output_device() override;
	void set_output_device(const String &p_name) override;
	Error input_start() override;
	Error input_stop() override;
	PackedStringArray get_input_device_list() override;
	String get_input_device() override;
	void set_input_device(const String &p_name) override;

	explicit AudioDriverWASAPI(const WASAPIEndpointApi *p_api = wasapi_alsa_api());
	~AudioDriverWASAPI() override;
};
