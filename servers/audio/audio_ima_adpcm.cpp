#include "servers/audio/audio_ima_adpcm.h"

#include <algorithm>

namespace {

// The standard IMA ADPCM tables.
const int16_t step_table[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17,
	19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
	50, 55, 60, 66, 73, 80, 88, 97, 107, 118,
	130, 143, 157, 173, 190, 209, 230, 253, 279, 307,
	337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
	876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
	2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358,
	5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899,
	15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};

const int8_t index_table[16] = {
	-1, -1, -1, -1, 2, 4, 6, 8,
	-1, -1, -1, -1, 2, 4, 6, 8
};

int32_t to_int16(float p_sample) {
	const float v = p_sample * 32767.0f;
	// NaN compares false both ways: it becomes silence, not an undefined cast.
	if (!(v == v)) {
		return 0;
	}
	return int32_t(std::clamp(v, -32768.0f, 32767.0f));
}

} // namespace

void encode_ima_adpcm(const Vector<float> &p_samples, Vector<uint8_t> &r_out) {
	const int64_t n = p_samples.size();
	const int64_t padded = n + (n & 1);
	r_out.resize(padded / 2 + 4);
	uint8_t *w = r_out.ptrw();
	w[0] = w[1] = w[2] = w[3] = 0;
	w += 4;

	const float *src = p_samples.ptr();
	int32_t predictor = 0;
	int32_t step_index = 0;
	for (int64_t i = 0; i < padded; i++) {
		const int32_t x = i < n ? to_int16(src[i]) : 0;
		int32_t diff = x - predictor;
		uint8_t code = 0;
		if (diff < 0) {
			code = 8;
			diff = -diff;
		}
		int32_t step = step_table[step_index];
		int32_t vpdiff = step >> 3;
		for (uint8_t mask = 4; mask; mask >>= 1) {
			if (diff >= step) {
				code |= mask;
				diff -= step;
				vpdiff += step;
			}
			step >>= 1;
		}
		predictor = std::clamp(code & 8 ? predictor - vpdiff : predictor + vpdiff, -32768, 32767);
		step_index = std::clamp(step_index + index_table[code], 0, 88);
		if ((i & 1) == 0) {
			*w = code;
		} else {
			*w |= uint8_t(code << 4);
			w++;
		}
	}
}
