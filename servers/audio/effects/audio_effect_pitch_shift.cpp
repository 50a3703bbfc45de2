#include "servers/audio/effects/audio_effect_pitch_shift.h"

#include "core/object/class_db.h"
#include "core/math/math_funcs.h"
#include "servers/audio/audio_server.h"

#include <cmath>

namespace {
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr int MIN_OVERSAMPLING = 4;
constexpr int MAX_OVERSAMPLING = 32;
} // namespace

void fft_in_place(float *p_buffer, int p_size, int p_sign) {
	for (int i = 2; i < 2 * p_size - 2; i += 2) {
		int j = 0;
		for (int bit = 2; bit < 2 * p_size; bit <<= 1) {
			if (i & bit) {
				j++;
			}
			j <<= 1;
		}
		if (i < j) {
			float tmp = p_buffer[i];
			p_buffer[i] = p_buffer[j];
			p_buffer[j] = tmp;
			tmp = p_buffer[i + 1];
			p_buffer[i + 1] = p_buffer[j + 1];
			p_buffer[j + 1] = tmp;
		}
	}
	const int stages = int(std::log(double(p_size)) / 0.6931471805599453 + 0.5);
	int le = 2;
	for (int k = 0; k < stages; k++) {
		le <<= 1;
		const int le2 = le >> 1;
		float ur = 1.0f;
		float ui = 0.0f;
		const float arg = float(PI / (le2 >> 1));
		const float wr = std::cos(arg);
		const float wi = float(p_sign) * std::sin(arg);
		for (int j = 0; j < le2; j += 2) {
			for (int i = j; i < 2 * p_size; i += le) {
				float *p = p_buffer + i;
				float *q = p_buffer + i + le2;
				const float tr = q[0] * ur - q[1] * ui;
				const float ti = q[0] * ui + q[1] * ur;
				q[0] = p[0] - tr;
				q[1] = p[1] - ti;
				p[0] += tr;
				p[1] += ti;
			}
			const float nr = ur * wr - ui * wi;
			ui = ur * wi + ui * wr;
			ur = nr;
		}
	}
}

void PhaseVocoder::PitchShift(float p_pitch_scale, int p_count, int p_frame_size, int p_oversampling, float p_sample_rate, const float *p_in, float *p_out, int p_stride) {
	const int n = p_frame_size;
	if (n > MAX_FRAME_LENGTH) {
		ERR_PRINT_ONCE("Invalid FFT frame size for PitchShift. This is a bug, please report.");
		return;
	}
	// Above 32 a frame would be transformed for nearly every sample (and for
	// every one past the frame size); the property offers 4..32.
	const int over = CLAMP(p_oversampling, MIN_OVERSAMPLING, MAX_OVERSAMPLING);
	const int step = n / over;
	const int latency = n - step;
	const int half = n / 2;
	const double freq_per_bin = double(p_sample_rate) / n;
	const double expected = TWO_PI * step / n;

	// First use, or a larger latency than the queue was filled for (the
	// oversampling changed): the read position must stay inside the queue.
	if (fill_pos < latency) {
		fill_pos = latency;
	}

	for (int i = 0; i < p_count; i++) {
		input_queue[fill_pos] = p_in[i * p_stride];
		p_out[i * p_stride] = output_queue[fill_pos - latency];
		fill_pos++;
		if (fill_pos < n) {
			continue;
		}
		fill_pos = latency;

		for (int k = 0; k < n; k++) {
			const double window = -0.5 * std::cos(TWO_PI * k / n) + 0.5;
			fft_buffer[2 * k] = float(input_queue[k] * window);
			fft_buffer[2 * k + 1] = 0.0f;
		}
		fft_in_place(fft_buffer, n, -1);

		for (int k = 0; k <= half; k++) {
			const double re = fft_buffer[2 * k];
			const double im = fft_buffer[2 * k + 1];
			const double magn = 2.0 * std::sqrt(re * re + im * im);
			const double phase = std::atan2(im, re);
			double d = phase - prev_phase[k];
			prev_phase[k] = float(phase);
			d -= k * expected;
			int64_t q = int64_t(d / PI);
			if (q >= 0) {
				q += q & 1;
			} else {
				q -= q & 1;
			}
			d -= PI * double(q);
			d = over * d / TWO_PI;
			bin_freq[k] = float(k * freq_per_bin + d * freq_per_bin);
			bin_magn[k] = float(magn);
		}

		for (int k = 0; k < n; k++) {
			shifted_magn[k] = 0.0f;
			shifted_freq[k] = 0.0f;
		}
		for (int k = 0; k <= half; k++) {
			const int index = int(float(k) * p_pitch_scale);
			if (index <= half) {
				shifted_magn[index] += bin_magn[k];
				shifted_freq[index] = bin_freq[k] * p_pitch_scale;
			}
		}

		for (int k = 0; k <= half; k++) {
			double d = shifted_freq[k] - k * freq_per_bin;
			d /= freq_per_bin;
			d = TWO_PI * d / over;
			d += k * expected;
			phase_sum[k] = float(phase_sum[k] + d);
			fft_buffer[2 * k] = float(shifted_magn[k] * std::cos(double(phase_sum[k])));
			fft_buffer[2 * k + 1] = float(shifted_magn[k] * std::sin(double(phase_sum[k])));
		}
		for (int k = n + 2; k < 2 * n; k++) {
			fft_buffer[k] = 0.0f;
		}
		fft_in_place(fft_buffer, n, 1);

		for (int k = 0; k < n; k++) {
			const double window = -0.5 * std::cos(TWO_PI * k / n) + 0.5;
			accumulator[k] += float(2.0 * window * fft_buffer[2 * k] / (half * over));
		}
		for (int k = 0; k < step; k++) {
			output_queue[k] = accumulator[k];
		}
		memmove(accumulator, accumulator + step, sizeof(float) * n);
		memmove(input_queue, input_queue + step, sizeof(float) * latency);
	}
}

void AudioEffectPitchShiftInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float scale = base->pitch_scale;
	const int over = base->oversampling;
	if (scale == 1.0f || std::fabs(scale - 1.0f) < MAX(0.00001f, 0.00001f * std::fabs(scale))) {
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = p_src_frames[i];
		}
		return;
	}
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const float *src = reinterpret_cast<const float *>(p_src_frames);
	float *dst = reinterpret_cast<float *>(p_dst_frames);
	shift_left.PitchShift(scale, p_frame_count, frame_size, over, rate, src, dst, 2);
	shift_right.PitchShift(scale, p_frame_count, frame_size, over, rate, src + 1, dst + 1, 2);
}

Ref<AudioEffectInstance> AudioEffectPitchShift::instantiate() {
	Ref<AudioEffectPitchShiftInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectPitchShift>(this);
	static const int sizes[FFT_SIZE_MAX] = { 256, 512, 1024, 2048, 4096 };
	ins->frame_size = sizes[fft_size];
	return ins;
}

void AudioEffectPitchShift::set_pitch_scale(float p_pitch_scale) {
	ERR_FAIL_COND(!(p_pitch_scale > 0.0));
	pitch_scale = p_pitch_scale;
}

void AudioEffectPitchShift::set_oversampling(int p_oversampling) {
	ERR_FAIL_COND(p_oversampling < 4);
	oversampling = p_oversampling;
}

void AudioEffectPitchShift::set_fft_size(FFTSize p_fft_size) {
	ERR_FAIL_INDEX(p_fft_size, FFT_SIZE_MAX);
	fft_size = p_fft_size;
}

void AudioEffectPitchShift::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_pitch_scale", "rate"), &AudioEffectPitchShift::set_pitch_scale);
	ClassDB::bind_method(D_METHOD("get_pitch_scale"), &AudioEffectPitchShift::get_pitch_scale);
	ClassDB::bind_method(D_METHOD("set_oversampling", "amount"), &AudioEffectPitchShift::set_oversampling);
	ClassDB::bind_method(D_METHOD("get_oversampling"), &AudioEffectPitchShift::get_oversampling);
	ClassDB::bind_method(D_METHOD("set_fft_size", "size"), &AudioEffectPitchShift::set_fft_size);
	ClassDB::bind_method(D_METHOD("get_fft_size"), &AudioEffectPitchShift::get_fft_size);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pitch_scale", PROPERTY_HINT_RANGE, "0.01,16,0.01"), "set_pitch_scale", "get_pitch_scale");
	// The editor shows oversampling as a number; the accessors keep it whole.
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "oversampling", PROPERTY_HINT_RANGE, "4,32,1"), "set_oversampling", "get_oversampling");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "fft_size", PROPERTY_HINT_ENUM, "256,512,1024,2048,4096"), "set_fft_size", "get_fft_size");

	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_256", AudioEffectPitchShift::FFT_SIZE_256);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_512", AudioEffectPitchShift::FFT_SIZE_512);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_1024", AudioEffectPitchShift::FFT_SIZE_1024);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_2048", AudioEffectPitchShift::FFT_SIZE_2048);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_4096", AudioEffectPitchShift::FFT_SIZE_4096);
	ClassDB::bind_integer_constant(cls, "FFTSize", "FFT_SIZE_MAX", AudioEffectPitchShift::FFT_SIZE_MAX);
}
