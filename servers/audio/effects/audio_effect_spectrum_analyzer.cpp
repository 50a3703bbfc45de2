#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"

#include "core/object/class_db.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_pitch_shift.h"

#include <cmath>

namespace {
constexpr double TWO_PI = 6.283185307179586;

uint64_t now_usec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}
} // namespace

void AudioEffectSpectrumAnalyzerInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const uint64_t now = now_usec();
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	const int frame_len = 2 * bin_count;
	float *left = capture.ptrw();
	float *right = left + 2 * frame_len;
	int done = 0;
	while (done < p_frame_count) {
		const int n = MIN(frame_len - capture_pos, p_frame_count - done);
		for (int i = 0; i < n; i++) {
			const int p = capture_pos + i;
			const float w = float(-0.5 * std::cos(p * TWO_PI / bin_count) + 0.5);
			left[2 * p] = w * p_src_frames[done + i].left;
			left[2 * p + 1] = 0.0f;
			right[2 * p] = w * p_src_frames[done + i].right;
			right[2 * p + 1] = 0.0f;
		}
		capture_pos += n;
		done += n;
		if (capture_pos == frame_len) {
			fft_in_place(left, frame_len, -1);
			fft_in_place(right, frame_len, -1);
			const int next = (newest.load(std::memory_order_relaxed) + 1) % history_size;
			AudioFrame *slot = history.write[next].ptrw();
			for (int k = 0; k < bin_count; k++) {
				slot[k] = AudioFrame(std::sqrt(left[2 * k] * left[2 * k] + left[2 * k + 1] * left[2 * k + 1]) / bin_count,
						std::sqrt(right[2 * k] * right[2 * k] + right[2 * k + 1] * right[2 * k + 1]) / bin_count);
			}
			newest.store(next, std::memory_order_release);
			capture_pos = 0;
		}
	}
	capture_time_usec.store(now - uint64_t((capture_pos / mix_rate) * 1000000.0), std::memory_order_release);
}

Vector2 AudioEffectSpectrumAnalyzerInstance::get_magnitude_for_frequency_range(float p_begin, float p_end, MagnitudeMode p_mode) const {
	const uint64_t stamp = capture_time_usec.load(std::memory_order_acquire);
	if (stamp == 0) {
		return Vector2();
	}
	const double elapsed = double(now_usec() - stamp) / 1000000.0;
	float t = float(elapsed + base->tapback_pos);
	const double latency = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_output_latency() : 0.0;
	t = float(t - latency);
	const float frame_time = float(bin_count) / mix_rate;
	int index = newest.load(std::memory_order_acquire);
	// One step per frame time; an endless look-back stops once subtracting
	// makes no progress.
	while (t > frame_time && t - frame_time != t) {
		t -= frame_time;
		index--;
		if (index < 0) {
			index = history_size - 1;
		}
	}
	int from = int(double(p_begin * float(bin_count)) / (mix_rate * 0.5));
	int to = int(double(p_end * float(bin_count)) / (mix_rate * 0.5));
	from = CLAMP(from, 0, bin_count - 1);
	to = CLAMP(to, 0, bin_count - 1);
	if (from > to) {
		SWAP(from, to);
	}
	const AudioFrame *slot = history[index].ptr();
	if (p_mode == MAGNITUDE_AVERAGE) {
		AudioFrame sum;
		for (int k = from; k <= to; k++) {
			sum += slot[k];
		}
		sum *= 1.0f / float(to - from + 1);
		return Vector2(sum.left, sum.right);
	}
	AudioFrame peak;
	for (int k = from; k <= to; k++) {
		peak.left = MAX(peak.left, slot[k].left);
		peak.right = MAX(peak.right, slot[k].right);
	}
	return Vector2(peak.left, peak.right);
}

Ref<AudioEffectInstance> AudioEffectSpectrumAnalyzer::instantiate() {
	Ref<AudioEffectSpectrumAnalyzerInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectSpectrumAnalyzer>(this);
	static const int sizes[FFT_SIZE_MAX] = { 256, 512, 1024, 2048, 4096 };
	ins->bin_count = sizes[fft_size];
	ins->mix_rate = AudioServer::get_singleton()->get_mix_rate();
	const float per_spectrum = float(ins->bin_count) / ins->mix_rate;
	const float wanted = buffer_length / per_spectrum + 1.0f;
	// A length of zero or less (or not a number) still keeps one spectrum.
	ins->history_size = wanted >= 1.0f ? int(MIN(wanted, 1e6f)) : 1;
	ins->history.resize(ins->history_size);
	for (int i = 0; i < ins->history_size; i++) {
		ins->history.write[i].resize(ins->bin_count);
		ins->history.write[i].fill(AudioFrame());
	}
	ins->capture.resize(8 * ins->bin_count);
	ins->capture.fill(0.0f);
	return ins;
}

void AudioEffectSpectrumAnalyzer::set_fft_size(FFTSize p_fft_size) {
	ERR_FAIL_INDEX(p_fft_size, FFT_SIZE_MAX);
	fft_size = p_fft_size;
}

void AudioEffectSpectrumAnalyzerInstance::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_magnitude_for_frequency_range", "from_hz", "to_hz", "mode"), &AudioEffectSpectrumAnalyzerInstance::get_magnitude_for_frequency_range, MAGNITUDE_MAX);
	ClassDB::bind_integer_constant(cls, "MagnitudeMode", "MAGNITUDE_AVERAGE", AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_AVERAGE);
	ClassDB::bind_integer_constant(cls, "MagnitudeMode", "MAGNITUDE_MAX", AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX);
}

void AudioEffectSpectrumAnalyzer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_buffer_length", "seconds"), &AudioEffectSpectrumAnalyzer::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioEffectSpectrumAnalyzer::get_buffer_length);
	ClassDB::bind_method(D_METHOD("set_tap_back_pos", "seconds"), &AudioEffectSpectrumAnalyzer::set_tap_back_pos);
	ClassDB::bind_method(D_METHOD("get_tap_back_pos"), &AudioEffectSpectrumAnalyzer::get_tap_back_pos);
	ClassDB::bind_method(D_METHOD("set_fft_size", "size"), &AudioEffectSpectrumAnalyzer::set_fft_size);
	ClassDB::bind_method(D_METHOD("get_fft_size"), &AudioEffectSpectrumAnalyzer::get_fft_size);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.1,4,0.1,suffix:s"), "set_buffer_length", "get_buffer_length");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "tap_back_pos", PROPERTY_HINT_RANGE, "0.1,4,0.1"), "set_tap_back_pos", "get_tap_back_pos");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "fft_size", PROPERTY_HINT_ENUM, "256,512,1024,2048,4096"), "set_fft_size", "get_fft_size");

	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_256", AudioEffectSpectrumAnalyzer::FFT_SIZE_256);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_512", AudioEffectSpectrumAnalyzer::FFT_SIZE_512);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_1024", AudioEffectSpectrumAnalyzer::FFT_SIZE_1024);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_2048", AudioEffectSpectrumAnalyzer::FFT_SIZE_2048);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_4096", AudioEffectSpectrumAnalyzer::FFT_SIZE_4096);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_MAX", AudioEffectSpectrumAnalyzer::FFT_SIZE_MAX);
}
