// Registration of the VXScript module: at the servers level (1) it registers
// the script class, creates the language and registers it with the script
// registry, adds the script file loader and saver, creates the script cache
// and fills the utility function table; its finalizer undoes all of it.
// Every other level does nothing. Main thread only.
#pragma once

#include <cstdint>

void initialize_vxscript_module(int32_t p_level);
void uninitialize_vxscript_module(int32_t p_level);
