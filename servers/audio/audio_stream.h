// Sound sources. An AudioStream is a shareable resource; each play of it is an
// AudioStreamPlayback, which the mixer asks for blocks of frames on the mixing
// thread (mix) while the main thread starts, seeks and stops it.
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "servers/audio/audio_frame.h"

class AudioStreamPlayback : public RefCounted {
	VXCLASS(AudioStreamPlayback, RefCounted);

public:
	virtual void start(double p_from_pos = 0.0) {}
	virtual void stop() {}
	virtual bool is_playing() const { return false; }
	virtual int get_loop_count() const { return 0; }
	virtual double get_playback_position() const { return 0.0; }
	virtual void seek(double p_time) {}
	// Writes up to p_frames frames into p_buffer at p_rate_scale × the
	// source's speed and returns how many it wrote; fewer than asked means
	// the stream ended. Runs on the mixing thread.
	virtual int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) { return 0; }
	virtual void tag_used_streams() {}
	// True when the driver plays this playback itself; the mixer skips it.
	virtual bool is_played_as_sample() const { return false; }
};

class AudioStream : public Resource {
	VXCLASS(AudioStream, Resource);

public:
	virtual Ref<AudioStreamPlayback> instantiate_playback() { return Ref<AudioStreamPlayback>(); }
	virtual double get_length() const { return 0.0; }
	virtual bool is_monophonic() const { return false; }
};
