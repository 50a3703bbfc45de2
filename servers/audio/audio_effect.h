// The bus effect contract. An AudioEffect resource holds settings only and can
// sit in any number of bus slots; for each slot and channel pair the bus code
// makes one AudioEffectInstance, which holds all processing state and a
// reference to its effect (base).
//
// process() runs on the mixing thread with the driver lock held, always on a
// 512-frame block; source and destination never alias, the source is
// read-only and every destination frame must be written. An instance of an
// inactive channel runs only while process_silence() answers true.
//
// The base bodies run a script's or an extension's _instantiate, _process
// and _process_silence (on the mixing thread, as the native ones); a missing
// required one is reported once per process.
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "servers/audio/audio_frame.h"

VX_EXTENSION_PTR_NAME(AudioFrame, "AudioFrame")

class AudioEffectInstance : public RefCounted {
	VXCLASS(AudioEffectInstance, RefCounted);

protected:
	VXVIRTUAL_REQUIRED(void, _process, VXExtensionConstPtr<void>, VXExtensionMutablePtr<AudioFrame>, int32_t)
	VXVIRTUAL_CONST(bool, _process_silence)

	static void _bind_methods();

public:
	virtual void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);
	virtual bool process_silence() const;
};

class AudioEffect : public Resource {
	VXCLASS(AudioEffect, Resource);

protected:
	VXVIRTUAL_REQUIRED(Ref<AudioEffectInstance>, _instantiate)

	static void _bind_methods();

public:
	// Null when the effect makes no instance; the slot is then skipped on that
	// channel.
	virtual Ref<AudioEffectInstance> instantiate();
};
