#include "servers/audio/audio_rb_resampler.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t FRAC_LEN = 1u << AudioRBResampler::FRAC_BITS;
constexpr uint32_t FRAC_MASK = FRAC_LEN - 1;
constexpr double SQRT2 = 1.4142135623730951;

template <int C>
inline AudioFrame reduce(const float *p_f) {
	if constexpr (C == 1) {
		return AudioFrame(p_f[0], p_f[0]);
	} else if constexpr (C == 2) {
		return AudioFrame(p_f[0], p_f[1]);
	} else if constexpr (C == 4) {
		return AudioFrame(p_f[0] + 0.5f * p_f[2], p_f[1] + 0.5f * p_f[3]);
	} else if constexpr (C == 6) {
		return AudioFrame(float(p_f[0] + p_f[1] / SQRT2 + 0.5 * p_f[3]), float(p_f[2] + p_f[1] / SQRT2 + 0.5 * p_f[4]));
	} else {
		return AudioFrame(float(p_f[0] + p_f[1] / SQRT2 + p_f[3] / SQRT2 + 0.5 * p_f[5]), float(p_f[2] + p_f[1] / SQRT2 + p_f[4] / SQRT2 + 0.5 * p_f[6]));
	}
}
} // namespace

AudioRBResampler::~AudioRBResampler() {
	_free();
}

void AudioRBResampler::_free() {
	if (ring) {
		memdelete_arr(ring);
		ring = nullptr;
	}
	if (staging) {
		memdelete_arr(staging);
		staging = nullptr;
	}
}

Error AudioRBResampler::setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed) {
	ERR_FAIL_COND_V(p_channels != 1 && p_channels != 2 && p_channels != 4 && p_channels != 6 && p_channels != 8, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_target_mix_rate <= 0, ERR_INVALID_PARAMETER);

	const uint32_t desired = uint32_t(std::max(p_buffer_msec / 1000.0 * p_src_mix_rate, double(p_minbuff_needed)));
	const uint32_t bits = audio_significant_bits(desired & 0x7FFFFFFF);
	// The read offset keeps 13 fraction bits below the frame index in 32 bits.
	ERR_FAIL_COND_V_MSG(bits > MAX_RING_BITS, ERR_INVALID_PARAMETER, "Resampler ring too long for its fixed-point read position.");

	if (!ring || bits != ring_bits || uint32_t(p_channels) != channels) {
		_free();
		channels = p_channels;
		ring_bits = bits;
		rb_len = 1u << bits;
		ring_mask = rb_len - 1;
		ring = memnew_arr(float, rb_len * channels);
		staging = memnew_arr(float, rb_len * channels);
	}
	source_rate = p_src_mix_rate;
	target_rate = p_target_mix_rate;
	read_offset = 0;
	read_position.store(0);
	write_position.store(0);
	memset(ring, 0, sizeof(float) * rb_len * channels);
	memset(staging, 0, sizeof(float) * rb_len * channels);
	return OK;
}

void AudioRBResampler::clear() {
	_free();
	read_offset = 0;
	read_position.store(0);
	write_position.store(0);
}

uint32_t AudioRBResampler::get_readable_frames() const {
	const uint32_t r = read_position.load(std::memory_order_acquire);
	const uint32_t w = write_position.load(std::memory_order_acquire);
	if (r == w) {
		return 0;
	}
	return w > r ? w - r : w + rb_len - r;
}

uint32_t AudioRBResampler::get_writable_frames() const {
	const uint32_t r = read_position.load(std::memory_order_acquire);
	const uint32_t w = write_position.load(std::memory_order_acquire);
	if (r == w) {
		return rb_len - 1;
	}
	return w < r ? r - w - 1 : r + rb_len - w - 1;
}

void AudioRBResampler::write(uint32_t p_frames) {
	ERR_FAIL_COND(p_frames >= rb_len);
	uint32_t w = write_position.load(std::memory_order_relaxed);
	for (uint32_t i = 0; i < p_frames; i++) {
		memcpy(ring + w * channels, staging + i * channels, sizeof(float) * channels);
		w = (w + 1) & ring_mask;
	}
	write_position.store(w, std::memory_order_release);
}

int AudioRBResampler::get_ready_frames() const {
	if (!ring) {
		return 0;
	}
	const uint32_t space = get_readable_frames();
	if (space == 0) {
		return 0;
	}
	const uint32_t divisor = (source_rate * FRAC_LEN) / target_rate;
	if (divisor == 0) {
		return 0;
	}
	return int((uint64_t(space) * FRAC_LEN) / divisor);
}

template <int C>
uint32_t AudioRBResampler::_resample(AudioFrame *p_dest, int p_todo, int32_t p_increment) {
	uint32_t acc = read_offset & FRAC_MASK;
	const uint32_t offset_mask = (1u << (ring_bits + FRAC_BITS)) - 1;
	for (int i = 0; i < p_todo; i++) {
		read_offset = (read_offset + p_increment) & offset_mask;
		const uint32_t pos = read_offset >> FRAC_BITS;
		ERR_FAIL_COND_V(pos >= rb_len, 0);
		const float frac = float(read_offset & FRAC_MASK) / float(FRAC_LEN);
		const uint32_t next = (pos + 1) & ring_mask;
		const AudioFrame a = reduce<C>(ring + pos * C);
		const AudioFrame b = reduce<C>(ring + next * C);
		p_dest[i] = AudioFrame(a.left + (b.left - a.left) * frac, a.right + (b.right - a.right) * frac);
		acc += p_increment;
	}
	return acc >> FRAC_BITS;
}

bool AudioRBResampler::mix(AudioFrame *p_dest, int p_frames) {
	if (!ring) {
		return false;
	}
	const int32_t increment = int32_t(double(source_rate * FRAC_LEN) * playback_speed / target_rate);
	const uint32_t space = get_readable_frames();
	// At speeds above 1 a frame reads further than the ready count assumes;
	// never consume past what was written.
	const int ready = get_ready_frames();
	int todo = std::min(ready, p_frames);
	if (playback_speed > 1.0) {
		todo = std::min(int(double(ready) / playback_speed), p_frames);
	}

	uint32_t consumed = 0;
	switch (channels) {
		case 1:
			consumed = _resample<1>(p_dest, todo, increment);
			break;
		case 2:
			consumed = _resample<2>(p_dest, todo, increment);
			break;
		case 4:
			consumed = _resample<4>(p_dest, todo, increment);
			break;
		case 6:
			consumed = _resample<6>(p_dest, todo, increment);
			break;
		case 8:
			consumed = _resample<8>(p_dest, todo, increment);
			break;
	}
	read_position.store((read_position.load(std::memory_order_relaxed) + std::min(consumed, space)) & ring_mask, std::memory_order_release);

	if (todo > 0 && todo < p_frames) {
		for (int i = 0; i < todo; i++) {
			p_dest[i] *= float(todo - i) / float(todo);
		}
	}
	for (int i = std::max(todo, 0); i < p_frames; i++) {
		p_dest[i] = AudioFrame();
	}
	return true;
}
