#include "thirdparty/misc/fastlz.h"

#include <cstring>

namespace {

constexpr int MAX_COPY = 32;
constexpr uint32_t HASH_SIZE = 8192;
constexpr uint32_t HASH_MASK = HASH_SIZE - 1;
// Greatest raw distance the encoder takes at each level.
constexpr int64_t MAX_L1_DISTANCE = 8191;
constexpr int64_t MAX_L2_FAR_DISTANCE = 73724;
// Biased distances (distance - 1) from this one on use the level-2 far form.
constexpr int64_t L2_NEAR_LIMIT = 8191;
constexpr int64_t FAR_BASE = 8192;
// A level-1 long match carries at most 262 + 2 bytes; longer matches are
// split into 262-byte pieces (length byte 253).
constexpr int64_t L1_MAX_BIASED_LEN = 262;

inline uint32_t read_u16(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

inline uint32_t hash3(const uint8_t *p) {
	const uint32_t w0 = read_u16(p);
	const uint32_t w1 = read_u16(p + 1);
	return (w0 ^ w1 ^ (w0 >> 3)) & HASH_MASK;
}

int compress_block(bool p_level2, const uint8_t *p_in, int64_t p_length, uint8_t *p_out) {
	if (p_length == 0) {
		return 0;
	}
	if (p_length < 4) {
		p_out[0] = uint8_t(p_length - 1);
		memcpy(p_out + 1, p_in, size_t(p_length));
		return int(p_length + 1);
	}

	// Positions as offsets from p_in; 0 doubles as "never seen" since the
	// distance to it is then the whole offset, tested like any other.
	int64_t table[HASH_SIZE];
	for (uint32_t i = 0; i < HASH_SIZE; i++) {
		table[i] = 0;
	}

	const int64_t in_bound = p_length - 2;
	const int64_t loop_bound = p_length - 13;
	const int64_t max_distance = p_level2 ? MAX_L2_FAR_DISTANCE : MAX_L1_DISTANCE;

	int64_t op = 0;
	int64_t ip = 0;
	int copy = 2;
	p_out[op++] = MAX_COPY - 1;
	p_out[op++] = p_in[ip++];
	p_out[op++] = p_in[ip++];

	while (ip < loop_bound) {
		const int64_t anchor = ip;
		int64_t distance = 0;
		int64_t ref = 0;
		int64_t matched = 3;

		if (p_level2 && p_in[ip] == p_in[ip - 1] && p_in[ip + 1] == p_in[ip - 1] && p_in[ip + 2] == p_in[ip - 1]) {
			// A run: match against the byte before, leaving the table alone.
			distance = 1;
			ref = anchor - 1;
		} else {
			const uint32_t h = hash3(p_in + ip);
			ref = table[h];
			table[h] = anchor;
			distance = anchor - ref;
			bool match = distance > 0 && distance <= max_distance && p_in[ref] == p_in[ip] && p_in[ref + 1] == p_in[ip + 1] && p_in[ref + 2] == p_in[ip + 2];
			// A far reference must save more than its longer code costs.
			if (match && p_level2 && distance >= L2_NEAR_LIMIT) {
				match = p_in[ref + 3] == p_in[ip + 3] && p_in[ref + 4] == p_in[ip + 4];
				matched = 5;
			}
			if (!match) {
				p_out[op++] = p_in[anchor];
				ip = anchor + 1;
				copy++;
				if (copy == MAX_COPY) {
					copy = 0;
					p_out[op++] = MAX_COPY - 1;
				}
				continue;
			}
		}

		int64_t end = anchor + matched;
		if (distance == 1) {
			const uint8_t x = p_in[anchor - 1];
			while (end < in_bound && p_in[end] == x) {
				end++;
			}
		} else {
			int64_t r = ref + matched;
			while (end < in_bound && p_in[end] == p_in[r]) {
				end++;
				r++;
			}
		}

		if (copy) {
			p_out[op - copy - 1] = uint8_t(copy - 1);
		} else {
			op--;
		}
		copy = 0;

		// Lengths and distances are stored biased: 1 stands for a 3-byte match
		// and for distance 2.
		int64_t len = end - anchor - 2;
		const int64_t d = distance - 1;

		if (!p_level2) {
			while (len > L1_MAX_BIASED_LEN) {
				p_out[op++] = uint8_t((7 << 5) + (d >> 8));
				p_out[op++] = uint8_t(L1_MAX_BIASED_LEN - 9);
				p_out[op++] = uint8_t(d & 255);
				len -= L1_MAX_BIASED_LEN;
			}
			if (len < 7) {
				p_out[op++] = uint8_t((len << 5) + (d >> 8));
				p_out[op++] = uint8_t(d & 255);
			} else {
				p_out[op++] = uint8_t((7 << 5) + (d >> 8));
				p_out[op++] = uint8_t(len - 7);
				p_out[op++] = uint8_t(d & 255);
			}
		} else {
			const bool near = d < L2_NEAR_LIMIT;
			const int64_t high = near ? (d >> 8) : 31;
			if (len < 7) {
				p_out[op++] = uint8_t((len << 5) + high);
			} else {
				p_out[op++] = uint8_t((7 << 5) + high);
				int64_t rest = len - 7;
				for (; rest >= 255; rest -= 255) {
					p_out[op++] = 255;
				}
				p_out[op++] = uint8_t(rest);
			}
			if (near) {
				p_out[op++] = uint8_t(d & 255);
			} else {
				const int64_t far = distance - FAR_BASE;
				p_out[op++] = 255;
				p_out[op++] = uint8_t(far >> 8);
				p_out[op++] = uint8_t(far & 255);
			}
		}

		// The match's last two positions seed the table for what follows.
		table[hash3(p_in + end - 2)] = end - 2;
		table[hash3(p_in + end - 1)] = end - 1;
		ip = end;
		p_out[op++] = MAX_COPY - 1;
	}

	while (ip < p_length) {
		p_out[op++] = p_in[ip++];
		copy++;
		if (copy == MAX_COPY) {
			copy = 0;
			p_out[op++] = MAX_COPY - 1;
		}
	}
	if (copy) {
		p_out[op - copy - 1] = uint8_t(copy - 1);
	} else {
		op--;
	}

	if (p_level2) {
		p_out[0] |= (1 << 5);
	}
	return int(op);
}

} // namespace

int fastlz_compress(const void *p_input, int p_length, void *p_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, p_output);
}

int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output) {
	if ((p_level != 1 && p_level != 2) || p_length < 0) {
		return 0;
	}
	return compress_block(p_level == 2, static_cast<const uint8_t *>(p_input), p_length, static_cast<uint8_t *>(p_output));
}

int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout) {
	const uint8_t *in = static_cast<const uint8_t *>(p_input);
	uint8_t *out = static_cast<uint8_t *>(p_output);
	if (p_length <= 0 || p_maxout < 0) {
		return 0;
	}
	const int level = (in[0] >> 5) + 1;
	if (level != 1 && level != 2) {
		return 0;
	}
	const int64_t in_end = p_length;
	const int64_t out_end = p_maxout;
	// Level 1 ignores a lone trailing byte; level 2 decodes every byte.
	const int64_t min_left = level == 1 ? 2 : 1;

	int64_t ip = 0;
	int64_t op = 0;
	uint32_t ctrl = in[ip++] & 31;
	for (;;) {
		if (ctrl < 32) {
			const int64_t n = int64_t(ctrl) + 1;
			if (op + n > out_end || ip + n > in_end) {
				return 0;
			}
			memcpy(out + op, in + ip, size_t(n));
			op += n;
			ip += n;
		} else {
			int64_t len = int64_t(ctrl >> 5) + 2;
			const int64_t high = int64_t(ctrl & 31) << 8;
			if (len == 9) {
				if (level == 1) {
					if (ip >= in_end) {
						return 0;
					}
					len += in[ip++];
				} else {
					uint8_t e;
					do {
						if (ip >= in_end) {
							return 0;
						}
						e = in[ip++];
						len += e;
					} while (e == 255);
				}
			}
			if (ip >= in_end) {
				return 0;
			}
			const uint8_t b = in[ip++];
			int64_t distance = high + b + 1;
			if (level == 2 && b == 255 && high == (31 << 8)) {
				if (ip + 2 > in_end) {
					return 0;
				}
				distance = ((int64_t(in[ip]) << 8) | in[ip + 1]) + 8192;
				ip += 2;
			}
			if (distance > op || op + len > out_end) {
				return 0;
			}
			const uint8_t *ref = out + op - distance;
			for (int64_t i = 0; i < len; i++) {
				out[op + i] = ref[i];
			}
			op += len;
		}
		if (in_end - ip < min_left) {
			break;
		}
		ctrl = in[ip++];
	}
	return int(op);
}
