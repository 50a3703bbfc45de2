// Settings text from outside: read as a ConfigFile reads its file, every
// value that was read looked up again; and read tag by tag, the way remap
// and import files are read.
#include "fuzz/fuzz_support.h"

#include "core/io/config_file.h"
#include "core/variant/variant_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const String text = in.rest_text();

	VariantParser::StreamString stream(text);
	int lines = 0;
	String error;
	for (int i = 0; i < 10000; i++) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		if (VariantParser::parse_tag_or_assignment(&stream, lines, error, tag, assign, value, nullptr, true) != OK) {
			break;
		}
	}

	Ref<ConfigFile> config;
	config.instantiate();
	if (config->parse(text) != OK) {
		return 0;
	}
	const PackedStringArray sections = config->get_sections();
	for (int i = 0; i < sections.size(); i++) {
		const PackedStringArray keys = config->get_section_keys(sections[i]);
		for (int k = 0; k < keys.size(); k++) {
			config->get_value(sections[i], keys[k]);
		}
	}
	return 0;
}
