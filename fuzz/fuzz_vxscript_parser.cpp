// VXScript source from outside: parsed as text, then written as a compiled
// token buffer and parsed again from it; every tree is printed and freed.
#include "fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const String source = in.rest_text();
	VXScriptParser::TreePrinter printer;
	{
		VXScriptParser parser;
		parser.parse(source, "res://fuzz.vx", false);
		printer.get_tree_text(parser);
	}
	const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string(source, VXScriptTokenizerBuffer::COMPRESS_NONE);
	VXScriptParser parser;
	if (parser.parse_binary(buffer, "res://fuzz.vxc") != ERR_INVALID_DATA) {
		printer.get_tree_text(parser);
	}
	return 0;
}
