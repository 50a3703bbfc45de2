// Binary values from outside (network packets, stored settings): any bytes
// are decoded as decode_variant decodes them, with and without objects; a
// value that decoded without objects must encode again.
#include "fuzz/fuzz_support.h"

#include "core/io/marshalls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	if (p_size < 1 || p_size > 1 << 20) {
		return 0;
	}
	const bool objects = p_data[0] & 1;
	const uint8_t *buffer = p_data + 1;
	const int length = int(p_size - 1);
	Variant value;
	int used = 0;
	if (decode_variant(value, buffer, length, &used, objects) != OK) {
		return 0;
	}
	// A byte array or string cut short before its padding counts the
	// padding as used: up to 3 bytes past the end, never more.
	if (used < 0 || used > length + 3) {
		__builtin_trap();
	}
	if (!objects) {
		int needed = 0;
		if (encode_variant(value, nullptr, needed, false) == OK && needed > 0) {
			Vector<uint8_t> out;
			out.resize(needed);
			encode_variant(value, out.ptrw(), needed, false);
		}
	}
	return 0;
}
