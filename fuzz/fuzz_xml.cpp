// XML from outside: every node of the document is read, with its name,
// data and attributes, and sections are skipped.
#include "fuzz/fuzz_support.h"

#include "core/io/xml_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const uint8_t skip_every = in.byte();
	const Vector<uint8_t> bytes = in.rest_bytes();
	Ref<XMLParser> parser;
	parser.instantiate();
	if (parser->open_buffer(bytes) != OK) {
		return 0;
	}
	for (int nodes = 0; nodes < 100000 && parser->read() == OK; nodes++) {
		parser->get_node_name();
		parser->get_node_data();
		for (int i = 0; i < parser->get_attribute_count(); i++) {
			parser->get_attribute_name(i);
			parser->get_named_attribute_value_safe(parser->get_attribute_value(i));
		}
		if (skip_every && nodes % skip_every == 0 && parser->get_node_type() == XMLParser::NODE_ELEMENT) {
			parser->skip_section();
		}
	}
	return 0;
}
