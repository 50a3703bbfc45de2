// Graphic equalizers: the signal runs in parallel through one band-pass
// resonator per band and the output is the sum of the band outputs, each
// scaled by its gain. Each band's gain is a property "band_db/<Hz>_hz". The
// band layout and coefficients are fixed when the resource is made.
#pragma once

#include "core/templates/hash_map.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/eq_filter.h"

class AudioEffectEQ;

class AudioEffectEQInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectEQInstance, AudioEffectInstance);
	friend class AudioEffectEQ;

	Ref<AudioEffectEQ> base;
	Vector<EQFilter::BandProcessor> processors[2];
	Vector<float> linear_gains;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectEQ : public AudioEffect {
	VXCLASS(AudioEffectEQ, AudioEffect);
	friend class AudioEffectEQInstance;

	EQFilter filter;
	Vector<float> gain;
	HashMap<StringName, int> band_property_index;
	Vector<String> band_property_names;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_band_gain_db(int p_band, float p_volume);
	float get_band_gain_db(int p_band) const;
	int get_band_count() const { return gain.size(); }

	explicit AudioEffectEQ(EQFilter::Preset p_preset = EQFilter::PRESET_6_BANDS);

protected:
	static void _bind_methods();
};

#define AUDIO_EQ_EFFECT(m_class, m_preset)   \
	class m_class : public AudioEffectEQ {   \
		VXCLASS(m_class, AudioEffectEQ);     \
                                             \
	public:                                  \
		m_class() :                          \
				AudioEffectEQ(m_preset) {}   \
	};

AUDIO_EQ_EFFECT(AudioEffectEQ6, EQFilter::PRESET_6_BANDS)
AUDIO_EQ_EFFECT(AudioEffectEQ10, EQFilter::PRESET_10_BANDS)
AUDIO_EQ_EFFECT(AudioEffectEQ21, EQFilter::PRESET_21_BANDS)

#undef AUDIO_EQ_EFFECT
