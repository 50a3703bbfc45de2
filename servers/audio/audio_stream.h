// Sound sources. An AudioStream is a shareable resource; each play of it is an
// AudioStreamPlayback, which the mixer asks for blocks of frames on the mixing
// thread (mix) while the main thread starts, seeks and stops it.
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_frame.h"

class AudioSamplePlayback;

class AudioStreamPlayback : public RefCounted {
	VXCLASS(AudioStreamPlayback, RefCounted);

protected:
	VXVIRTUAL_REQUIRED(void, _start, double)
	VXVIRTUAL_REQUIRED(void, _stop)
	VXVIRTUAL_REQUIRED_CONST(bool, _is_playing)
	VXVIRTUAL_CONST(int32_t, _get_loop_count)
	VXVIRTUAL_REQUIRED_CONST(double, _get_playback_position)
	VXVIRTUAL(void, _seek, double)
	VXVIRTUAL_REQUIRED(int32_t, _mix, VXExtensionMutablePtr<AudioFrame>, float, int32_t)
	VXVIRTUAL(void, _tag_used_streams)
	VXVIRTUAL(void, _set_parameter, const StringName &, const Variant &)
	VXVIRTUAL_CONST(Variant, _get_parameter, const StringName &)

	static void _bind_methods();

public:
	// The base bodies run a script's or an extension's override, if any.
	virtual void start(double p_from_pos = 0.0);
	virtual void stop();
	virtual bool is_playing() const;
	virtual int get_loop_count() const;
	virtual double get_playback_position() const;
	virtual void seek(double p_time);
	// Writes up to p_frames frames into p_buffer at p_rate_scale × the
	// source's speed and returns how many it wrote; fewer than asked means
	// the stream ended. Runs on the mixing thread.
	virtual int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames);
	virtual void tag_used_streams();
	virtual void set_parameter(const StringName &p_name, const Variant &p_value);
	virtual Variant get_parameter(const StringName &p_name) const;
	// mix() into a new array of the frames it reports valid.
	PackedVector2Array mix_audio(float p_rate_scale, int p_frames);
	// True when the driver plays this playback itself; the mixer skips it. The
	// base ignores the flag and the record; playbacks that support samples
	// keep them.
	virtual void set_played_as_sample(bool p_enable) {}
	virtual bool is_played_as_sample() const { return false; }
	virtual Ref<AudioSamplePlayback> get_sample_playback() const;
	virtual void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {}
};

class AudioStream;

// A whole sound as handed to a driver that plays samples itself.
class AudioSample : public RefCounted {
	VXCLASS(AudioSample, RefCounted);

public:
	Ref<AudioStream> stream;
	Vector<AudioFrame> frame_data;
	int channel_count = 1;
	int rate_hz = 44100;
	int loop_kind = 0;
	int loop_start_frame = 0;
	int loop_end_frame = 0;
};

// One sound handed to the driver's sample player. Linked both ways with the
// stream playback that stands for it; stopping it unlinks them.
class AudioSamplePlayback : public RefCounted {
	VXCLASS(AudioSamplePlayback, RefCounted);

public:
	Ref<AudioStream> stream;
	Ref<AudioStreamPlayback> source_playback;
	float start_offset = 0.0f;
	float pitch_scale = 1.0f;
	Vector<AudioFrame> channel_gains;
	StringName bus;
};

class AudioStream : public Resource {
	VXCLASS(AudioStream, Resource);

protected:
	VXVIRTUAL_REQUIRED_CONST(Ref<AudioStreamPlayback>, _instantiate_playback)
	VXVIRTUAL_CONST(String, _get_stream_name)
	VXVIRTUAL_CONST(double, _get_length)
	VXVIRTUAL_CONST(bool, _is_monophonic)
	VXVIRTUAL_CONST(double, _get_bpm)
	VXVIRTUAL_CONST(int32_t, _get_beat_count)
	VXVIRTUAL_CONST(Dictionary, _get_tags)
	VXVIRTUAL_CONST(VXTypedArray<Dictionary>, _get_parameter_list)
	VXVIRTUAL_CONST(bool, _has_loop)
	VXVIRTUAL_CONST(int32_t, _get_bar_beats)

	static void _bind_methods();

public:
	// A setting a playback of this stream takes through set_parameter.
	struct Parameter {
		PropertyInfo property;
		Variant default_value;
	};

	enum {
		MAX_TAGGED_OFFSETS = 8,
	};

private:
	// Written by the mixing thread while tagging is on; readers may see a
	// step in progress.
	uint64_t tagged_frame = 0;
	uint64_t tagged_offset_count = 0;
	float tagged_offsets[MAX_TAGGED_OFFSETS] = {};

public:
	// Records that a playback used this stream at p_offset seconds during the
	// current mix step; at most eight offsets per step.
	void tag_used(float p_offset);
	uint64_t get_tagged_frame() const { return tagged_frame; }
	uint64_t get_tagged_frame_count() const { return tagged_offset_count; }
	// 0, with an index error, outside 0..7.
	float get_tagged_frame_offset(int p_index) const;

	virtual Ref<AudioStreamPlayback> instantiate_playback();
	virtual String get_stream_name() const;
	virtual double get_bpm() const;
	virtual bool has_loop() const;
	virtual int get_bar_beats() const;
	virtual int get_beat_count() const;
	virtual Dictionary get_tags() const;
	virtual double get_length() const;
	virtual bool is_monophonic() const;
	// Appends the parameters a script or extension lists; entries without a
	// default value are skipped with an error.
	virtual void get_parameter_list(List<Parameter> *r_parameters) const;
	virtual bool can_be_sampled() const { return false; }
	// Null, with an error, for a stream that cannot be sampled.
	virtual Ref<AudioSample> generate_sample() const;
	// True for streams made of other streams.
	virtual bool is_meta_stream() const { return false; }
};

// A playback whose source runs at a rate of its own: the derived class
// delivers blocks of 128 source frames (_mix_internal) at
// get_stream_sampling_rate(), and mix() turns them into output frames by
// Catmull-Rom interpolation at a 16.16 fixed-point read position. The output
// runs two source frames behind the newest frame read.
class AudioStreamPlaybackResampled : public AudioStreamPlayback {
	VXCLASS(AudioStreamPlaybackResampled, AudioStreamPlayback);

public:
	enum {
		RESAMPLE_BLOCK_FRAMES = 128,
		RESAMPLE_HISTORY_FRAMES = 4,
		RESAMPLE_FRACTION_BITS = 16,
	};

private:
	AudioFrame resample_buffer[RESAMPLE_BLOCK_FRAMES + RESAMPLE_HISTORY_FRAMES];
	uint32_t resample_valid_frames = 0xFFFFFFFF;
	uint64_t resample_position = 0;

protected:
	VXVIRTUAL_REQUIRED(int32_t, _mix_resampled, VXExtensionMutablePtr<AudioFrame>, int32_t)
	VXVIRTUAL_REQUIRED_CONST(float, _get_stream_sampling_rate)

	static void _bind_methods();

	// Up to p_frames source frames into p_buffer; fewer means the source ended.
	virtual int _mix_internal(AudioFrame *p_buffer, int p_frames);
	virtual float get_stream_sampling_rate();

public:
	// Zeroes the history, pre-fills the first block and rewinds.
	void begin_resample();
	// Writes all p_frames frames; returns how many are valid, or -1 for a
	// negative count.
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override;
};

// Plays what the current driver captures: starting a playback turns capture on
// in the server, and capture goes off again when the last capturing
// microphone playback stops.
class AudioStreamMicrophone : public AudioStream {
	VXCLASS(AudioStreamMicrophone, AudioStream);

public:
	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override { return "Microphone"; }
	double get_length() const override { return 0.0; }
	bool is_monophonic() const override { return true; }
};

class AudioStreamPlaybackMicrophone : public AudioStreamPlaybackResampled {
	VXCLASS(AudioStreamPlaybackMicrophone, AudioStreamPlaybackResampled);
	friend class AudioStreamMicrophone;

	// Capturing microphone playbacks in the process; the server's capture
	// switch is shared by all of them.
	static std::atomic<int> capturing_count;

	bool capturing = false;
	uint32_t input_ofs = 0;
	Ref<AudioStreamMicrophone> microphone;

protected:
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override;
	float get_stream_sampling_rate() override;

public:
	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override { return capturing; }
	int get_loop_count() const override { return 0; }
	double get_playback_position() const override { return 0.0; }
	void seek(double p_time) override {}
	void tag_used_streams() override { microphone->tag_used(0); }

	~AudioStreamPlaybackMicrophone() override;
};
