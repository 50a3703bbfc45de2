// Module registration: every module's initialisation and uninitialisation
// routine, called at one level in one fixed order (the same order both
// ways). The call list is generated at configure time from the modules that
// exist in the tree (main/CMakeLists.txt); a routine returns at once at the
// levels it does not work at. Main thread only.
#pragma once

#include <cstdint>

// Numbered as the native extension interface numbers its levels, so modules
// and extensions initialise side by side. The editor level is never run.
enum ModuleInitializationLevel : int32_t {
	MODULE_INITIALIZATION_LEVEL_CORE = 0,
	MODULE_INITIALIZATION_LEVEL_SERVERS = 1,
	MODULE_INITIALIZATION_LEVEL_SCENE = 2,
	MODULE_INITIALIZATION_LEVEL_EDITOR = 3,
};

void initialize_modules(int32_t p_level);
void uninitialize_modules(int32_t p_level);
// How many modules the generated list calls.
int32_t get_module_count();
