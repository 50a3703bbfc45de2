#include "core/variant/variant_call.h"
#include "core/variant/variant_call_bind.h"

void register_string_methods() {
	create_builtin_method_tables();
}
