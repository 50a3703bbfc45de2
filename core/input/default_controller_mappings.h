// The built-in game controller mappings, one line each in the mapping line
// format, ended by a null entry. The shared XInput mapping is last.
#pragma once

extern const char *const default_controller_mappings[];
