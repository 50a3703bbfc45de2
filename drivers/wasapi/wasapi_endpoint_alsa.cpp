// Endpoints over ALSA PCM devices: "Default" is ALSA's default device, other
// names are the device names ALSA lists (its "null" device and "file"
// plugin included). The stream is interleaved, float when the device takes
// it, else 32-, 24- (packed) or 16-bit integers; the queued frames are the
// buffer size less what ALSA reports free. Writes never block.
#include "drivers/wasapi/audio_driver_wasapi.h"

#include <alsa/asoundlib.h>

namespace {

class AlsaEndpoint : public WASAPIEndpoint {
	snd_pcm_t *pcm = nullptr;
	bool input = false;
	Format format;
	snd_pcm_uframes_t buffer_size = 0;
	Vector<uint8_t> staging;

public:
	bool open(const String &p_name, bool p_input) {
		input = p_input;
		const CharString name = (p_name == "Default" ? String("default") : p_name).utf8();
		if (snd_pcm_open(&pcm, name.get_data(), p_input ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
			pcm = nullptr;
			return false;
		}
		// The format the device takes, best first.
		snd_pcm_hw_params_t *params = nullptr;
		snd_pcm_hw_params_alloca(&params);
		snd_pcm_hw_params_any(pcm, params);
		struct Candidate {
			snd_pcm_format_t alsa;
			uint16_t tag;
			uint16_t bits;
		};
		const Candidate candidates[] = {
			{ SND_PCM_FORMAT_FLOAT_LE, 3, 32 },
			{ SND_PCM_FORMAT_S32_LE, 1, 32 },
			{ SND_PCM_FORMAT_S24_3LE, 1, 24 },
			{ SND_PCM_FORMAT_S16_LE, 1, 16 },
		};
		bool found = false;
		for (const Candidate &c : candidates) {
			if (snd_pcm_hw_params_test_format(pcm, params, c.alsa) == 0) {
				format.format_tag = c.tag;
				format.bits_per_sample = c.bits;
				found = true;
				break;
			}
		}
		unsigned int channels = 2;
		if (!found || snd_pcm_hw_params_set_channels_near(pcm, params, &channels) < 0) {
			return false;
		}
		format.channels = channels;
		unsigned int rate = 48000;
		snd_pcm_hw_params_set_rate_near(pcm, params, &rate, nullptr);
		format.sample_rate = rate;
		return true;
	}

	Format get_mix_format() const override { return format; }

	Result initialize(uint32_t p_rate) override {
		snd_pcm_format_t f = SND_PCM_FORMAT_FLOAT_LE;
		if (format.format_tag == 1) {
			f = format.bits_per_sample == 32 ? SND_PCM_FORMAT_S32_LE : format.bits_per_sample == 24 ? SND_PCM_FORMAT_S24_3LE : SND_PCM_FORMAT_S16_LE;
		}
		const unsigned int rate = p_rate > 0 ? p_rate : format.sample_rate;
		// ALSA resamples when the device's own rate differs; 100 ms buffer.
		if (snd_pcm_set_params(pcm, f, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, rate, 1, 100000) < 0) {
			return RESULT_FAILED;
		}
		snd_pcm_uframes_t period = 0;
		if (snd_pcm_get_params(pcm, &buffer_size, &period) < 0) {
			return RESULT_FAILED;
		}
		format.sample_rate = rate;
		return RESULT_OK;
	}

	uint32_t get_buffer_size() const override { return uint32_t(buffer_size); }
	float get_latency() const override { return format.sample_rate ? float(buffer_size) / float(format.sample_rate) : 0.0f; }

	Result start() override {
		if (input) {
			return snd_pcm_start(pcm) < 0 ? RESULT_FAILED : RESULT_OK;
		}
		return snd_pcm_prepare(pcm) < 0 ? RESULT_FAILED : RESULT_OK;
	}
	Result stop() override { return snd_pcm_drop(pcm) < 0 ? RESULT_FAILED : RESULT_OK; }

	Result get_current_padding(uint32_t &r_padding) override {
		snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
		if (avail == -EPIPE) {
			snd_pcm_recover(pcm, int(avail), 1);
			avail = snd_pcm_avail_update(pcm);
		}
		if (avail == -ENODEV) {
			return RESULT_DEVICE_INVALIDATED;
		}
		if (avail < 0) {
			return RESULT_FAILED;
		}
		r_padding = snd_pcm_uframes_t(avail) >= buffer_size ? 0 : uint32_t(buffer_size - snd_pcm_uframes_t(avail));
		return RESULT_OK;
	}

	uint8_t *get_buffer(uint32_t p_frames, Result &r_result) override {
		staging.resize(int(p_frames * format.channels * (format.bits_per_sample / 8)));
		r_result = RESULT_OK;
		return staging.ptrw();
	}

	Result release_buffer(uint32_t p_frames) override {
		const snd_pcm_sframes_t wrote = snd_pcm_writei(pcm, staging.ptr(), p_frames);
		if (wrote == -ENODEV) {
			return RESULT_DEVICE_INVALIDATED;
		}
		if (wrote < 0) {
			snd_pcm_recover(pcm, int(wrote), 1);
			return RESULT_FAILED;
		}
		return RESULT_OK;
	}

	Result get_next_packet_size(uint32_t &r_frames) override {
		const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
		if (avail < 0) {
			snd_pcm_recover(pcm, int(avail), 1);
			r_frames = 0;
			return avail == -ENODEV ? RESULT_DEVICE_INVALIDATED : RESULT_OK;
		}
		r_frames = uint32_t(avail);
		return RESULT_OK;
	}

	const uint8_t *get_capture_buffer(uint32_t &r_frames, bool &r_silent, Result &r_result) override {
		const snd_pcm_sframes_t avail = MAX(snd_pcm_avail_update(pcm), snd_pcm_sframes_t(0));
		staging.resize(int(avail * format.channels * (format.bits_per_sample / 8)));
		const snd_pcm_sframes_t got = avail > 0 ? snd_pcm_readi(pcm, staging.ptrw(), snd_pcm_uframes_t(avail)) : 0;
		r_silent = false;
		r_frames = got > 0 ? uint32_t(got) : 0;
		r_result = got < 0 ? RESULT_FAILED : RESULT_OK;
		return staging.ptr();
	}

	Result release_capture_buffer(uint32_t p_frames) override { return RESULT_OK; }

	~AlsaEndpoint() override {
		if (pcm) {
			snd_pcm_close(pcm);
		}
	}
};

PackedStringArray alsa_device_names(bool p_input) {
	PackedStringArray names;
	void **hints = nullptr;
	if (snd_device_name_hint(-1, "pcm", &hints) < 0) {
		return names;
	}
	for (void **h = hints; *h; h++) {
		char *name = snd_device_name_get_hint(*h, "NAME");
		char *io = snd_device_name_get_hint(*h, "IOID");
		// No IOID means both directions.
		const bool fits = !io || String(io) == (p_input ? "Input" : "Output");
		if (name && fits) {
			String n;
			n.append_utf8(name);
			names.push_back(n);
		}
		free(name);
		free(io);
	}
	snd_device_name_free_hint(hints);
	return names;
}

WASAPIEndpoint *alsa_open(const String &p_name, bool p_input) {
	AlsaEndpoint *endpoint = memnew(AlsaEndpoint);
	if (endpoint->open(p_name, p_input)) {
		return endpoint;
	}
	memdelete(endpoint);
	// A name that opens nothing plays on the default device.
	if (p_name != "Default") {
		endpoint = memnew(AlsaEndpoint);
		if (endpoint->open("Default", p_input)) {
			return endpoint;
		}
		memdelete(endpoint);
	}
	return nullptr;
}

} // namespace

const WASAPIEndpointApi *wasapi_alsa_api() {
	static WASAPIEndpointApi api;
	api.get_device_names = &alsa_device_names;
	api.open = &alsa_open;
	return &api;
}
