#include "servers/audio/audio_effect.h"

#include "core/object/class_db.h"

void AudioEffectInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	_vxvirtual__process_call(VXExtensionConstPtr<void>(p_src_frames), VXExtensionMutablePtr<AudioFrame>(p_dst_frames), p_frame_count);
}

bool AudioEffectInstance::process_silence() const {
	bool ret = false;
	_vxvirtual__process_silence_call(ret);
	return ret;
}

void AudioEffectInstance::_bind_methods() {
	VXVIRTUAL_BIND(_process, "src_buffer", "dst_buffer", "frame_count");
	VXVIRTUAL_BIND(_process_silence);
}

Ref<AudioEffectInstance> AudioEffect::instantiate() {
	Ref<AudioEffectInstance> ret;
	_vxvirtual__instantiate_call(ret);
	return ret;
}

void AudioEffect::_bind_methods() {
	VXVIRTUAL_BIND(_instantiate);
}
