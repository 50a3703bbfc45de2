// Biquad filter bus effects: each channel runs through one to four cascaded
// sections of one design. The subclasses only choose the design. Settings
// take effect at the next block without a ramp; a slope outside the four
// known values is held to the nearest one.
#pragma once

#include "core/variant/type_info.h"
#include "servers/audio/audio_biquad_filter.h"
#include "servers/audio/audio_effect.h"

class AudioEffectFilter;

class AudioEffectFilterInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectFilterInstance, AudioEffectInstance);
	friend class AudioEffectFilter;

	Ref<AudioEffectFilter> base;
	AudioBiquadFilter filter;
	AudioBiquadFilter::Processor processors[2][4];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	AudioEffectFilterInstance();
};

class AudioEffectFilter : public AudioEffect {
	VXCLASS(AudioEffectFilter, AudioEffect);
	friend class AudioEffectFilterInstance;

public:
	// A fixed underlying type: a slope read from a file may hold any integer,
	// and the effect clamps it where it is used.
	enum FilterDB : int32_t {
		FILTER_6DB,
		FILTER_12DB,
		FILTER_18DB,
		FILTER_24DB,
	};

private:
	AudioBiquadFilter::Mode mode;
	float cutoff = 2000.0f;
	float resonance = 0.5f;
	float gain = 1.0f;
	FilterDB db = FILTER_6DB;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_cutoff(float p_freq) { cutoff = p_freq; }
	float get_cutoff() const { return cutoff; }
	void set_resonance(float p_amount) { resonance = p_amount; }
	float get_resonance() const { return resonance; }
	void set_gain(float p_amount) { gain = p_amount; }
	float get_gain() const { return gain; }
	void set_db(FilterDB p_amount) { db = p_amount; }
	FilterDB get_db() const { return db; }

	explicit AudioEffectFilter(AudioBiquadFilter::Mode p_mode = AudioBiquadFilter::MODE_LOWPASS) :
			mode(p_mode) {}

protected:
	static void _bind_methods();
};

#define AUDIO_FILTER_EFFECT(m_class, m_mode)     \
	class m_class : public AudioEffectFilter {   \
		VXCLASS(m_class, AudioEffectFilter);     \
                                                 \
	public:                                      \
		m_class() :                              \
				AudioEffectFilter(m_mode) {}     \
	};

AUDIO_FILTER_EFFECT(AudioEffectLowPassFilter, AudioBiquadFilter::MODE_LOWPASS)
AUDIO_FILTER_EFFECT(AudioEffectHighPassFilter, AudioBiquadFilter::MODE_HIGHPASS)
AUDIO_FILTER_EFFECT(AudioEffectBandPassFilter, AudioBiquadFilter::MODE_BANDPASS)
AUDIO_FILTER_EFFECT(AudioEffectNotchFilter, AudioBiquadFilter::MODE_NOTCH)
AUDIO_FILTER_EFFECT(AudioEffectBandLimitFilter, AudioBiquadFilter::MODE_BANDLIMIT)
AUDIO_FILTER_EFFECT(AudioEffectLowShelfFilter, AudioBiquadFilter::MODE_LOWSHELF)
AUDIO_FILTER_EFFECT(AudioEffectHighShelfFilter, AudioBiquadFilter::MODE_HIGHSHELF)

#undef AUDIO_FILTER_EFFECT

VARIANT_ENUM_CAST(AudioEffectFilter::FilterDB)
