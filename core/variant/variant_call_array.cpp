#include "core/variant/variant_call.h"
#include "core/variant/variant_call_bind.h"

void register_array_methods() {
}
