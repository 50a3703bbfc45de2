// Small helpers shared by the compiler's expression files: giving back the
// temporaries a node's operands reserved, once their consuming operation has
// been written. The generator releases its most recently reserved temporary,
// so only the number of releases matters, never which address is named.
#pragma once

#include "modules/vxscript/vxscript_codegen.h"

namespace vxscript_compiler_detail {

inline void release_temporary(VXScriptCodeGenerator *p_gen, const VXScriptCodeGenerator::Address &p_address) {
	if (p_address.mode == VXScriptCodeGenerator::Address::TEMPORARY) {
		p_gen->pop_temporary();
	}
}

// In list order.
inline void release_temporaries(VXScriptCodeGenerator *p_gen, const Vector<VXScriptCodeGenerator::Address> &p_addresses) {
	for (int i = 0; i < p_addresses.size(); i++) {
		release_temporary(p_gen, p_addresses[i]);
	}
}

// A BUILTIN runtime type of p_type.
inline VXScriptDataType builtin_runtime_type(Variant::Type p_type) {
	VXScriptDataType type;
	type.kind = VXScriptDataType::BUILTIN;
	type.builtin_type = p_type;
	return type;
}

} // namespace vxscript_compiler_detail
