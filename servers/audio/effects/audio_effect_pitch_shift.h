// Pitch shift without a change of duration: a phase vocoder per channel
// (Hann-windowed overlapping frames, true-frequency estimation per bin, bins
// moved to their scaled positions, phases re-accumulated, overlap-add).
// Output lags the input by frame size − frame size / oversampling samples.
// Also home of fft_in_place, the engine's radix-2 complex FFT.
#pragma once

#include "core/variant/type_info.h"
#include "servers/audio/audio_effect.h"

// n complex values (2n floats, real then imaginary) transformed in place; n a
// power of two of at least 2; p_sign −1 forward, +1 inverse (unscaled).
void fft_in_place(float *p_buffer, int p_size, int p_sign);

class PhaseVocoder {
	enum {
		MAX_FRAME_LENGTH = 8192,
	};

	float input_queue[MAX_FRAME_LENGTH] = {};
	float output_queue[MAX_FRAME_LENGTH] = {};
	float fft_buffer[2 * MAX_FRAME_LENGTH] = {};
	float prev_phase[MAX_FRAME_LENGTH / 2 + 1] = {};
	float phase_sum[MAX_FRAME_LENGTH / 2 + 1] = {};
	float accumulator[2 * MAX_FRAME_LENGTH] = {};
	float bin_freq[MAX_FRAME_LENGTH] = {};
	float bin_magn[MAX_FRAME_LENGTH] = {};
	float shifted_freq[MAX_FRAME_LENGTH] = {};
	float shifted_magn[MAX_FRAME_LENGTH] = {};
	int32_t fill_pos = 0;

public:
	// One channel, p_count samples p_stride floats apart. The oversampling is
	// held to 4..32 and a change of it keeps the read position in the queue.
	void PitchShift(float p_pitch_scale, int p_count, int p_frame_size, int p_oversampling, float p_sample_rate, const float *p_in, float *p_out, int p_stride);
};

class AudioEffectPitchShift;

class AudioEffectPitchShiftInstance : public AudioEffectInstance {
	VXCLASS(AudioEffectPitchShiftInstance, AudioEffectInstance);
	friend class AudioEffectPitchShift;

	Ref<AudioEffectPitchShift> base;
	int32_t frame_size = 2048;
	PhaseVocoder shift_left;
	PhaseVocoder shift_right;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectPitchShift : public AudioEffect {
	VXCLASS(AudioEffectPitchShift, AudioEffect);
	friend class AudioEffectPitchShiftInstance;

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
	float pitch_scale = 1.0f;
	int oversampling = 4;
	FFTSize fft_size = FFT_SIZE_2048;

public:
	Ref<AudioEffectInstance> instantiate() override;
	// Refused unless above 0.
	void set_pitch_scale(float p_pitch_scale);
	float get_pitch_scale() const { return pitch_scale; }
	// Refused below 4.
	void set_oversampling(int p_oversampling);
	int get_oversampling() const { return oversampling; }
	void set_fft_size(FFTSize p_fft_size);
	FFTSize get_fft_size() const { return fft_size; }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(AudioEffectPitchShift::FFTSize)
