// A started audio server on the dummy driver in manual mode: nothing mixes
// unless a test calls mix(), so every output sample is deterministic.
#pragma once

#include "core/config/project_settings.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Plays p_length frames given by a function of the frame index, then ends.
class FunctionPlayback : public AudioStreamPlayback {
	VXCLASS(FunctionPlayback, AudioStreamPlayback);

public:
	std::function<AudioFrame(int64_t)> frame_at;
	int64_t length = INT64_MAX;
	int64_t position = 0;
	bool playing = false;
	int stop_calls = 0;

	void start(double) override {
		playing = true;
		position = 0;
	}
	void stop() override {
		stop_calls++;
		playing = false;
	}
	bool is_playing() const override { return playing; }
	int mix(AudioFrame *p_buffer, float, int p_frames) override {
		int i = 0;
		for (; i < p_frames && position < length; i++, position++) {
			p_buffer[i] = frame_at(position);
		}
		if (i < p_frames) {
			playing = false;
		}
		return i;
	}
};

// A platform driver with no device: the test sets its start-up result and
// feeds its capture ring.
class FakeAudioDriver : public AudioDriver {
	Mutex mutex;

public:
	const char *name = "Fake";
	bool init_ok = true;
	int init_calls = 0;
	int input_starts = 0;
	int input_stops = 0;

	const char *get_name() const override { return name; }
	Error init() override {
		init_calls++;
		return init_ok ? OK : FAILED;
	}
	void start() override {}
	int get_mix_rate() const override { return 44100; }
	SpeakerMode get_speaker_mode() const override { return SPEAKER_MODE_STEREO; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override {}
	Error input_start() override {
		input_starts++;
		return OK;
	}
	Error input_stop() override {
		input_stops++;
		return OK;
	}

	using AudioDriver::input_buffer_write;
	using AudioDriver::setup_input_buffer;
	void feed(int p_period, std::initializer_list<int32_t> p_samples) {
		setup_input_buffer(p_period);
		for (int32_t s : p_samples) {
			input_buffer_write(s);
		}
	}
};

class AudioServerTest : public testing::Test {
protected:
	ProjectSettings *ps = nullptr;
	AudioDriverDummy *dummy = nullptr;
	AudioServer *server = nullptr;

	void SetUp() override {
		ps = memnew(ProjectSettings);
		AudioDriverManager::reset();
		dummy = AudioDriverDummy::get_dummy_instance();
		dummy->set_use_threads(false);
		dummy->set_mix_rate(44100);
		dummy->set_speaker_mode(AudioDriver::SPEAKER_MODE_STEREO);
		AudioDriverManager::initialize(-1);
		server = memnew(AudioServer);
		server->init();
	}

	void TearDown() override {
		server->finish();
		memdelete(server);
		AudioDriver::set_singleton(nullptr);
		memdelete(ps);
	}

	// p_frames stereo frames of Master as the driver receives them.
	std::vector<int32_t> mix(int p_frames) {
		std::vector<int32_t> out(size_t(p_frames) * dummy->get_channels(), 0x7f7f7f7f);
		dummy->mix_audio(p_frames, out.data());
		return out;
	}

	Ref<FunctionPlayback> play(std::function<AudioFrame(int64_t)> p_fn, const StringName &p_bus = "Master", float p_gain = 1.0f, int64_t p_length = INT64_MAX) {
		Ref<FunctionPlayback> pb;
		pb.instantiate();
		pb->frame_at = std::move(p_fn);
		pb->length = p_length;
		Vector<AudioFrame> gains;
		for (int i = 0; i < AudioServer::MAX_CHANNELS_PER_BUS; i++) {
			gains.push_back(AudioFrame(p_gain, p_gain));
		}
		server->start_playback_stream(pb, p_bus, gains);
		return pb;
	}

	static int32_t to_output(float p_x) {
		return int32_t(p_x * 1048575.0f) * 2048;
	}
};
