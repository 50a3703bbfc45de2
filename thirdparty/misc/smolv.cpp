#include "thirdparty/misc/smolv.h"

namespace smolv {

namespace {

constexpr uint32_t HEADER_MAGIC = 0x534D4F4C; // "LOMS" read little-endian.

uint32_t read_u32(const uint8_t *p_data) {
	return uint32_t(p_data[0]) | (uint32_t(p_data[1]) << 8) | (uint32_t(p_data[2]) << 16) | (uint32_t(p_data[3]) << 24);
}

} // namespace

uint32_t remap_opcode(uint32_t p_code) {
	static const uint32_t PAIRS[][2] = {
		{ 0, 71 },
		{ 1, 61 },
		{ 2, 62 },
		{ 3, 65 },
		{ 4, 79 },
		{ 7, 72 },
		{ 8, 248 },
		{ 9, 59 },
		{ 10, 133 },
		{ 11, 129 },
		{ 14, 32 },
		{ 15, 127 },
	};
	for (const uint32_t *pair : PAIRS) {
		if (p_code == pair[0]) {
			return pair[1];
		}
		if (p_code == pair[1]) {
			return pair[0];
		}
	}
	return p_code;
}

bool check_compact_header(const uint8_t *p_data, size_t p_size) {
	if (!p_data || p_size < 20) {
		return false;
	}
	if (read_u32(p_data) != HEADER_MAGIC) {
		return false;
	}
	const uint32_t version_word = read_u32(p_data + 4);
	// Unsigned: versions below 0x10000 wrap around and fail too.
	if ((version_word & 0x00FFFFFF) - 0x10000 > 0x600) {
		return false;
	}
	if (p_size < 24) {
		return false;
	}
	return version_word <= 0x1FFFFFF;
}

bool read_length_and_opcode(const uint8_t *&r_position, const uint8_t *p_end, uint32_t &r_length, uint32_t &r_code) {
	uint32_t value = 0;
	uint32_t shift = 0;
	bool complete = false;
	bool fits = true;
	while (r_position < p_end) {
		const uint8_t b = *r_position++;
		// Groups past bit 31 cannot be held; shifting them in would be
		// undefined, so they only mark the number as malformed.
		if (shift < 32) {
			const uint32_t group = uint32_t(b & 0x7F);
			if (shift == 28 && group > 0x0F) {
				fits = false;
			}
			value |= group << shift;
		} else if (b & 0x7F) {
			fits = false;
		}
		shift += 7;
		if (!(b & 0x80)) {
			complete = true;
			break;
		}
	}
	r_code = remap_opcode(((value >> 4) & 0xFFF0) | (value & 0xF));
	r_length = ((value >> 20) << 4) | ((value >> 4) & 0xF);
	uint32_t bias = 1;
	if (r_code == 79 || r_code == 13) {
		bias = 5;
	} else if (r_code == 61 || r_code == 65) {
		bias = 4;
	} else if (r_code == 71) {
		bias = 3;
	}
	r_length += bias;
	return complete && fits && shift <= 35;
}

void write_u32_bytes(ByteArray &r_bytes, uint32_t p_value) {
	r_bytes.push_back(uint8_t(p_value & 0xFF));
	r_bytes.push_back(uint8_t((p_value >> 8) & 0xFF));
	r_bytes.push_back(uint8_t((p_value >> 16) & 0xFF));
	r_bytes.push_back(uint8_t((p_value >> 24) & 0xFF));
}

bool compare_count_descending(const OpcodeCount &p_a, const OpcodeCount &p_b) {
	return p_a.count > p_b.count;
}

} // namespace smolv
