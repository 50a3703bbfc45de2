// JSON text from outside: parsed, and what parsed is turned into engine
// values (with and without objects) and written back out.
#include "fuzz/fuzz_support.h"

#include "core/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const bool objects = in.byte() & 1;
	Variant value;
	String error;
	int line = 0;
	if (JSON::parse_text(in.rest_text(), value, error, line) != OK) {
		return 0;
	}
	const Variant native = JSON::to_native(value, objects);
	JSON::stringify(value);
	JSON::from_native(native, false);
	return 0;
}
