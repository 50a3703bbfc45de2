// Settings text from outside: read as a ConfigFile reads its file, and every
// value that was read is looked up again.
#include "fuzz/fuzz_support.h"

#include "core/io/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	Ref<ConfigFile> config;
	config.instantiate();
	if (config->parse(in.rest_text()) != OK) {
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
