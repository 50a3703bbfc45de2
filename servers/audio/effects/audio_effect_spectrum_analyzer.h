// Frequency content of a bus for meters and visualisers. Audio passes
// through untouched; the instance keeps a ring of recent magnitude spectra
// with a time stamp, and a query picks the spectrum that was playing a chosen
// time ago and reduces a band of it. The ring is never reallocated after
// creation; the newest slot is published after it is written.
#pragma once

#include "core/math/vector2.h"
#include "core/variant/type_info.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectSpectrumAnalyzer;

class AudioEffectSpectrumAnalyzerInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectSpectrumAnalyzerInstance, AudioEffectInstance);
	friend class AudioEffectSpectrumAnalyzer;

public:
	enum MagnitudeMode {
		MAGNITUDE_AVERAGE,
		MAGNITUDE_MAX,
	};

private:
	Ref<AudioEffectSpectrumAnalyzer> base;
	Vector<Vector<AudioFrame>> history;
	Vector<float> capture;
	int32_t capture_pos = 0;
	int32_t bin_count = 0;
	int32_t history_size = 0;
	std::atomic<int32_t> newest { 0 };
	float mix_rate = 44100.0f;
	std::atomic<uint64_t> capture_time_usec { 0 };

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	// (0, 0) before the first block; frequencies are limited to the bins kept.
	Vector2 get_magnitude_for_frequency_range(float p_begin, float p_end, MagnitudeMode p_mode = MAGNITUDE_MAX) const;

protected:
	static void _bind_methods();
};

class AudioEffectSpectrumAnalyzer : public AudioEffect {
	VXCLASS(AudioEffectSpectrumAnalyzer, AudioEffect);
	friend class AudioEffectSpectrumAnalyzerInstance;

public:
	enum FFTSize : unsigned int {
		FFT_SIZE_256,
		FFT_SIZE_512,
		FFT_SIZE_1024,
		FFT_SIZE_2048,
		FFT_SIZE_4096,
		FFT_SIZE_MAX,
	};

private:
	float buffer_length = 2.0f;
	float tapback_pos = 0.01f;
	FFTSize fft_size = FFT_SIZE_1024;

public:
	// The history keeps at least one spectrum, whatever the length.
	Ref<AudioEffectInstance> instantiate() override;
	void set_buffer_length(float p_seconds) { buffer_length = p_seconds; }
	float get_buffer_length() const { return buffer_length; }
	void set_tap_back_pos(float p_seconds) { tapback_pos = p_seconds; }
	float get_tap_back_pos() const { return tapback_pos; }
	void set_fft_size(FFTSize p_fft_size);
	FFTSize get_fft_size() const { return fft_size; }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(AudioEffectSpectrumAnalyzer::FFTSize)

VARIANT_ENUM_CAST(AudioEffectSpectrumAnalyzerInstance::MagnitudeMode)
