// The bus effect contract. An AudioEffect resource holds settings only and can
// sit in any number of bus slots; for each slot and channel pair the bus code
// makes one AudioEffectInstance, which holds all processing state and a
// reference to its effect (base).
//
// process() runs on the mixing thread with the driver lock held, always on a
// 512-frame block; source and destination never alias, the source is
// read-only and every destination frame must be written. An instance of an
// inactive channel runs only while process_silence() answers true.
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "servers/audio/audio_frame.h"

class AudioEffectInstance : public RefCounted {
	VXCLASS(AudioEffectInstance, RefCounted);

public:
	virtual void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {}
	virtual bool process_silence() const { return false; }
};

class AudioEffect : public Resource {
	VXCLASS(AudioEffect, Resource);

public:
	// Null when the effect makes no instance; the slot is then skipped on that
	// channel.
	virtual Ref<AudioEffectInstance> instantiate() { return Ref<AudioEffectInstance>(); }
};
