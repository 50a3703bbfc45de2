// The IMA ADPCM encoder of one channel of float samples (nominally -1..1),
// as the sampled-stream resource stores compressed audio: a 4-byte zero
// header, then one 4-bit code per sample, two per byte, the first sample in
// the low nibble; an odd count is padded with one silent sample. The sampled
// stream's own encoder and the record effect both use this one. Stateless,
// any thread; O(n).
#pragma once

#include "core/templates/vector.h"

// r_out becomes (n + 1) / 2 + 4 bytes for n samples.
void encode_ima_adpcm(const Vector<float> &p_samples, Vector<uint8_t> &r_out);
