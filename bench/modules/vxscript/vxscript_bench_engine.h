// What the engine-side script benchmarks share: the runtime set up once, and
// opcode searches over compiled code (the typed scripts must reach the
// validated forms).
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "tests/modules/vxscript/vxscript_runtime_fixture.h"

namespace vxbench {

// The names the records intern need the name table, the validated entry
// points the value-type tables, compiled scripts the language around them.
inline void ensure_names() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_tables();
		static VXScriptRuntime runtime;
		runtime.set_up();
		return true;
	}();
	(void)ready;
}

// Whether p_fn's code uses p_opcode.
inline bool uses(const VXScriptFunction &p_fn, int p_opcode) {
	for (int ip = 0; ip < p_fn._code_size;) {
		if (p_fn._code_ptr[ip] == p_opcode) {
			return true;
		}
		const int length = VXScriptFunction::get_instruction_length(p_fn._code_ptr, p_fn._code_size, ip);
		if (length == 0) {
			return false;
		}
		ip += length;
	}
	return false;
}

// Whether some function of p_script or of its inner classes uses p_opcode.
inline bool script_uses(const VXScript *p_script, int p_opcode) {
	for (const KeyValuePair<StringName, VXScriptFunction *> &E : p_script->function_table) {
		if (uses(*E.value, p_opcode)) {
			return true;
		}
	}
	for (const KeyValuePair<StringName, Ref<VXScript>> &E : p_script->inner_classes) {
		if (script_uses(E.value.ptr(), p_opcode)) {
			return true;
		}
	}
	return false;
}

} // namespace vxbench
