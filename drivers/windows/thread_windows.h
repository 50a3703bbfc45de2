// Thread naming for the platform layer: once installed, Thread::set_name
// gives the calling thread a name that debuggers and system tools show.
// Here the name goes to the system through pthread_setname_np, which takes
// at most 15 bytes: longer names are cut at a character boundary.
#pragma once

#include "core/error_reporting/error_list.h"

// Installs the naming hook (no priority, init, wrapper or term hooks).
// Called once by the OS layer's initialisation.
void install_thread_hooks();
// Names the calling thread; ERR_INVALID_PARAMETER when the system refuses.
Error set_name_hook(const char *p_name);
