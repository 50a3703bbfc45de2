// Stream routines of the SMOL-V shader compaction codec: the instruction code
// permutation, the compacted stream header check, the reading of one
// instruction header and byte output. The encoder, decoder and statistics of
// the codec are built on these by the shader container.
//
// Compacted stream header: word 0 (little-endian) is the magic 0x534D4F4C;
// word 1 holds the SPIR-V version in its low 24 bits and the codec's header
// version in its top 8. An instruction header is one unsigned base-128 number
// (7 value bits a byte, least significant first, high bit on every byte but
// the last) carrying a code and a word count.
//
// Stateless; any thread. All routines are O(1) apart from reading a number.
#pragma once

#include "core/templates/local_vector.h"

#include <cstddef>
#include <cstdint>

namespace smolv {

typedef LocalVector<uint8_t> ByteArray;

// A fixed permutation of instruction codes; applying it twice gives the code
// back.
uint32_t remap_opcode(uint32_t p_code);

// Valid magic, a SPIR-V version from 0x10000 to 0x10600, at least 24 bytes and
// header version 0 or 1.
bool check_compact_header(const uint8_t *p_data, size_t p_size);

// Reads one instruction header at r_position (advanced past the bytes read)
// and gives its word count and instruction code. Returns false when the
// stream ends inside the number or the number does not fit 32 bits; the
// outputs then hold what the bits read give.
bool read_length_and_opcode(const uint8_t *&r_position, const uint8_t *p_end, uint32_t &r_length, uint32_t &r_code);

// Appends the value's four bytes, least significant first.
void write_u32_bytes(ByteArray &r_bytes, uint32_t p_value);

struct OpcodeCount {
	uint32_t code;
	uint32_t count;
};
// True when a's count is greater: sorts instruction counts largest first.
bool compare_count_descending(const OpcodeCount &p_a, const OpcodeCount &p_b);

} // namespace smolv
