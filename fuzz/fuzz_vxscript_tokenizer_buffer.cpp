// Compiled script token buffers ("VXSC") from outside: loaded, and when they
// load, replayed to the end with the parser's mode switches mixed in. The
// first byte picks how often multiline mode and expression blocks toggle.
#include "fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const uint8_t steer = in.byte();
	VXScriptTokenizerBuffer tokenizer;
	if (tokenizer.set_code_buffer(in.rest_bytes()) != OK) {
		return 0;
	}
	int open_blocks = 0;
	for (int i = 0; i < 1 << 20; i++) {
		if (steer && i % (steer | 1) == 0) {
			tokenizer.set_multiline_mode((i / (steer | 1)) & 1);
			if (steer & 0x80) {
				tokenizer.push_expression_indented_block();
				open_blocks++;
			} else if (open_blocks > 0) {
				tokenizer.pop_expression_indented_block();
				open_blocks--;
			}
		}
		const VXScriptTokenizer::Token token = tokenizer.scan();
		token.get_debug_name();
		if (token.type == VXScriptTokenizer::Token::TK_EOF) {
			break;
		}
	}
	return 0;
}
