// SMAZ: compression of short texts against a fixed codebook of 254 common
// English fragments (1 to 7 ASCII bytes, codes 0 to 253).
//
// Stream: each byte is an instruction. 0-253: the codebook word of that code;
// 254, X: the single byte X; 255, N, then N + 1 bytes: those bytes verbatim.
// The codebook's order is part of the format: stored texts decode only with
// this exact word list.
//
// Both directions work on whole buffers, allocate nothing and keep no state
// between calls (reentrant). Lookup costs at most seven small bucket scans
// per input position.
#pragma once

#include <cstdint>

// Bytes written, or p_outlen + 1 when the output has no room. Empty input
// gives 0.
int smaz_compress(const char *p_in, int p_inlen, char *p_out, int p_outlen);

// Bytes written, or p_outlen + 1 when the output has no room or when an
// instruction runs past the end of the input (a truncated stream).
int smaz_decompress(const char *p_in, int p_inlen, char *p_out, int p_outlen);

// The codebook in code order; SMAZ_CODEBOOK_SIZE words.
constexpr int SMAZ_CODEBOOK_SIZE = 254;
extern const char *const smaz_codebook[SMAZ_CODEBOOK_SIZE];
