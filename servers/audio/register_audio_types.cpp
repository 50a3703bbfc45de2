#include "servers/audio/register_audio_types.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream_randomizer.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "servers/audio/effects/audio_effect_capture.h"
#include "servers/audio/effects/audio_effect_chorus.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "servers/audio/effects/audio_effect_delay.h"
#include "servers/audio/effects/audio_effect_distortion.h"
#include "servers/audio/effects/audio_effect_eq.h"
#include "servers/audio/effects/audio_effect_filter.h"
#include "servers/audio/effects/audio_effect_limiter.h"
#include "servers/audio/effects/audio_effect_panner.h"
#include "servers/audio/effects/audio_effect_phaser.h"
#include "servers/audio/effects/audio_effect_pitch_shift.h"
#include "servers/audio/effects/audio_effect_record.h"
#include "servers/audio/effects/audio_effect_reverb.h"
#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"
#include "servers/audio/effects/audio_effect_stereo_enhance.h"
#include "servers/audio/effects/audio_stream_generator.h"

void register_audio_server_types() {
	ClassDB::register_abstract_class<AudioServer>();
	ClassDB::register_class<AudioBusLayout>();

	ClassDB::register_class<AudioStream>();
	ClassDB::register_class<AudioStreamPlayback>();
	ClassDB::register_class<AudioStreamPlaybackResampled>();
	ClassDB::register_class<AudioStreamMicrophone>();
	ClassDB::register_class<AudioStreamPlaybackMicrophone>();
	ClassDB::register_class<AudioStreamGenerator>();
	ClassDB::register_class<AudioStreamGeneratorPlayback>();
	ClassDB::register_class<AudioStreamRandomizer>();
	ClassDB::register_class<AudioStreamPlaybackRandomizer>();
	ClassDB::register_class<AudioSample>();
	ClassDB::register_class<AudioSamplePlayback>();

	ClassDB::register_class<AudioEffect>();
	ClassDB::register_class<AudioEffectInstance>();
	ClassDB::register_class<AudioEffectAmplify>();
	ClassDB::register_class<AudioEffectAmplifyInstance>();
	ClassDB::register_class<AudioEffectCapture>();
	ClassDB::register_class<AudioEffectCaptureInstance>();
	ClassDB::register_class<AudioEffectChorus>();
	ClassDB::register_class<AudioEffectChorusInstance>();
	ClassDB::register_class<AudioEffectCompressor>();
	ClassDB::register_class<AudioEffectCompressorInstance>();
	ClassDB::register_class<AudioEffectDelay>();
	ClassDB::register_class<AudioEffectDelayInstance>();
	ClassDB::register_class<AudioEffectDistortion>();
	ClassDB::register_class<AudioEffectDistortionInstance>();
	ClassDB::register_class<AudioEffectEQ>();
	ClassDB::register_class<AudioEffectEQ6>();
	ClassDB::register_class<AudioEffectEQ10>();
	ClassDB::register_class<AudioEffectEQ21>();
	ClassDB::register_class<AudioEffectEQInstance>();
	ClassDB::register_class<AudioEffectFilter>();
	ClassDB::register_class<AudioEffectLowPassFilter>();
	ClassDB::register_class<AudioEffectHighPassFilter>();
	ClassDB::register_class<AudioEffectBandPassFilter>();
	ClassDB::register_class<AudioEffectNotchFilter>();
	ClassDB::register_class<AudioEffectBandLimitFilter>();
	ClassDB::register_class<AudioEffectLowShelfFilter>();
	ClassDB::register_class<AudioEffectHighShelfFilter>();
	ClassDB::register_class<AudioEffectFilterInstance>();
	ClassDB::register_class<AudioEffectLimiter>();
	ClassDB::register_class<AudioEffectLimiterInstance>();
	ClassDB::register_class<AudioEffectHardLimiter>();
	ClassDB::register_class<AudioEffectHardLimiterInstance>();
	ClassDB::register_class<AudioEffectPanner>();
	ClassDB::register_class<AudioEffectPannerInstance>();
	ClassDB::register_class<AudioEffectPhaser>();
	ClassDB::register_class<AudioEffectPhaserInstance>();
	ClassDB::register_class<AudioEffectPitchShift>();
	ClassDB::register_class<AudioEffectPitchShiftInstance>();
	ClassDB::register_class<AudioEffectRecord>();
	ClassDB::register_class<AudioEffectRecordInstance>();
	ClassDB::register_class<AudioEffectReverb>();
	ClassDB::register_class<AudioEffectReverbInstance>();
	ClassDB::register_class<AudioEffectSpectrumAnalyzer>();
	ClassDB::register_class<AudioEffectSpectrumAnalyzerInstance>();
	ClassDB::register_class<AudioEffectStereoEnhance>();
	ClassDB::register_class<AudioEffectStereoEnhanceInstance>();
}
