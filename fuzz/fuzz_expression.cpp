// Expressions: any text is parsed with one input name and, when it parses,
// run with const calls only (no base object), as an in-game console would.
#include "fuzz/fuzz_support.h"

#include "core/math/expression.h"
#include "core/variant/array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	Vector<String> names;
	names.push_back("x");
	Ref<Expression> expression;
	expression.instantiate();
	if (expression->parse(in.rest_text(), names) != OK) {
		return 0;
	}
	Array inputs;
	inputs.push_back(3);
	expression->execute(inputs, nullptr, false, true);
	return 0;
}
