// DeltaEncoding: delta patches between two versions of a file. A patch is
// "VXDL", a version byte (1) and one Zstandard frame of the new content
// compressed with the old content as a referenced prefix; the frame records
// the new length and ends with a content checksum. Stateless; any thread.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

class DeltaEncoding {
public:
	static constexpr int DELTA_HEADER_SIZE = 5;
	static constexpr uint8_t DELTA_VERSION_NUMBER = 1;

	static Error encode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_new_data, Vector<uint8_t> &r_delta, int p_compression_level = 19);
	// r_new_data is left empty on failure.
	static Error decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data);
};
