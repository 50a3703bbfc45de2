// The destructor table: for each Variant type, a function that destroys one
// native value of that type in raw storage (for the pointer-form callers), or
// none when the value owns nothing. Written once at start-up, read without
// locks afterwards; queries are Variant::get_ptr_destructor/has_destructor.
#pragma once

#include "core/variant/variant.h"

void register_destructor_table();
// Nothing to release: the table is static.
void release_destructor_table();
