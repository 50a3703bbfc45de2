#include "servers/audio/audio_driver.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

AudioDriver *AudioDriver::singleton = nullptr;

void AudioDriver::audio_server_process(int p_frames, int32_t *p_buffer, bool p_update_mix_time) {
	if (p_update_mix_time) {
		record_mix_time(p_frames);
	}
	if (AudioServer::get_singleton()) {
		AudioServer::get_singleton()->_driver_process(p_frames, p_buffer);
	}
}

void AudioDriver::record_mix_time(int p_frames) {
	last_mix_frames = p_frames;
	if (OS::get_singleton()) {
		last_mix_time_usec = OS::get_singleton()->get_ticks_usec();
	}
}

double AudioDriver::get_time_since_last_mix() {
	lock();
	const uint64_t last = last_mix_time_usec;
	unlock();
	return (OS::get_singleton()->get_ticks_usec() - last) / 1000000.0;
}

double AudioDriver::get_time_to_next_mix() {
	lock();
	const uint64_t last = last_mix_time_usec;
	const uint64_t frames = last_mix_frames;
	unlock();
	const double since = (OS::get_singleton()->get_ticks_usec() - last) / 1000000.0;
	return double(frames) / get_mix_rate() - since;
}

int AudioDriver::get_total_channels_by_speaker_mode(SpeakerMode p_mode) {
	switch (p_mode) {
		case SPEAKER_MODE_STEREO:
			return 2;
		case SPEAKER_SURROUND_31:
			return 4;
		case SPEAKER_SURROUND_51:
			return 6;
		case SPEAKER_SURROUND_71:
			return 8;
	}
	ERR_FAIL_V(2);
}

AudioDriver::SpeakerMode AudioDriver::get_speaker_mode_for_channels(int p_channels) {
	switch (p_channels) {
		case 4:
			return SPEAKER_SURROUND_31;
		case 6:
			return SPEAKER_SURROUND_51;
		case 8:
			return SPEAKER_SURROUND_71;
	}
	return SPEAKER_MODE_STEREO;
}

int AudioDriver::_get_configured_mix_rate() {
	const String setting = "audio/driver/mix_rate";
	const int rate = int(GLOBAL_GET(setting));
	if (rate < 1) {
		WARN_PRINT(vformat("Invalid mix rate of %d, consider reassigning setting '%s'. \nDefaulting mix rate to value %d.", rate, setting, 44100));
		return 44100;
	}
	return rate;
}

void AudioDriver::setup_input_buffer(int p_period_frames) {
	input_buffer.resize(p_period_frames * 8);
	input_position = 0;
	input_size = 0;
}

void AudioDriver::input_buffer_write(int32_t p_sample) {
	if (uint32_t(input_position) < uint32_t(input_buffer.size())) {
		input_buffer.write[input_position++] = p_sample;
		if (int(input_position) >= input_buffer.size()) {
			input_position = 0;
		}
		if (int(input_size) < input_buffer.size()) {
			input_size++;
		}
	} else {
		WARN_PRINT("input_buffer_write: Invalid input_position=" + itos(input_position) + " input_buffer.size()=" + itos(input_buffer.size()));
	}
}

// A warning that also asks the editor to show it.
#define AUDIO_WARN_EDITOR(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERROR_TYPE_WARNING)

void AudioDriver::start_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	if (p_playback.is_null()) {
		AUDIO_WARN_EDITOR("Trying to play a null sample playback from a driver that don't support sample playback.");
	} else if (p_playback->stream.is_valid()) {
		AUDIO_WARN_EDITOR(vformat("Trying to play stream (%s) as a sample (%s), but the driver doesn't support sample playback.", itos(int64_t(p_playback->get_instance_id())), itos(int64_t(p_playback->stream->get_instance_id()))));
	} else {
		AUDIO_WARN_EDITOR(vformat("Trying to play stream (%s) as a null sample, but the driver doesn't support sample playback.", itos(int64_t(p_playback->get_instance_id()))));
	}
}

PackedStringArray AudioDriver::get_output_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

PackedStringArray AudioDriver::get_input_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

// --- Registry ---------------------------------------------------------------

namespace {
AudioDriverDummy dummy_driver;
} // namespace

AudioDriver *AudioDriverManager::drivers[MAX_DRIVERS] = { &dummy_driver };
int AudioDriverManager::driver_count = 1;

void AudioDriverManager::add_driver(AudioDriver *p_driver) {
	ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
	drivers[driver_count - 1] = p_driver;
	drivers[driver_count] = &dummy_driver;
	driver_count++;
}

AudioDriver *AudioDriverManager::get_driver(int p_driver) {
	ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
	return drivers[p_driver];
}

void AudioDriverManager::reset() {
	for (int i = 0; i < MAX_DRIVERS; i++) {
		drivers[i] = nullptr;
	}
	drivers[0] = &dummy_driver;
	driver_count = 1;
}

void AudioDriverManager::initialize(int p_driver_index) {
	GLOBAL_DEF_RST("audio/driver/enable_input", false);
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/driver/mix_rate", PROPERTY_HINT_RANGE, "11025,192000,1,or_greater,suffix:Hz"), 44100);
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/driver/mix_rate.web", PROPERTY_HINT_RANGE, "0,192000,1,or_greater,suffix:Hz"), 0);

	int failed_driver = -1;
	if (p_driver_index >= 0 && p_driver_index < driver_count) {
		if (drivers[p_driver_index]->init() == OK) {
			drivers[p_driver_index]->set_singleton(drivers[p_driver_index]);
			return;
		}
		failed_driver = p_driver_index;
	}

	for (int i = 0; i < driver_count; i++) {
		if (i == failed_driver) {
			continue;
		}
		if (drivers[i]->init() == OK) {
			AudioDriver::set_singleton(drivers[i]);
			break;
		}
	}

	// Every driver failing leaves none current; the server then refuses to
	// forward rather than reach through a null driver.
	if (driver_count > 1 && AudioDriver::get_singleton() && String(AudioDriver::get_singleton()->get_name()) == "Dummy") {
		WARN_PRINT("All audio drivers failed, falling back to the dummy driver.");
	}
}
