// A stream fed at run time: a producer pushes stereo frames into the
// playback's ring and the mixer pulls them at the generator's target rate.
// When the producer falls behind the playback plays silence and counts a skip.
//
// The ring is single-producer (push_*) single-consumer (the mixing thread)
// without a lock: each side moves only its own position, with release
// ordering after copying. clear_buffer moves both and is refused while
// playing. A playback keeps its stream alive.
#pragma once

#include "servers/audio/audio_stream.h"

#include "core/math/vector2.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

#include <atomic>

class AudioStreamGenerator : public AudioStream {
	VXCLASS(AudioStreamGenerator, AudioStream);

public:
	enum AudioStreamGeneratorMixRate {
		MIX_RATE_OUTPUT,
		MIX_RATE_INPUT,
		MIX_RATE_CUSTOM,
		MIX_RATE_MAX,
	};

private:
	AudioStreamGeneratorMixRate mix_rate_mode = MIX_RATE_CUSTOM;
	float mix_rate = 44100.0f;
	float buffer_length = 0.5f;

public:
	void set_mix_rate(float p_hz) { mix_rate = p_hz; }
	float get_mix_rate() const { return mix_rate; }
	void set_mix_rate_mode(AudioStreamGeneratorMixRate p_mix_rate_mode);
	AudioStreamGeneratorMixRate get_mix_rate_mode() const { return mix_rate_mode; }
	void set_buffer_length(float p_seconds) { buffer_length = p_seconds; }
	float get_buffer_length() const { return buffer_length; }
	// The rate playbacks produce at, read anew on every pull.
	float get_target_rate() const;

	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override { return "UserFeed"; }
	double get_length() const override { return 0.0; }
	bool is_monophonic() const override { return true; }

protected:
	static void _bind_methods();
};

class AudioStreamGeneratorPlayback : public AudioStreamPlaybackResampled {
	VXCLASS(AudioStreamGeneratorPlayback, AudioStreamPlaybackResampled);
	friend class AudioStreamGenerator;

	Vector<AudioFrame> ring;
	uint32_t mask = 0;
	std::atomic<uint32_t> read_pos { 0 };
	std::atomic<uint32_t> write_pos { 0 };
	std::atomic<int> skips { 0 };
	std::atomic<bool> active { false };
	float mixed = 0.0f;
	Ref<AudioStreamGenerator> generator;

	uint32_t _space_left() const;
	uint32_t _data_left() const;

protected:
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override;
	float get_stream_sampling_rate() override;

public:
	bool push_frame(const Vector2 &p_frame);
	bool can_push_buffer(int p_frames) const;
	// All or nothing: false, storing none, when they do not all fit.
	bool push_buffer(const PackedVector2Array &p_frames);
	// Frames that can still be pushed.
	int get_frames_available() const;
	int get_skips() const { return skips.load(); }
	// Refused while playing.
	void clear_buffer();

	void start(double p_from_pos = 0.0) override;
	void stop() override { active.store(false); }
	bool is_playing() const override { return active.load(); }
	int get_loop_count() const override { return 0; }
	double get_playback_position() const override { return mixed; }
	void seek(double p_time) override {}
	void tag_used_streams() override { generator->tag_used(0); }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(AudioStreamGenerator::AudioStreamGeneratorMixRate)
