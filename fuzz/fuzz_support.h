// Shared set-up of the fuzz targets: the core pieces every reader needs
// (interned names, value tables, an OS whose output goes nowhere), made once
// per process, and a reader that splits the fuzzer's bytes into the pieces a
// target asks for.
#pragma once

#include "core/io/file_access.h"
#include "core/string/ustring.h"

#include <cstddef>
#include <cstdint>

// Idempotent; call at the start of every input.
void fuzz_setup();

// A read handle over r_bytes, which the caller keeps alive; null for no
// bytes (an empty memory file has no buffer and counts as not open).
Ref<FileAccess> fuzz_memory_file(Vector<uint8_t> &r_bytes);

class FuzzInput {
	const uint8_t *data;
	size_t left;

public:
	FuzzInput(const uint8_t *p_data, size_t p_size) :
			data(p_data), left(p_size) {}

	size_t remaining() const { return left; }
	const uint8_t *rest() const { return data; }
	// 0 once the input is used up.
	uint8_t byte();
	// Little-endian, missing bytes read as 0.
	uint32_t u32();
	// Up to p_max bytes, length first (one byte), as raw UTF-8.
	String short_text(size_t p_max = 255);
	// Everything left, decoded as UTF-8 (bad bytes become U+FFFD).
	String rest_text();
	// A copy of everything left.
	Vector<uint8_t> rest_bytes();
};
