// Value text: any text is read as str_to_var reads it (no Object forms); a
// value that was read and then written must read back as the same value.
#include "fuzz/fuzz_support.h"

#include "core/variant/variant_parser.h"

namespace {

Error read(const String &p_text, Variant &r_value) {
	VariantParser::StreamString stream(p_text);
	VariantParser::ResourceHooks hooks;
	hooks.allow_objects = false;
	String error;
	int line = 1;
	return VariantParser::parse(&stream, r_value, error, line, &hooks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const bool compat = in.byte() & 1;
	Variant value;
	if (read(in.rest_text(), value) != OK) {
		return 0;
	}
	String text;
	if (VariantWriter::write_to_string(value, text, nullptr, nullptr, compat) != OK) {
		return 0;
	}
	Variant again;
	if (read(text, again) != OK) {
		__builtin_trap(); // written text that does not read back
	}
	// The written order of dictionary keys of different kinds follows their
	// order in memory (the key order is not total across kinds), so the text
	// may differ; the value may not.
	if (!again.hash_compare(value)) {
		__builtin_trap(); // a value that changes on a round trip
	}
	return 0;
}
