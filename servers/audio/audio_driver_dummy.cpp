#include "servers/audio/audio_driver_dummy.h"

#include "core/os/memory.h"
#include "core/os/os.h"

AudioDriverDummy *AudioDriverDummy::singleton = nullptr;

AudioDriverDummy::AudioDriverDummy() {
	singleton = this;
}

AudioDriverDummy::~AudioDriverDummy() {
	if (output_buffer) {
		memdelete_arr(output_buffer);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error AudioDriverDummy::init() {
	active.store(false);
	quit_requested.store(false);
	if (output_buffer) {
		memdelete_arr(output_buffer);
		output_buffer = nullptr;
	}
	if (mix_rate == -1) {
		mix_rate = _get_configured_mix_rate();
	}
	channels = get_channels();
	output_buffer = memnew_arr(int32_t, buffer_frames * channels);
	if (use_threads) {
		mix_thread.start(AudioDriverDummy::thread_func, this);
	}
	return OK;
}

void AudioDriverDummy::start() {
	active.store(true);
}

void AudioDriverDummy::thread_func(void *p_udata) {
	AudioDriverDummy *ad = static_cast<AudioDriverDummy *>(p_udata);
	const uint64_t usdelay = uint64_t((float(ad->buffer_frames) / float(ad->mix_rate)) * 1000000.0f);
	while (!ad->quit_requested.load()) {
		if (ad->active.load()) {
			ad->lock();
			ad->process_start_usec.store(OS::get_singleton()->get_ticks_usec());
			ad->audio_server_process(ad->buffer_frames, ad->output_buffer);
			ad->process_time_usec.fetch_add(OS::get_singleton()->get_ticks_usec() - ad->process_start_usec.load());
			ad->unlock();
		}
		OS::get_singleton()->delay_usec(uint32_t(usdelay));
	}
}

void AudioDriverDummy::_resize_output_buffer() {
	lock();
	channels = get_channels();
	if (output_buffer) {
		memdelete_arr(output_buffer);
	}
	output_buffer = memnew_arr(int32_t, buffer_frames * channels);
	unlock();
}

void AudioDriverDummy::set_speaker_mode(SpeakerMode p_mode) {
	speaker_mode = p_mode;
	if (output_buffer && channels != get_channels()) {
		_resize_output_buffer();
	}
}

void AudioDriverDummy::mix_audio(int p_frames, int32_t *p_buffer) {
	ERR_FAIL_COND(!active.load());
	ERR_FAIL_COND(use_threads == true);
	int todo = p_frames;
	while (todo > 0) {
		const int n = MIN(int(buffer_frames), todo);
		lock();
		audio_server_process(n, output_buffer);
		unlock();
		memcpy(p_buffer, output_buffer, sizeof(int32_t) * n * channels);
		p_buffer += n * channels;
		todo -= n;
	}
}

void AudioDriverDummy::finish() {
	if (use_threads) {
		quit_requested.store(true);
		if (mix_thread.is_started()) {
			mix_thread.wait_to_finish();
		}
	}
	active.store(false);
	if (output_buffer) {
		memdelete_arr(output_buffer);
		output_buffer = nullptr;
	}
}
