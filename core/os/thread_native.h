// Native implementations of the Thread platform hooks on this platform, for the
// platform layer to install with Thread::_set_platform_functions.
#pragma once

#include "core/error_reporting/error_list.h"

// Names the calling thread. The system keeps at most 15 bytes of a name, so a
// longer one is cut there, at a UTF-8 character boundary; returns OK then.
// ERR_INVALID_PARAMETER for a null name or when the system refuses.
Error native_thread_set_name(const char *p_name);
