// FastLZ: a byte-oriented LZ77 block codec with two levels.
//
// Block layout: the top three bits of the first byte give the level (0 for
// level 1, 1 for level 2); the block is a run of instructions, the first of
// which is always a literal run whose count sits in the low five bits of that
// first byte. Instruction byte LLLDDDDD:
//   L = 0          literal run of D + 1 bytes, which follow;
//   L = 1..6       match of L + 2 bytes, distance byte B follows;
//   L = 7          long match: level 1 one length byte E (E + 9 bytes), level 2
//                  length bytes summed until one is below 255 (9 + sum bytes);
//                  then the distance byte B.
// Near distance: (D * 256 + B) + 1. Level 2 only: B = 255 with D = 31 is
// followed by H, Lo and means distance (H * 256 + Lo) + 8192.
// Matches may overlap the bytes they produce (distance 1 repeats a byte).
//
// Both directions work on whole buffers in one call and allocate nothing on
// the heap: the encoder's 8192-entry position table lives on the stack. The
// functions are reentrant. Sizes are signed 32-bit.
#pragma once

#include <cstdint>

// Level 1 below 65536 bytes, level 2 from there on. `p_output` must hold at
// least max(66, length + length * 6 / 100) bytes. Returns the block size; 0
// for an empty input.
int fastlz_compress(const void *p_input, int p_length, void *p_output);

// p_level 1 or 2; any other level returns 0 without writing.
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output);

// Bytes written, or 0 for malformed input, a block that would write past
// p_maxout, or a first byte whose level is neither 1 nor 2. Never reads past
// p_length nor writes past p_maxout.
int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout);
