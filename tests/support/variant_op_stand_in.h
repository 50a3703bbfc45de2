// Stands in for core/variant/variant_op (the operator table): see the source.
#pragma once

// Called by tests that need Variant::evaluate, so that the linker takes the
// stand-in.
void variant_op_stand_in_link();
