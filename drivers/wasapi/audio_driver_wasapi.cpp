#include "drivers/wasapi/audio_driver_wasapi.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

#include <cstring>

void AudioDriverWASAPI::write_sample(uint16_t p_format_tag, int p_bits_per_sample, uint8_t *p_buffer, int p_i, int32_t p_sample) {
	if (p_format_tag == 1) {
		switch (p_bits_per_sample) {
			case 8:
				p_buffer[p_i] = uint8_t((p_sample >> 24) + 128);
				break;
			case 16: {
				const int16_t v = int16_t(p_sample >> 16);
				memcpy(p_buffer + p_i * 2, &v, 2);
			} break;
			case 24:
				p_buffer[p_i * 3 + 0] = uint8_t(p_sample >> 8);
				p_buffer[p_i * 3 + 1] = uint8_t(p_sample >> 16);
				p_buffer[p_i * 3 + 2] = uint8_t(p_sample >> 24);
				break;
			case 32:
				memcpy(p_buffer + p_i * 4, &p_sample, 4);
				break;
			default:
				break;
		}
	} else if (p_format_tag == 3 && p_bits_per_sample == 32) {
		const float v = float(p_sample >> 16) / 32768.0f;
		memcpy(p_buffer + p_i * 4, &v, 4);
	} else {
		ERR_PRINT("WASAPI: Unknown format tag");
	}
}

int32_t AudioDriverWASAPI::read_sample(uint16_t p_format_tag, int p_bits_per_sample, const uint8_t *p_buffer, int p_i) {
	if (p_format_tag == 1) {
		switch (p_bits_per_sample) {
			case 8:
				return int32_t(uint32_t(int32_t(p_buffer[p_i]) - 128) << 24);
			case 16: {
				int16_t v;
				memcpy(&v, p_buffer + p_i * 2, 2);
				return int32_t(uint32_t(int32_t(v)) << 16);
			}
			case 24:
				return int32_t(uint32_t(int32_t(int8_t(p_buffer[p_i * 3 + 2]))) << 24 | uint32_t(p_buffer[p_i * 3 + 1]) << 16 | uint32_t(p_buffer[p_i * 3]) << 8);
			case 32: {
				int32_t v;
				memcpy(&v, p_buffer + p_i * 4, 4);
				return v;
			}
			default:
				return 0;
		}
	}
	if (p_format_tag == 3 && p_bits_per_sample == 32) {
		float v;
		memcpy(&v, p_buffer + p_i * 4, 4);
		// A full-scale +1.0 would overflow: clamp to the 16-bit range first.
		const double scaled = CLAMP(double(v) * 32768.0, -32768.0, 32767.0);
		return int32_t(uint32_t(int32_t(scaled)) << 16);
	}
	ERR_PRINT("WASAPI: Unknown format tag");
	return 0;
}

uint32_t AudioDriverWASAPI::engine_channels_for(uint32_t p_endpoint_channels) {
	switch (p_endpoint_channels) {
		case 2:
		case 4:
		case 6:
		case 8:
			return p_endpoint_channels;
		case 1:
		case 3:
		case 5:
		case 7:
			return p_endpoint_channels + 1;
		default:
			WARN_PRINT("WASAPI: Unsupported number of channels: " + itos(p_endpoint_channels));
			return 2;
	}
}

AudioDriverWASAPI::AudioDriverWASAPI(const WASAPIEndpointApi *p_api) :
		api(p_api) {
}

AudioDriverWASAPI::~AudioDriverWASAPI() {
	finish();
}

void AudioDriverWASAPI::finish_device(WASAPIDevice &p_device) {
	if (p_device.endpoint) {
		if (p_device.active.load()) {
			p_device.endpoint->stop();
			p_device.active.store(false);
		}
		memdelete(p_device.endpoint);
		p_device.endpoint = nullptr;
	}
}

Error AudioDriverWASAPI::audio_device_init(WASAPIDevice &p_device, bool p_input, bool p_reinit) {
	finish_device(p_device);
	WASAPIEndpoint *endpoint = api->open(p_device.device_name, p_input);
	if (!endpoint) {
		if (!p_reinit) {
			ERR_PRINT("WASAPI: no endpoint could be opened.");
		}
		return ERR_CANT_OPEN;
	}
	const WASAPIEndpoint::Format format = endpoint->get_mix_format();
	print_verbose("WASAPI: wFormatTag = " + itos(format.format_tag));
	print_verbose("WASAPI: nChannels = " + itos(format.channels));
	print_verbose("WASAPI: nSamplesPerSec = " + itos(format.sample_rate));
	print_verbose("WASAPI: wBitsPerSample = " + itos(format.bits_per_sample));
	if ((format.format_tag != 1 && format.format_tag != 3) || format.channels == 0 || format.bits_per_sample == 0) {
		memdelete(endpoint);
		ERR_PRINT("WASAPI: Format not supported");
		return ERR_CANT_OPEN;
	}
	p_device.format_tag = format.format_tag;
	p_device.bits_per_sample = format.bits_per_sample;
	p_device.channels = format.channels;
	p_device.frame_size = format.channels * (format.bits_per_sample / 8);
	if (endpoint->initialize(uint32_t(mix_rate)) != WASAPIEndpoint::RESULT_OK) {
		memdelete(endpoint);
		if (!p_reinit) {
			ERR_PRINT("WASAPI: Initialize failed.");
		} else {
			print_verbose("WASAPI: Initialize failed.");
		}
		return ERR_CANT_OPEN;
	}
	if (!p_input) {
		buffer_frames = int(endpoint->get_buffer_size());
		real_latency = endpoint->get_latency();
	}
	p_device.endpoint = endpoint;
	return OK;
}

Error AudioDriverWASAPI::init_output_device(bool p_reinit) {
	const Error err = audio_device_init(audio_output, false, p_reinit);
	if (err != OK) {
		finish_device(audio_output);
		return err;
	}
	channels = engine_channels_for(audio_output.channels);
	samples_in.resize(buffer_frames * int(channels));
	input_position = 0;
	input_size = 0;
	print_verbose("WASAPI: detected " + itos(audio_output.channels) + " channels");
	print_verbose("WASAPI: audio buffer frames: " + itos(buffer_frames) + " calculated latency: " + itos(mix_rate > 0 ? buffer_frames * 1000 / mix_rate : 0) + "ms");
	return OK;
}

Error AudioDriverWASAPI::init_input_device(bool p_reinit) {
	if (audio_input.active.load()) {
		return ERR_ALREADY_IN_USE;
	}
	const Error err = audio_device_init(audio_input, true, p_reinit);
	if (err != OK) {
		finish_device(audio_input);
		return err;
	}
	setup_input_buffer(int(audio_input.endpoint->get_buffer_size()));
	return OK;
}

Error AudioDriverWASAPI::init() {
	mix_rate = _get_configured_mix_rate();
	target_latency_ms = Engine::get_singleton() ? Engine::get_singleton()->get_audio_output_latency() : 15;
	exit_thread.store(false);
	const Error err = init_output_device();
	ERR_FAIL_COND_V_MSG(err != OK, err, "WASAPI: init_output_device error.");
	thread.start(&AudioDriverWASAPI::thread_func, this);
	return OK;
}

void AudioDriverWASAPI::start() {
	if (audio_output.endpoint) {
		if (audio_output.endpoint->start() != WASAPIEndpoint::RESULT_OK) {
			ERR_PRINT("WASAPI: Start failed");
		} else {
			audio_output.active.store(true);
		}
	}
}

void AudioDriverWASAPI::write_frames(const WASAPIDevice &p_device, uint32_t p_engine_channels, const int32_t *p_in, uint8_t *p_buffer, uint32_t p_frames) {
	const uint32_t m = p_device.channels;
	const uint32_t channels = p_engine_channels;
	const uint16_t tag = p_device.format_tag;
	const int bits = p_device.bits_per_sample;
	const int32_t *in = p_in;
	if (channels == m) {
		for (uint32_t i = 0; i < p_frames * m; i++) {
			write_sample(tag, bits, p_buffer, int(i), in[i]);
		}
	} else if (channels == m + 1) {
		// The endpoint's last channel gets the average of the engine's last two.
		for (uint32_t f = 0; f < p_frames; f++) {
			const int32_t *frame = in + f * channels;
			for (uint32_t c = 0; c + 1 < m; c++) {
				write_sample(tag, bits, p_buffer, int(f * m + c), frame[c]);
			}
			const int32_t mixed = int32_t((int64_t(frame[m - 1]) + int64_t(frame[m])) / 2);
			write_sample(tag, bits, p_buffer, int(f * m + m - 1), mixed);
		}
	} else {
		for (uint32_t f = 0; f < p_frames; f++) {
			for (uint32_t c = 0; c < m; c++) {
				write_sample(tag, bits, p_buffer, int(f * m + c), c < channels ? in[f * channels + c] : 0);
			}
		}
	}
}

bool AudioDriverWASAPI::process_pass(uint32_t &r_avail_frames, uint32_t &r_write_ofs) {
	if (r_avail_frames == 0) {
		lock();
		process_start_usec.store(OS::get_singleton()->get_ticks_usec());
		if (audio_output.active.load()) {
			audio_server_process(buffer_frames, samples_in.ptrw());
		} else {
			for (int i = 0; i < samples_in.size(); i++) {
				samples_in.write[i] = 0;
			}
		}
		r_avail_frames = uint32_t(buffer_frames);
		r_write_ofs = 0;
		process_time_usec.fetch_add(OS::get_singleton()->get_ticks_usec() - process_start_usec.load());
		unlock();
	}

	lock();
	process_start_usec.store(OS::get_singleton()->get_ticks_usec());
	uint32_t written_frames = 0;
	uint32_t read_frames = 0;

	if (r_avail_frames > 0 && audio_output.endpoint) {
		const uint32_t buffer_size = audio_output.endpoint->get_buffer_size();
		uint32_t padding = 0;
		const WASAPIEndpoint::Result pr = audio_output.endpoint->get_current_padding(padding);
		if (pr == WASAPIEndpoint::RESULT_OK) {
			const uint32_t room = buffer_size > padding ? buffer_size - padding : 0;
			const uint32_t to_write = MIN(r_avail_frames, room);
			if (to_write > 0) {
				WASAPIEndpoint::Result br = WASAPIEndpoint::RESULT_OK;
				uint8_t *buffer = audio_output.endpoint->get_buffer(to_write, br);
				if (br == WASAPIEndpoint::RESULT_OK && buffer) {
					write_frames(audio_output, channels, samples_in.ptr() + r_write_ofs, buffer, to_write);
					if (audio_output.endpoint->release_buffer(to_write) != WASAPIEndpoint::RESULT_OK) {
						ERR_PRINT("WASAPI: Release buffer error");
					}
					r_write_ofs += to_write * channels;
					r_avail_frames -= to_write;
					written_frames = to_write;
				} else if (br == WASAPIEndpoint::RESULT_DEVICE_INVALIDATED) {
					finish_device(audio_output);
					r_avail_frames = 0;
				} else {
					ERR_PRINT("WASAPI: Get buffer error");
					exit_thread.store(true);
				}
			}
		} else if (pr == WASAPIEndpoint::RESULT_DEVICE_INVALIDATED) {
			WARN_PRINT("WASAPI: Current output_device invalidated, closing output_device");
			finish_device(audio_output);
		} else {
			ERR_PRINT("WASAPI: GetCurrentPadding error");
		}
	}

	if (audio_output.device_name != audio_output.new_device) {
		audio_output.device_name = audio_output.new_device;
		finish_device(audio_output);
	}
	if (!audio_output.endpoint) {
		if (output_reopen_countdown < 1) {
			if (init_output_device(true) == OK) {
				start();
			} else {
				output_reopen_countdown = 1000;
			}
		} else {
			output_reopen_countdown--;
		}
		r_avail_frames = 0;
		r_write_ofs = 0;
	}

	if (audio_input.active.load() && audio_input.endpoint) {
		uint32_t packet = 0;
		WASAPIEndpoint::Result r = audio_input.endpoint->get_next_packet_size(packet);
		while (r == WASAPIEndpoint::RESULT_OK && packet > 0) {
			uint32_t frames = 0;
			bool silent = false;
			const uint8_t *data = audio_input.endpoint->get_capture_buffer(frames, silent, r);
			ERR_BREAK(r != WASAPIEndpoint::RESULT_OK);
			for (uint32_t j = 0; j < frames; j++) {
				int32_t l = 0;
				int32_t rr = 0;
				if (!silent) {
					if (audio_input.channels == 2) {
						l = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(j * 2));
						rr = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(j * 2 + 1));
					} else if (audio_input.channels == 1) {
						l = rr = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(j));
					} else {
						ERR_PRINT("WASAPI: unsupported channel count in microphone!");
					}
				}
				input_buffer_write(l);
				input_buffer_write(rr);
			}
			read_frames += frames;
			r = audio_input.endpoint->release_capture_buffer(frames);
			ERR_BREAK(r != WASAPIEndpoint::RESULT_OK);
			r = audio_input.endpoint->get_next_packet_size(packet);
		}
		if (audio_input.device_name != audio_input.new_device) {
			audio_input.device_name = audio_input.new_device;
			finish_device(audio_input);
		}
		if (!audio_input.endpoint) {
			if (input_reopen_countdown < 1) {
				if (init_input_device(true) == OK) {
					input_start();
				} else {
					input_reopen_countdown = 1000;
				}
			} else {
				input_reopen_countdown--;
			}
		}
	}

	process_time_usec.fetch_add(OS::get_singleton()->get_ticks_usec() - process_start_usec.load());
	unlock();

	if (written_frames == 0 && read_frames == 0) {
		OS::get_singleton()->delay_usec(1000);
	}
	return !exit_thread.load();
}

void AudioDriverWASAPI::thread_func(void *p_udata) {
	AudioDriverWASAPI *ad = static_cast<AudioDriverWASAPI *>(p_udata);
	uint32_t avail_frames = 0;
	uint32_t write_ofs = 0;
	while (!ad->exit_thread.load() && ad->process_pass(avail_frames, write_ofs)) {
	}
}

void AudioDriverWASAPI::finish() {
	exit_thread.store(true);
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	finish_device(audio_input);
	finish_device(audio_output);
}

PackedStringArray AudioDriverWASAPI::get_output_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	list.append_array(api->get_device_names(false));
	return list;
}

PackedStringArray AudioDriverWASAPI::get_input_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	list.append_array(api->get_device_names(true));
	return list;
}

String AudioDriverWASAPI::get_output_device() {
	MutexLock lock(mutex);
	return audio_output.device_name;
}

void AudioDriverWASAPI::set_output_device(const String &p_name) {
	MutexLock lock(mutex);
	audio_output.new_device = p_name;
}

String AudioDriverWASAPI::get_input_device() {
	MutexLock lock(mutex);
	return audio_input.device_name;
}

void AudioDriverWASAPI::set_input_device(const String &p_name) {
	MutexLock lock(mutex);
	audio_input.new_device = p_name;
}

Error AudioDriverWASAPI::input_start() {
	const Error err = init_input_device();
	ERR_FAIL_COND_V_MSG(err != OK, err, "WASAPI: init_input_device error");
	audio_input.endpoint->start();
	audio_input.active.store(true);
	return OK;
}

Error AudioDriverWASAPI::input_stop() {
	if (audio_input.active.load()) {
		audio_input.endpoint->stop();
		audio_input.active.store(false);
	}
	return OK;
}
