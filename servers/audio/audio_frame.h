// One stereo sample: two 32-bit floats, left then right, full scale ±1.0.
// Buffers of frames are read as interleaved floats by the filters, so the
// layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct AudioFrame {
	float left = 0.0f;
	float right = 0.0f;

	constexpr AudioFrame() = default;
	constexpr AudioFrame(float p_left, float p_right) :
			left(p_left), right(p_right) {}

	constexpr AudioFrame operator+(const AudioFrame &p_o) const { return AudioFrame(left + p_o.left, right + p_o.right); }
	constexpr AudioFrame operator-(const AudioFrame &p_o) const { return AudioFrame(left - p_o.left, right - p_o.right); }
	constexpr AudioFrame operator*(const AudioFrame &p_o) const { return AudioFrame(left * p_o.left, right * p_o.right); }
	constexpr AudioFrame operator*(float p_s) const { return AudioFrame(left * p_s, right * p_s); }
	constexpr AudioFrame &operator+=(const AudioFrame &p_o) {
		left += p_o.left;
		right += p_o.right;
		return *this;
	}
	constexpr AudioFrame &operator-=(const AudioFrame &p_o) {
		left -= p_o.left;
		right -= p_o.right;
		return *this;
	}
	constexpr AudioFrame &operator*=(float p_s) {
		left *= p_s;
		right *= p_s;
		return *this;
	}
	constexpr bool operator==(const AudioFrame &p_o) const { return left == p_o.left && right == p_o.right; }
};

static_assert(sizeof(AudioFrame) == 2 * sizeof(float) && offsetof(AudioFrame, right) == sizeof(float), "frames are read as interleaved floats");

// Decibel conversions shared by the mixer and the effects, in single precision.
inline constexpr float AUDIO_DB_TO_LINEAR = 0.115129255f; // ln 10 / 20
inline constexpr float AUDIO_LINEAR_TO_DB = 8.685889f; // 20 / ln 10

// Values below 2^-111 (biased exponent under 16) become +0, so feedback paths
// never run on denormals.
inline float audio_flush_denormal(float p_x) {
	uint32_t bits;
	memcpy(&bits, &p_x, sizeof(bits));
	return ((bits >> 23) & 0xFF) < 16 ? 0.0f : p_x;
}

// Number of significant bits of p_n (0 for 0): a ring of 1 << bits slots holds
// more than p_n frames. The delay lines and rings size themselves with it.
inline uint32_t audio_significant_bits(uint32_t p_n) {
	uint32_t bits = 0;
	while (bits < 32 && (p_n >> bits) != 0) {
		bits++;
	}
	return bits;
}
