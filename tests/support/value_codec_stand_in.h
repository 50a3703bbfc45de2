// Stands in for core/io's binary value encoding (the serialization layer):
// just enough of it for the byte-array value methods to be tested. Encodes
// null (4 bytes: type 0) and int (4-byte type 2, then 8 bytes little-endian);
// every other value fails with ERR_UNAVAILABLE. The decoder refuses fewer
// than 4 bytes with the real decoder's report, before reading anything.
// Install for a scope with ValueCodecScope; uninstalled again on exit.
#pragma once

#include "core/variant/variant_call_bytes.h"

class ValueCodecScope {
	VariantByteCodec previous;

public:
	ValueCodecScope();
	~ValueCodecScope();
};
