// Debugger message records from a peer: the bytes are decoded as the binary
// value of a message and its Array is read as each record type reads it.
#include "fuzz/fuzz_support.h"

#include "core/debugger/debugger_marshalls.h"
#include "core/input/shortcut.h"
#include "core/io/marshalls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	if (p_size > 1 << 20) {
		return 0;
	}
	Variant value;
	if (decode_variant(value, p_data, int(p_size), nullptr, false) != OK || value.get_type() != Variant::ARRAY) {
		return 0;
	}
	const Array records = value;
	DebuggerMarshalls::ScriptStackVariable variable;
	variable.deserialize(records);
	DebuggerMarshalls::ScriptStackDump dump;
	dump.deserialize(records);
	DebuggerMarshalls::OutputError error;
	error.deserialize(records);
	DebuggerMarshalls::deserialize_key_shortcut(records);
	return 0;
}
